#!/bin/sh
# ut_plain.sh VELMC [OPTIONS...]: `velmc /ut x` the way the README runs it,
# in a fresh home: only HOME, the XDG folders of the user, TMPDIR and
# KR_HOLVANE_APPDATA_DIR are set; everything else (the machine's XDG
# folders, the session bus, the runtime folder) is the caller's, offscreen
# unless the caller names a platform. The folder is removed afterwards
# unless the run failed.
velmc=$1
shift
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QT_QPA_PLATFORM
root=$(mktemp -d "${TMPDIR:-/tmp}/krut.XXXXXX") || exit 2
mkdir -p "$root/home/.config" "$root/home/.local/share" "$root/home/.local/state" "$root/home/.cache" \
    "$root/tmp" "$root/appdata" || exit 2
HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_DATA_HOME=$root/home/.local/share \
    XDG_STATE_HOME=$root/home/.local/state XDG_CACHE_HOME=$root/home/.cache TMPDIR=$root/tmp \
    KR_HOLVANE_APPDATA_DIR=$root/appdata "$velmc" /ut x "$@"
status=$?
if [ "$status" -eq 0 ]; then rm -rf "$root"; else echo "ut_plain: kept $root" >&2; fi
exit "$status"
