#!/usr/bin/python3
"""Reads a drawing with ezdxf and writes what it finds in model space, for
the modeler's tests: one line "audit N" (the errors of ezdxf's audit), then
one line "entity TYPE" for each entity.
usage: ezdxf_bodies.py DRAWING OUT"""
import sys

import ezdxf


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    doc = ezdxf.readfile(argv[1])
    auditor = doc.audit()
    out = ["audit %d" % len(auditor.errors)]
    for entity in doc.modelspace():
        out.append("entity %s" % entity.dxftype())
    with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
