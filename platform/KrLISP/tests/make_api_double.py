#!/usr/bin/env python3
"""Writes KrAPIDoubleBase.h: a CKrAPI2 whose every operation answers as
for an object without a drawing (-5001, null, nothing), for the engine's
tests to override the few operations they script.

usage: make_api_double.py KrAPI.h OUT"""
import re
import sys

src, out = sys.argv[1], sys.argv[2]
decl = re.compile(r"^\s*virtual\s+(.+?)\s*\b(\w+)\((.*)\)\s*=\s*0;")
lines = [
    "#pragma once",
    "// Made by make_api_double.py from KrAPI.h: every operation of the C",
    "// interface answers as for an object without a drawing.",
    '#include "KrAPI.h"',
    "",
    "class KrAPIDoubleBase : public CKrAPI2",
    "{",
    "public:",
]
for line in open(src, encoding="utf-8"):
    m = decl.match(line)
    if not m:
        continue
    ret, name, args = m.group(1), m.group(2), m.group(3)
    # Unnamed parameters: drop each name (the last identifier of a plain
    # parameter; "...", arrays and va_list kept as they are).
    params = []
    depth = 0
    cur = ""
    for ch in args:
        if ch == "," and depth == 0:
            params.append(cur)
            cur = ""
            continue
        depth += ch in "([<"
        depth -= ch in ")]>"
        cur += ch
    if cur.strip():
        params.append(cur)
    cleaned = []
    for p in params:
        p = p.strip()
        if p == "...":
            cleaned.append(p)
            continue
        p = re.sub(r"\b(\w+)(\s*(\[[^\]]*\])+)$", lambda mm: "/*" + mm.group(1) + "*/" + mm.group(2), p)
        p = re.sub(r"(?<=[\s*&])(\w+)$", r"/*\1*/", p)
        cleaned.append(p)
    if ret == "void":
        body = "{}"
    elif ret == "int":
        body = "{ return -5001; }"
    elif ret.endswith("*"):
        body = "{ return nullptr; }"
    else:
        body = "{ return {}; }"
    lines.append("    %s %s(%s) override %s" % (ret, name, ", ".join(cleaned), body))
lines += ["};", ""]
open(out, "w", encoding="utf-8").write("\n".join(lines))
