#!/usr/bin/env bash
# Words a logo does not show are losses like missing glyphs, in every
# command: a black palette word keyed out whole, a title with nothing to
# show. Each is told as a warning, and --strict refuses it: no file, status
# 1. A dataset under --strict leaves such an image out and goes on.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
make_run_folder "$work/assets" "$source_dir" "$source_dir/fonts/Eurofurence-Bold.ttf"
cd "$work/assets" || exit 1
assets=(--fonts fonts --palette colours.png)
# Palette row 30 holds black: this code draws the first four words of any
# title in it, and keying takes them out whole.
black=1.2.3893.30.2530102.7956960.7620961.000111001111000110100@Eurofurence-Bold.ttf
code=2.4.1377.5.8812003.4410927.733021.010000000000000000000
printf 'Plain\n\xf0\x93\x80\x80\xf0\x93\x80\x81\n' >nothing-drawn.txt # no face here has these hieroglyphs

# Each row: expected status | fragment of standard error | files made (in
# out/) | command and arguments (split on blanks, so no title with a
# space; {empty} stands for an empty argument).
rows="$(cat <<ROWS
0|warning: logo 1 "Mistaking" at scale 4: blank logo: no word is visible|1|render --title Mistaking --settings $black --scale 4 --out-dir out
1|error: logo 1 "Mistaking" at scale 4: blank logo: no word is visible|0|render --title Mistaking --settings $black --scale 4 --out-dir out --strict
1|--strict: 1 logo was left out|0|render --title Mistaking --settings $black --scale 1 --output out/one.png --strict
1|--strict: the title is empty|0|render --title {empty} --settings $code --scale 1 --out-dir out --strict
0|U+13001; blank logo: no word is visible|2|render --titles nothing-drawn.txt --settings $code --scale 1 --out-dir out
1|error: logo 2 "𓀀𓀁" at scale 1: no glyph|1|render --titles nothing-drawn.txt --settings $code --scale 1 --out-dir out --strict
1|error: logo 1 "Mistaking" at scale 1: blank logo|0|vary --title Mistaking --settings $black --vary shadow --count 1 --scale 1 --out-dir out --strict
1|--strict: the title is empty|0|vary --title {empty} --settings $code --vary shadow --count 1 --out-dir out --strict
1|--strict: the title is empty|0|sheet --title {empty} --seed 1 --count 2 --output out/sheet.png --strict
1|error: logo 2 "𓀀𓀁": no glyph|2|sheet --titles nothing-drawn.txt --seed 1 --count 1 --output out/sheet.png --list out/list.txt --strict
1|error: image 1077 "The Lain Boy" at scale 1: blank logo|10|dataset --seed 7 --count 1177 --shard 77/100 --out out --strict
ROWS
)"
while IFS='|' read -r status fragment made command; do
  rm -rf out
  mkdir out
  read -ra args <<<"$command"
  args=("${args[@]/#\{empty\}/}")
  "$cli" "${args[@]}" "${assets[@]}" >stdout.txt 2>stderr.txt
  got=$?
  check "$command: status" "$status" "$got"
  grep -qF -- "$fragment" stderr.txt || fail "$command: no [$fragment] in [$(cat stderr.txt)]"
  check "$command: files" "$made" "$(file_count out)"
done <<<"$rows"

# The dataset run above: image 1077 is left out (and 377 and 977, whose
# words do not keep the margin) and its number not given to another; the other images
# have their files and label lines, and the run ends with the count of what
# it left out.
rm -rf out
"$cli" dataset --seed 7 --count 1177 --shard 77/100 --out out --strict "${assets[@]}" >stdout.txt 2>stderr.txt
check "dataset --strict: status" 1 $?
[ -e out/images/0001077.png ] && fail "dataset --strict wrote the blank image"
[ -e out/images/0001177.png ] || fail "dataset --strict stopped at the blank image"
check "dataset --strict: label lines" 9 "$(wc -l <out/labels.part-77-of-100.jsonl | tr -d ' ')"
grep -q '"image":"images/0001077.png"' out/labels.part-77-of-100.jsonl && fail "dataset --strict labelled the blank image"
check "dataset --strict: the count" 1 "$(grep -c -- '--strict: 3 images were left out' stderr.txt)"
# Without --strict the blank image is made and told.
"$cli" dataset --seed 7 --count 1177 --shard 77/100 --out plain "${assets[@]}" >/dev/null 2>stderr.txt
check "dataset: status" 0 $?
[ -e plain/images/0001077.png ] || fail "dataset left out the blank image without --strict"
check "dataset: the warning" 1 "$(grep -c 'warning: image 1077 .*blank logo' stderr.txt)"

finish cli_visibility
