#!/usr/bin/env bash
# The default skin's window "Main" under Wine with the display at 100, 150
# and 200 %: drawn at the scale of its monitor, it has the size the
# simulated Windows gives it at that scale, and the screen shows exactly the
# simulated screen's pixels of it (SIM_SHOTS/main-window-sim-DPI.png, which
# the host tests write). Runs in an X server of its own, large enough for the
# window at 200 %.
#   scaled_window_test.sh DEMO_EXE PACKAGE SIM_SHOTS SHOTS_DIR
set -u
if [ -z "${QX_SCALED_SCREEN:-}" ]; then
  QX_SCALED_SCREEN=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -wr" "$0" "$@"
fi
exe=$1 package=$2 simshots=$3 shots=$4
src=$(cd "$(dirname "$0")/../../.." && pwd)
root=${QX_WINE_ROOT:?QX_WINE_ROOT is not set (scripts/test sets it)}
prefix=$root/run-scaled-window
rm -rf "$prefix"
cp -a "$root/template" "$prefix"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
. "$src/scripts/lib/wine_display.sh"
. "$src/scripts/lib/wine_wizard.sh"
mkdir -p "$shots"
out=$prefix/demo.out
fails=0

fail() { echo "FAIL $*"; fails=$((fails + 1)); }
# The demo's lines end in CR LF (the C runtime's text mode).
line() { grep "^$1 " "$out" | tr -d '\r' | tail -n 1; }

at_scale() {  # at_scale DPI: one run of the demo on a display of DPI
  local dpi=$1 sim=$simshots/main-window-sim-$1.png shot=$shots/main-window-wine-$1.png
  local pid win rc="" _ x y w h shown sw sh gw gh differ
  [ -f "$sim" ] || { fail "$dpi DPI: no simulated picture $sim (the host tests write it)"; return; }
  qx_wine_dpi "$dpi" || { fail "$dpi DPI: the prefix's display cannot be set"; return; }
  wine "$exe" --follow-scale "Z:$package" >"$out" 2>&1 &
  pid=$!
  qx_wait_window "$pid" '^Main$' grep -q '^shadow' "$out"
  win=$qx_win
  if [ -z "$win" ]; then
    fail "$dpi DPI: no window \"Main\" appeared"; sed 's/^/  demo: /' "$out"
    wineserver -k >/dev/null 2>&1; return
  fi
  sleep 1
  read -r _ x y w h < <(line window)
  read -r _ shown < <(line dpi)
  [ "$shown" = "$dpi" ] || fail "$dpi DPI: the window is drawn at ${shown:-no} DPI"
  read -r sw sh < <(identify -format '%w %h' "$sim")
  [ "$w $h" = "$sw $sh" ] || fail "$dpi DPI: the window is $w x $h, the simulated one $sw x $sh"
  eval "$(xwininfo -id "$win" | sed -n 's/^ *Width: *\([0-9]*\)/gw=\1/p; s/^ *Height: *\([0-9]*\)/gh=\1/p')"
  [ "${gw:-} ${gh:-}" = "$w $h" ] || fail "$dpi DPI: X shows the window as ${gw:-?} x ${gh:-?}, not $w x $h"
  # import reads the screen as X shows it, outline and all.
  import -window root "$shot"
  differ=$(convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage "$sim" -metric AE -compare \
             -format '%[distortion]' info: 2>&1)
  [ "$differ" = 0 ] || fail "$dpi DPI: $differ pixels of the screen differ from the simulated screen"
  xdotool key --window "$win" Escape
  for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; rc=$?; break; fi
    sleep 0.1
  done
  [ "$rc" = 0 ] || { fail "$dpi DPI: the demo ended with ${rc:-no exit}"; kill "$pid" 2>/dev/null; }
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  [ "$fails" -eq 0 ] && echo "ok   $dpi DPI: $w x $h at ($x, $y), as the simulated screen shows it"
}

[ -f "$package" ] || { echo "FAIL no package $package"; exit 1; }
for dpi in 96 144 192; do at_scale "$dpi"; done
wineserver -k >/dev/null 2>&1
[ "$fails" -eq 0 ] && rm -rf "$prefix"
echo "$fails failed"
[ "$fails" -eq 0 ]
