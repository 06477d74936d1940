#!/usr/bin/env bash
# Builds the two programs, makes the example tables from examples/*.csv and
# generates the example calendar in out/example/: monthly, or the kind
# named by the argument.
# Usage: scripts/example.sh [monthly|specified|weekly|day]
set -eu
cd "$(dirname "$0")/.."
case "${1:-monthly}" in
  monthly) kind=1 ;;
  specified) kind=2 ;;
  weekly) kind=3 ;;
  day) kind=4 ;;
  *) echo "usage: bash scripts/example.sh [monthly|specified|weekly|day]" >&2; exit 2 ;;
esac
. scripts/deps.sh
# Only the two programs the example runs are built (bash scripts/test.sh
# builds the rest). The build's progress goes to standard error; standard
# output is the calendar.
echo "Building kalvento and kvtable in build/ (the first build takes about a minute)" >&2
kv_build kalvento kvtable >&2
dir=out/example
rm -rf "$dir" && mkdir -p "$dir"
for csv in examples/*.csv; do
  name=$(basename "$csv" .csv)
  build/kvtable make "$dir/$name.db" "$csv"
done
# The first four fields of the specification table's first record are the
# kind check marks (Calendar-Month, -Spec, -Week, -Day): keep the one asked for.
if [ "$kind" != 1 ]; then
  awk -F, -v OFS=, -v kind="$kind" 'NR == 2 { for (i = 1; i <= 4; i++) $i = i == kind ? "√" : "" } { print }' \
    examples/xxxkvent.csv > "$dir/xxxkvent.csv"
  rm "$dir/xxxkvent.db"
  build/kvtable make "$dir/xxxkvent.db" "$dir/xxxkvent.csv"
  rm "$dir/xxxkvent.csv"
fi
# Run as the Paradox application would: call type C, the private directory
# as the current one, colour screen, ASCII sort order, and "4" so that the
# finished calendar is not opened in the browser.
(cd "$dir" && ../../build/kalvento C NONE Color ascii 4)
if [ -f "$dir/xxxxkve.sc" ]; then
  echo "The run failed: $(cat "$dir/xxxxkve.sc")" >&2
  exit 1
fi
iconv -f CP437 -t UTF-8 "$dir/xxkvent1.sc" | tr -d '\r'
echo
echo "Calendar file:  $dir/xxkvent1.sc"
echo "Print file:     $dir/xxkvent2.sc"
echo "Overflow table: $dir/xxovflow.db (read it with: build/kvtable dump $dir/xxovflow.db)"
