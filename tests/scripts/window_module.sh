#!/usr/bin/env bash
# The program needs no window library itself; without arguments it loads the window module
# beside it and opens the window (offscreen here), which then stays up until it is closed.
set -uo pipefail
prog="$1"
if readelf -d "$prog" | grep NEEDED | grep -qi qt; then
  echo "velloran itself needs a window library:"; readelf -d "$prog" | grep NEEDED; exit 1
fi
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
err="$dir/err"
QT_QPA_PLATFORM=offscreen VELLORAN_REGISTRY="$dir/registry.reg" HOME="$dir" \
  timeout 5 "$prog" 2>"$err"
status=$?
if [ "$status" -ne 124 ]; then
  echo "the window did not stay open (exit $status):"; cat "$err"; exit 1
fi
echo "ok: the window module opened the window"
