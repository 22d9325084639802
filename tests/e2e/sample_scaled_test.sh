#!/usr/bin/env bash
# The real sample setup program under Wine with the display at 100, 150 and
# 200 %, each in a prefix of its own: its window has the size the simulated
# Windows gives it at that scale, the screen shows the agreement page pixel
# for pixel as the simulated screen does (SIM_SHOTS/sample-agreement-DPI.png,
# written by the host tests; the blinking cooler left out), and clicks at the
# middles of the buttons' hit shapes at that scale
# (SIM_SHOTS/sample-clicks-DPI.txt) take it through an installation to the
# end. Runs in an X server of its own, large enough for the window at 200 %.
#   sample_scaled_test.sh QXPACK STUB SOURCE_DIR WORK_DIR SHOTS SIM_SHOTS
set -u
if [ -z "${QX_SCALED_SCREEN:-}" ]; then
  QX_SCALED_SCREEN=1 exec xvfb-run -a -s "-screen 0 1600x1200x24 -wr" "$0" "$@"
fi
qxpack=$1 stub=$2 src=$3 work=$4 shots=$5 simshots=$6
. "$src/tests/e2e/checks.sh"
e2e_workspace
. "$src/scripts/lib/wine_display.sh"

setup=$work/sample-setup.exe
check "qxpack builds the sample setup" "$qxpack" build "$src/samples/sample/manifest.toml" \
  --stub "$stub" -o "$setup"
[ -f "$setup" ] || finish

at_scale() {  # at_scale DPI
  local dpi=$1 sim=$simshots/sample-agreement-$1.png clicks=$simshots/sample-clicks-$1.txt
  local sw sh gw="" gh="" x0 y0 x1 y1 differ dest _
  if [ ! -f "$sim" ] || [ ! -f "$clicks" ]; then
    bad "$dpi DPI: the host tests' picture and clicks are there"; return
  fi
  wineserver -k >/dev/null 2>&1
  qx_wizard_prefix "$work/prefix-$dpi"
  check "$dpi DPI: the prefix's display is set" qx_wine_dpi "$dpi"
  # The image editor whose plug-in folder the wizard proposes.
  local host='C:\Program Files\Adobe\Photoshop 8.0\Plug-Ins'
  mkdir -p "$(unix "$host")"
  check "$dpi DPI: wine reg add registers the host" \
    wine reg add 'HKLM\SOFTWARE\Adobe\Photoshop\8.0\PluginPath' /ve /t REG_SZ /d "$host" /f
  dest="$(unix "$host")/Sample Glow"
  if ! qx_wizard_start "$setup" "$work/setup-$dpi.out" "$QX_SAMPLE_TITLE"; then
    bad "$dpi DPI: the wizard's window appears"; return
  fi
  ok "$dpi DPI: the wizard's window appears"
  read -r sw sh < <(identify -format '%w %h' "$sim")
  eval "$(xwininfo -id "$qx_win" | sed -n 's/^ *Width: *\([0-9]*\)/gw=\1/p; s/^ *Height: *\([0-9]*\)/gh=\1/p')"
  check "$dpi DPI: the window is $sw x $sh as on the simulated screen (X: $gw x $gh)" \
    test "$gw $gh" = "$sw $sh"
  # Past the opening animation (about 4.4 s), the pointer off the window.
  xdotool mousemove 0 0
  sleep 5.5
  qx_wizard_shot "$shots/sample-agreement-$dpi.png"
  read -r _ x0 y0 x1 y1 < <(grep '^cooler ' "$clicks")
  differ=$(convert \( "$shots/sample-agreement-$dpi.png" -crop "${sw}x${sh}+${qx_wx}+${qx_wy}" +repage \) \
             \( "$sim" \) -fill black -draw "rectangle $x0,$y0 $((x1 - 1)),$((y1 - 1))" \
             -metric AE -compare -format '%[distortion]' info: 2>&1)
  check "$dpi DPI: the agreement page is the simulated screen's ($differ pixels differ)" test "$differ" = 0
  click() { local _ x y; read -r _ x y < <(grep "^$1 " "$clicks"); qx_wizard_click "$x" "$y"; }
  click agree
  sleep 1
  click install
  qx_wizard_wait_file "$dest/Uninstall.conf"
  sleep 1
  qx_wizard_shot "$shots/sample-finished-$dpi.png"
  check "$dpi DPI: the installation writes Uninstall.conf" test -f "$dest/Uninstall.conf"
  # Finish lies where Install was.
  click install
  qx_wizard_wait_exit
  check "$dpi DPI: Finish ends the program with exit code 0 (got $qx_status)" test "$qx_status" = 0
  check "$dpi DPI: the plug-in is installed byte for byte" \
    cmp "$src/samples/sample/files/SampleGlow.8bf" "$dest/SampleGlow.8bf"
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
}

for dpi in 96 144 192; do at_scale "$dpi"; done
[ "$fails" -eq 0 ] && rm -rf "$work"/prefix-*
finish
