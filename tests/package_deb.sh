#!/usr/bin/env bash
# The Debian packages made from the build tree: their names, what they hold,
# what they depend on (the runtime libraries, found by dpkg-shlibdeps, the
# dlopened libraries and the font packages), what the main one recommends
# (the fallback font packages), that lintian finds no errors in either, and
# that the Python module of python3-glyphmint, unpacked with the main
# package into a scratch root, imports and renders from there.
#
# Usage: package_deb.sh <build dir> <source dir> [1 when the tree builds the Python module]
set -euo pipefail
build=$(realpath "$1")
src=$(realpath "$2")
with_python=${3:-1}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || fail "not installed: $tool (scripts/setup-tests.sh installs it)"
done

cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
version=$(sed -n 's/^project(Glyphmint VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
deb="$scratch/glyphmint_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch")"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libpng16-16 libfreetype6 libstdc++6 libc6 libcpp-httplib0.11 libzip4; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] \
        || fail "Depends lacks $library: $depends"
done
while read -r package _; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    [[ ", $depends," == *", $package,"* ]] || fail "Depends lacks the font package $package: $depends"
done <"$src/assets/fonts.txt"

# Shaping is opened with dlopen, out of the library scan's sight, and so are
# the libraries glyphmint-cli opens on first use: named by hand.
for library in libharfbuzz0b libfribidi0 libfreetype6 libpng16-16 libdeflate0 libutf8proc2; do
    [[ ", $depends," == *", $library,"* ]] || fail "Depends lacks $library: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
while read -r package _; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    [[ ", $recommends," == *", $package,"* ]] || fail "Recommends lacks the fallback font package $package: $recommends"
done <"$src/assets/fallback-fonts.txt"

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/bin/glyphmint ./usr/bin/glyphmint-cli ./usr/libexec/glyphmint/glyphmint \
        ./usr/libexec/glyphmint/glyphmint-serve \
        ./usr/share/glyphmint/colours.png ./usr/share/glyphmint/fonts/LiberationMono-Bold.ttf \
        ./usr/share/glyphmint/fallback/NotoSansHebrew-Bold.ttf ./usr/share/glyphmint/fallback/NotoColorEmoji.ttf \
        ./usr/share/glyphmint/Istok-Bold.ttf ./usr/share/glyphmint/Istok-OFL.txt \
        ./usr/share/applications/glyphmint.desktop ./usr/share/icons/hicolor/48x48/apps/glyphmint.png \
        ./usr/share/man/man1/glyphmint.1.gz ./usr/share/man/man1/glyphmint-cli.1.gz \
        ./usr/share/doc/glyphmint/copyright; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
# The copyright file carries the panel font's licence in full, as shipped.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/glyphmint/copyright >"$scratch/copyright"
grep -qF 'SIL OPEN FONT LICENSE Version 1.1' "$scratch/copyright" || fail "the copyright file lacks the font's licence"
tail -n "$(wc -l <"$src/assets/Istok-OFL.txt")" "$scratch/copyright" | cmp -s - "$src/assets/Istok-OFL.txt" \
    || fail "the copyright file does not end with assets/Istok-OFL.txt"
# The packaged glyphmint-cli starts without the libraries it opens on first use.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/glyphmint-cli >"$scratch/glyphmint-cli"
needed=$(readelf -d "$scratch/glyphmint-cli" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
for library in libfreetype libpng16 libdeflate libutf8proc; do
    [[ " $needed" != *" $library"* ]] || fail "the packaged glyphmint-cli loads $library at start: $needed"
done
# The fonts are relative links into the font packages' folders.
link=$(dpkg-deb -c "$deb" | awk '$6 == "./usr/share/glyphmint/fonts/LiberationMono-Bold.ttf" { print $8 }')
[[ "$link" == ../../fonts/truetype/liberation/LiberationMono-Bold.ttf ]] || fail "odd font link: $link"

grep -q '^./usr/lib/python3/dist-packages/' <<<"$contents" && fail "the glyphmint package holds Python files"
if [[ "$with_python" != 1 ]]; then
    # A tree without the module (a sanitizer build, or one configured
    # without it) makes the main package alone.
    ls "$scratch" | grep -q '^python3-glyphmint' && fail "python3-glyphmint made by a tree without the module"
    lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 \
        || { cat "$scratch/lintian.log" >&2; fail "lintian reports errors"; }
    sed 's/^/lintian: /' "$scratch/lintian.log"
    echo "package_deb: ok ($(basename "$deb"); this tree builds no Python module)"
    exit 0
fi

# The Python module's package, from the same cpack run.
python_deb="$scratch/python3-glyphmint_${version}_$(dpkg --print-architecture).deb"
[[ -f "$python_deb" ]] || fail "no $(basename "$python_deb"); cpack made: $(ls "$scratch")"
python_depends=$(dpkg-deb -f "$python_deb" Depends)
for package in "glyphmint (= $version)" python3-numpy "python3 (>= " libstdc++6 libfreetype6; do
    [[ ", $python_depends" == *", $package"* ]] || fail "python3-glyphmint's Depends lacks $package: $python_depends"
done
python_contents=$(dpkg-deb -c "$python_deb" | awk '{ print $6 }')
module_dir=./usr/lib/python3/dist-packages/glyphmint
for path in "$module_dir/__init__.py" "$module_dir/__init__.pyi" "$module_dir/py.typed" \
        ./usr/share/doc/python3-glyphmint/copyright ./usr/share/doc/python3-glyphmint/changelog.gz; do
    grep -qxF "$path" <<<"$python_contents" || fail "python3-glyphmint lacks $path"
done
grep -qE "^$module_dir/_glyphmint\.cpython-[0-9]+-[^/]*\.so\$" <<<"$python_contents" \
    || fail "python3-glyphmint lacks the compiled module: $python_contents"

# Unpacked, the module finds the palette installed beside it (the font
# links point into the system's font folders, which this root lacks, so the
# built-in font draws) from an empty folder, without any PYTHONPATH but its own.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$python_deb" "$root"
mkdir "$scratch/empty"
(cd "$scratch/empty" && env -u GLYPHMINT_SOURCE_DIR PYTHONDONTWRITEBYTECODE=1 \
    PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c "
import glyphmint, os
assert glyphmint.__file__.startswith('$root/'), glyphmint.__file__
print(glyphmint.render('Night Cuts', glyphmint.random_code(7), 2).pixels.shape)
os.remove('$root/usr/share/glyphmint/colours.png')
try:
    glyphmint.render('Night Cuts', glyphmint.random_code(7), 2)
except FileNotFoundError as error:
    assert '$root/usr/share/glyphmint/colours.png' in str(error), error
else:
    raise AssertionError('rendered without the installed palette')
") >"$scratch/python.log" 2>&1 || { cat "$scratch/python.log" >&2; fail "the unpacked module does not render"; }
grep -qx '(256, 512, 4)' "$scratch/python.log" || fail "the unpacked module printed: $(cat "$scratch/python.log")"

for package in "$deb" "$python_deb"; do
    lintian --fail-on error --tag-display-limit 0 "$package" >"$scratch/lintian.log" 2>&1 \
        || { cat "$scratch/lintian.log" >&2; fail "lintian reports errors in $(basename "$package")"; }
    sed "s/^/lintian: $(basename "$package"): /" "$scratch/lintian.log"
done
echo "package_deb: ok ($(basename "$deb"), $(basename "$python_deb"))"
