#!/usr/bin/env bash
# The desktop program's CPU use while it sits idle: started on a virtual X
# display of its own in a scratch folder (fonts, palette sheet, Output/),
# left alone until its window shows and a second more, then its user +
# system CPU time over SECONDS from /proc. Prints one line:
#   idle-cpu-percent <percent of one core> over <seconds> s
#
# Usage: desktop_idle.sh <glyphmint binary> <source dir> [SECONDS]
# Exit status 77: Xvfb or xdotool is missing; 1: the program did not start.
set -euo pipefail

bin=$(realpath "$1")
src=$(realpath "$2")
seconds=${3:-10}
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "desktop_idle: $tool is not installed" >&2; exit 77; }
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

run="$scratch/run"
mkdir -p "$run/fonts" "$run/Output"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$run/fonts/"
cp "$src/colours.png" "$run/colours.png"

# shellcheck source=../tests/xvfb_display.sh
source "$src/tests/xvfb_display.sh"
start_xvfb "$scratch" || { echo "desktop_idle: Xvfb did not start" >&2; exit 1; }

cd "$run"
"$bin" >/dev/null 2>"$run/stderr.log" &
app_pid=$!
window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Glyphmint$' 2>/dev/null | head -n1 || true)
    [[ -n "$window" ]] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "desktop_idle: the program ended at start-up" >&2; exit 1; }
    sleep 0.1
done
[[ -n "$window" ]] || { echo "desktop_idle: no window" >&2; exit 1; }
sleep 1

read -r percent over < <(idle_cpu_percent "$app_pid" "$seconds")
echo "idle-cpu-percent $percent over $over s"
