#!/usr/bin/env bash
# End-to-end run of the desktop program on a virtual X display: start it in a
# scratch folder with fonts, a palette sheet and Output/, click "Render Logo"
# and then "HD Logo", check the saved files and their sizes, check that the
# preview of "Draw Random" is logged so that the command line makes the very
# pixels shown, and end the program with Escape, which must give exit status 0.
#
# Usage: e2e_desktop.sh <glyphmint binary> <source dir>
# A needed tool that is missing fails the test, naming it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/desktop_helpers.sh"

bin=$(realpath "$1")
src=$(realpath "$2")
render_timeout=${GLYPHMINT_E2E_RENDER_TIMEOUT:-600}
# For sanitizer builds: leaks inside system libraries that SDL starts.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$src/tests/lsan_desktop.supp}

failure_log="$scratch/run/stderr.log"
require_desktop_tools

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

start_display

cd "$run"
GLYPHMINT_FRAME_STATS=1 "$bin" >"$run/stdout.log" 2>"$run/stderr.log" &
app_pid=$!

wait_for_window "$app_pid"

# No window manager draws a frame here, so the client area is the outer
# rectangle: (8, 8), 1024 x 544.
[[ "$X,$Y,$WIDTH,$HEIGHT" == "8,8,1024,544" ]] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"

wait_for_file() { # glob
    local waited=0
    while ! compgen -G "$run/Output/$1" >/dev/null; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for $1"
        ((waited += 1))
        ((waited <= render_timeout * 10)) || fail "timed out waiting for $1"
        sleep 0.1
    done
}

preview_count() { grep -c '^preview	' "$run/stdout.log" || true; }
wait_for_previews() { # count
    local waited=0
    while (($(preview_count) < $1)); do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for preview $1"
        ((waited += 1))
        ((waited <= render_timeout * 10)) || fail "timed out waiting for preview $1"
        sleep 0.1
    done
}
cli="$(dirname "$bin")/glyphmint-cli"
[[ -x "$cli" ]] || fail "no glyphmint-cli beside $bin"

# The start-up preview is logged; "Draw Random" shows a random variation and
# logs it. The command line renders that line's title and code at scale 2,
# and drawn as the window draws the preview (pixels of alpha 128 and more
# opaque, the rest leaving the dark frame) it gives the pixels on the screen.
wait_for_previews 1
click 944 22 # "Draw Random", at (874, 10)
wait_for_previews 2
line=$(grep '^preview	' "$run/stdout.log" | sed -n 2p)
IFS=$'\t' read -r _ title code _ <<<"$line"
[[ "$code" =~ ^-?[0-9]+(\.-?[0-9]+){6}\.[01]{21}@DejaVu[A-Za-z-]*\.ttf$ ]] || fail "odd preview line: $line"
"$cli" render --settings "$code" --title "$title" --scale 2 --fonts fonts/ --palette colours.png \
    --output "$scratch/preview.png" >/dev/null || fail "the command line could not render $code"
convert "$scratch/preview.png" -channel A -threshold 50% +channel -background '#505050' -flatten \
    "$scratch/preview-drawn.png"
# A frame or two for the new preview to reach the screen.
differing=""
for _ in $(seq 50); do
    import -window root -crop "512x256+$((X + 16))+$((Y + 128))" +repage "$scratch/screen.png"
    differing=$(compare -metric AE "$scratch/preview-drawn.png" "$scratch/screen.png" null: 2>&1 || true)
    [[ "$differing" == "0" ]] && break
    sleep 0.1
done
[[ "$differing" == "0" ]] || fail "the preview of $code differs from its command-line render in $differing pixels"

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
    grep -qP "^Output/\Q${stamp}\E_${expected}\.png\tText Goes Here\t\d+\.\d+\.\d+\.\d+\.\d+\.\d+\.\d+\.[01]{21}@DejaVu[\w-]*\.ttf(\t.*)?$" \
        "$run/stdout.log" || fail "no log line for ${expected} in: $(cat "$run/stdout.log")"
done

# The logged title and code make the same logo again from the command line.
for expected in 000_1 001_4; do
    line=$(grep -P "_${expected}\.png\t" "$run/stdout.log")
    IFS=$'\t' read -r path title code _ <<<"$line"
    "$cli" render --settings "$code" --title "$title" --scale "${expected#*_}" --fonts fonts/ \
        --palette colours.png --output "$scratch/again-$expected.png" >/dev/null || fail "the command line could not render $code"
    differing=$(compare -metric AE "$run/$path" "$scratch/again-$expected.png" null: 2>&1 || true)
    [[ "$differing" == "0" ]] || fail "$path made again differs in $differing pixels"
done

# Escape ends the program with status 0.
quit_with_escape
echo "e2e_desktop: ok"
