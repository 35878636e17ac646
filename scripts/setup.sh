#!/usr/bin/env bash
# Installs the Debian packages the project needs (only when one is missing),
# then configures and builds into the given folder. Quick when nothing changed.
#   scripts/setup.sh [BUILD_DIR [--target TARGET]... [extra cmake arguments...]]
# Extra cmake arguments are applied whether or not the folder was configured before. With
# --target only the targets named (and what they need) are built, else everything.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$top/build}"
shift || true
targets=()
cmake_args=()
while [ "$#" -gt 0 ]; do
  if [ "$1" = --target ] && [ "$#" -ge 2 ]; then
    targets+=(--target "$2")
    shift 2
  else
    cmake_args+=("$1")
    shift
  fi
done
set -- ${cmake_args[@]+"${cmake_args[@]}"}

packages=(
  build-essential cmake pkg-config
  libsndfile1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  minimodem
  xvfb xauth
  openbox x11-utils # a window manager on the test X server, and xprop to see it is up
  desktop-file-utils appstream # checks of the desktop entry and the AppStream metainfo
  man-db # the manual page's check renders it
  sox time # bench/compare.sh: the tool it compares segjoin with, and peak memory
)
# A fuzz build (scripts/fuzz) needs clang and its libFuzzer runtime too.
for arg in "$@"; do
  [ "$arg" = "-DVELLORAN_FUZZ=ON" ] && packages+=(clang libclang-rt-14-dev)
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo=(sudo -n)
  else
    echo "setup: these packages are missing and cannot be installed without root:" \
      "${missing[*]}; install them (apt-get install ${missing[*]}) or run this script as root." >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
elif [ "$#" -gt 0 ]; then
  cmake -S "$top" -B "$build_dir" "$@" >/dev/null
fi
log="$build_dir/build.log"
if ! cmake --build "$build_dir" -j"$(nproc)" ${targets[@]+"${targets[@]}"} >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup: build failed in $build_dir" >&2
  exit 1
fi
