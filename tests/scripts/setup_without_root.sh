#!/usr/bin/env bash
# scripts/setup.sh run by an ordinary user without sudo, with packages missing: one clear
# sentence on standard error and a non-zero exit, nothing installed, nothing built.
set -uo pipefail
setup="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
# Every package looks missing.
printf '#!/bin/sh\nexit 1\n' >"$tmp/bin/dpkg-query"
# A copy the ordinary user can read, wherever the checkout lies.
mkdir "$tmp/scripts"
cp "$setup" "$tmp/scripts/setup.sh"
chmod -R a+rX "$tmp"
chmod 755 "$tmp/bin/dpkg-query"
run="PATH=$tmp/bin:/usr/bin:/bin bash $tmp/scripts/setup.sh $tmp/build"
if [ "$(id -u)" -eq 0 ]; then
  if ! su -s /bin/sh nobody -c true 2>/dev/null; then
    echo "cannot act as an ordinary user here"
    exit 77
  fi
  err="$(su -s /bin/bash nobody -c "$run" 2>&1 >/dev/null)"
else
  err="$(bash -c "$run" 2>&1 >/dev/null)"
fi
status=$?
lines="$(printf '%s\n' "$err" | grep -c .)"
if [ "$status" -eq 0 ] || [ "$lines" -ne 1 ] ||
  ! printf '%s' "$err" | grep -q "cannot be installed without root.*run this script as root"; then
  echo "unexpected: exit $status, $lines lines:"
  printf '%s\n' "$err"
  exit 1
fi
[ ! -e "$tmp/build" ] || { echo "it configured a build"; exit 1; }
echo "ok: $err"
