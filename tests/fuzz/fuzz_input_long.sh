#!/bin/bash
# Runs the fuzz drivers of the readers of outside input (the LISP engine,
# DCL dialog files, action macro files) side by side, ten minutes by default.
#
# usage: tests/fuzz/fuzz_input_long.sh BUILD_DIR [MINUTES] [JOBS] [OUT_DIR]
#
# BUILD_DIR is a build made with KR_SANITIZE=ON, so that the libraries the
# drivers link are instrumented as well, e.g.
#   cmake -S . -B build-asan -G Ninja -DKR_SANITIZE=ON
#   cmake --build build-asan --target lispfuzz dclfuzz macrofuzz
# JOBS processes of each driver run, each with its own random seed; an input
# that fails is saved in OUT_DIR (default: a new folder under the temporary
# folder) with the job's log beside it. Exits 1 when any job failed.
set -u
build=${1:?usage: fuzz_input_long.sh BUILD_DIR [MINUTES] [JOBS] [OUT_DIR]}
minutes=${2:-10}
jobs=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
out=${4:-$(mktemp -d "${TMPDIR:-/tmp}/inputfuzz.XXXXXX")}
drivers="lispfuzz:lisp dclfuzz:dcl macrofuzz:macro"
for pair in $drivers; do
    [ -x "$build/bin/${pair%%:*}" ] || { echo "no $build/bin/${pair%%:*}: build it first" >&2; exit 2; }
done
seconds=$(awk "BEGIN { print int($minutes * 60) }")
echo "fuzzing for $minutes min with $jobs job(s) per driver; results in $out"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1:max_allocation_size_mb=1024
export UBSAN_OPTIONS=print_stacktrace=1
pids=()
for ((i = 0; i < jobs; i++)); do
    for pair in $drivers; do
        driver=${pair%%:*}
        seeds=${pair##*:}
        seed=$(( (RANDOM << 16) ^ RANDOM ^ i ))
        (cd "$out" && "$build/bin/$driver" --seconds "$seconds" --seed "$seed" --seeds "$here/seeds/$seeds" \
            --out "$out" > "$out/$driver-$seed.log" 2>&1) &
        pids+=($!)
    done
done
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
tail -n 2 "$out"/*.log
if [ "$failed" -ne 0 ]; then
    echo "FAILED: see $out" >&2
    exit 1
fi
echo "no failure"
