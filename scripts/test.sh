#!/usr/bin/env bash
# Installs what the tests need, builds, starts the test servers (Firebird, PostgreSQL with the
# ODBC data sources), runs every test with ctest, then the Windows edition's tests under Wine,
# makes the Debian package, then runs the tests again in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the fuzzers for a bounded time, and stops the servers.
#   scripts/test.sh           everything, as CI runs it
#   scripts/test.sh --quick   the plain build's tests only
# The servers are the run's own, on the loopback ports TAVELIN_TEST_FB_PORT (default 3050) and
# TAVELIN_TEST_PG_PORT (default 55432); left unset, a port some other program (another run's
# server) already listens on gives way to a free one, so runs on one machine do not meet
# (scripts/servers/ports.sh). Each run needs its own build folder (TAVELIN_BUILD_DIR) or clone.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
if [[ "${1:-}" == "--quick" ]]; then
    quick=true
fi

scripts/install-deps.sh --test
# Warnings are errors in every build of this script.
werror=-DTAVELIN_WARNINGS_AS_ERRORS=ON
scripts/build.sh "$werror"
build_dir=${TAVELIN_BUILD_DIR:-build}

# The servers' files live in a private directory the server accounts can reach.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/tavelin-test.XXXXXX")
chmod 0755 "$runtime"
servers=()
stop_servers() {
    local status=$?
    for server in "${servers[@]}"; do
        "scripts/servers/$server.sh" stop "$runtime" || true
    done
    rm -rf "$runtime"
    exit $status
}
trap stop_servers EXIT

for server in firebird postgres; do
    if [[ -x "scripts/servers/$server.sh" ]]; then
        servers+=("$server")
        "scripts/servers/$server.sh" start "$runtime"
        # shellcheck disable=SC1090
        source "$runtime/$server.env"
    fi
done

ctest --test-dir "$build_dir" --output-on-failure --timeout 300 -j "${TAVELIN_JOBS:-$(nproc)}"
if $quick; then
    exit 0
fi

scripts/test-windows.sh "$werror"
scripts/package-deb.sh

# A Release build, where the optimiser brings warnings of its own (GCC's -Wrestrict, -Warray-bounds,
# -Wstringop-*): everything compiles with warnings as errors. Of its tests only the pure ones run
# (the document rules, the text conversions, Paradox tables made and read back): they take
# seconds, and are where optimised code would first go wrong; the full set runs above.
release_dir=${TAVELIN_RELEASE_BUILD_DIR:-build-release}
TAVELIN_BUILD_DIR=$release_dir scripts/build.sh -DCMAKE_BUILD_TYPE=Release "$werror" \
    -DTAVELIN_BUILD_BENCH=OFF
ctest --test-dir "$release_dir" --output-on-failure --timeout 300 -j "${TAVELIN_JOBS:-$(nproc)}" \
    -LE corpus -R "CheckDigits|Cnpj|Documento|DocumentVectors|PersonTypeLetter|CodePage|Utf16Conversion|AsciiCase|FileNameToCp1252|MakeRoundTrip|MakeTable"

# The same tests with the sanitizers; any report fails the run.
sanitize_dir=${TAVELIN_SANITIZE_BUILD_DIR:-build-sanitize}
sanitize_flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
TAVELIN_BUILD_DIR=$sanitize_dir scripts/build.sh -DCMAKE_BUILD_TYPE=Debug "$werror" \
    -DCMAKE_CXX_FLAGS="$sanitize_flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DTAVELIN_BUILD_BENCH=OFF
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$(pwd)/scripts/lsan.supp
# intercept_tls_get_addr=0: the leak check reaches a thread's dynamic TLS through the pointers
# glibc keeps to it, as it reaches any block, not through a record of its own. In the window
# tests over Firebird that record came to hold a range that is no memory, and the checker
# crashed on it ("Tracer caught signal 11") after tests that had passed: most runs on a loaded
# machine, none here unloaded.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
    ctest --test-dir "$sanitize_dir" --output-on-failure --timeout 600 -j "${TAVELIN_JOBS:-$(nproc)}" -E "SQLite|Sqlite"
# The SQLite ODBC driver's own allocations are reported from a module the driver manager has
# unloaded, so no suppression can name them: its tests run without the leak check.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    ctest --test-dir "$sanitize_dir" --output-on-failure --timeout 600 -j "${TAVELIN_JOBS:-$(nproc)}" -R "SQLite|Sqlite"

if [[ -x scripts/fuzz.sh ]]; then
    scripts/fuzz.sh "${TAVELIN_FUZZ_SECONDS:-30}"
fi
