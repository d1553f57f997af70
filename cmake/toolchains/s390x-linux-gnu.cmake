# Cross build for 64-bit IBM Z Linux (s390x) with Debian's s390x-linux-gnu compilers: big-endian,
# and long double in the 128-bit quad format. Libraries and headers are looked for only in the
# target's tree; the built programs and tests run through qemu's user-mode emulator.
#
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(STOCKSCREEN_TARGET_TRIPLET s390x-linux-gnu)
set(STOCKSCREEN_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
