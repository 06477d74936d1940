#!/usr/bin/env bash
# Builds Kalvento, makes the example tables from examples/*.csv and
# generates the example calendar in out/example/.
set -eu
cd "$(dirname "$0")/.."
. scripts/deps.sh
# The build's progress goes to standard error; standard output is the calendar.
kv_build >&2
dir=out/example
rm -rf "$dir" && mkdir -p "$dir"
for csv in examples/*.csv; do
  name=$(basename "$csv" .csv)
  build/kvtable make "$dir/$name.db" "$csv"
done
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
