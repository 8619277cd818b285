#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) into
# ./build-fuzz (or $TAVELIN_FUZZ_BUILD_DIR) and runs each for SECONDS (default 30), starting from
# a copy of its seed corpus in fuzz/corpus/<target>/ (the repository's corpus never grows here).
# Prints the executions of each fuzzer and a last line "fuzz: P passed, F failed"; exits non-zero
# when a fuzzer fails. The input that broke a fuzzer is kept in <build dir>/fuzz-findings/.
#   usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
build_dir=${TAVELIN_FUZZ_BUILD_DIR:-build-fuzz}
fuzzers=(fuzz_profile fuzz_strtoint_password fuzz_document_rules fuzz_paradox_table
    fuzz_journal_recovery)
# The libraries get coverage and the sanitizers; the fuzzers link libFuzzer itself.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ is missing (Debian packages clang and libclang-rt-14-dev)" >&2
    exit 1
fi
generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    CC=clang CXX=clang++ cmake -S . -B "$build_dir" "${generator[@]}" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="$sanitize" \
        -DTAVELIN_FUZZ=ON -DTAVELIN_BUILD_TESTS=OFF -DTAVELIN_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build_dir" --parallel "${TAVELIN_JOBS:-$(nproc)}" --target "${fuzzers[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/tavelin-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
findings="$build_dir/fuzz-findings"
mkdir -p "$findings"

passed=0
failed=0
for fuzzer in "${fuzzers[@]}"; do
    corpus="$work/$fuzzer"
    mkdir -p "$corpus"
    cp fuzz/corpus/"$fuzzer"/* "$corpus"/
    log="$work/$fuzzer.log"
    status=0
    "$build_dir/fuzz/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=8192 -print_final_stats=1 -artifact_prefix="$findings/$fuzzer-" \
        "$corpus" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [[ $status -eq 0 ]]; then
        passed=$((passed + 1))
        echo "$fuzzer: passed, ${runs:-?} executions in ${seconds} s"
    else
        failed=$((failed + 1))
        echo "$fuzzer: FAILED (exit status $status) after ${runs:-?} executions; its output:"
        tail -n 40 "$log"
        echo "$fuzzer: the failing input is in $findings/"
    fi
done

echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
