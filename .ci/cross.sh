#!/usr/bin/env bash
# CI for one other Linux processor: cross-builds with Debian's compilers for it, runs every test
# (through qemu's user-mode emulator, or for i686 natively through the target's own loader), and
# checks that runs on the example exchange and on a generated 264-stock one print the same bytes
# and leave the same files as the x86-64 build in build/. The 32-bit targets also read a sparse
# quote file of more than 4 GiB, with real lines before and after 2^32.
#
#   .ci/cross.sh TARGET   (TARGET: aarch64, s390x, riscv64, armhf or i686; after build/ is
#                          built, as .ci/run does first; JOBS overrides nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
target=${1:?usage: .ci/cross.sh aarch64|s390x|riscv64|armhf|i686}

# Per target: the Debian triplet of its compilers, how its programs are started, and whether it
# is a 32-bit one.
large_file=no
case $target in
  aarch64) triplet=aarch64-linux-gnu emulator=qemu-aarch64 ;;
  s390x) triplet=s390x-linux-gnu emulator=qemu-s390x ;;
  riscv64) triplet=riscv64-linux-gnu emulator=qemu-riscv64 ;;
  armhf) triplet=arm-linux-gnueabihf emulator=qemu-arm large_file=yes ;;
  i686) triplet=i686-linux-gnu emulator='' large_file=yes ;;
  *)
    echo "unknown cross target $target" >&2
    exit 2
    ;;
esac
root=/usr/$triplet

# Packages: installed only when one is missing.
packages=("g++-$triplet")
[ -n "$emulator" ] && packages+=(qemu-user)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs cmake --workflow --preset "$target"

native=$PWD/build/stockscreen
if [ -n "$emulator" ]; then
  cross=("$emulator" -L "$root" "$PWD/build-$target/stockscreen")
else
  cross=("$root/lib/ld-linux.so.2" --library-path "$root/lib" "$PWD/build-$target/stockscreen")
fi
generator=$PWD/build/bench/generate_exchange
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# same NAME FOLDER [ARG]: runs both builds, each in its own copy of FOLDER (holes of sparse
# files kept), and compares the console texts and every file left behind; either build must
# exit with 0 and print nothing on standard error.
same() {
  local name=$1 folder=$2
  shift 2
  local run
  run=$(mktemp -d "$work/run.XXXX")
  cp -r --sparse=always "$folder" "$run/x86-64"
  cp -r --sparse=always "$folder" "$run/$target"
  (cd "$run/x86-64" && "$native" "$@" >../x86-64.out 2>../x86-64.err)
  (cd "$run/$target" && "${cross[@]}" "$@" >"../$target.out" 2>"../$target.err")
  if [ -s "$run/x86-64.err" ] || [ -s "$run/$target.err" ] ||
    ! cmp "$run/x86-64.out" "$run/$target.out" || ! diff -r "$run/x86-64" "$run/$target"; then
    echo "same bytes: $name differs between x86-64 and $target" >&2
    cat "$run/x86-64.err" "$run/$target.err" >&2
    exit 1
  fi
  echo "same bytes: $name ($(find "$run/x86-64" -type f | wc -l) files, $(wc -c <"$run/x86-64.out") console bytes)"
  rm -rf "$run"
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

# A quote file of 4 GiB and more: the first half of the year's lines, a hole up to past 2^32
# (read as one line of zero bytes), then the second half; the target day lies after the hole.
if [ "$large_file" = yes ]; then
  large=$work/exchange-large
  mkdir -p "$large"
  "$generator" 40 1998 "$large"
  lines=$(wc -l <"$large/1998.PRN")
  head -n $((lines / 2)) "$large/1998.PRN" >"$large/1998.part"
  truncate -s $(((1 << 32) + 4096)) "$large/1998.part"
  printf '\n' >>"$large/1998.part"
  tail -n +$((lines / 2 + 1)) "$large/1998.PRN" >>"$large/1998.part"
  mv "$large/1998.part" "$large/1998.PRN"
  last=$(tail -n 1 "$large/1998.PRN" | cut -d, -f3)
  same "40 stocks, $last, quote file of $(stat -c %s "$large/1998.PRN") bytes" "$large" "$last"
fi
