#!/usr/bin/python3
"""Draws each drawing of the DXF corpus with the kit and with ezdxf's drawing
add-on (matplotlib back-end) over the same window and compares the ink.

usage: compare_corpus.py CORPUSPICTURE MAKE_CORPUS [BIG_ENTITY_COUNT] [--keep DIR]

CORPUSPICTURE draws a drawing into a PNG and prints the window it shows;
MAKE_CORPUS writes the corpus (its large drawing with BIG_ENTITY_COUNT
lines, 200000 unless given). A picture matches when at least 97 % of the
ink pixels of each lie within 2 pixels of ink in the other. Prints the two
figures per drawing; exits 1 when one falls short, 77 when ezdxf or
matplotlib is missing. Everything runs with private HOME, XDG and
MPLCONFIGDIR folders inside a temporary folder (removed at the end unless
--keep names a folder for the pictures).
"""
import os
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 1200, 800
REACH = 2
NEEDED = 0.97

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
    """Pixels within REACH pixels (a disc) of the mask."""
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
    args = [a for a in sys.argv[1:]]
    keep = None
    if "--keep" in args:
        at = args.index("--keep")
        keep = args[at + 1]
        del args[at:at + 2]
    if len(args) < 2:
        print(__doc__)
        return 2
    picture, make_corpus = args[0], args[1]
    big = args[2] if len(args) > 2 else "200000"
    python = sys.executable or "/usr/bin/python3"
    with tempfile.TemporaryDirectory() as root:
        env = private_environment(root)
        check = subprocess.run([python, "-c", "import ezdxf, matplotlib, numpy"], env=env, capture_output=True,
                               text=True)
        if check.returncode != 0:
            print("skipped: ezdxf, matplotlib or numpy is missing for", python, "-", check.stderr.strip().splitlines()[-1:])
            return 77
        os.environ.update({k: env[k] for k in ("HOME", "MPLCONFIGDIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME")})
        import numpy
        import matplotlib
        matplotlib.use("Agg")
        from matplotlib import image

        corpus = os.path.join(root, "corpus")
        subprocess.run([python, make_corpus, corpus, big], env=env, check=True, capture_output=True)
        out = keep or os.path.join(root, "pictures")
        os.makedirs(out, exist_ok=True)
        failed = []
        for name in sorted(os.listdir(corpus)):
            if not name.endswith(".dxf"):
                continue
            path = os.path.join(corpus, name)
            kit_png = os.path.join(out, name[:-4] + "_kit.png")
            ez_png = os.path.join(out, name[:-4] + "_ezdxf.png")
            run = subprocess.run([picture, path, kit_png, str(WIDTH), str(HEIGHT)], env=env, capture_output=True,
                                 text=True)
            if run.returncode != 0:
                print(f"{name}: the kit did not draw it: {run.stderr.strip()}")
                failed.append(name)
                continue
            window = next((line.split()[1:] for line in run.stdout.splitlines() if line.startswith("window ")), None)
            if not window:
                print(f"{name}: the kit gave no window")
                failed.append(name)
                continue
            subprocess.run([python, "-c", EZDXF_PICTURE, path, ez_png] + window + [str(WIDTH), str(HEIGHT)], env=env,
                           check=True, capture_output=True)
            kit, ez = ink(kit_png, numpy, image), ink(ez_png, numpy, image)
            kit_share, ez_share = share(kit, ez, numpy), share(ez, kit, numpy)
            good = kit_share >= NEEDED and ez_share >= NEEDED
            print(f"{name}: {kit_share * 100:.2f} % of the kit's ink near ezdxf's, {ez_share * 100:.2f} % of ezdxf's "
                  f"near the kit's ({int(kit.sum())} and {int(ez.sum())} ink pixels){'' if good else ' - too few'}")
            if not good:
                failed.append(name)
        if failed:
            print("pictures that do not match:", ", ".join(failed))
            return 1
        return 0


if __name__ == "__main__":
    sys.exit(main())
