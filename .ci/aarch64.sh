#!/usr/bin/env bash
# CI for aarch64 Linux: cross-builds with Debian's aarch64 compilers, runs every test through
# qemu's user-mode emulator, and checks that runs on the example exchange and on a generated
# 264-stock one print the same bytes and leave the same files as the x86-64 build in build/.
#
#   .ci/aarch64.sh     (after build/ is built, as .ci/run does first; JOBS overrides nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

# Packages: installed only when one is missing.
packages=(g++-aarch64-linux-gnu qemu-user)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs cmake --workflow --preset aarch64

native=$PWD/build/stockscreen
emulated=(qemu-aarch64 -L /usr/aarch64-linux-gnu "$PWD/build-aarch64/stockscreen")
generator=$PWD/build/bench/generate_exchange
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# same NAME FOLDER [ARG]: runs both builds, each in its own copy of FOLDER, and compares the
# console texts and every file left behind; either build must exit with 0 and print nothing on
# standard error.
same() {
  local name=$1 folder=$2
  shift 2
  local run
  run=$(mktemp -d "$work/run.XXXX")
  cp -r "$folder" "$run/x86-64"
  cp -r "$folder" "$run/aarch64"
  (cd "$run/x86-64" && "$native" "$@" >../x86-64.out 2>../x86-64.err)
  (cd "$run/aarch64" && "${emulated[@]}" "$@" >../aarch64.out 2>../aarch64.err)
  if [ -s "$run/x86-64.err" ] || [ -s "$run/aarch64.err" ] ||
    ! cmp "$run/x86-64.out" "$run/aarch64.out" || ! diff -r "$run/x86-64" "$run/aarch64"; then
    echo "same bytes: $name differs between x86-64 and aarch64" >&2
    cat "$run/x86-64.err" "$run/aarch64.err" >&2
    exit 1
  fi
  echo "same bytes: $name ($(find "$run/x86-64" -type f | wc -l) files, $(wc -c <"$run/x86-64.out") console bytes)"
}

same example examples 20261218
same "example with the CSV file and the chart" examples --csv --chart 20261218

exchange=$work/exchange-2026
mkdir -p "$exchange"
"$generator" 264 2026 "$exchange"
last=$(tail -n 1 "$exchange/2026.PRN" | cut -d, -f3)
same "264 stocks, $last" "$exchange" "$last"
same "264 stocks, $last, with the CSV file and the chart" "$exchange" --csv --chart "$last"
same "264 stocks, 20260615" "$exchange" 20260615
printf 'old report\r\n' >"$exchange/$last"
same "264 stocks, $last over an old report" "$exchange" "$last"

# Without an argument the tool takes the last trading day of the clock's year.
year=$(date +%Y)
current=$work/exchange-$year
mkdir -p "$current"
"$generator" 264 "$year" "$current"
same "264 stocks, clock year $year" "$current"
