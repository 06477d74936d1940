#!/usr/bin/env bash
# Times the calendar browser on a calendar file of 1,000,000 lines of 132
# code-page-437 characters: opening it to the first screen beside "wc -l"
# of the same file (the floor), End, a jump to line 999,000, PgUp and Home,
# each from the key to its screen, and from the top a search (Ctrl-Z) for a
# text the file does not hold, from Enter to "*** Not Found ***", beside
# "grep -c -i" of the same text (its floor), in a pseudo-terminal of 80x25.
# The program is the Release build in build-release/ (built first,
# bench/release.sh).
# Usage: bench/browse.sh [LINES]   (KALVENTO=path times another build)
set -eu
cd "$(dirname "$0")/.."
n=${1:-1000000}
. bench/release.sh
prog=${KALVENTO:-$release/kalvento}
[ -x "$prog" ] || { echo "no program at $prog" >&2; exit 1; }
dir=$(mktemp -d /tmp/kvbrowse.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT

c++ -O2 -std=c++20 -o "$dir/ptydrive" bench/ptydrive.cc -lutil

# Line i: its number, then day-box text between vertical frame lines (B3h),
# cut to 132 characters; CR LF line ends as the program writes them.
LC_ALL=C awk -v n="$n" 'BEGIN {
  fill = ""
  while (length(fill) < 140) fill = fill "\263 Meeting with the budget group "
  for (i = 1; i <= n; i++) printf "%s\r\n", substr(sprintf("%07d ", i) fill, 1, 132)
}' > "$dir/xxkvent1.sc"
echo "calendar file: $n lines, $(wc -c < "$dir/xxkvent1.sc") bytes"
cat "$dir/xxkvent1.sc" > /dev/null  # in the page cache, as for wc -l
"$dir/ptydrive" "$prog" "$dir"
