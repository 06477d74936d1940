# Sourced by the benchmarks from the project's root after bench/release.sh:
# the generated cases (five data tables over ten years in a profile and a
# size, made once into $cache), their run directories, and the timing of a
# command and of an export against its floor. Uses $release, $cache and
# $work (and $prog and $pairs for an export).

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

# The floor of an export from run directory RUN: read the table files it
# reads, write BYTES bytes to a file beside them and sync it to disk.
export_floor() {  # export_floor RUN BYTES
  cat "$1"/in[3-7].db "$1/xxxkvent.db" "$1/language.db" > /dev/null
  dd if=/dev/zero of="$1/floor.out" bs=64K count="$2" iflag=count_bytes conv=fsync status=none
}

# Times the export of run directory RUN to its file FILE (call type P), in
# $pairs pairs with its floor (export_floor): the export's times (us) into
# $work/a, the floor's into $work/b, their ratios into $work/ratio, the
# export's peak RSS (KB) into $work/m, the file's size into $bytes. Ends the
# benchmark, naming the case WHAT, when the export fails.
time_export() {  # time_export RUN FILE WHAT
  local run=$1 file=$2 what=$3 p a b t0 t1
  : > "$work/a"; : > "$work/b"; : > "$work/ratio"; : > "$work/m"
  for ((p = 1; p <= pairs; p++)); do
    timed "$run" "$prog" P NONE mono ascii 4
    a=$elapsed; echo "$rss" >> "$work/m"
    if [ -f "$run/xxxxkve.sc" ] || [ ! -f "$run/$file" ]; then
      echo "the export failed ($what): $(cat "$run/xxxxkve.sc" 2>/dev/null)" >&2
      exit 1
    fi
    bytes=$(stat -c %s "$run/$file")
    t0=$EPOCHREALTIME
    export_floor "$run" "$bytes"
    t1=$EPOCHREALTIME
    b=$(( ${t1/./} - ${t0/./} ))
    echo "$a" >> "$work/a"; echo "$b" >> "$work/b"
    awk -v a="$a" -v b="$b" 'BEGIN { printf "%.4f\n", a / b }' >> "$work/ratio"
  done
}

# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
