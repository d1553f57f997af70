# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu compilers. Libraries and
# headers are looked for only in the target's tree; the built programs and tests run through
# qemu's user-mode emulator with that tree as the root of the target's loader and libraries.
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(STOCKSCREEN_TARGET_TRIPLET aarch64-linux-gnu)
set(STOCKSCREEN_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
