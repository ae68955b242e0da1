#!/usr/bin/env bash
# Explore, pick, re-render through the real binary: contact sheets and their
# lists, logo files that remember their title, settings and font ('info',
# 'render --from'), and re-renders that match direct renders pixel for pixel.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" # the script changes folders
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT


# PNG helpers in plain Python (no imaging library needed): size, text chunk
# keywords by kind, and the check that a sheet cell shows a logo.
cat >"$work/png.py" <<'PY'
import struct, sys
sys.path.insert(0, sys.argv.pop(1))
from png_pixels import chunks, pixels

command = sys.argv[1]
if command == "size":
    body = dict(chunks(sys.argv[2]))["IHDR"]
    print("%dx%d" % struct.unpack(">II", body[:8]))
elif command == "texts":  # kind:keyword per text chunk
    for kind, body in chunks(sys.argv[2]):
        if kind in ("tEXt", "zTXt", "iTXt"):
            print(kind + ":" + body.split(b"\0")[0].decode("latin-1"))
elif command == "cell":  # sheet logo cell-number columns rows: is the logo in that cell?
    sheet, logo = pixels(sys.argv[2]), pixels(sys.argv[3])
    number, columns, rows = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
    margin = gap = 16
    cell_height = (len(sheet) - 2 * margin + gap) // rows - gap
    x0 = margin + (number - 1) % columns * (len(logo[0]) + gap)
    y0 = margin + (number - 1) // columns * (cell_height + gap)
    opaque = bare = 0
    for y, row in enumerate(logo):
        for x, (r, g, b, a) in enumerate(row):
            shown = sheet[y0 + y][x0 + x]
            if a == 255:  # the logo's own colour, exactly
                opaque += 1
                if shown[:3] != (r, g, b): sys.exit("cell %d differs at %d,%d" % (number, x, y))
            elif a == 0:  # the grey checkerboard
                bare += 1
                if not shown[0] == shown[1] == shown[2]: sys.exit("cell %d not grey at %d,%d" % (number, x, y))
    print("ok" if opaque > 100 and bare > 100 else "too few pixels to tell: %d opaque, %d bare" % (opaque, bare))
elif command == "shrunk":  # sheet export cell-number columns rows: the export averaged into the cell, exactly
    sheet, logo = pixels(sys.argv[2]), pixels(sys.argv[3])
    number, columns, rows = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
    width, height, margin, gap = 256, 128, 16, 16
    k = len(logo[0]) // width
    cell_height = (len(sheet) - 2 * margin + gap) // rows - gap
    x0 = margin + (number - 1) % columns * (width + gap)
    y0 = margin + (number - 1) // columns * (cell_height + gap)
    half_up = lambda num, den: (2 * num + den) // (2 * den)
    for y in range(height):
        for x in range(width):
            block = [logo[y * k + j][x * k + i] for j in range(k) for i in range(k)]
            alpha = sum(p[3] for p in block)
            if alpha == 0:
                mean = (0, 0, 0, 0)
            else:  # colours weighted by alpha, alpha over the block
                mean = tuple(half_up(sum(p[c] * p[3] for p in block), alpha) for c in range(3)) + \
                       (half_up(alpha, k * k),)
            checker = 0x9A if ((x // 8 + y // 8) & 1) == 0 else 0x80
            want = tuple((mean[c] * mean[3] + checker * (255 - mean[3]) + 127) // 255 for c in range(3))
            if sheet[y0 + y][x0 + x][:3] != want:
                sys.exit("cell %d at %d,%d shows %s, the shrunk export %s" % (number, x, y, sheet[y0 + y][x0 + x][:3], want))
    print("ok")
PY
png() { python3 "$work/png.py" "$source_dir/tests" "$@"; }
same_pixels() { # name a b: pixel-for-pixel equality, alpha included
  local differing
  differing="$(compare -metric AE "$2" "$3" null: 2>&1)"
  [ "$differing" == "0" ] || fail "$1: $differing pixels differ ($2, $3)"
}

# A working folder like the program's: fonts/ and colours.png.
mkdir -p "$work/run/fonts"
if compgen -G "$source_dir/fonts/*.ttf" >/dev/null; then
  cp "$source_dir"/fonts/*.ttf "$work/run/fonts/"
else
  cp /usr/share/fonts/truetype/dejavu/*.ttf "$work/run/fonts/"
fi
cp "$source_dir/colours.png" "$work/run/"
cd "$work/run" || exit 1

# ---- The sheet and its list ----
"$cli" sheet --seed 4242 --count 12 --output sheet.png >stdout.txt
check "sheet exit" 0 $?
check "sheet size: 6 columns of 256, 2 rows" 1648 "$(png size sheet.png | cut -dx -f1)"
check "list lines" 12 "$(wc -l <sheet.txt | tr -d ' ')"
check "list numbers" "$(seq 1 12)" "$(cut -f1 sheet.txt)"
check "stdout is the list" "$(cat sheet.txt)" "$(cat stdout.txt)"
check "sheet logos are the render batch's: settings" "$("$cli" settings --seed 4242)" "$(head -n 1 sheet.txt | cut -f3 | cut -d@ -f1)"
check "codes name their font" "$(cut -f4 sheet.txt)" "$(cut -f3 sheet.txt | cut -d@ -f2)"
check "sheet logo 1 has the seed's title" "$("$cli" title --seed 4242)" "$(head -n 1 sheet.txt | cut -f2)"
"$cli" render --random-title --seed 4242 --count 12 --scale 1 --out-dir batch >batch.txt
check "sheet logos are the render batch's: titles and codes" "$(cut -f2-3 batch.txt)" "$(cut -f2-3 sheet.txt)"
check "font column names fonts/ files" 12 "$(cut -f4 sheet.txt | while read -r f; do [ -f "fonts/$f" ] && echo; done | wc -l | tr -d ' ')"
"$cli" sheet --seed 4242 --count 12 --output again.png --list again-list.txt >/dev/null
cmp -s sheet.png again.png || fail "the same seed gave a different sheet"
cmp -s sheet.txt again-list.txt || fail "the same seed gave a different list"
check "no temporary files left" 0 "$(find . -name '*.tmp-*' | wc -l | tr -d ' ')"
check "fixed title" "Night Cuts" "$("$cli" sheet --seed 1 --count 5 --title "Night Cuts" --output fixed.png | cut -f2 | sort -u)"
"$cli" sheet --seed 1 --count 4 --scale 2 --output big.png >/dev/null
check "scale 2: 3 columns of 512" 1600 "$(png size big.png | cut -dx -f1)"
check "big.txt beside big.png" 4 "$(wc -l <big.txt | tr -d ' ')"

# The same sheet with its logos rendered at the cells' own scale.
"$cli" sheet --seed 4242 --count 12 --export-scale 1 --output sheet1x.png >/dev/null
check "export scale 1: the same list" "$(cat sheet.txt)" "$(cat sheet1x.txt)"

# ---- Pick a cell, render it again at full size ----
# The direct render of the same batch, at scales 1, 4 and 8.
"$cli" render --random-title --seed 4242 --count 12 --scale 1 --scale 4 --scale 8 --out-dir direct >direct.txt
check "direct batch" 36 "$(file_count direct)"
for pick in 3 10; do
  IFS=$'\t' read -r _ title code font < <(sed -n "${pick}p" sheet.txt)
  direct1="$(awk -F'\t' -v code="$code" '$3 == code && $1 ~ /_1x\.png$/ { print $1 }' direct.txt)"
  direct4="$(awk -F'\t' -v code="$code" '$3 == code && $1 ~ /_4x\.png$/ { print $1 }' direct.txt)"
  direct8="$(awk -F'\t' -v code="$code" '$3 == code && $1 ~ /_8x\.png$/ { print $1 }' direct.txt)"
  check "cell $pick is logo $pick of the batch" "$title" "$(awk -F'\t' -v p="$direct8" '$1 == p { print $2 }' direct.txt)"
  # The sheet shows the export (scale 4) averaged into the cell, pixel for
  # pixel; at export scale 1 the cell is the 1x render itself.
  check "cell $pick is its export shrunk" ok "$(png shrunk sheet.png "$direct4" "$pick" 6 2 2>&1)"
  check "cell $pick at export scale 1 shows its 1x logo" ok "$(png cell sheet1x.png "$direct1" "$pick" 6 2 2>&1)"

  "$cli" render --title "$title" --settings "$code" --scale 8 --output "code$pick.png" >/dev/null
  check "from code, exit" 0 $?
  same_pixels "cell $pick from its code" "$direct8" "code$pick.png"
  "$cli" render --from "$direct1" --scale 8 --output "from$pick.png" >from.txt 2>from.err
  check "from PNG, exit" 0 $?
  check "from PNG, no warning" "" "$(cat from.err)"
  check "from PNG, report" "from$pick.png	$title	$code" "$(cat from.txt)"
  same_pixels "cell $pick from its PNG" "$direct8" "from$pick.png"
  check "info" "$direct1	$title	$code	$font" "$("$cli" info "$direct1")"
done

# ---- What files remember ----
"$cli" render --title "Café" --seed 9 --scale 1 --output plain.png >/dev/null
check "text chunks of a logo" "tEXt:Title tEXt:Glyphmint-Settings tEXt:Glyphmint-Font" \
  "$(png texts plain.png | tr '\n' ' ' | sed 's/ $//')"
"$cli" render --title "Snow ☃ Über" --seed 9 --scale 1 --output snow.png >/dev/null
check "a title beyond Latin-1 goes into iTXt" "iTXt:Title" "$(png texts snow.png | sed -n 1p)"
check "info of a title beyond Latin-1" "Snow ☃ Über" "$("$cli" info snow.png | cut -f2)"
check "--from keeps a title beyond Latin-1" "Snow ☃ Über" "$("$cli" render --from snow.png --scale 1 --output snow2.png | cut -f2)"
same_pixels "re-render of a title beyond Latin-1" snow.png snow2.png
mkdir -p Output
"$cli" render --title "Saved" --seed 9 --scale 1 >/dev/null
check "Output/ files remember too" "Saved" "$("$cli" info Output/*_000_1.png | cut -f2)"
mkdir -p "$work/no-fonts"
"$cli" render --fonts "$work/no-fonts" --title "Plain" --seed 9 --scale 1 --output builtin.png >/dev/null 2>&1
check "the built-in font is recorded as such" "(built-in font)" "$("$cli" info builtin.png | cut -f4)"

# Files that remember nothing: the desktop program's, the sheet, any PNG.
err="$("$cli" info colours.png 2>&1 >/dev/null)"
check "info of a plain PNG" 1 "$(status_of "$cli" info colours.png)"
[[ "$err" == *colours.png*"no Glyphmint settings code"* ]] || fail "info of a plain PNG says: $err"
out="$("$cli" info snow.png sheet.png missing.png plain.png 2>info.err)"
check "info of mixed files, exit" 1 "$(status_of "$cli" info snow.png sheet.png missing.png plain.png)"
check "info of mixed files, good lines" "snow.png plain.png" "$(cut -f1 <<<"$out" | tr '\n' ' ' | sed 's/ $//')"
check "info of mixed files, errors" 2 "$(grep -c -e missing.png -e sheet.png info.err)"
check "info of mixed files, in all" "glyphmint-cli info: 2 of 4 files could not be read or remember no logo" \
  "$(tail -n 1 info.err)"
check "info needs a file" 2 "$(status_of "$cli" info)"

err="$("$cli" render --from sheet.png --scale 8 --output never.png 2>&1 >/dev/null)"
check "--from a file that remembers nothing" 1 "$(status_of "$cli" render --from sheet.png --scale 8 --output never.png)"
[[ "$err" == *sheet.png*"no Glyphmint settings code"* ]] || fail "--from a plain PNG says: $err"
check "--from a missing file" 1 "$(status_of "$cli" render --from missing.png --output never.png)"
[ -e never.png ] && fail "a failed --from wrote a file"

# The fonts folder changed since: the recorded font is used by name, so a
# folder with more fonts gives the same logo, and one without it is an
# error that names the font and the folder.
recorded="$("$cli" info plain.png | cut -f4)"
mkdir -p other-fonts more-fonts
for f in fonts/*.ttf; do [ "$(basename "$f")" != "$recorded" ] && { cp "$f" other-fonts/; break; }; done
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf fonts/"$recorded" more-fonts/
"$cli" render --from plain.png --fonts more-fonts --scale 1 --output moved.png >/dev/null 2>moved.err
check "more fonts, no warning" "" "$(cat moved.err)"
same_pixels "more fonts, the same logo" plain.png moved.png
err="$("$cli" render --from plain.png --fonts other-fonts --scale 1 --output lost.png 2>&1 >/dev/null)"
check "recorded font gone, exit" 1 "$(status_of "$cli" render --from plain.png --fonts other-fonts --scale 1 --output lost.png)"
[[ "$err" == *"$recorded"*other-fonts* ]] || fail "recorded font gone message: [$err]"

# ---- Nothing is replaced ----
echo "my own list" >mine.txt
err="$("$cli" sheet --seed 1 --count 2 --output taken.png --list mine.txt 2>&1 >/dev/null)"
check "existing --list" 1 "$(status_of "$cli" sheet --seed 1 --count 2 --output taken.png --list mine.txt)"
[[ "$err" == *mine.txt*exists*--force* ]] || fail "existing --list message: $err"
check "existing --list kept" "my own list" "$(cat mine.txt)"
[ -e taken.png ] && fail "a sheet was written beside a taken list"
cp colours.png mine.png
check "existing sheet --output" 1 "$(status_of "$cli" sheet --seed 1 --count 2 --output mine.png --list new.txt)"
cmp -s colours.png mine.png || fail "an existing sheet --output was changed"
[ -e new.txt ] && fail "a list was written beside a taken sheet"
check "--force replaces both" 0 "$(status_of "$cli" sheet --seed 1 --count 2 --output mine.png --list mine.txt --force)"
check "... the list" 2 "$(wc -l <mine.txt | tr -d ' ')"

# ---- Losses: told for each logo; --strict leaves those logos out ----
"$cli" sheet --seed 1 --count 3 --title "Snow 𓀀𓀁" --output lossy.png >/dev/null 2>lossy.err
check "lossy sheet, exit" 0 $?
# A logo that cuts the title in two shows nothing of its second word.
check "lossy sheet, one warning a logo" 3 "$(grep -cE '^glyphmint-cli sheet: warning: logo [1-3] "Snow 𓀀𓀁": no glyph in .* for 𓀀 U\+13000, 𓀁 U\+13001(; invisible: "𓀀𓀁")?$' lossy.err)"
check "lossy sheet, every logo listed" 3 "$(wc -l <lossy.txt | tr -d ' ')"
"$cli" sheet --seed 1 --count 3 --title "Snow 𓀀𓀁" --output strict.png --strict >/dev/null 2>strict.err
check "--strict sheet, exit" 1 $?
check "--strict sheet, one error a logo" 3 "$(grep -c '^glyphmint-cli sheet: error: logo [1-3] ' strict.err)"
check "--strict sheet, none listed" 0 "$(wc -l <strict.txt | tr -d ' ')"
cmp -s lossy.png strict.png && fail "--strict drew the lossy logos all the same"

# ---- Any number of threads: the same sheet, list and messages ----
# Cells 1 and 3 lose a character and --strict leaves them out, so the empty
# cells and missing lines fall between drawn ones.
printf 'Snow 𓀀𓀁\nNight\nCafé 𓀀\nDay\n' >mixed.txt
vary_code="$(sed -n 2p sheet.txt | cut -f3)"
for jobs in 1 2; do
  "$cli" sheet --seed 4242 --count 12 --jobs "$jobs" --output "jobs$jobs.png" >"jobs$jobs.out"
  check "sheet --jobs $jobs: exit" 0 $?
  check "sheet --jobs $jobs: stdout is the list" "$(cat "jobs$jobs.txt")" "$(cat "jobs$jobs.out")"
  "$cli" vary --settings "$vary_code" --vary colours,layout --seed 3 --count 7 --jobs "$jobs" --output "vary$jobs.png" >/dev/null
  check "vary sheet --jobs $jobs: exit" 0 $?
  "$cli" sheet --seed 1 --titles mixed.txt --strict --jobs "$jobs" --output "mixed$jobs.png" >/dev/null 2>"mixed$jobs.err"
  check "--strict sheet --jobs $jobs: exit" 1 $?
  check "--strict sheet --jobs $jobs: the logos kept" "2 4" "$(cut -f1 "mixed$jobs.txt" | tr '\n' ' ' | sed 's/ $//')"
done
for pair in "jobs1.png jobs2.png" "jobs1.txt jobs2.txt" "jobs1.txt sheet.txt" "jobs1.png sheet.png" \
  "vary1.png vary2.png" "vary1.txt vary2.txt" "mixed1.png mixed2.png" "mixed1.txt mixed2.txt" "mixed1.err mixed2.err"; do
  # shellcheck disable=SC2086
  cmp -s $pair || fail "--jobs 1 and 2 differ: $pair"
done
check "--strict sheet: an error a lost logo, in order" "1 3" \
  "$(grep -o '^glyphmint-cli sheet: error: logo [0-9]*' mixed2.err | awk '{print $NF}' | tr '\n' ' ' | sed 's/ $//')"
check "--jobs 0" 2 "$(status_of "$cli" sheet --seed 1 --count 2 --jobs 0 --output zero.png)"

# ---- Bad arguments: status 2, nothing written ----
mkdir -p "$work/bad" && cd "$work/bad" || exit 1
for args in "--scale 3" "--scale 0" "--export-scale 0" "--export-scale 9" "--count 0" "--count 1001" "--columns 0" "--seed x" "--seed -1" \
  "--output same.png --list same.png" "--frobnicate"; do
  # shellcheck disable=SC2086
  check "sheet $args" 2 "$(status_of "$cli" sheet --palette "$work/run/colours.png" $args)"
done
for args in "--from=" "--from x.png --title T" "--from x.png --random-title" "--from x.png --seed 1" \
  "--from x.png --settings 2.2.1.3.100.200.300.010000000000000000000"; do
  # shellcheck disable=SC2086
  check "render $args" 2 "$(status_of "$cli" render $args)"
done
check "bad arguments wrote nothing" 0 "$(file_count .)"
check "missing palette (a usage error)" 2 "$(status_of "$cli" sheet --palette missing.png --count 1)"
check "unwritable sheet" 1 "$(status_of "$cli" sheet --palette "$work/run/colours.png" --count 1 --output nowhere/s.png)"
check "failures wrote nothing" 0 "$(file_count .)"

finish cli_sheet
