#!/usr/bin/env bash
# Submits a whole dataset to Slurm: a job array of SHARDS tasks, one shard
# each, and the merge that runs once all of them ended well.
#
#   deploy/slurm/submit.sh DIR COUNT SEED SHARDS [dataset options...]
#
# DIR must be a folder every node sees (a shared file system). The tasks run
# in the current folder, so fonts/ and colours.png are found as here (or give
# --fonts and --palette among the dataset options). Prints the
# merge job's id; `squeue -j ID` follows it, and DIR/labels.jsonl is there
# when it has completed. Extra sbatch options (partition, account, time
# limit) go in SBATCH_* environment variables, e.g. SBATCH_PARTITION.
set -euo pipefail

if [ $# -lt 4 ]; then
  echo "usage: $0 DIR COUNT SEED SHARDS [dataset options...]" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir="$(mkdir -p "$1" && cd "$1" && pwd)" count="$2" seed="$3" shards="$4"
shift 4

array="$(sbatch --parsable --array=0-$((shards - 1)) "$here/dataset.sbatch" "$dir" "$count" "$seed" "$@")"
array="${array%%;*}" # --parsable adds ";cluster" on federated set-ups
merge="$(sbatch --parsable --dependency=afterok:"$array" --kill-on-invalid-dep=yes \
  "$here/merge.sbatch" "$dir" "$count" "$shards")"
echo "${merge%%;*}"
