#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (the fuzz preset) and runs each for SECONDS (default 30)
# on a copy of its seed corpus. Exits non-zero on the first finding; the input that caused it is
# left as crash-* or leak-* in the target's work folder, to be turned into a regression test.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(quote_file quote_file_threads stock_list price format run extended)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null

root=$PWD
for target in "${targets[@]}"; do
  work=$root/build-fuzz/work/$target
  mkdir -p "$work/corpus"
  # fuzz_quote_file_threads starts from the seeds of fuzz_quote_file.
  cp -n "$root/fuzz/corpus/${target%_threads}/"* "$work/corpus/" 2>/dev/null || true
  echo "fuzz_$target: $seconds s"
  (cd "$work" && "$root/build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=70000 \
    -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 "$work/corpus" 2>fuzz.log) || {
    tail -n 40 "$work/fuzz.log"
    echo "fuzz_$target: finding, see $work"
    exit 1
  }
  grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$work/fuzz.log" || true
done
