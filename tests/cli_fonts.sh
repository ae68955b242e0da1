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

finish cli_fonts
