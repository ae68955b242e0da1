#!/usr/bin/env bash
# glyphmint-cli dataset through the real binary: the same images and the
# same labels.jsonl bytes from one run, from several threads and from shards
# joined by the cluster merge script; a resumed run equal to an uninterrupted
# one; and the exports of a real dataset.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
source_dir="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

make_run_folder "$work/run" "$source_dir"
cd "$work/run" || exit 1

same_dataset() { # name, folder, reference folder
  if ! diff -r "$3" "$2" >/dev/null; then
    fail "$1: differs from the serial dataset ($(diff -rq "$3" "$2" | head -n 3 | tr '\n' ' '))"
  fi
}

count=11
"$cli" dataset --count $count --seed 4242 --out serial >"$work/serial.txt"
check "serial exit" 0 $?
check "serial report" "serial/labels.jsonl	$count made	0 kept" "$(cat "$work/serial.txt")"
check "serial images" $count "$(find serial/images -name '*.png' | wc -l | tr -d ' ')"
check "serial label lines" $count "$(wc -l <serial/labels.jsonl | tr -d ' ')"
check "line n is image n" "$(for n in $(seq $count); do printf 'images/%07d.png\n' "$n"; done)" \
  "$(python3 -c 'import json,sys; [print(json.loads(l)["image"]) for l in open(sys.argv[1])]' serial/labels.jsonl)"

for jobs in 2 3; do
  "$cli" dataset --count $count --seed 4242 --out "jobs$jobs" --jobs $jobs >/dev/null
  same_dataset "--jobs $jobs" "jobs$jobs" serial
done

# Shards 0..N-1 write their parts; the cluster's merge script joins them.
for shards in 1 3 4; do
  for ((i = 0; i < shards; i++)); do
    "$cli" dataset --count $count --seed 4242 --out "shards$shards" --shard "$i/$shards" >/dev/null
  done
  bash "$source_dir/deploy/slurm/merge.sbatch" "shards$shards" $count $shards >/dev/null
  same_dataset "$shards shards merged" "shards$shards" serial
done

# An interrupted run: the first images and their lines done, one image cut
# short, the rest missing. --skip-existing keeps what is whole and makes the
# rest, giving the uninterrupted dataset.
mkdir -p resumed/images
cp serial/images/000000{1,2,3}.png resumed/images/
head -c 100 serial/images/0000004.png >resumed/images/0000004.png
head -n 4 serial/labels.jsonl >resumed/labels.jsonl.partial
"$cli" dataset --count $count --seed 4242 --out resumed --skip-existing >"$work/resumed.txt"
check "resumed report" "resumed/labels.jsonl	$((count - 3)) made	3 kept" "$(cat "$work/resumed.txt")"
same_dataset "resumed" resumed serial
# Lines of another seed's images are not kept, though their files are whole.
cp -r serial other
"$cli" dataset --count $count --seed 4243 --out other --skip-existing >"$work/other.txt"
check "other seed keeps nothing" "other/labels.jsonl	$count made	0 kept" "$(cat "$work/other.txt")"

# Titles from a list go round when it is shorter than the dataset.
printf '\xEF\xBB\xBFAlpha Beta\r\n\nGamma\n' >titles.txt
"$cli" dataset --count 3 --seed 5 --out titled --titles titles.txt >/dev/null
check "titles from the list" "Alpha Beta|Gamma|Alpha Beta" \
  "$(python3 -c 'import json,sys; print("|".join(json.loads(l)["title"] for l in open(sys.argv[1])))' titled/labels.jsonl)"

# The exports of a real dataset: one COCO image per image, every word box
# inside its image.
"$cli" dataset-export --chars serial >/dev/null
check "coco of the dataset" ok "$(python3 - serial/coco-chars.json serial/labels.jsonl <<'PY'
import json, sys
coco = json.load(open(sys.argv[1]))
labels = [json.loads(l) for l in open(sys.argv[2])]
assert [i["id"] for i in coco["images"]] == [l["number"] for l in labels]
words = sum(1 for l in labels for w in l["words"] if w["box"])
assert sum(1 for a in coco["annotations"] if a["category_id"] == 1) == words
print("ok")
PY
)"

# Masks: one 8-bit grey PNG per image, the image's size; with another fonts
# folder the images cannot be rendered again as they were, and that is said.
"$cli" dataset-export --format recognition --masks serial >/dev/null
check "masks exit" 0 $?
check "masks" "$count 8-bit grey 256x128" "$(python3 - serial/masks <<'PY'
import os, struct, sys
kinds = set()
names = sorted(os.listdir(sys.argv[1]))
for name in names:
    head = open(os.path.join(sys.argv[1], name), "rb").read(26)
    width, height = struct.unpack(">II", head[16:24])
    kinds.add("%d-bit %s %dx%d" % (head[24], "grey" if head[25] == 0 else "colour type %d" % head[25], width, height))
print(len(names), " ".join(sorted(kinds)))
PY
)"
mkdir -p otherfonts && cp /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf otherfonts/
check "masks with other fonts" 1 "$(status_of "$cli" dataset-export --masks --fonts otherfonts serial)"

check "bad shard" 2 "$(status_of "$cli" dataset --count 2 --seed 1 --out x --shard 3/3)"
check "no seed" 2 "$(status_of "$cli" dataset --count 2 --out x)"
check "scale 9" 2 "$(status_of "$cli" dataset --count 2 --seed 1 --out x --scale 9)"
check "missing titles file" 1 "$(status_of "$cli" dataset --count 2 --seed 1 --out x --titles nowhere.txt)"

finish cli_dataset
