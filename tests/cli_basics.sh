#!/usr/bin/env bash
# glyphmint-cli's help, version, title and settings subcommands, and its
# handling of bad arguments, through the real binary.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/script_checks.sh"
cli="$1"


check "help exits 0" 0 "$(status_of "$cli" --help)"
check "version" "glyphmint-cli" "$("$cli" --version | cut -d' ' -f1)"
check "no subcommand is a usage error" 2 "$(status_of "$cli")"
check "unknown subcommand" 2 "$(status_of "$cli" paint)"

check "title for a reading" "Clothing of the Piece" "$("$cli" title --seed 26)"
check "titles for N, N+1, N+2" "$(printf 'The Women Learns Spectacularly\nThe Creeping of Watch\nThe Hitting Day')" \
  "$("$cli" title --seed 0 --count 3)"
check "count wraps the reading" "$(printf 'The Women Learns Spectacularly\nThe Women Learns Spectacularly')" \
  "$("$cli" title --seed 4294967295 --count 2 | head -n 1; "$cli" title --seed 0)"
check "title without a seed prints one line" 1 "$("$cli" title | wc -l)"

check "settings for a reading" "0.1.3905.23.1679707.2577073.9028376.101001101001011111011" \
  "$("$cli" settings --seed 12345)"
check "settings for reading 0" "1.4.1614.6.2213644.7882476.9766888.011011111100010110000" \
  "$("$cli" settings --seed 0)"
if ! "$cli" settings | grep -Eq '^-?[0-9]+(\.-?[0-9]+){6}\.[01]{21}$'; then
  fail "settings without a seed is not a settings code"
fi

for bad in -1 4294967296 abc 12x "" " 5"; do
  check "title --seed '$bad'" 2 "$(status_of "$cli" title --seed "$bad")"
  check "settings --seed '$bad'" 2 "$(status_of "$cli" settings --seed "$bad")"
done
check "count 0" 2 "$(status_of "$cli" title --seed 1 --count 0)"
check "count not a number" 2 "$(status_of "$cli" title --seed 1 --count many)"
message=$("$cli" title --seed -1 2>&1 >/dev/null)
case "$message" in
  *"--seed"*"unsigned 32-bit"*) ;;
  *) fail "bad seed message does not explain: $message" ;;
esac

finish cli_basics
