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
while getopts "s:k:p:n:" opt; do
  case $opt in
    s) sizes=$OPTARG ;;
    k) kinds=$OPTARG ;;
    p) profiles=$OPTARG ;;
    n) pairs=$OPTARG ;;
    *) sed -n '/^# Usage/,/^# run dir/p' "$0" >&2; exit 2 ;;
  esac
done
. bench/release.sh
prog=${KALVENTO:-$release/kalvento}
[ -x "$prog" ] || { echo "no program at $prog" >&2; exit 1; }
[ "$pairs" -ge 1 ] || { echo "PAIRS must be at least 1" >&2; exit 2; }
cache=$release/bench-data   # generated tables, kept between runs
work=${BENCH_DIR:-}
if [ -z "$work" ]; then
  work=$(mktemp -d "$release/bench-run.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$cache" "$work"

entries() {  # 10k -> 10000
  case $1 in
    *k) echo $(( ${1%k} * 1000 )) ;;
    *m) echo $(( ${1%m} * 1000000 )) ;;
    *) echo "$1" ;;
  esac
}

# Data table CSV: N records in date order over 2015-2024.
#   overflow: an even spread, texts of 10 to 200 words' characters, two
#             numbers shown: most entries do not fit their box.
#   real:     random days (with five tables, 1 to 4 entries a day at 10k
#             entries in all), texts of 10 to 60 characters, mostly short,
#             one number shown.
gen_csv() {  # gen_csv PROFILE N SEED
  awk -v profile="$1" -v n="$2" -v seed="$3" 'BEGIN {
    srand(seed)
    if (profile == "real") print "Date:D,Text:A60,Count:S,Amount:$"
    else print "Date:D,Text:A200,Count:S,Amount:$"
    split("31 28 31 30 31 30 31 31 30 31 30 31", ml, " ")
    nw = split("meeting call review lunch report travel budget plan visit check release dentist", w, " ")
    days = 3653; y = 2015; m = 1; d = 1; k = 0
    for (i = 0; i < n; i++) {
      day = profile == "real" ? int((i + rand()) * days / n) : int(i * days / n)
      while (k < day) {
        leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0
        if (d < ml[m] + (m == 2 && leap)) d++; else { d = 1; if (m < 12) m++; else { m = 1; y++ } }
        k++
      }
      if (profile == "real") { r = rand(); len = 10 + int(r * r * 51) }
      else len = 10 + int(rand() * 191)
      t = ""
      while (length(t) < len) t = t w[1 + int(rand() * nw)] " "
      t = substr(t, 1, len); sub(/ +$/, "", t)
      printf "%04d-%02d-%02d,%s,%d,%.2f\n", y, m, d, t, int(rand() * 100), rand() * 10000 - 500
    }
  }'
}

# The tables of a profile and size, made once into the cache.
data_dir() {  # data_dir PROFILE SIZE -> prints the directory
  local dir=$cache/$1-$2 n per t
  if [ ! -f "$dir/done" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    n=$(entries "$2"); per=$(( n / 5 ))
    for t in 3 4 5 6 7; do
      gen_csv "$1" "$per" "$t" > "$dir/in$t.csv"
      "$release/kvtable" make "$dir/in$t.db" "$dir/in$t.csv"
      rm "$dir/in$t.csv"
    done
    "$release/kvtable" make "$dir/language.db" examples/language.csv
    "$release/kvtable" make "$dir/xxovflow.db" examples/xxovflow.csv
    touch "$dir/done"
  fi
  echo "$dir"
}

# The specification table of a run: kind KIND, five data tables "in3".."in7".
spec_csv() {  # spec_csv KIND PROFILE
  local marks=",,,," fields="Count,Amount" digits=5 decimals=2 blank=Yes
  case $1 in
    month) marks="√,,," ;;
    spec) marks=",√,," ;;
    week) marks=",,√," ;;
    day) marks=",,,√" ;;
  esac
  [ "$2" = real ] && { fields="Count,"; digits=2; decimals=0; blank=; }
  head -n 1 examples/xxxkvent.csv  # the fields of every specification table
  for t in 1 2 3 4 5; do
    echo "$marks,Benchmark,Left,,,$blank,,,Single,English,,in,xxovflow,S,,Epson,,,,1,7,2,2,0,0,132,66,66,2,2,,,$digits,$decimals,Yes,N,Y,,,,,,,Right,$fields,2"
  done
}

# A run directory: links to the cached tables, its own specification table.
make_run() {  # make_run DIR DATA KIND PROFILE
  local run=$1 data=$2 t
  rm -rf "$run" && mkdir -p "$run"
  for t in 3 4 5 6 7; do ln "$data/in$t.db" "$run/in$t.db"; done
  ln "$data/language.db" "$run/language.db"
  spec_csv "$3" "$4" > "$run/spec.csv"
  "$release/kvtable" make "$run/xxxkvent.db" "$run/spec.csv"
}

# Times COMMAND... (run in directory DIR) in microseconds into $elapsed and
# its peak RSS (KB) into $rss.
timed() {  # timed DIR COMMAND...
  local dir=$1 t0 t1; shift
  t0=$EPOCHREALTIME
  (cd "$dir" && exec /usr/bin/time -f %M -o "$work/rss" "$@" > /dev/null)
  t1=$EPOCHREALTIME
  elapsed=$(( ${t1/./} - ${t0/./} ))
  rss=$(tail -n 1 "$work/rss")
}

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

median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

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
