#!/usr/bin/env bash
# Starts and stops a private Firebird 3 server for the tests, by hand (no init system), on
# 127.0.0.1 at port $TAVELIN_TEST_FB_PORT: unset, 3050, or a free port when something else
# listens there (scripts/servers/ports.sh). Run as root; the packages come from
# scripts/install-deps.sh --test.
#
# The server is an instance of its own, so that any number of test runs can have one on the
# same machine beside a site's server: its own Firebird root RUNTIME_DIR/firebird-root (the
# FIREBIRD variable: a firebird.conf naming the port and the security database, a
# databases.conf, the installed plugins.conf, fbtrace.conf and firebird.msg reached by links,
# and the character sets' module), its own lock directory (FIREBIRD_LOCK) and its own security
# database, made as Debian's package makes the system's and holding SYSDBA with the password
# TAVELIN_FB_SYSDBA_PASSWORD (default "masterkey", test-only). The installed configuration and
# security database are never touched.
#
#   scripts/servers/firebird.sh start RUNTIME_DIR
#       starts the server (or finds the one this script started), makes a database directory
#       owned by user firebird under RUNTIME_DIR and writes RUNTIME_DIR/firebird.env:
#         TAVELIN_TEST_FB_HOST      127.0.0.1/<port>
#         TAVELIN_TEST_FB_PORT      the port
#         TAVELIN_TEST_FB_DIR       the database directory
#         TAVELIN_TEST_FB_USER      SYSDBA
#         TAVELIN_TEST_FB_PASSWORD  the password
#       The server's pid is kept in RUNTIME_DIR/firebird.pid, its port in firebird.port, its
#       output in RUNTIME_DIR/firebird.log.
#   scripts/servers/firebird.sh stop RUNTIME_DIR
#       TERM to that pid, up to 5 s, then KILL (the server sometimes ignores TERM right after its
#       last client leaves).
#
# Both commands are idempotent and every wait is bounded.
set -euo pipefail
# shellcheck source=scripts/servers/ports.sh
source "$(dirname "$0")/ports.sh"

readonly kHost=$kPortHost
readonly kDefaultPort=3050
readonly kServer=/usr/sbin/firebird
readonly kRunDir=/run/firebird3.0
readonly kSecuritySql=/usr/share/firebird/3.0/security.sql

die() {
    echo "firebird.sh: $*" >&2
    exit 1
}

usage() {
    echo "usage: $0 start|stop RUNTIME_DIR" >&2
    exit 2
}

[[ $# -eq 2 ]] || usage
command=$1
runtime=$2
[[ -n "$runtime" ]] || usage
password=${TAVELIN_FB_SYSDBA_PASSWORD:-masterkey}

# The paths under the runtime directory, once it is absolute.
set_paths() {
    pid_file="$runtime/firebird.pid"
    port_file="$runtime/firebird.port"
    env_file="$runtime/firebird.env"
    log_file="$runtime/firebird.log"
    db_dir="$runtime/firebird-db"
    root_dir="$runtime/firebird-root"
    lock_dir="$runtime/firebird-lock"
    security_db="$runtime/firebird-security/security3.fdb"
}
set_paths

# The installed Firebird root: where the plugins' configuration and the messages are.
installed_root() {
    local multiarch=x86_64-linux-gnu
    if command -v dpkg-architecture >/dev/null 2>&1; then
        multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    fi
    echo "/usr/lib/$multiarch/firebird/3.0"
}

# Runs a command as user firebird with this instance's root and lock directory.
as_firebird() {
    setpriv --reuid=firebird --regid=firebird --init-groups \
        env FIREBIRD="$root_dir" FIREBIRD_LOCK="$lock_dir" "$@"
}

# The pid recorded by an earlier start, when that process is still a Firebird server.
running_pid() {
    [[ -f "$pid_file" ]] || return 1
    local pid
    pid=$(<"$pid_file")
    [[ "$pid" =~ ^[0-9]+$ ]] || return 1
    [[ "$(cat "/proc/$pid/comm" 2>/dev/null)" == firebird ]] || return 1
    echo "$pid"
}

# Waits up to $2 tenths of a second for process $1 to end.
wait_gone() {
    local pid=$1 tries=$2
    while ((tries-- > 0)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    ! kill -0 "$pid" 2>/dev/null
}

stop_pid() {
    local pid=$1
    kill -TERM "$pid" 2>/dev/null || true
    if ! wait_gone "$pid" 50; then
        kill -KILL "$pid" 2>/dev/null || true
        wait_gone "$pid" 50 || die "server pid $pid did not end after KILL"
    fi
}

# The instance's root: the installed firebird.conf with the loopback address, the security
# database and the port $1 (when given) set last (the last setting of a name counts), and the
# alias of that database. The port goes into the file rather than on the server's command
# line, which would make it listen on every address.
write_root() {
    local port=${1:-} installed
    installed=$(installed_root)
    [[ -f "$installed/firebird.msg" ]] || die "$installed/firebird.msg not found: install firebird3.0-common"
    install -d -o firebird -g firebird -m 0750 "$root_dir"
    {
        cat "$installed/firebird.conf"
        printf '\n# This test instance (scripts/servers/firebird.sh).\n'
        printf 'RemoteBindAddress = %s\n' "$kHost"
        printf 'SecurityDatabase = %s\n' "$security_db"
        if [[ -n "$port" ]]; then
            printf 'RemoteServicePort = %s\n' "$port"
        fi
    } >"$root_dir/firebird.conf"
    printf 'security.db = %s\n' "$security_db" >"$root_dir/databases.conf"
    local file
    for file in plugins.conf fbtrace.conf firebird.msg; do
        ln -sfn "$installed/$file" "$root_dir/$file"
    done
    # The character sets' module ($(root)/intl/fbintl in fbintl.conf) is copied, not linked: the
    # engine names a loaded module by its resolved path, so a linked one is not found again
    # when a character set asks for it ("CHARACTER SET WIN1252 is not defined").
    install -d -o firebird -g firebird -m 0750 "$root_dir/intl"
    ln -sfn "$installed/intl/fbintl.conf" "$root_dir/intl/fbintl.conf"
    install -m 0644 "$installed/intl/libfbintl.so" "$root_dir/intl/libfbintl.so"
    chown firebird:firebird "$root_dir/firebird.conf" "$root_dir/databases.conf"
}

# The instance's security database, made once as Debian's package makes the system's, with
# SYSDBA's password set through embedded access (before the server runs).
make_security_db() {
    [[ -f "$security_db" ]] && return 0
    install -d -o firebird -g firebird -m 0770 "$(dirname "$security_db")" "$lock_dir"
    local quoted=${password//\'/\'\'}
    {
        echo "CREATE DATABASE '$security_db';" | as_firebird timeout 30 isql-fb -q &&
            as_firebird timeout 30 isql-fb -q -user SYSDBA -i "$kSecuritySql" "$security_db" &&
            printf "CREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" \
                "$quoted" | as_firebird timeout 30 isql-fb -q -user SYSDBA "$security_db"
    } >>"$log_file" 2>&1 || {
        rm -f "$security_db"
        die "could not make the security database $security_db; see $log_file"
    }
}

# Starts the server on port $1; fails, leaving nothing running, when it does not come to listen
# there itself within 10 s.
launch() {
    local port=$1
    write_root "$port"
    install -d -o firebird -g firebird -m 0770 "$kRunDir" "$lock_dir"
    # Not through as_firebird, a function run in a subshell: $! must be the server itself
    # (setpriv and env exec it).
    setpriv --reuid=firebird --regid=firebird --init-groups \
        env FIREBIRD="$root_dir" FIREBIRD_LOCK="$lock_dir" "$kServer" >>"$log_file" 2>&1 </dev/null &
    local pid=$! tries=100
    until listens_on "$pid" "$port"; do
        if ! kill -0 "$pid" 2>/dev/null || ((tries-- <= 0)); then
            kill -0 "$pid" 2>/dev/null && stop_pid "$pid"
            echo "firebird.sh: the server did not come to listen on $kHost:$port; see $log_file" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "$pid" >"$pid_file"
    echo "$port" >"$port_file"
}

# True when SYSDBA can log in with the password (asks the service manager for its version).
password_works() {
    ISC_USER=SYSDBA ISC_PASSWORD="$password" timeout 10 \
        fbsvcmgr "$kHost/$1:service_mgr" -info_server_version >/dev/null 2>&1
}

write_env() {
    local port=$1 tmp="$env_file.tmp"
    {
        printf 'export TAVELIN_TEST_FB_HOST=%q\n' "$kHost/$port"
        printf 'export TAVELIN_TEST_FB_PORT=%q\n' "$port"
        printf 'export TAVELIN_TEST_FB_DIR=%q\n' "$db_dir"
        printf 'export TAVELIN_TEST_FB_USER=SYSDBA\n'
        printf 'export TAVELIN_TEST_FB_PASSWORD=%q\n' "$password"
    } >"$tmp"
    chmod 0600 "$tmp"
    mv "$tmp" "$env_file"
}

start() {
    [[ $(id -u) -eq 0 ]] || die "start must run as root (it runs the server as user firebird)"
    [[ -x "$kServer" ]] || die "$kServer not found: install firebird3.0-server (scripts/install-deps.sh --test)"
    if ! command -v fbsvcmgr >/dev/null || ! command -v isql-fb >/dev/null; then
        die "fbsvcmgr/isql-fb not found: install firebird3.0-utils (scripts/install-deps.sh --test)"
    fi
    [[ -f "$kSecuritySql" ]] || die "$kSecuritySql not found: install firebird3.0-server"
    mkdir -p "$runtime"
    runtime=$(cd "$runtime" && pwd)
    set_paths
    # The server reaches its root, security database and test databases under this folder.
    chmod o+x "$runtime"

    local port
    if running_pid >/dev/null && [[ -f "$port_file" ]]; then
        port=$(<"$port_file")
    else
        rm -f "$pid_file" "$port_file"
        write_root
        make_security_db
        start_on_port firebird.sh "${TAVELIN_TEST_FB_PORT:-}" "$kDefaultPort" launch || exit 1
        port=$started_port
    fi
    password_works "$port" ||
        die "SYSDBA cannot log in with the configured password on $kHost:$port; see $log_file (remove $security_db to make it afresh)"

    # The server creates the test databases, so user firebird must reach and write this folder.
    install -d -o firebird -g firebird -m 0770 "$db_dir"
    setpriv --reuid=firebird --regid=firebird --init-groups test -w "$db_dir" -a -x "$db_dir" ||
        die "user firebird cannot write $db_dir (a parent folder is closed to it)"
    write_env "$port"
    echo "firebird.sh: Firebird server running (pid $(running_pid)) on $kHost:$port; settings in $env_file"
}

stop() {
    local pid
    if pid=$(running_pid); then
        stop_pid "$pid"
        echo "firebird.sh: Firebird server (pid $pid) stopped"
    else
        echo "firebird.sh: no Firebird server recorded in $pid_file"
    fi
    rm -f "$pid_file" "$port_file"
}

case "$command" in
start) start ;;
stop) stop ;;
*) usage ;;
esac
