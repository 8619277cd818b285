#!/usr/bin/env bash
# Installs what is missing, builds, prepares the sample register when it is missing and starts
# Tavelin in the sample's directory (where its Brivanto.ini is).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh
scripts/build.sh
build_dir=$(cd "${TAVELIN_BUILD_DIR:-build}" && pwd)

sample=${TAVELIN_SAMPLE_DIR:-$root/sample}
if [[ ! -f "$sample/Brivanto.ini" ]]; then
    TAVELIN_BUILD_DIR=$build_dir tools/sample/make-sample-register.sh "$sample"
fi
cd "$sample"
exec "$build_dir/Tavelin"
