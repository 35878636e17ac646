#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo pass their validators without a remark, and the
# drawn icons are PNGs of the sizes their folders name.
#   desktop_files.sh DESKTOP_ENTRY METAINFO ICON_DIR WINDOW_ICON
set -uo pipefail
entry="$1"
metainfo="$2"
icons="$3"
window_icon="$4"
status=0

# Width and height of a PNG, from its header.
png_size() {
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "not a PNG"; return; }
    od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'
}
for size in 16 22 24 32 48 64 128 256; do
  icon="$icons/hicolor/${size}x${size}/apps/velloran.png"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || { echo "$icon is $(png_size "$icon"), not ${size}x${size}"; status=1; }
done
[ "$(png_size "$window_icon")" = 256x256 ] || { echo "$window_icon is $(png_size "$window_icon")"; status=1; }
svg="$icons/hicolor/scalable/apps/velloran.svg"
[ "$(grep -c '<path fill="#[0-9a-f]\{6\}" d="M' "$svg")" -ge 3 ] || { echo "$svg holds no drawing"; status=1; }

skipped=()
if command -v desktop-file-validate >/dev/null; then
  remarks="$(desktop-file-validate "$entry" 2>&1)"
  [ $? -eq 0 ] && [ -z "$remarks" ] || { echo "desktop-file-validate $entry:"; echo "$remarks"; status=1; }
else
  skipped+=(desktop-file-validate)
fi
if command -v appstreamcli >/dev/null; then
  # --no-net: the check must not depend on the network, nor on a URL being reachable.
  remarks="$(appstreamcli validate --no-net "$metainfo" 2>&1)"
  [ $? -eq 0 ] || { echo "appstreamcli validate $metainfo:"; echo "$remarks"; status=1; }
else
  skipped+=(appstreamcli)
fi
[ "$status" -eq 0 ] || exit 1
if [ "${#skipped[@]}" -gt 0 ]; then
  echo "SKIP: the icons are right, but ${skipped[*]} is not installed (desktop-file-utils, appstream)"
  exit 77
fi
echo "ok: the desktop entry and metainfo are valid, and the icons have their sizes"
