#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# starting from the kept corpus in tests/fuzz/corpus/<target>. New inputs go
# to a scratch folder, so the kept corpus changes only by hand; a crash fails
# the run and leaves its input in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
# A fixed mutation seed keeps a CI run repeatable: a failure found there can
# be replayed exactly. FUZZ_RANDOM_SEED=1 explores afresh instead.
seed_option="-seed=1"
if [ "${FUZZ_RANDOM_SEED:-0}" = 1 ]; then seed_option="-seed=0"; fi
cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLYPHMINT_FUZZ=ON -DGLYPHMINT_BUILD_APP=OFF >/dev/null
targets=()
for source in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"
mkdir -p build-fuzz/artifacts
status=0
for target in "${targets[@]}"; do
  corpus="tests/fuzz/corpus/${target#fuzz_}"
  scratch="build-fuzz/corpus/${target#fuzz_}"
  rm -rf "$scratch" && mkdir -p "$scratch" "$corpus"
  echo "fuzz: $target for ${seconds}s"
  if ! build-fuzz/"$target" -max_total_time="$seconds" "$seed_option" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix=build-fuzz/artifacts/"$target"- -print_final_stats=0 \
      "$scratch" "$corpus" >build-fuzz/"$target".log 2>&1; then
    echo "fuzz: $target FAILED; see build-fuzz/$target.log and build-fuzz/artifacts/" >&2
    tail -n 30 build-fuzz/"$target".log >&2
    status=1
  else
    grep -E '^#[0-9]+.*DONE' build-fuzz/"$target".log | tail -n 1 || true
  fi
done
exit $status
