#!/usr/bin/env bash
# glyphmint-cli render through the real binary: files, sizes, names, the
# report lines, reproducibility and the exit statuses of bad arguments.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" # the script changes folders
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

png_size() { # prints WIDTHxHEIGHT of a PNG, or "not a png"
  [ -f "$1" ] || { echo "no file"; return; }
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(24)
if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
    print("not a png")
else:
    print("%dx%d" % struct.unpack(">II", data[16:24]))
PY
}

# A working folder like the program's: fonts/, colours.png, Output/.
make_run_folder "$work/run" "$source_dir"
mkdir -p "$work/run/Output"
cd "$work/run" || exit 1
code="2.2.1.3.100.200.300.010000000000000000000"
# The .ttf entries of a folder in the file system's own listing order.
listed_fonts() { python3 -c 'import os, sys; print("\n".join(n for n in os.listdir(sys.argv[1]) if n.lower().endswith(".ttf")))' "$1"; }
first_font="$(listed_fonts fonts | sed -n 1p)"

# One file, exactly where asked, with a report line whose code names the
# font it was drawn in.
line="$("$cli" render --settings "$code" --scale 1 --output "$work/one.png")"
check "--output exit" 0 $?
check "--output size" 256x128 "$(png_size "$work/one.png")"
check "--output report" "$work/one.png	Text Goes Here	$code@$first_font" "$line"
"$cli" render --settings "$code" --scale 1 --output "$work/again.png" >/dev/null
if ! cmp -s "$work/one.png" "$work/again.png"; then
  fail "the same title and settings gave different files"
fi
"$cli" render --settings "$code" --output "$work/default-scale.png" --title "Änder Ünïcode" >"$work/uni.txt"
check "default scale is 4" 1024x512 "$(png_size "$work/default-scale.png")"
check "UTF-8 title round trip" "Änder Ünïcode" "$(cut -f2 "$work/uni.txt")"
if cmp -s "$work/one.png" "$work/default-scale.png"; then
  fail "another title and scale gave the same file"
fi

# A batch into a folder: every scale of a logo shares its settings; the
# seed reproduces the settings and titles of the other subcommands.
"$cli" render --random-title --seed 777 --count 3 --scale 1 --scale 2 --out-dir "$work/batch" >"$work/batch.txt"
check "batch exit" 0 $?
check "batch files" 6 "$(file_count "$work/batch")"
check "batch lines" 6 "$(wc -l <"$work/batch.txt" | tr -d ' ')"
check "seeded settings of logo 1" "$("$cli" settings --seed 777)" "$(head -n 1 "$work/batch.txt" | cut -f3 | cut -d@ -f1)"
check "seeded title of logo 1" "$("$cli" title --seed 777)" "$(head -n 1 "$work/batch.txt" | cut -f2)"
# Later logos draw from their own readings: logo 2 is not seed 778's logo 1,
# as it was when a batch handed logo n the reading N + n - 1.
"$cli" render --random-title --seed 778 --count 1 --scale 1 --out-dir "$work/next" >"$work/next.txt"
if [ "$(sed -n 3p "$work/batch.txt" | cut -f2-3)" = "$(head -n 1 "$work/next.txt" | cut -f2-3)" ]; then
  fail "logo 2 of seed 777 is logo 1 of seed 778"
fi
check "scales of one logo share settings" 3 "$(cut -f3 "$work/batch.txt" | uniq | wc -l | tr -d ' ')"
while IFS=$'\t' read -r path title settings; do
  name="$(basename "$path")"
  case "$name" in
    *_1x.png) want=256x128 ;;
    *_2x.png) want=512x256 ;;
    *) want="a scale suffix" ;;
  esac
  check "size of $name" "$want" "$(png_size "$path")"
  bare="${settings%@*}"
  if ! [[ "$name" =~ ^00[1-3]_[A-Za-z0-9-]{1,24}_${bare//./\\.}_[12]x\.png$ ]]; then
    fail "unexpected batch name $name"
  fi
  [ -f "fonts/${settings#*@}" ] || fail "the code of $name names no file of fonts/: $settings"
done <"$work/batch.txt"
"$cli" render --random-title --seed 777 --count 3 --scale 1 --scale 2 --out-dir "$work/batch2" >/dev/null
if ! diff -r "$work/batch" "$work/batch2" >/dev/null; then
  fail "the same seed gave a different batch"
fi

# Without --output or --out-dir: Output/ with the program's names.
"$cli" render --settings "$code" --random-title --count 2 --scale 1 >"$work/output.txt"
check "Output/ exit" 0 $?
check "Output/ files" 2 "$(file_count Output)"
if ! ls Output | grep -Eq '^[0-9]{2} [A-Z][a-z]{2} [0-9]{6} [0-9]{2} [0-9]{2}_001_1\.png$'; then
  fail "Output/ names: $(ls Output)"
fi
check "Output/ report paths" "$(cut -f1 "$work/output.txt" | sort)" "$(ls Output/* | sort)"

# Failures of the work itself: status 1, nothing written.
mkdir -p "$work/bare" && cd "$work/bare" || exit 1
check "no Output/ folder" 1 "$(status_of "$cli" render --palette "$work/run/colours.png" --fonts "$work/run/fonts")"
check "no Output/ folder created" 0 "$(file_count .)"
message="$("$cli" render --palette "$work/missing.png" --output "$work/x.png" 2>&1 >/dev/null)"
check "missing palette status (a usage error)" 2 "$(status_of "$cli" render --palette "$work/missing.png" --output "$work/x.png")"
if [[ "$message" != *"$work/missing.png"* ]]; then
  fail "missing palette message does not name the file: $message"
fi
python3 -c "import struct,zlib,sys
raw=b''.join(b'\x00'+b'\xff\x00\x00'*4 for _ in range(4))
c=lambda k,d: struct.pack('>I',len(d))+k+d+struct.pack('>I',zlib.crc32(k+d))
open(sys.argv[1],'wb').write(b'\x89PNG\r\n\x1a\n'+c(b'IHDR',struct.pack('>IIBBBBB',4,4,8,2,0,0,0))+c(b'IDAT',zlib.compress(raw))+c(b'IEND',b''))" "$work/tiny.png"
check "palette too small" 1 "$(status_of "$cli" render --palette "$work/tiny.png" --output "$work/x.png")"
check "unwritable --output" 1 \
  "$(status_of "$cli" render --palette "$work/run/colours.png" --scale 1 --output "$work/nowhere/x.png")"
check "nothing left by failures" 0 "$(file_count .)"
[ -e "$work/x.png" ] && fail "a failed run left $work/x.png"
[ -e "$work/nowhere" ] && fail "--output created a folder"

# A fonts folder without fonts: a warning, and the built-in font draws the words.
mkdir -p "$work/none"
warning="$("$cli" render --palette "$work/run/colours.png" --fonts "$work/none" --scale 1 --settings "$code" \
  --output "$work/builtin.png" 2>&1 >/dev/null)"
check "no fonts still renders" 256x128 "$(png_size "$work/builtin.png")"
check "one warning" 1 "$(printf '%s\n' "$warning" | grep -c 'warning: no .ttf file')"

# ---- Nothing is replaced ----
# Each row: a way two writes meet one name; every file must be kept.
mkdir -p "$work/collide/Output" && cd "$work/collide" || exit 1
cp -r "$work/run/fonts" "$work/run/colours.png" .
# Runs in one second share the start-up stamp and start at counter 000.
# Files of that name for this second and the next ones stand in for an
# earlier run's (or the user's own) files.
for ahead in 0 1 2 3 4 5 6 7 8 9; do
  stamp="$(LC_ALL=C date -d "+$ahead seconds" '+%d %b %Y%H %M %S')"
  echo "kept $ahead" >"Output/${stamp}_000_1.png"
done
for t in Alpha Bravo Charlie; do "$cli" render --title "$t" --scale 1 >>runs.txt || fail "render $t"; done
"$cli" render --title Delta --scale 1 >>parallel1.txt &
"$cli" render --title Echo --scale 1 >>parallel2.txt &
wait
cat parallel1.txt parallel2.txt >>runs.txt
check "same second: a file per run beside the kept ones" 15 "$(file_count Output)"
check "same second: the kept files untouched" 10 "$(grep -lx 'kept [0-9]' Output/* | wc -l | tr -d ' ')"
check "same second: every title has its file" "Alpha Bravo Charlie Delta Echo" \
  "$(cut -f1 runs.txt | while read -r p; do "$cli" info "$p" | cut -f2; done | sort | tr '\n' ' ' | sed 's/ $//')"
check "same second: report lines name distinct files" 5 "$(cut -f1 runs.txt | sort -u | wc -l | tr -d ' ')"
# Two scales of one logo keep one counter even when the first name is taken.
"$cli" render --title Foxtrot --scale 1 --scale 2 >two-scales.txt
check "one logo, one counter" 1 "$(cut -f1 two-scales.txt | sed -E 's/_[0-9]+\.png$//' | sort -u | wc -l | tr -d ' ')"

# Two titles, one seed, one folder: the title slug tells them apart.
"$cli" render --title Alpha --seed 5 --scale 1 --out-dir picks >/dev/null
"$cli" render --title Bravo --seed 5 --scale 1 --out-dir picks >/dev/null
check "two titles one seed: two files" 2 "$(file_count picks)"
check "two titles one seed: both remembered" "Alpha Bravo" "$(for f in picks/*; do "$cli" info "$f" | cut -f2; done | sort | tr '\n' ' ' | sed 's/ $//')"
# (A line break in it is refused before any file is named: tests/cli_voice.sh.)
check "a title cannot leave the folder" 0 "$(status_of "$cli" render --title "../../x/\$(id) Q" --seed 5 --scale 1 --out-dir picks)"
check "... its file is in the folder" 3 "$(file_count picks)"
[ -e "$work/x" ] && fail "a title made a folder outside --out-dir"
before="$(md5sum picks/*Alpha* | cut -d' ' -f1)"
err="$("$cli" render --title Alpha --seed 5 --scale 1 --out-dir picks 2>&1 >/dev/null)"
check "the same --out-dir name again" 1 "$(status_of "$cli" render --title Alpha --seed 5 --scale 1 --out-dir picks)"
[[ "$err" == *picks/*Alpha*" exists"*--force* ]] || fail "taken --out-dir name message: $err"
check "... keeps the first file" "$before" "$(md5sum picks/*Alpha* | cut -d' ' -f1)"
check "... --force replaces it" 0 "$(status_of "$cli" render --title Alpha --seed 5 --scale 1 --out-dir picks --force)"

# An existing --output: exit 1 naming it, the file as it was; --force replaces.
echo "my own notes" >mine.png
err="$("$cli" render --title Golf --scale 1 --output mine.png 2>&1 >/dev/null)"
check "existing --output" 1 "$(status_of "$cli" render --title Golf --scale 1 --output mine.png)"
[[ "$err" == *mine.png*exists* ]] || fail "existing --output message: $err"
check "existing --output kept" "my own notes" "$(cat mine.png)"
ln -s "$work/collide/nowhere.png" dangling.png
check "a link to nowhere is taken too" 1 "$(status_of "$cli" render --title Golf --scale 1 --output dangling.png)"
[ -e nowhere.png ] && fail "writing through a dangling link created its target"
check "--force replaces --output" 0 "$(status_of "$cli" render --title Golf --scale 1 --output mine.png --force)"
check "... with a logo" 256x128 "$(png_size mine.png)"
check "no temporary files left" 0 "$(find . -name '*.tmp-*' | wc -l | tr -d ' ')"

# A settings code naming a font the folder lacks: exit 1 naming both.
err="$("$cli" render --settings "$code@Missing-Face.ttf" --scale 1 --output nofont.png 2>&1 >/dev/null)"
check "missing named font" 1 "$(status_of "$cli" render --settings "$code@Missing-Face.ttf" --scale 1 --output nofont.png)"
[[ "$err" == *Missing-Face.ttf*fonts/* ]] || fail "missing named font message: $err"
[ -e nofont.png ] && fail "a missing named font still wrote a file"
check "a font name with a folder" 2 "$(status_of "$cli" render --settings "$code@../fonts/$first_font" --output x.png)"

# ---- Losses are reported ----
# Titles x fonts: what each font has no glyph for, named with its code, on
# standard error; the file is still written, status 0.
mkdir -p "$work/losses" && cd "$work/losses" || exit 1
cp "$work/run/colours.png" .
dejavu=/usr/share/fonts/truetype/dejavu
while IFS='|' read -r face title said; do
  rm -rf one && mkdir one
  [ "$face" == "built-in" ] || cp "$dejavu/$face.ttf" one/
  rm -f lossy.png
  err="$("$cli" render --fonts one --title "$title" --settings "$code" --scale 1 --output lossy.png 2>&1 >/dev/null)"
  check "$face x $title: file written" 256x128 "$(png_size lossy.png)"
  # The folder's own warning, told once a run; the loss line names it too.
  if [ "$face" == "built-in" ]; then err="$(grep -v 'render: warning: no .ttf file' <<<"$err")"; fi
  check "$face x $title: report" "$said" "$(sed -E 's/^glyphmint-cli render: warning: logo 1 "[^"]*" at scale 1: //' <<<"$err")"
done <<'TABLE'
DejaVuSans-Bold|Café Ωmega 東京 🦊|no glyph in DejaVuSans-Bold.ttf for 京 U+4EAC, 東 U+6771, 🦊 U+1F98A; invisible: "東京 🦊"
DejaVuSansMono|Ærø ☃ Ŋ ℞|no glyph in DejaVuSansMono.ttf for ℞ U+211E
DejaVuMathTeXGyre|Ærø ☃ Ŋ ℞|no glyph in DejaVuMathTeXGyre.ttf for ☃ U+2603
DejaVuSerif-Bold|Ærø ☃ Ŋ ℞ ☃|no glyph in DejaVuSerif-Bold.ttf for ℞ U+211E, ☃ U+2603
DejaVuSans-Bold|Ærø Café Ωmega|
built-in|Snow ☃ 東京|no glyph in the built-in font for 京 U+4EAC, 東 U+6771; invisible: "東京"; drawn in the built-in font: no font in the folder
TABLE
# Words that cannot keep the margin: the top and bottom lines of a long title.
long="The Quick Brown Foxes Jump Over Thirteen Lazy Dogs While Seven Wizards Quietly Vanish"
cut_up="0.1.1.2.5.6.7.111111111111111111111"
cp "$dejavu/DejaVuSans-Bold.ttf" one/ 2>/dev/null; rm -f one/DejaVuSerif-Bold.ttf
err="$("$cli" render --fonts one --title "$long" --settings "$cut_up" --scale 1 --output long.png 2>&1 >/dev/null)"
check "unfitted words" 'not fitted inside the margin: "The", "Vanish"' "${err#*at scale 1: }"
# --strict: no file for that logo, status 1 at the end; a clean logo of the
# same run is still written.
check "--strict, lossy" 1 "$(status_of "$cli" render --fonts one --title "Café 𓀀𓀁" --scale 1 --output strict.png --strict)"
[ -e strict.png ] && fail "--strict wrote a lossy logo"
check "--strict, clean" 0 "$(status_of "$cli" render --fonts one --title "Café" --settings "$code" --scale 1 --output clean.png --strict)"
check "--strict, clean file" 256x128 "$(png_size clean.png)"
"$cli" render --fonts one --title "$long" --settings "$cut_up" --scale 1 --scale 8 --out-dir strict-dir --strict >/dev/null 2>strict.err
check "--strict, a logo lossy at one scale only, exit" 1 $?
check "--strict, no file of it at any scale" 0 "$(find strict-dir -type f 2>/dev/null | wc -l | tr -d ' ')"
cd "$work/run" || exit 1

# Bad arguments: status 2 and no file.
cd "$work/run" || exit 1
rm -f Output/*
for args in "--scale 0" "--scale 9" "--scale x" "--count 0" "--count 2 --output $work/bad.png" \
  "--scale 1 --scale 2 --output $work/bad.png" "--title A --random-title" "--settings $code --seed 1" \
  "--settings 1.2.3" "--settings 1.9.3.4.5.6.7.000000000000000000000" "--settings 3.2.3.4.5.6.7.000000000000000000000" \
  "--seed -1" "--seed abc" \
  "--output $work/bad.png --out-dir $work/bad" "--frobnicate"; do
  # shellcheck disable=SC2086
  check "render $args" 2 "$(status_of "$cli" render $args)"
done
check "bad arguments wrote nothing" 0 "$(file_count Output)"
[ -e "$work/bad.png" ] || [ -e "$work/bad" ] && fail "bad arguments left files"

finish cli_render
