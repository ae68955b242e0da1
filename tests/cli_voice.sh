#!/usr/bin/env bash
# One voice for every glyphmint-cli command, through the real binary: the
# same bad input gives the same exit status and the same shape of message in
# every command that takes it, and a command that fails leaves nothing
# behind. Then '--output -', and dataset-export's files that never replace
# one another.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
make_run_folder "$work/assets" "$source_dir"
code=2.4.1377.5.8812003.4410927.733021.010000000000000000000

# Inputs the rows share: a titles list whose third line is not UTF-8 (the
# comment and the blank line before it are fine), and a small dataset.
printf '# a comment\n\nBad \xff title\nGood\n' >"$work/bad-titles.txt"
# A title line with a tab; the blank line of a tab alone before it is skipped.
printf '  Spaced  Out  \n\t\nTab\there\n' >"$work/tab-titles.txt"
# A control character that the row's blank-separated arguments can carry.
esc=$'\x1b'
"$cli" dataset --count 2 --seed 3 --out "$work/ds" --fonts "$work/assets/fonts" --palette "$work/assets/colours.png" \
  >/dev/null || fail "the dataset the rows use was not made"

# Each row: expected status | message fragment | command and arguments
# (split on blanks). It runs in a fresh folder holding only fonts/ and
# colours.png, which must hold nothing else afterwards; its first line on
# standard error must start with the command's prefix and contain the
# fragment, and a usage error must end with the pointer to the command's
# --help.
rows="$(cat <<ROWS
2|--fonts expects a folder of fonts; there is no folder 'nofonts'|render --seed 1 --scale 1 --out-dir out --fonts nofonts
2|--fonts expects a folder of fonts; there is no folder 'nofonts'|vary --settings $code --vary font --count 2 --fonts nofonts
2|--fonts expects a folder of fonts; there is no folder 'nofonts'|sheet --seed 1 --count 2 --fonts nofonts
2|--fonts expects a folder of fonts; there is no folder 'nofonts'|dataset --count 2 --seed 1 --out out --fonts nofonts
2|--fonts expects a folder of fonts; there is no folder 'nofonts'|dataset-export --masks $work/ds --fonts nofonts
2|--palette expects a palette sheet PNG; there is no file 'no.png'|render --seed 1 --scale 1 --out-dir out --palette no.png
2|--palette expects a palette sheet PNG; there is no file 'no.png'|vary --settings $code --vary font --count 2 --palette no.png
2|--palette expects a palette sheet PNG; there is no file 'no.png'|sheet --seed 1 --count 2 --palette no.png
2|--palette expects a palette sheet PNG; there is no file 'no.png'|dataset --count 2 --seed 1 --out out --palette no.png
2|--palette expects a palette sheet PNG; there is no file 'no.png'|dataset-export --masks $work/ds --palette no.png
1|$work/bad-titles.txt: line 3|render --seed 1 --scale 1 --out-dir out --titles $work/bad-titles.txt
1|$work/bad-titles.txt: line 3|vary --settings $code --vary font --count 2 --titles $work/bad-titles.txt
1|$work/bad-titles.txt: line 3|sheet --seed 1 --count 2 --titles $work/bad-titles.txt
1|$work/bad-titles.txt: line 3|dataset --count 2 --seed 1 --out out --titles $work/bad-titles.txt
1|$work/tab-titles.txt: line 3 holds control characters that a title cannot: U+0009 (tab) at column 4|render --seed 1 --scale 1 --out-dir out --titles $work/tab-titles.txt
1|$work/tab-titles.txt: line 3 holds control characters that a title cannot: U+0009 (tab) at column 4|vary --settings $code --vary font --count 2 --titles $work/tab-titles.txt
1|$work/tab-titles.txt: line 3 holds control characters that a title cannot: U+0009 (tab) at column 4|sheet --seed 1 --count 2 --titles $work/tab-titles.txt
1|$work/tab-titles.txt: line 3 holds control characters that a title cannot: U+0009 (tab) at column 4|dataset --count 2 --seed 1 --out out --titles $work/tab-titles.txt
2|--title cannot hold control characters: U+001B (escape) at character 4|render --seed 1 --scale 1 --out-dir out --title Esc${esc}ape
2|--title cannot hold control characters: U+001B (escape) at character 4|vary --settings $code --vary font --count 2 --title Esc${esc}ape
2|--title cannot hold control characters: U+001B (escape) at character 4|sheet --seed 1 --count 2 --title Esc${esc}ape
2|--shard expects I/N: '3/2' needs|render --seed 1 --scale 1 --out-dir out --shard 3/2
2|--shard expects I/N: '3/2' needs|vary --settings $code --vary font --count 2 --out-dir out --shard 3/2
2|--shard expects I/N: '3/2' needs|dataset --count 2 --seed 1 --out out --shard 3/2
2|--seed was given twice|render --seed 1 --seed 2 --scale 1 --out-dir out
2|--seed was given twice|vary --settings $code --vary font --seed 1 --seed 2
2|--seed was given twice|sheet --seed 1 --count 2 --seed 2
2|--seed was given twice|dataset --count 2 --seed 1 --out out --seed 2
2|--format was given twice|dataset-export --format coco --format recognition $work/ds
2|--force was given twice|render --seed 1 --scale 1 --out-dir out --force --force
2|--force replaces --output and --out-dir files|render --seed 1 --scale 1 --force
2|--columns is for the contact sheet|vary --settings $code --vary font --count 2 --out-dir out --columns 5
2|--output is for the contact sheet|vary --settings $code --vary font --count 2 --out-dir out --output x.png
2|--list is for the contact sheet|vary --settings $code --vary font --count 2 --out-dir out --list l.txt
2|--shard is for files: add --out-dir|vary --settings $code --vary font --count 2 --shard 0/2
2|--fonts is for --format coco and --masks|dataset-export --format recognition --fonts $work/assets/fonts $work/ds
2|--force replaces files; '--output -' without --masks writes none|dataset-export --output - --force $work/ds
2|--force replaces the sheet or list files|sheet --seed 1 --count 2 --output - --force
2|--count expects a whole number from 1 to 100000, got 1.5|render --count 1.5
2|--count expects a whole number from 1 to 1000, got 0|sheet --count 0
2|--count expects a whole number from 1 to 9999999, got many|dataset --count many --seed 1 --out out
2|--scale expects a whole number from 1 to 8, got 9|render --scale 9 --out-dir out
2|--scale expects a whole number from 1 to 2, got 3|sheet --scale 3
2|--jobs expects a whole number from 1 to 1024, got 0|dataset --count 2 --seed 1 --out out --jobs 0
2|--seed expects a clock reading|title --seed -1
2|--output and --out-dir cannot go together|render --output a.png --out-dir out
2|--output expects a value|render --output=
2|--output expects a value|sheet --output=
2|would make identical logos|render --settings $code --count 3 --scale 1 --out-dir out
2|unknown option '--titel'; did you mean '--title'?|render --titel X
2|unknown option '--sed'; did you mean '--seed'?|dataset --sed 1 --count 2 --out out
1|cannot write nodir/l.txt: there is no folder 'nodir'|sheet --seed 1 --count 2 --list nodir/l.txt
ROWS
)"
while IFS='|' read -r want fragment command_line; do
  read -r -a args <<<"$command_line"
  name="${args[0]}"
  row="$work/row"
  rm -rf "$row"
  mkdir "$row"
  cp -r "$work/assets/fonts" "$work/assets/colours.png" "$row/"
  (cd "$row" && "$cli" "${args[@]}" >"$work/out" 2>"$work/err" </dev/null)
  status=$?
  what="$command_line"
  check "$what: status" "$want" "$status"
  first="$(head -n 1 "$work/err")"
  [[ "$first" == "glyphmint-cli $name: "* ]] || fail "$what: message prefix: $first"
  [[ "$first" == *"$fragment"* ]] || fail "$what: message: $first"
  if [ "$want" == 2 ]; then
    check "$what: usage pointer" "Run 'glyphmint-cli $name --help' for usage." "$(tail -n 1 "$work/err")"
  fi
  check "$what: nothing left behind" "colours.png fonts" "$(cd "$row" && echo *)"
done <<<"$rows"

check "an empty --output" "glyphmint-cli render: --output expects a file name ('-': standard output), got nothing" \
  "$("$cli" render --output "" 2>&1 | head -n 1)"

# A tab or a line break typed into --title, which the rows cannot carry.
check "--title with a tab" "glyphmint-cli render: --title cannot hold control characters: U+0009 (tab) at character 2" \
  "$("$cli" render --title $'A\tB' 2>&1 | head -n 1)"
check "--title with a line break" \
  "glyphmint-cli sheet: --title cannot hold control characters: U+000A (line feed) at character 6" \
  "$("$cli" sheet --title $'Two\xC3\xA9 \nlines' 2>&1 | head -n 1)"
# Spaces stay as given, and joiners (format characters, not controls) are
# kept: the list's title column shows both titles exactly.
printf '  Spaced  Out  \nA\xe2\x80\x8dB\n' >"$work/kept-titles.txt"
mkdir "$work/kept"
(cd "$work/kept" && "$cli" render --titles "$work/kept-titles.txt" --seed 4 --scale 1 --out-dir out \
  --fonts "$work/assets/fonts" --palette "$work/assets/colours.png" >"$work/out" 2>/dev/null)
check "titles file: spaces and joiners kept" "$(printf '  Spaced  Out  \nA\xe2\x80\x8dB')" "$(cut -f2 "$work/out")"
(cd "$work/kept" && "$cli" render --title "  Spaced  Out  " --seed 4 --scale 1 --out-dir out2 \
  --fonts "$work/assets/fonts" --palette "$work/assets/colours.png" >"$work/out" 2>/dev/null)
check "--title: spaces kept" "  Spaced  Out  " "$(cut -f2 "$work/out")"

# Without a command, or a misspelt one: the top level's voice.
check "unknown command" "glyphmint-cli: unknown command 'rendr'; did you mean 'render'?
Run 'glyphmint-cli --help' for usage." "$("$cli" rendr 2>&1)"
check "unknown command status" 2 "$(status_of "$cli" rendr)"
check "no command" "glyphmint-cli: a command is required" "$("$cli" 2>&1 | head -n 1 | cut -d: -f1-2)"

# '--output -': the PNG alone on standard output, the list on standard error.
cd "$work/assets" || exit 1
"$cli" render --title Pipe --seed 4 --scale 1 --output - 2>"$work/err" | /usr/bin/python3 -c '
import sys, io
from PIL import Image
image = Image.open(io.BytesIO(sys.stdin.buffer.read()))
image.load()
print(image.format, image.size, image.info.get("Title"))' >"$work/out"
check "render --output -: a PNG on standard output" "PNG (256, 128) Pipe" "$(cat "$work/out")"
check "render --output -: its line on standard error" "-	Pipe" "$(cut -f1,2 "$work/err")"
"$cli" sheet --seed 4 --count 3 --output - 2>"$work/err" >"$work/sheet.png"
pngcheck -q "$work/sheet.png" >/dev/null || fail "sheet --output -: not a PNG"
check "sheet --output -: the list on standard error" 3 "$(grep -c '^[1-3]	' "$work/err")"
check "sheet --output -: no list file" "colours.png fonts" "$(echo *)"
"$cli" dataset-export --output - "$work/ds" --fonts "$work/assets/fonts" --palette "$work/assets/colours.png" 2>/dev/null |
  python3 -c 'import json, sys; coco = json.load(sys.stdin); print(len(coco["images"]), len(coco["categories"]))' \
  >"$work/out"
check "dataset-export --output -: the COCO file (words and lines) on standard output" "2 2" "$(cat "$work/out")"

# dataset-export: each format its own file, none replaced without --force.
# Each row: status | files whose bytes must be unchanged by the run | arguments.
cd "$work" || exit 1
sum() { [ $# -eq 0 ] || md5sum "$@" 2>/dev/null | cut -d' ' -f1 | tr '\n' ' '; }
assets="--fonts assets/fonts --palette assets/colours.png"
masks="--masks $assets"
exports="$(cat <<ROWS
0||--format coco --chars $assets ds
0|ds/coco-chars.json|$masks ds
0|ds/coco-chars.json ds/coco.json ds/masks/0000001.png|--format coco --chars $assets ds
0|ds/coco.json ds/masks/0000001.png|$masks ds
1|ds/coco.json|--chars --output ds/coco.json $assets ds
0|ds/coco-chars.json|--chars --output ds/coco.json --force $assets ds
1|ds/coco-chars.json ds/recognition.txt|--format recognition --output ds/coco-chars.json ds
ROWS
)"
while IFS='|' read -r want kept args; do
  # shellcheck disable=SC2086
  before="$(sum $kept)"
  # shellcheck disable=SC2086
  check "dataset-export $args: status" "$want" "$(status_of "$cli" dataset-export $args </dev/null)"
  # shellcheck disable=SC2086
  check "dataset-export $args: unchanged" "$before" "$(sum $kept)"
done <<<"$exports"
for made in ds/coco.json ds/coco-chars.json ds/masks/0000002.png; do
  [ -e "$made" ] || fail "$made was not written"
done
# The --force row replaced coco.json with the characters' export.
check "coco-chars.json has chars, and coco.json since --force" "3 3" "$(python3 -c '
import json
print(len(json.load(open("ds/coco-chars.json"))["categories"]), end=" ")
print(len(json.load(open("ds/coco.json"))["categories"]))')"
# A mask that differs is refused, and a failed export removes what it made.
printf 'other' >ds/masks/0000002.png
# shellcheck disable=SC2086
check "a changed mask is refused" 1 "$(status_of "$cli" dataset-export $masks ds)"
check "... and left as it was" other "$(cat ds/masks/0000002.png)"
rm -r ds/masks
# shellcheck disable=SC2086
check "a failed export" 1 "$(status_of "$cli" dataset-export $masks --output nodir/x.json ds)"
[ ! -e ds/masks ] || fail "a failed export left its masks behind"

finish cli_voice
