#!/usr/bin/env bash
# The install, staged into a scratch folder with DESTDIR: what it lays out,
# the installed glyphmint-cli rendering from an empty folder with the
# installed fonts and palette, and the launcher started from a scratch home
# on a virtual display, whose "Render Logo" saves into the pictures folder.
#
# Usage: install_staged.sh <build dir> <source dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/desktop_helpers.sh"

build=$(realpath "$1")
src=$(realpath "$2")
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$src/tests/lsan_desktop.supp}

failure_log="$scratch/launcher.log"
require_desktop_tools
command -v desktop-file-validate >/dev/null || fail "not installed: desktop-file-validate (desktop-file-utils)"

prefix=/opt/glyphmint-test
stage="$scratch/stage"
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 \
    || { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
root="$stage$prefix"

# The layout.
for file in bin/glyphmint bin/glyphmint-cli libexec/glyphmint/glyphmint libexec/glyphmint/glyphmint-serve; do
    [[ -x "$root/$file" ]] || fail "$file is not installed as a program"
done
cmp -s "$root/share/glyphmint/colours.png" "$src/colours.png" || fail "share/glyphmint/colours.png differs"
for file in Istok-Bold.ttf Istok-OFL.txt; do
    cmp -s "$root/share/glyphmint/$file" "$src/assets/$file" || fail "share/glyphmint/$file differs from assets/$file"
done
desktop-file-validate "$root/share/applications/glyphmint.desktop" || fail "the desktop entry is not valid"
for size in 16 24 32 48 64 128 256; do
    icon="$root/share/icons/hicolor/${size}x${size}/apps/glyphmint.png"
    [[ -f "$icon" ]] || fail "no ${size}x$size icon"
    [[ "$(identify -format '%wx%h' "$icon")" == "${size}x$size" ]] || fail "$icon is not ${size}x$size"
done
# The icon is a logo, not an empty square: most of its pixels are drawn.
opaque=$(convert "$root/share/icons/hicolor/64x64/apps/glyphmint.png" -alpha extract -format '%[fx:mean]' info:)
awk -v m="$opaque" 'BEGIN { exit !(m > 0.1) }' || fail "the 64x64 icon is almost empty (mean alpha $opaque)"
for program in glyphmint glyphmint-cli; do
    page="$root/share/man/man1/$program.1.gz"
    [[ -f "$page" ]] || fail "no manual page $page"
    zcat "$page" | grep -q "^\.TH ${program^^} \"1\"" || fail "$page is not a manual page for $program"
    zcat "$page" | grep -q -- '-version' || fail "$page does not list the options"
done
# The fonts: one link per face of assets/fonts.txt to that face's file, and
# likewise the fallback faces of assets/fallback-fonts.txt in fallback/.
for kind in fonts fallback; do
    list="$src/assets/fonts.txt"
    [[ $kind == fallback ]] && list="$src/assets/fallback-fonts.txt"
    faces=0
    while read -r package source name; do
        [[ -z "$package" || "$package" == \#* ]] && continue
        faces=$((faces + 1))
        link="$root/share/glyphmint/$kind/$name"
        [[ -L "$link" && "$(readlink "$link")" == "$source" ]] || fail "$kind/$name does not link to $source"
        [[ -f "$link" ]] || fail "$kind/$name: $source is not installed"
    done <"$list"
    [[ $(ls "$root/share/glyphmint/$kind" | wc -l) -eq $faces ]] || fail "share/glyphmint/$kind/ holds other files"
done

# The installed CLI from an empty folder uses the installed fonts and palette:
# its logo is the one rendered with both named explicitly.
mkdir "$scratch/empty"
cd "$scratch/empty"
code=2.4.5012.17.63382988.34785794.25990584.111100001010101100101
"$root/bin/glyphmint-cli" render --title "Café Über" --settings "$code" --scale 1 --output "$scratch/default.png" \
    >/dev/null 2>"$scratch/cli.err" || fail "the installed CLI failed: $(cat "$scratch/cli.err")"
[[ ! -s "$scratch/cli.err" ]] || fail "the installed CLI warned: $(cat "$scratch/cli.err")"
"$root/bin/glyphmint-cli" render --title "Café Über" --settings "$code" --scale 1 --output "$scratch/named.png" \
    --fonts "$root/share/glyphmint/fonts" --palette "$root/share/glyphmint/colours.png" >/dev/null
cmp -s "$scratch/default.png" "$scratch/named.png" || fail "the empty folder's logo differs from the installed assets'"
"$root/bin/glyphmint-cli" render --random-title --count 3 --scale 1 --out-dir logos >/dev/null \
    || fail "the installed CLI could not render three logos"
[[ $(ls logos | wc -l) -eq 3 ]] || fail "expected 3 logos, found: $(ls logos)"
[[ $(ls -A "$scratch/empty") == logos ]] || fail "the CLI left other files in the folder: $(ls -A)"
# The installed Python module, where the tree builds it, finds the same
# installed assets from the empty folder: its PNG is the CLI's, byte for byte.
if [[ -d "$root/lib/python3/dist-packages/glyphmint" ]]; then
    env -u GLYPHMINT_SOURCE_DIR PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$root/lib/python3/dist-packages" /usr/bin/python3 -c "
import sys, glyphmint
assert glyphmint.__file__.startswith('$root/'), glyphmint.__file__
sys.stdout.buffer.write(glyphmint.render('Café Über', '$code', 1).png_bytes())" >"$scratch/python.png" \
        2>"$scratch/python.err" || fail "the installed module failed: $(cat "$scratch/python.err")"
    cmp -s "$scratch/default.png" "$scratch/python.png" || fail "the installed module's logo differs from the CLI's"
    [[ $(ls -A "$scratch/empty") == logos ]] || fail "the module left files in the folder: $(ls -A)"
fi
# Read whole first: grep -q stops at the first match, and under pipefail a
# help text still being written would then fail on the closed pipe.
help=$("$root/bin/glyphmint-cli" render --help)
grep -q 'share/glyphmint/fonts' <<<"$help" || fail "--help does not name the default fonts"

# The installed explorer from the empty folder: `glyphmint-cli serve` runs
# libexec/glyphmint/glyphmint-serve, which draws with the installed assets
# the logo the installed CLI drew, and writes nothing into the folder.
python3 - "$root/bin/glyphmint-cli" "$code" "$scratch/default.png" <<'PYTHON' || fail "the installed explorer failed"
import http.client, re, signal, subprocess, sys, urllib.parse
cli, code, reference = sys.argv[1:]
server = subprocess.Popen([cli, "serve", "--port", "0"], stdout=subprocess.PIPE)
try:
    port = int(re.search(rb"http://127\.0\.0\.1:(\d+)/", server.stdout.readline()).group(1))
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    connection.request("GET", "/api/logo.png?" + urllib.parse.urlencode({"title": "Café Über", "code": code, "scale": 1}))
    body = connection.getresponse().read()
    sys.exit(0 if body == open(reference, "rb").read() else "the installed explorer's logo differs from the CLI's")
finally:
    server.send_signal(signal.SIGTERM)
    if server.wait(timeout=60) != 0:
        sys.exit("the installed explorer did not stop cleanly")
PYTHON
[[ $(ls -A "$scratch/empty") == logos ]] || fail "the explorer left files in the folder: $(ls -A)"

# The launcher from a scratch home: a working folder under the XDG data
# folder, Output/ leading to ~/Pictures/Glyphmint (no pictures folder is
# configured), and a user's own palette sheet kept.
home="$scratch/home"
work="$home/.local/share/glyphmint"
mkdir -p "$work"
cp "$src/colours.png" "$work/colours.png"
start_display
cd "$home"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" "$root/bin/glyphmint" >"$scratch/launcher.log" 2>&1 &
app_pid=$!
wait_for_window "$app_pid"
[[ -L "$work/fonts" && "$(realpath "$work/fonts")" == "$(realpath "$root/share/glyphmint/fonts")" ]] \
    || fail "the working folder has no link to the installed fonts"
[[ -f "$work/colours.png" && ! -L "$work/colours.png" ]] || fail "the user's own colours.png was replaced"
[[ -L "$work/Istok-Bold.ttf" && "$(realpath "$work/Istok-Bold.ttf")" == "$(realpath "$root/share/glyphmint/Istok-Bold.ttf")" ]] \
    || fail "the working folder has no link to the installed panel font"
[[ "$(realpath "$work/Output")" == "$home/Pictures/Glyphmint" ]] || fail "Output/ does not lead to ~/Pictures/Glyphmint"
click 86 484 # "Render Logo", at (16, 472)
pictures="$home/Pictures/Glyphmint"
for _ in $(seq 6000); do
    compgen -G "$pictures/*_000_1.png" >/dev/null && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before saving"
    sleep 0.1
done
mapfile -t saved < <(cd "$pictures" && ls)
[[ ${#saved[@]} -eq 2 ]] || fail "expected 2 files in ~/Pictures/Glyphmint, found: ${saved[*]}"
[[ "$(identify -format '%wx%h' "$pictures/${saved[0]}" "$pictures/${saved[1]}")" == *1024x512* ]] \
    || fail "no 1024 x 512 logo among ${saved[*]}"
quit_with_escape
echo "install_staged: ok"
