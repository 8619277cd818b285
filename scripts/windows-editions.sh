# shellcheck shell=bash
# Sourced by scripts/build-windows.sh and scripts/test-windows.sh: the Windows editions and where
# each is built. Two editions, one per processor kind, because a Windows process reaches only the
# ODBC data sources and the Firebird client of its own bitness:
#   x64   64-bit, built in ./build-windows     (or $TAVELIN_WINDOWS_BUILD_DIR)
#   x86   32-bit, built in ./build-windows-x86 (or $TAVELIN_WINDOWS_X86_BUILD_DIR)
# TAVELIN_WINDOWS_ARCH=x64 or x86 limits the scripts to that one; both otherwise.

windows_editions=(x64 x86)
if [[ -n "${TAVELIN_WINDOWS_ARCH:-}" ]]; then
    case "$TAVELIN_WINDOWS_ARCH" in
    x64 | x86) windows_editions=("$TAVELIN_WINDOWS_ARCH") ;;
    *)
        echo "TAVELIN_WINDOWS_ARCH is '$TAVELIN_WINDOWS_ARCH': it must be x64 or x86" >&2
        exit 2
        ;;
    esac
fi

# The build folder of an edition.
windows_build_dir() {
    case "$1" in
    x64) echo "${TAVELIN_WINDOWS_BUILD_DIR:-build-windows}" ;;
    x86) echo "${TAVELIN_WINDOWS_X86_BUILD_DIR:-build-windows-x86}" ;;
    esac
}

# The MinGW-w64 target of an edition, which names its compiler and binutils.
windows_triplet() {
    case "$1" in
    x64) echo x86_64-w64-mingw32 ;;
    x86) echo i686-w64-mingw32 ;;
    esac
}

# The cmake toolchain file of an edition.
windows_toolchain() {
    case "$1" in
    x64) echo cmake/toolchain-mingw-w64.cmake ;;
    x86) echo cmake/toolchain-mingw-w64-i686.cmake ;;
    esac
}

# The Wine prefix kind that runs an edition's programs (WINEARCH).
windows_wine_arch() {
    case "$1" in
    x64) echo win64 ;;
    x86) echo win32 ;;
    esac
}
