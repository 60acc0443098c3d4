#!/usr/bin/env bash
# Times a clean build in a temporary folder, with ccache off.
#
#   bash scripts/build-time.sh [CORES] [-- CMAKE-ARGS...]
#
# CORES (default 2, as on CI) pins the build to the first CORES processors
# with taskset and builds with as many jobs. Environment: SOURCE_DIR (default
# this checkout), BUILD_TYPE (default RelWithDebInfo), KEEP=1 keeps the build
# folder, SLOWEST=N lists the N slowest steps (default 10), PIN_CPUS a
# taskset CPU list in place of the first CORES processors (to time two trees
# side by side on separate cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cores=2
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  cores="$1"
  shift
fi
[ "${1:-}" = "--" ] && shift
case "$cores" in
  ''|*[!0-9]*|0) echo "build-time.sh: the core count must be a positive number, not '$cores'" >&2; exit 2 ;;
esac
source_dir="${SOURCE_DIR:-$root}"
build_type="${BUILD_TYPE:-RelWithDebInfo}"
slowest="${SLOWEST:-10}"

build="$(mktemp -d "${TMPDIR:-/tmp}/velmc-build-time.XXXXXX")"
cleanup() { [ "${KEEP:-0}" = 1 ] && echo "build folder kept: $build" || rm -rf "$build"; }
trap cleanup EXIT

# ccache off twice over: no launcher in the build, and the tool itself
# disabled should an older tree still pick it.
export CCACHE_DISABLE=1
pin=(taskset -c "${PIN_CPUS:-0-$((cores - 1))}")

TIMEFORMAT='%R %U %S'
{ time cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
    -DKR_USE_CCACHE=OFF "$@" >"$build/configure.log" 2>&1; } 2>"$build/configure.time" ||
  { cat "$build/configure.log" >&2; exit 1; }
{ time "${pin[@]}" cmake --build "$build" --parallel "$cores" >"$build/build.log" 2>&1; } 2>"$build/build.time" ||
  { tail -n 40 "$build/build.log" >&2; exit 1; }

read -r cwall cuser csys <"$build/configure.time"
read -r wall user sys <"$build/build.time"
steps=$(grep -o '^\[[0-9]*/[0-9]*\]' "$build/build.log" | tail -n 1 | sed 's|.*/||; s|\]||')
echo "source:    $source_dir ($(git -C "$source_dir" rev-parse --short HEAD 2>/dev/null || echo '?'))"
echo "build:     $build_type, $cores core(s), $cores job(s), ccache off"
echo "configure: ${cwall} s wall"
echo "build:     ${wall} s wall, ${user} s user, ${sys} s sys, $steps steps"
# The figure the README gives: configure and build, as a first build does.
awk -v c="$cwall" -v b="$wall" -v n="$cores" 'BEGIN {
  printf "clean build on %d core(s): %.0f s (%.0f min), configure and build\n", n, c + b, (c + b) / 60 }'
if [ "$slowest" -gt 0 ]; then
  echo "slowest steps (s):"
  # .ninja_log: start ms, end ms, mtime, output, hash.
  grep -v '^#' "$build/.ninja_log" |
    awk -F'\t' '{ printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' | sort -rn | head -n "$slowest"
fi
