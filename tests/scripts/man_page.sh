#!/usr/bin/env bash
# The manual page renders without a warning, and it documents exactly the commands and options
# that "velloran --help" lists, each under the same command, and every environment variable
# that --help names.
#   man_page.sh MAN_PAGE VELLORAN
set -uo pipefail
page="$1"
velloran="$2"
here="$(dirname "${BASH_SOURCE[0]}")"
status=0

# Documented ahead of the command line: what the commands will accept once the work on them
# is merged. An entry that --help lists fails the test, so that it is taken off this list.
pending=()

if command -v man >/dev/null; then
  warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  if [ -n "$warnings" ]; then
    echo "man warns about $page:"
    echo "$warnings"
    status=1
  fi
fi

help="$("$velloran" --help)" || { echo "velloran --help failed"; exit 1; }
listed="$(echo "$help" | awk -f "$here/options_of_help.awk" | sort -u)"
documented="$(awk -f "$here/options_of_man_page.awk" "$page" | sort -u)"
[ -n "$listed" ] && echo "$listed" | grep -qx build ||
  { echo "no commands found in velloran --help:"; echo "$help"; exit 1; }

ahead=""
for entry in "${pending[@]}"; do
  if echo "$listed" | grep -qxF -- "$entry"; then
    echo "velloran --help now lists '$entry': take it off the pending list of $0"
    status=1
  elif echo "$documented" | grep -qxF -- "$entry"; then
    ahead+="$entry"$'\n'
  else
    echo "'$entry' is on the pending list but not in the manual page"
    status=1
  fi
done
documented_now="$(comm -23 <(echo "$documented") <(printf '%s' "$ahead" | sort -u))"
missing="$(comm -23 <(echo "$listed") <(echo "$documented_now"))"
extra="$(comm -13 <(echo "$listed") <(echo "$documented_now"))"
if [ -n "$missing" ]; then
  echo "velloran --help lists these (COMMAND [OPTION], - for no command); the manual page does not:"
  echo "$missing"
  status=1
fi
if [ -n "$extra" ]; then
  echo "the manual page documents these (COMMAND [OPTION], - for no command); velloran --help does not:"
  echo "$extra"
  status=1
fi

# Every variable of --help's Environment list has an entry in the page's ENVIRONMENT section.
environment="$(awk '/^\.SH /{s=$2} s=="ENVIRONMENT" && /^\.BR? /{for (i=2;i<=NF;i++) print $i}' "$page" |
  tr -d '",')"
for name in $(echo "$help" | awk '/^Environment:$/{e=1; next} e && /^$/{exit} e && /^  [A-Z_]+ /{print $1}'); do
  echo "$environment" | grep -qxF "$name" || { echo "the manual page's ENVIRONMENT has no $name"; status=1; }
done

if [ "$status" -eq 0 ] && ! command -v man >/dev/null; then
  echo "SKIP: the page lists what --help lists, but man (man-db) is not installed to check its rendering"
  exit 77
fi
[ "$status" -eq 0 ] && echo "ok: the manual page and velloran --help list the same $(echo "$listed" | wc -l) commands and options"
exit "$status"
