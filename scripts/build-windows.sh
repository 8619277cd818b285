#!/usr/bin/env bash
# Builds the Windows edition with MinGW-w64 into ./build-windows (or $TAVELIN_WINDOWS_BUILD_DIR)
# and packs dist/Tavelin-windows-x64.zip: Tavelin.exe, TavelinRelatorio.exe, LEIAME.txt. Installs
# the cross compiler first when it is missing. Extra arguments go to cmake's configure step: given,
# they configure the folder again also when it was configured before, as scripts/build.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows
build_dir=${TAVELIN_WINDOWS_BUILD_DIR:-build-windows}
generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    # Release: no debug information, which would make every statically linked program large
    # and slow to link.
    cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake "$@"
elif [[ $# -gt 0 ]]; then
    cmake -S . -B "$build_dir" "$@"
fi
cmake --build "$build_dir" --parallel "${TAVELIN_JOBS:-$(nproc)}"

# The programs must need no DLL a Windows does not have.
allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|comctl32|comdlg32|msvcrt|odbc32|ws2_32)\.dll$'
for program in Tavelin.exe TavelinRelatorio.exe; do
    while read -r dll; do
        if ! [[ ${dll,,} =~ $allowed ]]; then
            echo "$program needs $dll, which Windows does not ship" >&2
            exit 1
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$build_dir/$program" | awk '/DLL Name:/ {print $3}')
done

stage="$build_dir/dist"
rm -rf "$stage"
mkdir -p "$stage" dist
x86_64-w64-mingw32-strip -o "$stage/Tavelin.exe" "$build_dir/Tavelin.exe"
x86_64-w64-mingw32-strip -o "$stage/TavelinRelatorio.exe" "$build_dir/TavelinRelatorio.exe"
# For Notepad on the site's Windows: Windows-1252 with CR LF line ends.
iconv -f UTF-8 -t WINDOWS-1252 resources/windows/LEIAME.txt | sed 's/$/\r/' > "$stage/LEIAME.txt"
rm -f dist/Tavelin-windows-x64.zip
(cd "$stage" && zip -q -X ../../dist/Tavelin-windows-x64.zip Tavelin.exe TavelinRelatorio.exe LEIAME.txt)
echo "dist/Tavelin-windows-x64.zip"
