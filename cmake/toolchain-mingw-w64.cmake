# Cross build of the Windows edition with Debian's MinGW-w64, the POSIX-threads flavour: 64-bit
# (package g++-mingw-w64-x86-64-posix) with this file,
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake
# and 32-bit (g++-mingw-w64-i686-posix) with cmake/toolchain-mingw-w64-i686.cmake, which sets
# TAVELIN_MINGW_PROCESSOR to i686 and includes this one.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT DEFINED TAVELIN_MINGW_PROCESSOR)
    set(TAVELIN_MINGW_PROCESSOR x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${TAVELIN_MINGW_PROCESSOR})

set(TAVELIN_MINGW_TRIPLET ${TAVELIN_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVELIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVELIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVELIN_MINGW_TRIPLET}-windres)

# Headers and libraries come from the MinGW-w64 tree only, never from the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${TAVELIN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, libgcc and winpthreads go into every executable, so that a program needs no
# DLL beyond those every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs the test programs with Wine. Debian's `wine` starts 32-bit and 64-bit programs
# alike when wine32 (i386) is installed beside wine64; the Wine prefix must be of the program's
# kind (scripts/test-windows.sh makes a 32-bit one for the 32-bit build).
find_program(TAVELIN_WINE wine)
if(TAVELIN_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVELIN_WINE})
endif()
