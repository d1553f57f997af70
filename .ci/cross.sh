#!/usr/bin/env bash
# CI for one other Linux processor: cross-builds with Debian's compilers for it, runs every test
# (through qemu's user-mode emulator, or for i686 natively through the target's own loader), and
# checks through .ci/same-bytes.sh that runs on the example exchange and on generated 264-stock
# ones print the same bytes and leave the same files as the x86-64 build in build/. The 32-bit
# targets also read a sparse quote file of more than 4 GiB, with real lines before and after 2^32.
#
#   .ci/cross.sh TARGET   (TARGET: aarch64, s390x, riscv64, armhf or i686; JOBS overrides nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
target=${1:?usage: .ci/cross.sh aarch64|s390x|riscv64|armhf|i686}

# Per target: the Debian triplet of its compilers (their packages: scripts/install-build-deps),
# how its programs are started, and whether it is a 32-bit one.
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

scripts/install-build-deps --cross "$target"

CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs cmake --workflow --preset "$target"

if [ -n "$emulator" ]; then
  cross=("$emulator" -L "$root" "$PWD/build-$target/stockscreen")
else
  cross=("$root/lib/ld-linux.so.2" --library-path "$root/lib" "$PWD/build-$target/stockscreen")
fi
large=()
[ "$large_file" = yes ] && large=(--large-file)
.ci/same-bytes.sh "${large[@]}" "$target" "${cross[@]}"
