# What every cross build for Linux with Debian's TRIPLET-gcc and TRIPLET-g++ shares. A toolchain
# file sets CMAKE_SYSTEM_PROCESSOR, STOCKSCREEN_TARGET_TRIPLET and STOCKSCREEN_QEMU and includes
# this: libraries and headers are then looked for only in the target's tree /usr/TRIPLET, and
# the built programs and tests run through qemu's user-mode emulator with that tree as the root
# of the target's loader and libraries (a toolchain file may set another emulator after this).
set(CMAKE_SYSTEM_NAME Linux)

set(STOCKSCREEN_TARGET_ROOT /usr/${STOCKSCREEN_TARGET_TRIPLET})
set(CMAKE_C_COMPILER ${STOCKSCREEN_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${STOCKSCREEN_TARGET_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH ${STOCKSCREEN_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${STOCKSCREEN_QEMU};-L;${STOCKSCREEN_TARGET_ROOT})
