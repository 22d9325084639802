# Reporting for the end-to-end tests: one "ok"/"FAIL" line per check, the
# count of failures at the end. Sourced after $work is set.
fails=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fails=$((fails + 1)); }
check() {  # check WHAT COMMAND...
  local what=$1; shift
  if "$@" >"$work/check.out" 2>&1; then ok "$what"; else bad "$what"; sed 's/^/     /' "$work/check.out"; fi
}
# e2e_workspace: WORK made anew with its own Wine prefix and SHOTS made, both
# taken as absolute paths; the wizard helpers are loaded.
e2e_workspace() {
  rm -rf "$work"; mkdir -p "$work" "$shots"
  work=$(cd "$work" && pwd) shots=$(cd "$shots" && pwd)
  . "$src/scripts/lib/wine_wizard.sh"
  qx_wizard_prefix "$work/prefix"
  # No host menu entries for the links made in the Start menu.
  export WINEDLLOVERRIDES=winemenubuilder.exe=d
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

# Message boxes of the Windows programs, found by caption and answered with
# keys.
# box CAPTION: the id of a window with that caption, polled for up to 30 s;
# empty when none came. Wine may give a later box the X window of an earlier
# one, so a caller waits for the process of one box to end before it looks
# for the next.
box() {
  local id _
  for _ in $(seq 1 150); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
}
# press ID KEY DONE...: KEY for box ID, again every half second until the
# command DONE succeeds, for up to 15 s. The pointer goes over the box first:
# without a window manager the keyboard belongs to the window under the
# pointer, and the wizard's clicks left it elsewhere.
press() {
  local id=$1 key=$2 X=0 Y=0 WIDTH=0 HEIGHT=0 SCREEN WINDOW _; shift 2
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  for _ in $(seq 1 30); do
    xdotool key --window "$id" "$key" 2>/dev/null
    sleep 0.5
    "$@" && return 0
  done
  return 1
}
ended() { ! kill -0 "$1" 2>/dev/null; }
no_box() { [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }

# The following need $shots and, for unix, WINEPREFIX.
# The box is found as soon as X maps it; its text is painted a moment later.
shot() { sleep 0.5; qx_wizard_shot "$shots/$1.png"; }
# unix PATH: a "C:\..." path of the prefix as a path of this machine.
unix() { local p=${1#[Cc]:\\}; echo "$WINEPREFIX/drive_c/${p//\\//}"; }

# remove_through_list KEY CAPTION SHOT: removes the product of the entry KEY
# as Wine's list of installed programs does (`wine uninstaller --remove`):
# "Yes" to the uninstaller's question (a box titled CAPTION), Return to its
# outcome, with screenshots SHOT-question and SHOT-outcome; each step is a
# check, and the test ends when one that the next needs fails.
remove_through_list() {
  local key=$1 caption=$2 name=$3 first question outcome rc=timeout
  wine uninstaller --remove "$key" >"$work/uninstall.out" 2>&1 &
  first=$!
  question=$(box "$caption")
  if [ -z "$question" ]; then bad "the uninstaller asks its question"; finish; fi
  ok "the uninstaller asks its question"
  shot "$name-question"
  # "No" is the default button; Alt+Y presses "Yes".
  press "$question" alt+y ended "$first" && { wait "$first"; rc=$?; }
  check "the list's command ends with 0 once the uninstaller's copy is started (got $rc)" test "$rc" = 0
  [ "$rc" = timeout ] && finish
  outcome=$(box "$caption")
  if [ -z "$outcome" ]; then bad "the copy shows its outcome"; finish; fi
  ok "the copy shows its outcome"
  shot "$name-outcome"
  check "Return closes the outcome box" press "$outcome" Return no_box "$caption"
  check "the copy ends" timeout 60 wineserver -w
}
