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
# The rest is as in fuzz_long.sh: a random seed a job, a failing input saved
# in OUT_DIR with the job's log, exit 1 when any job failed.
set -u
build=${1:?usage: fuzz_input_long.sh BUILD_DIR [MINUTES] [JOBS] [OUT_DIR]}
hours=$(awk "BEGIN { print ${2:-10} / 60 }")
KR_FUZZ_DRIVERS="lispfuzz:lisp dclfuzz:dcl macrofuzz:macro" \
    exec "$(dirname "$0")/fuzz_long.sh" "$build" "$hours" "${3:-1}" ${4:+"$4"}
