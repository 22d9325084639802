#!/usr/bin/env bash
# The real setup program on 64-bit Windows (a fresh 64-bit Wine prefix): an
# image editor registered only in the 64-bit registry view with
# "wine reg add /reg:64" is proposed, the installation lands in its plug-in
# folder, and the uninstall entry holds every value, read back with
# "wine reg query" from the 32-bit view, where the 32-bit setup writes it.
#   setup_wow64_test.sh QXPACK STUB UNINSTALLER SOURCE_DIR WORK_DIR SHOTS
# Needs an X display (scripts/test runs the Wine tests in xvfb-run).
set -u
qxpack=$1 stub=$2 uninstaller=$3 src=$4 work=$5 shots=$6
rm -rf "$work"; mkdir -p "$work" "$shots"
work=$(cd "$work" && pwd) shots=$(cd "$shots" && pwd)
. "$src/scripts/lib/wine_wizard.sh"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all

fail() { echo "FAIL: $*"; wineserver -k >/dev/null 2>&1; exit 1; }
wineboot -i >/dev/null 2>&1
wineserver -w
grep -q '^#arch=win64' "$WINEPREFIX/system.reg" 2>/dev/null || fail "no 64-bit prefix (is wine64 installed?)"

cat >"$work/manifest.toml" <<TOML
skin = "$src/skins/default"

[product]
FullProductName = "QX Wow64 Glow"
Id = "qx-wow64-glow"
DefaultAdditionalFolder = "QX Wow64 Glow"
Agreement = "$src/samples/sample/licence.txt"
Version = "2.1.0"
Publisher = "Ornimo Software"

[defaults]
destination = "plugins"
add_icons = false

[[file]]
source = "$src/samples/sample/files/SampleGlow.8bf"
TOML
setup=$work/wow64-setup.exe
"$qxpack" build "$work/manifest.toml" --stub "$stub" --uninstaller "$uninstaller" -o "$setup" ||
  fail "qxpack build"

host='C:\Program Files\Adobe\Photoshop 2024\Plug-ins'
hostdir="$WINEPREFIX/drive_c/Program Files/Adobe/Photoshop 2024/Plug-ins"
mkdir -p "$hostdir"
wine reg add 'HKLM\SOFTWARE\Adobe\Photoshop\25.0\PluginPath' /ve /t REG_SZ /d "$host" /reg:64 /f \
  >/dev/null 2>&1 || fail "wine reg add"
dest="$hostdir/QX Wow64 Glow"

# The manifest names no setup, so the window keeps its resource name as title.
qx_wizard_start "$setup" "$work/setup.out" '^Main$' || fail "the wizard's window did not appear"
# The opening animation lasts about 4.4 s; Enter accepts the agreement.
sleep 5.5
qx_wizard_key Return
sleep 1; qx_wizard_shot "$shots/wow64-destination.png"
qx_wizard_click $QX_WIZARD_INSTALL
qx_wizard_wait_file "$dest/Uninstall.conf" ||
  fail "nothing was installed in the 64-bit host's plug-in folder (see $shots/wow64-destination.png)"
sleep 1
qx_wizard_click $QX_WIZARD_INSTALL
qx_wizard_wait_exit
[ "$qx_status" = 0 ] || fail "Finish ended the program with $qx_status"
cmp "$src/samples/sample/files/SampleGlow.8bf" "$dest/SampleGlow.8bf" || fail "the filter differs"

# query VALUE TYPE DATA (an extended regular expression)
entry='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QX Wow64 Glow'
query() {
  local out
  out=$(wine reg query "$entry" /v "$1" /reg:32 2>/dev/null | tr -d '\r')
  grep -qE -- "^ +$1 +$2 +$3\$" <<<"$out" || fail "wine reg query /v $1: expected $2 $3, got: $out"
}
folder='C:\\Program Files\\Adobe\\Photoshop 2024\\Plug-ins\\QX Wow64 Glow\\'
kilobytes=$(( ($(stat -c %s "$src/samples/sample/files/SampleGlow.8bf") + $(stat -c %s "$uninstaller") + 1023) / 1024 ))
query DisplayName REG_SZ 'QX Wow64 Glow \(Remove Only\)'
query UninstallString REG_SZ "\"${folder}QXUninstall\\.exe\""
query DisplayVersion REG_SZ '2\.1\.0'
query Publisher REG_SZ 'Ornimo Software'
query InstallLocation REG_SZ "$folder"
query EstimatedSize REG_DWORD "$(printf '0x%x' "$kilobytes")"
query NoModify REG_DWORD 0x1
query NoRepair REG_DWORD 0x1

wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
rm -rf "$WINEPREFIX"
echo "ok: the 64-bit host's folder proposed and installed into, uninstall entry complete"
