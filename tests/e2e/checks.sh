# Reporting for the end-to-end tests: one "ok"/"FAIL" line per check, the
# count of failures at the end. Sourced after $work is set.
fails=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fails=$((fails + 1)); }
check() {  # check WHAT COMMAND...
  local what=$1; shift
  if "$@" >"$work/check.out" 2>&1; then ok "$what"; else bad "$what"; sed 's/^/     /' "$work/check.out"; fi
}
# finish: ends the Wine session and the test; the status tells whether all passed.
finish() {
  wineserver -k >/dev/null 2>&1
  echo "$fails failed"
  [ "$fails" -eq 0 ]
  exit
}
