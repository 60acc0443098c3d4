#!/usr/bin/env bash
# Times velmc's start-up beside a bare Qt window's, side by side under one
# virtual screen: each run measures from the start of the process to the
# mapping of its first ordinary top-level window (the splash screen and
# dialogs do not count), and the runs of the two programs alternate. Each
# program is then left idle for a moment (SETTLE_MS, 1000 unless set) and
# ended with SIGTERM; the time from the signal to the process's end is
# printed too, and for velmc the time from its last log record "Exit Done"
# to its end.
#
#   bash bench/startup.sh [BUILD_DIR] [RUNS] [-- VELMC-ARGS...]
#
# BUILD_DIR defaults to build/ of this checkout (its bin/velmc, and
# bin/barewindow and bin/startwatch of the bench folder); RUNS defaults to
# 11. velmc runs with a user data folder and a home of its own below a
# temporary folder, started once beforehand so that its first-run work and
# its remembered graphics probe are in place. Prints both medians and their
# ratio. Needs Xvfb (xvfb-run) unless DISPLAY is set.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ $# -gt 0 ] && shift
runs="${1:-11}"
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
bin="$build/bin"
for program in velmc barewindow startwatch; do
  [ -x "$bin/$program" ] || { echo "startup.sh: no $bin/$program (build the targets velmc barewindow startwatch)" >&2; exit 2; }
done

if [ -z "${KR_STARTUP_INNER:-}" ] && [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "startup.sh: no DISPLAY and no xvfb-run" >&2; exit 2; }
  export KR_STARTUP_INNER=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$build" "$runs" -- "$@"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/velmc-startup.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" KR_HOLVANE_APPDATA_DIR="$work/data"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME

velmc=("$bin/velmc" "$@")
# The first start makes the user data and remembers the graphics probe.
"$bin/startwatch" --timeout 120 -- "${velmc[@]}" >/dev/null
"$bin/startwatch" -- "$bin/barewindow" >/dev/null

settle="${SETTLE_MS:-1000}"
log="$KR_HOLVANE_APPDATA_DIR/logs/vc_system_logfile.log"
bare=()
app=()
bareEnd=()
appEnd=()
appAfterExit=()
for _ in $(seq "$runs"); do
  read -r shown ended _ < <("$bin/startwatch" --settle "$settle" -- "$bin/barewindow" 2>/dev/null)
  bare+=("$shown")
  bareEnd+=("$ended")
  read -r shown ended endedAt < <("$bin/startwatch" --timeout 120 --settle "$settle" -- "${velmc[@]}" 2>/dev/null)
  app+=("$shown")
  appEnd+=("$ended")
  # The log's local time of "Exit Done", to the millisecond.
  exitDone=$(grep -a '| Exit Done$' "$log" | tail -n 1 | cut -d '|' -f 1 | sed 's/ *$//')
  if [ -n "$exitDone" ]; then
    appAfterExit+=("$((endedAt - $(date -d "$exitDone" +%s%3N)))")
  else
    appAfterExit+=("-1")
  fi
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mb=$(median "${bare[@]}")
mv=$(median "${app[@]}")
echo "bare Qt window: median ${mb} ms  (runs: ${bare[*]})"
echo "velmc:          median ${mv} ms  (runs: ${app[*]})"
awk -v a="$mv" -v b="$mb" 'BEGIN { printf "ratio velmc / bare window: %.2f (%d runs each, interleaved)\n", a / b, '"$runs"' }'
# -1: still running 10 s after the signal, killed.
echo "SIGTERM to end, bare Qt window: median $(median "${bareEnd[@]}") ms  (runs: ${bareEnd[*]})"
echo "SIGTERM to end, velmc:          median $(median "${appEnd[@]}") ms  (runs: ${appEnd[*]})"
echo "\"Exit Done\" to end, velmc:      median $(median "${appAfterExit[@]}") ms  (runs: ${appAfterExit[*]})"
