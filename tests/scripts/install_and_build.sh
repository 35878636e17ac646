#!/usr/bin/env bash
# Installs the build into a temporary folder and builds a prompt with the installed program,
# as a user would: the folder must hold everything the program needs.
#   install_and_build.sh BUILD_DIR
set -uo pipefail
build="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cmake --install "$build" --prefix "$dir/velloran" >/dev/null || { echo "install failed"; exit 1; }
for f in velloran segjoin libgrellon.so libvelloran_window.so a.wav FIGS.wav LTRS.wav smallsilence.wav \
  marktic45baud.wav dictionary.txt CharReplacement.txt velloran.htm; do
  [ -e "$dir/velloran/$f" ] || { echo "the installed folder has no $f"; exit 1; }
done
export VELLORAN_REGISTRY="$dir/registry.reg" SEGJOIN_TRACE_INI="$dir/trace.ini" HOME="$dir"
if ! "$dir/velloran/velloran" build --no-translation -o "$dir/hello.wav" "HELLO 42" >"$dir/out" 2>&1; then
  echo "the installed program could not build a prompt:"; cat "$dir/out"; exit 1
fi
if ! command -v minimodem >/dev/null; then
  echo "minimodem is not installed: the prompt cannot be decoded"
  exit 77
fi
decoded="$(minimodem --rx -q -f "$dir/hello.wav" tdd 2>/dev/null)"
[ "$decoded" = "HELLO 42" ] || { echo "decoded as '$decoded'"; exit 1; }
echo "ok: the installed program built a prompt that decodes as '$decoded'"
