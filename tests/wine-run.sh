#!/usr/bin/env bash
# Runs one cross-built test program under Wine in a fresh 32-bit prefix of its
# own, copied from the template prefix that scripts/test prepares, so that no
# two test programs can see each other's registry or files.
set -u
name=$1; shift
exe=$1; shift
root=${QX_WINE_ROOT:?QX_WINE_ROOT is not set (scripts/test sets it)}
template=$root/template
prefix=$root/run-$name
rm -rf "$prefix"
cp -a "$template" "$prefix"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
export QX_SOURCE_DIR=${QX_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
wine "$exe" "$@"
rc=$?
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
[ "$rc" -eq 0 ] && rm -rf "$prefix"
exit $rc
