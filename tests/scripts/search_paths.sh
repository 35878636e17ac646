#!/usr/bin/env bash
# Every program and library of the program folder looks for its libraries beside itself and
# in the system's folders only: no build folder, and no empty entry, which would mean the
# current folder of whoever runs it.
#   search_paths.sh FILE...
set -uo pipefail
status=0
for f in "$@"; do
  paths="$(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')"
  if [ -n "$paths" ] && [ "$paths" != '$ORIGIN' ]; then
    echo "$f searches [$paths] for its libraries; expected \$ORIGIN only"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "ok: $# files search beside themselves only"
exit "$status"
