# Sourced by the shell test scripts: counting failed checks and reporting
# them. Not a test of its own.
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # name expected actual
  [ "$2" == "$3" ] || fail "$1: expected [$2], got [$3]"
}
status_of() { "$@" >/dev/null 2>&1; echo $?; }
file_count() { find "$1" -type f | wc -l | tr -d ' '; }
# Ends the script: exit status 1 when any check failed.
finish() { # script name
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "$1: all checks passed"
}
