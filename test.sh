#!/usr/bin/env bash
# Set up, run the whole test suite, then run it again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and run every fuzz target for a few seconds.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
jobs="$(nproc)"

"$top/scripts/setup.sh" "$top/build"
ctest --test-dir "$top/build" --output-on-failure -j"$jobs"

"$top/scripts/setup.sh" "$top/build-asan" -DVELLORAN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure -j"$jobs"

# The fuzz targets stay alive: ten seconds each over their seed corpora.
"$top/scripts/fuzz" 10
