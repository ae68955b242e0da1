#!/usr/bin/env bash
# Installs the render fonts: the Debian font packages of assets/fonts.txt (only those that
# are missing) and copies one or more TrueType faces of each into fonts/ of
# the repository under clear names; likewise the fallback faces of
# assets/fallback-fonts.txt into fallback/. The fonts are not part of the repository;
# run this once per machine. Also puts the panel's font, assets/Istok-Bold.ttf,
# in the repository's root, where the desktop program looks for it, unless an
# Istok-Bold.ttf is there already (a face of your own stays). Idempotent:
# prints nothing when everything is in place already.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# install_faces LIST TARGET KIND: installs the packages of LIST (package,
# source file, name per line), copies each face into TARGET under its name and
# removes the .ttf files of TARGET that LIST no longer names.
install_faces() {
  local list="$1" target="$2" kind="$3"
  local faces=() package source name face
  while read -r package source name; do
    [[ -z "$package" || "$package" == \#* ]] || faces+=("$package $source $name")
  done <"$list"

  local packages=()
  for face in "${faces[@]}"; do
    read -r package _ _ <<<"$face"
    packages+=("$package")
  done
  bash "$repo/scripts/install-missing.sh" "${packages[@]}"

  mkdir -p "$target"
  local copied=0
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
  # A face dropped from the list would still be counted by the font index
  # (and searched as a fallback): the folder holds exactly the listed faces.
  local listed=" " file
  for face in "${faces[@]}"; do
    read -r _ _ name <<<"$face"
    listed+="$name "
  done
  for file in "$target"/*.ttf; do
    [[ -e "$file" ]] || continue
    if [[ "$listed" != *" $(basename "$file") "* ]]; then
      rm -f "$file"
      echo "install-fonts: removed $(basename "$file"), no longer one of the $kind"
    fi
  done
}

install_faces "$repo/assets/fonts.txt" "$repo/fonts" "render fonts"
# The fallback faces live beside fonts/, never inside it: the font index
# counts the entries of fonts/, and every settings code would change.
install_faces "$repo/assets/fallback-fonts.txt" "$repo/fallback" "fallback fonts"

# The panel's font, copied rather than linked so that the folder can be moved
# or copied elsewhere as a whole.
if [[ ! -e "$repo/Istok-Bold.ttf" && ! -L "$repo/Istok-Bold.ttf" ]]; then
  cp "$repo/assets/Istok-Bold.ttf" "$repo/Istok-Bold.ttf.tmp"
  mv "$repo/Istok-Bold.ttf.tmp" "$repo/Istok-Bold.ttf"
  echo "install-fonts: copied the panel's font to $repo/Istok-Bold.ttf"
fi
