#!/usr/bin/env bash
# The 32-bit installer code on 64-bit Windows: a fresh 64-bit Wine prefix (the
# only one of the tests; all others are 32-bit), hosts registered in both
# registry views with "wine reg add /reg:64" and "/reg:32", the test program
# run under WOW64, and the uninstall entry it wrote read back with
# "wine reg query" from the 32-bit view, where a 32-bit program's entry lives.
set -u
tests=$1
root=${QX_WINE_ROOT:?QX_WINE_ROOT is not set (scripts/test sets it)}
prefix=$root/run-wow64
rm -rf "$prefix"
mkdir -p "$root"
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all

fail() { echo "FAIL: $*"; wineserver -k >/dev/null 2>&1; exit 1; }
wineboot -i >/dev/null 2>&1
wineserver -w
grep -q '^#arch=win64' "$prefix/system.reg" 2>/dev/null || fail "no 64-bit prefix (is wine64 installed?)"

reg_add() { wine reg add "$@" /f >/dev/null 2>&1 || fail "wine reg add $*"; }
# query KEY VALUE TYPE DATA: the 32-bit view holds the value with that type and data.
query() {
  local out
  out=$(wine reg query "$1" /v "$2" /reg:32 2>/dev/null | tr -d '\r')
  grep -qE -- "^ +$2 +$3 +$4\$" <<<"$out" || fail "wine reg query $1 /v $2: expected $3 $4, got: $out"
}

ps='HKLM\SOFTWARE\Adobe\Photoshop'
pse='HKLM\SOFTWARE\Adobe\Photoshop Elements'
reg_add "$ps\\25.0\\PluginPath" /ve /t REG_SZ /d 'C:\Program Files\Adobe\Photoshop 2024\Plug-ins' /reg:64
reg_add "$ps\\7.0\\PluginPath" /ve /t REG_SZ /d 'C:\QX Wine\PS7' /reg:32
reg_add "$pse\\5.0\\PluginPath" /ve /t REG_SZ /d 'C:\QX Wine\PSE5' /reg:32
reg_add "$pse\\22.0\\PluginPath" /ve /t REG_SZ /d 'C:\QX Wine\PSE22 missing' /reg:64
mkdir -p "$prefix/drive_c/Program Files/Adobe/Photoshop 2024/Plug-ins" \
         "$prefix/drive_c/QX Wine/PS7" "$prefix/drive_c/QX Wine/PSE5"

wine "$tests" || fail "the test program failed"

entry='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\QX Wow64 Product'
query "$entry" DisplayName REG_SZ 'QX Wow64 Product \(Remove Only\)'
query "$entry" UninstallString REG_SZ '"C:\\QX Wine\\Plug-Ins\\QXUninstall\.exe"'
query "$entry" DisplayVersion REG_SZ '2\.1\.0'
query "$entry" Publisher REG_SZ 'Ornimo Software'
query "$entry" InstallLocation REG_SZ 'C:\\QX Wine\\Plug-Ins\\'
query "$entry" EstimatedSize REG_DWORD 0x3
query "$entry" NoModify REG_DWORD 0x1
query "$entry" NoRepair REG_DWORD 0x1
wine reg query "$entry" /reg:64 >/dev/null 2>&1 && fail "the entry is in the 64-bit view too"

wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
rm -rf "$prefix"
echo "ok: hosts found in both views, uninstall entry complete"
