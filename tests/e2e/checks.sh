# Reporting for the end-to-end tests: one "ok"/"FAIL" line per check, the
# count of failures at the end. Sourced after $work is set.
fails=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fails=$((fails + 1)); }
check() {  # check WHAT COMMAND...
  local what=$1; shift
  if "$@" >"$work/check.out" 2>&1; then ok "$what"; else bad "$what"; sed 's/^/     /' "$work/check.out"; fi
}
# unix PATH: a "C:\..." path of the prefix as a path of this machine.
unix() { local p=${1#[Cc]:\\}; echo "$WINEPREFIX/drive_c/${p//\\//}"; }
# finish: ends the Wine session and the test; the status tells whether all passed.
finish() {
  wineserver -k >/dev/null 2>&1
  echo "$fails failed"
  [ "$fails" -eq 0 ]
  exit
}
