#!/usr/bin/env bash
# Installs the render fonts: the Debian font packages of assets/fonts.txt (only those that
# are missing) and copies one or more TrueType faces of each into fonts/ of
# the repository under clear names. The fonts are not part of the repository;
# run this once per machine. Also puts the panel's font, assets/Istok-Bold.ttf,
# in the repository's root, where the desktop program looks for it, unless an
# Istok-Bold.ttf is there already (a face of your own stays). Idempotent:
# prints nothing when everything is in place already.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="$repo/fonts"

# package  source file  name in fonts/
faces=()
while read -r package source name; do
  [[ -z "$package" || "$package" == \#* ]] || faces+=("$package $source $name")
done <"$repo/assets/fonts.txt"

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
# A face dropped from the list would still be counted by the font index:
# fonts/ holds exactly the listed faces.
listed=" "
for face in "${faces[@]}"; do
  read -r _ _ name <<<"$face"
  listed+="$name "
done
for file in "$target"/*.ttf; do
  [[ -e "$file" ]] || continue
  if [[ "$listed" != *" $(basename "$file") "* ]]; then
    rm -f "$file"
    echo "install-fonts: removed $(basename "$file"), no longer one of the render fonts"
  fi
done

# The panel's font, copied rather than linked so that the folder can be moved
# or copied elsewhere as a whole.
if [[ ! -e "$repo/Istok-Bold.ttf" && ! -L "$repo/Istok-Bold.ttf" ]]; then
  cp "$repo/assets/Istok-Bold.ttf" "$repo/Istok-Bold.ttf.tmp"
  mv "$repo/Istok-Bold.ttf.tmp" "$repo/Istok-Bold.ttf"
  echo "install-fonts: copied the panel's font to $repo/Istok-Bold.ttf"
fi
