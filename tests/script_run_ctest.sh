#!/usr/bin/env bash
# scripts/run-ctest.sh, which the full test command runs every suite with,
# on small CTest projects: all passing passes; a skipped test, or a test
# whose program is missing, fails the run and is named.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
src=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

project() { # name, then CMake lines
    local dir="$scratch/$1"
    shift
    mkdir -p "$dir"
    printf 'cmake_minimum_required(VERSION 3.22)\nproject(P NONE)\nenable_testing()\n' >"$dir/CMakeLists.txt"
    printf '%s\n' "$@" >>"$dir/CMakeLists.txt"
    cmake -S "$dir" -B "$dir/build" >/dev/null || fail "cannot configure $1"
}
project passing 'add_test(NAME fine COMMAND true)'
project skipping 'add_test(NAME fine COMMAND true)' 'add_test(NAME needs_a_tool COMMAND sh -c "exit 77")' \
    'set_tests_properties(needs_a_tool PROPERTIES SKIP_RETURN_CODE 77)'
project missing 'add_test(NAME fine COMMAND true)' 'add_test(NAME gone COMMAND /no/such/program)'

check "all passing" 0 "$(status_of bash "$src/scripts/run-ctest.sh" "$scratch/passing/build")"
out=$(bash "$src/scripts/run-ctest.sh" "$scratch/skipping/build" 2>&1)
check "a skipped test fails the run" 1 "$?"
[[ "$out" == *"did not run in"*"needs_a_tool (Skipped)"* ]] || fail "the skipped test is not named: $out"
out=$(bash "$src/scripts/run-ctest.sh" "$scratch/missing/build" 2>&1)
check "a test that cannot start fails the run" 1 "$?"
[[ "$out" == *"gone (Not Run)"* ]] || fail "the test that cannot start is not named: $out"

finish script_run_ctest
