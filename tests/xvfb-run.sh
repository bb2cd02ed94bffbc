#!/usr/bin/env bash
# Runs a command on a virtual X server of its own (1280 x 1024, 24 bits, no reset when its last
# client leaves), then stops the server; the command's exit status is the script's.
#
#   tests/xvfb-run.sh COMMAND [ARG ...]
#
# The server picks a free display number itself (-displayfd), so servers started at the same time
# (two suites on one machine, or two test programs of one suite) never race for one number. The
# command also gets a runtime folder of its own (XDG_RUNTIME_DIR): the single-instance lock of a
# windowed run lives there, so a windowed program of one suite never finds another suite's copy
# running and steps aside.
set -uo pipefail

dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-xvfb.XXXXXX") || exit 1
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# One cookie for the server and its clients. The server takes every cookie of its file whatever
# display the entry names; the clients' file names the display the server chose.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$dir/server.auth" && : >"$dir/client.auth" && chmod 600 "$dir/server.auth" "$dir/client.auth" || exit 1
xauth -q -f "$dir/server.auth" add :0 . "$cookie" || exit 1

Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp -auth "$dir/server.auth" \
    3>"$dir/display" 2>"$dir/server.log" &
server=$!

# The server writes its display number and a line end once it takes connections.
number=""
for _ in $(seq 600); do
    if grep -q . "$dir/display" 2>/dev/null && [ "$(tail -c 1 "$dir/display" | od -An -c | tr -d ' ')" = '\n' ]; then
        number=$(tr -d '\n' <"$dir/display")
        break
    fi
    if ! kill -0 "$server" 2>/dev/null; then
        break
    fi
    sleep 0.05
done
if [ -z "$number" ]; then
    echo "xvfb-run.sh: the virtual X server did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
fi

xauth -q -f "$dir/client.auth" add ":$number" . "$cookie" || exit 1
mkdir -m 700 "$dir/runtime"
DISPLAY=":$number" XAUTHORITY="$dir/client.auth" XDG_RUNTIME_DIR="$dir/runtime" "$@"
