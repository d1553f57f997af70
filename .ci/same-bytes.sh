#!/usr/bin/env bash
# The byte comparison of the Windows and the cross stages: runs the x86-64 Linux build (build/)
# and another build side by side on the example exchange and on generated ones, each run in its
# own copy of the case's files (holes of sparse files kept), and fails unless every run ends with
# 0 within its time limit, prints nothing on standard error, and both builds print the same
# console bytes and leave the same files, the CSV file and the chart included.
#
#   .ci/same-bytes.sh [--large-file] [--own-error-numbers] NAME TOOL [ARG...]
#
# NAME names the other build; its cases run in build-NAME/same-bytes/, where a case that fails
# is kept. TOOL ARG... starts its tool (an absolute path, or a command with one). --large-file
# adds a sparse quote file past 4 GiB with real lines before and after 2^32; --own-error-numbers
# lets the SYS error number of a failed deletion be the other platform's own (Windows).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

largeFile=no
ownErrorNumbers=no
while [ $# -gt 0 ]; do
  case $1 in
    --large-file) largeFile=yes ;;
    --own-error-numbers) ownErrorNumbers=yes ;;
    *) break ;;
  esac
  shift
done
usage="usage: .ci/same-bytes.sh [--large-file] [--own-error-numbers] NAME TOOL [ARG...]"
name=${1:?$usage}
shift
[ $# -gt 0 ] || {
  echo "$usage" >&2
  exit 2
}
other=("$@")

if [ ! -x build/stockscreen ] || [ ! -x build/bench/generate_exchange ]; then
  cmake --preset default
  cmake --build --preset default --target stockscreen generate_exchange
fi
linux=$root/build/stockscreen
generator=$root/build/bench/generate_exchange
work=$root/build-$name/same-bytes
rm -rf "$work"
mkdir -p "$work"
failures=0

# The longest a run may take before it counts as hung: the large file's runs read 4 GiB.
limit=120
largeLimit=300

# startFrom CASE FOLDER: the files that case CASE starts from.
startFrom() {
  mkdir -p "$work/$1"
  cp -r --sparse=always "$2" "$work/$1/start"
}

# runIn DIR BUILD SECONDS TOOL [ARG...]: runs one build in its own copy of the case's files and
# keeps its console bytes, standard error and exit status (124 after SECONDS) beside them.
runIn() {
  local dir=$1 build=$2 seconds=$3
  shift 3
  cp -r --sparse=always "$dir/start" "$dir/$build"
  local status=0
  (cd "$dir/$build" && exec timeout -k 10 "$seconds" "$@" </dev/null >"../$build.out" \
    2>"../$build.err") || status=$?
  echo "$status" >"$dir/$build.status"
}

# consoleDiffers CASE: whether the two builds' console bytes differ (beyond the SYS error number
# where that is the other platform's own).
consoleDiffers() {
  local dir=$work/$1
  cmp -s "$dir/x86-64-linux.out" "$dir/$name.out" && return 1
  [ "$ownErrorNumbers" = yes ] || return 0
  ! cmp -s <(sed -E 's/SYS[0-9]{4}/SYS..../' "$dir/x86-64-linux.out") \
    <(sed -E 's/SYS[0-9]{4}/SYS..../' "$dir/$name.out")
}

# same CASE SECONDS [ARG...]: runs both builds with ARG... on copies of case CASE's files and
# compares how they end, their console bytes and the files they leave.
same() {
  local case=$1 dir=$work/$1 seconds=$2 build status
  shift 2
  runIn "$dir" x86-64-linux "$seconds" "$linux" "$@"
  runIn "$dir" "$name" "$seconds" "${other[@]}" "$@"
  for build in x86-64-linux "$name"; do
    status=$(cat "$dir/$build.status")
    [ "$status" = 0 ] && [ ! -s "$dir/$build.err" ] && continue
    if [ "$status" = 124 ]; then
      echo "FAILED     $case: the $build build did not end within $seconds s"
    else
      echo "FAILED     $case: the $build build ended with $status, on standard error:"
      head -c 2000 "$dir/$build.err"
    fi
    failures=$((failures + 1))
    return 0
  done
  if ! diff -r "$dir/x86-64-linux" "$dir/$name" >"$dir/files.diff"; then
    echo "DIFFERENT  $case: files (see $dir/files.diff)"
    failures=$((failures + 1))
  elif consoleDiffers "$case"; then
    echo "DIFFERENT  $case: console output (see $dir/x86-64-linux.out and $dir/$name.out)"
    diff <(od -c "$dir/x86-64-linux.out") <(od -c "$dir/$name.out") | head -20 || true
    failures=$((failures + 1))
  else
    echo "same       $case: $(wc -c <"$dir/x86-64-linux.out") console bytes," \
      "$(find "$dir/x86-64-linux" -type f | wc -l) files$(errorNumbers "$dir")"
    rm -rf "$dir"
  fi
}

# errorNumbers DIR: says the SYS error numbers of both builds where they differ.
errorNumbers() {
  cmp -s "$1/x86-64-linux.out" "$1/$name.out" ||
    echo ", but the SYS error number ($(grep -o 'SYS[0-9]*' "$1/x86-64-linux.out") on Linux," \
      "$(grep -o 'SYS[0-9]*' "$1/$name.out") on $name)"
}

# The example exchange.
for case in examples examples-clock-year examples-extra-files; do startFrom "$case" examples; done
same examples "$limit" 20261218
same examples-clock-year "$limit"
same examples-extra-files "$limit" --csv --chart 20261218

# A generated exchange of 2026, on its last trading day and mid-year.
generated=$work/generated-2026
mkdir -p "$generated"
"$generator" 264 2026 "$generated"
last=$(tail -n 1 "$generated/2026.PRN" | cut -d, -f3)
for case in exchange-2026-last exchange-2026-mid-year; do startFrom "$case" "$generated"; done
same exchange-2026-last "$limit" "$last"
same exchange-2026-mid-year "$limit" 20260615

# A generated exchange of the clock's year, which a run without an argument screens, and the
# same with an old report, without the stock list and with a folder of the report's name.
year=$(date +%Y)
generated=$work/generated-$year-clock
mkdir -p "$generated"
"$generator" 264 "$year" "$generated"
last=$(tail -n 1 "$generated/$year.PRN" | cut -d, -f3)
for variant in argument clock-year replacing two-arguments no-stock-list report-is-a-folder \
  extra-files; do
  startFrom "exchange-$variant" "$generated"
done
printf 'old report\r\n' >"$work/exchange-replacing/start/$last"
rm "$work/exchange-no-stock-list/start/AANDELEN.LST"
mkdir "$work/exchange-report-is-a-folder/start/$last"
printf 'x' >"$work/exchange-report-is-a-folder/start/$last/inside"
same exchange-argument "$limit" "$last"
same exchange-clock-year "$limit"
same exchange-replacing "$limit" "$last"
same exchange-two-arguments "$limit" "$last" "$last"
same exchange-no-stock-list "$limit" "$last"
same exchange-report-is-a-folder "$limit" "$last"
same exchange-extra-files "$limit" --csv --chart "$last"

# A quote file of 4 GiB and more: the first half of the year's lines, a hole up to past 2^32
# (read as one line of zero bytes), then the second half; the target day lies after the hole.
if [ "$largeFile" = yes ]; then
  large=$work/generated-large
  mkdir -p "$large"
  "$generator" 40 1998 "$large"
  lines=$(wc -l <"$large/1998.PRN")
  head -n $((lines / 2)) "$large/1998.PRN" >"$large/1998.part"
  truncate -s $(((1 << 32) + 4096)) "$large/1998.part"
  printf '\n' >>"$large/1998.part"
  tail -n +$((lines / 2 + 1)) "$large/1998.PRN" >>"$large/1998.part"
  mv "$large/1998.part" "$large/1998.PRN"
  last=$(tail -n 1 "$large/1998.PRN" | cut -d, -f3)
  startFrom exchange-past-4-GiB "$large"
  rm -rf "$large"
  echo "           exchange-past-4-GiB: a quote file of" \
    "$(stat -c %s "$work/exchange-past-4-GiB/start/1998.PRN") bytes, screened on $last"
  same exchange-past-4-GiB "$largeLimit" "$last"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed or differ between the $name and the x86-64 Linux build" >&2
  exit 1
fi
echo "the $name build's console output and files are the x86-64 Linux build's"
