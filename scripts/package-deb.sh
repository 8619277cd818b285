#!/usr/bin/env bash
# Builds the Linux edition (scripts/build.sh) and packs it as a Debian package:
# dist/tavelin_<version>-<release>_<arch>.deb, installable with `apt install ./dist/tavelin_*.deb`.
# The desktop entry and the AppStream metadata are validated first, and the package is checked
# with lintian afterwards: an error or a warning of either fails the script (lintian, appstream
# and desktop-file-utils come with scripts/install-deps.sh --test).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
build_dir=${TAVELIN_BUILD_DIR:-build}
desktop-file-validate resources/tavelin.desktop
appstreamcli validate --no-net "$build_dir"/package-files/*.metainfo.xml
rm -rf "$build_dir/package"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$build_dir/package"
package=$(ls "$build_dir"/package/tavelin_*.deb)
lintian --fail-on error,warning "$package"
mkdir -p dist
rm -f dist/tavelin_*.deb
cp "$package" dist/
ls dist/tavelin_*.deb
