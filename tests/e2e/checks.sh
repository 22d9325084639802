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
# beside_field SHOT: the pixels of screenshot SHOT.png (in $shots) between the
# text area and its scroll bar, in the rows of the native destination field
# (window coordinates (410, 106)-(414, 125), the window at $wx, $wy). Only
# the display shows there on every page; a page that left the hidden field's
# pixels behind shows them there.
beside_field() {
  convert "$shots/$1.png" -crop "4x19+$((wx + 410))+$((wy + 106))" +repage -depth 8 txt:- |
    tail -n +2 | sed 's/^[^:]*: *//'
}
