#!/usr/bin/env bash
# Builds the Windows edition (scripts/build-windows.sh) and runs its tests with Wine under Xvfb,
# in a Wine prefix of its own inside the build folder, which it stops afterwards. Arguments go to
# scripts/build-windows.sh's configure step (scripts/test.sh passes -DTAVELIN_WARNINGS_AS_ERRORS=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-windows.sh "$@"
build_dir=${TAVELIN_WINDOWS_BUILD_DIR:-build-windows}

# The servers' variables (ODBCINI, ODBCSYSINI, TAVELIN_TEST_*) pass through to the tests: Wine
# hands its environment to the Windows processes, and its odbc32 calls this machine's unixODBC,
# which reads ODBCINI and ODBCSYSINI from it.
export WINEPREFIX="$PWD/$build_dir/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko: nothing here is .NET or HTML, and their installers would ask.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
unset DISPLAY
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

if [[ ! -f "$WINEPREFIX/.tavelin-ready" ]]; then
    wineboot --init >/dev/null 2>&1
    # Wine draws the windows' frames itself instead of waiting for a window manager, which
    # Xvfb does not have (each window would otherwise wait for one on closing).
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver --wait
    touch "$WINEPREFIX/.tavelin-ready"
fi

xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
    ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -j "$(nproc)"
