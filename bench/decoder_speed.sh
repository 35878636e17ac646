#!/usr/bin/env bash
# Decoding speed: velloran decode (finding the rate itself) against minimodem --rx tdd on the
# same 10,000-character prompt built by velloran build --no-translation, in paired runs (the
# two take turns); prints the median seconds of each and their ratio (minimodem / ours: above
# 1 means ours is faster), wall and processor time alike, and checks that both read the text
# right.
#   bench/decoder_speed.sh [BUILD_DIR [RUNS [CHARACTERS]]]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${1:-$top/build}/bin"
runs="${2:-3}"
chars="${3:-10000}"
case "$runs$chars" in
  *[!0-9]*) echo "decoder_speed: RUNS and CHARACTERS are whole numbers" >&2; exit 2 ;;
esac
[ -x /usr/bin/time ] || { echo "decoder_speed: /usr/bin/time is missing (scripts/setup.sh installs it)" >&2; exit 77; }
[ -x "$bin/velloran" ] || { echo "decoder_speed: $bin/velloran is missing: build first" >&2; exit 2; }
if ! command -v minimodem >/dev/null 2>&1; then
  echo "decoder_speed: minimodem is missing (scripts/setup.sh installs it)" >&2
  exit 77
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/program_folder.sh"
bench_program_folder "$bin" "$tmp"

# Prompt-like text: words, numbers and punctuation, cut to length.
awk -v n="$chars" 'BEGIN {
  while (length(s) < n) s = s "PLEASE CALL 555-0199 AFTER 10:30, OR PRESS 4; THANK YOU (EXT. 27). "
  s = substr(s, 1, n); sub(/ +$/, "", s); printf "%s", s
}' >"$tmp/text.txt"
(cd "$tmp/prog" && ./velloran build --no-translation -o "$tmp/prompt.wav" --text-file "$tmp/text.txt" \
  >/dev/null 2>&1)

median() { sort -g | awk '{a[NR] = $1} END { print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }
# Runs a decoder once, its text to OUTPUT, and appends its wall and processor seconds (user and
# system) to NAME.wall and NAME.cpu: on a shared machine the processor time is the steadier.
timed() { # NAME OUTPUT COMMAND...
  local name="$1" out="$2"
  shift 2
  /usr/bin/time -o "$tmp/time" -f '%e %U %S' "$@" >"$out" 2>/dev/null
  awk '{print $1}' "$tmp/time" >>"$name.wall"
  awk '{print $2 + $3}' "$tmp/time" >>"$name.cpu"
}
for ((i = 0; i < runs; i++)); do
  timed "$tmp/ours" "$tmp/ours.txt" "$bin/velloran" decode "$tmp/prompt.wav"
  timed "$tmp/mm" "$tmp/mm.txt" minimodem --rx -q -f "$tmp/prompt.wav" tdd
done
expected="$(cat "$tmp/text.txt")"
for who in ours mm; do
  [ "$(tr -d '\n' <"$tmp/$who.txt")" = "$expected" ] || echo "decoder_speed: $who misread the prompt" >&2
done
printf '%-34s %10s %12s %8s\n' "$chars characters, median of $runs" "ours s" "minimodem s" "ratio"
for kind in wall cpu; do
  ours="$(median <"$tmp/ours.$kind")"
  mm="$(median <"$tmp/mm.$kind")"
  printf '%-34s %10.2f %12.2f %8.2f\n' "$kind time" "$ours" "$mm" \
    "$(awk -v a="$ours" -v b="$mm" 'BEGIN {print (a > 0 ? b / a : 0)}')"
done
