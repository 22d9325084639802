#!/usr/bin/env bash
# The real setup program under Wine, installing onto a small drive that is
# exactly full once the product's files are written: the record cannot be
# written, so the run ends as a failed run (the box "Error writing to file"
# with the path of "Uninstall.conf", then "Setup has been aborted") and
# leaves neither "Uninstall.conf" nor an entry in the list of installed
# programs. The drive is a tmpfs mounted for the test and given to Wine as
# X:; where mounting is not allowed the test is skipped (exit 77).
#   full_drive_test.sh QXPACK STUB UNINSTALLER SOURCE_DIR WORK_DIR SHOTS
# Needs an X display (scripts/test runs the Wine tests in xvfb-run).
set -u
qxpack=$1 stub=$2 uninstaller=$3 src=$4 work=$5 shots=$6
drive=$work/drive
umount "$drive" 2>/dev/null
rm -rf "$work"; mkdir -p "$drive" "$shots"
work=$(cd "$work" && pwd) shots=$(cd "$shots" && pwd) drive=$(cd "$drive" && pwd)

# 512 pages of 4 KiB: the wizard sees 2 MB free, enough for what it needs.
if ! mount -t tmpfs -o size=2m,mode=0755 qx-full-drive "$drive" 2>"$work/mount.out"; then
  echo "SKIP: cannot mount a tmpfs here: $(cat "$work/mount.out")"
  exit 77
fi
trap 'wineserver -k >/dev/null 2>&1; umount "$drive" 2>/dev/null' EXIT

. "$src/scripts/lib/wine_wizard.sh"
qx_wizard_prefix "$work/prefix"
export WINEDLLOVERRIDES=winemenubuilder.exe=d
. "$src/tests/e2e/checks.sh"

# The uninstaller and a filler that takes every page it leaves.
page=4096 pages=512
used=$(( ($(stat -c %s "$uninstaller") + page - 1) / page ))
head -c $(( (pages - used) * page )) /dev/zero >"$work/Filler.dat"
cp "$src/samples/sample/licence.txt" "$src/samples/sample/readme.txt" "$work/"
cat >"$work/manifest.toml" <<TOML
skin = "$src/skins/default"

[product]
FullProductName = "Full Drive Glow"
Id = "full-drive-glow"
FullSetupName = "Full Drive Glow Setup"
DefaultAdditionalFolder = "Full Glow"
DefaultShortcutGroupName = "Full Glow"
Notes = "The drive fills up."
Agreement = "licence.txt"
ReadMe = "readme.txt"

[defaults]
destination = "plugins"
add_icons = false
host_order = ["photoshop"]

[[file]]
source = "Filler.dat"
TOML
setup=$work/full-setup.exe
check "qxpack builds the setup" "$qxpack" build "$work/manifest.toml" --stub "$stub" \
  --uninstaller "$uninstaller" -o "$setup"
[ -f "$setup" ] || finish

ln -s "$drive" "$WINEPREFIX/dosdevices/x:"
mkdir -p "$drive/Plug-Ins"
check "wine reg add registers a host on X:" \
  wine reg add 'HKLM\SOFTWARE\Adobe\Photoshop\8.0\PluginPath' /ve /t REG_SZ /d 'X:\Plug-Ins' /f
wineserver -w
dest=$drive/Plug-Ins/Full\ Glow
key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Full Drive Glow'

if ! qx_wizard_start "$setup" "$work/setup.out" '^Full Drive Glow Setup$'; then bad "the wizard's window appears"; finish; fi
# The opening animation lasts about 4.4 s.
sleep 5.5
qx_wizard_key Return
sleep 1; shot full-drive-destination
qx_wizard_click $QX_WIZARD_INSTALL

error=$(box '^Error!$')
if [ -z "$error" ]; then bad "the run shows an error box"; finish; fi
ok "the run shows an error box"
shot full-drive-error
check "Return closes the error box" press "$error" Return no_box '^Error!$'
sleep 1; shot full-drive-aborted
# Only "Finish" is left; it ends the program with the code of an aborted
# installation.
qx_wizard_click $QX_WIZARD_INSTALL
qx_wizard_wait_exit
check "Finish ends the program with exit code 2 (got $qx_status)" test "$qx_status" = 2

check "the drive is full ($(df -B1 --output=avail "$drive" | tail -n 1) bytes free)" \
  test "$(df -B1 --output=avail "$drive" | tail -n 1 | tr -d ' ')" -lt 4096
check "the files are installed" cmp "$work/Filler.dat" "$dest/Filler.dat"
check "the uninstaller is installed" cmp "$uninstaller" "$dest/QXUninstall.exe"
check "no Uninstall.conf is left" test ! -e "$dest/Uninstall.conf"
check "no part of Uninstall.conf is left" test ! -e "$dest/Uninstall.conf~"
check "no entry in the list of installed programs" bash -c "! wine reg query '$key'"
finish
