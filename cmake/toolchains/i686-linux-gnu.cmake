# Cross build for 32-bit x86 Linux with Debian's i686-linux-gnu compilers: 32-bit sizes and x87
# arithmetic for every double (FLT_EVAL_METHOD 2). Libraries and headers are looked for only in
# the target's tree. The built programs run on an x86-64 host itself, started through the
# target's own loader with the target's libraries (qemu-i386 hangs on the first new thread).
#
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(STOCKSCREEN_TARGET_TRIPLET i686-linux-gnu)
set(STOCKSCREEN_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# Not qemu-i386: the target's own loader with the target's libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${STOCKSCREEN_TARGET_ROOT}/lib/ld-linux.so.2;--library-path;${STOCKSCREEN_TARGET_ROOT}/lib)
