#!/bin/bash
# Runs the automation bridge's decoding driver (busfuzz) for hours, several
# jobs side by side, each with a random seed of its own.
#
# usage: tests/fuzz/bus_fuzz_long.sh BUILD_DIR [HOURS] [JOBS] [OUT_DIR]
#
# BUILD_DIR is a build of the project (its bin/busfuzz is built with the
# sanitizers). A value that fails is described in OUT_DIR (default: a new
# folder under the temporary folder) with the job's log beside it; the
# same seed gives the same values again. Exits 1 when any job failed.
set -u
build=${1:?usage: bus_fuzz_long.sh BUILD_DIR [HOURS] [JOBS] [OUT_DIR]}
hours=${2:-4}
jobs=${3:-1}
out=${4:-$(mktemp -d "${TMPDIR:-/tmp}/busfuzz.XXXXXX")}
[ -x "$build/bin/busfuzz" ] || { echo "no $build/bin/busfuzz: build it first" >&2; exit 2; }
seconds=$(awk "BEGIN { print int($hours * 3600) }")
echo "fuzzing for $hours h with $jobs job(s); results in $out"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1:max_allocation_size_mb=1024
export UBSAN_OPTIONS=print_stacktrace=1
pids=()
for ((i = 0; i < jobs; i++)); do
    seed=$(( (RANDOM << 16) ^ RANDOM ^ i ))
    (cd "$out" && "$build/bin/busfuzz" --seconds "$seconds" --seed "$seed" --out "$out" \
        > "$out/busfuzz-$seed.log" 2>&1) &
    pids+=($!)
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
