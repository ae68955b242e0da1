#!/usr/bin/env bash
# Fallback faces end to end: a title whose characters the fonts lack takes
# them from a fallback face, the code printed names that face after the font,
# and the code draws the same file byte for byte from fonts folders that list
# their files in opposite orders (one on the disk's file system, one on
# tmpfs), as does a file it was written to. Labels name the face of each
# character, and a font that lacks the title's characters gives way to one
# that has them under --covering-fonts.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" # the script changes folders
source_dir="$2"
work="$(mktemp -d)"
shm="$(mktemp -d /dev/shm/glyphmint-fallback.XXXXXX)"
trap 'rm -rf "$work" "$shm"' EXIT

[ "$(stat -f -c %T /dev/shm)" == "tmpfs" ] || fail "/dev/shm is $(stat -f -c %T /dev/shm), not tmpfs"
[ "$(stat -f -c %T "$work")" != "tmpfs" ] || fail "$work is on tmpfs; the test needs a second kind of file system"
[ -f "$source_dir/fallback/NotoSansThai-Bold.ttf" ] || fail "no Thai fallback face in $source_dir/fallback"

listed_fonts() { python3 -c 'import os, sys; print("\n".join(n for n in os.listdir(sys.argv[1]) if n.lower().endswith(".ttf")))' "$1"; }

# The same DejaVu fonts in both folders, copied in opposite orders; none of
# them has Thai, so Thai can only come from the fallback face.
mkdir -p "$work/fonts"
mapfile -t fonts < <(ls /usr/share/fonts/truetype/dejavu/*.ttf)
for f in "${fonts[@]}"; do cp "$f" "$work/fonts/"; done
for ((i = ${#fonts[@]} - 1; i >= 0; i--)); do cp "${fonts[$i]}" "$shm/"; done
cp "$source_dir/colours.png" "$work/"
mkdir -p "$work/fallback" && cp "$source_dir/fallback/"*.ttf "$work/fallback/"
cd "$work" || exit 1
mapfile -t disk_order < <(listed_fonts fonts)
mapfile -t shm_order < <(listed_fonts "$shm")
[ "${disk_order[*]}" != "${shm_order[*]}" ] || fail "the two folders list their files in the same order"

thai_face="NotoSansThai-Bold.ttf"
title="Night สวัสดี"
base="1.3.1.7.4242.777.31337.110100000000000000000"
font="DejaVuSerif-Bold.ttf"

# A code naming its font, searched with --fallback: the code printed names the face.
"$cli" render --fonts fonts --title "$title" --settings "$base@$font" --fallback --scale 2 --output searched.png \
  >searched.txt 2>searched.err
check "searched, exit" 0 $?
[[ "$(cat searched.err)" != *"no glyph"* ]] || fail "searched, glyphs lost: $(cat searched.err)"
code="$(cut -f3 searched.txt)"
check "searched, the code names the face" "$base@$font+$thai_face" "$code"
check "searched, the file remembers it" "$code" "$("$cli" info searched.png | cut -f3)"

# That code, without any search, from both folders: the same file.
for folder in fonts "$shm"; do
  name="$(basename "$folder")"
  "$cli" render --fonts "$folder" --title "$title" --settings "$code" --scale 2 --output "again-$name.png" \
    >"again-$name.txt" 2>"again-$name.err"
  check "the code from $name, exit" 0 $?
  [[ "$(cat "again-$name.err")" != *"no glyph"* ]] || fail "the code from $name lost glyphs: $(cat "again-$name.err")"
  check "the code from $name, the same code" "$code" "$(cut -f3 "again-$name.txt")"
  cmp -s searched.png "again-$name.png" || fail "the code drew another file from $name"
done
"$cli" render --from searched.png --fonts "$shm" --scale 2 --output from.png >/dev/null 2>from.err
check "--from across folders, exit" 0 $?
cmp -s searched.png from.png || fail "--from across folders drew another file"

# Drawn settings search by themselves; their code draws the same from the other folder.
"$cli" render --fonts fonts --title "$title" --seed 99 --scale 1 --output drawn.png >drawn.txt 2>drawn.err
check "drawn, exit" 0 $?
drawn_code="$(cut -f3 drawn.txt)"
[[ "$drawn_code" == *"+$thai_face" ]] || fail "drawn settings' code names no fallback face: $drawn_code"
"$cli" render --fonts "$shm" --title "$title" --settings "$drawn_code" --scale 1 --output drawn-shm.png >/dev/null 2>&1
cmp -s drawn.png drawn-shm.png || fail "a drawn code gave another file from tmpfs"

# --no-fallback drops the face the code names: Thai is lost and the code says so.
"$cli" render --fonts fonts --title "$title" --settings "$code" --no-fallback --scale 2 --output alone.png \
  >alone.txt 2>alone.err
check "--no-fallback, the code names the font alone" "$base@$font" "$(cut -f3 alone.txt)"
[[ "$(cat alone.err)" == *"no glyph in $font for"* ]] || fail "--no-fallback lost nothing: $(cat alone.err)"
cmp -s searched.png alone.png && fail "--no-fallback drew the fallback face all the same"

# Labels: the Thai clusters name the face, the Latin ones none; a Hebrew word
# is listed as drawn, right to left, and its transcript reads left to right.
printf '%s\n' "$title" "שלום" >titles.txt
"$cli" dataset --fonts fonts --titles titles.txt --count 2 --seed 3 --out set >/dev/null 2>set.err
check "dataset, exit" 0 $?
python3 - set/labels.jsonl "$thai_face" <<'PY' || fail "dataset labels"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
thai, failed = sys.argv[2], []
for label in lines:
    chars = [c for w in label["words"] for c in w["chars"]]
    if label["title"].startswith("Night"):
        for c in chars:
            want = thai if "\u0e00" <= c["char"][0] <= "\u0e7f" else None
            if c["char"].strip() and c["face"] != want:
                failed.append("face of %r is %r" % (c["char"], c["face"]))
        if "+" + thai not in label["settings"]:
            failed.append("the code names no face: " + label["settings"])
    else:
        indexes = [c["index"] for c in chars]
        if indexes != sorted(indexes, reverse=True):
            failed.append("Hebrew not listed right to left: %r" % indexes)
        if label["transcript"] != "שלום":
            failed.append("Hebrew transcript: " + label["transcript"])
for f in failed:
    print("FAIL: " + f)
sys.exit(1 if failed else 0)
PY

# --covering-fonts: a serif font (no Hebrew) picked by the index gives way to
# the next font in name order that has every character of the title.
mapfile -t hebrew_fonts < <("$cli" fonts --fonts fonts --fallback-fonts fonts --covering "שלום" | cut -f2 | LC_ALL=C sort)
mapfile -t by_name < <(listed_fonts fonts | LC_ALL=C sort)
serif_index=""
for i in "${!disk_order[@]}"; do [ "${disk_order[$i]}" == "$font" ] && serif_index=$((i + 1)); done
covering=""
for pass in 1 2; do
  started=""
  for name in "${by_name[@]}"; do
    if [ -z "$started" ] && [ "$pass" == 1 ]; then [ "$name" == "$font" ] && started=1; continue; fi
    for h in "${hebrew_fonts[@]}"; do [ "$h" == "$name" ] && covering="$name" && break 3; done
  done
done
bare="1.3.$serif_index.7.4242.777.31337.110100000000000000000"
check "--covering-fonts, the code" "$bare@$covering" \
  "$("$cli" render --fonts fonts --title "שלום" --settings "$bare" --covering-fonts --scale 1 --output covered.png | cut -f3)"

finish cli_fallback_faces
