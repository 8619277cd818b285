# Cross build of the 32-bit Windows edition with Debian's MinGW-w64 (package
# g++-mingw-w64-i686-posix): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-i686.cmake
# The 32-bit edition is for the sites whose ODBC data sources and Firebird client are 32-bit,
# which a 64-bit process cannot use.
set(TAVELIN_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64.cmake)
