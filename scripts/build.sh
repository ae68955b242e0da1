#!/usr/bin/env bash
# Configures and builds into build/ (binaries: build/glyphmint, build/glyphmint-cli).
# With arguments, builds only those targets; without, everything, tests included.
set -euo pipefail
cd "$(dirname "$0")/.."
if (($#)); then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHMINT_TESTS=ON >/dev/null
  cmake --build build -j"$(nproc)"
fi
