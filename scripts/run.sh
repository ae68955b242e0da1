#!/usr/bin/env bash
# Installs what is missing, builds, and starts Glyphmint in the repository
# folder (where fonts/, colours.png and Output/ live). Extra arguments go to
# the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ -f scripts/install-fonts.sh ]; then bash scripts/install-fonts.sh; fi
bash scripts/build.sh
if [ -x build/glyphmint ]; then
  exec build/glyphmint "$@"
fi
exec build/glyphmint-cli "$@"
