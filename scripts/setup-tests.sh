#!/usr/bin/env bash
# Installs, on top of scripts/setup.sh, what the tests, the benchmark and the
# Debian package need, and only what is missing.
set -euo pipefail

packages=(
  # clang builds the second compiler's suite and the fuzzers (libFuzzer and
  # the sanitizer runtimes come with libclang-rt-14-dev)
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # the desktop program on a virtual display, driven by synthetic clicks;
  # ImageMagick compares and measures the saved images
  xvfb xdotool imagemagick
  # the install: manual pages, icons, desktop entry; the launcher's pictures folder
  help2man desktop-file-utils xdg-user-dirs
  # the Debian package: dependencies from the binaries, and its checks
  dpkg-dev lintian file
  # some test scripts read PNG chunks with it
  python3
  # an independent check of every PNG the tests write
  pngcheck
  # hb-shape, the reference the shaped glyph sequences are compared with
  libharfbuzz-bin
  # the benchmark's comparison job
  python3-pil
  # the dataset test on a real single-node Slurm cluster
  munge slurmctld slurmd slurm-client
  # the Python module (built when pybind11 and Python's headers are there)
  # and its pytest suite; PyTorch for the DataLoader test and the README's example
  pybind11-dev python3-dev python3-numpy python3-pytest python3-torch
  # the explorer's browser test: headless Chromium driven by Selenium (the
  # load test's client is plain Python with python3-pil above)
  chromium chromium-driver python3-selenium
)
bash "$(dirname "$0")/setup.sh" "${packages[@]}" "$@"
