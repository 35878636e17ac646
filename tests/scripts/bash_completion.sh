#!/usr/bin/env bash
# The bash completion offers the manual page's commands, each command's own options, the values
# of the options that take a fixed set, and the files a command or option expects.
#   bash_completion.sh COMPLETION MAN_PAGE
set -uo pipefail
completion="$1"
page="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
# shellcheck source=/dev/null
source "$completion" || { echo "sourcing $completion failed"; exit 1; }
status=0

# The candidates for the last word of a command line, sorted, one a line.
candidates() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _velloran
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort
}
expect() {
    local want="$1"
    shift
    local got
    got="$(candidates "$@")"
    if [ "$got" != "$want" ]; then
        echo "completing '$*': expected [$(echo $want)], got [$(echo $got)]"
        status=1
    fi
}

documented="$(awk -f "$here/options_of_man_page.awk" "$page" | sort -u)"
commands="$(echo "$documented" | awk 'NF == 1')"
expect "$( (echo "$commands"; echo "$documented" | awk '$1 == "-" {print $2}') | sort)" velloran ""
for command in $commands; do
    expect "$(echo "$documented" | awk -v c="$command" '$1 == c && NF == 2 {print $2}' | sort)" \
        velloran "$command" -
done

expect "$(printf '%s\n' 110 45.45 50 75)" velloran alphabet --rate ""
expect "auto" velloran decode --rate a
expect "45.45" velloran build --tty-rate 4
expect "$(printf '%s\n' alaw pcm16 ulaw)" velloran alphabet --encoding ""
expect "" velloran vantor-prompts --language ""

cd "$dir" || exit 1
mkdir folder
touch prompts.csv OLD.CSV notes.txt greeting.wav LOUD.WAV
expect "$(printf '%s\n' LOUD.WAV OLD.CSV folder greeting.wav notes.txt prompts.csv | sort)" velloran build -o ""
expect "$(printf '%s\n' notes.txt)" velloran build --text-file n
expect "$(printf '%s\n' OLD.CSV folder prompts.csv | sort)" velloran import-csv ""
expect "$(printf '%s\n' LOUD.WAV folder greeting.wav | sort)" velloran decode --verbose ""
expect "folder" velloran vantor-prompts --backup ""
# After "--", build takes every word as text.
expect "" velloran build -- -

[ "$status" -eq 0 ] && echo "ok: the completion offers the manual page's $(echo "$commands" | wc -w) commands and their options"
exit "$status"
