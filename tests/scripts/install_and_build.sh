#!/usr/bin/env bash
# A real site: the build installed into a root-owned prefix and used by a normal user (uid
# 65534 when the test runs as root, else whoever runs it) through the link PREFIX/bin/velloran.
# Every command that writes works in the user's working folder; the outputs decode; nothing
# under the prefix changes.
#   install_and_build.sh BUILD_DIR
set -uo pipefail
build="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
prefix="$dir/usr"
# Installed as an administrator installs, for everyone to read, whatever the caller's umask.
(umask 022 && cmake --install "$build" --prefix "$prefix" >/dev/null) || { echo "install failed"; exit 1; }
program="$prefix/lib/velloran"
for f in velloran segjoin libgrellon.so libvelloran_window.so a.wav FIGS.wav LTRS.wav smallsilence.wav \
  marktic45baud.wav dictionary.txt CharReplacement.txt velloran.htm velloran.png; do
  [ -e "$program/$f" ] || { echo "the installed program folder has no $f"; exit 1; }
done
[ ! -e "$program/velloran.portable" ] || { echo "the install is marked portable"; exit 1; }
# The command on the PATH is a relative link, so that the prefix can be moved or packaged.
[ "$(readlink "$prefix/bin/velloran")" = "../lib/velloran/velloran" ] ||
  { echo "bin/velloran is not the link ../lib/velloran/velloran: $(ls -l "$prefix/bin/velloran")"; exit 1; }
# The program folder is exactly the shipped part of the program's own list: programs,
# libraries, help, pictures, tables, segment set, silences, their originals and tics; the rest of the prefix is
# the link and what desktops, man and bash look for under share/.
list="$(dirname "${BASH_SOURCE[0]}")/../../velloran/platform/ProgramFiles.txt"
expected="$(
  awk '!/^#/ && $2 ~ /^(program|library|help|picture|table|segment|silence|original|tic)$/ {print "lib/velloran/" $1}' "$list"
  echo bin/velloran
  echo share/applications/velloran.desktop
  echo share/bash-completion/completions/velloran
  echo share/man/man1/velloran.1
  echo share/metainfo/org.velloran.Velloran.metainfo.xml
  echo share/icons/hicolor/scalable/apps/velloran.svg
  for size in 16 22 24 32 48 64 128 256; do echo "share/icons/hicolor/${size}x${size}/apps/velloran.png"; done
)"
expected="$(echo "$expected" | sort)"
installed="$(cd "$prefix" && find . -mindepth 1 ! -type d -printf '%P\n' | sort)"
[ "$expected" = "$installed" ] || {
  diff <(echo "$expected") <(echo "$installed")
  echo "the install differs from what is expected (< expected, > installed)"
  exit 1
}

fail() { echo "FAIL: $*"; exit 1; }
# Installed, the programs and libraries still look for their libraries beside themselves only.
bash "$(dirname "${BASH_SOURCE[0]}")/search_paths.sh" "$program/velloran" "$program/segjoin" \
  "$program/libgrellon.so" "$program/libvelloran_window.so" >"$dir/out" || { cat "$dir/out"; fail "search paths"; }
snapshot() { (cd "$prefix" && find . -printf '%p %m %u %s %T@ %l\n' | sort && find . -type f -exec md5sum {} + | sort); }
before="$(snapshot)"

home="$dir/home"
mkdir -p "$home/out"
as_user=()
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  echo "note: not root, so the install is not root-owned and the run is as $(id -un)"
fi
run() {
  env -i PATH="$PATH" HOME="$home" VELLORAN_REGISTRY="$home/registry.reg" \
    SEGJOIN_TRACE_INI="$home/trace.ini" "${as_user[@]}" "$prefix/bin/velloran" "$@"
}
work="$home/.local/share/velloran"

run --help >"$dir/help" 2>&1 || fail "--help"
tail -n 1 "$dir/help" | grep -qxF "Working folder: $work (the user's data folder)" ||
  fail "--help does not end with the working folder: $(tail -n 1 "$dir/help")"

long="$(printf 'THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG %.0s' $(seq 1 45) | head -c 2000)"
run build --no-translation -o "$home/out/hello.wav" "HELLO 42" >"$dir/out" 2>&1 || { cat "$dir/out"; fail "a short build"; }
run build --no-translation -o "$home/out/long.wav" "$long" >"$dir/out" 2>&1 || { cat "$dir/out"; fail "a 2,000-character build"; }
printf 'FILE, TEXT\r\nrow1.wav, FIRST ROW\r\nrow2.wav, SECOND ROW\r\n' >"$home/out/prompts.csv"
chown -R --reference="$home" "$home/out"
run import-csv --no-translation "$home/out/prompts.csv" >"$dir/out" 2>&1 || { cat "$dir/out"; fail "import-csv"; }
grep -qxF "$work/CSVPromptConstruction.log" "$dir/out" || { cat "$dir/out"; fail "import-csv printed no log path in the working folder"; }
[ -s "$work/CSVPromptConstruction.log" ] || fail "no log in the working folder"
run alphabet --rate 50 >"$dir/out" 2>&1 || { cat "$dir/out"; fail "alphabet --rate 50"; }
run build --no-translation -o "$home/out/fifty.wav" "FIFTY 50" >"$dir/out" 2>&1 || { cat "$dir/out"; fail "a build at 50 baud"; }
run alphabet --rate 45.45 >"$dir/out" 2>&1 || { cat "$dir/out"; fail "alphabet --rate 45.45"; }
run build --no-translation -o "$home/out/back.wav" "BACK 45" >"$dir/out" 2>&1 || { cat "$dir/out"; fail "a build back at 45.45 baud"; }
# A µ-law set: its prompts are µ-law (format tag 7); 16-bit again gives the install's silences.
run alphabet --encoding ulaw >"$dir/out" 2>&1 || { cat "$dir/out"; fail "alphabet --encoding ulaw"; }
run build --no-translation -o "$home/out/ulaw.wav" "MU LAW" >"$dir/out" 2>&1 || { cat "$dir/out"; fail "a build from a mu-law set"; }
[ "$(od -An -tu2 -j20 -N2 "$home/out/ulaw.wav" | tr -d ' ')" = 7 ] || fail "the prompt from a mu-law set is not mu-law"
run alphabet --encoding pcm16 >"$dir/out" 2>&1 || { cat "$dir/out"; fail "alphabet --encoding pcm16"; }
for f in BlankChar.wav silence.wav smallsilence.wav; do
  cmp -s "$program/$f" "$work/$f" || fail "$f is not the install's again after a 16-bit build"
done

# Started through the link, the program finds the window module in its program folder and the
# window stays open until it is closed.
# shellcheck source=window_ready.sh
source "$(dirname "${BASH_SOURCE[0]}")/window_ready.sh"
window_stays_open "$home/ready" "$dir/out" env -i PATH="$PATH" HOME="$home" \
  VELLORAN_REGISTRY="$home/registry.reg" QT_QPA_PLATFORM=offscreen VELLORAN_READY_FILE="$home/ready" \
  "${as_user[@]}" "$prefix/bin/velloran" || fail "the window did not open from the installed program"
rm -f "$home/ready"

after="$(snapshot)"
[ "$before" = "$after" ] || { diff <(echo "$before") <(echo "$after"); fail "the install changed"; }

# A service account whose home cannot be made: the error names the folder and the variable.
if [ "${#as_user[@]}" -gt 0 ]; then
  env -i PATH="$PATH" HOME=/nonexistent VELLORAN_REGISTRY="$home/registry.reg" "${as_user[@]}" \
    "$prefix/bin/velloran" build -o "$home/out/x.wav" X >"$dir/out" 2>&1 && fail "a build without a working folder passed"
  grep -q "/nonexistent/.local/share/velloran" "$dir/out" && grep -q VELLORAN_HOME "$dir/out" ||
    { cat "$dir/out"; fail "the error does not name the working folder and VELLORAN_HOME"; }
fi

# The prompts decode with the installed decoder, finding the rate itself; where minimodem is
# installed, it must read the same text.
decode() { run decode "$1" 2>/dev/null | tr -d '\n'; }
minimodem_decode() { minimodem --rx -q -f "$1" ${2:-tdd} 2>/dev/null | tr -d '\n'; }
have_minimodem=false
if command -v minimodem >/dev/null; then
  have_minimodem=true
else
  echo "note: minimodem is not installed: the prompts are decoded by velloran decode alone"
fi
check() { # FILE TEXT [MINIMODEM_MODE]
  [ "$(decode "$1")" = "$2" ] || fail "$1 decoded as '$(decode "$1")', not '$2'"
  if $have_minimodem; then
    [ "$(minimodem_decode "$1" "${3:-}")" = "$2" ] ||
      fail "minimodem decoded $1 as '$(minimodem_decode "$1" "${3:-}")', not '$2'"
  fi
}
check "$home/out/hello.wav" "HELLO 42"
check "$home/out/long.wav" "$long"
check "$home/out/row1.wav" "FIRST ROW"
check "$home/out/row2.wav" "SECOND ROW"
check "$home/out/fifty.wav" "FIFTY 50" "--baudot -M 1400 -S 1800 --stopbits 2 50"
check "$home/out/back.wav" "BACK 45"
check "$home/out/ulaw.wav" "MU LAW"
run decode --verbose "$home/out/fifty.wav" 2>&1 >/dev/null | grep -q "^$home/out/fifty.wav: 50 baud" ||
  fail "velloran decode --verbose does not say 50 baud for $home/out/fifty.wav"
echo "ok: the installed program worked for a normal user in $work and left the install as it was"
