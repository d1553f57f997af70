#!/usr/bin/env bash
# Benchmarks the release build (the bench preset) on generated exchanges of 264, 5,000 and 20,000
# stocks (two years of weekdays each). Per size it prints the input size, the median wall time of
# the tool with a date argument, the median ratio to `wc -l` over the same bytes (the previous
# year's file twice, the target year's once) run alternately with it, the peak resident memory,
# and whether the output is byte-identical to that of the plain reading (the plain preset).
#
#   bench/run.sh [RUNS]     (default 9 runs per size; data goes to $BENCH_DIR or /tmp)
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

now() { date +%s%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "build: $(grep -E '^CMAKE_CXX_FLAGS_RELEASE:' build-bench/CMakeCache.txt | cut -d= -f2) ($(c++ --version | head -1))"
printf '%8s %10s %10s %10s %10s %10s %s\n' stocks input_MB tool_s wc_s ratio peak_MB identical
for stocks in 264 5000 20000; do
  dir=$work/$stocks
  if [ ! -f "$dir/2026.PRN" ]; then
    mkdir -p "$dir"
    "$generator" "$stocks" 2026 "$dir"
  fi
  cd "$dir"
  date=$(tail -n 1 2026.PRN | cut -d, -f3)
  bytes=$(($(stat -c %s 2025.PRN) * 2 + $(stat -c %s 2026.PRN)))

  rm -f "$date"; "$plain" "$date" >plain.out && mv "$date" plain.report
  "$tool" "$date" >tool.out
  identical=no
  cmp -s plain.out tool.out && cmp -s plain.report "$date" && identical=yes

  wc -l 2025.PRN 2025.PRN 2026.PRN >/dev/null  # warm the page cache
  tools=() wcs=() ratios=() peak=0
  for ((i = 0; i < runs; i++)); do
    t0=$(now); wc -l 2025.PRN 2025.PRN 2026.PRN >/dev/null; t1=$(now)
    "$tool" "$date" >/dev/null; t2=$(now)
    wcs+=($(((t1 - t0) / 1000))) tools+=($(((t2 - t1) / 1000)))
    ratios+=("$(awk -v a=$((t2 - t1)) -v b=$((t1 - t0)) 'BEGIN { printf "%.3f", a / b }')")
  done
  for ((i = 0; i < 3; i++)); do
    kb=$( { /usr/bin/time -f %M "$tool" "$date" >/dev/null; } 2>&1 )
    ((kb > peak)) && peak=$kb
  done
  printf '%8d %10.1f %10.4f %10.4f %10.2f %10.1f %s\n' "$stocks" \
    "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" \
    "$(printf '%s\n' "${tools[@]}" | median | awk '{ print $1 / 1e6 }')" \
    "$(printf '%s\n' "${wcs[@]}" | median | awk '{ print $1 / 1e6 }')" \
    "$(printf '%s\n' "${ratios[@]}" | median)" \
    "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$identical"
  cd - >/dev/null
done
