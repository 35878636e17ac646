#!/usr/bin/env bash
# CSV import speed: builds N prompts of about 60 characters with `velloran import-csv` and,
# in the same run, times `velloran build` of one such prompt as the reference.
#   bench/import_rate.sh [BUILD_DIR [ROWS [--verify]]]
# Prints prompts per second and how much cheaper a prompt is in a batch than on its own. With
# --verify it then imports the same rows again with `import-csv --verify` (each prompt decoded
# as it is built) and prints what verifying adds.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${1:-$top/build}/bin"
rows="${2:-1000}"
verify="${3:-}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# A program folder of its own, so the logs and chunk files stay out of the build.
source "$(dirname "${BASH_SOURCE[0]}")/program_folder.sh"
bench_program_folder "$bin" "$tmp"
mkdir "$tmp/out"

words=(PLEASE CALL THE OFFICE AT 555 1234 AFTER 5 PM OR PRESS 0 FOR OPERATOR THANK YOU)
prompt() { # about 60 characters of words, digits and blanks
  local text="" i=$1
  while [ "${#text}" -lt 60 ]; do
    text+="${words[$((i % ${#words[@]}))]} "
    i=$((i * 7 + 3))
  done
  echo "${text:0:60}"
}
{
  printf 'FILE, TEXT\r\n'
  for ((i = 0; i < rows; i++)); do printf 'out/p%05d.wav, %s\r\n' "$i" "$(prompt "$i")"; done
} >"$tmp/prompts.csv"

now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

one="$(prompt 1)"
singles=()
for _ in 1 2 3 4 5 6 7 8 9; do
  t0=$(now); "$tmp/prog/velloran" build -o "$tmp/one.wav" "$one" >/dev/null 2>&1; t1=$(now)
  singles+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')")
done
single=$(printf '%s\n' "${singles[@]}" | median)

# Seconds for one import of every row into a fresh output folder.
import() {
  rm -rf "$tmp/out" && mkdir "$tmp/out"
  local t0 t1 status=0 built
  t0=$(now)
  "$tmp/prog/velloran" import-csv "$@" "$tmp/prompts.csv" >/dev/null 2>"$tmp/err" || status=$?
  t1=$(now)
  built=$(find "$tmp/out" -name '*.wav' | wc -l)
  [ "$status" -eq 0 ] && [ "$built" -eq "$rows" ] || { echo "import $* failed ($status, $built of $rows built):" >&2; cat "$tmp/err" >&2; exit 1; }
  awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}'
}
batch=$(import)

awk -v rows="$rows" -v batch="$batch" -v single="$single" 'BEGIN {
  per = batch / rows
  printf "velloran build, one prompt (median of 9): %.1f ms\n", single * 1000
  printf "velloran import-csv, %d prompts:        %.2f s = %.1f ms a prompt = %.0f prompts/s\n", rows, batch, per * 1000, rows / batch
  printf "a prompt in the batch costs %.2fx a prompt built on its own\n", per / single
}'
if [ "$verify" = "--verify" ]; then
  verified=$(import --verify)
  awk -v rows="$rows" -v batch="$batch" -v verified="$verified" 'BEGIN {
    printf "velloran import-csv --verify, %d prompts: %.2f s = %.1f ms a prompt = %.0f prompts/s\n", rows, verified, verified / rows * 1000, rows / verified
    printf "verifying adds %.0f%%\n", (verified / batch - 1) * 100
  }'
fi
