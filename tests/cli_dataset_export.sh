#!/usr/bin/env bash
# glyphmint-cli dataset-export through the real binary, on a small labels
# fixture: the recognition list of the drawn transcripts, and the malformed
# labels that must stop an export before it writes anything. The COCO file,
# which renders the images again, is checked on a real dataset
# (cli_dataset.sh).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Three images. In the first, "T?de" has a character the font lacks and
# "Gone" put no pixel into the image, so the transcript leaves them out; the
# second, at scale 2, has a word cut by the frame edge; nothing of the third
# is seen, so it has no recognition line.
mkdir -p "$work/set"
cat >"$work/set/labels.jsonl" <<'JSONL'
{"image":"images/0000001.png","number":1,"width":256,"height":128,"scale":1,"title":"Iron T\u00f0de Gone","transcript":"Iron Tde","settings":"0.0.1.3.100.200.300.0","font":"A.ttf","words":[{"text":"Iron","layer":2,"rule":4,"size":17,"colour":"#FF8000","box":[10,20,60,30],"box_with_shadow":[10,20,64,34],"cut":false,"visible":true,"visible_fraction":1.0,"chars":[{"char":"I","drawn":true,"box":[10,20,8,30],"visible":true,"visible_fraction":1.0,"why":null},{"char":"r","drawn":true,"box":[20,28,12,22],"visible":true,"visible_fraction":1.0,"why":null},{"char":"o","drawn":true,"box":[34,28,16,22],"visible":true,"visible_fraction":1.0,"why":null},{"char":"n","drawn":true,"box":[52,28,18,22],"visible":true,"visible_fraction":1.0,"why":null}]},{"text":"T\u00f0de","layer":1,"rule":0,"size":9,"colour":"#00A0FF","box":[100,70,40,20],"box_with_shadow":[100,70,40,20],"cut":false,"visible":true,"visible_fraction":1.0,"chars":[{"char":"T","drawn":true,"box":[100,70,10,20],"visible":true,"visible_fraction":1.0,"why":null},{"char":"\u00f0","drawn":false,"box":null,"visible":false,"visible_fraction":0.0,"why":"no_glyph"},{"char":"d","drawn":true,"box":[112,70,12,20],"visible":true,"visible_fraction":1.0,"why":null},{"char":"e","drawn":true,"box":[126,75,14,15],"visible":true,"visible_fraction":1.0,"why":null}]},{"text":"Gone","layer":3,"rule":8,"size":1,"colour":"#000000","box":null,"box_with_shadow":null,"cut":true,"visible":false,"visible_fraction":0.0,"chars":[]}]}
{"image":"images/0000002.png","number":2,"width":512,"height":256,"scale":2,"title":"Edge","transcript":"Ed","settings":"1.1.1.3.100.200.300.0","font":null,"words":[{"text":"Edge","layer":1,"rule":2,"size":30,"colour":"#123456","box":[480,100,32,50],"box_with_shadow":[476,96,36,60],"cut":true,"visible":true,"visible_fraction":0.5,"chars":[{"char":"E","drawn":true,"box":[480,100,20,50],"visible":true,"visible_fraction":1.0,"why":null},{"char":"d","drawn":true,"box":[502,100,10,50],"visible":true,"visible_fraction":0.8,"why":null},{"char":"g","drawn":false,"box":null,"visible":false,"visible_fraction":0.0,"why":"outside_frame"},{"char":"e","drawn":false,"box":null,"visible":false,"visible_fraction":0.0,"why":"outside_frame"}]}]}
{"image":"images/0000003.png","number":3,"width":256,"height":128,"scale":1,"title":"Night","transcript":"","settings":"1.2.1.30.100.200.300.0","font":null,"words":[{"text":"Night","layer":1,"rule":2,"size":30,"colour":"#000000","box":null,"box_with_shadow":null,"cut":false,"visible":false,"visible_fraction":0.0,"chars":[]}]}
JSONL

"$cli" dataset-export --format recognition "$work/set" >/dev/null
check "recognition list of the transcripts" "$(printf 'images/0000001.png\tIron Tde\nimages/0000002.png\tEd')" \
  "$(cat "$work/set/recognition.txt")"

# A line from before transcripts: recognition asks for the labels again.
sed 's/"transcript":"[^"]*",//' "$work/set/labels.jsonl" >"$work/old.jsonl"
mkdir -p "$work/old" && cp "$work/old.jsonl" "$work/old/labels.jsonl"
"$cli" dataset-export --format recognition "$work/old" >/dev/null 2>"$work/old.txt"
check "old labels: exit" 1 $?
grep -q -- "--skip-existing" "$work/old.txt" || fail "old labels: no advice: $(cat "$work/old.txt")"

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
