#!/usr/bin/env bash
# Times the HTML page against the raw I/O floor, with the optimised Release
# build in build-release/ (built first, bench/release.sh).
#
# For every data profile, size and calendar kind it makes a run directory
# of the benchmark's cases (bench/cases.sh) whose "Port" is an HTML page,
# and times, in pairs:
#   A  the page: kalvento P NONE mono ascii 4, which reads the tables and
#      writes the page (written whole: synced to disk, then renamed)
#   B  the floor: reading the bytes of the same table files (cat) and
#      writing as many bytes as the page has to a file in the same
#      directory, synced to disk (dd conv=fsync)
# and prints the medians, the median of the A/B ratios, the peak RSS and the
# page's size, and last the worst ratio with its case. The peak RSS of the
# sizes side by side shows whether memory grows with the page.
#
# Usage: bench/html.sh [-s SIZES] [-k KINDS] [-p PROFILES] [-n PAIRS]
#   SIZES     entries in all, comma-separated: 10k,100k,1m (default 100k,1m)
#   KINDS     month,spec,day,week (default month,day)
#   PROFILES  overflow,real (default both)
#   PAIRS     paired runs per case (default 5)
# KALVENTO=path times another build of the program.
set -eu
cd "$(dirname "$0")/.."
sizes=100k,1m kinds=month,day profiles=overflow,real pairs=5
. bench/caseopts.sh
work=$(mktemp -d "$release/bench-html.XXXXXX")
trap 'rm -rf "$work"' EXIT
. bench/cases.sh

results=$work/results
: > "$results"
printf '%-8s %5s %-5s %9s %9s %6s %7s %8s %8s\n' \
  profile size kind "page ms" "floor ms" ratio "RSS MB" "us/entry" "page MB"
for profile in ${profiles//,/ }; do
  for size in ${sizes//,/ }; do
    data=$(data_dir "$profile" "$size")
    n=$(entries "$size")
    for kind in ${kinds//,/ }; do
      run=$work/$profile-$size-$kind
      make_run "$run" "$data" "$kind" "$profile"
      "$release/kvtable" set "$run/xxxkvent.db" Port=HTML:page.html >/dev/null
      time_export "$run" page.html "$profile $size $kind"
      line=$(awk -v p="$profile" -v s="$size" -v k="$kind" -v n="$n" \
        -v a="$(median < "$work/a")" -v b="$(median < "$work/b")" \
        -v r="$(median < "$work/ratio")" -v m="$(sort -n "$work/m" | tail -n 1)" \
        -v bytes="$bytes" 'BEGIN {
          printf "%-8s %5s %-5s %9.1f %9.1f %6.2f %7.1f %8.2f %8.1f\n",
            p, s, k, a / 1000, b / 1000, r, m / 1024, a / n, bytes / 1048576 }')
      echo "$line"
      echo "$line" >> "$results"
      rm -rf "$run"
    done
  done
done
awk '$6 > worst || NR == 1 { worst = $6; which = $1 " " $2 " " $3 }
     END { if (NR) printf "Worst ratio: %.2f (%s)\n", worst, which }' "$results"
