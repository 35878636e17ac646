#!/usr/bin/env bash
# Set up and run the whole test suite in random order; run it again, in random order and under
# umask 077, with AddressSanitizer, UndefinedBehaviorSanitizer and the standard library's own
# checks; run the tests that use threads under ThreadSanitizer; then run every fuzz target for
# a few seconds. Each part says how long it took.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
jobs="$(nproc)"

# timed NAME COMMAND...: runs the command and says how long it took.
timed() {
  local name="$1" start=$SECONDS
  shift
  "$@"
  echo "test.sh: $name took $((SECONDS - start)) s" >&2
}

# Every test stands alone: none may rely on another having run before it.
plain() {
  "$top/scripts/setup.sh" "$top/build"
  ctest --test-dir "$top/build" --output-on-failure -j"$jobs" --schedule-random
}

# Nothing may rely on a umask that lets others read what the tests write.
sanitized() {
  "$top/scripts/setup.sh" "$top/build-asan" -DVELLORAN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  (
    umask 077
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir "$top/build-asan" --output-on-failure -j"$jobs" --schedule-random
  )
}

# Only the test programs whose tests use threads are built here, and only those tests run
# (tests/CMakeLists.txt lists them); every program they start is built with the sanitizer too.
threads() {
  "$top/scripts/setup.sh" "$top/build-tsan" --target thread_tests -DVELLORAN_TSAN=ON
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir "$top/build-tsan" --output-on-failure -j"$jobs" --schedule-random
}

timed "the plain suite" plain
timed "the suite under AddressSanitizer and UndefinedBehaviorSanitizer" sanitized
timed "the tests that use threads under ThreadSanitizer" threads
# The fuzz targets stay alive: ten seconds each over their seed corpora.
timed "fuzzing" "$top/scripts/fuzz" 10
