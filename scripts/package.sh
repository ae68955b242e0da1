#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian packages
# build/package/glyphmint_<version>_<arch>.deb and
# build/package/python3-glyphmint_<version>_<arch>.deb, the Python module
# (install both with `sudo apt-get install ./build/package/*glyphmint_*.deb`).
set -euo pipefail
cd "$(dirname "$0")/.."
# manual pages, icons, and the package's dependencies from the binaries;
# pybind11 and Python's headers for the module
bash scripts/setup.sh help2man imagemagick gzip dpkg-dev file pybind11-dev python3-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target glyphmint glyphmint-cli glyphmint-serve glyphmint-install-files glyphmint-python
cpack --config build/CPackConfig.cmake -B build/package
