#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package
# build/package/glyphmint_<version>_<arch>.deb (install it with
# `sudo apt-get install ./build/package/glyphmint_*.deb`).
set -euo pipefail
cd "$(dirname "$0")/.."
# manual pages, icons, and the package's dependencies from the binaries
bash scripts/setup.sh help2man imagemagick gzip dpkg-dev file
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target glyphmint glyphmint-cli glyphmint-serve glyphmint-install-files
cpack --config build/CPackConfig.cmake -B build/package
