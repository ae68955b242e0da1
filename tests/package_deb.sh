#!/usr/bin/env bash
# The Debian package made from the build tree: its name, what it holds, what
# it depends on (the runtime libraries, found by dpkg-shlibdeps, the dlopened
# libraries and the font packages), what it recommends (the fallback
# font packages), and that lintian finds no errors in it.
#
# Usage: package_deb.sh <build dir> <source dir>
set -euo pipefail
build=$(realpath "$1")
src=$(realpath "$2")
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
for library in libsdl2-2.0-0 libpng16-16 libfreetype6 libstdc++6 libc6; do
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

lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 \
    || { cat "$scratch/lintian.log" >&2; fail "lintian reports errors"; }
sed 's/^/lintian: /' "$scratch/lintian.log"
echo "package_deb: ok ($(basename "$deb"))"
