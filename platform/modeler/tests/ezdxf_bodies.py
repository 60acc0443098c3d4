#!/usr/bin/python3
"""Reads a drawing with ezdxf and writes what it finds in model space, for
the modeler's tests: one line "audit N" (the errors of ezdxf's audit), then
one line "entity TYPE" for each entity, followed by " | " and the first line
of its body's text where ezdxf reads one (drawings up to R2010). With COPY,
ezdxf saves the drawing there as well.
usage: ezdxf_bodies.py DRAWING OUT [COPY]"""
import sys

import ezdxf


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__)
        return 2
    doc = ezdxf.readfile(argv[1])
    auditor = doc.audit()
    out = ["audit %d" % len(auditor.errors)]
    for entity in doc.modelspace():
        line = "entity %s" % entity.dxftype()
        sat = getattr(entity, "sat", None)
        if sat:
            line += " | " + sat[0]
        out.append(line)
    with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")
    if len(argv) == 4:
        doc.saveas(argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
