# Cross build for 32-bit x86 Linux with Debian's i686-linux-gnu compilers: 32-bit sizes and x87
# arithmetic for every double (FLT_EVAL_METHOD 2). Libraries and headers are looked for only in
# the target's tree. The built programs run on an x86-64 host itself, started through the
# target's own loader with the target's libraries (qemu-i386 hangs on the first new thread).
#
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(STOCKSCREEN_TARGET_ROOT /usr/i686-linux-gnu)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH ${STOCKSCREEN_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR
    ${STOCKSCREEN_TARGET_ROOT}/lib/ld-linux.so.2;--library-path;${STOCKSCREEN_TARGET_ROOT}/lib)
