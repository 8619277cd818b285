#!/usr/bin/env bash
# Configures and builds Tavelin into ./build (or $TAVELIN_BUILD_DIR). Arguments go to cmake's
# configure step: given, they configure the folder again also when it was configured before
# (an old build-sanitize must not go on building without its sanitizers). TAVELIN_BUILD_TARGETS
# (names separated by spaces) builds those targets only, and what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TAVELIN_BUILD_DIR:-build}
generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    cmake -S . -B "$build_dir" "${generator[@]}" "$@"
elif [[ $# -gt 0 ]]; then
    # The folder keeps its generator; only the new settings are passed.
    cmake -S . -B "$build_dir" "$@"
fi
targets=()
if [[ -n ${TAVELIN_BUILD_TARGETS:-} ]]; then
    read -r -a names <<<"$TAVELIN_BUILD_TARGETS"
    targets=(--target "${names[@]}")
fi
cmake --build "$build_dir" --parallel "${TAVELIN_JOBS:-$(nproc)}" "${targets[@]}"
