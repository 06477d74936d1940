#!/usr/bin/env bash
# Times a monthly, a daily and a weekly run over 5 data tables of N records
# each (default 20000) spread over 10 years, beside the floor: reading the
# same tables with "kvtable dump" plus copying the output files.
# Usage: bench/run.sh [RECORDS_PER_TABLE]
set -eu
cd "$(dirname "$0")/.."
n=${1:-20000}
[ -x build/kalvento ] || { echo "build first: bash scripts/test.sh" >&2; exit 1; }
dir=$(mktemp -d /tmp/kvbench.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT

# Data table t: N records in date order over 2015-2024, a text of 10 to 200
# characters and two numeric columns.
gen_table() {
  awk -v n="$n" -v seed="$1" 'BEGIN {
    srand(seed); print "Date:D,Text:A200,Count:S,Amount:$"
    split("31 28 31 30 31 30 31 31 30 31 30 31", ml, " ")
    words = "meeting call review lunch report travel budget plan visit check release"
    nw = split(words, w, " ")
    days = 3652; y = 2015; m = 1; d = 1; done = 0
    for (k = 0; k < days && done < n; k++) {
      want = int((k + 1) * n / days) - int(k * n / days)
      for (i = 0; i < want; i++) {
        len = 10 + int(rand() * 191); t = ""
        while (length(t) < len) t = t w[1 + int(rand() * nw)] " "
        t = substr(t, 1, len); sub(/ +$/, "", t)
        printf "%04d-%02d-%02d,%s,%d,%.2f\n", y, m, d, t, int(rand() * 100), rand() * 10000 - 500
        done++
      }
      leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0
      if (d < ml[m] + (m == 2 && leap)) d++; else { d = 1; if (m < 12) m++; else { m = 1; y++ } }
    }
  }'
}

mkrun() {  # mkrun DIR KIND-COLUMN
  local run=$1 kind=$2
  mkdir -p "$run"
  for t in 3 4 5 6 7; do cp "$dir/data/in$t.db" "$run/in$t.db"; done
  cp "$dir/data/language.db" "$dir/data/xxovflow.db" "$run/"
  local month="" day="" week=""
  [ "$kind" = month ] && month="√"
  [ "$kind" = day ] && day="√"
  [ "$kind" = week ] && week="√"
  {
    echo "Calendar-Month:A1,Calendar-Spec:A1,Calendar-Week:A1,Calendar-Day:A1,Title:A40,DateAlign:A6,WithMonth:A3,Msg:A3,BlankLine:A3,Holidays:A3,Net:A1,Border:A6,Language:A20,SDir:A80,Input:A20,Overflow:A20,Dest:A1,SetupString:A20,Printer:A12,FirstDOW:S,DaysPerWeek:S,Margin Top:S,Margin Bottom:S,Margin Left:S,Margin Right:S,PageWidth:S,TitleWidth:S,PageLength:S,BeginDate:D,EndDate:D,Digits:S,Decimals:S,Comma:A3,Negative:A1,USFormat:A1,LeadChar1:A2,TrailChar1:A2,LeadChar2:A2,TrailChar2:A2,LeadChar3:A2,TrailChar3:A2,AlignNum:A6,Field 2:A20,Field 3:A20,Indent:S,ColsPerDay:S"
    for t in 1 2 3 4 5; do
      echo "$month,,$week,$day,Benchmark,Left,,,Yes,,,Single,English,,in,xxovflow,S,,Epson,1,7,2,2,0,0,132,66,66,,,5,2,Yes,N,Y,,,,,,,Right,Count,Amount,2,2"
    done
  } > "$run/spec.csv"
  build/kvtable make "$run/xxxkvent.db" "$run/spec.csv"
}

measure() {  # measure LABEL COMMAND...: prints wall seconds and peak KB
  local label=$1; shift
  /usr/bin/time -f "%e %M" -o "$dir/time" "$@" >/dev/null
  read -r secs kb < "$dir/time"
  printf '%-28s %8.2f s %8d KB\n' "$label" "$secs" "$kb"
}

mkdir -p "$dir/data"
for t in 3 4 5 6 7; do gen_table "$t" > "$dir/data/in$t.csv"; build/kvtable make "$dir/data/in$t.db" "$dir/data/in$t.csv"; done
build/kvtable make "$dir/data/language.db" examples/language.csv
build/kvtable make "$dir/data/xxovflow.db" examples/xxovflow.csv

echo "5 tables x $n records, 10 years"
measure "floor: kvtable dump x5" bash -c "for t in 3 4 5 6 7; do build/kvtable dump $dir/data/in\$t.db; done"
for kind in month day week; do
  run="$dir/$kind"
  mkrun "$run" "$kind"
  measure "kalvento $kind" bash -c "cd $run && $PWD/build/kalvento C NONE mono ascii 4"
  [ -f "$run/xxxxkve.sc" ] && { echo "run failed: $(cat "$run/xxxxkve.sc")"; exit 1; }
  measure "floor: cat output files" bash -c "cat $run/xxkvent1.sc $run/xxkvent2.sc"
  echo "  calendar file: $(wc -l < "$run/xxkvent1.sc") lines, overflow records: $(build/kvtable dump "$run/xxovflow.db" | tail -n +2 | wc -l)"
done
