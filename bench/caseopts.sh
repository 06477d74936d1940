# Sourced by the benchmarks of the generated cases (run.sh, ics.sh,
# html.sh) from the project's root, once they have set their defaults of
# `sizes`, `profiles`, `pairs` and, where they have kinds, `kinds`: reads
# the options -s SIZES, -p PROFILES, -n PAIRS and, where there are kinds,
# -k KINDS (a wrong one prints the script's usage, from "# Usage" to the
# line that starts with "# $usage_end", KALVENTO by default); builds the
# Release build (release.sh); sets $prog, the program timed, and $cache,
# the generated tables kept between runs.
while getopts "s:p:n:${kinds+k:}" opt; do
  case $opt in
    s) sizes=$OPTARG ;;
    k) kinds=$OPTARG ;;
    p) profiles=$OPTARG ;;
    n) pairs=$OPTARG ;;
    *) sed -n "/^# Usage/,/^# ${usage_end:-KALVENTO}/p" "$0" >&2; exit 2 ;;
  esac
done
. bench/release.sh
prog=${KALVENTO:-$release/kalvento}
[ -x "$prog" ] || { echo "no program at $prog" >&2; exit 1; }
[ "$pairs" -ge 1 ] || { echo "PAIRS must be at least 1" >&2; exit 2; }
cache=$release/bench-data
mkdir -p "$cache"
