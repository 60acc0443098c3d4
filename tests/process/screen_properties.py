#!/usr/bin/python3
"""The drawing of the screen cases of the selection's properties, and what a
saved copy of it holds, read with ezdxf.
usage: screen_properties.py make FILE   a green line on "Walls", a magenta rotated dimension
                                        (text height 3.75), a blue ANSI31 hatch (scale 1.75) and
                                        a cyan text (height 7.25); the layer "Doors" besides
       screen_properties.py show FILE   one line: "line <colour> <layer>; dimtxt <override or
                                        none>; hatch <pattern scale>; text <height>"
"""
import sys

import ezdxf


def make(path):
    doc = ezdxf.new("R2018", setup=True)
    doc.layers.add("Walls")
    doc.layers.add("Doors")
    doc.dimstyles.get("Standard").dxf.dimtxt = 3.75
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "Walls", "color": 3})
    dim = msp.add_linear_dim(base=(50, 25), p1=(0, 15), p2=(100, 15), angle=0, dimstyle="Standard",
                             dxfattribs={"color": 6})
    dim.render()
    hatch = msp.add_hatch(color=5)
    hatch.set_pattern_fill("ANSI31", color=5, scale=1.75)
    hatch.paths.add_polyline_path([(0, 40), (40, 40), (40, 80), (0, 80)], is_closed=True)
    msp.add_text("Note", height=7.25, dxfattribs={"color": 4}).set_placement((60, 55))
    doc.saveas(path)


def number(value):
    text = ("%.6f" % value).rstrip("0").rstrip(".")
    return "0" if text in ("", "-0") else text


def show(path):
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    line = msp.query("LINE").first
    dim = msp.query("DIMENSION").first
    dimtxt = dim.override().get("dimtxt")
    hatch = msp.query("HATCH").first
    text = msp.query("TEXT").first
    print("line %d %s; dimtxt %s; hatch %s; text %s" % (
        line.dxf.color, line.dxf.layer, "none" if dimtxt is None else number(dimtxt),
        number(hatch.dxf.pattern_scale), number(text.dxf.height)))


def main(argv):
    if len(argv) == 3 and argv[1] == "make":
        make(argv[2])
        return 0
    if len(argv) == 3 and argv[1] == "show":
        show(argv[2])
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
