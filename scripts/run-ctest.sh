#!/usr/bin/env bash
# Runs the CTest suite of a build tree, in parallel, and fails unless every
# test ran and passed: a test that CTest reports as skipped or not run (a
# missing tool, a GTEST_SKIP, a missing executable) fails the run, named, so a
# suite cannot pass without testing what it skipped.
#
# Usage: run-ctest.sh <build dir> [more ctest arguments]
set -uo pipefail
dir="$1"
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if grep -q 'The following tests did not run:' "$log"; then
  echo "test: these tests did not run in $dir:" >&2
  sed -n '/The following tests did not run:/,/^$/p' "$log" | tail -n +2 | grep . >&2
  status=1
fi
if ! grep -Eq '^100% tests passed, 0 tests failed out of [1-9]' "$log"; then
  echo "test: not every test in $dir passed (or none ran)" >&2
  status=1
fi
exit "$status"
