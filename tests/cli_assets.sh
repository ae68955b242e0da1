#!/usr/bin/env bash
# Where glyphmint-cli finds fonts and palette: named ones must exist (a typo
# is a usage error, not other logos), and a build-tree binary run from a
# folder without them uses the source folder's.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli=$(realpath "$1")
src=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

for command in render sheet; do
    message=$("$cli" $command --fonts /no/such/folder --output x.png 2>&1 >/dev/null)
    check "$command: missing --fonts status" 2 "$(status_of "$cli" $command --fonts /no/such/folder --output x.png)"
    [[ "$message" == *"--fonts"*"/no/such/folder"* ]] || fail "$command: message does not name the folder: $message"
    message=$("$cli" $command --palette no-such.png --output x.png 2>&1 >/dev/null)
    check "$command: missing --palette status" 2 "$(status_of "$cli" $command --palette no-such.png --output x.png)"
    [[ "$message" == *"--palette"*"no-such.png"* ]] || fail "$command: message does not name the file: $message"
done
check "nothing written after bad arguments" "" "$(ls -A)"

# From an empty folder: the source folder's assets, the same logo as named.
code=1.3.17.25.73744576.37290936.18377915.111110000000010110011
"$cli" render --title "Any Folder" --settings "$code" --scale 1 --output default.png >/dev/null 2>err.txt
check "empty folder: no warning" "" "$(cat err.txt)"
"$cli" render --title "Any Folder" --settings "$code" --scale 1 --output named.png \
    --fonts "$src/fonts" --palette "$src/colours.png" >/dev/null
cmp -s default.png named.png || fail "the empty folder's logo is not the source folder's"

# The current folder's own assets win: a one-face fonts/ gives that face.
mkdir fonts && ln -s /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf fonts/Own.ttf
"$cli" render --title "Own Face" --settings "$code" --scale 1 --output own.png >/dev/null
check "own fonts/ is used" "Own.ttf" "$("$cli" info own.png | cut -f4)"

finish cli_assets
