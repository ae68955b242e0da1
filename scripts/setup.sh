#!/usr/bin/env bash
# Installs the Debian packages Glyphmint needs to build, test and run, and
# only those that are missing, so a second run costs almost nothing.
set -euo pipefail

packages=(
  # toolchain; clang builds the second compiler's suite and the fuzzers
  # (libFuzzer and the sanitizer runtimes come with libclang-rt-14-dev)
  g++ cmake make pkg-config clang libclang-rt-14-dev
  # libraries
  libsdl2-dev libfreetype-dev libpng-dev zlib1g-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # the built-in font is compiled in from this package
  fonts-dejavu-core
  # end-to-end test of the desktop program
  xvfb xdotool
)
if [ "$#" -gt 0 ]; then packages+=("$@"); fi

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi
