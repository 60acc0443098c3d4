#!/usr/bin/python3
"""3D polylines and helixes through ezdxf, for the modeler's tests.

read DRAWING OUT: one line "audit N" (the errors of ezdxf's audit), then for
each 3D polyline of model space "polyline3d CLOSED x,y,z x,y,z ..." and for
each helix "helix RADIUS TURNS TURN_HEIGHT HANDEDNESS AXIS_BASE START AXIS
ERROR END": its parameters, the largest distance of 400 points of its
spline from the helix those parameters describe (axis Z through the base
point, start on +X, rising evenly with the angle), and the spline's end
point.
write OUT: a drawing (R2018) holding a closed 3D polyline through (0,0,0),
(4,0,1), (4,3,2), (0,3,1) and a right-handed helix of radius 5, two turns of
height 2 each, made by ezdxf.
usage: ezdxf_curves.py read DRAWING OUT | write OUT"""
import math
import sys

import ezdxf


def vec(v):
    return "%.9g,%.9g,%.9g" % (v[0], v[1], v[2])


def helix_error(h, tool):
    base = h.dxf.axis_base_point
    radius0 = math.hypot(h.dxf.start_point[0] - base[0], h.dxf.start_point[1] - base[1])
    radius1 = h.dxf.radius
    turns = h.dxf.turns
    pitch = abs(h.dxf.turn_height)
    sense = 1.0 if h.dxf.handedness else -1.0
    def helix(angle):
        r = radius0 + (radius1 - radius0) * angle / (2 * math.pi * turns)
        return r * math.cos(angle), sense * r * math.sin(angle), pitch * angle / (2 * math.pi)

    def distance(p, angle):
        h = helix(angle)
        return math.sqrt(sum((p[i] - h[i]) ** 2 for i in range(3)))

    worst = 0.0
    for q in tool.approximate(400):
        p = (q[0] - base[0], q[1] - base[1], q[2] - base[2])
        # The nearest point of the helix: near the angle the height gives,
        # found by golden-section search.
        guess = 2 * math.pi * p[2] / pitch
        lo, hi = guess - 0.2, guess + 0.2
        g = (math.sqrt(5) - 1) / 2
        for _ in range(80):
            a, b = hi - g * (hi - lo), lo + g * (hi - lo)
            if distance(p, a) < distance(p, b):
                hi = b
            else:
                lo = a
        worst = max(worst, distance(p, (lo + hi) / 2))
    return worst


def read(path, out):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    lines = ["audit %d" % len(auditor.errors)]
    for e in doc.modelspace():
        if e.dxftype() == "POLYLINE" and e.is_3d_polyline:
            points = " ".join(vec(v.dxf.location) for v in e.vertices)
            lines.append("polyline3d %d %s" % (1 if e.is_closed else 0, points))
        elif e.dxftype() == "HELIX":
            tool = e.construction_tool()
            end = list(tool.approximate(1))[-1]
            lines.append("helix %.9g %.9g %.9g %d %s %s %s %.3g %s" % (
                e.dxf.radius, e.dxf.turns, e.dxf.turn_height, e.dxf.handedness, vec(e.dxf.axis_base_point),
                vec(e.dxf.start_point), vec(e.dxf.axis_vector), helix_error(e, tool), vec(end)))
        else:
            lines.append("entity %s" % e.dxftype())
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write(out):
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    msp.add_polyline3d([(0, 0, 0), (4, 0, 1), (4, 3, 2), (0, 3, 1)], close=True)
    msp.add_helix(radius=5, pitch=2, turns=2, ccw=True)
    doc.saveas(out)


def main(argv):
    if len(argv) == 4 and argv[1] == "read":
        read(argv[2], argv[3])
        return 0
    if len(argv) == 3 and argv[1] == "write":
        write(argv[2])
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
