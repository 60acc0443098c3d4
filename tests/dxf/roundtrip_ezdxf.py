#!/usr/bin/python3
"""Round trip of the DXF corpus through the kit's reader and writer, checked with ezdxf.

usage: roundtrip_ezdxf.py DXFBENCH CORPUS_SCRIPT [--big N] [--keep DIR] [--fixtures DIR]

Makes the corpus (CORPUS_SCRIPT, which needs python3-ezdxf) and a few files of
its own in a temporary folder, runs `DXFBENCH IN OUT` on each, and has ezdxf
read IN and OUT: OUT must audit without errors and hold the same header values,
layers, blocks, entity types, handles and geometry (reals to 1e-9) as IN.
The drawings of --fixtures (hand-written, with the habits of other writers)
go through DXFBENCH too (a drawing the readers refuse through their
recovering readers: `DXFBENCH --recover` and ezdxf's recover module): OUT must audit without errors and keep every
entity's type, handle, layer, colour, line type and lineweight as ezdxf
reads them from IN, no entity of OUT gives a common property twice,
a dimension style's text style named in group 340 is the one OUT gives it,
and written as R12 they hold only R12's groups, with every entity's type,
layer, colour and line type unchanged (or the save is refused for what R12
cannot hold).
Exits 77 when ezdxf is missing (CTest skips the test), 1 on any difference.
"""
import math
import os
import subprocess
import sys
import tempfile

try:
    import ezdxf
except ImportError:
    print(f"skipped: python3-ezdxf is missing for {sys.executable} (scripts/deps.sh installs it)", file=sys.stderr)
    sys.exit(77)

TOLERANCE = 1e-9
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def same(a, b):
    """Values equal, reals to the tolerance, sequences element by element."""
    if isinstance(a, float) or isinstance(b, float):
        try:
            return math.isclose(float(a), float(b), rel_tol=TOLERANCE, abs_tol=TOLERANCE)
        except (TypeError, ValueError):
            return False
    if hasattr(a, '__iter__') and not isinstance(a, str) and hasattr(b, '__iter__') and not isinstance(b, str):
        a, b = list(a), list(b)
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b


# What ezdxf makes up when it reads an R12 file (block records, objects) takes
# fresh handles on every read: references to it are not compared there.
R12_MADE_UP = {'owner', 'plotstyle_handle', 'material_handle'}
r12 = False


def compare_attribs(where, a, b):
    da, db = a.dxfattribs(), b.dxfattribs()
    for key in sorted(set(da) | set(db)):
        if r12 and key in R12_MADE_UP:
            continue
        if not same(da.get(key), db.get(key)):
            fail(f"{where}: {key} {da.get(key)!r} != {db.get(key)!r}")


def geometry(entity):
    """What ezdxf tells of an entity's geometry beyond its attributes."""
    t = entity.dxftype()
    if t == 'LWPOLYLINE':
        return [list(p) for p in entity.get_points()]
    if t == 'POLYLINE':
        return [list(v.dxf.location) for v in entity.vertices]
    if t == 'SPLINE':
        return [list(map(list, entity.control_points)), list(map(list, entity.fit_points)),
                list(entity.knots), list(entity.weights)]
    if t == 'MTEXT':
        return entity.text
    if t == 'HATCH':
        paths = []
        for path in entity.paths:
            if hasattr(path, 'vertices'):
                paths.append(['polyline', [list(v) for v in path.vertices], path.is_closed])
            else:
                edges = []
                for e in path.edges:
                    edges.append([e.type.name if hasattr(e.type, 'name') else str(e.type)]
                                 + [list(getattr(e, n)) if hasattr(getattr(e, n, None), '__iter__') else getattr(e, n)
                                    for n in ('start', 'end', 'center', 'radius', 'start_angle', 'end_angle')
                                    if hasattr(e, n)])
                paths.append(['edges', edges])
        return paths
    if t == 'INSERT':
        return [(a.dxf.tag, a.dxf.text, list(a.dxf.insert)) for a in entity.attribs]
    return None


def compare_entities(where, ea, eb):
    la, lb = list(ea), list(eb)
    ta = [(e.dxftype(), e.dxf.handle) for e in la]
    tb = [(e.dxftype(), e.dxf.handle) for e in lb]
    if ta != tb:
        fail(f"{where}: entities differ: {ta[:8]}… != {tb[:8]}…")
        return
    for a, b in zip(la, lb):
        what = f"{where} {a.dxftype()} {a.dxf.handle}"
        compare_attribs(what, a, b)
        if not same(geometry(a), geometry(b)):
            fail(f"{what}: geometry {geometry(a)!r} != {geometry(b)!r}")


def compare_docs(name, a, b):
    global r12
    r12 = a.dxfversion == 'AC1009'
    auditor = b.audit()
    if auditor.has_errors:
        fail(f"{name}: ezdxf's audit of the written file finds errors: "
             + "; ".join(str(e.message) for e in auditor.errors[:5]))
    if a.dxfversion != b.dxfversion:
        fail(f"{name}: version {a.dxfversion} != {b.dxfversion}")
    for key in a.header.varnames():
        if key == '$HANDSEED' or (r12 and key in ('$FINGERPRINTGUID', '$VERSIONGUID')):
            continue
        if key not in b.header:
            fail(f"{name}: header {key} is missing")
        elif not same(a.header[key], b.header[key]):
            fail(f"{name}: header {key} {a.header[key]!r} != {b.header[key]!r}")
    if int(b.header['$HANDSEED'], 16) < int(a.header['$HANDSEED'], 16):
        fail(f"{name}: the handle seed went down")
    layers_a = {l.dxf.name: l for l in a.layers}
    layers_b = {l.dxf.name: l for l in b.layers}
    if set(layers_a) != set(layers_b):
        fail(f"{name}: layers {sorted(layers_a)} != {sorted(layers_b)}")
    for layer in set(layers_a) & set(layers_b):
        compare_attribs(f"{name} layer {layer}", layers_a[layer], layers_b[layer])
    blocks_a = [blk.name for blk in a.blocks]
    blocks_b = [blk.name for blk in b.blocks]
    if sorted(blocks_a) != sorted(blocks_b):
        fail(f"{name}: blocks {blocks_a} != {blocks_b}")
    for blk in a.blocks:
        if blk.name in blocks_b:
            compare_entities(f"{name} block {blk.name}", blk, b.blocks.get(blk.name))
    names_a = sorted(a.layout_names())
    if names_a != sorted(b.layout_names()):
        fail(f"{name}: layouts {names_a} != {sorted(b.layout_names())}")
    else:
        for layout in names_a:
            compare_entities(f"{name} layout {layout}", a.layout(layout), b.layout(layout))
    if r12:
        return
    objects_a = [(o.dxftype(), o.dxf.handle) for o in a.objects]
    objects_b = [(o.dxftype(), o.dxf.handle) for o in b.objects]
    if sorted(objects_a) != sorted(objects_b):
        fail(f"{name}: objects differ: {sorted(set(objects_a) ^ set(objects_b))[:8]}")


COMMON_CODES = (6, 8, 48, 60, 62, 67, 370, 420, 440)
R12_CODES = set(range(0, 80)) | set(range(140, 148)) | set(range(170, 176)) | set(range(210, 240)) \
    | {999} | set(range(1000, 1072))


def dxf_objects(path):
    """The groups of a file as (code, value) lists, one for each "0 TYPE"."""
    with open(path, 'rb') as f:
        lines = f.read().decode('utf-8', errors='replace').split('\n')
    objects = []
    for i in range(0, len(lines) - 1, 2):
        code = int(lines[i].strip())
        if code == 0:
            objects.append([])
        if objects:
            objects[-1].append((code, lines[i + 1].rstrip('\r')))
    return objects


def entity_props(doc):
    """Each entity's type, handle, layer, colour, line type and lineweight
    (of types ezdxf does not know: the type and handle)."""
    def props(e):
        if not e.dxf.is_supported('layer'):
            return (e.dxftype(), e.dxf.handle)
        return (e.dxftype(), e.dxf.handle, e.dxf.get('layer'), e.dxf.get('color'), e.dxf.get('linetype'),
                e.dxf.get('lineweight'))
    return [props(e) for e in doc.modelspace()]


def read_as_others_do(path):
    """ezdxf's reading of a file, or its recover module's where its reader
    refuses the file."""
    try:
        return ezdxf.readfile(path)
    except ezdxf.DXFStructureError:
        from ezdxf import recover
        return recover.readfile(path)[0]


def check_fixture(dxfbench, name, source, target, folder):
    """What a hand-written drawing must keep beyond the corpus's checks."""
    a, b = read_as_others_do(source), ezdxf.readfile(target)
    # R12 files without handles get new ones on every read.
    made_up = a.dxfversion == 'AC1009' and not any(code == 5 for obj in dxf_objects(source) for code, _ in obj[1:2])
    props_a = [p[:1] + p[2:] if made_up else p for p in entity_props(a)]
    props_b = [p[:1] + p[2:] if made_up else p for p in entity_props(b)]
    if props_a != props_b:
        fail(f"{name}: entities {props_a} != {props_b}")
    # (The audit mends what it finds: after the comparison.)
    auditor = b.audit()
    if auditor.has_errors:
        fail(f"{name}: ezdxf's audit of the written file finds errors: "
             + "; ".join(str(e.message) for e in auditor.errors[:5]))
    if a.dxfversion != b.dxfversion:
        fail(f"{name}: version {a.dxfversion} != {b.dxfversion}")
    for obj in dxf_objects(target):
        groups = obj[1:]
        if any(code == 100 and value == 'AcDbEntity' for code, value in groups):
            own = [code for code, _ in groups[:next((i for i, g in enumerate(groups) if g[0] in (101, 1001)), len(groups))]]
            twice = [code for code in COMMON_CODES if own.count(code) > 1]
            if twice:
                fail(f"{name}: {obj[0][1]} {groups[0][1]} gives groups {twice} twice")
    # A text style named where its handle belongs is the style of the dimension style.
    styles = {s.dxf.name.upper() for s in a.styles}
    for obj in dxf_objects(source):
        if obj[0][1] != 'DIMSTYLE':
            continue
        given = dict(obj[1:])
        named = given.get(340, '')
        if named.upper() in styles:
            style = b.dimstyles.get(given[2])
            if style is None or (style.dxf.get('dimtxsty') or '').upper() != named.upper():
                fail(f"{name}: dimension style {given[2]} has text style "
                     f"{style.dxf.get('dimtxsty') if style else None!r}, not {named!r}")
    # Saved as R12.
    r12 = os.path.join(folder, 'out_r12_' + name)
    run = subprocess.run([dxfbench, source, r12, '--version', 'R12', '--recover'], capture_output=True, text=True)
    if run.returncode != 0:
        if 'DXF R12 cannot hold' not in run.stderr:
            fail(f"{name}: the R12 save failed: {run.stderr.strip()}")
        print(f"{name}: checked as a fixture (R12 refused: {run.stderr.strip()})")
        return
    bad = sorted({code for obj in dxf_objects(r12) for code, _ in obj if code not in R12_CODES})
    if bad:
        fail(f"{name}: the R12 file has groups {bad}")
    c = ezdxf.readfile(r12)
    if c.dxfversion != 'AC1009':
        fail(f"{name}: the R12 file reads as {c.dxfversion}")
    # R12 has no lineweights, and its polylines are of vertices.
    props = [('POLYLINE' if p[0] == 'LWPOLYLINE' else p[0],) + p[2:5] for p in entity_props(a)]
    if [p[:1] + p[2:5] for p in entity_props(c)] != props:
        fail(f"{name}: R12 entities {entity_props(c)} != {entity_props(a)}")
    print(f"{name}: checked as a fixture")


def own_files(folder):
    """Text in a code page and in UTF-8."""
    doc = ezdxf.new('R2000')
    doc.layers.add('Länge', color=3)
    doc.modelspace().add_line((0, 0), (1, 1), dxfattribs={'layer': 'Länge'})
    doc.saveas(os.path.join(folder, 'r2000_cp1252.dxf'), encoding='cp1252')
    doc = ezdxf.new('R2018')
    doc.modelspace().add_text('長さ', dxfattribs={'height': 1.0})
    doc.saveas(os.path.join(folder, 'r2018_unicode.dxf'))
    # Bodies of another modeler: solids, regions and surfaces keep their
    # kinds and data.
    doc = ezdxf.new('R2010')
    msp = doc.modelspace()
    for make in (msp.add_3dsolid, msp.add_region, msp.add_body, msp.add_extruded_surface,
                 msp.add_revolved_surface):
        entity = make(dxfattribs={'layer': '0'})
        entity.sat = ['700 0 1 0', '@8 unknown 14 other modeler', 'End-of-ACIS-data']
    doc.saveas(os.path.join(folder, 'r2010_bodies.dxf'))
    # Entities in the plane of a normal other than Z: their points are in
    # that plane's coordinates in the file, and must come back so.
    doc = ezdxf.new('R2018')
    block = doc.blocks.new('MARK')
    block.add_line((0, 0), (1, 0))
    block.add_attdef('TAG', (0, -1), dxfattribs={'height': 0.5})
    msp = doc.modelspace()
    for normal in [(0, 0, -1), (1, 0, 0), (0.3, -0.5, 0.8)]:
        plane = {'extrusion': normal}
        msp.add_circle((1.5, -2.25, 3.125), 2.0, dxfattribs=plane)
        msp.add_arc((-4.0, 5.5, 0.75), 1.25, 30, 200, dxfattribs=plane)
        msp.add_text('OCS', dxfattribs=dict(plane, height=1.0, insert=(7.0, 8.0, 9.0), halign=1,
                                            align_point=(7.5, 8.0, 9.0)))
        ref = msp.add_blockref('MARK', (10.0, -20.0, 30.0), dxfattribs=dict(plane, rotation=33.0))
        ref.add_auto_attribs({'TAG': 'A-1'})
    doc.saveas(os.path.join(folder, 'r2018_ocs.dxf'))


def main():
    args = sys.argv[1:]
    if len(args) < 2:
        print(__doc__)
        return 2
    dxfbench, corpus_script = args[0], args[1]
    big = args[args.index('--big') + 1] if '--big' in args else '200000'
    keep = args[args.index('--keep') + 1] if '--keep' in args else None
    fixtures = args[args.index('--fixtures') + 1] if '--fixtures' in args else None
    with tempfile.TemporaryDirectory(prefix='dxf-roundtrip-') as tmp:
        folder = keep or tmp
        subprocess.run([sys.executable, corpus_script, folder, big], check=True, stdout=subprocess.DEVNULL)
        own_files(folder)
        for file in sorted(os.listdir(folder)):
            if not file.endswith('.dxf') or file.startswith('out_'):
                continue
            source = os.path.join(folder, file)
            target = os.path.join(folder, 'out_' + file)
            run = subprocess.run([dxfbench, source, target], capture_output=True, text=True)
            print(run.stdout.strip())
            if run.returncode != 0:
                fail(f"{file}: dxfbench failed: {run.stderr.strip()}")
                continue
            compare_docs(file, ezdxf.readfile(source), ezdxf.readfile(target))
        for file in sorted(os.listdir(fixtures)) if fixtures else []:
            if not file.endswith('.dxf'):
                continue
            source = os.path.join(fixtures, file)
            target = os.path.join(folder, 'out_fixture_' + file)
            run = subprocess.run([dxfbench, source, target, '--recover'], capture_output=True, text=True)
            if run.returncode != 0:
                fail(f"{file}: dxfbench failed: {run.stderr.strip()}")
                continue
            # What ezdxf makes up for what a small drawing lacks (GUIDs,
            # materials, plot styles) differs on every read: the fixtures
            # are compared where they matter.
            check_fixture(dxfbench, file, source, target, folder)
        # Saved as 2018, text of a code page comes out as UTF-8.
        source = os.path.join(folder, 'r2000_cp1252.dxf')
        target = os.path.join(folder, 'out_r2000_as_2018.dxf')
        run = subprocess.run([dxfbench, source, target, '--version', '2018'], capture_output=True, text=True)
        if run.returncode != 0:
            fail(f"saving as 2018 failed: {run.stderr.strip()}")
        else:
            raw = open(target, 'rb').read()
            if 'Länge'.encode('utf-8') not in raw:
                fail("the 2018 file does not hold the layer name in UTF-8")
            doc = ezdxf.readfile(target)
            if doc.dxfversion != 'AC1032' or 'Länge' not in [l.dxf.name for l in doc.layers]:
                fail("ezdxf does not find the layer in the 2018 file")
    if failures:
        print(f"{len(failures)} differences")
        return 1
    print("all files round-trip")
    return 0


if __name__ == '__main__':
    sys.exit(main())
