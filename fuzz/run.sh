#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (the fuzz preset) and runs each for SECONDS (default 30)
# on a copy of its corpus in fuzz/corpus/. Exits non-zero on the first finding; the input that
# caused it is left as crash-* (or leak-*, timeout-*, oom-*) in the target's work folder, to be
# turned into a regression test and a seed. fuzz/campaign.sh runs them for hours.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/targets.sh
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${fuzz_targets[@]}")

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null

root=$PWD
scratch=$(fuzz_new_scratch)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
for target in "${targets[@]}"; do
  work=$root/build-fuzz/work/$target
  mkdir -p "$work/corpus"
  for dir in $(fuzz_seed_dirs "$target"); do
    cp -n "$dir/"* "$work/corpus/" 2>/dev/null || true
  done
  echo "fuzz_$target: $seconds s"
  # shellcheck disable=SC2046
  (cd "$work" && "$root/build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" \
    $(fuzz_flags "$target") -artifact_prefix="$work/" "$work/corpus" 2>fuzz.log) || {
    tail -n 40 "$work/fuzz.log"
    echo "fuzz_$target: finding, see $work"
    exit 1
  }
  grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$work/fuzz.log" || true
done
