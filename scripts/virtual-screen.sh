#!/usr/bin/env bash
# Runs a program (velmc, with its arguments) on a virtual screen of its own
# (xvfb-run) and waits until it has ended; its exit status is the program's.
# The screen runs in a session of its own, so that Ctrl+C in this terminal,
# a terminal's hang-up and a kill of this script reach the program alone:
# they are passed on to it, it ends through its normal shut-down while its
# screen stays, and the screen goes once the program has ended. A second
# signal is passed on as well (velmc then ends at once).
set -uo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 PROGRAM [ARGUMENT...]" >&2
  exit 2
fi
state="$(mktemp -d)" || exit 1
trap 'rm -rf "$state"' EXIT
runner=
pass_on() {
  local pid
  pid="$(cat "$state/pid" 2>/dev/null)"
  # Before the program runs, the screen's start ends (and the screen with it).
  [ -n "$pid" ] || pid="$runner"
  kill -s "$1" "$pid" 2>/dev/null
  return 0
}
trap 'pass_on INT' INT
trap 'pass_on TERM' TERM
trap 'pass_on HUP' HUP
# The program writes nothing else: the shell that starts it tells its
# process id (which the program keeps, exec) before it runs.
setsid xvfb-run -a sh -c 'echo $$ > "$1"; shift; exec "$@"' sh "$state/pid" "$@" &
runner=$!
while :; do
  wait "$runner"
  status=$?
  # A wait broken off by a signal returns while the screen still runs.
  kill -0 "$runner" 2>/dev/null || break
done
exit "$status"
