#!/usr/bin/env bash
# Speed and memory against the tools a user would pick instead, measured in one run on the
# same texts (100, 1,000 and 10,000 characters of prompt-like text):
#   velloran build --no-translation       against  minimodem --tx -R 8000 -f OUT tdd
#   segjoin of a text's segment files     against  one sox call joining them, and cat of them
#   velloran import-csv of ROWS prompts   (prompts a second)
# Every figure, time and peak memory (/usr/bin/time) alike, is the median of RUNS runs; the
# two sides of a comparison take turns. A measured command that fails ends the script with
# status 1, naming the command. Nothing is installed here: scripts/setup.sh installs
# minimodem, sox and time; a tool that is missing shows "-".
#   bench/compare.sh [BUILD_DIR [RUNS [ROWS]]]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${1:-$top/build}/bin"
runs="${2:-5}"
rows="${3:-1000}"
case "$runs$rows" in
  *[!0-9]*) echo "compare: RUNS and ROWS are whole numbers" >&2; exit 2 ;;
esac
[ "$runs" -gt 0 ] || { echo "compare: RUNS must be at least 1" >&2; exit 2; }

have() { command -v "$1" >/dev/null 2>&1; }
for tool in minimodem sox; do
  have "$tool" || echo "compare: $tool is missing (scripts/setup.sh installs it); its figures show as -" >&2
done
[ -x /usr/bin/time ] ||
  echo "compare: /usr/bin/time is missing (scripts/setup.sh installs it); memory shows as -" >&2

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/program_folder.sh"
bench_program_folder "$bin" "$tmp"
mkdir "$tmp/out"

now() { date +%s.%N; }
# The median of the numbers on standard input, or "-" when there are none.
median() {
  sort -g | awk '{a[NR] = $1} END {
    if (NR == 0) print "-"; else print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2)
  }'
}
fail() { # the command that failed, its status and the end of what it said
  echo "compare: this command failed with status $2: $1" >&2
  tail -5 "$tmp/stderr" >&2
  exit 1
}
# Runs a command line (given to sh) once, and adds its seconds to NAME.sec and its peak
# memory in MB to NAME.mb. Ends the script when the command fails.
measure() {
  local cmd="$1" name="$2" t0 t1 status=0
  if [ -x /usr/bin/time ]; then
    t0=$(now)
    /usr/bin/time -o "$tmp/peak" -f '%M' sh -c "exec $cmd" >/dev/null 2>"$tmp/stderr" || status=$?
    t1=$(now)
    [ "$status" -eq 0 ] || fail "$cmd" "$status"
    tail -1 "$tmp/peak" | awk '{printf "%.1f\n", $1 / 1024}' >>"$name.mb"
  else
    t0=$(now)
    sh -c "exec $cmd" >/dev/null 2>"$tmp/stderr" || status=$?
    t1=$(now)
    [ "$status" -eq 0 ] || fail "$cmd" "$status"
  fi
  awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}' >>"$name.sec"
}
# The medians of what measure recorded under NAME: seconds, then MB.
medians() { # NAME
  touch "$1.sec" "$1.mb"
  echo "$(median <"$1.sec") $(median <"$1.mb")"
}
# Measures two command lines RUNS times each, taking turns; sets A_SEC A_MB B_SEC B_MB.
paired() {
  rm -f "$tmp"/a.* "$tmp"/b.*
  for ((i = 0; i < runs; i++)); do
    measure "$1" "$tmp/a"
    measure "$2" "$tmp/b"
  done
  read -r A_SEC A_MB <<<"$(medians "$tmp/a")"
  read -r B_SEC B_MB <<<"$(medians "$tmp/b")"
}
# Measures one command line RUNS times, running the preparation (untimed) before each;
# sets A_SEC A_MB.
repeated() { # COMMAND [PREPARATION]
  rm -f "$tmp"/a.*
  for ((i = 0; i < runs; i++)); do
    [ -z "${2:-}" ] || sh -c "$2"
    measure "$1" "$tmp/a"
  done
  read -r A_SEC A_MB <<<"$(medians "$tmp/a")"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf (b > 0 ? "%.2fx" : "-"), a / b}'; }
row() { printf '%-40s %9.9s %9.9s %8s %8s %8s\n' "$@"; }

# Prompt-like text with digits and punctuation, cut to a length.
text() {
  local words=(Thank you for calling the county offices. Press 1 for hours, 2 for
    directions, or 0 to reach an operator. Our hours are 8:30 to 5, Monday - Friday.)
  local t="" i=0
  while [ "${#t}" -lt "$1" ]; do t+="${words[$((i % ${#words[@]}))]} "; i=$((i + 1)); done
  printf '%s' "${t:0:$1}"
}

# The segment files a text joins, in order: a copy of the program folder whose segjoin
# records its sources (chunk files aside) before it runs.
mkdir "$tmp/rec"
cp -r "$tmp/prog/." "$tmp/rec/"
mv "$tmp/rec/segjoin" "$tmp/rec/segjoin.real"
cat >"$tmp/rec/segjoin" <<'SH'
#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done | sed '$d' | grep -v 'MultiWAVChunk' >>"$SEGMENT_LIST"
exec "$(dirname "$0")/segjoin.real" "$@"
SH
chmod +x "$tmp/rec/segjoin"

row "work" "ours (s)" "other (s)" "ratio" "ours MB" "other MB"
for n in 100 1000 10000; do
  text "$n" >"$tmp/text$n.txt"
  ours="'$tmp/prog/velloran' build --no-translation -o '$tmp/ours.wav' --text-file '$tmp/text$n.txt'"
  mm="minimodem --tx -R 8000 -f '$tmp/mm.wav' tdd < '$tmp/text$n.txt'"
  if have minimodem; then
    paired "$ours" "$mm"
    row "build, $n chars, vs minimodem" "$A_SEC" "$B_SEC" "$(ratio "$A_SEC" "$B_SEC")" "$A_MB" "$B_MB"
  else
    repeated "$ours"
    row "build, $n chars (no minimodem)" "$A_SEC" "-" "-" "$A_MB" "-"
  fi

  : >"$tmp/segments$n.txt"
  status=0
  SEGMENT_LIST="$tmp/segments$n.txt" "$tmp/rec/velloran" build --no-translation \
    -o "$tmp/rec.wav" --text-file "$tmp/text$n.txt" >/dev/null 2>"$tmp/stderr" || status=$?
  [ "$status" -eq 0 ] || fail "velloran build (recording the segment files of $n chars)" "$status"
  # The recorded names are the program's (FIGS.WAV): give the other tools the files' own,
  # matched without regard to case against one listing of the folder.
  ls "$tmp/rec" >"$tmp/listing"
  awk -v dir="$tmp/prog/" '
    NR == FNR { own[$0] = 1; k = tolower($0); if (!(k in folded)) folded[k] = $0; next }
    { n = $0; sub(/.*\//, "", n); print dir ((n in own) ? n : folded[tolower(n)]) }
  ' "$tmp/listing" "$tmp/segments$n.txt" >"$tmp/files$n.txt"
  count=$(wc -l <"$tmp/files$n.txt")
  # segjoin gets its arguments straight, not through xargs, when the list fits one command.
  printf '#!/bin/sh\nexec %s' "'$tmp/prog/segjoin' \$(cat '$tmp/files$n.txt') '$tmp/joined.wav'" >"$tmp/sj$n.sh"
  printf '#!/bin/sh\nexec sox %s' "\$(cat '$tmp/files$n.txt') '$tmp/sox.wav'" >"$tmp/sox$n.sh"
  printf '#!/bin/sh\nexec cat %s' "\$(cat '$tmp/files$n.txt') > '$tmp/cat.out'" >"$tmp/cat$n.sh"
  if have sox; then
    paired "sh '$tmp/sj$n.sh'" "sh '$tmp/sox$n.sh'"
    row "segjoin, $count files, vs sox" "$A_SEC" "$B_SEC" "$(ratio "$A_SEC" "$B_SEC")" "$A_MB" "$B_MB"
  fi
  paired "sh '$tmp/sj$n.sh'" "sh '$tmp/cat$n.sh'"
  row "segjoin, $count files, vs cat" "$A_SEC" "$B_SEC" "$(ratio "$A_SEC" "$B_SEC")" "$A_MB" "$B_MB"
done

# A batch of ROWS prompts of about 60 characters. Each run starts without the recordings
# of the one before, so that every run builds the same files anew.
{
  printf 'FILE, TEXT\r\n'
  for ((i = 0; i < rows; i++)); do printf 'out/p%05d.wav, "%s"\r\n' "$i" "$(text 60)"; done
} >"$tmp/prompts.csv"
repeated "'$tmp/prog/velloran' import-csv '$tmp/prompts.csv'" "rm -rf '$tmp/out' && mkdir '$tmp/out'"
row "import-csv, $rows prompts" "$A_SEC" "-" "-" "$A_MB" "-"
awk -v n="$rows" -v t="$A_SEC" 'BEGIN {printf "import-csv: %.0f prompts a second\n", n / t}'
