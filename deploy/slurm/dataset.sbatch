#!/usr/bin/env bash
# One shard of a labelled logo dataset, as one task of a Slurm job array:
#
#   sbatch --array=0-(N-1) deploy/slurm/dataset.sbatch DIR COUNT SEED [dataset options...]
#
# Task I of N makes the images whose number is I modulo N into the shared
# folder DIR and writes their labels to DIR/labels.part-I-of-N.jsonl. The
# dataset is the same whatever N is: merge.sbatch, run after every task has
# ended well (--dependency=afterok), joins the parts into DIR/labels.jsonl.
# A task that is run again (requeued, or the array resubmitted) keeps the
# images already complete and makes only the rest (--skip-existing).
#
# The program is $GLYPHMINT_CLI when set, else glyphmint-cli on the PATH;
# sbatch passes the submitting shell's environment on, so export it there.
#SBATCH --job-name=glyphmint-dataset
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=glyphmint-dataset-%A_%a.out
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: sbatch --array=0-(N-1) dataset.sbatch DIR COUNT SEED [dataset options...]" >&2
  exit 2
fi
dir="$1" count="$2" seed="$3"
shift 3
: "${SLURM_ARRAY_TASK_ID:?run this as a job array: sbatch --array=0-(N-1) ...}"
# The shard count is the array's size, so the array must be 0-(N-1) with no
# gaps or steps: a task id outside 0..N-1 would make a shard nobody else makes.
shards="${SLURM_ARRAY_TASK_COUNT:?run this as a job array: sbatch --array=0-(N-1) ...}"
if [ "${SLURM_ARRAY_TASK_MIN:-0}" != 0 ] || [ "${SLURM_ARRAY_TASK_MAX:-$((shards - 1))}" != $((shards - 1)) ]; then
  echo "dataset.sbatch: submit with --array=0-$((shards - 1)), not ${SLURM_ARRAY_TASK_MIN}-${SLURM_ARRAY_TASK_MAX}" >&2
  exit 2
fi

exec "${GLYPHMINT_CLI:-glyphmint-cli}" dataset --count "$count" --seed "$seed" --out "$dir" \
  --shard "$SLURM_ARRAY_TASK_ID/$shards" --skip-existing "$@"
