#!/usr/bin/env bash
# glyphmint-cli dataset-export through the real binary, on a small labels
# fixture: the COCO file read back field by field, the recognition list, and
# the malformed labels that must stop an export before it writes anything.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Two images. In the first, "Iron" is whole and "T?de" has a character the
# font lacks; "Gone" put no pixel into the image. The second, at scale 2, has
# a word cut by the frame edge whose last character lies wholly outside it.
mkdir -p "$work/set"
cat >"$work/set/labels.jsonl" <<'JSONL'
{"image":"images/0000001.png","number":1,"width":256,"height":128,"scale":1,"title":"Iron T\u00f0de Gone","settings":"0.0.1.3.100.200.300.0","font":"A.ttf","words":[{"text":"Iron","layer":2,"rule":4,"size":17,"colour":"#FF8000","box":[10,20,60,30],"box_with_shadow":[10,20,64,34],"cut":false,"chars":[{"char":"I","drawn":true,"box":[10,20,8,30]},{"char":"r","drawn":true,"box":[20,28,12,22]},{"char":"o","drawn":true,"box":[34,28,16,22]},{"char":"n","drawn":true,"box":[52,28,18,22]}]},{"text":"T\u00f0de","layer":1,"rule":0,"size":9,"colour":"#00A0FF","box":[100,70,40,20],"box_with_shadow":[100,70,40,20],"cut":false,"chars":[{"char":"T","drawn":true,"box":[100,70,10,20]},{"char":"\u00f0","drawn":false,"box":null},{"char":"d","drawn":true,"box":[112,70,12,20]},{"char":"e","drawn":true,"box":[126,75,14,15]}]},{"text":"Gone","layer":3,"rule":8,"size":1,"colour":"#000000","box":null,"box_with_shadow":null,"cut":true,"chars":[]}]}
{"image":"images/0000002.png","number":2,"width":512,"height":256,"scale":2,"title":"Edge","settings":"1.1.1.3.100.200.300.0","font":null,"words":[{"text":"Edge","layer":1,"rule":2,"size":30,"colour":"#123456","box":[480,100,32,50],"box_with_shadow":[476,96,36,60],"cut":true,"chars":[{"char":"E","drawn":true,"box":[480,100,20,50]},{"char":"d","drawn":true,"box":[502,100,10,50]},{"char":"g","drawn":true,"box":null},{"char":"e","drawn":true,"box":null}]}]}
JSONL

"$cli" dataset-export --format coco --chars "$work/set" >"$work/out.txt"
check "coco exit" 0 $?
check "coco path printed" "$work/set/coco-chars.json" "$(cat "$work/out.txt")"
coco_report="$(python3 - "$work/set/coco-chars.json" <<'PY'
import json, sys
coco = json.load(open(sys.argv[1], encoding="utf-8"))
problems = []
def expect(what, want, got):
    if want != got:
        problems.append("%s: expected %r, got %r" % (what, want, got))
expect("top-level keys", ["info", "images", "annotations", "categories"], list(coco))
expect("images", [
    {"id": 1, "file_name": "images/0000001.png", "width": 256, "height": 128},
    {"id": 2, "file_name": "images/0000002.png", "width": 512, "height": 256}], coco["images"])
expect("categories", [
    {"id": 1, "name": "word", "supercategory": "text"},
    {"id": 2, "name": "char", "supercategory": "text"}], coco["categories"])
# (image, category, box, text) in order: the word, then its drawn characters;
# the missing glyph, the word without pixels and the characters outside the
# frame are left out.
want = [
    (1, 1, [10, 20, 60, 30], "Iron"), (1, 2, [10, 20, 8, 30], "I"), (1, 2, [20, 28, 12, 22], "r"),
    (1, 2, [34, 28, 16, 22], "o"), (1, 2, [52, 28, 18, 22], "n"),
    (1, 1, [100, 70, 40, 20], "T\u00f0de"), (1, 2, [100, 70, 10, 20], "T"), (1, 2, [112, 70, 12, 20], "d"),
    (1, 2, [126, 75, 14, 15], "e"),
    (2, 1, [480, 100, 32, 50], "Edge"), (2, 2, [480, 100, 20, 50], "E"), (2, 2, [502, 100, 10, 50], "d")]
annotations = coco["annotations"]
expect("annotation count", len(want), len(annotations))
for n, (a, (image, category, box, text)) in enumerate(zip(annotations, want), start=1):
    expect("annotation %d" % n, {"id": n, "image_id": image, "category_id": category, "bbox": box,
                                 "area": box[2] * box[3], "iscrowd": 0, "text": text}, a)
print("\n".join(problems) if problems else "ok")
PY
)"
check "coco file read back" ok "$coco_report"

# Without --chars: words only, one category.
"$cli" dataset-export "$work/set" --output "$work/words.json" >/dev/null
check "words-only coco" "1 3 1,1,1" "$(python3 -c '
import json, sys
c = json.load(open(sys.argv[1]))
print(len(c["categories"]), len(c["annotations"]), ",".join(str(a["category_id"]) for a in c["annotations"]))' "$work/words.json")"

"$cli" dataset-export --format recognition "$work/set" >/dev/null
check "recognition list" "$(printf 'images/0000001.png\tIron T\303\260de Gone\nimages/0000002.png\tEdge')" \
  "$(cat "$work/set/recognition.txt")"

# Labels an export must refuse, naming the line, before writing anything.
good="$(head -n 1 "$work/set/labels.jsonl")"
bad_case() { # name, second line of labels.jsonl, text the message must hold
  rm -rf "$work/bad" && mkdir -p "$work/bad"
  printf '%s\n%s\n' "$good" "$2" >"$work/bad/labels.jsonl"
  local message status
  message="$("$cli" dataset-export "$work/bad" 2>&1 >/dev/null)"
  status=$?
  check "$1: exit" 1 "$status"
  [[ "$message" == *"labels.jsonl:2: "*"$3"* ]] || fail "$1: message [$message] does not name line 2 and [$3]"
  [ ! -e "$work/bad/coco.json" ] || fail "$1: a coco.json was written"
}
bad_case "not JSON" '{"image":' "not a JSON value"
bad_case "number twice" "$good" "comes twice"
bad_case "box outside" "${good/\[10,20,60,30\]/[250,20,60,30]}" "outside the 256 x 128 image"
bad_case "empty box" "${good/\[10,20,60,30\]/[10,20,0,30]}" "empty"
bad_case "missing field" "${good/\"scale\":1,/}" '"scale" is missing'
bad_case "bad colour" "${good/\#FF8000/orange}" "#RRGGBB"
bad_case "box of an undrawn char" "${good/\"drawn\":false,\"box\":null/\"drawn\":false,\"box\":[1,1,1,1]}" \
  "not drawn has a box"

check "no labels" 1 "$(status_of "$cli" dataset-export "$work/nowhere")"
check "unknown format" 2 "$(status_of "$cli" dataset-export --format yolo "$work/set")"
check "--chars with recognition" 2 "$(status_of "$cli" dataset-export --format recognition --chars "$work/set")"

finish cli_dataset_export
