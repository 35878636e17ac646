#!/usr/bin/env bash
# Set up (packages, configure, build) and run the program with the given arguments.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/scripts/setup.sh" "$top/build"
prog="$top/build/bin/velloran"
[ -x "$prog" ] || prog="$top/build/bin/segjoin"
exec "$prog" "$@"
