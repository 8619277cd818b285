#!/usr/bin/env bash
# Builds the Windows edition with MinGW-w64, 64-bit and 32-bit (scripts/windows-editions.sh: the
# build folders, and TAVELIN_WINDOWS_ARCH to build one only), and packs one zip for each:
#   dist/Tavelin-windows-x64.zip   dist/Tavelin-windows-x86.zip
# holding the programs in `shipped` below and LEIAME.txt, nothing else. Installs the cross
# compilers first when they are missing. Extra arguments go to cmake's configure step of each
# build: given, they configure the folder again also when it was configured before, as
# scripts/build.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."

# The programs each zip ships; every one is checked for the DLLs it needs.
shipped=(Tavelin.exe TavelinRelatorio.exe)

scripts/install-deps.sh --windows
source scripts/windows-editions.sh
dist_dir="$PWD/dist"
generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

# The DLLs a program may need: those every Windows has, in its own bitness.
allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|comctl32|comdlg32|msvcrt|odbc32|ws2_32)\.dll$'

# check_program EDITION FILE: FILE is a program for the edition's processor, needing no DLL
# a Windows does not have.
check_program() {
    local edition=$1 file=$2 objdump format
    objdump="$(windows_triplet "$edition")-objdump"
    format=$("$objdump" -f "$file" 2>/dev/null | awk '/file format/ {print $NF}' || true)
    case "$edition:$format" in
    x64:pei-x86-64 | x86:pei-i386) ;;
    *)
        echo "$file is not a program of the $edition edition (${format:-a format $objdump does not read})" >&2
        exit 1
        ;;
    esac
    local dll
    while read -r dll; do
        if ! [[ ${dll,,} =~ $allowed ]]; then
            echo "$file needs $dll, which Windows does not ship" >&2
            exit 1
        fi
    done < <("$objdump" -p "$file" | awk '/DLL Name:/ {print $3}')
}

for edition in "${windows_editions[@]}"; do
    build_dir=$(windows_build_dir "$edition")
    if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
        # Release: no debug information, which would make every statically linked program
        # large and slow to link.
        cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_TOOLCHAIN_FILE="$(windows_toolchain "$edition")" "$@"
    elif [[ $# -gt 0 ]]; then
        cmake -S . -B "$build_dir" "$@"
    fi
    cmake --build "$build_dir" --parallel "${TAVELIN_JOBS:-$(nproc)}"

    stage="$build_dir/dist"
    rm -rf "$stage"
    mkdir -p "$stage" "$dist_dir"
    for program in "${shipped[@]}"; do
        check_program "$edition" "$build_dir/$program"
        "$(windows_triplet "$edition")-strip" -o "$stage/$program" "$build_dir/$program"
    done
    # For Notepad on the site's Windows: Windows-1252 with CR LF line ends.
    iconv -f UTF-8 -t WINDOWS-1252 resources/windows/LEIAME.txt | sed 's/$/\r/' >"$stage/LEIAME.txt"
    zip_file="Tavelin-windows-$edition.zip"
    rm -f "$dist_dir/$zip_file"
    (cd "$stage" && zip -q -X "$dist_dir/$zip_file" "${shipped[@]}" LEIAME.txt)
    echo "dist/$zip_file"
done
