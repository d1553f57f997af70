# Cross build for 32-bit ARM Linux (hard float) with Debian's arm-linux-gnueabihf compilers:
# 32-bit sizes, long double the same as double, the scalar kernels. Libraries and headers are
# looked for only in the target's tree; the built programs and tests run through qemu.
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(STOCKSCREEN_TARGET_TRIPLET arm-linux-gnueabihf)
set(STOCKSCREEN_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
