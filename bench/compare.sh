#!/usr/bin/env bash
# Speed and memory against the tools a user would pick instead, measured in one run on the
# same texts (medians of paired runs):
#   velloran build --no-translation   against   minimodem --tx -R 8000 -f OUT tdd
#   segjoin of a text's segment files against   one sox call joining them, and cat of them
#   velloran import-csv of ROWS prompts (prompts a second)
# Peak memory comes from /usr/bin/time when it is there.
#   bench/compare.sh [BUILD_DIR [RUNS [ROWS]]]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${1:-$top/build}/bin"
runs="${2:-5}"
rows="${3:-1000}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/prog" "$tmp/out"
cp "$bin"/velloran "$bin"/segjoin "$bin"/libgrellon.so* "$bin"/*.wav "$bin"/*.txt "$tmp/prog/"
export VELLORAN_REGISTRY="$tmp/registry.reg" SEGJOIN_TRACE_INI="$tmp/trace.ini"

have() { command -v "$1" >/dev/null 2>&1; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN {print b - a}'; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
# Times a command line RUNS times and prints the median in seconds.
timed() {
  local t=()
  for ((i = 0; i < runs; i++)); do
    local t0 t1
    t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
    t+=("$(seconds "$t0" "$t1")")
  done
  printf '%s\n' "${t[@]}" | median
}
peak() { # peak memory in MB, or "-"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.1f", $1 / 1024}'
  else
    echo "-"
  fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf (b > 0 ? "%.2fx" : "-"), a / b}'; }

# Prompt-like text with digits and punctuation, cut to a length.
text() {
  local words=(Thank you for calling the county offices. Press 1 for hours, 2 for
    directions, or 0 to reach an operator. Our hours are 8:30 to 5, Monday - Friday.)
  local t="" i=0
  while [ "${#t}" -lt "$1" ]; do t+="${words[$((i % ${#words[@]}))]} "; i=$((i + 1)); done
  printf '%s' "${t:0:$1}"
}

printf '%-44s %10s %10s %8s %9s\n' "work" "ours (s)" "other (s)" "ratio" "peak MB"
for n in 100 1000 10000; do
  text "$n" >"$tmp/text$n.txt"
  ours=$(timed "$tmp/prog/velloran" build --no-translation -o "$tmp/ours.wav" --text-file "$tmp/text$n.txt")
  mem=$(peak "$tmp/prog/velloran" build --no-translation -o "$tmp/ours.wav" --text-file "$tmp/text$n.txt")
  if have minimodem; then
    other=$(timed sh -c "minimodem --tx -R 8000 -f '$tmp/mm.wav' tdd < '$tmp/text$n.txt'")
    printf '%-44s %10.3f %10.3f %8s %9s\n' "build, $n characters, vs minimodem" "$ours" "$other" "$(ratio "$ours" "$other")" "$mem"
  else
    printf '%-44s %10.3f %10s %8s %9s\n' "build, $n characters (no minimodem)" "$ours" "-" "-" "$mem"
  fi
done

# 1,258 segment files, as many as a 1,000-character prompt joins: the letters in turn.
mapfile -t letters < <(cd "$tmp/prog" && ls [a-z].wav | sed "s|^|$tmp/prog/|")
segs=()
for ((i = 0; ${#segs[@]} < 1258; i++)); do segs+=("${letters[$((i % ${#letters[@]}))]}"); done
ours=$(timed "$tmp/prog/segjoin" "${segs[@]}" "$tmp/joined.wav")
mem=$(peak "$tmp/prog/segjoin" "${segs[@]}" "$tmp/joined.wav")
catted=$(timed sh -c 'cat "$@" > /dev/null' sh "${segs[@]}")
if have sox; then
  soxed=$(timed sox "${segs[@]}" "$tmp/sox.wav")
  printf '%-44s %10.3f %10.3f %8s %9s\n' "segjoin, ${#segs[@]} segment files, vs sox" "$ours" "$soxed" "$(ratio "$ours" "$soxed")" "$mem"
else
  printf '%-44s %10.3f %10s %8s %9s\n' "segjoin, ${#segs[@]} files (no sox)" "$ours" "-" "-" "$mem"
fi
printf '%-44s %10.3f %10.3f %8s\n' "segjoin vs cat of the same files" "$ours" "$catted" "$(ratio "$ours" "$catted")"

# A batch of ROWS prompts of about 60 characters.
{
  printf 'FILE, TEXT\r\n'
  for ((i = 0; i < rows; i++)); do printf 'out/p%05d.wav, "%s"\r\n' "$i" "$(text 60)"; done
} >"$tmp/prompts.csv"
t0=$(now); "$tmp/prog/velloran" import-csv "$tmp/prompts.csv" >/dev/null 2>&1 || true; t1=$(now)
batch=$(seconds "$t0" "$t1")
awk -v n="$rows" -v t="$batch" 'BEGIN {printf "%-44s %10.2f %21s\n", "import-csv, " n " prompts", t, sprintf("%.0f prompts/s", n / t)}'
