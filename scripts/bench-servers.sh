#!/usr/bin/env bash
# Runs server-pass-bench at the durability a site runs in production.
#
#   scripts/bench-servers.sh [server-pass-bench options, e.g. --rows 20000 --rounds 3]
#
# PostgreSQL: fsync is server-wide and fixed when the server starts, and the test server runs
# with it off; so this starts a private server with fsync on (scripts/servers/postgres.sh with
# TAVELIN_PG_DURABLE=1) on port $TAVELIN_BENCH_PG_PORT (unset: a free one), in a folder of its own
# under $TAVELIN_BENCH_DIR (default $TMPDIR, else /tmp), and stops and removes it when the
# benchmark ends, however it ends. The folder must be on a disk, not tmpfs, where fsync does
# nothing. Its data sources (PostgreSQL and SQLite) replace any in the environment.
# Firebird: forced writes are a property of each database, and the benchmark creates its own with
# them on, on the server the environment names (TAVELIN_TEST_FB_*, written by
# scripts/servers/firebird.sh): source that firebird.env first, or Firebird is left out.
# The benchmark is $TAVELIN_BUILD_DIR/bench/server-pass-bench (default build/). Run as root: the
# server runs as user postgres.
set -euo pipefail
cd "$(dirname "$0")/.."

die() {
    echo "bench-servers.sh: $*" >&2
    exit 1
}

bench="${TAVELIN_BUILD_DIR:-build}/bench/server-pass-bench"
[[ -x $bench ]] || die "$bench is not built (scripts/build.sh -DTAVELIN_BUILD_BENCH=ON)"
parent=${TAVELIN_BENCH_DIR:-${TMPDIR:-/tmp}}
[[ $(stat -f -c %T "$parent") != tmpfs ]] ||
    die "$parent is tmpfs, where fsync does nothing: set TAVELIN_BENCH_DIR to a folder on a disk"
[[ -n ${TAVELIN_TEST_FB_HOST:-} ]] ||
    echo "bench-servers.sh: TAVELIN_TEST_FB_HOST is unset: Firebird is left out" >&2

runtime=$(mktemp -d "$parent/tavelin-bench-servers.XXXXXX")
chmod 0755 "$runtime"
cleanup() {
    scripts/servers/postgres.sh stop "$runtime" || true
    rm -rf "$runtime"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

TAVELIN_PG_DURABLE=1 TAVELIN_TEST_PG_PORT=${TAVELIN_BENCH_PG_PORT:-} \
    scripts/servers/postgres.sh start "$runtime"
(
    # shellcheck source=/dev/null
    source "$runtime/postgres.env"
    "$bench" "$@"
)
