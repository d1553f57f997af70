#!/usr/bin/env bash
# A fuzzing campaign: builds the libFuzzer targets (the fuzz preset) and runs each for HOURS on
# worker processes in parallel, all of a target's workers on one shared corpus that starts from
# fuzz/corpus/ (each takes up what the others find). A finding stops its worker only: the input
# is kept in the target's findings/ folder and a fresh worker goes on until the time is up. Then
# each target's corpus is merged and minimized back into fuzz/corpus/TARGET/ (-merge=1; named
# seeds are kept as they are), and a table gives per target the executions, the coverage of the
# new corpus and the findings.
#
#   fuzz/campaign.sh HOURS [TARGET[:WORKERS]...]
#
# Without targets, every target. FUZZ_PROCESSES caps the worker processes of the campaign (by
# default the machine's processors); they are shared out among the targets (the slow ones get
# more) unless TARGET:WORKERS gives a target's own number. FUZZ_NICE runs every process at that
# niceness (default 0). Everything is kept in build-fuzz/campaign/TIME/TARGET/: the workers'
# logs, the corpus, findings/ and merge.log; the targets' scratch files are in memory
# (/dev/shm) where the machine has it. SIGTERM to a target's fuzz_TARGET processes ends its
# workers early; the campaign then merges as usual. FUZZ_FROM=build-fuzz/campaign/TIME adds the
# corpora of an earlier campaign that did not get to its merge to the start.
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/targets.sh
[ $# -ge 1 ] || { sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2; }
hours=$1
shift
requests=("$@")
[ ${#requests[@]} -gt 0 ] || requests=("${fuzz_targets[@]}")
processes=${FUZZ_PROCESSES:-$(nproc)}
niceness=${FUZZ_NICE:-0}
seconds=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
[ "$seconds" -gt 0 ] || { echo "campaign.sh: HOURS must be more than 0" >&2; exit 2; }

# How much more a target's workers are worth than those of the fastest targets: the whole run,
# the range against its loop and the readings of quote files on threads run some hundred inputs
# a second.
weight_of() {
  case $1 in
    run | range | quote_file_threads) echo 3 ;;
    quote_file | stock_list) echo 2 ;;
    *) echo 1 ;;
  esac
}

# The targets and their workers: the given numbers, the rest of the processes shared out by
# weight, at least one each.
targets=() workers=() given=0 weights=0
for request in "${requests[@]}"; do
  target=${request%%:*}
  [ -f "fuzz/fuzz_$target.cc" ] || [ "$target" = quote_file_threads ] ||
    { echo "campaign.sh: no target $target" >&2; exit 2; }
  targets+=("$target")
  if [ "$request" != "$target" ]; then
    workers+=("${request#*:}")
    given=$((given + ${request#*:}))
  else
    workers+=(0)
    weights=$((weights + $(weight_of "$target")))
  fi
done
left=$((processes - given))
total=0
for i in "${!targets[@]}"; do
  if [ "${workers[$i]}" -eq 0 ]; then
    share=$((left * $(weight_of "${targets[$i]}") / weights))
    workers[i]=$((share > 0 ? share : 1))
  fi
  total=$((total + workers[i]))
done
[ "$total" -le "$processes" ] ||
  { echo "campaign.sh: $total workers, more than FUZZ_PROCESSES=$processes" >&2; exit 2; }

cmake --preset fuzz >/dev/null
nice -n "$niceness" cmake --build --preset fuzz -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
  >/dev/null

root=$PWD
campaign=$root/build-fuzz/campaign/$(date -u +%Y%m%d-%H%M%S)
scratch=$(fuzz_new_scratch)
trap 'rm -rf "$scratch"' EXIT
deadline=$((SECONDS + seconds))

# One worker: fuzzes until the deadline or until it is interrupted (SIGTERM), starting afresh
# after each finding (but not after one within seconds of the start, which the corpus itself
# holds).
work_on() {
  local target=$1 work=$2 n=$3 round=0 left start status
  export TMPDIR=$scratch/$target
  while left=$((deadline - SECONDS)) && [ "$left" -gt 0 ]; do
    round=$((round + 1))
    start=$SECONDS
    status=0
    # The workers take up each other's inputs every 10 s: rereading a corpus of thousands of
    # files every second (libFuzzer's default) costs a tenth of the whole run target's time.
    # shellcheck disable=SC2046
    (cd "$work" && exec nice -n "$niceness" "$work/fuzz_$target" -max_total_time="$left" \
      $(fuzz_flags "$target") -reload=10 -artifact_prefix="$work/findings/" "$work/corpus" \
      >"$work/worker$n.$round.log" 2>&1) || status=$?
    # 72: libFuzzer's status after an interruption.
    if [ "$status" -eq 0 ] || [ "$status" -eq 72 ]; then break; fi
    if [ $((SECONDS - start)) -lt 10 ]; then
      echo "fuzz_$target: worker $n stops on a finding at its start, see $work" >&2
      break
    fi
  done
}

echo "campaign $campaign: $hours h, $total workers at niceness $niceness"
pids=()
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  work=$campaign/$target
  mkdir -p "$work/corpus" "$work/findings" "$scratch/$target"
  # A copy of the binary, so that a build meanwhile does not change what the workers run.
  cp "build-fuzz/fuzz/fuzz_$target" "$work/"
  for dir in $(fuzz_seed_dirs "$target") ${FUZZ_FROM:+"$FUZZ_FROM/$target/corpus"}; do
    cp "$dir/"* "$work/corpus/" 2>/dev/null || true
  done
  echo "fuzz_$target: ${workers[$i]} workers from $(find "$work/corpus" -type f | wc -l) inputs"
  for ((n = 1; n <= workers[i]; n++)); do
    work_on "$target" "$work" "$n" &
    pids+=($!)
  done
done
wait "${pids[@]}" || true

# The executions of a worker's run: its final statistics, or its last status line when it had
# none.
executions_of() {
  local count
  count=$(sed -n 's/^stat::number_of_executed_units: *//p' "$1" | tail -n 1)
  [ -n "$count" ] || count=$(sed -n 's/^#\([0-9]*\).*/\1/p' "$1" | tail -n 1)
  echo "${count:-0}"
}

printf '\n%-20s %14s %8s %8s %8s %10s %s\n' target executions cov ft inputs bytes findings
for target in "${targets[@]}"; do
  work=$campaign/$target
  into=$root/fuzz/corpus/$target
  # Minimize: the named seeds, then the fewest inputs from the whole corpus that add coverage.
  merged=$work/merged
  mkdir -p "$merged"
  if [ -d "$into" ]; then
    find "$into" -maxdepth 1 -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' \
      -exec cp {} "$merged/" \;
  fi
  # shellcheck disable=SC2046
  (cd "$work" && TMPDIR=$scratch/$target nice -n "$niceness" "$work/fuzz_$target" -merge=1 \
    $(fuzz_flags "$target") -artifact_prefix="$work/findings/" "$merged" "$work/corpus" \
    >"$work/merge.log" 2>&1)
  max_len=$(fuzz_max_len "$target")
  find "$merged" -type f -size +"$max_len"c -delete
  rm -rf "$into"
  mv "$merged" "$into"
  # The coverage of the new corpus, with the seeds the target also starts from.
  seeds=()
  for dir in $(fuzz_seed_dirs "$target"); do seeds+=("$root/$dir"); done
  # shellcheck disable=SC2046
  inited=$(TMPDIR=$scratch/$target "$work/fuzz_$target" -runs=0 $(fuzz_flags "$target") \
    "${seeds[@]}" 2>&1 | grep -m 1 'INITED' || true)
  executions=0
  for log in "$work"/worker*.log; do executions=$((executions + $(executions_of "$log"))); done
  findings=$(find "$work/findings" -type f ! -name 'slow-unit-*' | wc -l)
  printf '%-20s %14d %8s %8s %8d %10d %d\n' "$target" "$executions" \
    "$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$inited")" \
    "$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$inited")" \
    "$(find "$into" -type f | wc -l)" "$(cat "$into"/* | wc -c)" "$findings"
done
echo "findings, logs and corpora in $campaign"
find "$campaign" -path '*/findings/*' -type f ! -name 'slow-unit-*' -printf '  %p\n'
