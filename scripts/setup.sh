#!/usr/bin/env bash
# Installs the Debian packages Glyphmint needs to build, test and run, and
# only those that are missing, so a second run costs almost nothing. Extra
# arguments name more packages.
set -euo pipefail

packages=(
  # toolchain; clang builds the second compiler's suite and the fuzzers
  # (libFuzzer and the sanitizer runtimes come with libclang-rt-14-dev)
  g++ cmake make pkg-config clang libclang-rt-14-dev
  # libraries
  libsdl2-dev libfreetype-dev libpng-dev zlib1g-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  # the built-in font is compiled in from this package
  fonts-dejavu-core
  # end-to-end test of the desktop program
  xvfb xdotool
  # the dataset test on a real single-node Slurm cluster
  munge slurmctld slurmd slurm-client
)
bash "$(dirname "$0")/install-missing.sh" "${packages[@]}" "$@"
