#!/bin/bash
# Runs the fuzz drivers for hours, side by side: the settings, INI and LISP
# readers' and the automation bridge's decoding of bus values (busfuzz); the
# readers of outside input alone: fuzz_input_long.sh.
#
# usage: tests/fuzz/fuzz_long.sh BUILD_DIR [HOURS] [JOBS] [OUT_DIR]
#
# BUILD_DIR is a build of the project configured with -DKR_SANITIZE=ON (its
# bin/settingsfuzz, bin/inifuzz, bin/lispfuzz and bin/busfuzz then hold the
# readers instrumented by the sanitizers; in a normal build the readers they
# link are not; busfuzz makes its values itself and has no seed files). JOBS processes of each driver run, each
# with its own random seed; an input that fails is saved in OUT_DIR (default:
# a new folder under the temporary folder) with the job's log beside it.
# Exits 1 when any job failed.
set -u
build=${1:?usage: fuzz_long.sh BUILD_DIR [HOURS] [JOBS] [OUT_DIR]}
build=$(cd "$build" && pwd) || exit 2
hours=${2:-4}
jobs=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
out=${4:-$(mktemp -d "${TMPDIR:-/tmp}/readerfuzz.XXXXXX")}
mkdir -p "$out" || exit 2
# driver:seed-folder pairs (fuzz_input_long.sh gives its own)
drivers=${KR_FUZZ_DRIVERS:-settingsfuzz:settings inifuzz:ini lispfuzz:lisp busfuzz:bus}
for pair in $drivers; do
    [ -x "$build/bin/${pair%%:*}" ] || { echo "no $build/bin/${pair%%:*}: build it first" >&2; exit 2; }
done
seconds=$(awk "BEGIN { print int($hours * 3600) }")
echo "fuzzing for $seconds s with $jobs job(s) per driver; results in $out"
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
