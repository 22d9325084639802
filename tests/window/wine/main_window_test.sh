#!/usr/bin/env bash
# Shows the default skin's window "Main" under Wine and checks it on the
# screen: centred on the work area, shaped by its outline (the desktop shows
# through its transparent corner), no drop shadow (Wine does not compose
# layered windows), and moved by a drag on its caption. Saves screenshots
# before and after the drag. Needs an X display with a white root window
# (scripts/test runs the Wine tests in xvfb-run with -wr) and ImageMagick's
# import.
#   main_window_test.sh DEMO_EXE PACKAGE SHOTS_DIR
set -u
exe=$1 package=$2 shots=$3
root=${QX_WINE_ROOT:?QX_WINE_ROOT is not set (scripts/test sets it)}
prefix=$root/run-main-window
rm -rf "$prefix"
cp -a "$root/template" "$prefix"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
mkdir -p "$shots"
out=$prefix/demo.out
. "$(dirname "$0")/../../../scripts/lib/wine_wizard.sh"

fail() {
  echo "FAIL main window: $*"
  [ -f "$out" ] && sed 's/^/  demo: /' "$out"
  wineserver -k >/dev/null 2>&1
  exit 1
}

[ -f "$package" ] || fail "no package $package (the host build makes it: scripts/test builds it first)"

wine "$exe" "Z:$package" >"$out" 2>&1 &
pid=$!

qx_wait_window "$pid" '^Main$' grep -q '^shadow' "$out" || fail "no window \"Main\" appeared"
win=$qx_win
sleep 1

# The demo's lines end in CR LF (the C runtime's text mode).
line() { grep "^$1 " "$out" | tr -d '\r' | tail -n 1; }
read -r _ wl wt wr wb < <(line work)
read -r _ x y w h < <(line window)
read -r _ shadow < <(line shadow)
[ -n "${x:-}" ] || fail "the demo did not report its window"
ex=$((wl + (wr - w - wl) / 2)) ey=$((wt + (wb - h - wt) / 2))
[ "$x $y" = "$ex $ey" ] || fail "window at ($x, $y), expected centred at ($ex, $ey)"
[ "$shadow" = 0 ] || fail "a drop shadow under Wine"

geometry() {
  xdotool getwindowgeometry "$win" | sed -n 's/ *Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p'
}
read -r gx gy < <(geometry)
[ "$gx $gy" = "$x $y" ] || fail "X sees the window at ($gx, $gy), the demo put it at ($x, $y)"

pixel() {  # pixel SHOT X Y: the colour as rrggbb
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n 1
}
# xwd pastes each window's own picture over the root, shape or not; import
# reads the screen as X shows it.
shoot() { import -window root "$1"; }
shot1=$shots/main-window-wine.png
shoot "$shot1" || fail "no screenshot"
# The outline: the rounded corner and the notch above the fan's bulge on
# the right show the white desktop; the middle and the bulge are the window.
[ "$(pixel "$shot1" "$x" "$y")" = FFFFFF ] || fail "the window's corner is not transparent"
[ "$(pixel "$shot1" $((x + w - 3)) $((y + 100)))" = FFFFFF ] || fail "the outline is not followed"
[ "$(pixel "$shot1" $((x + w - 12)) $((y + 216)))" != FFFFFF ] || fail "the fan's bulge is missing"
[ "$(pixel "$shot1" $((x + w / 2)) $((y + h / 2)))" != FFFFFF ] || fail "the window is not drawn"

# Drag the caption (the middle of the active caption's picture).
cx=$((x + 512)) cy=$((y + 49))
xdotool mousemove "$cx" "$cy"; sleep 0.3
xdotool mousedown 1; sleep 0.3
for step in 1 2 3 4 5; do
  xdotool mousemove $((cx - 30 * step)) $((cy + 12 * step)); sleep 0.1
done
sleep 0.3
xdotool mouseup 1
for _ in $(seq 1 50); do
  grep -q '^moved ' "$out" && break
  sleep 0.1
done
sleep 0.5
read -r nx ny < <(geometry)
[ "$nx $ny" = "$((x - 150)) $((y + 60))" ] ||
  fail "after the drag the window is at ($nx, $ny), expected ($((x - 150)), $((y + 60)))"
shot2=$shots/main-window-wine-dragged.png
shoot "$shot2" || fail "no screenshot after the drag"
[ "$(pixel "$shot2" $((nx + w / 2)) $((ny + h / 2)))" != FFFFFF ] || fail "the moved window is not drawn"

xdotool key --window "$win" Escape
rc=""
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; rc=$?
    break
  fi
  sleep 0.1
done
[ -n "$rc" ] || { kill "$pid" 2>/dev/null; fail "Escape did not close the window"; }
[ "$rc" -eq 0 ] || fail "exit code $rc"
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
rm -rf "$prefix"
echo "ok main window at ($x, $y), dragged to ($nx, $ny); screenshots in $shots"
