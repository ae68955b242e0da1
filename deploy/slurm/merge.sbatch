#!/usr/bin/env bash
# The last step of a dataset made by a job array: joins the shards' label
# parts into DIR/labels.jsonl, one line per image in image order, exactly
# the file one serial run writes. Submit it to run after every shard ended
# well:
#
#   sbatch --dependency=afterok:ARRAY_JOB_ID deploy/slurm/merge.sbatch DIR COUNT SHARDS
#
# It checks that the parts hold exactly the images 1..COUNT, each once,
# and only then replaces labels.jsonl and removes the parts, so a failed
# merge leaves the parts to look at and can be run again.
#SBATCH --job-name=glyphmint-dataset-merge
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=glyphmint-dataset-merge-%j.out
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: sbatch --dependency=afterok:ID merge.sbatch DIR COUNT SHARDS" >&2
  exit 2
fi
dir="$1" count="$2" shards="$3"

parts=()
for ((i = 0; i < shards; i++)); do
  part="$dir/labels.part-$i-of-$shards.jsonl"
  if [ ! -f "$part" ]; then
    echo "merge: $part is missing" >&2
    exit 1
  fi
  parts+=("$part")
done

# Every line starts with {"image":"images/NNNNNNN.png", numbers padded to
# the same width, and each part is in image order: a merge of sorted files
# by their bytes is image order.
LC_ALL=C sort -m -- "${parts[@]}" >"$dir/labels.jsonl.merging"
if ! awk -v count="$count" '
  {
    want = sprintf("{\"image\":\"images/%07d.png\",", NR)
    if (substr($0, 1, length(want)) != want) {
      printf "merge: line %d is not the labels of image %d\n", NR, NR > "/dev/stderr"
      exit 1
    }
  }
  END {
    if (NR != count) { printf "merge: the parts hold %d images, not %d\n", NR, count > "/dev/stderr"; exit 1 }
  }' "$dir/labels.jsonl.merging"; then
  rm -f "$dir/labels.jsonl.merging"
  exit 1
fi
mv -f "$dir/labels.jsonl.merging" "$dir/labels.jsonl"
rm -f -- "${parts[@]}"
echo "merge: $count images in $dir/labels.jsonl"
