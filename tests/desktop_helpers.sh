# Sourced by the desktop tests: a scratch folder, a virtual display of their
# own, the program's window, and clicks into it. Not a test of its own. The
# sourcing script sets app_pid for the program it starts and may set
# failure_log to a file that fail() shows; the helpers set DISPLAY,
# xvfb_pid, window, X and Y.

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_display.sh"

scratch=$(mktemp -d)
xvfb_pid=""
app_pid=""
failure_log=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "$failure_log" && -f "$failure_log" ]]; then
        echo "--- $failure_log" >&2
        cat "$failure_log" >&2
    fi
    exit 1
}

# Fails naming every tool the desktop tests need that is not installed.
require_desktop_tools() {
    local tool missing=()
    for tool in Xvfb xdotool import identify compare; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    ((${#missing[@]} == 0)) || fail "not installed: ${missing[*]} (scripts/setup-tests.sh installs them)"
}

# A display of our own (start_xvfb from xvfb_display.sh); the test fails when
# none appears.
start_display() { start_xvfb "$scratch" || fail "Xvfb did not start"; }

screen_pixel() { # x y
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1
}

# Waits for the visible window named Glyphmint of the process $1 and for its
# panel: a click only reaches the program once its window is on the screen
# and under the pointer; the panel's grey background at client (2, 300)
# shows that the main loop is running. Two minutes at most: a loaded machine
# and a sanitizer build together can take half a minute to show the window.
wait_for_window() { # pid
    window=""
    for _ in $(seq 1200); do
        window=$(xdotool search --onlyvisible --name '^Glyphmint$' 2>/dev/null | head -n1 || true)
        [[ -n "$window" ]] && break
        kill -0 "$1" 2>/dev/null || fail "the program ended at start-up"
        sleep 0.1
    done
    [[ -n "$window" ]] || fail "no visible window named Glyphmint"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    for _ in $(seq 1200); do
        [[ "$(screen_pixel $((X + 2)) $((Y + 300)))" == "#808080" ]] && break
        kill -0 "$1" 2>/dev/null || fail "the program ended at start-up"
        sleep 0.1
    done
    [[ "$(screen_pixel $((X + 2)) $((Y + 300)))" == "#808080" ]] || fail "the panel never appeared"
}

click() { # x y, relative to the window
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.2
    xdotool click 1
}

# Presses Escape in the window; the program (app_pid) must end with status 0.
quit_with_escape() {
    xdotool mousemove --window "$window" 300 60
    xdotool key Escape
    for _ in $(seq 300); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$app_pid" 2>/dev/null; then fail "the program did not end on Escape"; fi
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [[ $status -eq 0 ]] || fail "exit status $status after Escape"
}
