#!/usr/bin/env bash
# Runs a program on a private virtual X server, waits until it has mapped a window and painted,
# saves a screenshot of the screen, then stops both.
#   tools/run-on-xvfb.sh PROGRAM OUTPUT.png [ARGS...]
# Environment: XVFB_SCREEN (default 1280x800x24), SETTLE_SECONDS (default 1.5),
# WINDOW_TIMEOUT (seconds to wait for the window, default 30).
set -euo pipefail
if [[ $# -lt 2 ]]; then
    echo "usage: $0 PROGRAM OUTPUT.png [ARGS...]" >&2
    exit 2
fi
program=$1
output=$2
shift 2
for tool in Xvfb xdotool import; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: run ./tools/install-deps.sh" >&2
        exit 1
    fi
done
screen=${XVFB_SCREEN:-1280x800x24}
settle=${SETTLE_SECONDS:-1.5}
window_timeout=${WINDOW_TIMEOUT:-30}

xvfb_pid=
program_pid=
tmp=$(mktemp -d)
cleanup() {
    local status=$?
    if [[ -n $program_pid ]]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb chooses a free display number itself and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [[ -s $tmp/display ]] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$tmp/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
number=$(head -n1 "$tmp/display")
if [[ -z $number ]]; then
    echo "Xvfb did not report its display" >&2
    exit 1
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

"$program" "$@" &
program_pid=$!

found=
deadline=$((SECONDS + window_timeout))
while ((SECONDS < deadline)); do
    if ! kill -0 "$program_pid" 2>/dev/null; then
        wait "$program_pid" && status=0 || status=$?
        program_pid=
        echo "$program ended (exit code $status) before it showed a window" >&2
        exit 1
    fi
    if found=$(xdotool search --onlyvisible --name . 2>/dev/null | head -n1) && [[ -n $found ]]; then
        break
    fi
    sleep 0.2
done
if [[ -z $found ]]; then
    echo "$program showed no window within $window_timeout seconds" >&2
    exit 1
fi
# The first paint follows the mapping closely; give it a moment to reach the screen.
sleep "$settle"
import -window root "$output"
echo "Screenshot of $(basename "$program") saved to $(cd "$(dirname "$output")" && pwd)/$(basename "$output")"
