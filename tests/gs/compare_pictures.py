#!/usr/bin/python3
"""Compares the kit's pictures of drawings with ezdxf's drawing add-on.

usage: compare_pictures.py DRAWBENCH CORPUS_MAKER [BIG_ENTITY_COUNT] [--threshold T] [--keep DIR]

Makes the DXF corpus with CORPUS_MAKER (make_dxf_corpus.py; its large drawing
with BIG_ENTITY_COUNT lines, 200000 unless given), draws each drawing's model
space at its extents into a 1200 x 800 picture on white with
`drawbench FILE 1200 800 --png OUT` (which prints the world window it shows as
"view: XMIN YMIN XMAX YMAX"), and draws the same window with ezdxf's drawing
add-on on matplotlib's Agg back-end, also on white, with the drawing's own
point style. A pixel is ink where it differs from white. For each drawing it
prints the share of each picture's ink pixels that lie within 2 pixels of ink
in the other, and fails (exit 1) when one is below the threshold (0.97 unless
given). Exits 77 (skipped) without ezdxf, matplotlib or numpy. Everything runs
with private HOME, XDG, TMPDIR and MPLCONFIGDIR folders inside a temporary
folder (matplotlib writes its caches into the home); --keep DIR keeps the
corpus and the pictures in DIR.

usage: compare_pictures.py DRAWBENCH --fixtures DIR --dxfbench DXFBENCH [--keep DIR]

The round of real drawings: each drawing of the FIXTURES table below (small
files in DIR written the way other programs write them) is drawn by the kit
at its extents, saved with `dxfbench FILE OUT`, and the saved file drawn by
the kit again; ezdxf draws the drawing as read. A drawing the readers refuse
is read by their recovering readers (the kit's and ezdxf's recover module). Both pictures are cut to
their ink and scaled to the same width, and at least 90 % of each one's ink
must lie within 3 pixels of the other's, for the drawing as read and as
saved.

usage: compare_pictures.py DRAWBENCH --packages [--keep DIR]

The round of drawings that Debian's packages ship (the PACKAGE_DRAWINGS table
below): each is fetched with `apt-get download` and `dpkg-deb -x` into a
temporary folder (never kept in the tree) and drawn at its extents by the
kit and by ezdxf's drawing add-on as it reads the drawing (what it cannot
draw left out). At least 90 % of ezdxf's ink must lie within 3 pixels of the
kit's, and at least 90 % of the kit's ink beyond that (what ezdxf leaves
out) must be of the colour the table gives. A drawing that cannot be fetched
is skipped with its reason; when none can be, the round is skipped (exit 77).

usage: compare_pictures.py --match PICTURE REFERENCE [--coloured] [--colour R,G,B]... [--page N]

The comparison of an output of the program (a plot, an exported picture)
with a picture of the same drawing: the drawing view's own picture (a
screenshot) or, with REFERENCE a DXF drawing, ezdxf's drawing add-on's
picture of its model space at its extents. PICTURE is a PNG, BMP or JPEG
image, an SVG document holding a picture, or a PDF file whose page N (1
unless given) pdftoppm (poppler-utils) renders at the resolution that
makes its ink as wide as the reference's. Ink is what differs from a
picture's ground (its most common colour), or with --coloured only its
coloured pixels (so that a layout's white sheet, its shadow and the black
around it on the screen are no ink). Both are cut to their ink and scaled
to the same width: at least 90 % of each one's ink must lie within 3
pixels of the other's, and each colour given must be drawn in PICTURE (at
least 20 pixels of it). Exits 1 when they differ, 77 (skipped) without
pdftoppm for a PDF.

Where ezdxf's drawing add-on cannot draw what a drawing holds, its picture is
made as its own readers would have it drawn: a block reference with a zero Z
scale gets the scale 1 (its transform of nested references under a zero
scale divides by zero; a flat block looks the same), a hatch pattern's line
family without spacing is left out (the add-on stops at it), a dimension
style's text style and arrow given by name where their handles belong are
taken by name (ezdxf drops them), and a dimension
without its block is rendered by ezdxf's dimension renderer (an aligned one
with the angle of its points, which that renderer takes from group 50 alone).
"""
import os
import shutil
import subprocess
import sys
import tempfile

WIDTH, HEIGHT, REACH = 1200, 800, 2

# The round of real drawings (files of tests/dxf/data): what each shows.
FIXTURES = [
    # References with a zero Z scale, nested ones, attributes, a 2 x 3 array,
    # a base point off the origin.
    "zero_z_scale_plan.dxf",
    # One dimension of each kind without its block, overrides, ticks; one
    # with its block.
    "dimensions_without_blocks.dxf",
    # ANSI31, a cross hatch, dots, a user pattern over islands, a family
    # without spacing.
    "hatch_patterns.dxf",
    # A dimension style naming its text style and arrow where their handles
    # belong.
    "style_names_for_handles.dxf",
    # Header groups after an early ENDSEC, as one common writer emits them:
    # read through the recovering readers.
    "header_groups_after_endsec.dxf",
    # An A3 sheet's patterned hatches (ANSI31 at scale 0.5, one pattern line
    # each) whose groups leave out what some writers leave out: an arc
    # edge's direction, a loop's source count, a pattern line's dash count,
    # a polyline loop's data.
    "hatch_sheet.dxf",
]
FIXTURE_REACH, FIXTURE_THRESHOLD = 3, 0.90

# The round of drawings of Debian's packages: the drawing, the package and
# its path there (None: never fetched, with the reason), and the colour (RGB)
# of what the kit draws beyond ezdxf's picture, what that is.
PACKAGE_DRAWINGS = [
    # The fan plate: four dimensions without their blocks (ezdxf draws
    # none) on the yellow layer "dim" (ByLayer).
    ("example009.dxf", "openscad", "usr/share/openscad/examples/Old/example009.dxf", (255, 255, 0),
     "the dimensions in their layer's yellow"),
    # The A3 sheet with its patterned hatches and the plan of furniture
    # symbols come only with another drawing program's own data package,
    # which this project takes no files from; their kinds of content are
    # fixtures of the round of real drawings (FIXTURES).
    ("a3.dxf", None, "shipped only by another drawing program's data package", None, None),
    ("Complete-Lib-V.dxf", None, "shipped only by another drawing program's data package", None, None),
]

EZDXF_PICTURE = r"""
import logging, sys
import matplotlib
matplotlib.use("Agg")
logging.getLogger("matplotlib.font_manager").setLevel(logging.ERROR)
logging.getLogger("ezdxf").setLevel(logging.ERROR)
import matplotlib.pyplot as plt
import ezdxf
from ezdxf.addons.drawing import RenderContext, Frontend
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
from ezdxf.addons.drawing.config import Configuration
path, out = sys.argv[1], sys.argv[2]
x0, y0, x1, y1, width, height = map(float, sys.argv[3:9])
try:
    doc = ezdxf.readfile(path)
except ezdxf.DXFStructureError:
    # As its recover module reads what its reader refuses.
    from ezdxf import recover
    doc, _ = recover.readfile(path)
msp = doc.modelspace()
# What the add-on cannot draw, as its readers would have it drawn (see the
# usage).
from ezdxf.math import Vec2
for e in doc.entitydb.values():
    kind = e.dxftype()
    if kind == "INSERT" and e.dxf.get("zscale", 1.0) == 0.0:
        e.dxf.zscale = 1.0
    elif kind == "HATCH" and e.pattern and not e.dxf.solid_fill:
        e.pattern.lines = [line for line in e.pattern.lines
                           if abs(Vec2(line.offset).det(Vec2.from_deg_angle(line.angle))) > 1e-9]
# A dimension style's text style and arrows named where their handles belong:
# taken by name (ezdxf drops them).
lines = open(path, "rb").read().decode("utf-8", "replace").replace("\r\n", "\n").split("\n")
record = None
for code, value in zip(lines[0::2], lines[1::2]):
    code = code.strip()
    if code == "0":
        record = {} if value == "DIMSTYLE" else None
    elif record is not None:
        record[code] = value
        style = doc.dimstyles.get(record.get("2", "")) if code in ("340", "342") else None
        if style is not None and value not in doc.entitydb:
            if code == "340" and value in doc.styles:
                style.dxf.dimtxsty = value
            elif code == "342":
                style.dxf.dimblk = value
for e in msp.query("DIMENSION") if len(sys.argv) < 10 else []:
    if e.dxf.get("geometry") and e.dxf.geometry in doc.blocks:
        continue
    if e.dimtype == 1 and not e.dxf.hasattr("angle"):
        e.dxf.angle = (Vec2(e.dxf.defpoint3) - Vec2(e.dxf.defpoint2)).angle_deg
    e.override().render()
fig = plt.figure(figsize=(width / 100, height / 100), dpi=100)
ax = fig.add_axes([0, 0, 1, 1])
ctx = RenderContext(doc)
ctx.set_current_layout(msp)
layout = ctx.current_layout_properties
layout.set_colors("#ffffff")
backend = MatplotlibBackend(ax, adjust_figure=False)
config = Configuration.defaults().with_changes(pdsize=None, pdmode=None)
Frontend(ctx, backend, config=config).draw_layout(msp, finalize=True, layout_properties=layout)
ax.set_xlim(x0, x1)
ax.set_ylim(y0, y1)
fig.savefig(out, dpi=100, facecolor="#ffffff")
"""


def private_environment(root):
    env = dict(os.environ)
    for name in ("HOME", "MPLCONFIGDIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                 "TMPDIR"):
        folder = os.path.join(root, name.lower())
        os.makedirs(folder, mode=0o700, exist_ok=True)
        env[name] = folder
    env["QT_QPA_PLATFORM"] = "offscreen"
    return env


def ink(path, numpy, image):
    """The pixels that differ from the white background."""
    pixels = image.imread(path)[:, :, :3]
    if pixels.dtype != numpy.uint8:
        pixels = (pixels * 255.0 + 0.5).astype(numpy.int16)
    return numpy.any(numpy.abs(pixels.astype(numpy.int16) - 255) > 24, axis=2)


def near(mask, numpy, reach=REACH):
    """Pixels within `reach` pixels (a disc) of the mask; nothing wraps round the edges."""
    grown = numpy.zeros_like(mask)
    h, w = mask.shape
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            if dx * dx + dy * dy > reach * reach:
                continue
            ys, yd = (slice(0, h - dy), slice(dy, h)) if dy >= 0 else (slice(-dy, h), slice(0, h + dy))
            xs, xd = (slice(0, w - dx), slice(dx, w)) if dx >= 0 else (slice(-dx, w), slice(0, w + dx))
            grown[yd, xd] |= mask[ys, xs]
    return grown


def share(a, b, numpy, reach=REACH):
    """The share of a's ink within reach of b's; 1 for no ink in a."""
    count = int(a.sum())
    return 1.0 if count == 0 else float((a & near(b, numpy, reach)).sum()) / count


def cut_and_scale(a, b, numpy):
    """Both masks cut to their ink and scaled (nearest pixel, up only) to the
    wider one's width, on canvases of the same size; None when one has no ink."""
    def cut(mask):
        ys, xs = numpy.nonzero(mask)
        if len(ys) == 0:
            return None
        return mask[ys.min():ys.max() + 1, xs.min():xs.max() + 1]
    a, b = cut(a), cut(b)
    if a is None or b is None:
        return None
    width = max(a.shape[1], b.shape[1])

    def scaled(mask):
        factor = width / mask.shape[1]
        height = max(1, int(round(mask.shape[0] * factor)))
        rows = numpy.minimum((numpy.arange(height) / factor).astype(int), mask.shape[0] - 1)
        cols = numpy.minimum((numpy.arange(width) / factor).astype(int), mask.shape[1] - 1)
        return mask[rows][:, cols]
    a, b = scaled(a), scaled(b)
    height = max(a.shape[0], b.shape[0])
    out = []
    for mask in (a, b):
        canvas = numpy.zeros((height, width), dtype=bool)
        canvas[:mask.shape[0], :] = mask
        out.append(canvas)
    return out


def kit_picture(drawbench, path, out, env):
    """The kit's picture of the drawing at its extents; its world window, or
    the reason it has none."""
    run = subprocess.run([drawbench, path, str(WIDTH), str(HEIGHT), "--png", out, "--recover"], env=env,
                         capture_output=True, text=True)
    if run.returncode != 0:
        return None, "drawbench failed: %s" % run.stderr.strip()
    window = next((line.split()[1:] for line in run.stdout.splitlines() if line.startswith("view:")), None)
    if not window or len(window) != 4:
        return None, "drawbench named no window"
    return window, None


def both_pictures(drawbench, path, ours, theirs, env, python, as_read=False):
    """The kit's picture of the drawing at its extents and ezdxf's of the same
    window (as_read: ezdxf's drawing add-on draws the drawing as it reads it,
    dimensions without their block left out); None, or the reason one of them
    was not made."""
    window, why = kit_picture(drawbench, path, ours, env)
    if window is None:
        return why
    run = subprocess.run([python, "-c", EZDXF_PICTURE, path, theirs] + window + [str(WIDTH), str(HEIGHT)] +
                         (["as-read"] if as_read else []), env=env, capture_output=True, text=True)
    return None if run.returncode == 0 else "ezdxf drew no picture: %s" % run.stderr.strip()[-400:]


def compare_fixtures(drawbench, dxfbench, folder, keep, env, python):
    """The round of real drawings (see the usage)."""
    import numpy
    from matplotlib import image
    failed = []
    with tempfile.TemporaryDirectory() as scratch:
        work = keep or scratch
        os.makedirs(work, exist_ok=True)
        for name in FIXTURES:
            path = os.path.join(folder, name)
            stem = os.path.join(work, name[:-4])
            saved = stem + "_saved.dxf"
            theirs = stem + "_ezdxf.png"
            run = subprocess.run([dxfbench, path, saved, "--recover"], env=env, capture_output=True, text=True)
            if run.returncode != 0:
                print("%s: saving failed: %s" % (name, run.stderr.strip()))
                failed.append(name)
                continue
            why = both_pictures(drawbench, path, stem + "_kit.png", theirs, env, python)
            if why:
                print("%s: %s" % (name, why))
                failed.append(name)
                continue
            reference = ink(theirs, numpy, image)
            figures = []
            for label, drawing, picture in (("as read", path, stem + "_kit.png"),
                                            ("as saved", saved, stem + "_saved_kit.png")):
                if picture.endswith("_saved_kit.png"):
                    window, why = kit_picture(drawbench, drawing, picture, env)
                    if window is None:
                        figures.append((label, None, None, why))
                        continue
                pair = cut_and_scale(ink(picture, numpy, image), reference, numpy)
                if pair is None:
                    figures.append((label, None, None, "a picture without ink"))
                    continue
                a, b = pair
                figures.append((label, share(a, b, numpy, FIXTURE_REACH), share(b, a, numpy, FIXTURE_REACH), None))
            ok = all(why is None and x >= FIXTURE_THRESHOLD and y >= FIXTURE_THRESHOLD for _, x, y, why in figures)
            print("%s: %s%s" % (name, "; ".join(
                "%s %s" % (label, why) if why else
                "%s %.1f %% of the kit's ink within %d px of ezdxf's, %.1f %% of ezdxf's within %d px of the kit's"
                % (label, 100 * x, FIXTURE_REACH, 100 * y, FIXTURE_REACH) for label, x, y, why in figures),
                "" if ok else "  (below %.0f %%)" % (100 * FIXTURE_THRESHOLD)))
            if not ok:
                failed.append(name)
    print("%d passed, %d failed%s" % (len(FIXTURES) - len(failed), len(failed),
                                      ": " + ", ".join(failed) if failed else ""))
    return 1 if failed else 0


def colour_ink(path, numpy, image, rgb, tolerance=40.0):
    """The pixels of the colour on white: within the tolerance of a blend of
    white and the colour that is at least a quarter the colour."""
    pixels = image.imread(path)[:, :, :3]
    if pixels.dtype != numpy.uint8:
        pixels = pixels * 255.0
    v = pixels.astype(numpy.float64) - 255.0
    c = numpy.array(rgb, dtype=numpy.float64) - 255.0
    t = numpy.clip((v @ c) / float(c @ c), 0.0, 1.0)
    off = numpy.linalg.norm(v - t[:, :, None] * c, axis=2)
    return (off <= tolerance) & (t >= 0.25)


def fetch(package, inside, folder, env):
    """The path of the file of the package, extracted into the folder; None
    and the reason when it cannot be had."""
    download = subprocess.run(["apt-get", "download", package], cwd=folder, env=env, capture_output=True, text=True)
    debs = [f for f in os.listdir(folder) if f.startswith(package + "_") and f.endswith(".deb")]
    if download.returncode != 0 or not debs:
        return None, "apt-get download %s failed: %s" % (package, (download.stderr.strip().splitlines() or ["?"])[-1])
    unpacked = os.path.join(folder, package)
    extract = subprocess.run(["dpkg-deb", "-x", os.path.join(folder, debs[0]), unpacked], env=env,
                             capture_output=True, text=True)
    path = os.path.join(unpacked, inside)
    if extract.returncode != 0 or not os.path.isfile(path):
        return None, "%s holds no %s" % (package, inside)
    return path, None


def compare_packages(drawbench, keep, env, python):
    """The round of drawings of Debian's packages (see the usage)."""
    import numpy
    from matplotlib import image
    failed, checked = [], 0
    with tempfile.TemporaryDirectory() as scratch:
        work = keep or scratch
        os.makedirs(work, exist_ok=True)
        for name, package, inside, rgb, what in PACKAGE_DRAWINGS:
            if package is None:
                print("%s: skipped: %s" % (name, inside))
                continue
            path, why = fetch(package, inside, work, env)
            if path is None:
                print("%s: skipped: %s" % (name, why))
                continue
            stem = os.path.join(work, name[:-4])
            ours, theirs = stem + "_kit.png", stem + "_ezdxf.png"
            why = both_pictures(drawbench, path, ours, theirs, env, python, as_read=True)
            if why:
                print("%s: %s" % (name, why))
                failed.append(name)
                continue
            checked += 1
            # What ezdxf draws is drawn by the kit; what the kit draws beyond
            # it (what ezdxf leaves out) is of the colour.
            kit, reference = ink(ours, numpy, image), ink(theirs, numpy, image)
            found = share(reference, kit, numpy, FIXTURE_REACH)
            beyond = kit & ~near(reference, numpy, FIXTURE_REACH)
            coloured = share(beyond, colour_ink(ours, numpy, image, rgb), numpy, 0)
            ok = int(beyond.sum()) > 0 and found >= FIXTURE_THRESHOLD and coloured >= FIXTURE_THRESHOLD
            print("%s: %.1f %% of ezdxf's ink within %d px of the kit's; %s: %.1f %% of the kit's %d pixels "
                  "beyond ezdxf's%s"
                  % (name, 100 * found, FIXTURE_REACH, what, 100 * coloured, int(beyond.sum()),
                     "" if ok else "  (below %.0f %%)" % (100 * FIXTURE_THRESHOLD)))
            if not ok:
                failed.append(name)
    if checked == 0 and not failed:
        print("skipped: no drawing of the packages could be fetched", file=sys.stderr)
        return 77
    print("%d passed, %d failed%s" % (checked - len(failed), len(failed), ": " + ", ".join(failed) if failed else ""))
    return 1 if failed else 0


def ground_ink(pixels, numpy):
    """The pixels that differ from the picture's most common colour."""
    flat = pixels.reshape(-1, 3)
    colours, counts = numpy.unique(flat, axis=0, return_counts=True)
    ground = colours[counts.argmax()].astype(numpy.int16)
    return numpy.any(numpy.abs(pixels.astype(numpy.int16) - ground) > 24, axis=2)


def coloured_ink(pixels, numpy):
    """The coloured pixels: their channels differ by more than 60."""
    p = pixels.astype(numpy.int16)
    return (p.max(axis=2) - p.min(axis=2)) > 60


def read_pixels(path, numpy):
    """The RGB pixels (uint8) of a PNG, BMP or JPEG image, or of the first
    picture an SVG document holds (a data URL)."""
    import base64
    import io
    import re
    from PIL import Image
    if path.lower().endswith(".svg"):
        text = open(path, "rb").read().decode("utf-8", "replace")
        found = re.search(r'data:image/[a-z]+;base64,([A-Za-z0-9+/=\s]+)', text)
        if not found:
            return None
        image = Image.open(io.BytesIO(base64.b64decode(re.sub(r"\s", "", found.group(1)))))
    else:
        image = Image.open(path)
    return numpy.asarray(image.convert("RGB"))


def ink_width(mask, numpy):
    xs = numpy.nonzero(mask.any(axis=0))[0]
    return 0 if len(xs) == 0 else int(xs.max() - xs.min() + 1)


def pdf_pixels(path, page, dpi, work, numpy):
    """Page `page` of the PDF rendered by pdftoppm at the resolution; None
    when pdftoppm failed."""
    stem = os.path.join(work, "page%d" % dpi)
    run = subprocess.run(["pdftoppm", "-png", "-r", "%g" % dpi, "-f", str(page), "-l", str(page), "-singlefile", path,
                          stem], capture_output=True, text=True)
    if run.returncode != 0 or not os.path.isfile(stem + ".png"):
        print("pdftoppm failed: %s" % run.stderr.strip())
        return None
    return read_pixels(stem + ".png", numpy)


def ezdxf_reference(path, out, env, python):
    """ezdxf's picture of the drawing's model space at its extents (grown to
    the picture's proportions); the reason when none was made."""
    import ezdxf
    from ezdxf import bbox
    box = bbox.extents(ezdxf.readfile(path).modelspace())
    if not box.has_data:
        return "the drawing has nothing to draw"
    (x0, y0), (x1, y1) = (box.extmin.x, box.extmin.y), (box.extmax.x, box.extmax.y)
    w, h = max(x1 - x0, 1e-9), max(y1 - y0, 1e-9)
    if w / h < WIDTH / HEIGHT:
        w = h * WIDTH / HEIGHT
    else:
        h = w * HEIGHT / WIDTH
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    window = [cx - w * 0.55, cy - h * 0.55, cx + w * 0.55, cy + h * 0.55]
    run = subprocess.run([python, "-c", EZDXF_PICTURE, path, out] + ["%r" % v for v in window] +
                         [str(WIDTH), str(HEIGHT), "as-read"], env=env, capture_output=True, text=True)
    return None if run.returncode == 0 else "ezdxf drew no picture: %s" % run.stderr.strip()[-400:]


def match(picture, reference, coloured, colours, page, env, python):
    """The comparison of an output with a picture of the drawing (see the
    usage)."""
    import numpy
    mask = (lambda p: coloured_ink(p, numpy)) if coloured else (lambda p: ground_ink(p, numpy))
    with tempfile.TemporaryDirectory() as work:
        if reference.lower().endswith(".dxf"):
            drawn = os.path.join(work, "ezdxf.png")
            why = ezdxf_reference(reference, drawn, env, python)
            if why:
                print(why)
                return 1
            reference = drawn
        theirs = mask(read_pixels(reference, numpy))
        if picture.lower().endswith(".pdf"):
            if not shutil.which("pdftoppm"):
                print("skipped: pdftoppm is missing (scripts/deps.sh installs poppler-utils)", file=sys.stderr)
                return 77
            first = pdf_pixels(picture, page, 72, work, numpy)
            if first is None:
                return 1
            width = ink_width(mask(first), numpy)
            if width == 0:
                print("%s: page %d has no ink" % (picture, page))
                return 1
            dpi = min(1200.0, max(10.0, 72.0 * ink_width(theirs, numpy) / width))
            pixels = pdf_pixels(picture, page, dpi, work, numpy)
            if pixels is None:
                return 1
            print("page %d rendered at %.1f dpi" % (page, dpi))
        else:
            pixels = read_pixels(picture, numpy)
            if pixels is None:
                print("%s holds no picture" % picture)
                return 1
        ours = mask(pixels)
        pair = cut_and_scale(ours, theirs, numpy)
        if pair is None:
            print("no ink: %d pixels in %s, %d in the reference" % (int(ours.sum()), picture, int(theirs.sum())))
            return 1
        a, b = pair
        x, y = share(a, b, numpy, FIXTURE_REACH), share(b, a, numpy, FIXTURE_REACH)
        ok = x >= FIXTURE_THRESHOLD and y >= FIXTURE_THRESHOLD
        print("%.1f %% of the picture's ink within %d px of the reference's, %.1f %% of the reference's within %d px "
              "of the picture's (%d and %d ink pixels)%s"
              % (100 * x, FIXTURE_REACH, 100 * y, FIXTURE_REACH, int(a.sum()), int(b.sum()),
                 "" if ok else "  (below %.0f %%)" % (100 * FIXTURE_THRESHOLD)))
        for rgb in colours:
            v = pixels.astype(numpy.float64) - 255.0
            c = numpy.array(rgb, dtype=numpy.float64) - 255.0
            t = numpy.clip((v @ c) / float(c @ c), 0.0, 1.0)
            found = int(((numpy.linalg.norm(v - t[:, :, None] * c, axis=2) <= 40.0) & (t >= 0.25)).sum())
            print("colour %d,%d,%d: %d pixels" % (rgb + (found,)))
            ok = ok and found >= 20
        return 0 if ok else 1


def main():
    args = list(sys.argv[1:])
    matching = None
    if "--match" in args:
        at = args.index("--match")
        if at + 2 >= len(args):
            print(__doc__)
            return 2
        matching = args[at + 1:at + 3]
        del args[at:at + 3]
        coloured = "--coloured" in args
        colours, page = [], 1
        while "--colour" in args:
            at = args.index("--colour")
            colours.append(tuple(int(v) for v in args[at + 1].split(",")))
            del args[at:at + 2]
        if "--page" in args:
            at = args.index("--page")
            page = int(args[at + 1])
            del args[at:at + 2]
    packages = "--packages" in args
    if packages:
        args.remove("--packages")
    keep, threshold, fixtures, dxfbench = None, 0.97, None, None
    for option in ("--fixtures", "--dxfbench"):
        if option in args:
            at = args.index(option)
            if at + 1 >= len(args):
                print(__doc__)
                return 2
            if option == "--fixtures":
                fixtures = os.path.abspath(args[at + 1])
            else:
                dxfbench = args[at + 1]
            del args[at:at + 2]
    if fixtures and not dxfbench:
        print(__doc__)
        return 2
    for option in ("--keep", "--threshold"):
        if option in args:
            at = args.index(option)
            if at + 1 >= len(args):
                print(__doc__)
                return 2
            if option == "--keep":
                keep = os.path.abspath(args[at + 1])
            else:
                threshold = float(args[at + 1])
            del args[at:at + 2]
    if len(args) < (0 if matching else 1 if fixtures or packages else 2):
        print(__doc__)
        return 2
    drawbench = args[0] if args else None
    big = args[2] if len(args) > 2 else "200000"
    python = sys.executable or "/usr/bin/python3"
    with tempfile.TemporaryDirectory() as root:
        env = private_environment(root)
        check = subprocess.run([python, "-c", "import ezdxf, matplotlib, numpy"], env=env, capture_output=True,
                               text=True)
        if check.returncode != 0:
            reason = (check.stderr.strip().splitlines() or ["import failed"])[-1]
            print("skipped: %s for %s (scripts/deps.sh installs python3-ezdxf and python3-matplotlib)"
                  % (reason, python), file=sys.stderr)
            return 77
        os.environ.update({k: env[k] for k in ("HOME", "MPLCONFIGDIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME")})
        import numpy
        import matplotlib
        matplotlib.use("Agg")
        from matplotlib import image

        if matching:
            return match(matching[0], matching[1], coloured, colours, page, env, python)
        if fixtures:
            return compare_fixtures(drawbench, dxfbench, fixtures, keep, env, python)
        if packages:
            return compare_packages(drawbench, keep, env, python)
        maker = args[1]
        work = keep or os.path.join(root, "pictures")
        os.makedirs(work, exist_ok=True)
        subprocess.run([python, maker, work, big], env=env, check=True, capture_output=True)
        names = sorted(f for f in os.listdir(work) if f.endswith(".dxf"))
        failed = []
        for name in names:
            path = os.path.join(work, name)
            ours = os.path.join(work, name[:-4] + "_kit.png")
            theirs = os.path.join(work, name[:-4] + "_ezdxf.png")
            window, why = kit_picture(drawbench, path, ours, env)
            if window is None:
                print("%s: %s" % (name, why))
                failed.append(name)
                continue
            subprocess.run([python, "-c", EZDXF_PICTURE, path, theirs] + window + [str(WIDTH), str(HEIGHT)],
                           env=env, check=True, capture_output=True)
            a, b = ink(ours, numpy, image), ink(theirs, numpy, image)
            kit_in_ezdxf, ezdxf_in_kit = share(a, b, numpy), share(b, a, numpy)
            ok = kit_in_ezdxf >= threshold and ezdxf_in_kit >= threshold
            print("%s: %.2f %% of the kit's ink near ezdxf's, %.2f %% of ezdxf's near the kit's "
                  "(%d and %d ink pixels)%s"
                  % (name, 100 * kit_in_ezdxf, 100 * ezdxf_in_kit, int(a.sum()), int(b.sum()),
                     "" if ok else "  (below %.0f %%)" % (100 * threshold)))
            if not ok:
                failed.append(name)
        print("%d passed, %d failed%s" % (len(names) - len(failed), len(failed),
                                          ": " + ", ".join(failed) if failed else ""))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
