#!/usr/bin/env bash
# Runs the display-scale test program in a fresh prefix whose display is set
# to DPI.
set -u
dpi=$1
exe=$2
root=${QX_WINE_ROOT:?QX_WINE_ROOT is not set (scripts/test sets it)}
prefix=$root/run-dpi-$dpi
rm -rf "$prefix"
cp -a "$root/template" "$prefix"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
. "$(dirname "$0")/../../../scripts/lib/wine_display.sh"
qx_wine_dpi "$dpi" || { echo "cannot set the prefix's display to $dpi DPI"; exit 1; }
QX_EXPECTED_DPI=$dpi wine "$exe"
rc=$?
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
[ "$rc" -eq 0 ] && rm -rf "$prefix"
exit $rc
