#!/usr/bin/env bash
# The Debian packages: velloran holds the command line and needs no window library but does
# name libsndfile, which it loads at run time; velloran-desktop holds the window and needs
# velloran of the same version. Unpacked into a throw-away root, the command-line package
# alone builds a prompt for a normal user (uid 65534 when run as root), and the prompt decodes.
#   debian_packages.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
top="$1"
build="$2"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (dpkg-dev)"; exit 77; }
done
[ -w "$build" ] || { echo "SKIP: cpack writes into the build folder, and $(id -un) cannot write $build"; exit 77; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
fail() { echo "FAIL: $*"; exit 1; }

"$top/scripts/package-deb" "$build" "$dir/packages" >/dev/null || fail "scripts/package-deb"
version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
cli="$(ls "$dir"/packages/velloran_*.deb 2>/dev/null)"
desktop="$(ls "$dir"/packages/velloran-desktop_*.deb 2>/dev/null)"
[ -f "$cli" ] && [ -f "$desktop" ] || fail "expected velloran and velloran-desktop packages, got: $(ls "$dir/packages")"

field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$cli" Package)" = velloran ] || fail "the command-line package is named $(field "$cli" Package)"
[ "$(field "$desktop" Package)" = velloran-desktop ] || fail "the window package is named $(field "$desktop" Package)"
[ "$(field "$cli" Version)" = "$version" ] || fail "velloran has version $(field "$cli" Version), not $version"
depends="$(field "$cli" Depends)"
echo "velloran Depends: $depends"
echo "$depends" | grep -qi qt && fail "velloran depends on a Qt library: $depends"
echo "$depends" | grep -qE '(^|, )libsndfile1( |,|$)' || fail "velloran does not depend on libsndfile1: $depends"
echo "$depends" | grep -qE '(^|, )libc6( |,|$)' || fail "velloran names no libc6: dpkg-shlibdeps did not run: $depends"
desktop_depends="$(field "$desktop" Depends)"
echo "velloran-desktop Depends: $desktop_depends"
echo "$desktop_depends" | grep -qF "velloran (= $version)" ||
  fail "velloran-desktop does not depend on velloran (= $version): $desktop_depends"
echo "$desktop_depends" | grep -qE 'libqt6widgets6' || fail "velloran-desktop names no Qt Widgets library: $desktop_depends"

# Which package holds what; no file is in both.
contents() { dpkg-deb -c "$1" | awk '{print $6 ($7 == "->" ? " -> " $8 : "")}' | sed 's|^\./||' | grep -v '/$' | sort; }
cli_files="$(contents "$cli")"
desktop_files="$(contents "$desktop")"
for f in "usr/bin/velloran -> ../lib/velloran/velloran" usr/lib/velloran/velloran usr/lib/velloran/segjoin \
  usr/lib/velloran/libgrellon.so usr/lib/velloran/a.wav usr/lib/velloran/velloran.png \
  usr/share/man/man1/velloran.1 usr/share/bash-completion/completions/velloran; do
  echo "$cli_files" | grep -qxF "$f" || fail "the velloran package has no $f"
done
for f in usr/lib/velloran/libvelloran_window.so usr/share/applications/velloran.desktop \
  usr/share/metainfo/org.velloran.Velloran.metainfo.xml usr/share/icons/hicolor/48x48/apps/velloran.png \
  usr/share/icons/hicolor/scalable/apps/velloran.svg; do
  echo "$desktop_files" | grep -qxF "$f" || fail "the velloran-desktop package has no $f"
done
both="$(comm -12 <(echo "$cli_files") <(echo "$desktop_files"))"
[ -z "$both" ] || fail "in both packages: $both"

# The command-line package alone, unpacked, used by a normal user.
root="$dir/root"
dpkg -x "$cli" "$root" || fail "dpkg -x $cli"
home="$dir/home"
mkdir -p "$home"
as_user=()
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  echo "note: not root, so the unpacked package is used as $(id -un)"
fi
env -i PATH="$PATH" HOME="$home" "${as_user[@]}" "$root/usr/bin/velloran" build --no-translation \
  -o "$home/hello.wav" "HELLO FROM THE PACKAGE 42" >"$dir/out" 2>&1 ||
  { cat "$dir/out"; fail "a build from the unpacked package"; }
[ -s "$home/hello.wav" ] || fail "the build wrote no $home/hello.wav"
[ -z "$(find "$root" -newer "$cli" ! -type d)" ] || fail "the build wrote into the unpacked package"

if ! command -v minimodem >/dev/null; then
  echo "SKIP: minimodem is not installed: the prompt was built but cannot be decoded"
  exit 77
fi
heard="$(minimodem --rx -q -f "$home/hello.wav" tdd 2>/dev/null | tr -d '\n')"
[ "$heard" = "HELLO FROM THE PACKAGE 42" ] || fail "the prompt decoded as '$heard'"
echo "ok: $(basename "$cli") and $(basename "$desktop") hold what they should; the command line worked unpacked"
