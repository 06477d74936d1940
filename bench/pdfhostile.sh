#!/usr/bin/env bash
# Times the PDF renderer on hostile print files at three sizes each and
# prints the time, the peak RSS and, against the smallest size, how both
# grew: in proportion to the print file, the time and the memory above the
# fixed part grow as the size does.
#   pitches    N pitch changes, each before one character (ESC(s<p>H x),
#              every one a pitch of its own, 1,000 a line
#   crossings  66 lines of N frame crossings each (one page): 1,000
#              columns written over N / 1,000 times after carriage returns,
#              as wide a line as the paper holds type of 1 pt for
#   long line  one line of N characters at the tiniest pitch
# Each file goes through build-release/pdfrender FILE OUT.pdf 66 132, as the
# program renders it, of the Release build that bench/release.sh makes.
# Usage: bench/pdfhostile.sh [-n RUNS] [-x SCALE]   (RUNS timed runs each,
#   default 3; SCALE multiplies every size, default 1)
# PDFRENDER=path times another build of the renderer.
set -eu
cd "$(dirname "$0")/.."
runs=3 scale=1
while getopts "n:x:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    x) scale=$OPTARG ;;
    *) sed -n '/^# Usage/,/^# PDFRENDER/p' "$0" >&2; exit 2 ;;
  esac
done
. bench/release.sh
render=${PDFRENDER:-$release/pdfrender}
/usr/bin/time -f %M true 2> /dev/null || { echo "GNU time is missing: apt-get install time" >&2; exit 1; }
work=$(mktemp -d "$release/bench-pdfhostile.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The hostile print file of KIND and SIZE on standard output.
hostile() {
  case $1 in
    pitches) awk -v n="$2" 'BEGIN { for (i = 1; i <= n; i++) { printf "\033(s%.6fHx", 10 + i / 1000000; if (i % 1000 == 0) printf "\r\n" } }' ;;
    crossings) awk -v n="$2" 'BEGIN { s = ""; for (i = 0; i < 1000; i++) s = s "\305"; for (l = 0; l < 66; l++) { for (p = 0; p < n / 1000; p++) printf "%s\r", s; printf "\n" } }' ;;
    long) awk -v n="$2" 'BEGIN { printf "\033(s0.000001H"; for (i = 0; i < n; i++) printf "x"; printf "\r\n" }' ;;
  esac
}

median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs the renderer RUNS times on $work/in.sc; sets $ms (median time), $kb
# (largest peak RSS) and $status (the last exit status).
measure() {
  local r t0 t1
  : > "$work/t"; : > "$work/m"
  for ((r = 1; r <= runs; r++)); do
    t0=$EPOCHREALTIME
    status=0
    /usr/bin/time -f %M -o "$work/rss" "$render" "$work/in.sc" "$work/out.pdf" 66 132 2> /dev/null || status=$?
    t1=$EPOCHREALTIME
    echo $(( (${t1/./} - ${t0/./}) / 1000 )) >> "$work/t"
    tail -n 1 "$work/rss" >> "$work/m"
  done
  ms=$(median < "$work/t")
  kb=$(sort -n "$work/m" | tail -n 1)
}

printf '%-10s %9s %9s %9s %8s %7s %7s %6s\n' case size "file KB" "time ms" "RSS MB" "time x" "RSS x" status
for kind in pitches crossings long; do
  case $kind in
    pitches) sizes="25000 50000 100000" ;;
    crossings) sizes="5000 10000 20000" ;;
    long) sizes="1000000 2000000 4000000" ;;
  esac
  first_ms="" first_kb=""
  for size in $sizes; do
    size=$(( size * scale ))
    hostile $kind $size > "$work/in.sc"
    measure
    [ -n "$first_ms" ] || { first_ms=$ms; first_kb=$kb; }
    printf '%-10s %9s %9s %9s %8.1f %7.2f %7.2f %6s\n' "$kind" "$size" $(( $(stat -c %s "$work/in.sc") / 1024 )) \
      "$ms" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" \
      "$(awk -v a="$ms" -v b="$first_ms" 'BEGIN { print (b > 0 ? a / b : 0) }')" \
      "$(awk -v a="$kb" -v b="$first_kb" 'BEGIN { print a / b }')" "$status"
  done
done
