#!/bin/sh
# Runs a test program (with its arguments) with a temporary folder and a home folder of its
# own, both empty, and fails when the program leaves anything in either: tests keep to their
# own scratch folders. The temporary folder's path is long on purpose, so that messages
# naming files under it are long too.
set -u
base=$(mktemp -d "${TMPDIR:-/tmp}/zb-inside-XXXXXX") || exit 1
scratch="$base/a-temporary-folder-whose-path-runs-well-past-eighty-characters"
mkdir "$scratch" "$base/home" || exit 1
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR \
    TMPDIR="$scratch" HOME="$base/home" "$@"
status=$?
left=$(cd "$base" && find "${scratch#"$base"/}" home -mindepth 1 -maxdepth 2)
rm -rf "$base"
if [ -n "$left" ]; then
    echo "Left behind in the test program's temporary or home folder:"
    echo "$left"
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
