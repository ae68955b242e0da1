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
# A line from before transcripts is not kept: its image is labelled again.
cp -r serial older
sed -i '2s/"transcript":"[^"]*",//' older/labels.jsonl
"$cli" dataset --count $count --seed 4242 --out older --skip-existing >"$work/older.txt"
check "a line without a transcript is made again" "older/labels.jsonl	1 made	$((count - 1)) kept" "$(cat "$work/older.txt")"
same_dataset "relabelled" older serial

# Titles from a list go round when it is shorter than the dataset.
printf '\xEF\xBB\xBFAlpha Beta\r\n\nGamma\n' >titles.txt
"$cli" dataset --count 3 --seed 5 --out titled --titles titles.txt >/dev/null
check "titles from the list" "Alpha Beta|Gamma|Alpha Beta" \
  "$(python3 -c 'import json,sys; print("|".join(json.loads(l)["title"] for l in open(sys.argv[1])))' titled/labels.jsonl)"

# The titles list is read as every command reads one: '#' and blank lines
# are no titles (title n counts title lines only), spaces stay, and a line
# that is not UTF-8 stops the run before anything is written, naming it.
printf '# my titles\n\n  Two  Gaps \nLast\n' >commented.txt
"$cli" dataset --count 3 --seed 5 --out commented --titles commented.txt >/dev/null
check "comment lines are no titles" "  Two  Gaps |Last|  Two  Gaps " \
  "$(python3 -c 'import json,sys; print("|".join(json.loads(l)["title"] for l in open(sys.argv[1])))' commented/labels.jsonl)"
printf '# my titles\n\n  Two  Gaps \nLast\n' | "$cli" dataset --count 3 --seed 5 --out piped --titles - >/dev/null
check "titles from standard input" "$(cat commented/labels.jsonl)" "$(cat piped/labels.jsonl)"
printf 'Good\n\xff\xfe bad\n' >badtitles.txt
"$cli" dataset --count 2 --seed 5 --out badtitled --titles badtitles.txt >/dev/null 2>"$work/bad.txt"
check "invalid UTF-8 exit" 1 $?
grep -q "line 2" "$work/bad.txt" || fail "invalid UTF-8: the line is not named: $(cat "$work/bad.txt")"
check "invalid UTF-8 writes nothing" 0 "$(find badtitled -name '*.png' 2>/dev/null | wc -l | tr -d ' ')"

# No dataset is made over this run's own files without --force or
# --skip-existing; other shards' files and files not named like images are
# not this run's. Each case: what the folder holds, the arguments, the exit
# status, and the file the refusal names ("" for none).
seed_folder() { # folder images... (numbers), then "labels" or "part0of2" for a labels file
  rm -rf "$1" && mkdir -p "$1/images"
  local folder="$1"
  shift
  for item in "$@"; do
    case "$item" in
    labels) echo '{}' >"$folder/labels.jsonl" ;;
    part0of2) echo '{}' >"$folder/labels.part-0-of-2.jsonl" ;;
    *) cp serial/images/0000001.png "$folder/images/$(printf '%07d' "$item").png" ;;
    esac
  done
}
while IFS='|' read -r name holds args want named; do
  # shellcheck disable=SC2086
  seed_folder norep $holds
  # shellcheck disable=SC2086
  "$cli" dataset --seed 4242 --out norep $args >/dev/null 2>"$work/norep.txt"
  check "no-replace: $name: exit" "$want" $?
  if [ -n "$named" ]; then
    grep -qF "norep/$named exists" "$work/norep.txt" || fail "no-replace: $name: $named not named: $(cat "$work/norep.txt")"
    grep -q -- "--force" "$work/norep.txt" && grep -q -- "--skip-existing" "$work/norep.txt" ||
      fail "no-replace: $name: no advice: $(cat "$work/norep.txt")"
  fi
done <<'CASES'
empty folder|| --count 4|0|
labels there|labels| --count 4|1|labels.jsonl
an image of the run|3| --count 4|1|images/0000003.png
only images beyond the run|7 9| --count 4|0|
its shard's part file|part0of2| --count 4 --shard 0/2|1|labels.part-0-of-2.jsonl
another shard's image|1 3| --count 4 --shard 0/2|0|
its shard's image|1 2| --count 4 --shard 0/2|1|images/0000002.png
labels, --skip-existing|labels 1| --count 4 --skip-existing|0|
labels, --force|labels 1| --count 4 --force|0|
--force with --skip-existing|| --count 4 --force --skip-existing|2|
CASES

# --force leaves no image without its label line: the images of a larger
# dataset beyond --count go, files not named like images stay.
rm -rf big && cp -r serial big && echo note >big/images/notes.png && echo keep >big/images/0000099.png.txt
"$cli" dataset --count 4 --seed 4242 --out big --force >/dev/null
check "--force exit" 0 $?
check "--force leaves the run's images and others' files" \
  "0000001.png 0000002.png 0000003.png 0000004.png 0000099.png.txt notes.png" "$(ls big/images | tr '\n' ' ' | sed 's/ $//')"
check "--force labels" 4 "$(wc -l <big/labels.jsonl | tr -d ' ')"
check "--force images as a fresh run's" "$(head -n 4 serial/labels.jsonl)" "$(cat big/labels.jsonl)"

# Without fonts/ and colours.png in the current folder the installed ones
# (for a binary in the build tree, the source folder's) are used; a folder
# named that does not exist is a usage error.
mkdir -p "$work/bare"
(cd "$work/bare" && "$cli" dataset --count 2 --seed 3 --out set >/dev/null)
check "installed assets" 0 $?
check "missing fonts folder" 2 "$(status_of "$cli" dataset --count 2 --seed 1 --out x --fonts nowhere/)"

# The exports of a real dataset, with titles a reader does not see whole: a
# script no face has beside a word, another such character, accents
# written apart, a long unsplit title the frame cuts, and one of only a
# hieroglyph, whose image is blank. The COCO file's segmentations are decoded here
# and compared with the masks; the transcripts with the visible characters.
printf '%s\n' "𓀀𓀁 Nights" "Café 𓀂" $'e\u0301te\u0301' "Incomprehensibilities Notwithstanding Overwhelmingly" \
  "𓀂" >unusual.txt
"$cli" dataset --count 10 --seed 4242 --titles unusual.txt --out unusual >/dev/null
check "unusual dataset exit" 0 $?
"$cli" dataset-export --chars --masks unusual >/dev/null &&
  "$cli" dataset-export --format recognition unusual >/dev/null
check "unusual exports exit" 0 $?
check "coco and recognition against labels and masks" ok "$(python3 - unusual "$source_dir/tests" <<'PY'
import json, sys
folder = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from png_pixels import pixels as png_pixels

def decode(rle):  # COCO's uncompressed RLE: column-major runs, 0s first
    height, width = rle["size"]
    pixels, at = set(), 0
    for i, run in enumerate(rle["counts"]):
        if i % 2:
            pixels.update((p // height, p % height) for p in range(at, at + run))
        at += run
    assert at == width * height, "the runs do not cover the image"
    return pixels

problems = []
def expect(what, want, got):
    if want != got:
        problems.append("%s: expected %r, got %r" % (what, want, got))

coco = json.load(open(folder + "/coco-chars.json", encoding="utf-8"))
labels = [json.loads(line) for line in open(folder + "/labels.jsonl", encoding="utf-8")]
expect("categories", [{"id": 1, "name": "word", "supercategory": "text"}, {"id": 2, "name": "line", "supercategory": "text"},
                      {"id": 3, "name": "char", "supercategory": "text"}], coco["categories"])
expect("image ids", [label["number"] for label in labels], [image["id"] for image in coco["images"]])
expect("annotation ids", list(range(1, len(coco["annotations"]) + 1)), [a["id"] for a in coco["annotations"]])
recognition = [line.rstrip("\n").split("\t") for line in open(folder + "/recognition.txt", encoding="utf-8")]
expect("recognition lines", [[l["image"], l["transcript"]] for l in labels if l["transcript"]], recognition)
blank = spaced = 0
for label in labels:
    name = label["image"]
    mask = png_pixels(folder + "/masks/" + name.split("/")[1])
    owned = {}
    for y, row in enumerate(mask):
        for x, (k,) in enumerate(row):
            if k:
                owned.setdefault(k, set()).add((x, y))
    ours = [a for a in coco["annotations"] if a["image_id"] == label["number"]]
    seen_chars = [c["char"] for w in label["words"] for c in w["chars"] if c["visible"]]
    expect(name + ": transcript is the visible characters", "".join(seen_chars), label["transcript"].replace(" ", ""))
    if any("\U00013000" <= ch <= "\U00013002" for ch in label["transcript"]):
        problems.append(name + ": the transcript holds a character no font here draws")
    if not label["transcript"]:
        blank += 1
        expect(name + ": blank image annotations", [], ours)
        expect(name + ": blank mask", {}, owned)
    by_category = {1: [], 2: [], 3: []}
    for a in ours:
        pixels = decode(a["segmentation"])
        expect(name + ": segmentation size", [label["height"], label["width"]], a["segmentation"]["size"])
        expect(name + ": area", len(pixels), a["area"])
        x, y, w, h = a["bbox"]
        if not pixels or any(not (x <= px < x + w and y <= py < y + h) for px, py in pixels):
            problems.append(name + ": annotation %d has pixels outside its box, or none" % a["id"])
        by_category[a["category_id"]].append((a["text"], pixels))
        expect(name + ": iscrowd", 0, a["iscrowd"])
    lines = by_category[2]
    expect(name + ": lines read as the transcript", label["transcript"], " ".join(t for t, _ in lines))
    expect(name + ": words read as the transcript", label["transcript"], " ".join(t for t, _ in by_category[1]))
    spaced += sum(" " in t for t, _ in lines)
    # Each line is one word's mask pixels; its words and characters split
    # them without overlap.
    expect(name + ": line pixels are the mask's", sorted(map(sorted, owned.values())), sorted(sorted(p) for _, p in lines))
    for category in (1, 3):
        union = set()
        for _, pixels in by_category[category]:
            if union & pixels:
                problems.append(name + ": category %d annotations overlap" % category)
            union |= pixels
        expect(name + ": category %d covers the mask" % category, set().union(*owned.values()) if owned else set(), union)
    expect(name + ": characters", seen_chars, [t for t, _ in by_category[3]])
if not blank: problems.append("no blank image")
if not spaced: problems.append("no line holds a space")
print("\n".join(problems[:20]) if problems else "ok")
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
