#!/usr/bin/env bash
# Times the test run of a built tree: the process tests on their own, then
# all tests, each RUNS times (default 3), and prints the best and the worst.
#
#   bash bench/test-times.sh [BUILD_DIR] [-- CTEST-ARGS...]
#
# BUILD_DIR defaults to build/ of this checkout. The tests run as scripts/test.sh
# runs them (offscreen, as many in parallel as there are processors).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
runs="${RUNS:-3}"
[ -f "$build/CTestTestfile.cmake" ] || { echo "test-times.sh: no built tree in $build" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen

measure() {
  local label="$1"
  shift
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    (cd "$build" && ctest --parallel "$(nproc)" "$@" >/dev/null) || { echo "$label: tests failed" >&2; exit 1; }
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" -v runs="$runs" \
    'NR == 1 { best = $1 } { worst = $1 } END { printf "%-15s best %6.2f s, worst %6.2f s (%d runs)\n", label, best, worst, runs }'
}

measure "process tests" -R '^process_' "$@"
measure "all tests" "$@"
