#!/usr/bin/env bash
# Settings codes that name their font: the same code and title give the same
# file from fonts folders that list their files in different orders (one on
# the disk's file system, one on tmpfs), with no warning; a code without a
# name still counts the folder's own order.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" # the script changes folders
source_dir="$2"
work="$(mktemp -d)"
shm="$(mktemp -d /dev/shm/glyphmint-fonts.XXXXXX)"
trap 'rm -rf "$work" "$shm"' EXIT

[ "$(stat -f -c %T /dev/shm)" == "tmpfs" ] || fail "/dev/shm is $(stat -f -c %T /dev/shm), not tmpfs"
[ "$(stat -f -c %T "$work")" != "tmpfs" ] || fail "$work is on tmpfs; the test needs a second kind of file system"

listed_fonts() { python3 -c 'import os, sys; print("\n".join(n for n in os.listdir(sys.argv[1]) if n.lower().endswith(".ttf")))' "$1"; }

# The same font files in both folders, copied in opposite orders.
mkdir -p "$work/fonts"
mapfile -t fonts < <(ls /usr/share/fonts/truetype/dejavu/*.ttf)
for f in "${fonts[@]}"; do cp "$f" "$work/fonts/"; done
for ((i = ${#fonts[@]} - 1; i >= 0; i--)); do cp "${fonts[$i]}" "$shm/"; done
cp "$source_dir/colours.png" "$work/"
cd "$work" || exit 1
check "both folders hold the same files" "$(ls fonts)" "$(ls "$shm")"
mapfile -t disk_order < <(listed_fonts fonts)
mapfile -t shm_order < <(listed_fonts "$shm")
index=""
for i in "${!disk_order[@]}"; do
  if [ "${disk_order[$i]}" != "${shm_order[$i]}" ]; then index=$((i + 1)); break; fi
done
[ -n "$index" ] || fail "the two folders list their files in the same order; nothing to tell apart"
index="${index:-1}"
code="1.3.$index.7.4242.777.31337.110100000000000000000"
font="${disk_order[$((index - 1))]}"
title="Café Night Bells"

# Without a name, each folder's own order picks: two different fonts, each
# reported by name so the logo can be made again elsewhere.
check "a bare code on disk" "$code@${disk_order[$((index - 1))]}" \
  "$("$cli" render --fonts fonts --title "$title" --settings "$code" --scale 1 --output bare-disk.png | cut -f3)"
check "a bare code on tmpfs" "$code@${shm_order[$((index - 1))]}" \
  "$("$cli" render --fonts "$shm" --title "$title" --settings "$code" --scale 1 --output bare-shm.png | cut -f3)"
cmp -s bare-disk.png bare-shm.png && fail "two different fonts drew the same logo; the test shows nothing"

# With the name: one font, the same file byte for byte, nothing on stderr.
"$cli" render --fonts fonts --title "$title" --settings "$code@$font" --scale 2 --output disk.png >disk.txt 2>disk.err
check "named font on disk, exit" 0 $?
"$cli" render --fonts "$shm" --title "$title" --settings "$code@$font" --scale 2 --output shm.png >shm.txt 2>shm.err
check "named font on tmpfs, exit" 0 $?
cmp -s disk.png shm.png || fail "one named code gave different files in the two folders"
check "no warning on disk" "" "$(cat disk.err)"
check "no warning on tmpfs" "" "$(cat shm.err)"
check "the report keeps the name" "$code@$font" "$(cut -f3 shm.txt)"
check "the file remembers the name" "$code@$font" "$("$cli" info shm.png | cut -f3)"

# A logo file made again from the other folder: the recorded font, by name.
"$cli" render --from disk.png --fonts "$shm" --scale 2 --output again.png >/dev/null 2>again.err
check "--from across folders, exit" 0 $?
check "--from across folders, no warning" "" "$(cat again.err)"
cmp -s disk.png again.png || fail "--from with the other folder gave another file"

# A folder without the named font: exit 1, naming the font and the folder.
mkdir -p few && cp "$work/fonts/${disk_order[0]}" few/
[ "${disk_order[0]}" == "$font" ] && cp "$work/fonts/${disk_order[1]}" few/ && rm "few/$font"
err="$("$cli" render --fonts few --title "$title" --settings "$code@$font" --scale 1 --output none.png 2>&1 >/dev/null)"
check "named font missing, exit" 1 "$(status_of "$cli" render --fonts few --title "$title" --settings "$code@$font" --scale 1 --output none.png)"
[[ "$err" == *"$font"*few/* ]] || fail "named font missing message: $err"
err="$("$cli" render --from disk.png --fonts few --scale 1 --output none.png 2>&1 >/dev/null)"
check "--from, recorded font missing, exit" 1 "$(status_of "$cli" render --from disk.png --fonts few --scale 1 --output none.png)"
[[ "$err" == *"$font"*few/* ]] || fail "--from, recorded font missing message: $err"
[ -e none.png ] && fail "a missing named font still wrote a file"

# A junk font file: the built-in font draws, and the code, the file, the
# list and the labels say so with @builtin, which draws the same logo again
# in any folder. It is a loss, so --strict refuses it.
texts() { # the tEXt chunks of a PNG as key=value lines
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()[8:]
while data:
    size, kind = struct.unpack(">I4s", data[:8])
    if kind == b"tEXt":
        key, value = data[8:8 + size].split(b"\0", 1)
        print(key.decode("latin-1") + "=" + value.decode("latin-1"))
    data = data[12 + size:]
PY
}
mkdir -p junk && printf 'not a font at all' >junk/Bad.ttf
for named in "" "@Bad.ttf"; do
  rm -f junk.png
  "$cli" render --fonts junk --title "Plain" --settings "$code$named" --scale 1 --output junk.png >junk.txt 2>junk.err
  check "junk font$named, exit" 0 $?
  [[ "$(cat junk.err)" == *"'junk/Bad.ttf' is not a usable font"* ]] || fail "junk font$named, warning: $(cat junk.err)"
  check "junk font$named, the code" "$code@builtin" "$(cut -f3 junk.txt)"
  check "junk font$named, the file's text" "Glyphmint-Settings=$code@builtin Glyphmint-Font=builtin" \
    "$(texts junk.png | grep '^Glyphmint-' | tr '\n' ' ' | sed 's/ $//')"
  check "junk font$named, info" "(built-in font)" "$("$cli" info junk.png | cut -f4)"
  check "junk font$named, --strict" 1 \
    "$(status_of "$cli" render --fonts junk --title "Plain" --settings "$code$named" --scale 1 --output strict.png --strict)"
  [ -e strict.png ] && fail "--strict wrote a logo drawn in the built-in font in place of Bad.ttf"
done
# @builtin asks for the built-in font: the same pixels from a full folder,
# no warning, nothing lost.
"$cli" render --fonts fonts --title "Plain" --settings "$code@builtin" --scale 1 --output asked.png --strict \
  >asked.txt 2>asked.err
check "@builtin from a full folder, exit" 0 $?
check "@builtin from a full folder, no warning" "" "$(cat asked.err)"
check "@builtin round-trips" "$code@builtin" "$(cut -f3 asked.txt)"
cmp -s <(texts junk.png) <(texts asked.png) || fail "@builtin recorded otherwise than the fallback"
"$cli" render --from junk.png --fonts fonts --scale 1 --output from.png >from.txt 2>from.err
check "--from a fallback logo, exit" 0 $?
check "--from a fallback logo, code" "$code@builtin" "$(cut -f3 from.txt)"
python3 - asked.png from.png junk.png <<'PY' || fail "@builtin and --from drew other pixels than the fallback"
import sys, zlib, struct
def pixels(path):
    data, out = open(path, "rb").read()[8:], b""
    while data:
        size, kind = struct.unpack(">I4s", data[:8])
        if kind == b"IDAT": out += data[8:8 + size]
        data = data[12 + size:]
    return zlib.decompress(out)
first = pixels(sys.argv[1])
sys.exit(0 if all(pixels(p) == first for p in sys.argv[2:]) else 1)
PY
# A dataset drawn in the junk folder: told once, labelled @builtin.
"$cli" dataset --fonts junk --count 3 --seed 5 --scale 1 --out junk-set >/dev/null 2>junk-set.err
check "dataset with a junk font, exit" 0 $?
check "dataset with a junk font, told once" 1 "$(grep -c "Bad.ttf' is not a usable font" junk-set.err)"
check "dataset labels name the built-in font" "builtin builtin builtin" \
  "$(python3 -c 'import json, sys; print(" ".join(json.loads(l)["font"] for l in open(sys.argv[1])))' junk-set/labels.jsonl)"
check "dataset codes end in @builtin" 3 "$(grep -c '@builtin' junk-set/labels.jsonl)"

# The fonts command: the fonts folder's fonts in its listing order with the
# index that picks each, then the fallback faces in the order they are
# searched (the source folder's, this folder having no fallback/).
fallback_faces=()
while read -r _ _ face; do
  [ -f "$source_dir/fallback/$face" ] && fallback_faces+=("$face")
done < <(grep -v '^#' "$source_dir/assets/fallback-fonts.txt")
[ "${#fallback_faces[@]}" -gt 0 ] || fail "no fallback face in $source_dir/fallback"
expected_faces() { # fonts folder, then the fallback faces
  local i=0 name folder="$1"
  shift
  while IFS= read -r name; do i=$((i + 1)); printf '%s\t%s\n' "$i" "$name"; done < <(listed_fonts "$folder")
  for name in "$@"; do printf -- '-\t%s\t(fallback)\n' "$name"; done
}
check "fonts, disk order" "$(expected_faces fonts "${fallback_faces[@]}")" "$("$cli" fonts --fonts fonts)"
check "fonts, tmpfs order" "$(expected_faces "$shm" "${fallback_faces[@]}")" "$("$cli" fonts --fonts "$shm")"
thai=$'-\tNotoSansThai-Bold.ttf\t(fallback)'
check "fonts covering Thai" "$thai" "$("$cli" fonts --fonts fonts --covering 'สวัสดี')"
# Spaces and joiners need no glyph.
check "fonts covering, spaces and joiners aside" "$thai" \
  "$("$cli" fonts --fonts fonts --covering "$(printf 'ส ว\xe2\x80\x8d\xef\xb8\x8f')")"
err="$("$cli" fonts --fonts fonts --covering 'x𓀀' 2>&1 >/dev/null)"
check "fonts covering nothing, exit" 1 "$(status_of "$cli" fonts --fonts fonts --covering 'x𓀀')"
[[ "$err" == *"has every character of \"x𓀀\"; none has U+13000"* ]] || fail "fonts covering nothing: $err"
check "fonts covering a tab" 2 "$(status_of "$cli" fonts --covering "$(printf 'a\tb')")"
check "fonts, no such fallback folder" 2 "$(status_of "$cli" fonts --fallback-fonts no-such-folder)"

# --fallback and --no-fallback ask for opposite things.
for args in "render --output x.png" "vary --settings $code --vary font" "sheet --output x.png" "dataset --count 1 --seed 1 --out x"; do
  read -ra words <<<"$args"
  err="$("$cli" "${words[@]}" --fallback --no-fallback 2>&1 >/dev/null)"
  check "${words[0]} --fallback --no-fallback, exit" 2 "$(status_of "$cli" "${words[@]}" --fallback --no-fallback)"
  [[ "$err" == *"--fallback and --no-fallback cannot go together"* ]] || fail "${words[0]} conflict message: $err"
done

# Who searches the fallback faces, told by the loss line of a character no
# face has: drawn settings do unless --no-fallback; a code or a remembered
# logo only with --fallback.
lost="A𓀀"
loss_of() { "$cli" render --fonts fonts --title "$lost" --scale 1 --force "$@" 2>&1 >/dev/null; }
searched="or the fallback faces for 𓀀 U+13000"
[[ "$(loss_of --seed 7 --output drawn.png)" == *"$searched"* ]] || fail "drawn settings did not search"
err="$(loss_of --seed 7 --output drawn.png --no-fallback)"
[[ "$err" == *"no glyph in "* && "$err" != *"fallback faces"* ]] || fail "--no-fallback still searched: $err"
err="$(loss_of --settings "$code@$font" --output coded.png)"
[[ "$err" == *"no glyph in $font for 𓀀"* ]] || fail "a code searched without --fallback: $err"
[[ "$(loss_of --settings "$code@$font" --output coded.png --fallback)" == *"$searched"* ]] ||
  fail "a code with --fallback did not search"
err="$("$cli" render --fonts fonts --from coded.png --scale 1 --output from-coded.png 2>&1 >/dev/null)"
[[ "$err" == *"no glyph in $font for 𓀀"* ]] || fail "--from searched without --fallback: $err"
err="$("$cli" render --fonts fonts --from coded.png --scale 1 --output from-coded.png --force --fallback 2>&1 >/dev/null)"
[[ "$err" == *"$searched"* ]] || fail "--from with --fallback did not search: $err"
[[ "$("$cli" sheet --fonts fonts --title "$lost" --count 1 --output lost-sheet.png 2>&1 >/dev/null)" == *"$searched"* ]] ||
  fail "a sheet's drawn settings did not search"

# A code's fallback faces come from the fonts folder or the fallback folder;
# a missing one is named with both folders.
other="${disk_order[0]}"
[ "$other" == "$font" ] && other="${disk_order[1]}"
for faces in "+NotoSansThai-Bold.ttf" "+$other" "+$other+NotoSansThai-Bold.ttf"; do
  check "fallback faces $faces, exit" 0 \
    "$(status_of "$cli" render --fonts fonts --title "$title" --settings "$code@$font$faces" --output faces.png --force)"
done
err="$("$cli" render --fonts fonts --title "$title" --settings "$code@$font+Nowhere.ttf" --output none.png 2>&1 >/dev/null)"
check "missing fallback face, exit" 1 \
  "$(status_of "$cli" render --fonts fonts --title "$title" --settings "$code@$font+Nowhere.ttf" --output none.png)"
[[ "$err" == *"fallback face 'Nowhere.ttf'"*"'fonts/'"*"$source_dir/fallback/"* ]] || fail "missing fallback face message: $err"
check "fallback face missing from the chosen folder, exit" 1 \
  "$(status_of "$cli" render --fonts fonts --fallback-fonts few --title "$title" --settings "$code@$font+NotoSansThai-Bold.ttf" --output none.png)"
check "vary, missing fallback face, exit" 1 \
  "$(status_of "$cli" vary --fonts fonts --settings "$code@$font+Nowhere.ttf" --vary font --count 1 --output none.png)"
check "a fallback face that is no font name, exit" 2 \
  "$(status_of "$cli" render --fonts fonts --settings "$code@$font+Bad.otf" --output none.png)"
[ -e none.png ] && fail "a code with a missing fallback face still wrote a file"

# Without --fallback-fonts, fallback/ of the current folder when it has one.
mkdir -p fallback && cp "$source_dir/fallback/NotoSansThai-Bold.ttf" fallback/
check "fonts, fallback/ of the current folder" "$(expected_faces fonts NotoSansThai-Bold.ttf)" "$("$cli" fonts)"
rm -rf fallback

finish cli_fonts
