#!/usr/bin/python3
"""Times the kit's DXF reader beside ezdxf's in one run.

usage: compare_ezdxf.py DXFBENCH FILE [ROUNDS]

Alternates, ROUNDS times (default 3), `dxfbench FILE OUT` and a Python
process that times ezdxf.readfile(FILE), and prints each round and the
medians: read and write time and peak memory of dxfbench, read time and peak
memory of ezdxf, and how many times faster the kit reads.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile

EZDXF = """
import resource, sys, time, ezdxf
start = time.perf_counter()
ezdxf.readfile(sys.argv[1])
print(time.perf_counter() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0)
"""


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    dxfbench, path = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    size = os.path.getsize(path) / (1024.0 * 1024.0)
    kit_read, kit_write, kit_peak, ez_read, ez_peak = [], [], [], [], []
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'out.dxf')
        for i in range(rounds):
            run = subprocess.run([dxfbench, path, out], capture_output=True, text=True, check=True).stdout
            kit_read.append(float(re.search(r'read: ([0-9.]+) s', run).group(1)))
            kit_write.append(float(re.search(r'write: ([0-9.]+) s', run).group(1)))
            kit_peak.append(float(re.search(r'peak memory: ([0-9.]+) MB', run).group(1)))
            seconds, peak = subprocess.run(['/usr/bin/python3', '-c', EZDXF, path], capture_output=True, text=True,
                                           check=True).stdout.split()
            ez_read.append(float(seconds))
            ez_peak.append(float(peak))
            print(f"round {i + 1}: kit read {kit_read[-1]:.3f} s, write {kit_write[-1]:.3f} s, "
                  f"peak {kit_peak[-1]:.1f} MB; ezdxf read {ez_read[-1]:.3f} s, peak {ez_peak[-1]:.1f} MB")
    m = statistics.median
    print(f"file: {path}, {size:.1f} MiB")
    print(f"median: kit read {m(kit_read):.3f} s, write {m(kit_write):.3f} s, peak {m(kit_peak):.1f} MB "
          f"({m(kit_peak) / size:.2f} times the file); ezdxf read {m(ez_read):.3f} s, peak {m(ez_peak):.1f} MB")
    print(f"the kit reads {m(ez_read) / m(kit_read):.1f} times as fast as ezdxf")
    return 0


if __name__ == '__main__':
    sys.exit(main())
