#!/usr/bin/env bash
# Installs what building and running Glyphmint needs (only what is missing),
# builds the programs (not the tests; glyphmint-serve for `glyphmint-cli
# serve`), and starts the desktop program in
# the repository folder (where fonts/, colours.png, the panel's font
# Istok-Bold.ttf and Output/ live; install-fonts.sh puts the fonts there). Extra
# arguments go to the program: `./scripts/run.sh --version` builds and prints
# the version without opening a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/install-fonts.sh
bash scripts/build.sh glyphmint glyphmint-cli glyphmint-serve
exec build/glyphmint "$@"
