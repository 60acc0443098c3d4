#!/usr/bin/python3
"""Reads drawings with ezdxf, for the process tests.
usage: ezdxf_check.py entities A B     same model-space entities (type and layer, counted) in A and B
       ezdxf_check.py version FILE     the DXF version (AC1015 ...)
       ezdxf_check.py header FILE VAR  a header variable's value ($LTSCALE ...)
       ezdxf_check.py geometry FILE... each file's model-space lines and circles, one file a line:
                                       "LINE x,y x,y; CIRCLE x,y rR; ARC x,y rR start end" (an arc's
                                       centre, radius, start and end point; "LWPOLYLINE x,y,bulge ...")
                                       in the drawing's order
       ezdxf_check.py layers FILE      the model-space entities by type and layer, counted:
                                       "LINE A 1; CIRCLE 0 2" (sorted)
       ezdxf_check.py blocks FILE      each named block but the layouts' a line, by name:
                                       "NAME at x,y: " and its entities as geometry shows them
       ezdxf_check.py blocknames FILE  every block's name (layouts' and anonymous ones too) a line, sorted
       ezdxf_check.py layouts FILE     the active paper layout, then each layout a line:
                                       "NAME: the kinds of its entities, counted" in tab order
       ezdxf_check.py regions FILE     each model-space REGION of a flat body (DXF 2000 to 2010) a line:
                                       "REGION z Z area A" from the corners its body text holds
       ezdxf_check.py hatches FILE     each model-space HATCH a line: "HATCH NAME scale S angle DEG paths N area A",
                                       A the area of its first path (straight sides)
       ezdxf_check.py inserts FILE     each model-space INSERT a line: "INSERT NAME at x,y scale sx,sy rotation DEG",
                                       then each of its ATTRIBs: "; TAG=TEXT at x,y height H rotation DEG"
       ezdxf_check.py texts FILE       each model-space text a line: "TEXT the text" in the
                                       drawing's order
       ezdxf_check.py layerstates FILE the names of the program's layer states (the dictionary
                                       KR_LAYERSTATES of the named objects), one a line, in the file's order
and writes fixtures:
       ezdxf_check.py attblock FILE    a drawing with the block "TAGGED": a line, a constant ATTDEF "MAKER", and the
                                       ATTDEFs "NUMBER" (prompt "Door number", default "D-?", at 0,-1, height 0.5)
                                       and "SIDE" (prompt "Side", default "left", at 0,-2, height 0.5)
       ezdxf_check.py hostheader FILE  a drawing (R12) whose header holds $OSMODE 5, $ATTDIA 1, $ATTREQ 0,
                                       $COORDS 2 and $DRAGMODE 0, with the line 0,0 10,5
       ezdxf_check.py blockfixture FILE  a drawing (2018): block "B" based at 0,0 holding
                                       LINE 0,0 10,0, referenced at 0,0 and then at 20,0
       ezdxf_check.py statesfixture FILE NAME...  a drawing (2018) with the line 0,0 10,5 and a layer
                                       state of each NAME (all properties, layer 0 on and thawed) kept
                                       as this program keeps them
       ezdxf_check.py plotsheet FILE   a drawing (2018) to plot: on the red layer "PARTS" the lines 0,0 100,0 and
                                       100,0 100,60, an arc about 50,30 (radius 40, 20 to 160 degrees) and a circle
                                       about 30,25 (radius 12); on the green layer "DIMS" the linear dimension of
                                       0,0 to 100,0 (with its block); Layout1 an A3 sheet (mm) whose viewport
                                       shows them"""
import collections
import math
import sys

import ezdxf


def entities(path):
    doc = ezdxf.readfile(path)
    return collections.Counter((e.dxftype(), e.dxf.get("layer", "0")) for e in doc.modelspace())


def number(value):
    text = ("%.6f" % value).rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def geometry(path):
    return shapes(ezdxf.readfile(path).modelspace())


def shapes(entities):
    shown = []
    for e in entities:
        if e.dxftype() == "LINE":
            shown.append("LINE %s,%s %s,%s" % tuple(number(v) for v in (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y)))
        elif e.dxftype() == "CIRCLE":
            shown.append("CIRCLE %s,%s r%s" % tuple(number(v) for v in (e.dxf.center.x, e.dxf.center.y, e.dxf.radius)))
        elif e.dxftype() == "ARC":
            start, end = e.start_point, e.end_point
            shown.append("ARC %s,%s r%s %s,%s %s,%s" % tuple(
                number(v) for v in (e.dxf.center.x, e.dxf.center.y, e.dxf.radius, start.x, start.y, end.x, end.y)))
        elif e.dxftype() == "LWPOLYLINE":
            shown.append("LWPOLYLINE " + " ".join(
                "%s,%s,%s" % tuple(number(v) for v in point) for point in e.get_points("xyb")))
        else:
            shown.append(e.dxftype())
    return "; ".join(shown)


def region(entity):
    # The body's vertices: a "Ve" record, its tolerance, then its point.
    lines = [line.strip() for line in entity.sat]
    corners = []
    for i, line in enumerate(lines):
        if line == "Ve" and i + 2 < len(lines):
            point = tuple(float(v) for v in lines[i + 2].split()[:3])
            if point not in corners:
                corners.append(point)
    if not corners or any(abs(c[2] - corners[0][2]) > 1e-9 for c in corners):
        return "REGION not flat: %d corners" % len(corners)
    # The corners in turn about their centre (a convex outline), then the
    # shoelace formula.
    cx = sum(c[0] for c in corners) / len(corners)
    cy = sum(c[1] for c in corners) / len(corners)
    corners.sort(key=lambda c: math.atan2(c[1] - cy, c[0] - cx))
    area = 0.0
    for a, b in zip(corners, corners[1:] + corners[:1]):
        area += a[0] * b[1] - b[0] * a[1]
    return "REGION z %s area %s" % (number(corners[0][2]), number(abs(area) / 2.0))


def path_corners(path):
    if path.type == ezdxf.entities.BoundaryPathType.POLYLINE:
        return [(v[0], v[1]) for v in path.vertices]
    return [(edge.start[0], edge.start[1]) for edge in path.edges]


def hatch(entity):
    corners = path_corners(entity.paths[0]) if entity.paths else []
    area = 0.0
    for a, b in zip(corners, corners[1:] + corners[:1]):
        area += a[0] * b[1] - b[0] * a[1]
    return "HATCH %s scale %s angle %s paths %d area %s" % (
        entity.dxf.pattern_name, number(entity.dxf.get("pattern_scale", 1.0)), number(entity.dxf.get("pattern_angle", 0.0)),
        len(entity.paths), number(abs(area) / 2.0))


def insert(entity):
    shown = "INSERT %s at %s,%s scale %s,%s rotation %s" % (
        entity.dxf.name, number(entity.dxf.insert.x), number(entity.dxf.insert.y), number(entity.dxf.get("xscale", 1.0)),
        number(entity.dxf.get("yscale", 1.0)), number(entity.dxf.get("rotation", 0.0)))
    for a in entity.attribs:
        shown += "; %s=%s at %s,%s height %s rotation %s" % (
            a.dxf.tag, a.dxf.text, number(a.dxf.insert.x), number(a.dxf.insert.y), number(a.dxf.height),
            number(a.dxf.get("rotation", 0.0)))
    return shown


def attblock(path):
    doc = ezdxf.new("R2018")
    block = doc.blocks.new("TAGGED")
    block.add_line((0, 0), (4, 0))
    block.add_attdef("MAKER", (0, 1), text="Velm", dxfattribs={"height": 0.5, "flags": 2})
    block.add_attdef("NUMBER", (0, -1), text="D-?", dxfattribs={"height": 0.5, "prompt": "Door number"})
    block.add_attdef("SIDE", (0, -2), text="left", dxfattribs={"height": 0.5, "prompt": "Side"})
    doc.saveas(path)


def plotsheet(path):
    doc = ezdxf.new("R2018", setup=True)
    doc.layers.add("PARTS", color=1)
    doc.layers.add("DIMS", color=3)
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "PARTS"})
    msp.add_line((100, 0), (100, 60), dxfattribs={"layer": "PARTS"})
    msp.add_arc((50, 30), 40, 20, 160, dxfattribs={"layer": "PARTS"})
    msp.add_circle((30, 25), 12, dxfattribs={"layer": "PARTS"})
    msp.add_linear_dim(base=(50, -15), p1=(0, 0), p2=(100, 0), dxfattribs={"layer": "DIMS"}).render()
    sheet = doc.layout("Layout1")
    sheet.page_setup(size=(420, 297), margins=(0, 0, 0, 0), units="mm")
    sheet.add_viewport(center=(210, 148.5), size=(380, 260), view_center_point=(50, 25), view_height=110)
    doc.saveas(path)


def main(argv):
    if len(argv) == 4 and argv[1] == "entities":
        a, b = entities(argv[2]), entities(argv[3])
        if a != b or not a:
            print("entities differ:", sorted(a.items()), "and", sorted(b.items()))
            return 1
        print(sum(a.values()), "entities alike")
        return 0
    if len(argv) == 3 and argv[1] == "version":
        print(ezdxf.readfile(argv[2]).dxfversion)
        return 0
    if len(argv) == 4 and argv[1] == "header":
        print(ezdxf.readfile(argv[2]).header.get(argv[3]))
        return 0
    if len(argv) == 3 and argv[1] == "layers":
        print("; ".join("%s %s %d" % (kind, layer, n) for (kind, layer), n in sorted(entities(argv[2]).items())))
        return 0
    if len(argv) == 3 and argv[1] == "layouts":
        doc = ezdxf.readfile(argv[2])
        print("active:", doc.layouts.active_layout().name)
        for name in doc.layouts.names_in_taborder():
            kinds = collections.Counter(e.dxftype() for e in doc.layouts.get(name))
            print("%s: %s" % (name, ", ".join("%s %d" % item for item in sorted(kinds.items()))))
        return 0
    if len(argv) == 3 and argv[1] == "blocks":
        for block in ezdxf.readfile(argv[2]).blocks:
            if block.name.startswith("*"):
                continue
            base = block.block.dxf.base_point
            print("%s at %s,%s: %s" % (block.name, number(base.x), number(base.y), shapes(block)))
        return 0
    if len(argv) == 3 and argv[1] == "blocknames":
        for name in sorted(block.name for block in ezdxf.readfile(argv[2]).blocks):
            print(name)
        return 0
    if len(argv) == 3 and argv[1] == "blockfixture":
        doc = ezdxf.new("R2018")
        block = doc.blocks.new(name="B", base_point=(0, 0))
        block.add_line((0, 0), (10, 0))
        doc.modelspace().add_blockref("B", (0, 0))
        doc.modelspace().add_blockref("B", (20, 0))
        doc.saveas(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == "hostheader":
        # R12 still keeps some of the program's own settings in the header.
        doc = ezdxf.new("R12")
        for name, value in (("$OSMODE", 5), ("$ATTDIA", 1), ("$ATTREQ", 0), ("$COORDS", 2), ("$DRAGMODE", 0)):
            doc.header[name] = value
        doc.modelspace().add_line((0, 0), (10, 5))
        doc.saveas(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == "regions":
        for e in ezdxf.readfile(argv[2]).modelspace().query("REGION"):
            print(region(e))
        return 0
    if len(argv) == 3 and argv[1] == "hatches":
        for e in ezdxf.readfile(argv[2]).modelspace().query("HATCH"):
            print(hatch(e))
        return 0
    if len(argv) == 3 and argv[1] == "inserts":
        for e in ezdxf.readfile(argv[2]).modelspace().query("INSERT"):
            print(insert(e))
        return 0
    if len(argv) == 3 and argv[1] == "plotsheet":
        plotsheet(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == "attblock":
        attblock(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == "layerstates":
        states = ezdxf.readfile(argv[2]).rootdict.get("KR_LAYERSTATES")
        for name in (states.keys() if states is not None else []):
            print(name)
        return 0
    if len(argv) >= 3 and argv[1] == "statesfixture":
        doc = ezdxf.new("R2018")
        doc.modelspace().add_line((0, 0), (10, 5))
        states = doc.rootdict.add_new_dict("KR_LAYERSTATES")
        for name in argv[3:]:
            state = states.add_new_dict(name)
            state.add_dict_var("*MASK", "65535")
            state.add_dict_var("0", "1 0 0 1 7 -3 Continuous")
        doc.saveas(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == "texts":
        for e in ezdxf.readfile(argv[2]).modelspace().query("TEXT"):
            print("TEXT %s" % e.dxf.text)
        return 0
    if len(argv) >= 3 and argv[1] == "geometry":
        for path in argv[2:]:
            print(geometry(path))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
