#!/usr/bin/env bash
# Installs the Debian packages named as arguments that are not installed
# yet, and nothing else, so a repeated run costs almost nothing.
set -euo pipefail

missing=()
for pkg in "$@"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    [[ " ${missing[*]-} " == *" $pkg "* ]] || missing+=("$pkg")
  fi
done
((${#missing[@]})) || exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install: need root to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "install: ${missing[*]}" >&2
install() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" >/dev/null; }
# A fresh machine may have no package lists yet: update once and retry.
if ! install "${missing[@]}"; then
  "${sudo[@]}" apt-get update -qq
  install "${missing[@]}"
fi
