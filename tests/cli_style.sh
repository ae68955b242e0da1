#!/usr/bin/env bash
# Styles through the real binary: a code's '~' suffix in render, info and
# --from, random styles that leave the seed's settings alone, and the
# errors of bad suffixes.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

make_run_folder "$work/run" "$source_dir"
cd "$work/run" || exit 1
code="2.2.1.3.100.200.300.010000000000000000000"
# Codes are reported with the font they were drawn in; naming it keeps the
# reports independent of the folder's listing order.
named="$code@DejaVuSerif.ttf"
styled="$named~outline=2:3,fill=gradient:1:6,plate=7:12"

# A styled code is reported, remembered and made again whole.
line="$("$cli" render --settings "$styled" --scale 1 --output "$work/styled.png")"
check "styled exit" 0 $?
check "styled report" "$work/styled.png	Text Goes Here	$styled" "$line"
"$cli" render --settings "$named" --scale 1 --output "$work/plain.png" >/dev/null
cmp -s "$work/styled.png" "$work/plain.png" && fail "the style changed nothing"
check "info shows the suffix" "$work/styled.png	Text Goes Here	$styled" "$("$cli" info "$work/styled.png" | cut -f1-3)"
"$cli" render --from "$work/styled.png" --scale 1 --output "$work/again.png" >/dev/null
check "--from exit" 0 $?
cmp -s "$work/styled.png" "$work/again.png" || fail "--from did not make the styled logo again"
"$cli" render --from "$work/styled.png" --scale 2 --output "$work/again2.png" >/dev/null
check "--from keeps the style at another scale" "$styled" "$("$cli" info "$work/again2.png" | cut -f3)"
# Keys in another order are the same style, reported in the one order.
check "keys in any order" "$named~outline=2:3,plate=7:12" \
  "$("$cli" render --settings "$named~plate=7:12,outline=2:3" --scale 1 --output "$work/order.png" | cut -f3)"

# A custom canvas: the file has the frame's size times the scale, and the
# code travels with it.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
card="$named~plate=7:12,canvas=600x315"
check "canvas report" "$work/card.png	Text Goes Here	$card" \
  "$("$cli" render --settings "$card" --scale 2 --output "$work/card.png")"
check "canvas frame size" "1200x630" "$(png_size "$work/card.png")"
"$cli" render --from "$work/card.png" --scale 1 --output "$work/card1.png" >/dev/null
check "--from keeps the canvas" "600x315" "$(png_size "$work/card1.png")"
check "canvas in info" "$card" "$("$cli" info "$work/card1.png" | cut -f3)"

# Random styles come from their own generator: the settings of a seed stay.
"$cli" render --random-title --seed 777 --count 4 --scale 1 --out-dir "$work/plain" >"$work/plain.txt"
"$cli" render --random-title --seed 777 --count 4 --scale 1 --out-dir "$work/random" --random-style >"$work/random.txt"
check "--random-style exit" 0 $?
check "settings unchanged by random styles" "$(cut -f3 "$work/plain.txt")" "$(cut -f3 "$work/random.txt" | sed 's/~.*//')"
check "titles unchanged by random styles" "$(cut -f2 "$work/plain.txt")" "$(cut -f2 "$work/random.txt")"
[ "$(grep -c '~' "$work/random.txt")" -ge 1 ] || fail "no logo of the batch drew a style"
"$cli" render --random-title --seed 777 --count 4 --scale 1 --out-dir "$work/random2" --random-style >"$work/random2.txt"
check "random styles repeat with the seed" "$(cut -f2,3 "$work/random.txt")" "$(cut -f2,3 "$work/random2.txt")"
IFS=$'\t' read -r first_path first_title first_code <"$work/random.txt"
"$cli" render --title "$first_title" --settings "$first_code" --scale 1 --output "$work/replay.png" >/dev/null
cmp -s "$first_path" "$work/replay.png" || fail "a reported random style did not render the same logo again"

# A random plate that the frame would cut takes a smaller margin, and the
# code says which: each such code draws its logo again, at both scales of
# the run (the second scale draws the margin the first one took).
"$cli" render --random-title --seed 7 --count 30 --scale 4 --scale 1 --out-dir "$work/fitted" --random-style \
  >"$work/fitted.txt" 2>/dev/null
check "fitted plates, exit" 0 $?
grep -E 'plate=[0-9]+:[0-9]+:[0-9]+' "$work/fitted.txt" >"$work/margins.txt"
[ -s "$work/margins.txt" ] || fail "no plate of the batch needed a smaller margin; the check shows nothing"
while IFS=$'\t' read -r path title fitted_code; do
  scale="${path##*_}"; scale="${scale%.png}"
  "$cli" render --title "$title" --settings "$fitted_code" --scale "${scale%x}" --output "$work/refit.png" --force >/dev/null 2>&1
  cmp -s "$path" "$work/refit.png" || fail "the code $fitted_code did not draw $path again"
done <"$work/margins.txt"

# The sheet shows a mix of looks, and its list carries them.
"$cli" sheet --random-style --seed 5 --count 8 --output "$work/sheet.png" >"$work/sheet-out.txt"
check "sheet exit" 0 $?
looks="$(cut -f3 "$work/sheet-out.txt" | grep -o '~.*' | sort -u | wc -l | tr -d ' ')"
[ "$looks" -ge 4 ] || fail "the sheet's 8 logos have only $looks different styles"
check "sheet settings unchanged by random styles" \
  "$("$cli" sheet --seed 5 --count 8 --output "$work/sheet-plain.png" | cut -f3)" "$(cut -f3 "$work/sheet-out.txt" | sed 's/~.*//')"

# vary: the style is a part of its own (or --random-style); the settings
# of the variations stay those of the seed, and the original keeps its look.
"$cli" vary --settings "$named" --vary font --count 5 --seed 9 --output "$work/vary-plain.png" >"$work/vary-plain.out"
"$cli" vary --settings "$named" --vary font,style --count 5 --seed 9 --output "$work/vary-style.png" >"$work/vary-style.out"
check "vary --vary font,style exit" 0 $?
check "vary settings unchanged by the style part" "$(cut -f3 "$work/vary-plain.out")" \
  "$(cut -f3 "$work/vary-style.out" | sed 's/~.*//')"
check "vary keeps the original's look" "$named" "$(head -1 "$work/vary-style.out" | cut -f3)"
[ "$(grep -c '~' "$work/vary-style.out")" -ge 2 ] || fail "too few variations drew a style"
"$cli" vary --settings "$named" --vary font --random-style --count 5 --seed 9 --output "$work/vary-flag.png" >"$work/vary-flag.out"
check "--random-style is --vary ...,style" "$(cat "$work/vary-style.out" | cut -f2-)" "$(cut -f2- "$work/vary-flag.out")"
# Only the style varied: every code is the original's, with a look each.
"$cli" vary --settings "$styled" --vary style --count 3 --seed 9 --out-dir "$work/vary-files" --scale 1 >"$work/vary-files.out"
check "vary --vary style exit" 0 $?
check "vary style keeps the settings" "$named
$named
$named
$named" "$(cut -f3 "$work/vary-files.out" | sed 's/~.*//')"
IFS=$'\t' read -r vpath vtitle vcode < <(sed -n 2p "$work/vary-files.out")
check "a varied file remembers its style" "$vcode" "$("$cli" info "$vpath" | cut -f3)"
"$cli" render --from "$vpath" --scale 1 --output "$work/vary-again.png" >/dev/null
cmp -s "$vpath" "$work/vary-again.png" || fail "--from did not make a varied styled logo again"

# dataset: random styles leave each image's settings and title alone, the
# labels and the PNG text carry the suffix, and the masks follow the looks.
"$cli" dataset --count 6 --seed 4 --out "$work/ds-plain" >/dev/null
"$cli" dataset --count 6 --seed 4 --out "$work/ds-style" --random-style >/dev/null
check "dataset --random-style exit" 0 $?
label_codes() { grep -o '"settings":"[^"]*"' "$1/labels.jsonl" | cut -d'"' -f4; }
check "dataset settings unchanged by random styles" "$(label_codes "$work/ds-plain")" \
  "$(label_codes "$work/ds-style" | sed 's/~.*//')"
[ "$(label_codes "$work/ds-style" | grep -c '~')" -ge 2 ] || fail "too few dataset images drew a style"
check "a dataset image's label code is the code it remembers" "$(label_codes "$work/ds-style" | sed -n 3p)" \
  "$("$cli" info "$work/ds-style/images/0000003.png" | cut -f3)"
"$cli" dataset-export "$work/ds-style" --masks --output "$work/ds-style.json" >/dev/null
check "masks of a styled dataset" 0 $?

# Bad suffixes are usage errors that name the key.
for bad in "outline=9:1" "fill=solid:1" "plate=1:99" "glow=1" "outline=1:1,outline=1:1" "canvas=63x100" "canvas=1200x"; do
  err="$("$cli" render --settings "$code~$bad" --scale 1 --output "$work/bad.png" 2>&1 >/dev/null)"
  check "exit of ~$bad" 2 $?
  key="${bad%%=*}"
  case "$err" in *"'$key'"*) ;; *) fail "error for ~$bad does not name '$key': $err" ;; esac
done
# A canvas times the scale beyond 8192 a side or 8192 x 4096 in all.
err="$("$cli" render --settings "$code~canvas=4096x4096" --scale 2 --output "$work/bad.png" 2>&1 >/dev/null)"
check "too large a frame" 2 $?
case "$err" in *"8192 x 8192"*) ;; *) fail "the refusal does not give the frame's size: $err" ;; esac
check "a sheet of canvas codes" 2 \
  "$(status_of "$cli" vary --settings "$code~canvas=300x300" --vary font --count 2 --output "$work/bad.png")"
check "--random-style with a suffix" 2 \
  "$(status_of "$cli" render --settings "$styled" --random-style --scale 1 --output "$work/bad.png")"
check "--random-style with --from" 2 \
  "$(status_of "$cli" render --from "$work/styled.png" --random-style --scale 1 --output "$work/bad.png")"
[ -e "$work/bad.png" ] && fail "bad arguments left a file"

finish cli_style
