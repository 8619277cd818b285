#!/usr/bin/env bash
# Builds the Linux edition (scripts/build.sh) and packs it as a Debian package:
# dist/tavelin_<version>_<arch>.deb, installable with `apt install ./dist/tavelin_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
build_dir=${TAVELIN_BUILD_DIR:-build}
desktop-file-validate resources/tavelin.desktop
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$build_dir/package"
mkdir -p dist
cp "$build_dir"/package/tavelin_*.deb dist/
ls dist/tavelin_*.deb
