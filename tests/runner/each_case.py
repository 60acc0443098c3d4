#!/usr/bin/python3
"""Runs the in-program cases of one batch, each alone in a start of the
program of its own: each_case.py VELMC BATCH BATCHES [DOCTEST OPTIONS...].

The cases are those `VELMC /ut x -ltc` lists with the options given; the
batch takes every BATCHES-th of them from the BATCH-th on (0-based), so that
several batches run side by side. Prints each failing case with the end of
its output and exits 1 when any failed."""
import subprocess
import sys

LIMIT_S = 600


def doctest_filter(name):
    # doctest splits filters at commas and reads backslashes as escapes.
    return name.replace("\\", "\\\\").replace(",", "\\,")


def main():
    velmc, batch, batches = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    options = sys.argv[4:]
    listed = subprocess.run([velmc, "/ut", "x", "-ltc", *options], capture_output=True, text=True,
                            timeout=LIMIT_S)
    # An unfiltered run lists the "fresh program" cases and the others in
    # a list each: every list's names, between its two rules.
    lines = listed.stdout.splitlines()
    cases, inside, lists = [], False, 0
    for i, line in enumerate(lines):
        if "listing all test case names" in line and i + 1 < len(lines) and lines[i + 1].startswith("====="):
            inside, lists = None, lists + 1
        elif inside is None and line.startswith("====="):
            inside = True
        elif inside and line.startswith("====="):
            inside = False
        elif inside and line.strip():
            cases.append(line)
    if listed.returncode != 0 or not lists or inside is not False or not cases:
        print(listed.stdout + listed.stderr)
        print("each_case: the cases could not be listed")
        return 2
    mine = cases[batch::batches]
    print(f"each_case: {len(mine)} of {len(cases)} cases, each alone")
    failed = []
    for name in mine:
        try:
            run = subprocess.run([velmc, "/ut", "x", "-tc=" + doctest_filter(name), *options],
                                 capture_output=True, text=True, timeout=LIMIT_S)
            code, output = run.returncode, run.stdout + run.stderr
        except subprocess.TimeoutExpired as e:
            code, output = "timeout", (e.stdout or b"").decode(errors="replace")
        if code != 0:
            failed.append(name)
            print(f"FAILED alone ({code}): {name}\n" + "\n".join(output.splitlines()[-40:]))
    print(f"each_case: {len(mine) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
