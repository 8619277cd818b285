#!/usr/bin/env bash
# Starts or stops a private PostgreSQL 15 server for the tests, and defines the ODBC data
# sources the ODBC driver's tests use, in a private odbcinst.ini/odbc.ini.
#
#   scripts/servers/postgres.sh start RUNTIME_DIR
#   scripts/servers/postgres.sh stop  RUNTIME_DIR
#
# start: makes a cluster in RUNTIME_DIR/pg (owned by postgres), listening on 127.0.0.1 only, on
# port $TAVELIN_TEST_PG_PORT (its older name TAVELIN_PG_PORT; unset, 55432, or a free port when
# something else listens there: scripts/servers/ports.sh) with its socket in
# RUNTIME_DIR/pg-socket; creates the role "tavelin" (password $TAVELIN_PG_PASSWORD, test-only)
# and the database "confeccao" in WIN1252;
# writes RUNTIME_DIR/odbcinst.ini, RUNTIME_DIR/odbc.ini and RUNTIME_DIR/postgres.env, whose export
# lines point the tests at the server and the data sources. On amd64 odbcinst.ini names each
# driver's amd64 library in Driver64= (which the 64-bit unixODBC reads first) and its i386 one in
# Driver= (which the 32-bit unixODBC reads), so that the 32-bit Windows edition's tests under the
# 32-bit Wine reach the same data sources:
#   ODBCSYSINI, ODBCINI                      the private ODBC configuration
#   TAVELIN_TEST_PG_DSN, _USER, _PASSWORD    data source "TavelinPG" and its credentials
#   TAVELIN_TEST_PG_PORT, _HOST, _DATABASE   the server, for psql
#   TAVELIN_TEST_PG_ODD_USER, _PASSWORD      a second role whose password holds the characters
#                                            a connection string gives a meaning to
#   TAVELIN_TEST_SQLITE_DSN, _FILE           data source "TavelinSQLite" and its database file
#   TAVELIN_TEST_SQLITE_DRIVER               the SQLite driver's name, for data sources a test
#                                            defines itself
#   TAVELIN_TEST_FREETDS_DRIVER              the FreeTDS driver's name (tdsodbc), likewise; the
#                                            tests point it at loopback ports of their own
# The server runs without flushing commits to disk (fsync and synchronous_commit off), for test
# speed; with TAVELIN_PG_DURABLE=1 it keeps PostgreSQL's defaults, as a site runs it (the
# benchmarks, scripts/bench-servers.sh).
# stop: stops the server (fast shutdown, bounded), then by pid when it does not go.
set -euo pipefail
# shellcheck source=scripts/servers/ports.sh
source "$(dirname "$0")/ports.sh"

action=${1:-}
runtime=${2:-}
if [[ -z "$action" || -z "$runtime" ]]; then
    echo "usage: $0 start|stop RUNTIME_DIR" >&2
    exit 2
fi
runtime=$(cd "$runtime" && pwd)

pg_bin=${TAVELIN_PG_BIN:-}
if [[ -z "$pg_bin" ]]; then
    pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
fi
readonly kDefaultPort=55432
# TAVELIN_PG_PORT is the older name of the variable.
requested_port=${TAVELIN_TEST_PG_PORT:-${TAVELIN_PG_PORT:-}}
port=
durable=${TAVELIN_PG_DURABLE:-0}
password=${TAVELIN_PG_PASSWORD:-tavelin-test}
odd_password='p;w}d{=x!'
data_dir="$runtime/pg"
socket_dir="$runtime/pg-socket"
log_file="$runtime/pg-log/postgres.log"
odbc_dir=/usr/lib/x86_64-linux-gnu/odbc
if command -v dpkg-architecture >/dev/null 2>&1; then
    odbc_dir="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/odbc"
fi

# driver_library FILE: the odbcinst.ini lines naming a driver's library FILE in odbc_dir.
driver_library() {
    if [[ $odbc_dir == /usr/lib/x86_64-linux-gnu/odbc ]]; then
        echo "Driver=/usr/lib/i386-linux-gnu/odbc/$1"
        echo "Driver64=$odbc_dir/$1"
    else
        echo "Driver=$odbc_dir/$1"
    fi
}

as_postgres() {
    if [[ $(id -un) == postgres ]]; then
        "$@"
    else
        runuser -u postgres -- "$@"
    fi
}

psql_admin() {
    as_postgres "$pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$socket_dir" -p "$port" -U postgres \
        -d postgres "$@"
}

# Starts the server on port $1; fails, leaving nothing running, when it does not come to listen
# there itself (another process took the port first).
launch() {
    local port=$1
    # A throwaway server: no flush to disk at commit, so the tests measure the client's work
    # rather than the disk (a machine crash may lose it, which does not matter). A durable one
    # flushes at each commit, as in production.
    local options="-c listen_addresses=$kPortHost -c port=$port -c unix_socket_directories=$socket_dir"
    if [[ $durable != 1 ]]; then
        options+=" -c fsync=off -c synchronous_commit=off"
    fi
    if ! as_postgres "$pg_bin/pg_ctl" -D "$data_dir" -l "$log_file" -w -t 30 -o "$options" \
        start >/dev/null; then
        echo "postgres.sh: the server did not start on $kPortHost:$port; log: $log_file" >&2
        return 1
    fi
    if ! listens_on "$(head -n 1 "$data_dir/postmaster.pid")" "$port"; then
        echo "postgres.sh: another process took $kPortHost:$port first" >&2
        stop
        return 1
    fi
}

start() {
    if [[ -z "$pg_bin" || ! -x "$pg_bin/pg_ctl" ]]; then
        echo "postgres.sh: PostgreSQL server binaries not found (set TAVELIN_PG_BIN)" >&2
        exit 1
    fi
    install -d -o postgres -g postgres -m 0700 "$data_dir" "$socket_dir" "$(dirname "$log_file")"

    # A start that failed before (no port to be had) leaves the cluster made.
    if [[ ! -f "$data_dir/PG_VERSION" ]]; then
        as_postgres "$pg_bin/initdb" -D "$data_dir" -U postgres --auth-local=trust \
            --auth-host=scram-sha-256 --encoding=UTF8 --locale=C >/dev/null
    fi
    start_on_port postgres.sh "$requested_port" "$kDefaultPort" launch || exit 1
    port=$started_port

    local ready=0
    for _ in $(seq 1 60); do
        if as_postgres "$pg_bin/pg_isready" -q -h "$socket_dir" -p "$port"; then
            ready=1
            break
        fi
        sleep 0.5
    done
    if [[ $ready -ne 1 ]]; then
        echo "postgres.sh: the server did not become ready; log: $log_file" >&2
        exit 1
    fi

    # The password goes through standard input, never on a command line.
    local quoted=${password//\'/\'\'}
    printf "CREATE ROLE tavelin LOGIN PASSWORD '%s';\n" "$quoted" | psql_admin
    printf "CREATE ROLE tavelin_odd LOGIN PASSWORD '%s';\n" "$odd_password" | psql_admin
    psql_admin -c "CREATE DATABASE confeccao OWNER tavelin ENCODING 'WIN1252' TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C';"

    cat >"$runtime/odbcinst.ini" <<INI
[PostgreSQL ANSI]
Description=PostgreSQL ODBC driver (ANSI version)
$(driver_library psqlodbca.so)
Debug=0
CommLog=0

[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode version)
$(driver_library psqlodbcw.so)
Debug=0
CommLog=0

[SQLite3]
Description=SQLite3 ODBC driver
$(driver_library libsqlite3odbc.so)

[FreeTDS]
Description=FreeTDS ODBC driver (SQL Server)
$(driver_library libtdsodbc.so)
INI
    # The SQLite ODBC driver waits for a database another connection holds as long as its data
    # source's Timeout says (milliseconds, 100 s when unset), whatever the session asks: 5000
    # matches the engine's default LOCK TIMEOUT.
    cat >"$runtime/odbc.ini" <<INI
[TavelinPG]
Description=Tavelin test database on the private PostgreSQL server
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=confeccao
SSLmode=disable

[TavelinSQLite]
Description=Tavelin test database in a SQLite file
Driver=SQLite3
Database=$runtime/confeccao.sqlite
Timeout=5000
INI
    cat >"$runtime/postgres.env" <<ENV
export ODBCSYSINI=$(printf %q "$runtime")
export ODBCINI=$(printf %q "$runtime/odbc.ini")
export TAVELIN_TEST_PG_DSN=TavelinPG
export TAVELIN_TEST_PG_USER=tavelin
export TAVELIN_TEST_PG_PASSWORD=$(printf %q "$password")
export TAVELIN_TEST_PG_HOST=127.0.0.1
export TAVELIN_TEST_PG_PORT=$port
export TAVELIN_TEST_PG_DATABASE=confeccao
export TAVELIN_TEST_PG_ODD_USER=tavelin_odd
export TAVELIN_TEST_PG_ODD_PASSWORD=$(printf %q "$odd_password")
export TAVELIN_TEST_SQLITE_DSN=TavelinSQLite
export TAVELIN_TEST_SQLITE_FILE=$(printf %q "$runtime/confeccao.sqlite")
export TAVELIN_TEST_SQLITE_DRIVER=SQLite3
ENV
    if [[ -f "$odbc_dir/libtdsodbc.so" ]]; then
        echo "export TAVELIN_TEST_FREETDS_DRIVER=FreeTDS" >>"$runtime/postgres.env"
    fi
    chmod 0644 "$runtime/odbcinst.ini" "$runtime/odbc.ini" "$runtime/postgres.env"
    echo "postgres.sh: PostgreSQL server running on $kPortHost:$port; settings in $runtime/postgres.env"
}

stop() {
    local pid_file="$data_dir/postmaster.pid"
    if [[ ! -f "$pid_file" ]]; then
        return 0
    fi
    local pid
    pid=$(head -n 1 "$pid_file")
    if as_postgres "$pg_bin/pg_ctl" -D "$data_dir" -m fast -w -t 20 stop >/dev/null 2>&1; then
        return 0
    fi
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 1 20); do
            kill -0 "$pid" 2>/dev/null || return 0
            sleep 0.5
        done
        kill -KILL "$pid" 2>/dev/null || true
    fi
}

case "$action" in
start) start ;;
stop) stop ;;
*)
    echo "usage: $0 start|stop RUNTIME_DIR" >&2
    exit 2
    ;;
esac
