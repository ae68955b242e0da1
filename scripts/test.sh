#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
if [ -f scripts/install-fonts.sh ]; then bash scripts/install-fonts.sh; fi
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
