# Sourced by the shell test scripts: counting failed checks and reporting
# them. Not a test of its own.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # name expected actual
  [ "$2" == "$3" ] || fail "$1: expected [$2], got [$3]"
}
status_of() { "$@" >/dev/null 2>&1; echo $?; }
file_count() { find "$1" -type f | wc -l | tr -d ' '; }
# A working folder like the program's in $1: fonts/ with two DejaVu faces
# (and any further font files given) and the palette sheet of source folder $2.
make_run_folder() { # folder source_dir [font files...]
  local folder="$1" source="$2"
  shift 2
  mkdir -p "$folder/fonts"
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf "$@" \
    "$folder/fonts/"
  cp "$source/colours.png" "$folder/"
}
# Ends the script: exit status 1 when any check failed.
finish() { # script name
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "$1: all checks passed"
}
