#!/usr/bin/env bash
# Benchmarks the release build (the bench preset) on generated exchanges of 264, 5,000 and 20,000
# stocks (two years of weekdays each, the second the clock's year, so that a run without argument
# finds its files). Per size it prints the input size, the median wall time of the tool with a
# date argument, the median ratio to `wc -l` over the previous year's file twice and the target
# year's once, the peak resident memory, and whether the output is byte-identical to that of the
# plain reading (the plain preset), with and without argument. Beside these: the median time of
# a bare read of the bytes a run must read (each year's file once, in read() calls of 256 KiB),
# and the median ratios to it of the runs with and without argument; and the median ratio of a
# run with --csv --chart (the report, the CSV file and the chart) to the plain run with the same
# date. Every ratio pairs one run with the one measured next to it.
#
#   bench/run.sh [RUNS]     (default 9 runs per size; data goes to $BENCH_DIR or /tmp)
#   bench/run.sh --cold [ROUNDS]   (root only; default 7 rounds)
#   bench/run.sh --range [--cold] [ROUNDS]   (default 5 rounds; --cold root only)
#
# The cold mode times four runs over the 20,000-stock exchange, each after the page cache is
# dropped, in rounds whose order turns round every other round: a single-thread bare read of
# both quote files, a 12-thread bare read (each file in 6 parts at once), the tool with the
# last date, and the same on one processor (taskset -c 0). It prints every round, then per run
# the median and range in milliseconds and the median of each round's ratio to the
# single-thread bare read; then the same four runs with the page cache warm.
#
# The range mode times, over the 20,000-stock exchange, a range of the last 60 trading days of
# the clock's year (`stockscreen --from FIRST LAST`) against the loop of the 60 runs of each day
# alone (`stockscreen DAY`), in pairs whose order turns round every other round. Each side runs
# in a fresh folder holding hard links to the three inputs, made before the timing, so that both
# write the same reports. Per round it prints range_s and loop_s, the two times in seconds, their
# ratio, range_cpu_s, loop_cpu_s and cpu_ratio, the same of their processor time (user and
# system, every thread), and identical: whether both folders end with the same files byte for byte beside the
# range's follow-up file FIRST-LAST.csv, which must be there, and the range's console is the
# loop's followed by the line announcing that file. Then the medians, the range of the ratios
# and whether the median ratios are at most $loopTarget.
#
# In the same rounds it times the range of the whole year (`--from YYYY0101 YYYY1231`, every
# trading day of the year) against its I/O floor: both quote files read once on one thread
# (bare_read), then the range's files (every day's report and the follow-up file) written by
# write_floor with the sizes the range's last run gave them, each as a new temporary file that
# is fsynced and renamed into place, and the folder fsynced once. The order of the pair turns
# round with the others'. Per round it prints range_s and floor_s, the two wall times, their
# ratio, range_cpu_s, the range's processor time, peak_MB, its peak resident memory, files, how
# many of its files it wrote, and same_sizes, whether the floor's folder ends with the range's
# files at their sizes. Then the medians, the range of the ratios, whether the median ratio is
# at most $floorTarget and whether the peak memory stayed under $peakTargetMB MB in every round.
#
# In the same rounds too, the range of the whole year with --picks, every day's ranked stocks
# followed to the horizons in FIRST-LAST-picks.csv: per round picks_s and range_s, its wall time
# and the year's range's without it, their ratio and peak_MB, its peak resident memory; then
# whether the median ratio is at most $picksTarget and the peak memory stayed under
# $picksPeakTargetMB MB in every round.
#
# Last, one more run of the range of the whole year with wall_s and per_day_ms, its wall time
# and time per day, peak_MB, its peak resident memory, under_64, whether that is under 64 MB,
# and followup, whether it wrote its follow-up file. With --cold the page cache is dropped
# before each side of a pair and before the year's last run. The folders are removed at the
# end unless a round was not identical, a floor's files were not the range's, or the year's
# last run wrote no follow-up file.
#
# Columns: tool_s and noarg_s the median times with and without argument, wc_s and bare_s those
# of `wc -l` and of the bare read, ratio the tool's to `wc -l`, bare_ratio and noarg_ratio the
# runs' with and without argument to the bare read, extras_s and extras_ratio the run with
# --csv --chart and its ratio to the plain run.
set -euo pipefail
cd "$(dirname "$0")/.."
# The targets of the range mode: the median ratios of the range of 60 days to the loop of its
# days (of wall time and of processor time), the median ratio of the year's range to its I/O
# floor, and the peak resident memory of the year's range in MB.
loopTarget=0.1
floorTarget=1.5
peakTargetMB=64
# The targets of --picks on the year's range: the median ratio to the range without it, and
# its peak resident memory in MB.
picksTarget=1.3
picksPeakTargetMB=128
cold=no
range=no
while [ "${1:-}" = --cold ] || [ "${1:-}" = --range ]; do
  [ "$1" = --cold ] && cold=yes
  [ "$1" = --range ] && range=yes
  shift
done
if [ "$cold" = yes ] && [ "$(id -u)" -ne 0 ]; then
  echo "bench/run.sh --cold drops the page cache, which only root may: run it as root" >&2
  exit 1
fi
runs=${1:-9}
[ "$cold" = yes ] && runs=${1:-7}
[ "$range" = yes ] && runs=${1:-5}
work=${BENCH_DIR:-/tmp}/stockscreen-bench
mkdir -p "$work"

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs" >/dev/null
if [ "$cold" = no ] && [ "$range" = no ]; then
  cmake --preset plain >/dev/null
  cmake --build --preset plain -j"$jobs" --target stockscreen >/dev/null
fi
tool=$PWD/build-bench/stockscreen
plain=$PWD/build-plain/stockscreen
generator=$PWD/build-bench/bench/generate_exchange
bare=$PWD/build-bench/bench/bare_read
writer=$PWD/build-bench/bench/write_floor

year=$(date +%Y)
previous=$((year - 1))

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
seconds() { median | awk '{ printf "%.4f", $1 / 1e6 }'; }
dropCache() { sync; echo 3 >/proc/sys/vm/drop_caches; }
atMost() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "yes" : "no" }'; }

# The exchange of $1 stocks in $work/$1, generated unless it is there.
generated() {
  local dir=$work/$1
  if [ ! -f "$dir/$year.PRN" ]; then
    mkdir -p "$dir"
    "$generator" "$1" "$year" "$dir"
  fi
}

# One cold-cache round, or a warm one: the four runs in the order given, each after the page
# cache is dropped when cold, printed as milliseconds in the order bare, 12-thread bare, tool,
# tool on one processor.
coldRound() {
  local cache=$1 i ms=() order=(0 1 2 3)
  shift
  (($# > 0)) && order=("$@")
  for i in "${order[@]}"; do
    [ "$cache" = cold ] && dropCache
    local t0=${EPOCHREALTIME/./}
    case $i in
      0) "$bare" "$previous.PRN" "$year.PRN" ;;
      1) "$bare" --parts 6 "$previous.PRN" "$year.PRN" ;;
      2) "$tool" "$date" >/dev/null ;;
      3) taskset -c 0 "$tool" "$date" >/dev/null ;;
    esac
    local t1=${EPOCHREALTIME/./}
    ms[i]=$(((t1 - t0) / 1000))
  done
  echo "${ms[@]}"
}

# The cold mode: rounds of the four runs, then their medians, ranges and ratios.
coldMode() {
  local dir=$work/20000
  generated 20000
  cd "$dir"
  date=$(tail -n 1 "$year.PRN" | cut -d, -f3)
  local names=("bare read, 1 thread" "bare read, 12 threads" "stockscreen $date" \
    "taskset -c 0 stockscreen $date")
  local cache
  for cache in cold warm; do
    local rounds=() i
    [ "$cache" = warm ] && coldRound warm >/dev/null
    echo "$cache page cache, $runs rounds (ms: bare, bare12, tool, tool on one processor):"
    for ((i = 0; i < runs; i++)); do
      if ((i % 2 == 0)); then
        rounds+=("$(coldRound "$cache")")
      else
        rounds+=("$(coldRound "$cache" 3 2 1 0)")
      fi
      echo "  ${rounds[-1]}"
    done
    printf '  %-34s %8s %12s %14s\n' run median_ms range_ms ratio_to_bare
    local column
    for column in 0 1 2 3; do
      local values ratios
      values=$(printf '%s\n' "${rounds[@]}" | awk -v c=$((column + 1)) '{ print $c }')
      ratios=$(printf '%s\n' "${rounds[@]}" |
        awk -v c=$((column + 1)) '{ printf "%.3f\n", $c / $1 }')
      local range="$(sort -g <<<"$values" | head -1)-$(sort -g <<<"$values" | tail -1)"
      printf '  %-34s %8s %12s %14s\n' "${names[column]}" "$(median <<<"$values")" "$range" \
        "$(median <<<"$ratios")"
    done
    printf '  %-34s %8s %12s %14s\n' "tool / tool on one processor" "" "" \
      "$(printf '%s\n' "${rounds[@]}" | awk '{ printf "%.3f\n", $3 / $4 }' | median)"
  done
}

# A fresh folder $1 holding the three inputs of the 20,000-stock exchange, as hard links where
# the file system allows them and as copies elsewhere.
freshFolder() {
  local name
  rm -rf "$1"
  mkdir -p "$1"
  for name in "$previous.PRN" "$year.PRN" AANDELEN.LST; do
    ln "$work/20000/$name" "$1/$name" 2>/dev/null || cp "$work/20000/$name" "$1/$name"
  done
}

# One side of a round of the range mode, in its own folder, its console in the file beside the
# folder: the range of $days, the loop of their runs alone, the range of the whole year (its
# peak resident memory in KB in the file $wholeDir.kb), or the year's I/O floor (both quote
# files read once on one thread, then the files of $floorFiles written). Prints its wall time
# and its processor time (user and system, of every thread) in microseconds. It runs in a
# subshell of its own, whose children are the side's runs alone.
rangeSide() {
  local day t0
  [ "$cold" = yes ] && dropCache
  case $1 in
    range)
      cd "$rangeDir"
      t0=${EPOCHREALTIME/./}
      "$tool" --from "${days[0]}" "${days[-1]}" >"$rangeDir.out"
      ;;
    loop)
      cd "$loopDir"
      t0=${EPOCHREALTIME/./}
      for day in "${days[@]}"; do "$tool" "$day"; done >"$loopDir.out"
      ;;
    year)
      cd "$wholeDir"
      t0=${EPOCHREALTIME/./}
      /usr/bin/time -f %M -o "$wholeDir.kb" "$tool" --from "${year}0101" "${year}1231" \
        >"$wholeDir.out"
      ;;
    picks)
      cd "$picksDir"
      t0=${EPOCHREALTIME/./}
      /usr/bin/time -f %M -o "$picksDir.kb" "$tool" --picks --from "${year}0101" "${year}1231" \
        >"$picksDir.out"
      ;;
    floor)
      cd "$floorDir"
      t0=${EPOCHREALTIME/./}
      "$bare" "$previous.PRN" "$year.PRN"
      "$writer" . "${floorFiles[@]}"
      ;;
  esac
  local t1=${EPOCHREALTIME/./}
  # `times` in this shell itself (in a pipe it would run in a child, which has no children).
  times >"$work/range/times"
  echo "$((t1 - t0)) $(tail -1 "$work/range/times" | awk '{
    n = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); n += p[1] * 60 + p[2] }
    printf "%d", n * 1e6 }')"
}

# The names of the files in folder $1, one a line.
namesIn() { (cd "$1" && printf '%s\n' *); }

# The files of the year's range that are in folder $1, the report of every trading day and the
# follow-up file, each as its name and its size in bytes on lines of their own.
yearFiles() {
  local name
  for name in "${yearDays[@]}" "${yearDays[0]}-${yearDays[-1]}.csv"; do
    if [ -f "$1/$name" ]; then
      printf '%s\n%s\n' "$name" "$(stat -c %s "$1/$name")"
    fi
  done
}

# Whether the range left what the loop left: the same files byte for byte beside the follow-up
# file, which must be there, and the loop's console followed by the line announcing that file
# and the range's summary of its days, every one with its report, with the console's CR LF.
# Prints yes, or no with the reason on stderr.
rangeIsLoop() {
  local followup="${days[0]}-${days[-1]}.csv" name
  if [ ! -f "$rangeDir/$followup" ]; then
    echo "the range wrote no $followup" >&2
  elif ! cmp -s "$rangeDir.out" \
    <(cat "$loopDir.out"; printf 'File %s is being created\r\n' "$followup"
      printf 'Range %s to %s: trading days %s, reports written %s\r\n' \
        "${days[0]}" "${days[-1]}" "${#days[@]}" "${#days[@]}"); then
    echo "the range's console is not the loop's followed by the follow-up file's line" >&2
  elif [ "$(namesIn "$loopDir")" != "$(namesIn "$rangeDir" | grep -vxF "$followup")" ]; then
    echo "the range's folder holds other files than the loop's" >&2
  else
    for name in $(namesIn "$loopDir"); do
      cmp -s "$loopDir/$name" "$rangeDir/$name" || { echo "$name differs" >&2; echo no; return; }
    done
    echo yes
    return
  fi
  echo no
}

# The range mode: rounds of the range of 60 days and the loop of its days, and in the same rounds
# the range of the whole year and its I/O floor; then the range of the whole year once more.
rangeMode() {
  generated 20000
  local yearDays all=yes yearAll=yes
  mapfile -t yearDays < <(grep -a '^AEX,' "$work/20000/$year.PRN" | cut -d, -f3 |
    grep -x "${year}[0-9]\{4\}" | sort -u)
  days=("${yearDays[@]: -60}")
  rangeDir=$work/range/range loopDir=$work/range/loop
  wholeDir=$work/range/whole floorDir=$work/range/floor picksDir=$work/range/picks
  echo "range of ${#days[@]} trading days ${days[0]}-${days[-1]} against the loop of its days," \
    "20,000 stocks, $runs rounds, $([ "$cold" = yes ] && echo cold || echo warm) page cache:"
  [ "$cold" = no ] && cat "$work/20000/"{"$previous.PRN","$year.PRN",AANDELEN.LST} >/dev/null
  printf '  %5s %10s %10s %8s %10s %10s %9s %9s\n' round range_s loop_s ratio range_cpu_s \
    loop_cpu_s cpu_ratio identical
  local i rangeTimes loopTimes rangeUs loopUs rangeCpu loopCpu identical
  local ranges=() loops=() ratios=() rangeCpus=() loopCpus=() cpuRatios=()
  local yearTimes floorTimes yearUs yearCpu floorUs kb files sameSizes
  local years=() floors=() floorRatios=() yearCpus=() peaks=() floorRows=()
  local picksTimes picksUs picks=() picksRatios=() picksPeaks=() picksRows=()
  floorFiles=()
  for ((i = 0; i < runs; i++)); do
    freshFolder "$rangeDir"
    freshFolder "$loopDir"
    freshFolder "$wholeDir"
    freshFolder "$floorDir"
    freshFolder "$picksDir"
    # The floor writes the files of the year's range with the sizes of its last run.
    if ((i % 2 == 0)); then
      rangeTimes=$(rangeSide range) loopTimes=$(rangeSide loop) yearTimes=$(rangeSide year)
      picksTimes=$(rangeSide picks)
      mapfile -t floorFiles < <(yearFiles "$wholeDir")
      floorTimes=$(rangeSide floor)
    else
      picksTimes=$(rangeSide picks)
      floorTimes=$(rangeSide floor) yearTimes=$(rangeSide year) loopTimes=$(rangeSide loop)
      rangeTimes=$(rangeSide range)
      mapfile -t floorFiles < <(yearFiles "$wholeDir")
    fi
    read -r yearUs yearCpu <<<"$yearTimes"
    read -r floorUs _ <<<"$floorTimes"
    read -r picksUs _ <<<"$picksTimes"
    picks+=("$picksUs") picksRatios+=("$(ratio "$picksUs" "$yearUs")")
    picksPeaks+=("$(tail -1 "$picksDir.kb")")
    picksRows+=("$(printf '  %5d %10s %10s %8s %8.1f' $((i + 1)) "$(seconds <<<"$picksUs")" \
      "$(seconds <<<"$yearUs")" "${picksRatios[-1]}" "$(ratio "${picksPeaks[-1]}" 1024)")")
    kb=$(tail -1 "$wholeDir.kb")
    files=$((${#floorFiles[@]} / 2))
    sameSizes=no
    [ "$(yearFiles "$floorDir")" = "$(printf '%s\n' "${floorFiles[@]}")" ] && sameSizes=yes
    [ "$sameSizes" = yes ] && ((files == ${#yearDays[@]} + 1)) || yearAll=no
    years+=("$yearUs") floors+=("$floorUs") floorRatios+=("$(ratio "$yearUs" "$floorUs")")
    yearCpus+=("$yearCpu") peaks+=("$kb")
    floorRows+=("$(printf '  %5d %10s %10s %8s %11s %8.1f %6d %10s' $((i + 1)) \
      "$(seconds <<<"$yearUs")" "$(seconds <<<"$floorUs")" "${floorRatios[-1]}" \
      "$(seconds <<<"$yearCpu")" "$(ratio "$kb" 1024)" "$files" "$sameSizes")")
    read -r rangeUs rangeCpu <<<"$rangeTimes"
    read -r loopUs loopCpu <<<"$loopTimes"
    identical=$(rangeIsLoop)
    [ "$identical" = yes ] || all=no
    ranges+=("$rangeUs") loops+=("$loopUs") ratios+=("$(ratio "$rangeUs" "$loopUs")")
    rangeCpus+=("$rangeCpu") loopCpus+=("$loopCpu")
    cpuRatios+=("$(ratio "$rangeCpu" "$loopCpu")")
    printf '  %5d %10s %10s %8s %10s %10s %9s %9s\n' $((i + 1)) "$(seconds <<<"$rangeUs")" \
      "$(seconds <<<"$loopUs")" "${ratios[-1]}" "$(seconds <<<"$rangeCpu")" \
      "$(seconds <<<"$loopCpu")" "${cpuRatios[-1]}" "$identical"
  done
  local ratioMedian cpuMedian
  ratioMedian=$(printf '%s\n' "${ratios[@]}" | median)
  cpuMedian=$(printf '%s\n' "${cpuRatios[@]}" | median)
  printf '  %5s %10s %10s %8s %10s %10s %9s %9s\n' median \
    "$(printf '%s\n' "${ranges[@]}" | seconds)" "$(printf '%s\n' "${loops[@]}" | seconds)" \
    "$ratioMedian" "$(printf '%s\n' "${rangeCpus[@]}" | seconds)" \
    "$(printf '%s\n' "${loopCpus[@]}" | seconds)" "$cpuMedian" "$all"
  echo "  ratios $(printf '%s\n' "${ratios[@]}" | sort -g | head -1)-$(printf '%s\n' \
    "${ratios[@]}" | sort -g | tail -1); median ratio at most $loopTarget:" \
    "$(atMost "$ratioMedian" "$loopTarget"); median processor time ratio at most $loopTarget:" \
    "$(atMost "$cpuMedian" "$loopTarget")"

  local floorMedian peakMax bytes
  floorMedian=$(printf '%s\n' "${floorRatios[@]}" | median)
  peakMax=$(printf '%s\n' "${peaks[@]}" | sort -g | tail -1)
  bytes=$(printf '%s\n' "${floorFiles[@]}" | awk 'NR % 2 == 0 { n += $1 } END { print n + 0 }')
  echo "range of the whole year ${year}0101-${year}1231, ${#yearDays[@]} trading days, against" \
    "its I/O floor in the same rounds:"
  echo "  floor: both quote files read once on one thread, then the range's $files files" \
    "($(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB) written with their sizes," \
    "each fsynced and renamed into place, and the folder fsynced once"
  printf '  %5s %10s %10s %8s %11s %8s %6s %10s\n' round range_s floor_s ratio range_cpu_s \
    peak_MB files same_sizes
  printf '%s\n' "${floorRows[@]}"
  printf '  %5s %10s %10s %8s %11s %8.1f %6s %10s\n' median \
    "$(printf '%s\n' "${years[@]}" | seconds)" "$(printf '%s\n' "${floors[@]}" | seconds)" \
    "$floorMedian" "$(printf '%s\n' "${yearCpus[@]}" | seconds)" \
    "$(ratio "$(printf '%s\n' "${peaks[@]}" | median)" 1024)" "" "$yearAll"
  echo "  ratios $(printf '%s\n' "${floorRatios[@]}" | sort -g | head -1)-$(printf '%s\n' \
    "${floorRatios[@]}" | sort -g | tail -1); median ratio at most $floorTarget:" \
    "$(atMost "$floorMedian" "$floorTarget"); peak memory under $peakTargetMB MB in every" \
    "round: $( ((peakMax < peakTargetMB * 1024)) && echo yes || echo no)"

  local picksMedian picksPeakMax
  picksMedian=$(printf '%s\n' "${picksRatios[@]}" | median)
  picksPeakMax=$(printf '%s\n' "${picksPeaks[@]}" | sort -g | tail -1)
  echo "range of the whole year with --picks (FIRST-LAST-picks.csv, every day's ranked stocks" \
    "at the horizons) against the same range without it, in the same rounds:"
  printf '  %5s %10s %10s %8s %8s\n' round picks_s range_s ratio peak_MB
  printf '%s\n' "${picksRows[@]}"
  echo "  median ratio at most $picksTarget: $(atMost "$picksMedian" "$picksTarget"); peak memory" \
    "under $picksPeakTargetMB MB in every round:" \
    "$( ((picksPeakMax < picksPeakTargetMB * 1024)) && echo yes || echo no)"

  local yearDir=$work/range/year
  freshFolder "$yearDir"
  cd "$yearDir"
  [ "$cold" = yes ] && dropCache
  local t0=${EPOCHREALTIME/./}
  kb=$( { /usr/bin/time -f %M "$tool" --from "${year}0101" "${year}1231" >"$yearDir.out"; } 2>&1 )
  local t1=${EPOCHREALTIME/./}
  cd - >/dev/null
  local followup=no
  [ -f "$yearDir/${yearDays[0]}-${yearDays[-1]}.csv" ] && followup=yes
  echo "range of the whole year ${year}0101-${year}1231, ${#yearDays[@]} trading days:"
  printf '  %10s %10s %10s %8s %8s\n' wall_s per_day_ms peak_MB "under_$peakTargetMB" followup
  printf '  %10.3f %10.1f %10.1f %8s %8s\n' "$(ratio $((t1 - t0)) 1e6)" \
    "$(ratio $((t1 - t0)) $((${#yearDays[@]} * 1000)))" "$(ratio "$kb" 1024)" \
    "$( ((kb < peakTargetMB * 1024)) && echo yes || echo no)" "$followup"
  [ "$followup" = yes ] || all=no
  if [ "$all" = yes ] && [ "$yearAll" = yes ]; then
    rm -rf "$work/range"
  else
    echo "the folders and consoles of the last round and the year are kept in $work/range" >&2
  fi
}

if [ "$range" = yes ]; then
  rangeMode
  exit 0
fi
if [ "$cold" = yes ]; then
  coldMode
  exit 0
fi

echo "build: $(grep -E '^CMAKE_CXX_FLAGS_RELEASE:' build-bench/CMakeCache.txt | cut -d= -f2) ($(c++ --version | head -1))"
printf '%8s %10s %10s %10s %10s %10s %9s %10s %10s %10s %11s %10s %12s\n' stocks input_MB tool_s \
  wc_s ratio peak_MB identical bare_s bare_ratio noarg_s noarg_ratio extras_s extras_ratio
for stocks in 264 5000 20000; do
  dir=$work/$stocks
  generated "$stocks"
  cd "$dir"
  date=$(tail -n 1 "$year.PRN" | cut -d, -f3)
  bytes=$(($(stat -c %s "$previous.PRN") * 2 + $(stat -c %s "$year.PRN")))

  identical=yes
  for args in "$date" ""; do
    rm -f "$date"; "$plain" $args >plain.out && mv "$date" plain.report
    "$tool" $args >tool.out
    cmp -s plain.out tool.out && cmp -s plain.report "$date" || identical=no
  done

  wc -l "$previous.PRN" "$previous.PRN" "$year.PRN" >/dev/null  # warm the page cache
  tools=() noargs=() wcs=() bares=() ratios=() bareRatios=() noargRatios=() peak=0
  extras=() extrasRatios=()
  # The times are taken in microseconds from the shell itself, which starts no process for them.
  for ((i = 0; i < runs; i++)); do
    t0=${EPOCHREALTIME/./}; wc -l "$previous.PRN" "$previous.PRN" "$year.PRN" >/dev/null
    t1=${EPOCHREALTIME/./}; "$bare" "$previous.PRN" "$year.PRN"
    t2=${EPOCHREALTIME/./}; "$tool" "$date" >/dev/null
    t3=${EPOCHREALTIME/./}; "$bare" "$previous.PRN" "$year.PRN"
    t4=${EPOCHREALTIME/./}; "$tool" >/dev/null
    t5=${EPOCHREALTIME/./}; "$tool" --csv --chart "$date" >/dev/null
    t6=${EPOCHREALTIME/./}
    wcs+=($((t1 - t0))) bares+=($((t2 - t1))) tools+=($((t3 - t2))) noargs+=($((t5 - t4)))
    ratios+=("$(ratio $((t3 - t2)) $((t1 - t0)))")
    bareRatios+=("$(ratio $((t3 - t2)) $((t2 - t1)))")
    noargRatios+=("$(ratio $((t5 - t4)) $((t4 - t3)))")
    extras+=($((t6 - t5)))
    extrasRatios+=("$(ratio $((t6 - t5)) $((t3 - t2)))")
  done
  for args in "$date" ""; do
    for ((i = 0; i < 3; i++)); do
      kb=$( { /usr/bin/time -f %M "$tool" $args >/dev/null; } 2>&1 )
      ((kb > peak)) && peak=$kb
    done
  done
  printf '%8d %10.1f %10s %10s %10s %10.1f %9s %10s %10s %10s %11s %10s %12s\n' "$stocks" \
    "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" \
    "$(printf '%s\n' "${tools[@]}" | seconds)" "$(printf '%s\n' "${wcs[@]}" | seconds)" \
    "$(printf '%s\n' "${ratios[@]}" | median)" \
    "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$identical" \
    "$(printf '%s\n' "${bares[@]}" | seconds)" \
    "$(printf '%s\n' "${bareRatios[@]}" | median)" "$(printf '%s\n' "${noargs[@]}" | seconds)" \
    "$(printf '%s\n' "${noargRatios[@]}" | median)" "$(printf '%s\n' "${extras[@]}" | seconds)" \
    "$(printf '%s\n' "${extrasRatios[@]}" | median)"
  cd - >/dev/null
done
