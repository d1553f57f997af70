# Cross build for 64-bit RISC-V Linux with Debian's riscv64-linux-gnu compilers: neither SSE2 nor
# NEON, so only the scalar kernels. Libraries and headers are looked for only in the target's
# tree; the built programs and tests run through qemu's user-mode emulator.
#
#   cmake -S . -B build-riscv64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/riscv64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(STOCKSCREEN_TARGET_TRIPLET riscv64-linux-gnu)
set(STOCKSCREEN_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
