#!/usr/bin/env bash
# check_windows_program.sh PROGRAM...: what every Windows program that ships
# must be, read from its headers (i686-w64-mingw32-objdump -p):
# - it imports only Windows' KnownDLLs. The loader takes any other DLL from
#   the program's own folder first, and the setup runs as administrator from
#   a download folder; a DLL no Windows has (zlib1.dll) ends it before its
#   first window. The list is the KnownDLLs that every Windows from Vista to
#   11 has; version.dll, winmm.dll and comctl32.dll are not among them.
# - ASLR and DEP stay on: DYNAMIC_BASE with a relocation table to move the
#   image by, and NX_COMPAT.
# Prints one line per fault and exits non-zero when there is any.
set -u
objdump=${QX_OBJDUMP:-i686-w64-mingw32-objdump}
known=" advapi32 comdlg32 gdi32 imagehlp imm32 kernel32 msctf msvcrt normaliz nsi ole32 oleaut32 \
rpcrt4 setupapi shell32 shlwapi user32 wldap32 ws2_32 "

faults=0
fault() { echo "$1: $2"; faults=$((faults + 1)); }

for program in "$@"; do
  if ! headers=$("$objdump" -p "$program" 2>&1); then
    fault "$program" "not a Windows program objdump can read"
    continue
  fi
  # Every import table, the delay-loaded one included, names its DLLs so.
  while read -r dll; do
    base=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
    base=${base%.dll}
    [[ "$known" == *" $base "* ]] || fault "$program" "imports $dll, which is not one of Windows' KnownDLLs"
  done < <(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$headers" | tr -d '\r')
  grep -q '^[[:space:]]*DYNAMIC_BASE$' <<<"$headers" || fault "$program" "not marked DYNAMIC_BASE (no ASLR)"
  grep -q '^[[:space:]]*NX_COMPAT$' <<<"$headers" || fault "$program" "not marked NX_COMPAT (no DEP)"
  grep -qE '^Entry 5 [0-9a-f]+ 0*[1-9a-f][0-9a-f]* Base Relocation' <<<"$headers" \
    || fault "$program" "has no relocation table, so ASLR cannot move it"
done
[ "$faults" -eq 0 ]
