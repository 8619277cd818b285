# shellcheck shell=bash
# The loopback ports of the test servers, sourced by firebird.sh and postgres.sh. A server takes
# the port its variable names; unset, its default, or a free port when something else listens
# there (another test run's server, a site's own), so that two test runs on one machine do not
# meet. Free ports are drawn at random from 20000-32767, below the kernel's ephemeral range, and
# a server that loses its port to another starting at the same moment is started again on
# another (start_on_port).

readonly kPortHost=127.0.0.1
readonly kLowestFreePort=20000
readonly kHighestFreePort=32767
# The port start_on_port got, for the script that sourced this one.
# shellcheck disable=SC2034
started_port=

# True when something accepts connections on kPortHost:$1.
port_open() {
    (exec 3<>"/dev/tcp/$kPortHost/$1") 2>/dev/null
}

# A port nothing listens on, drawn at random.
free_port() {
    local port tries=200
    while ((tries-- > 0)); do
        port=$((kLowestFreePort + RANDOM % (kHighestFreePort - kLowestFreePort + 1)))
        if ! port_open "$port"; then
            echo "$port"
            return 0
        fi
    done
    echo "ports.sh: no free port found in $kLowestFreePort-$kHighestFreePort" >&2
    return 1
}

# True when process $1 itself listens on TCP port $2 (its sockets against the kernel's table of
# listening sockets), so that a port some other process took meanwhile is not mistaken for it.
listens_on() {
    local pid=$1 hex inode
    hex=$(printf '%04X' "$2")
    while read -r inode; do
        if find "/proc/$pid/fd" -lname "socket:\[$inode\]" 2>/dev/null | grep -q .; then
            return 0
        fi
    done < <(awk -v hex="$hex" \
        'FNR > 1 && $4 == "0A" && substr($2, index($2, ":") + 1) == hex { print $10 }' \
        /proc/net/tcp /proc/net/tcp6 2>/dev/null)
    return 1
}

# start_on_port NAME REQUESTED DEFAULT LAUNCH: runs `LAUNCH PORT` (a function that starts the
# server on PORT and fails when it cannot have it) and sets started_port to the port it got.
# REQUESTED, when set, is the only port tried: taken, it is an error. Unset, DEFAULT is tried
# first when free, then free ports, a few times over.
start_on_port() {
    local name=$1 requested=$2 default=$3 launch=$4 port tries=5
    started_port=
    if [[ -n "$requested" ]]; then
        if ! [[ "$requested" =~ ^[0-9]+$ ]] || ((requested < 1 || requested > 65535)); then
            echo "$name: the port $requested is not a TCP port number" >&2
            return 1
        fi
        if port_open "$requested"; then
            echo "$name: something else already listens on $kPortHost:$requested, the port asked for; ask for another, or for none to get a free one" >&2
            return 1
        fi
        "$launch" "$requested" || return 1
        started_port=$requested
        return 0
    fi
    port=$default
    if port_open "$port"; then
        port=$(free_port) || return 1
    fi
    while ((tries-- > 0)); do
        if "$launch" "$port"; then
            started_port=$port
            return 0
        fi
        # Another process took the port between the look and the start: another one.
        port=$(free_port) || return 1
    done
    echo "$name: the server could not be started on a free port" >&2
    return 1
}
