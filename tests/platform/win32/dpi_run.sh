#!/usr/bin/env bash
# Runs the display-scale test program in a fresh prefix whose display is set
# to DPI: Wine reads the scale when a prefix's first program starts.
set -u
dpi=$1
exe=$2
root=${QX_WINE_ROOT:?QX_WINE_ROOT is not set (scripts/test sets it)}
prefix=$root/run-dpi-$dpi
rm -rf "$prefix"
cp -a "$root/template" "$prefix"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
  /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
QX_EXPECTED_DPI=$dpi wine "$exe"
rc=$?
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
[ "$rc" -eq 0 ] && rm -rf "$prefix"
exit $rc
