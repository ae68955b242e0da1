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

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$scratch/display" ]] && break
    sleep 0.1
done
[[ -s "$scratch/display" ]] || { echo "desktop_idle: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$scratch/display")"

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

# Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks.
# The command name (field 2) may hold spaces, so fields count from its ')'.
ticks() { sed 's/.*) //' "/proc/$app_pid/stat" | awk '{print $12 + $13}'; }
before=$(ticks)
started=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
ended=$(date +%s.%N)
awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$started" -v e="$ended" \
    'BEGIN { printf "idle-cpu-percent %.2f over %.1f s\n", 100 * t / hz / (e - s), e - s }'
