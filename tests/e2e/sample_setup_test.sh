#!/usr/bin/env bash
# The real sample setup program under Wine, driven like a user with xdotool:
# the window appears, the agreement is accepted, the destination proposed is
# the plug-in folder of an image editor registered for the test, the
# installation runs, and Finish ends the program with exit code 0. Then the
# files, "Uninstall.conf" (through qxpack verify and ls) and the Start-menu
# link are checked. A screenshot of each page is saved in SHOTS.
#   sample_setup_test.sh QXPACK STUB SOURCE_DIR WORK_DIR SHOTS
# Needs an X display (scripts/test runs the Wine tests in xvfb-run).
set -u
qxpack=$1 stub=$2 src=$3 work=$4 shots=$5
rm -rf "$work"; mkdir -p "$work" "$shots"
work=$(cd "$work" && pwd) shots=$(cd "$shots" && pwd)
. "$src/scripts/lib/wine_wizard.sh"
qx_wizard_prefix "$work/prefix"

. "$src/tests/e2e/checks.sh"
shot() { qx_wizard_shot "$shots/$1.png"; }
pixel() {  # pixel SHOT X Y: the colour as rrggbb
  convert "$shots/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n 1
}

setup=$work/sample-setup.exe
check "qxpack builds the sample setup" "$qxpack" build "$src/samples/sample/manifest.toml" \
  --stub "$stub" -o "$setup"
[ -f "$setup" ] || finish

# An image editor whose plug-in folder the wizard should propose.
host='C:\Program Files\Adobe\Photoshop 8.0\Plug-Ins'
hostdir="$WINEPREFIX/drive_c/Program Files/Adobe/Photoshop 8.0/Plug-Ins"
mkdir -p "$hostdir"
check "wine reg add registers the host" \
  wine reg add 'HKLM\SOFTWARE\Adobe\Photoshop\8.0\PluginPath' /ve /t REG_SZ /d "$host" /f
dest="$hostdir/Sample Glow"

if ! qx_wizard_start "$setup" "$work/setup.out" "$QX_SAMPLE_TITLE"; then
  bad "the wizard's window appears, titled with the setup name"; finish
fi
ok "the wizard's window appears, titled with the setup name"
wx=$qx_wx wy=$qx_wy
# The opening animation lasts about 4.4 s.
sleep 1.5; shot opening
sleep 4; shot agreement
check "the window is shaped: its corner shows the desktop" test "$(pixel agreement "$wx" "$wy")" = FFFFFF

# Enter accepts the agreement.
qx_wizard_key Return
sleep 1; shot destination
qx_wizard_click $QX_WIZARD_README
sleep 1; shot readme
check "the read-me page keeps no pixel of the hidden destination field" \
  test "$(beside_field readme)" = "$(beside_field agreement)"
qx_wizard_key BackSpace
sleep 0.5

# The run is paced: about five seconds for the sample's few files.
qx_wizard_click $QX_WIZARD_INSTALL
sleep 2; shot installing
qx_wizard_wait_file "$dest/Uninstall.conf"
sleep 1; shot finished
check "the installation writes Uninstall.conf in the proposed plug-in folder" test -f "$dest/Uninstall.conf"

qx_wizard_click $QX_WIZARD_INSTALL
qx_wizard_wait_exit
shot closed
check "Finish ends the program with exit code 0 (got $qx_status)" test "$qx_status" = 0

for f in SampleGlow.8bf ReadMe.txt; do
  check "$f is installed byte for byte" cmp "$src/samples/sample/files/$f" "$dest/$f"
done
check "Presets/Glow.txt is installed byte for byte" \
  cmp "$src/samples/sample/files/Presets/Glow.txt" "$dest/Presets/Glow.txt"
check "qxpack verify accepts Uninstall.conf" "$qxpack" verify "$dest/Uninstall.conf"
"$qxpack" ls "$dest/Uninstall.conf" >"$work/conf.txt" 2>&1
n=0
for f in 'SampleGlow.8bf' 'ReadMe.txt' 'Presets\Glow.txt' 'Uninstall.conf'; do
  value=$("$qxpack" cat "$dest/Uninstall.conf" "File_$n" 2>&1)
  check "Uninstall.conf lists $f as File_$n" test "$value" = "$host\\Sample Glow\\$f"
  n=$((n + 1))
done
check "Uninstall.conf counts four files" grep -q 'TotalFiles  4' "$work/conf.txt"
link=$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Sample Glow/Read Me.lnk' | head -n 1)
check "the Start-menu link exists" test -n "$link"
finish
