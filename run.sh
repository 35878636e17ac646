#!/usr/bin/env bash
# Set up (packages, configure, build) and run velloran with the given arguments.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/scripts/setup.sh" "$top/build"
prog="$top/build/bin/velloran"
if [ ! -x "$prog" ]; then
  echo "run.sh: the build made no $prog" >&2
  exit 1
fi
exec "$prog" "$@"
