#!/usr/bin/env bash
# Times calendar runs against the raw I/O floor of the same run, with the
# optimised Release build in build-release/ (built first, bench/release.sh).
#
# For every data profile, size and calendar kind it makes a run directory
# (five data tables over ten years, a specification table, the language
# table, an empty overflow table) and times, in pairs:
#   A  the program: kalvento C NONE mono ascii 4
#   B  the floor: reading the bytes of the same table files (cat) and
#      writing as many bytes as the run wrote to the same three files
#      (calendar, print file, overflow table) in the same directory (dd),
#      the overflow table synced to disk when the run appended to it, as
#      the run does
#   C  one sequential read of every record and field of the data tables
#      through the table layer (build-release/readtables)
# and prints the medians, the median of the A/B ratios and the peak RSS,
# then a summary and, last, the worst ratio with its case.
#
# Usage: bench/run.sh [-s SIZES] [-k KINDS] [-p PROFILES] [-n PAIRS]
#   SIZES     entries in all, comma-separated: 10k,100k,1m (default all)
#   KINDS     month,spec,day,week (default all)
#   PROFILES  overflow,real (default both)
#   PAIRS     paired runs per case (default 5)
# KALVENTO=path times another build of the program; KEEP=dir keeps each
# case's calendar, print file and overflow dump there; BENCH_DIR=dir puts the
# run directories there (default: a fresh one under build-release/, removed
# after).
set -eu
cd "$(dirname "$0")/.."
sizes=10k,100k,1m kinds=month,spec,day,week profiles=overflow,real pairs=5
usage_end="run dir"
. bench/caseopts.sh
work=${BENCH_DIR:-}
if [ -z "$work" ]; then
  work=$(mktemp -d "$release/bench-run.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"

. bench/cases.sh

# Times the floor like `timed` (no RSS).
timed_floor() {  # timed_floor RUN CAL PRINT OVERFLOW SYNC
  local t0 t1
  t0=$EPOCHREALTIME
  (floor "$@")
  t1=$EPOCHREALTIME
  elapsed=$(( ${t1/./} - ${t0/./} ))
}

# The floor of run directory RUN: read its table files, write as many bytes
# as the run wrote to the calendar, the print file and the overflow table.
# A run that appends to the overflow table makes it safe on disk (fsync)
# before it ends; so does the floor then.
floor() {  # floor RUN CAL PRINT OVERFLOW SYNC (byte counts; SYNC: fsync or empty)
  local run=$1
  cat "$run"/in[3-7].db "$run/xxxkvent.db" "$run/language.db" "$work/xxovflow.db" > /dev/null
  dd if=/dev/zero of="$run/xxkvent1.sc" bs=64K count="$2" iflag=count_bytes status=none
  dd if=/dev/zero of="$run/xxkvent2.sc" bs=64K count="$3" iflag=count_bytes status=none
  dd if=/dev/zero of="$run/xxovflow.db" bs=64K count="$4" iflag=count_bytes status=none ${5:+conv=$5}
}


results=$work/results
: > "$results"
printf '%-8s %5s %-5s %9s %9s %6s %9s %7s %8s %6s %8s\n' \
  profile size kind "run ms" "floor ms" ratio "read ms" "RSS MB" "us/entry" "ovfl%" "cal MB"
for profile in ${profiles//,/ }; do
  for size in ${sizes//,/ }; do
    data=$(data_dir "$profile" "$size")
    n=$(entries "$size")
    for kind in ${kinds//,/ }; do
      run=$work/$profile-$size-$kind
      make_run "$run" "$data" "$kind" "$profile"
      cp "$data/xxovflow.db" "$work/xxovflow.db"
      : > "$work/a"; : > "$work/b"; : > "$work/c"; : > "$work/ratio"; : > "$work/m"
      for ((p = 1; p <= pairs; p++)); do
        cp "$work/xxovflow.db" "$run/xxovflow.db"
        timed "$run" "$prog" C NONE mono ascii 4
        a=$elapsed; echo "$rss" >> "$work/m"
        if [ -f "$run/xxxxkve.sc" ]; then
          echo "run failed ($profile $size $kind): $(cat "$run/xxxxkve.sc")" >&2
          exit 1
        fi
        if [ "$p" = 1 ]; then
          sizes3="$(stat -c %s "$run/xxkvent1.sc") $(stat -c %s "$run/xxkvent2.sc") $(stat -c %s "$run/xxovflow.db")"
          ovfl=$("$release/kvtable" dump "$run/xxovflow.db" | tail -n +2 | wc -l)
          [ "$ovfl" -gt 0 ] && sizes3="$sizes3 fsync"
          if [ -n "${KEEP:-}" ]; then
            mkdir -p "$KEEP/$profile-$size-$kind"
            cp "$run/xxkvent1.sc" "$run/xxkvent2.sc" "$KEEP/$profile-$size-$kind/"
            "$release/kvtable" dump "$run/xxovflow.db" > "$KEEP/$profile-$size-$kind/xxovflow.csv"
          fi
        fi
        # shellcheck disable=SC2086
        timed_floor "$run" $sizes3
        b=$elapsed
        timed "$run" "$release/readtables" "$run/in3" "$run/in4" "$run/in5" "$run/in6" "$run/in7"
        c=$elapsed
        echo "$a" >> "$work/a"; echo "$b" >> "$work/b"; echo "$c" >> "$work/c"
        awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f\n", a / b }' >> "$work/ratio"
      done
      set -- $sizes3
      line=$(awk -v p="$profile" -v s="$size" -v k="$kind" -v n="$n" \
        -v a="$(median < "$work/a")" -v b="$(median < "$work/b")" -v c="$(median < "$work/c")" \
        -v r="$(median < "$work/ratio")" -v m="$(sort -n "$work/m" | tail -n 1)" \
        -v o="$ovfl" -v cal="$1" 'BEGIN {
          note = cal < 4096 ? "  (no pages: kind not built?)" : ""
          printf "%-8s %5s %-5s %9.1f %9.1f %6.2f %9.1f %7.1f %8.2f %6.1f %8.1f%s\n",
            p, s, k, a / 1000, b / 1000, r, c / 1000, m / 1024, a / n, 100 * o / n, cal / 1048576, note }')
      echo "$line"
      echo "$line" >> "$results"
      rm -rf "$run"
    done
  done
done

echo
echo "Summary: median run/floor ratio (peak RSS MB), $pairs pairs each"
awk '{ key = $1 " " $3; if (!(key in seen)) { seen[key] = 1; order[++nk] = key }
       if (!($2 in col)) { col[$2] = 1; cols[++nc] = $2 }
       cell[key, $2] = sprintf("%.2f (%.1f)", $6, $8) }
     END {
       printf "%-15s", "profile kind"; for (c = 1; c <= nc; c++) printf " %14s", cols[c]; print ""
       for (k = 1; k <= nk; k++) {
         printf "%-15s", order[k]
         for (c = 1; c <= nc; c++) printf " %14s", ((order[k], cols[c]) in cell) ? cell[order[k], cols[c]] : "-"
         print ""
       }
     }' "$results"
awk '$6 > worst || NR == 1 { worst = $6; which = $1 " " $2 " " $3 }
     END { if (NR) printf "Worst ratio: %.2f (%s)\n", worst, which }' "$results"
