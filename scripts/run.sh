#!/usr/bin/env bash
# Builds velmc and starts it. Arguments are passed to the application.
# Without a display it runs under xvfb-run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
app="${BUILD_DIR:-$root/build}/bin/velmc"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "$app" "$@"
fi
exec "$app" "$@"
