#!/usr/bin/env bash
# The cluster scripts of deploy/slurm/ on a real single-node Slurm cluster
# (tests/slurm_harness.sh): a job array whose tasks each write one shard's
# label part, and the merge job that waits for them with afterok, must give
# labels.jsonl in image order. Needs root (slurmd starts the jobs).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
source "$(dirname "${BASH_SOURCE[0]}")/slurm_harness.sh"
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source_dir="$(cd "$2" && pwd)"
work="$(mktemp -d)"
cleanup() { stop_slurm; rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 143' TERM INT

for tool in munged slurmctld slurmd sbatch; do
  if ! command -v "$tool" >/dev/null; then
    echo "slurm_dataset: $tool is missing; run scripts/setup.sh (packages munge, slurmctld, slurmd, slurm-client)"
    exit 1
  fi
done
if [ "$(id -u)" -ne 0 ]; then
  echo "slurm_dataset: must run as root: slurmd starts the jobs of any user"
  exit 1
fi
start_slurm "$work/cluster" || exit 1

# The merge job on its own, after an array whose tasks write label parts the
# way the dataset command's shards do (image n in part n mod 4).
mkdir -p "$work/parts"
array="$(sbatch --parsable --array=0-3 --chdir="$work/parts" --output=/dev/null --wrap '
  for n in 1 2 3 4 5 6 7 8 9 10; do
    if [ $((n % SLURM_ARRAY_TASK_COUNT)) = "$SLURM_ARRAY_TASK_ID" ]; then
      printf "{\"image\":\"images/%07d.png\",\"task\":%s}\n" "$n" "$SLURM_ARRAY_TASK_ID"
    fi
  done >labels.part-$SLURM_ARRAY_TASK_ID-of-$SLURM_ARRAY_TASK_COUNT.jsonl')"
merge="$(sbatch --parsable --dependency=afterok:"$array" --kill-on-invalid-dep=yes --chdir="$work/parts" \
  --output="$work/merge.out" "$source_dir/deploy/slurm/merge.sbatch" "$work/parts" 10 4)"
check "merge job of the trivial array" COMPLETED "$(wait_for_job "$merge" 120)"
expected="$(for n in $(seq 10); do printf '{"image":"images/%07d.png","task":%d}\n' "$n" $((n % 4)); done)"
check "merged labels in image order" "$expected" "$(cat "$work/parts/labels.jsonl" 2>/dev/null)"
check "parts removed after the merge" 0 "$(find "$work/parts" -name 'labels.part-*' | wc -l | tr -d ' ')"

# A failed task must hold the merge back: afterok never releases it.
mkdir -p "$work/failing"
array="$(sbatch --parsable --array=0-1 --chdir="$work/failing" --output=/dev/null --wrap \
  '[ "$SLURM_ARRAY_TASK_ID" = 0 ] && echo "{}" >labels.part-0-of-2.jsonl; [ "$SLURM_ARRAY_TASK_ID" = 0 ]')"
merge="$(sbatch --parsable --dependency=afterok:"$array" --kill-on-invalid-dep=yes --chdir="$work/failing" \
  --output=/dev/null "$source_dir/deploy/slurm/merge.sbatch" "$work/failing" 2 2)"
state="$(wait_for_job "$merge" 120)"
[ "$state" != COMPLETED ] || fail "the merge ran although a shard failed"
[ ! -e "$work/failing/labels.jsonl" ] || fail "a merge after a failed shard wrote labels.jsonl"

# The real thing: a dataset made by a 4-task array and its merge, submitted
# the way the README shows, equals one serial run byte for byte.
make_run_folder "$work/run" "$source_dir"
cd "$work/run" || exit 1
export GLYPHMINT_CLI="$cli" # sbatch hands the environment on to the tasks
merge="$(bash "$source_dir/deploy/slurm/submit.sh" cluster-set 14 9090 4 --scale 2)"
check "dataset merge job" COMPLETED "$(wait_for_job "$merge" 300)"
"$cli" dataset --count 14 --seed 9090 --out serial-set --scale 2 >/dev/null
if ! diff -r serial-set cluster-set >"$work/cluster.diff"; then
  fail "the cluster's dataset differs from the serial one: $(head -n 5 "$work/cluster.diff")"
  cat glyphmint-dataset-*.out 2>/dev/null | tail -n 20
fi
check "cluster images" 14 "$(find cluster-set/images -name '*.png' | wc -l | tr -d ' ')"

if [ "$failures" -ne 0 ]; then slurm_logs; fi
finish slurm_dataset
