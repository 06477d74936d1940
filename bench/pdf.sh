#!/usr/bin/env bash
# Times the PDF of the benchmark's ten-year daily calendar (3,653 pages,
# Epson strings, 132 by 66) against a2ps turning the same print file into
# PostScript, and prints for each the median time, the peak RSS and the
# size of the output. The PDF is also made of the first quarter and half of
# the pages, to show that its memory does not grow with the pages.
#   PDF   build-release/pdfrender xxkvent2.sc out.pdf 66 132 (the program's
#         renderer, of the Release build that bench/release.sh makes)
#   a2ps  a2ps -q -X ibm-cp437 -o out.ps xxkvent2.sc
# Usage: bench/pdf.sh [-n RUNS]   (RUNS timed runs of each, default 3)
set -eu
cd "$(dirname "$0")/.."
runs=3
while getopts "n:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    *) sed -n '/^# Usage/p' "$0" >&2; exit 2 ;;
  esac
done
. bench/release.sh
work=$(mktemp -d "$release/bench-pdf.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The print file of the daily calendar of the benchmark's tables.
KEEP=$work/keep bash bench/run.sh -k day -s 10k -p real -n 1 > /dev/null
print=$work/keep/real-10k-day/xxkvent2.sc
lines=$(wc -l < "$print")

# Times COMMAND... into $elapsed (ms) and its peak RSS (KB) into $rss.
timed() {
  local t0 t1
  t0=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$work/rss" "$@" > /dev/null
  t1=$EPOCHREALTIME
  elapsed=$(( (${t1/./} - ${t0/./}) / 1000 ))
  rss=$(tail -n 1 "$work/rss")
}

# The pages of a PDF or of a PostScript file (as its %%Pages comment counts).
pages() {
  case $1 in
    *.pdf) pdfinfo "$1" | awk '/^Pages:/ { print $2 }' ;;
    *) awk '/^%%Pages:/ { print $2; exit }' "$1" ;;
  esac
}

median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs a case RUNS times: label, output file, command...; prints its line.
bench() {
  local label=$1 out=$2 r; shift 2
  : > "$work/t"; : > "$work/m"
  for ((r = 1; r <= runs; r++)); do
    timed "$@"
    echo "$elapsed" >> "$work/t"; echo "$rss" >> "$work/m"
  done
  printf '%-16s %7s %9s %8.1f %9.2f\n' "$label" "$(pages "$out")" \
    "$(median < "$work/t")" "$(sort -n "$work/m" | tail -n 1 | awk '{ print $1 / 1024 }')" \
    "$(stat -c %s "$out" | awk '{ print $1 / 1048576 }')"
}

printf '%-16s %7s %9s %8s %9s\n' case "pages" "time ms" "RSS MB" "size MB"
for part in 4 2; do
  head -n $(( lines / 66 / part * 66 )) "$print" > "$work/part.sc"
  bench "PDF 1/$part" "$work/part.pdf" "$release/pdfrender" "$work/part.sc" "$work/part.pdf" 66 132
done
bench "PDF" "$work/out.pdf" "$release/pdfrender" "$print" "$work/out.pdf" 66 132
bench "a2ps PostScript" "$work/out.ps" a2ps -q -X ibm-cp437 -o "$work/out.ps" "$print"
