#!/usr/bin/env bash
# Batches through the real binary: titles lists, manifests, threads, shards,
# resuming a killed batch, and variations of a logo.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" # the script changes folders
source_dir="$2"
work="$(mktemp -d)"
trap 'kill -9 "${batch_pid:-}" 2>/dev/null; rm -rf "$work"' EXIT

# A working folder like the program's: a few fonts and colours.png.
make_run_folder "$work/run" "$source_dir" /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
cd "$work/run" || exit 1
code="2.2.1.3.100.200.300.010000000000000000000"

# Every file of a folder with its bytes' checksum, so two folders compare as text.
tree_sums() { (cd "$1" && find . -type f | LC_ALL=C sort | xargs -r sha256sum); }
# Runs a batch into out/ and moves that to FOLDER, so that batches made
# into different folders still report the same paths.
into() { # folder command...
  local folder="$1" status
  shift
  "$@" --out-dir out
  status=$?
  mv out "$folder"
  return $status
}
same_tree() { # name a b
  [ "$(tree_sums "$2")" == "$(tree_sums "$3")" ] || fail "$1: $2 and $3 differ"
  [ "$(file_count "$2")" -gt 0 ] || fail "$1: $2 is empty"
}

# ---- Titles lists ----
printf '\xEF\xBB\xBF# my titles\r\nNight Train\r\n\r\n   \r\nÄrger im Ölpark\r\n#skipped\r\nLast One' >titles.txt
"$cli" render --titles titles.txt --seed 5 --count 2 --scale 1 --out-dir listed >listed.txt
check "titles list exit" 0 $?
check "BOM, CRLF, blank and # lines: K logos per title in order" \
  "Night Train|Night Train|Ärger im Ölpark|Ärger im Ölpark|Last One|Last One" \
  "$(cut -f2 listed.txt | paste -sd'|')"
check "titles list, settings as a seeded batch" "$("$cli" settings --seed 5)" "$(head -n 1 listed.txt | cut -f3 | cut -d@ -f1)"
check "titles from standard input" "$(cat listed.txt)" \
  "$("$cli" render --titles - --seed 5 --count 2 --scale 1 --out-dir listed --force <titles.txt)"
check "sheet with titles: one cell a title by default" "Night Train|Ärger im Ölpark|Last One" \
  "$("$cli" sheet --titles titles.txt --seed 5 --output listed-sheet.png | cut -f2 | paste -sd'|')"

printf 'Good\n# fine\nCaf\xe9 Latin-1\nAlso good\n' >bad.txt
printf '\n# only comments\n  \n' >empty.txt
for cmd in "render --out-dir from-bad --scale 1" "sheet --output from-bad/sheet.png" \
           "vary --settings $code --vary font --output from-bad/sheet.png" \
           "vary --settings $code --vary font --out-dir from-bad"; do
  # shellcheck disable=SC2086
  "$cli" $cmd --titles bad.txt >out.txt 2>err.txt
  check "$cmd, bad line: exit" 1 $?
  check "$cmd, bad line: message" "bad.txt: line 3 is not valid UTF-8" "$(grep -o 'bad.txt: line 3 is not valid UTF-8' err.txt)"
  # shellcheck disable=SC2086
  "$cli" $cmd --titles empty.txt >>out.txt 2>err.txt
  check "$cmd, no titles: exit" 1 $?
  grep -q "holds no titles" err.txt || fail "$cmd, no titles: $(cat err.txt)"
  check "$cmd: nothing written" "no" "$([ -e from-bad ] && echo yes || echo no)"
  check "$cmd: nothing printed" "" "$(cat out.txt)"
done

# ---- Manifest ----
"$cli" render --titles titles.txt --seed 5 --count 2 --scale 1 --scale 2 --out-dir man --manifest man.jsonl >man.txt
check "manifest: a line a logo" 6 "$(wc -l <man.jsonl | tr -d ' ')"
python3 - man.jsonl man.txt <<'PY' >man-check.txt
import json, sys
entries = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
report = [l.rstrip("\n").split("\t") for l in open(sys.argv[2], encoding="utf-8")]
ok = [e["number"] for e in entries] == list(range(1, 7))
ok &= [list(e) for e in entries] == [["number", "title", "code", "font", "scales", "paths", "losses"]] * 6
ok &= all(e["scales"] == [1, 2] and e["losses"] == [] and e["font"].endswith(".ttf") for e in entries)
ok &= [[p, e["title"], e["code"]] for e in entries for p in e["paths"]] == report
print("ok" if ok else "mismatch: %r" % entries[:2])
PY
check "manifest: numbers, titles, codes, paths match the report" ok "$(cat man-check.txt)"

# The losses are what the render reported: a character no font here has,
# a word too long to keep the margin.
"$cli" render --title "Kanji 漢 ok" --settings "$code" --scale 1 --scale 2 --out-dir lost --manifest lost.jsonl >/dev/null
check "manifest: a missing glyph is a loss" '["missing glyph U+6F22"]' \
  "$(python3 -c 'import json; print(json.dumps(json.loads(open("lost.jsonl").readline())["losses"]))')"
"$cli" render --title "Unbreakablewordthatcannotpossiblyfitatall" --settings "2.2.1.3.100.200.300.000000000000000000000" \
  --scale 1 --out-dir lost --manifest lost.jsonl >/dev/null
check "manifest: a word that does not fit is a loss" \
  '["word 1 '"'"'Unbreakablewordthatcannotpossiblyfitatall'"'"' does not keep the margin at scale 1"]' \
  "$(python3 -c 'import json; print(json.dumps(json.loads(open("lost.jsonl").readline())["losses"]))')"

# ---- Threads: the same bytes for any number ----
# With --jobs 1 the files are compressed on a second thread while the next
# size or logo renders; with more each worker compresses its own.
printf 'One\nTwo Words\nThree Word Title\n' >three.txt
shapes=(
  "render --random-title --seed 31 --count 5 --scale 1 --scale 2"
  "render --random-title --seed 12 --count 2 --scale 8 --scale 4 --scale 1"
  "render --titles three.txt --seed 8 --count 3 --scale 1"
  "render --settings $code --titles three.txt --scale 1"
  "vary --settings $code --vary colours,layout --seed 3 --count 4 --scale 1"
)
for shape in "${shapes[@]}"; do
  for jobs in 1 2 8; do
    # shellcheck disable=SC2086
    into "jobs$jobs" "$cli" $shape --jobs "$jobs" --manifest "jobs$jobs.jsonl" >"jobs$jobs.txt"
    check "$shape --jobs $jobs: exit" 0 $?
  done
  for jobs in 2 8; do
    same_tree "$shape: files of --jobs $jobs" jobs1 "jobs$jobs"
    cmp -s jobs1.txt "jobs$jobs.txt" || fail "$shape: list of --jobs $jobs differs"
    cmp -s jobs1.jsonl "jobs$jobs.jsonl" || fail "$shape: manifest of --jobs $jobs differs"
  done
  rm -rf jobs1 jobs2 jobs8
done

# ---- A failed logo stops the batch; the logos before it are reported ----
# One code and one title would make copies, which render refuses; a list of
# the same title asks for them on purpose, and keeps the names predictable.
yes 'Text Goes Here' | head -n 5 >same5.txt
yes 'Text Goes Here' | head -n 3 >same3.txt
for jobs in 1 2; do
  mkdir -p "fail$jobs/003_Text-Goes-Here_${code}_1x.png" # a folder where logo 3's file goes
  "$cli" render --settings "$code" --titles same5.txt --scale 1 --jobs "$jobs" --out-dir "fail$jobs" \
    --manifest "fail$jobs.jsonl" >fail.txt 2>fail.err
  check "failed batch, --jobs $jobs: exit" 1 $?
  check "failed batch, --jobs $jobs: logos 1 and 2 reported" "fail$jobs/001_Text-Goes-Here_${code}_1x.png fail$jobs/002_Text-Goes-Here_${code}_1x.png" \
    "$(cut -f1 fail.txt | paste -sd' ')"
  check "failed batch, --jobs $jobs: manifest up to the failure" "1 2" \
    "$(python3 -c 'import json,sys; print(*[json.loads(l)["number"] for l in open(sys.argv[1])])' "fail$jobs.jsonl")"
  grep -q "logo 3: " fail.err || fail "failed batch, --jobs $jobs: message $(cat fail.err)"
done
# One render thread runs ahead of the writing: what it rendered after the
# failed logo is not written.
check "failed batch, --jobs 1: no file after the failure" "001 002" \
  "$(find fail1 -maxdepth 1 -type f -name '*.png' | sed 's|.*/||' | cut -c1-3 | sort | paste -sd' ')"

# ---- One logo at three sizes: each file as a render of that size alone ----
mkdir -p Output
"$cli" render --settings "$code" --title "Three Sizes" --scale 8 --scale 4 --scale 1 >sizes.txt
check "three sizes: exit" 0 $?
for scale in 8 4 1; do
  "$cli" render --settings "$code" --title "Three Sizes" --scale "$scale" --output "alone$scale.png" >/dev/null
  cmp -s "$(sed -n "/_${scale}\.png/s/\t.*//p" sizes.txt)" "alone$scale.png" || fail "three sizes: the ${scale}x file differs"
done
check "three sizes: one counter" 1 "$(cut -f1 sizes.txt | sed 's/_[0-9]*\.png$//' | sort -u | wc -l | tr -d ' ')"
rm -rf Output

# ---- A worker's frames are reused: each file as a fresh process makes it ----
# Large logos before and after small ones, in the memory of the ones before
# (styles add outlines and plates that reach further).
for jobs in 1 2; do
  "$cli" render --random-title --seed 18 --count 4 --random-style --scale 8 --scale 1 --scale 4 --jobs "$jobs" \
    --out-dir "reused$jobs" >"reused$jobs.txt"
  check "reused frames, --jobs $jobs: exit" 0 $?
  check "reused frames, --jobs $jobs: files" 12 "$(wc -l <"reused$jobs.txt" | tr -d ' ')"
  while IFS=$'\t' read -r path title logo_code; do
    scale="${path##*_}"
    scale="${scale%x.png}"
    "$cli" render --settings "$logo_code" --title "$title" --scale "$scale" --output alone.png --force >/dev/null
    cmp -s "$path" alone.png || fail "reused frames, --jobs $jobs: $path differs from a render of its own"
  done <"reused$jobs.txt"
done
rm -rf reused1 reused2 alone.png

# ---- Progress: a line on a terminal, nothing on a pipe ----
"$cli" render --random-title --seed 1 --count 3 --scale 1 --jobs 2 --out-dir quiet >/dev/null 2>piped.err
check "no progress on a pipe" "" "$(cat piped.err)"
# script(1) gives the command a terminal.
script -qec "'$cli' render --random-title --seed 1 --count 3 --scale 1 --jobs 2 --out-dir loud >/dev/null" /dev/null \
  | tr '\r' '\n' >tty.txt
check "progress on a terminal: count and time left" "logo 3/3, about 0:00 left" "$(grep -o 'logo 3/3, about [0-9:]* left' tty.txt)"

# ---- Shards: together exactly the whole batch ----
batch="render --random-title --seed 77 --count 7 --scale 1"
# shellcheck disable=SC2086
into whole "$cli" $batch --manifest whole.jsonl >whole.txt
for i in 0 1 2; do
  # shellcheck disable=SC2086
  "$cli" $batch --shard "$i/3" --out-dir out --manifest "shard$i.jsonl" >"shard$i.txt"
  check "shard $i/3: exit" 0 $?
done
mv out sharded
check "shard 1/3 holds logos 1, 4, 7" "1 4 7" "$(python3 -c 'import json,sys; print(*[json.loads(l)["number"] for l in open("shard1.jsonl")])')"
same_tree "shards 0..2 make the whole batch" whole sharded
check "shard lists make the whole list" "$(sort whole.txt)" "$(cat shard0.txt shard1.txt shard2.txt | sort)"
check "shard manifests make the whole manifest" "$(cat whole.jsonl)" \
  "$(cat shard0.jsonl shard1.jsonl shard2.jsonl | python3 -c 'import json,sys; [print(l, end="") for l in sorted(sys.stdin, key=lambda l: json.loads(l)["number"])]')"
for bad in "3/3" "-1/2" "1/0" "1" "a/b" "1/2/3"; do
  check "--shard $bad: usage error" 2 "$(status_of "$cli" $batch --shard "$bad" --out-dir never)"
done
check "--skip-existing without --out-dir: usage error" 2 "$(status_of "$cli" render --count 2 --skip-existing)"

# ---- Killed with SIGKILL, resumed ----
killed="render --random-title --seed 99 --count 60 --scale 2 --jobs 1"
# shellcheck disable=SC2086
into straight "$cli" $killed --manifest straight.jsonl >straight.txt
# shellcheck disable=SC2086
"$cli" $killed --out-dir out --manifest resumed.jsonl >/dev/null &
batch_pid=$!
disown "$batch_pid" # no "Killed" notice from the shell
for _ in $(seq 1 600); do
  [ "$(find out -name '*.png' 2>/dev/null | wc -l)" -ge 8 ] && break
  sleep 0.05
done
kill -9 "$batch_pid"
while kill -0 "$batch_pid" 2>/dev/null; do sleep 0.05; done
written="$(find out -name '*.png' | wc -l | tr -d ' ')"
[ "$written" -ge 8 ] && [ "$written" -lt 60 ] || fail "the kill did not land halfway: $written of 60 files"
for f in out/*.png; do
  cmp -s "$f" "straight/$(basename "$f")" || fail "killed batch: $f is not the complete file"
done
# A file cut short (as a copy that stopped halfway would leave it) is not
# taken for a complete one.
first="$(find out -name '*.png' | sort | head -n 1)"
truncate -s 300 "$first"
# What a killed writer leaves: temporaries beside the final names. Those of
# the batch's own files go; anything else in the folder stays.
last="$(basename "$(sed -n 60p straight.txt | cut -f1)")"
printf 'half' >"out/$last.tmp-4242"
printf 'half' >"out/$last.tmp-4242-7"
printf 'mine' >out/notes.tmp-1
ls -i out >inodes-before.txt
# shellcheck disable=SC2086
"$cli" $killed --out-dir out --manifest resumed.jsonl --skip-existing >resumed.txt
check "resume: exit" 0 $?
check "no partial or temporary file left" "out/notes.tmp-1" "$(find out -name '*.tmp-*')"
rm out/notes.tmp-1
# Files the manifest had recorded were left alone: the same inodes, where
# rendering again would have renamed a new file over them.
kept="$(ls -i out | grep -cxFf inodes-before.txt)"
[ "$kept" -ge $((written - 2)) ] || fail "resume rendered logos again that were complete: kept $kept of $written"
mv out resumed
same_tree "resumed batch equals the uninterrupted one" straight resumed
cmp -s straight.txt resumed.txt || fail "resumed list differs"
cmp -s straight.jsonl resumed.jsonl || fail "resumed manifest differs"

# ---- Variations ----
"$cli" vary --settings "$code" --vary all --seed 4242 --count 3 --output vary-all.png >vary-all.out
check "vary exit" 0 $?
# Codes name the font they were drawn in; the settings before it are the original's.
check "cell 1 is the original" "$code" "$(sed -n 1p vary-all.txt | cut -f3 | cut -d@ -f1)"
check "all parts: the settings of a random batch of that seed" \
  "$("$cli" render --random-title --seed 4242 --count 3 --scale 1 --out-dir vary-rand | cut -f3)" \
  "$(sed -n '2,4p' vary-all.txt | cut -f3)"
"$cli" vary --settings "$code" --vary font --seed 1 --count 6 --output vary-font.png >vary-font.out
check "font varies, nothing else" "2.2.*.3.100.200.300.010000000000000000000" \
  "$(sed -n '2,$p' vary-font.txt | cut -f3 | cut -d@ -f1 | sed 's/^2\.2\.[0-9]*\./2.2.*./' | sort -u)"
check "font varies: fresh indices" 6 "$(sed -n '2,$p' vary-font.txt | cut -f3 | sort -u | wc -l | tr -d ' ')"
"$cli" vary --settings "$code" --vary all-but:gaps,shadow --seed 1 --count 4 --output vary-gaps.png >vary-gaps.out
check "all-but keeps the shadow and gaps" "2.2 010000000000000000000" \
  "$(sed -n '2,$p' vary-gaps.txt | cut -f3 | cut -d@ -f1 | awk -F. '{print $1 "." $2, $8}' | sort -u)"
cmp -s vary-font.out <("$cli" vary --settings "$code" --vary font --seed 1 --count 6 --output vary-font2.png) ||
  fail "the same seed gave other variations"
"$cli" vary --settings "$code" --vary palette --seed 2 --count 2 --scale 1 --scale 2 --out-dir vary-files >vary-files.txt
check "vary --out-dir: original and 2 variations at 2 scales" 6 "$(file_count vary-files)"
check "vary --out-dir: logo 1 is the original" "$code" "$(head -n 1 vary-files.txt | cut -f3 | cut -d@ -f1)"
check "bad part: usage error" 2 "$(status_of "$cli" vary --settings "$code" --vary colors --output x.png)"
check "no part left: usage error" 2 \
  "$(status_of "$cli" vary --settings "$code" --vary all-but:font,palette,colours,layout,layers,shadow,gaps --output x.png)"
for option in "--shard 0/2" "--skip-existing" "--manifest m.jsonl"; do
  # shellcheck disable=SC2086
  check "$option needs --out-dir" 2 "$(status_of "$cli" vary --settings "$code" --vary font $option --output x.png)"
done
[ -e x.png ] && fail "a refused vary wrote its sheet"
check "a sheet takes scale 1 or 2" 2 "$(status_of "$cli" vary --settings "$code" --vary font --scale 4 --output x.png)"

# ---- Batches never replace a file; losses per logo; --strict ----
# A batch run again over its own files stops at the first taken name.
"$cli" render --settings "$code" --titles same3.txt --scale 1 --scale 2 --out-dir guard >/dev/null
"$cli" render --settings "$code" --titles same3.txt --scale 1 --scale 2 --out-dir guard >/dev/null 2>guard.err
check "batch over taken names: exit" 1 $?
grep -q "logo 1: guard/001_Text-Goes-Here_${code}_1x.png exists" guard.err || fail "batch over taken names: $(cat guard.err)"
# Resuming may replace only what a cut-short run of the same logo left: a
# complete file of another logo under a batch's name is an error, and kept.
victim="guard/002_Text-Goes-Here_${code}_1x.png"
"$cli" render --title Other --settings "$code" --scale 1 --output other.png >/dev/null
cp other.png "$victim"
rm "guard/002_Text-Goes-Here_${code}_2x.png" # so logo 2 is rendered again
"$cli" render --settings "$code" --titles same3.txt --scale 1 --scale 2 --jobs 2 --out-dir guard --skip-existing >/dev/null 2>guard.err
check "resume over another logo's file: exit" 1 $?
grep -q "$victim exists" guard.err || fail "resume over another logo's file: message $(cat guard.err)"
cmp -s other.png "$victim" || fail "resume over another logo's file: it was replaced"
check "... --force replaces it" 0 \
  "$(status_of "$cli" render --settings "$code" --titles same3.txt --scale 1 --scale 2 --out-dir guard --force)"
check "... with this batch's logo" "Text Goes Here" "$("$cli" info "$victim" | cut -f2)"

# Losses go to standard error per logo; with --strict that logo has no file
# and no list line, the others are written, and the exit status is 1.
printf 'Plain\nKanji \xe6\xbc\xa2\nAlso Plain\n' >lossy.txt
for jobs in 1 2; do
  "$cli" render --titles lossy.txt --settings "$code" --scale 1 --jobs "$jobs" --out-dir "strict$jobs" --strict \
    --manifest "strict$jobs.jsonl" >strict.txt 2>strict.err
  check "--strict batch, --jobs $jobs: exit" 1 $?
  check "--strict batch, --jobs $jobs: written" "Plain|Also Plain" "$(cut -f2 strict.txt | paste -sd'|')"
  check "--strict batch, --jobs $jobs: files" 2 "$(file_count "strict$jobs")"
  check "--strict batch, --jobs $jobs: report" 1 "$(grep -c 'error: logo 2 "Kanji 漢" at scale 1: no glyph in .* for 漢 U+6F22' strict.err)"
done
"$cli" render --titles lossy.txt --settings "$code" --scale 1 --out-dir warned >/dev/null 2>warned.err
check "without --strict: every logo written" 3 "$(file_count warned)"
check "without --strict: a warning for the lossy one" 1 "$(grep -c 'warning: logo 2 ' warned.err)"

# Codes name their font; a named font stays in every variation unless the
# font is varied.
named="$code@DejaVuSerif.ttf"
"$cli" vary --settings "$named" --vary colours --seed 1 --count 3 --output vary-named.png >/dev/null
check "vary keeps a named font" "DejaVuSerif.ttf" "$(cut -f4 vary-named.txt | sort -u)"
"$cli" vary --settings "$named" --vary font --seed 1 --count 3 --output vary-named-font.png >/dev/null
check "vary --vary font: the original keeps its font" "$named" "$(head -n 1 vary-named-font.txt | cut -f3)"
check "vary --vary font: the variations' codes name the font of their index" \
  "$("$cli" vary --settings "$code" --vary font --seed 1 --count 3 --output vary-index.png | sed -n '2,$p' | cut -f3)" \
  "$(sed -n '2,$p' vary-named-font.txt | cut -f3)"

finish cli_batch
