#!/usr/bin/env bash
# Speed and memory against the tools a user would pick instead, measured in one run on the
# same texts (100, 1,000 and 10,000 characters of prompt-like text; medians of paired runs):
#   velloran build --no-translation       against  minimodem --tx -R 8000 -f OUT tdd
#   segjoin of a text's segment files     against  one sox call joining them, and cat of them
#   velloran import-csv of ROWS prompts   (prompts a second)
# with the peak memory of each (/usr/bin/time). minimodem, sox and time are installed when
# missing and this runs as root (or with sudo); a tool that is still missing shows "-".
#   bench/compare.sh [BUILD_DIR [RUNS [ROWS]]]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${1:-$top/build}/bin"
runs="${2:-5}"
rows="${3:-1000}"

have() { command -v "$1" >/dev/null 2>&1; }
missing=()
for p in minimodem sox time; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p"); done
if [ "${#missing[@]}" -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo -n)
  if "${sudo[@]}" true 2>/dev/null; then
    echo "compare: installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" \
      apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || true
  else
    echo "compare: ${missing[*]} missing; their figures show as -" >&2
  fi
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/prog" "$tmp/out"
cp "$bin"/velloran "$bin"/segjoin "$bin"/libgrellon.so* "$bin"/*.wav "$bin"/*.txt "$tmp/prog/"
export VELLORAN_REGISTRY="$tmp/registry.reg" SEGJOIN_TRACE_INI="$tmp/trace.ini"

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN {print b - a}'; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
# Times each of two command lines (given as strings to sh) RUNS times, alternating, and
# prints both medians in seconds.
paired() {
  local a=() b=()
  for ((i = 0; i < runs; i++)); do
    local t0 t1
    t0=$(now); sh -c "$1" >/dev/null 2>&1; t1=$(now); a+=("$(seconds "$t0" "$t1")")
    t0=$(now); sh -c "$2" >/dev/null 2>&1; t1=$(now); b+=("$(seconds "$t0" "$t1")")
  done
  echo "$(printf '%s\n' "${a[@]}" | median) $(printf '%s\n' "${b[@]}" | median)"
}
peak() { # peak memory in MB of a command line given to sh, or "-"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%M' sh -c "exec $1" 2>&1 >/dev/null | tail -1 | awk '{printf "%.1f", $1 / 1024}'
  else
    echo "-"
  fi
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
    read -r a b < <(paired "$ours" "$mm")
    row "build, $n chars, vs minimodem" "$a" "$b" "$(ratio "$a" "$b")" "$(peak "$ours")" "$(peak "$mm")"
  else
    read -r a b < <(paired "$ours" "true")
    row "build, $n chars (no minimodem)" "$a" "-" "-" "$(peak "$ours")" "-"
  fi

  : >"$tmp/segments$n.txt"
  SEGMENT_LIST="$tmp/segments$n.txt" "$tmp/rec/velloran" build --no-translation \
    -o "$tmp/rec.wav" --text-file "$tmp/text$n.txt" >/dev/null 2>&1
  # The recorded names are the program's (FIGS.WAV): give the other tools the files' own.
  (cd "$tmp/rec" && while read -r s; do
    f="$(basename "$s")"; [ -e "$f" ] || f="$(ls | grep -ix "$f" | head -1)"; echo "$tmp/prog/$f"
  done <"$tmp/segments$n.txt") >"$tmp/files$n.txt"
  count=$(wc -l <"$tmp/files$n.txt")
  # segjoin gets its arguments straight, not through xargs, when the list fits one command.
  printf '#!/bin/sh\nexec %s' "'$tmp/prog/segjoin' \$(cat '$tmp/files$n.txt') '$tmp/joined.wav'" >"$tmp/sj$n.sh"
  printf '#!/bin/sh\nexec sox %s' "\$(cat '$tmp/files$n.txt') '$tmp/sox.wav'" >"$tmp/sox$n.sh"
  printf '#!/bin/sh\nexec cat %s' "\$(cat '$tmp/files$n.txt') > '$tmp/cat.out'" >"$tmp/cat$n.sh"
  if have sox; then
    read -r a b < <(paired "sh '$tmp/sj$n.sh'" "sh '$tmp/sox$n.sh'")
    row "segjoin, $count files, vs sox" "$a" "$b" "$(ratio "$a" "$b")" "$(peak "sh '$tmp/sj$n.sh'")" "$(peak "sh '$tmp/sox$n.sh'")"
  fi
  read -r a b < <(paired "sh '$tmp/sj$n.sh'" "sh '$tmp/cat$n.sh'")
  row "segjoin, $count files, vs cat" "$a" "$b" "$(ratio "$a" "$b")" "$(peak "sh '$tmp/sj$n.sh'")" "$(peak "sh '$tmp/cat$n.sh'")"
done

# A batch of ROWS prompts of about 60 characters.
{
  printf 'FILE, TEXT\r\n'
  for ((i = 0; i < rows; i++)); do printf 'out/p%05d.wav, "%s"\r\n' "$i" "$(text 60)"; done
} >"$tmp/prompts.csv"
t0=$(now); "$tmp/prog/velloran" import-csv "$tmp/prompts.csv" >/dev/null 2>&1 || true; t1=$(now)
batch=$(seconds "$t0" "$t1")
mem=$(peak "'$tmp/prog/velloran' import-csv '$tmp/prompts.csv'")
row "import-csv, $rows prompts" "$batch" "-" "-" "$mem" "-"
awk -v n="$rows" -v t="$batch" 'BEGIN {printf "import-csv: %.0f prompts a second\n", n / t}'
