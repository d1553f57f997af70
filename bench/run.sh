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
#
# Columns: tool_s and noarg_s the median times with and without argument, wc_s and bare_s those
# of `wc -l` and of the bare read, ratio the tool's to `wc -l`, bare_ratio and noarg_ratio the
# runs' with and without argument to the bare read, extras_s and extras_ratio the run with
# --csv --chart and its ratio to the plain run.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
work=${BENCH_DIR:-/tmp}/stockscreen-bench
mkdir -p "$work"

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs" >/dev/null
cmake --preset plain >/dev/null
cmake --build --preset plain -j"$jobs" --target stockscreen >/dev/null
tool=$PWD/build-bench/stockscreen
plain=$PWD/build-plain/stockscreen
generator=$PWD/build-bench/bench/generate_exchange
bare=$PWD/build-bench/bench/bare_read

year=$(date +%Y)
previous=$((year - 1))

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
seconds() { median | awk '{ printf "%.4f", $1 / 1e6 }'; }

echo "build: $(grep -E '^CMAKE_CXX_FLAGS_RELEASE:' build-bench/CMakeCache.txt | cut -d= -f2) ($(c++ --version | head -1))"
printf '%8s %10s %10s %10s %10s %10s %9s %10s %10s %10s %11s %10s %12s\n' stocks input_MB tool_s \
  wc_s ratio peak_MB identical bare_s bare_ratio noarg_s noarg_ratio extras_s extras_ratio
for stocks in 264 5000 20000; do
  dir=$work/$stocks
  if [ ! -f "$dir/$year.PRN" ]; then
    mkdir -p "$dir"
    "$generator" "$stocks" "$year" "$dir"
  fi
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
