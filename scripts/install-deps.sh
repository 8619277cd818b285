#!/usr/bin/env bash
# Installs the Debian packages Tavelin needs to build, run and test. Idempotent and
# non-interactive; runs apt only when something is missing.
#   scripts/install-deps.sh          build and run
#   scripts/install-deps.sh --test   also the test servers, Xvfb, a window manager (openbox)
#                                    and their tools, the Debian package's checkers (lintian,
#                                    appstreamcli, man), and the Windows edition's tools
#   scripts/install-deps.sh --windows   what the Windows edition needs to build, pack and test
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev libgl-dev libxcb1-dev fonts-wine
    libgtest-dev libgmock-dev libbenchmark-dev
    firebird-dev unixodbc-dev
    clang-format desktop-file-utils
)
# The Windows edition, 64-bit and 32-bit: MinGW-w64 for each (POSIX threads), GoogleTest's
# sources, the Firebird headers (the same for Windows), zip, and Wine under Xvfb for its tests,
# with the X libraries Wine's display driver only recommends. libc6-i386 holds the i386 loader
# that tells whether this machine starts 32-bit programs (see wine32_packages below).
x11_for_wine=(libxrender1 libxcursor1 libxrandr2 libxi6 libxfixes3 libxinerama1 libxcomposite1)
windows_packages=(
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest firebird-dev zip
    wine wine64 xvfb xauth "${x11_for_wine[@]}" libc6-i386
)
# The 32-bit Wine, for the 32-bit edition's tests: i386 packages (the architecture is added to
# dpkg's when missing), with its X libraries and the i386 unixODBC its odbc32 calls; for the
# tests also the i386 ODBC drivers of the data sources scripts/servers/postgres.sh defines.
wine32_packages=(wine32:i386 "${x11_for_wine[@]/%/:i386}" libodbc2:i386)
wine32_test_packages=(odbc-postgresql:i386 libsqliteodbc:i386 tdsodbc:i386)
if [[ "${1:-}" == "--windows" ]]; then
    packages=(cmake ninja-build "${windows_packages[@]}")
fi
if [[ "${1:-}" == "--test" ]]; then
    packages+=("${windows_packages[@]}")
    wine32_packages+=("${wine32_test_packages[@]}")
    packages+=(
        firebird3.0-server firebird3.0-utils
        postgresql odbc-postgresql libsqliteodbc tdsodbc unixodbc sqlite3
        xvfb xdotool openbox imagemagick chromium
        lintian appstream man-db
        clang libclang-rt-14-dev
        locales libc-l10n
    )
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    as_root=(sudo)
fi

# The test locales: Turkish, under which the tests check that names are matched by ASCII case
# only (in it 'I' and 'i' are not each other's case), and Brazilian Portuguese, under which they
# check that the system's error text (translated by libc-l10n) reaches a message in Windows-1252.
make_test_locale() {
    if [[ "${1:-}" != "--test" ]]; then
        return
    fi
    local name
    for name in tr_TR pt_BR; do
        if ! locale -a 2>/dev/null | grep -qix "${name}\\.utf-\\?8"; then
            "${as_root[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8"
        fi
    done
}

# install_missing PACKAGE...: installs those of the packages that are not installed yet.
install_missing() {
    local missing=() p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [[ ${#missing[@]} -eq 0 ]]; then
        return
    fi

    # The Firebird server asks for an administrator password on install; the test databases are
    # made with this one (test-only, never used at a site).
    echo "firebird3.0-server shared/firebird/sysdba_password/first_install password ${TAVELIN_FB_SYSDBA_PASSWORD:-masterkey}" |
        "${as_root[@]}" debconf-set-selections
    echo "firebird3.0-server shared/firebird/enabled boolean false" | "${as_root[@]}" debconf-set-selections || true

    for p in "${missing[@]}"; do
        if [[ $p == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
            "${as_root[@]}" dpkg --add-architecture i386
        fi
    done

    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"
# The 32-bit Wine only where the kernel starts 32-bit programs (the i386 loader runs): a kernel
# without IA-32 emulation cannot, and there wine32 would also stop the 64-bit Wine, since
# Debian's `wine` starts every program through the 32-bit loader once wine32 is installed.
# scripts/test-windows.sh then leaves the 32-bit edition's tests out and says why.
if [[ "${1:-}" == "--windows" || "${1:-}" == "--test" ]] && /lib32/ld-linux.so.2 --version >/dev/null 2>&1; then
    install_missing "${wine32_packages[@]}"
fi
make_test_locale "$@"
