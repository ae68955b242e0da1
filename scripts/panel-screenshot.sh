#!/usr/bin/env bash
# Takes docs/panel.png, the picture of the desktop program in the README:
# builds the program, starts it on a virtual display of its own in a scratch
# folder laid out like the repository's (the render fonts, colours.png, the
# panel's font from assets/), waits for its first preview, and grabs the
# window. The preview's logo is random, as at every start.
#
# Usage: scripts/panel-screenshot.sh [glyphmint binary] [output png]
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The virtual display, the window helpers and a scratch folder removed on exit.
source "$repo/tests/desktop_helpers.sh"

bash "$repo/scripts/install-missing.sh" xvfb xdotool imagemagick
require_desktop_tools
bash "$repo/scripts/install-fonts.sh"
if (($# >= 1)); then
  bin=$(realpath "$1")
else
  bash "$repo/scripts/build.sh" glyphmint >/dev/null
  bin="$repo/build/glyphmint"
fi
out=$(realpath -m "${2:-$repo/docs/panel.png}")

run="$scratch/run"
mkdir -p "$run/Output"
cp -r "$repo/fonts" "$repo/colours.png" "$repo/assets/Istok-Bold.ttf" "$run/"
failure_log="$run/stderr.log"

start_display
cd "$run"
"$bin" >"$run/stdout.log" 2>"$run/stderr.log" &
app_pid=$!
wait_for_window "$app_pid"
for _ in $(seq 600); do
  grep -q '^preview	' "$run/stdout.log" && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its first preview"
  sleep 0.1
done
grep -q '^preview	' "$run/stdout.log" || fail "no preview within a minute"
# The pointer away from the window, and a few frames for the preview to be
# presented.
xdotool mousemove 1279 799
sleep 1
import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -strip "PNG24:$scratch/panel.png"
quit_with_escape
mv "$scratch/panel.png" "$out"
echo "panel-screenshot: wrote $out ($(identify -format '%wx%h' "$out"))"
