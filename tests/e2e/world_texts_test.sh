#!/usr/bin/env bash
# A product whose texts use the whole of Windows-1252 (tests/e2e/data/world:
# a licence of one 600-character line, German notes, a setup name with "é",
# "Ü" and "©") in the real setup program under Wine: its window is titled
# with the setup name, and the agreement, destination and read-me pages are
# saved in SHOTS for a look (every character, every word, nothing cut at an
# edge, the destination field showing the end of the path). The read-me page
# keeps no pixel of the hidden destination field.
#   world_texts_test.sh QXPACK STUB SOURCE_DIR WORK_DIR SHOTS
# Needs an X display (scripts/test runs the Wine tests in xvfb-run).
set -u
qxpack=$1 stub=$2 src=$3 work=$4 shots=$5
rm -rf "$work"; mkdir -p "$work" "$shots"
work=$(cd "$work" && pwd) shots=$(cd "$shots" && pwd)
. "$src/scripts/lib/wine_wizard.sh"
qx_wizard_prefix "$work/prefix"

. "$src/tests/e2e/checks.sh"
shot() { qx_wizard_shot "$shots/$1.png"; }

setup=$work/world-setup.exe
check "qxpack builds the setup" "$qxpack" build "$src/tests/e2e/data/world/manifest.toml" \
  --stub "$stub" -o "$setup"
[ -f "$setup" ] || finish

host='C:\Program Files\Adobe\Photoshop 8.0\Plug-Ins'
mkdir -p "$WINEPREFIX/drive_c/Program Files/Adobe/Photoshop 8.0/Plug-Ins"
check "wine reg add registers the host" \
  wine reg add 'HKLM\SOFTWARE\Adobe\Photoshop\8.0\PluginPath' /ve /t REG_SZ /d "$host" /f

# "Café Über Glow © 2026 – Setup": the pattern leaves the letters beyond
# ASCII to whatever encoding the X server reports them in.
if ! qx_wizard_start "$setup" "$work/setup.out" '^Caf.* Glow .* 2026 .* Setup$'; then
  bad "the window appears, titled with the setup name"; finish
fi
ok "the window appears, titled with the setup name"
wx=$qx_wx wy=$qx_wy
sleep 5.5; shot world-agreement
qx_wizard_key Return
sleep 1; shot world-destination
qx_wizard_click $QX_WIZARD_README
sleep 1; shot world-readme
check "the read-me page keeps no pixel of the hidden destination field" \
  test "$(beside_field world-readme)" = "$(beside_field world-agreement)"

qx_wizard_key Escape
qx_wizard_wait_exit
check "Escape ends the program with exit code 1, cancelled (got $qx_status)" test "$qx_status" = 1
finish
