#!/usr/bin/env bash
# Runs a test program of the Windows edition under Wine with the screen at another density:
#   wine-at-dpi.sh DPI PREFIX WINE PROGRAM [ARGUMENT...]
# Wine takes the density from the prefix's registry (HKCU\Control Panel\Desktop, LogPixels) when
# a process starts, so the program gets a prefix of its own, PREFIX, made on first use like the
# main one (scripts/test-windows.sh) and kept: the tests running meanwhile in the main prefix
# stay at 96 dpi. The prefix's Wine server is stopped afterwards.
set -euo pipefail
dpi=$1 prefix=$2 wine=$3
shift 3
export WINEPREFIX=$prefix
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
if [[ ! -f "$WINEPREFIX/.tavelin-ready-$dpi" ]]; then
    wineboot --init >/dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        >/dev/null 2>&1
    # A crash ends the program at once rather than in Wine's debugger (scripts/test-windows.sh).
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Debugger /d 'C:\windows\system32\cmd.exe /c exit' /f >/dev/null 2>&1
    wineserver --wait
    touch "$WINEPREFIX/.tavelin-ready-$dpi"
fi
"$wine" "$@"
