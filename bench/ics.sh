#!/usr/bin/env bash
# Times the iCalendar export (call type P with "Port" ICS:out.ics: the file
# made from the tables alone) against its raw floor, with the optimised
# Release build in build-release/ (built first, bench/release.sh), on the
# cases of bench/cases.sh (five data tables over ten years, monthly pages).
#
# For every profile and size it times, in pairs:
#   A  the export: kalvento P NONE mono ascii 4
#   B  the floor: reading the bytes of the same table files (cat) and
#      writing as many bytes as the export wrote to a file in the same
#      directory (dd), synced to disk as the export syncs its file
# and prints the medians, the median of the A/B ratios, the export's peak
# RSS (which grows with a page's entries, read at once, not with the file:
# that is written as the days are walked) and the size of the file.
#
# Usage: bench/ics.sh [-s SIZES] [-p PROFILES] [-n PAIRS]
#   SIZES     entries in all, comma-separated: 10k,100k,1m (default 100k,1m)
#   PROFILES  overflow,real (default both)
#   PAIRS     paired runs per case (default 5)
# KALVENTO=path times another build of the program.
set -eu
cd "$(dirname "$0")/.."
sizes=100k,1m profiles=overflow,real pairs=5
. bench/caseopts.sh
work=$(mktemp -d "$release/bench-ics.XXXXXX")
trap 'rm -rf "$work"' EXIT

. bench/cases.sh

printf '%-8s %5s %9s %9s %6s %7s %8s %8s %8s\n' \
  profile size "ics ms" "floor ms" ratio "RSS MB" "us/entry" "events" "ics MB"
for profile in ${profiles//,/ }; do
  for size in ${sizes//,/ }; do
    data=$(data_dir "$profile" "$size")
    n=$(entries "$size")
    run=$work/$profile-$size
    make_run "$run" "$data" month "$profile"
    "$release/kvtable" set "$run/xxxkvent.db" Port=ICS:out.ics > /dev/null
    time_export "$run" out.ics "$profile $size"
    events=$(grep -c '^BEGIN:VEVENT' "$run/out.ics")
    awk -v p="$profile" -v s="$size" -v n="$n" -v e="$events" -v bytes="$bytes" \
      -v a="$(median < "$work/a")" -v b="$(median < "$work/b")" \
      -v r="$(median < "$work/ratio")" -v m="$(sort -n "$work/m" | tail -n 1)" 'BEGIN {
        printf "%-8s %5s %9.1f %9.1f %6.2f %7.1f %8.2f %8d %8.1f\n",
          p, s, a / 1000, b / 1000, r, m / 1024, a / n, e, bytes / 1048576 }'
    rm -rf "$run"
  done
done
