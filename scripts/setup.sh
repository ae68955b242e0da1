#!/usr/bin/env bash
# Installs the Debian packages that building and running Glyphmint needs,
# and only those that are missing, so a second run costs almost nothing.
# What the tests and the package add is in scripts/setup-tests.sh. Extra
# arguments name more packages.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libsdl2-dev libfreetype-dev libpng-dev zlib1g-dev libdeflate-dev libcli11-dev nlohmann-json3-dev
  # Unicode: normalisation, grapheme clusters and categories (utf8proc); the
  # shaping and bidirectional-order headers (HarfBuzz, FriBidi)
  libutf8proc-dev libharfbuzz-dev libfribidi-dev
  # the built-in font is compiled in from this package
  fonts-dejavu-core
  # the explorer's server (glyphmint-serve): HTTP, and the zip of a logo's sizes
  libcpp-httplib-dev libzip-dev
)
bash "$(dirname "$0")/install-missing.sh" "${packages[@]}" "$@"
