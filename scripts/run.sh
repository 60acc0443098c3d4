#!/usr/bin/env bash
# Builds velmc and starts it. Arguments are passed to the application.
# Without a display it runs on a virtual screen of its own
# (scripts/virtual-screen.sh): Ctrl+C or a kill ends velmc through its
# normal shut-down, and the screen goes after it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
app="${BUILD_DIR:-$root/build}/bin/velmc"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec bash "$root/scripts/virtual-screen.sh" "$app" "$@"
fi
exec "$app" "$@"
