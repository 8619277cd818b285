#!/usr/bin/env bash
# Installs the Debian packages Tavelin needs to build, run and test. Idempotent and
# non-interactive; runs apt only when something is missing.
#   scripts/install-deps.sh          build and run
#   scripts/install-deps.sh --test   also the test servers, Xvfb and their tools, and the
#                                    Windows edition's tools
#   scripts/install-deps.sh --windows   what the Windows edition needs to build, pack and test
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev libgl-dev libxcb1-dev fonts-wine
    libgtest-dev libgmock-dev libbenchmark-dev
    firebird-dev unixodbc-dev
    clang-format desktop-file-utils
)
# The Windows edition: MinGW-w64 (POSIX threads), GoogleTest's sources, the Firebird headers
# (the same for Windows), zip, and Wine under Xvfb for its tests, with the X libraries Wine's
# display driver only recommends.
windows_packages=(
    g++-mingw-w64-x86-64-posix googletest firebird-dev zip
    wine wine64 xvfb xauth
    libxrender1 libxcursor1 libxrandr2 libxi6 libxfixes3 libxinerama1 libxcomposite1
)
if [[ "${1:-}" == "--windows" ]]; then
    packages=(cmake ninja-build "${windows_packages[@]}")
fi
if [[ "${1:-}" == "--test" ]]; then
    packages+=("${windows_packages[@]}")
    packages+=(
        firebird3.0-server firebird3.0-utils
        postgresql odbc-postgresql libsqliteodbc tdsodbc unixodbc sqlite3
        xvfb xdotool imagemagick chromium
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

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
    make_test_locale "$@"
    exit 0
fi

# The Firebird server asks for an administrator password on install; the test databases are
# made with this one (test-only, never used at a site).
echo "firebird3.0-server shared/firebird/sysdba_password/first_install password ${TAVELIN_FB_SYSDBA_PASSWORD:-masterkey}" |
    "${as_root[@]}" debconf-set-selections
echo "firebird3.0-server shared/firebird/enabled boolean false" | "${as_root[@]}" debconf-set-selections || true

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
make_test_locale "$@"
