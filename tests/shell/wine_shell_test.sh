#!/usr/bin/env bash
# The shell helpers against Wine's real registry and shell, in a fresh prefix
# copied from the template that scripts/test prepares: values are put in with
# "wine reg add", the test program reads them and writes its own, which are
# checked with "wine reg query"; the shortcut it made is then opened through
# Wine's shell, which must start the link's target in the link's folder.
set -u
tests=$1 marker=$2
root=${QX_WINE_ROOT:?QX_WINE_ROOT is not set (scripts/test sets it)}
prefix=$root/run-shell-wine
rm -rf "$prefix"
cp -a "$root/template" "$prefix"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all

fail() { echo "FAIL: $*"; wineserver -k >/dev/null 2>&1; exit 1; }
reg_add() { wine reg add "$@" /f >/dev/null 2>&1 || fail "wine reg add $*"; }
# query KEY VALUE TEXT: the value reads back as TEXT.
query() {
  local out
  out=$(wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r')
  grep -qF -- "$3" <<<"$out" || fail "wine reg query $1 /v $2: expected \"$3\", got: $out"
}

test_key='HKLM\SOFTWARE\QX Wine Test'
reg_add "$test_key" /ve /t REG_SZ /d 'default text'
reg_add "$test_key" /v Text /t REG_SZ /d 'C:\QX Wine\Plug-Ins'
reg_add "$test_key" /v Count /t REG_DWORD /d 7
reg_add "$test_key" /v Expand /t REG_EXPAND_SZ /d '%ProgramFiles%\x'
reg_add "$test_key" /v Blob /t REG_BINARY /d 0102ff
reg_add "$test_key\\Sub A"
reg_add "$test_key\\Sub B"
reg_add 'HKCU\Software\QX Wine Test' /v User /t REG_SZ /d 'user value'
reg_add 'HKLM\SOFTWARE\Adobe\Photoshop\7.0\PluginPath' /ve /t REG_SZ /d 'C:\QX Wine\PS7'
reg_add 'HKLM\SOFTWARE\Adobe\Photoshop\9.0\PluginPath' /ve /t REG_SZ /d 'C:\QX Wine\PS9'
reg_add 'HKLM\SOFTWARE\Adobe\Photoshop\10.0\PluginPath' /ve /t REG_SZ /d 'C:\QX Wine\PS10 missing'
mkdir -p "$WINEPREFIX/drive_c/QX Wine/PS7" "$WINEPREFIX/drive_c/QX Wine/PS9"

target=$(winepath -w "$marker" 2>/dev/null) || fail "winepath"
QX_LINK_TARGET=$target wine "$tests" || fail "the test program failed"

uninstall='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QX Wine Product'
query "$uninstall" DisplayName 'QX Wine Product (Remove Only)'
query "$uninstall" DisplayIcon '"C:\QX Wine\Plug-Ins\QXUninstall.exe",0'
query "$uninstall" UninstallString '"C:\QX Wine\Plug-Ins\QXUninstall.exe"'
query "$test_key\\Written" Value 'written text'

link=$(cat "$WINEPREFIX/drive_c/qx-link-path.txt" 2>/dev/null) || fail "no link path"
wine start /wait "$link" >/dev/null 2>&1
# Opening a link hands the target to a process of its own; it may finish
# after start returns.
marker_file=$WINEPREFIX/drive_c/qx-link-marker.txt
for _ in $(seq 1 100); do
  [ -s "$marker_file" ] && break
  sleep 0.1
done
started=$(tr -d '\r' < "$marker_file" 2>/dev/null) || fail "the shell did not start the link's target"
[ "$started" = 'C:\QX Wine\Work' ] || fail "the target started in \"$started\""

wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
rm -rf "$prefix"
echo "ok: registry read and written, link resolved to $target"
