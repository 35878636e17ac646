#!/usr/bin/env bash
# Character error rate of our TTY decoder (velloran decode) against minimodem --rx in white
# noise, on the same noisy files: prompts built by velloran build --no-translation and by
# minimodem --tx -R 8000 tdd from one fixed text of letters, digits and punctuation, with
# noise added by add_noise at tone-to-noise ratios (in the 1200-2000 Hz band) of 6, 3, 0 and
# -3 dB, three seeds each. The error rate is the Levenshtein distance between the text sent
# and the text decoded, over the length of the text sent, in percent, averaged over the seeds.
# Ours decodes at 45.45 baud as minimodem's tdd mode does, and again finding the rate itself
# ("ours auto").
# minimodem's transmitter leaves out the letters shift after a space (its receiver unshifts on
# space), so its files are decoded with --usos by both decoders.
#   bench/decoder_accuracy.sh [BUILD_DIR [LEVELS [SEEDS]]]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build}"
levels="${2:-6 3 0 -3}"
seeds="${3:-1 2 3}"
bin="$build/bin"
noise="$build/bench/add_noise"
for need in "$bin/velloran" "$noise"; do
  [ -x "$need" ] || { echo "decoder_accuracy: $need is missing: build first" >&2; exit 2; }
done
if ! command -v minimodem >/dev/null 2>&1; then
  echo "decoder_accuracy: minimodem is missing (scripts/setup.sh installs it)" >&2
  exit 77
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/program_folder.sh"
bench_program_folder "$bin" "$tmp"

# 530 characters a TTY can send, in both shifts.
text="THE QUICK BROWN FOX JUMPS OVER 13 LAZY DOGS; CALL 555-0199 (OPTION 2) AT 10:30 TODAY! \
PLEASE LEAVE YOUR NAME, NUMBER AND A SHORT MESSAGE AFTER THE TONE. FOR BILLING, PRESS 4; \
FOR SUPPORT, PRESS 7. \"URGENT\" CALLS GO TO EXT. 2468/9. OUR OFFICE IS OPEN MONDAY TO \
FRIDAY, 8:00 TO 17:45, AND SATURDAY 9 TO 12. WAS THAT \$25 OR \$250? IT'S 3.14 PERCENT, NOT \
31.4 PERCENT. ROOM 101, BUILDING (B), FLOOR -1. THANK YOU FOR CALLING; GOODBYE! JOLLY \
VEXED WIZARDS QUICKLY JINX 6 FROGS. ZIP CODE 90210-3456, PO BOX 7781. REPLY Y/N BY 11:59."
printf '%s' "$text" >"$tmp/text.txt"

(cd "$tmp/prog" && ./velloran build --no-translation -o "$tmp/ours.wav" --text-file "$tmp/text.txt" >/dev/null 2>&1)
minimodem --tx -R 8000 -f "$tmp/mm.wav" tdd <"$tmp/text.txt"

# Levenshtein distance over the reference's length, in percent; line ends are dropped.
cer() { # REFERENCE_FILE DECODED_FILE
  awk 'BEGIN { RS = "^$" }
    NR == 1 { a = $0; next }
    { b = $0 }
    END {
      gsub(/[\r\n]/, "", a); gsub(/[\r\n]/, "", b)
      n = length(a); m = length(b)
      for (j = 0; j <= m; j++) prev[j] = j
      for (i = 1; i <= n; i++) {
        cur[0] = i; ca = substr(a, i, 1)
        for (j = 1; j <= m; j++) {
          cost = (ca == substr(b, j, 1)) ? 0 : 1
          v = prev[j - 1] + cost
          if (prev[j] + 1 < v) v = prev[j] + 1
          if (cur[j - 1] + 1 < v) v = cur[j - 1] + 1
          cur[j] = v
        }
        for (j = 0; j <= m; j++) prev[j] = cur[j]
      }
      printf "%.2f\n", 100 * prev[m] / n
    }' "$1" "$2"
}
mean() { awk '{ s += $1 } END { printf "%.2f", NR ? s / NR : 0 }'; }

printf '%-8s %-16s %10s %10s %15s\n' "SNR dB" "prompt" "ours CER%" "ours auto" "minimodem CER%"
for level in $levels; do
  for source in ours mm; do
    rm -f "$tmp/ours.cer" "$tmp/auto.cer" "$tmp/mm.cer"
    usos=()
    [ "$source" = mm ] && usos=(--usos)
    for seed in $seeds; do
      "$noise" "$tmp/$source.wav" "$tmp/noisy.wav" "$level" "$seed"
      "$bin/velloran" decode --rate 45.45 "${usos[@]}" "$tmp/noisy.wav" >"$tmp/by-ours.txt" 2>/dev/null || true
      "$bin/velloran" decode "${usos[@]}" "$tmp/noisy.wav" >"$tmp/by-auto.txt" 2>/dev/null || true
      minimodem --rx -q -f "$tmp/noisy.wav" tdd >"$tmp/by-mm.txt" 2>/dev/null || true
      cer "$tmp/text.txt" "$tmp/by-ours.txt" >>"$tmp/ours.cer"
      cer "$tmp/text.txt" "$tmp/by-auto.txt" >>"$tmp/auto.cer"
      cer "$tmp/text.txt" "$tmp/by-mm.txt" >>"$tmp/mm.cer"
    done
    name="velloran build"
    [ "$source" = mm ] && name="minimodem --tx"
    printf '%-8s %-16s %10s %10s %15s\n' "$level" "$name" "$(mean <"$tmp/ours.cer")" \
      "$(mean <"$tmp/auto.cer")" "$(mean <"$tmp/mm.cer")"
  done
done
