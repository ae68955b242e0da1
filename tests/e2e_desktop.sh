#!/usr/bin/env bash
# End-to-end run of the desktop program on a virtual X display: start it in a
# scratch folder with fonts, a palette sheet and Output/, click "Render Logo"
# and then "HD Logo", check the saved files and their sizes, and end the
# program with Escape, which must give exit status 0.
#
# Usage: e2e_desktop.sh <glyphmint binary> <source dir>
# Exit status 77 means a needed tool is missing (the test is skipped).
set -euo pipefail

bin=$(realpath "$1")
src=$(realpath "$2")
render_timeout=${GLYPHMINT_E2E_RENDER_TIMEOUT:-600}
# For sanitizer builds: leaks inside system libraries that SDL starts.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$src/tests/lsan_desktop.supp}

for tool in Xvfb xdotool identify; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

scratch=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [[ -f "$scratch/run/stderr.log" ]]; then
        echo "--- program stderr" >&2
        cat "$scratch/run/stderr.log" >&2
    fi
    exit 1
}

# The program's working folder.
run="$scratch/run"
mkdir -p "$run/fonts" "$run/Output"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf \
    "$run/fonts/"
if [[ -f "$src/colours.png" ]]; then
    cp "$src/colours.png" "$run/colours.png"
else
    # 32 palettes of 8 colours: a hue sweep, so no palette is all black.
    convert -size 32x8 'gradient:#ff3030-#3060ff' -rotate 90 -depth 8 "PNG24:$run/colours.png"
fi

# A display of our own.
# shellcheck source=xvfb_display.sh
source "$src/tests/xvfb_display.sh"
start_xvfb "$scratch" || fail "Xvfb did not start"

cd "$run"
GLYPHMINT_FRAME_STATS=1 "$bin" >"$run/stdout.log" 2>"$run/stderr.log" &
app_pid=$!

window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Glyphmint$' 2>/dev/null | head -n1 || true)
    [[ -n "$window" ]] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start-up"
    sleep 0.1
done
[[ -n "$window" ]] || fail "no visible window named Glyphmint"

# No window manager draws a frame here, so the client area is the outer
# rectangle: (8, 8), 1024 x 544.
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ "$X,$Y,$WIDTH,$HEIGHT" == "8,8,1024,544" ]] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"

# A click only reaches the program once its window is on the screen and
# under the pointer; the panel's grey background at client (2, 300) shows
# that the main loop is running.
screen_pixel() { # x y
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n1
}
for _ in $(seq 300); do
    [[ "$(screen_pixel $((X + 2)) $((Y + 300)))" == "#808080" ]] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start-up"
    sleep 0.1
done
[[ "$(screen_pixel $((X + 2)) $((Y + 300)))" == "#808080" ]] || fail "the panel never appeared"

click() { # x y, relative to the window
    xdotool mousemove --window "$window" "$1" "$2"
    sleep 0.2
    xdotool click 1
}

wait_for_file() { # glob
    local waited=0
    while ! compgen -G "$run/Output/$1" >/dev/null; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for $1"
        ((waited += 1))
        ((waited <= render_timeout * 10)) || fail "timed out waiting for $1"
        sleep 0.1
    done
}

# Left alone, the program keeps running frames at the refresh rate but
# presents none of them, and uses almost no CPU.
sleep 1
read -r idle over < <(idle_cpu_percent "$app_pid" 10)
echo "e2e_desktop: idle CPU ${idle} % of one core over ${over} s"
awk -v p="$idle" 'BEGIN { exit !(p < 3) }' || fail "idle CPU ${idle} % of one core, not under 3 %"
# The last full second's counts: Xvfb reports no refresh rate, so the window
# paces to 60 Hz.
stats=$(grep '^frames ' "$run/stderr.log" | tail -n1)
[[ -n "$stats" ]] || fail "no frame counts in: $(cat "$run/stderr.log")"
read -r _ frames _ presented _ ms _ <<<"$stats"
echo "e2e_desktop: idle $stats"
((presented == 0)) || fail "idle frames presented: $stats"
((frames * 1000 >= 50 * ms && frames * 1000 <= 62 * ms)) || fail "idle frame rate off 60 Hz: $stats"

# A click after the long idle is handled at once.
click 86 484 # "Render Logo", at (16, 472)
wait_for_file '*_000_1.png'
click 86 444 # "HD Logo", at (16, 432)
wait_for_file '*_001_1.png'

# Exactly five files, all with one start-up stamp.
mapfile -t files < <(cd "$run/Output" && ls)
[[ ${#files[@]} -eq 5 ]] || fail "expected 5 files, found: ${files[*]}"
stamp=${files[0]%_*_*.png}
[[ "$stamp" =~ ^[0-9]{2}\ [A-Z][a-z]{2}\ [0-9]{6}\ [0-9]{2}\ [0-9]{2}$ ]] || fail "odd start-up stamp '$stamp'"
for expected in "000_4:1024x512" "000_1:256x128" "001_8:2048x1024" "001_4:1024x512" "001_1:256x128"; do
    name="${stamp}_${expected%%:*}.png"
    [[ -f "$run/Output/$name" ]] || fail "missing $name (have: ${files[*]})"
    size=$(identify -format '%wx%h' "$run/Output/$name")
    [[ "$size" == "${expected#*:}" ]] || fail "$name is $size, expected ${expected#*:}"
done

# Each saved file is logged: path, title, settings code.
for expected in 000_4 000_1 001_8 001_4 001_1; do
    grep -qP "^Output/\Q${stamp}\E_${expected}\.png\tText Goes Here\t\d+\.\d+\.\d+\.\d+\.\d+\.\d+\.\d+\.[01]{21}$" \
        "$run/stdout.log" || fail "no log line for ${expected} in: $(cat "$run/stdout.log")"
done

# The logged title and code make the same logo again from the command line.
cli="$(dirname "$bin")/glyphmint-cli"
if [[ -x "$cli" ]] && command -v compare >/dev/null; then
    for expected in 000_1 001_4; do
        line=$(grep -P "_${expected}\.png\t" "$run/stdout.log")
        IFS=$'\t' read -r path title code <<<"$line"
        "$cli" render --settings "$code" --title "$title" --scale "${expected#*_}" --fonts fonts/ \
            --palette colours.png --output "$scratch/again.png" >/dev/null || fail "the command line could not render $code"
        differing=$(compare -metric AE "$run/$path" "$scratch/again.png" null: 2>&1 || true)
        [[ "$differing" == "0" ]] || fail "$path made again differs in $differing pixels"
    done
fi

# Escape ends the program with status 0.
xdotool mousemove --window "$window" 300 60
xdotool key Escape
for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then fail "the program did not end on Escape"; fi
status=0
wait "$app_pid" || status=$?
app_pid=""
[[ $status -eq 0 ]] || fail "exit status $status after Escape"
echo "e2e_desktop: ok"
