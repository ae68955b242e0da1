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
mkdir -p "$work/run/fonts" "$work/run/Output"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf "$work/run/fonts/"
cp "$source_dir/colours.png" "$work/run/"
cd "$work/run" || exit 1
code="2.2.1.3.100.200.300.010000000000000000000"

# One file, exactly where asked, with a report line.
line="$("$cli" render --settings "$code" --scale 1 --output "$work/one.png")"
check "--output exit" 0 $?
check "--output size" 256x128 "$(png_size "$work/one.png")"
check "--output report" "$work/one.png	Text Goes Here	$code" "$line"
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
check "seeded settings of logo 1" "$("$cli" settings --seed 777)" "$(head -n 1 "$work/batch.txt" | cut -f3)"
check "seeded titles" "$("$cli" title --seed 777 --count 3)" "$(awk -F'\t' 'NR % 2 == 1 { print $2 }' "$work/batch.txt")"
check "scales of one logo share settings" 3 "$(cut -f3 "$work/batch.txt" | uniq | wc -l | tr -d ' ')"
while IFS=$'\t' read -r path title settings; do
  name="$(basename "$path")"
  case "$name" in
    *_1x.png) want=256x128 ;;
    *_2x.png) want=512x256 ;;
    *) want="a scale suffix" ;;
  esac
  check "size of $name" "$want" "$(png_size "$path")"
  if ! [[ "$name" =~ ^00[1-3]_${settings//./\\.}_[12]x\.png$ ]]; then
    fail "unexpected batch name $name"
  fi
done <"$work/batch.txt"
"$cli" render --random-title --seed 777 --count 3 --scale 1 --scale 2 --out-dir "$work/batch2" >/dev/null
if ! diff -r "$work/batch" "$work/batch2" >/dev/null; then
  fail "the same seed gave a different batch"
fi

# Without --output or --out-dir: Output/ with the program's names.
"$cli" render --settings "$code" --count 2 --scale 1 >"$work/output.txt"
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
check "one warning" 1 "$(printf '%s\n' "$warning" | grep -c 'built-in font')"

# Bad arguments: status 2 and no file.
cd "$work/run" || exit 1
rm -f Output/*
for args in "--scale 0" "--scale 9" "--scale x" "--count 0" "--count 2 --output $work/bad.png" \
  "--scale 1 --scale 2 --output $work/bad.png" "--title A --random-title" "--settings $code --seed 1" \
  "--settings 1.2.3" "--settings 1.9.3.4.5.6.7.000000000000000000000" "--seed -1" "--seed abc" \
  "--output $work/bad.png --out-dir $work/bad" "--frobnicate"; do
  # shellcheck disable=SC2086
  check "render $args" 2 "$(status_of "$cli" render $args)"
done
check "bad arguments wrote nothing" 0 "$(file_count Output)"
[ -e "$work/bad.png" ] || [ -e "$work/bad" ] && fail "bad arguments left files"

finish cli_render
