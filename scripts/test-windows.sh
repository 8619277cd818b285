#!/usr/bin/env bash
# Builds the Windows edition, 64-bit and 32-bit (scripts/build-windows.sh), and runs each build's
# tests with Wine under Xvfb, in a Wine prefix of the build's bitness inside its build folder,
# which it stops afterwards. Both runs go to the end; the script fails when either failed. The
# 32-bit run needs the 32-bit Wine, which runs only where the kernel starts 32-bit programs
# (scripts/install-deps.sh installs it there only): elsewhere the 32-bit edition is built, packed
# and its imports checked, and the script says that its tests did not run.
# Arguments go to scripts/build-windows.sh's configure step (scripts/test.sh passes
# -DTAVELIN_WARNINGS_AS_ERRORS=ON); TAVELIN_WINDOWS_ARCH=x64 or x86 builds and tests one only.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-windows.sh "$@"
source scripts/windows-editions.sh

# The servers' variables (ODBCINI, ODBCSYSINI, TAVELIN_TEST_*) pass through to the tests: Wine
# hands its environment to the Windows processes, and its odbc32 calls this machine's unixODBC
# of the same bitness (i386 for the 32-bit Wine), which reads ODBCINI and ODBCSYSINI from it.
# scripts/servers/postgres.sh names each driver's i386 and amd64 library in its odbcinst.ini.
export WINEDEBUG=-all
# No Mono or Gecko: nothing here is .NET or HTML, and their installers would ask.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
unset DISPLAY
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

failed=()
for edition in "${windows_editions[@]}"; do
    if [[ $edition == x86 ]] && ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
        echo "Windows edition x86: tests NOT RUN: no 32-bit Wine here (wine32 is not installed," \
            "or this machine's kernel cannot start 32-bit programs)" >&2
        continue
    fi
    build_dir=$(windows_build_dir "$edition")
    export WINEPREFIX="$PWD/$build_dir/wineprefix"
    # A prefix is made 32-bit or 64-bit once, when created; Wine refuses the other kind in it.
    export WINEARCH
    WINEARCH=$(windows_wine_arch "$edition")
    if [[ ! -f "$WINEPREFIX/.tavelin-ready" ]]; then
        rm -rf "$WINEPREFIX"
        wineboot --init >/dev/null 2>&1
        # Wine draws the windows' frames itself instead of waiting for a window manager, which
        # Xvfb does not have (each window would otherwise wait for one on closing).
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        # A test program that crashes ends at once and fails its test (Wine names the faulting
        # address): the debugger Wine starts by default prints a backtrace and exits in a 64-bit
        # prefix, but hangs in a 32-bit one until ctest's timeout, and other programs' exits
        # with it. The one named here exits at once.
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
            /v Debugger /d 'C:\windows\system32\cmd.exe /c exit' /f >/dev/null 2>&1
        wineserver --wait
        touch "$WINEPREFIX/.tavelin-ready"
    fi

    echo "Windows edition $edition: tests under Wine ($WINEARCH)"
    if ! xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
        ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -j "${TAVELIN_JOBS:-$(nproc)}"; then
        failed+=("$edition")
    fi
    wineserver -k >/dev/null 2>&1 || true
    wineserver --wait >/dev/null 2>&1 || true
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "Windows edition tests failed: ${failed[*]}" >&2
    exit 1
fi
