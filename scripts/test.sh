#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the whole suite built with g++ (build/), the Python module's pytest
#      suite included;
#   2. the whole suite again under AddressSanitizer and
#      UndefinedBehaviorSanitizer (build-asan/);
#   3. the whole suite built with clang++ (build-clang/); its golden renders
#      must come out as the g++ build's, from the same checked-in table;
#   4. renders on two threads at once, and a few single-thread renders, under
#      ThreadSanitizer (build-tsan/, the test program only), the Python
#      module's C++ calls among them, and the explorer's server there under
#      a short load;
#   5. a soak of 1000 renders, plain and under LeakSanitizer, with the peak
#      memory of each;
#   6. every libFuzzer target for FUZZ_SECONDS (default 45) from its kept
#      corpus (build-fuzz/, see scripts/fuzz.sh).
# GLYPHMINT_QUICK=1 stops after step 1.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
started=$SECONDS
step() { printf '== %s (at %dm%02ds)\n' "$*" $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)); }

# Configures one more tree and builds what the suite runs (not the
# benchmark), quietly; the compiler's messages still show.
build_suite() { # dir, cmake options...
  local dir="$1" targets=() target
  shift
  cmake -S . -B "$dir" -DGLYPHMINT_TESTS=ON "$@" >/dev/null
  local known
  known="$(cmake --build "$dir" --target help)"
  for target in glyphmint_tests glyphmint_app_tests glyphmint_server_tests glyphmint-cli glyphmint-serve glyphmint \
      glyphmint-install-files; do
    if grep -q "^\.\.\. $target\$" <<<"$known"; then targets+=("$target"); fi
  done
  cmake --build "$dir" -j"$jobs" --target "${targets[@]}" >/dev/null
}

# Every test must really run: scripts/run-ctest.sh fails on any that CTest
# skipped or did not run.
run_ctest() { bash scripts/run-ctest.sh "$@"; }

# The golden renders must really run: without the fonts they skip, which
# would hide a difference between compilers.
run_golden() { # dir
  local out
  if ! out="$("$1"/glyphmint_tests --gtest_filter='GoldenRenders.*' 2>&1)"; then
    echo "$out" >&2
    return 1
  fi
  if grep -q SKIPPED <<<"$out"; then
    echo "test: the golden renders were skipped in $1 (fonts/ is not filled)" >&2
    return 1
  fi
  echo "golden renders match in $1"
}

bash scripts/setup-tests.sh
bash scripts/install-fonts.sh

step "g++ build and suite"
bash scripts/build.sh >/dev/null
run_ctest build
run_golden build
[ "${GLYPHMINT_QUICK:-0}" = 1 ] && exit 0

step "g++ build and suite under AddressSanitizer and UndefinedBehaviorSanitizer"
# -O1 with line tables only: a third of the compile time of -O2 -g under the
# sanitizers, and asserts stay on (bounds checks of pixmap accessors).
# The explorer's browser, load and fuzz tests ran in build/ (GLYPHMINT_WEB_E2E):
# once is enough, and its API test still runs in every tree.
build_suite build-asan -DGLYPHMINT_SANITIZE=ON -DGLYPHMINT_WEB_E2E=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_ctest build-asan

step "clang++ build and suite"
# The release optimisation of build/, without its debug information.
# The Python module is built and its pytest suite run in build/ alone, and
# so are the explorer's browser, load and fuzz tests.
build_suite build-clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DGLYPHMINT_PYTHON=OFF -DGLYPHMINT_PYTHON_TESTS=OFF -DGLYPHMINT_WEB_E2E=OFF
run_ctest build-clang
run_golden build-clang

step "renders side by side under ThreadSanitizer"
cmake -S . -B build-tsan -DGLYPHMINT_TSAN=ON -DGLYPHMINT_BUILD_APP=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
cmake --build build-tsan -j"$jobs" --target glyphmint_tests glyphmint-serve >/dev/null
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  build-tsan/glyphmint_tests --gtest_filter='RenderThreads.*:RenderScratch.*:RenderNotices.*:RenderObserver.*:Font.*:PythonCalls.*'
# The explorer's server under a short load: connection threads, the render
# pool, the tile cache and the stop on SIGTERM. A race ends it at once, which
# the load test reports with the server's output.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 tests/serve_load.py build/glyphmint-cli build-tsan/glyphmint-serve --seconds 5 --clients 20 --rounds 1

step "soak: 1000 renders, plain and under LeakSanitizer"
for dir in build build-asan; do
  if ! out="$(GLYPHMINT_SOAK_RENDERS=1000 "$dir"/glyphmint_tests --gtest_filter='Soak.*' 2>&1)"; then
    echo "$out" >&2
    exit 1
  fi
  sed -n "s|^soak: |$dir: |p" <<<"$out"
done

step "fuzzing"
FUZZ_SECONDS="${FUZZ_SECONDS:-45}" bash scripts/fuzz.sh

step "all tests passed"
