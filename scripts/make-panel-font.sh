#!/usr/bin/env bash
# Makes assets/Istok-Bold.ttf, the panel's font, from the npm package
# @fontsource/istok-web: its Latin and Latin Extended subsets of the bold
# face, unpacked from WOFF2 to TrueType and merged into one face, so that
# typed titles beyond ASCII draw in the panel too. The licence text of the
# package is copied to assets/Istok-OFL.txt.
#
# The result is kept in the repository; only a developer who remakes it
# needs this script and the tools it installs (npm, woff2, fonttools). The
# package is pinned by version and by the sha256 of its tarball, so a rerun
# gives the same font, byte for byte.
set -euo pipefail

package="@fontsource/istok-web"
version="5.3.0"
tarball_sha256="7419fd17e0760688f1511b91afc0ca28e4fe496cba3e15632639441853052d54"
# The merged face's head.modified stamp (fontTools reads SOURCE_DATE_EPOCH),
# fixed so that the output does not change with the day it is made on.
export SOURCE_DATE_EPOCH=1735689600

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
command -v npm >/dev/null || bash "$repo/scripts/install-missing.sh" npm
bash "$repo/scripts/install-missing.sh" woff2 fonttools

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

npm pack --silent "$package@$version" >/dev/null
tarball=(*.tgz)
echo "$tarball_sha256  ${tarball[0]}" | sha256sum --check --quiet
tar -xzf "${tarball[0]}"

subsets=(latin latin-ext)
ttfs=()
for subset in "${subsets[@]}"; do
  cp "package/files/istok-web-$subset-700-normal.woff2" "$subset.woff2"
  woff2_decompress "$subset.woff2"
  ttfs+=("$subset.ttf")
done

# pyftmerge renames the glyphs the subsets share (space, A, ...) in the
# second font, and the first font's mapping wins for the few characters in
# both, so every character keeps its own outline and advance; the check
# below makes sure of that.
pyftmerge --output-file=Istok-Bold.ttf "${ttfs[@]}"

# Debian's fonttools lives in the system's Python, whichever python3 is
# first on PATH.
/usr/bin/python3 - "${ttfs[@]}" Istok-Bold.ttf <<'EOF'
import sys
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont

*parts, merged_path = sys.argv[1:]
merged = TTFont(merged_path)
merged_cmap = merged.getBestCmap()
merged_glyphs = merged.getGlyphSet()


def outline(glyph_set, name):
    pen = DecomposingRecordingPen(glyph_set)
    glyph_set[name].draw(pen)
    return pen.value


covered = set()
first_cmap = TTFont(parts[0]).getBestCmap()
for path in parts:
    part = TTFont(path)
    glyphs = part.getGlyphSet()
    for code, name in part.getBestCmap().items():
        covered.add(code)
        if code not in merged_cmap:
            sys.exit(f"make-panel-font: U+{code:04X} of {path} is missing from the merged face")
        mine = merged_cmap[code]
        if part["hmtx"][name] != merged["hmtx"][mine]:
            sys.exit(f"make-panel-font: U+{code:04X} has another advance in the merged face")
        # A character in both subsets is drawn as the first subset draws it.
        if path == parts[0] or code not in first_cmap:
            if outline(glyphs, name) != outline(merged_glyphs, mine):
                sys.exit(f"make-panel-font: U+{code:04X} has another outline in the merged face")
latin1 = [c for c in range(0x20, 0x100) if c != 0x7F and not 0x80 <= c < 0xA0]
absent = [f"U+{c:04X}" for c in latin1 if c not in merged_cmap]
if absent:
    sys.exit("make-panel-font: Latin-1 not covered: " + " ".join(absent))
if set(merged_cmap) != covered:
    sys.exit("make-panel-font: the merged face maps characters that neither subset has")
print(f"make-panel-font: {len(merged_cmap)} characters, {len(merged.getGlyphOrder())} glyphs")
EOF

cp Istok-Bold.ttf "$repo/assets/Istok-Bold.ttf"
cp package/LICENSE "$repo/assets/Istok-OFL.txt"
echo "make-panel-font: wrote assets/Istok-Bold.ttf ($(sha256sum <Istok-Bold.ttf | cut -c1-64))"
