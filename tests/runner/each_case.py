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
    lines = listed.stdout.splitlines()
    heads = [i for i, line in enumerate(lines) if "listing all test case names" in line]
    rules = [i for i, line in enumerate(lines) if line.startswith("=====") and heads and i > heads[0]]
    if listed.returncode != 0 or len(rules) < 2:
        print(listed.stdout + listed.stderr)
        print("each_case: the cases could not be listed")
        return 2
    cases = [line for line in lines[rules[0] + 1:rules[1]] if line.strip()]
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
