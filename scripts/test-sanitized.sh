#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer
# into a build folder of its own and runs every CTest test there. Not part of
# CI: it builds the whole tree a second time, and the tests run slower.
#
#   bash scripts/test-sanitized.sh [CTEST-ARGS...]
#
# BUILD_DIR (default: build-sanitized/ of this checkout) and JOBS (build and
# test jobs, default 3) may be set. Leaks are reported except those inside
# Qt's own plugins and inside the sanitizer runtime itself
# (scripts/sanitizer-leaks.supp); any report fails its test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-sanitized}"
jobs="${JOBS:-3}"
started=$(date +%s)

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKR_SANITIZE=ON
fi
cmake --build "$build" --parallel "$jobs"
built=$(date +%s)

# The tests whose cases provoke an allocation failure add
# allocator_may_return_null themselves (KR_SANITIZE in the CMake files).
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=0:strict_string_checks=0"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizer-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

cd "$build"
status=0
ctest --output-on-failure --parallel "$jobs" "$@" || status=$?
ended=$(date +%s)
echo "test-sanitized.sh: build $((built - started)) s, tests $((ended - built)) s, in all $((ended - started)) s"
exit "$status"
