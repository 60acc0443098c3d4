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
"""
import os
import subprocess
import sys
import tempfile

WIDTH, HEIGHT, REACH = 1200, 800, 2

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
doc = ezdxf.readfile(path)
msp = doc.modelspace()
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


def near(mask, numpy):
    """Pixels within REACH pixels (a disc) of the mask; nothing wraps round the edges."""
    grown = numpy.zeros_like(mask)
    h, w = mask.shape
    for dy in range(-REACH, REACH + 1):
        for dx in range(-REACH, REACH + 1):
            if dx * dx + dy * dy > REACH * REACH:
                continue
            ys, yd = (slice(0, h - dy), slice(dy, h)) if dy >= 0 else (slice(-dy, h), slice(0, h + dy))
            xs, xd = (slice(0, w - dx), slice(dx, w)) if dx >= 0 else (slice(-dx, w), slice(0, w + dx))
            grown[yd, xd] |= mask[ys, xs]
    return grown


def share(a, b, numpy):
    """The share of a's ink within reach of b's; 1 for no ink in a."""
    count = int(a.sum())
    return 1.0 if count == 0 else float((a & near(b, numpy)).sum()) / count


def main():
    args = list(sys.argv[1:])
    keep, threshold = None, 0.97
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
    if len(args) < 2:
        print(__doc__)
        return 2
    drawbench, maker = args[0], args[1]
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

        work = keep or os.path.join(root, "pictures")
        os.makedirs(work, exist_ok=True)
        subprocess.run([python, maker, work, big], env=env, check=True, capture_output=True)
        names = sorted(f for f in os.listdir(work) if f.endswith(".dxf"))
        failed = []
        for name in names:
            path = os.path.join(work, name)
            ours = os.path.join(work, name[:-4] + "_kit.png")
            theirs = os.path.join(work, name[:-4] + "_ezdxf.png")
            run = subprocess.run([drawbench, path, str(WIDTH), str(HEIGHT), "--png", ours], env=env,
                                 capture_output=True, text=True)
            if run.returncode != 0:
                print("%s: drawbench failed: %s" % (name, run.stderr.strip()))
                failed.append(name)
                continue
            window = next((line.split()[1:] for line in run.stdout.splitlines() if line.startswith("view:")), None)
            if not window or len(window) != 4:
                print("%s: drawbench named no window" % name)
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
