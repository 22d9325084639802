# Driving the setup wizard under Wine with xdotool, for scripts/demo and the
# end-to-end test. Sourced; needs an X display.
#
# Button middles of the default skin, in window coordinates: "Install" and
# "Finish" share a place, as do "Agree", "ReadMe" and "Back".
QX_WIZARD_INSTALL="384 395"
QX_WIZARD_README="292 395"
QX_WIZARD_CANCEL="98 395"

# qx_wizard_prefix DIR: a fresh 32-bit Wine prefix (copied from the test
# runner's template when there is one) as WINEPREFIX.
qx_wizard_prefix() {
  export WINEPREFIX=$1 WINEARCH=win32 WINEDEBUG=-all
  rm -rf "$WINEPREFIX"
  if [ -n "${QX_WINE_ROOT:-}" ] && [ -d "$QX_WINE_ROOT/template" ]; then
    cp -a "$QX_WINE_ROOT/template" "$WINEPREFIX"
  else
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
}

# The wizard's window is titled with the package's setup name
# ("Product>FullSetupName"), or "Main" when the package names none.
QX_SAMPLE_TITLE='^Sample Glow 1\.0 Setup$'

# qx_wait_window PID TITLE [READY...]: waits up to 30 s, while process PID
# runs, for a window whose title matches the regular expression TITLE and
# for the command READY to succeed; sets qx_win to the window, empty when
# none came.
qx_wait_window() {
  local pid=$1 title=$2 _
  shift 2
  qx_win=""
  for _ in $(seq 1 150); do
    qx_win=$(xdotool search --name "$title" 2>/dev/null | head -n 1)
    [ -n "$qx_win" ] && { [ $# -eq 0 ] || "$@"; } && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  [ -n "$qx_win" ]
}

# qx_wizard_start SETUP LOG TITLE: starts the setup program and waits for its
# window, whose title matches the regular expression TITLE; sets qx_pid,
# qx_win and the window's place qx_wx, qx_wy. False when no window appeared
# within 30 s.
qx_wizard_start() {
  local title=${3:?qx_wizard_start: give the pattern of the window title}
  wine "$1" >"$2" 2>&1 &
  qx_pid=$!
  qx_wait_window "$qx_pid" "$title" || return 1
  read -r qx_wx qx_wy < <(xdotool getwindowgeometry "$qx_win" |
                          sed -n 's/ *Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p')
}

# qx_wizard_click X Y: a click at window coordinates.
qx_wizard_click() { xdotool mousemove $((qx_wx + $1)) $((qx_wy + $2)) click 1 >/dev/null 2>&1; }

qx_wizard_key() { xdotool key --window "$qx_win" "$1" >/dev/null 2>&1; }

# qx_wizard_shot FILE: the screen as X shows it (xwd would paste each
# window's own picture over the root, shape or not).
qx_wizard_shot() { import -window root "$1"; }

# qx_wizard_wait_file FILE: waits up to 20 s for the installation to write it.
qx_wizard_wait_file() {
  local _
  for _ in $(seq 1 100); do
    [ -f "$1" ] && return 0
    sleep 0.2
  done
  return 1
}

# qx_wizard_wait_exit: waits up to 10 s for the program to end; sets
# qx_status to its exit code, or "timeout".
qx_wizard_wait_exit() {
  qx_status=timeout
  local _
  for _ in $(seq 1 50); do
    if ! kill -0 "$qx_pid" 2>/dev/null; then
      wait "$qx_pid"
      qx_status=$?
      return 0
    fi
    sleep 0.2
  done
  return 1
}
