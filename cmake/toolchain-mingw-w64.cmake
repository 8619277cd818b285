# Cross build of the Windows edition (64-bit) with Debian's MinGW-w64, the POSIX-threads flavour
# (package g++-mingw-w64-x86-64-posix): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVELIN_MINGW_TRIPLET x86_64-w64-mingw32)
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

# ctest runs the test programs with Wine.
find_program(TAVELIN_WINE wine)
if(TAVELIN_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVELIN_WINE})
endif()
