#!/usr/bin/python3
"""Compares the kit's pictures of drawings with ezdxf's drawing add-on.

usage: compare_pictures.py DRAWBENCH CORPUS_MAKER [THRESHOLD] [--keep DIR]

Makes the DXF corpus with CORPUS_MAKER (make_dxf_corpus.py, with a small big
drawing), draws each drawing's model space at its extents into a 1200 x 800
picture with `drawbench FILE 1200 800 --png OUT`, and draws the same world
window with ezdxf's drawing add-on on matplotlib's Agg back-end. A pixel is
ink where it differs from the picture's background (its corner). For each
drawing it prints the share of each picture's ink pixels that lie within 2
pixels of ink in the other, and fails (exit 1) when one is below THRESHOLD
(0.97 by default). Exits 77 (skipped) without ezdxf, matplotlib or numpy.
"""
import os
import subprocess
import sys
import tempfile

WIDTH, HEIGHT, REACH = 1200, 800, 2


def skip(reason):
    print("skipped: " + reason, file=sys.stderr)
    sys.exit(77)


try:
    import ezdxf
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import numpy
    from ezdxf.addons.drawing import Frontend, RenderContext
    from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
except ImportError as error:  # pragma: no cover - depends on the machine
    skip("%s (scripts/deps.sh installs python3-ezdxf and python3-matplotlib)" % error)


def ink(path):
    image = plt.imread(path)[:, :, :3]
    background = image[0, 0]
    return numpy.any(numpy.abs(image - background) > 0.1, axis=2)


def grown(mask):
    out = mask.copy()
    for dy in range(-REACH, REACH + 1):
        for dx in range(-REACH, REACH + 1):
            out |= numpy.roll(numpy.roll(mask, dy, axis=0), dx, axis=1)
    return out


def share(a, b):
    """The share of a's ink within REACH pixels of b's ink."""
    total = int(a.sum())
    if total == 0:
        return 1.0 if int(b.sum()) == 0 else 0.0
    return float((a & grown(b)).sum()) / total


def ezdxf_picture(path, window, out):
    doc = ezdxf.readfile(path)
    figure = plt.figure(figsize=(WIDTH / 100.0, HEIGHT / 100.0), dpi=100)
    axes = figure.add_axes([0, 0, 1, 1])
    axes.set_axis_off()
    Frontend(RenderContext(doc), MatplotlibBackend(axes)).draw_layout(doc.modelspace(), finalize=True)
    # Drawing may have resized the figure and moved the axes; the axes'
    # background is the layout's (hidden with the axes: the figure takes it).
    figure.set_size_inches(WIDTH / 100.0, HEIGHT / 100.0)
    axes.set_position([0, 0, 1, 1])
    figure.set_facecolor(axes.get_facecolor())
    axes.set_axis_off()
    axes.set_aspect("auto")
    axes.set_xlim(window[0], window[2])
    axes.set_ylim(window[1], window[3])
    figure.savefig(out, dpi=100, facecolor=figure.get_facecolor())
    plt.close(figure)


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
    drawbench, maker = args[0], args[1]
    threshold = float(args[2]) if len(args) > 2 else 0.97
    work = keep or tempfile.mkdtemp(prefix="gs-pictures-")
    os.makedirs(work, exist_ok=True)
    subprocess.run([sys.executable, maker, work, "2000"], check=True, stdout=subprocess.DEVNULL)
    failed = []
    for name in sorted(f for f in os.listdir(work) if f.endswith(".dxf")):
        path = os.path.join(work, name)
        ours = os.path.join(work, name + ".kit.png")
        theirs = os.path.join(work, name + ".ezdxf.png")
        run = subprocess.run([drawbench, path, str(WIDTH), str(HEIGHT), "--png", ours], capture_output=True, text=True)
        if run.returncode != 0:
            print("%s: drawbench failed: %s" % (name, run.stderr.strip()))
            failed.append(name)
            continue
        window = [float(v) for line in run.stdout.splitlines() if line.startswith("view:") for v in line.split()[1:]]
        ezdxf_picture(path, window, theirs)
        a, b = ink(ours), ink(theirs)
        kit_in_ezdxf, ezdxf_in_kit = share(a, b), share(b, a)
        ok = kit_in_ezdxf >= threshold and ezdxf_in_kit >= threshold
        print("%s: %.1f %% of the kit's ink near ezdxf's, %.1f %% of ezdxf's near the kit's%s"
              % (name, 100 * kit_in_ezdxf, 100 * ezdxf_in_kit, "" if ok else "  (below %.0f %%)" % (100 * threshold)))
        if not ok:
            failed.append(name)
    print("%d passed, %d failed" % (len([f for f in os.listdir(work) if f.endswith(".dxf")]) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
