#!/usr/bin/env bash
# Takes the README's screenshots of the Windows edition under Wine and Xvfb:
# docs/screenshot-windows.png with the screen at 96 dpi and docs/screenshot-windows-144dpi.png
# at 144, each the window with 5 pixels of the desktop around it. Needs the built edition
# (scripts/build-windows.sh) and xdotool; each density has its Wine prefix in the build folder
# (tests/support/wine-at-dpi.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TAVELIN_WINDOWS_BUILD_DIR:-build-windows}
if [[ ${1:-} != --inside ]]; then
    exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" "$0" --inside
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d"
site=$(mktemp -d)
trap 'rm -rf "$site"' EXIT
cp "$build_dir/Tavelin.exe" "$site/"
mkdir "$site/Dados"
# An empty Paradox folder: the program starts without an error box.
printf '[BDados]\r\nTipo=Standard\r\nCaminho=Z:%s\r\n' "${site//\//\\}\\Dados" >"$site/Brivanto.ini"

shoot() {  # DPI OUTPUT
    local prefix="$PWD/$build_dir/wineprefix-$1dpi" window=""
    (cd "$site" && "$OLDPWD/tests/support/wine-at-dpi.sh" "$1" "$prefix" wine Tavelin.exe) &
    for _ in $(seq 1 300); do
        window=$(xdotool search --name '^Tavelin$' 2>/dev/null | head -1) && [[ -n $window ]] && break
        sleep 0.2
    done
    [[ -n $window ]] || { echo "no window at $1 dpi" >&2; exit 1; }
    sleep 2  # drawn
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "$((WIDTH + 10))x$((HEIGHT + 10))+$((X - 5))+$((Y - 5))" +repage \
        -strip "$2"
    WINEPREFIX=$prefix wineserver -k
    wait
    echo "$2: ${WIDTH}x${HEIGHT} window at $1 dpi"
}
shoot 96 docs/screenshot-windows.png
shoot 144 docs/screenshot-windows-144dpi.png
