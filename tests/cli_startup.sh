#!/usr/bin/env bash
# What glyphmint-cli loads: the commands that draw nothing (--version, help,
# title, settings) start without the libraries that drawing, PNG files,
# Unicode text and shaping need; the commands that need them open them on
# first use and work; a Latin title opens no shaping library. The dynamic
# loader lists what it opens under LD_DEBUG=files (a static build has no
# loader and lists nothing, so there the commands are checked for working).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli=$(realpath "$1")
src=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
make_run_folder "$scratch/run" "$src"
cd "$scratch/run" || exit 1

# The sonames the loader reported opening while running the arguments.
opened() {
  LD_DEBUG=files "$cli" "$@" 2>&1 >/dev/null | sed -n 's/.*file=\([^ ]*\) .*/\1/p' | xargs -rn1 basename | sort -u
}
deferred='libfreetype|libpng16|libdeflate|libutf8proc|libz|libbrotli|libharfbuzz|libfribidi'
dynamic=0
[[ -n "$(opened --version)" ]] && dynamic=1

for arguments in "--version" "--help" "title --seed 1" "title --seed 7 --count 3" "settings --seed 1" "render --help"; do
  # shellcheck disable=SC2086
  check "$arguments runs" 0 "$(status_of "$cli" $arguments)"
  # shellcheck disable=SC2086
  loaded=$(opened $arguments | grep -E "^($deferred)" | tr '\n' ' ')
  check "$arguments opens no drawing, PNG, Unicode or shaping library" "" "$loaded"
done

# A Latin logo: FreeType, libpng (the palette), libdeflate (the file) and
# utf8proc (the title's characters) are opened, shaping is not.
libraries=$(opened render --title Glyph --seed 5 --output "$scratch/latin.png" | tr '\n' ' ')
[[ -s "$scratch/latin.png" ]] || fail "render wrote no logo"
check "the logo remembers its title" "Glyph" "$("$cli" info "$scratch/latin.png" | cut -f2)"
if [[ $dynamic == 1 ]]; then
  for library in libfreetype.so libpng16.so libdeflate.so libutf8proc.so; do
    [[ "$libraries" == *"$library"* ]] || fail "render did not open $library: $libraries"
  done
  [[ "$libraries" != *libharfbuzz* && "$libraries" != *libfribidi* ]] \
    || fail "a Latin title opened a shaping library: $libraries"
fi

# The Unicode library's character categories tell a tab from a letter.
message=$("$cli" render --title $'Tab\there' --seed 5 --output "$scratch/tab.png" 2>&1 >/dev/null)
check "a control character in --title is a usage error" 2 "$(status_of "$cli" render --title $'Tab\there' --seed 5 \
  --output "$scratch/tab.png")"
[[ "$message" == *"U+0009 (tab)"* ]] || fail "the control character is not named: $message"
if [[ $dynamic == 1 ]]; then
  check "checking --title opens the Unicode library" "libutf8proc.so.2" \
    "$(opened render --title $'Tab\there' --seed 5 --output "$scratch/tab.png" | grep -o '^libutf8proc[^ ]*')"
fi

# A shaped title still finds HarfBuzz and FriBidi.
check "a Hebrew title renders" 0 "$(status_of "$cli" render --title 'שלום' --seed 5 --output "$scratch/hebrew.png")"
if [[ $dynamic == 1 ]]; then
  libraries=$(opened render --title 'שלום' --seed 5 --output "$scratch/hebrew2.png" | tr '\n' ' ')
  [[ "$libraries" == *libharfbuzz* && "$libraries" == *libfribidi* ]] \
    || fail "a Hebrew title did not open the shaping libraries: $libraries"
fi

finish cli_startup
