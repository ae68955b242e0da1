#!/usr/bin/env bash
# Installs the render fonts: the Debian font packages below (only those that
# are missing) and copies one or more TrueType faces of each into fonts/ of
# the repository under clear names. The fonts are not part of the repository;
# run this once per machine. Idempotent: prints nothing when everything is in
# place already.
#
# Only .ttf files are copied: the renderer counts fonts/ entries ending in
# ".ttf", so OpenType .otf faces would never be chosen.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="$repo/fonts"

# package  source file  name in fonts/
faces=(
  "fonts-leckerli-one   /usr/share/fonts/truetype/leckerli-one/LeckerliOne-Regular.ttf  LeckerliOne.ttf"
  "fonts-kristi         /usr/share/fonts/truetype/kristi/Kristi.ttf                     Kristi.ttf"
  "fonts-breip          /usr/share/fonts/truetype/breip/Breip.ttf                       Breip.ttf"
  "fonts-dkg-handwriting /usr/share/fonts/truetype/fifthhorseman/dkgBd.ttf              DkgHandwriting-Bold.ttf"
  "fonts-humor-sans     /usr/share/fonts/truetype/humor-sans/Humor-Sans.ttf             HumorSans.ttf"
  "fonts-tomsontalks    /usr/share/fonts/truetype/tomsontalks/TomsonTalks.ttf           TomsonTalks.ttf"
  "fonts-staypuft       /usr/share/fonts/truetype/staypuft/StayPuft.ttf                 StayPuft.ttf"
  "fonts-cabinsketch    /usr/share/fonts/truetype/cabinsketch/CabinSketch-Bold.ttf      CabinSketch-Bold.ttf"
  "fonts-f500           /usr/share/fonts/truetype/f500/f500.ttf                         F500.ttf"
  "fonts-blankenburg    /usr/share/fonts/truetype/blankenburg/Blankenburg_UNZ1A.ttf     Blankenburg.ttf"
  "fonts-okolaks        /usr/share/fonts/truetype/okolaks/okolaksBold.ttf               Okolaks-Bold.ttf"
  "fonts-quicksand      /usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf          Quicksand-Bold.ttf"
  "fonts-eurofurence    /usr/share/fonts/truetype/eurofurence/eurof75.ttf               Eurofurence-Bold.ttf"
  "fonts-beteckna       /usr/share/fonts/truetype/beteckna/BetecknaGS-Bold.ttf          Beteckna-Bold.ttf"
  "fonts-firacode       /usr/share/fonts/truetype/firacode/FiraCode-Bold.ttf            FiraCode-Bold.ttf"
  "fonts-jetbrains-mono /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-ExtraBoldItalic.ttf JetBrainsMono-ExtraBoldItalic.ttf"
  "fonts-liberation     /usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf    LiberationMono-Bold.ttf"
  "fonts-liberation     /usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf LiberationSansNarrow-Bold.ttf"
  "fonts-liberation     /usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf LiberationSerif-BoldItalic.ttf"
  "fonts-ebgaramond-extra /usr/share/fonts/truetype/ebgaramond/EBGaramond12-Bold.ttf    EBGaramond-Bold.ttf"
  "fonts-ebgaramond-extra /usr/share/fonts/truetype/ebgaramond/EBGaramond12-Italic.ttf  EBGaramond-Italic.ttf"
  "fonts-vollkorn       /usr/share/fonts/truetype/vollkorn/Vollkorn-Black.ttf           Vollkorn-Black.ttf"
  "fonts-vollkorn       /usr/share/fonts/truetype/vollkorn/Vollkorn-BoldItalic.ttf      Vollkorn-BoldItalic.ttf"
  "fonts-dejavu-core    /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf           DejaVuSerif-Bold.ttf"
  "fonts-dejavu-core    /usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-BoldOblique.ttf DejaVuSansCondensed-BoldOblique.ttf"
)

packages=()
for face in "${faces[@]}"; do
  read -r package _ _ <<<"$face"
  packages+=("$package")
done
bash "$repo/scripts/install-missing.sh" "${packages[@]}"

mkdir -p "$target"
copied=0
for face in "${faces[@]}"; do
  read -r _ source name <<<"$face"
  if [[ ! -f "$source" ]]; then
    echo "install-fonts: $source is missing after installing its package" >&2
    exit 1
  fi
  if ! cmp -s "$source" "$target/$name"; then
    cp "$source" "$target/$name.tmp"
    mv "$target/$name.tmp" "$target/$name"
    copied=$((copied + 1))
  fi
done
if ((copied)); then
  echo "install-fonts: copied $copied font(s) into $target"
fi
