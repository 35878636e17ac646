#!/usr/bin/env bash
# The program needs no window library itself; without arguments it loads the window module
# beside it and opens the window (offscreen here), which then stays up until it is closed.
set -uo pipefail
prog="$1"
if readelf -d "$prog" | grep NEEDED | grep -qi qt; then
  echo "velloran itself needs a window library:"; readelf -d "$prog" | grep NEEDED; exit 1
fi
# shellcheck source=window_ready.sh
source "$(dirname "${BASH_SOURCE[0]}")/window_ready.sh"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
window_stays_open "$dir/ready" "$dir/err" env QT_QPA_PLATFORM=offscreen \
  VELLORAN_REGISTRY="$dir/registry.reg" HOME="$dir" VELLORAN_READY_FILE="$dir/ready" "$prog" ||
  exit 1
echo "ok: the window module opened the window"
