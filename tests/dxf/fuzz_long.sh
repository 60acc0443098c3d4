#!/bin/bash
# Runs the DXF reader's fuzz driver for hours, several processes side by side.
#
# usage: tests/dxf/fuzz_long.sh [--check read|roundtrip] BUILD_DIR [HOURS] [JOBS] [OUT_DIR]
#
# --check roundtrip runs the read → write → read check (see dxffuzz.cpp)
# instead of the reader's.
# BUILD_DIR is a build of the project configured with -DKR_SANITIZE=ON: its
# bin/dxffuzz holds the kit instrumented by the sanitizers (a normal build's
# driver links the uninstrumented kit). The seeds are tests/dxf/data, tests/dxf/fuzzseeds and, when python3-ezdxf is
# there, the corpus of make_dxf_corpus.py (its big drawing made small).
# Each job runs with its own random seed; an input that fails is saved in
# OUT_DIR (default: a new folder under the temporary folder) as
# dxffuzz-<seed>-<iteration>.dxf, with the job's log beside it. Exits 1 when
# any job failed.
set -u
check=read
if [ "${1:-}" = "--check" ]; then
    check=${2:?usage: fuzz_long.sh [--check read|roundtrip] BUILD_DIR [HOURS] [JOBS] [OUT_DIR]}
    shift 2
fi
build=${1:?usage: fuzz_long.sh [--check read|roundtrip] BUILD_DIR [HOURS] [JOBS] [OUT_DIR]}
hours=${2:-4}
jobs=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
out=${4:-$(mktemp -d "${TMPDIR:-/tmp}/dxffuzz.XXXXXX")}
fuzz="$(cd "$build" && pwd)/bin/dxffuzz"
[ -x "$fuzz" ] || { echo "no $fuzz: build the target dxffuzz first" >&2; exit 2; }
mkdir -p "$out/seeds"
corpus=${KR_DXF_CORPUS_SCRIPT:-$here/make_dxf_corpus.py}
if /usr/bin/python3 -c 'import ezdxf' 2>/dev/null && [ -f "$corpus" ]; then
    /usr/bin/python3 "$corpus" "$out/seeds" 500 >/dev/null
fi
seconds=$(awk "BEGIN { print int($hours * 3600) }")
echo "fuzzing ($check) for $hours h with $jobs jobs; results in $out"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
pids=()
for ((i = 0; i < jobs; i++)); do
    seed=$(( (RANDOM << 16) ^ RANDOM ^ i ))
    (cd "$out" && "$fuzz" --check "$check" --seconds "$seconds" --seed "$seed" --seeds "$here/data" --seeds "$here/fuzzseeds" --seeds "$out/seeds" --out "$out" \
        > "$out/job-$seed.log" 2>&1) &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
tail -n 2 "$out"/job-*.log
if [ "$failed" -ne 0 ]; then
    echo "FAILED: see $out" >&2
    exit 1
fi
echo "no failure"
