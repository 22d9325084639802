#!/usr/bin/env bash
# The check that scripts/test runs on every shipped Windows program, against
# programs made to break one rule each. Arguments: the checker, then the
# probe programs: linked as the shipped ones are, against zlib1.dll, and
# without ASLR and DEP.
set -u
checker=$1 good=$2 zlib1=$3 unprotected=$4
fails=0
# expect WHAT STATUS EXPECTED PROGRAM...: the checker's status (0 or 1) and
# its whole output, one fault a line.
expect() {
  local what=$1 want=$2 expected=$3 out status; shift 3
  out=$(bash "$checker" "$@" 2>&1); status=$?
  [ "$status" -eq 0 ] || status=1
  if [ "$status" != "$want" ] || [ "$out" != "$expected" ]; then
    echo "FAIL $what: status $status (wanted $want), printed:"; echo "$out"
    echo "wanted:"; echo "$expected"
    fails=$((fails + 1))
  else
    echo "ok   $what"
  fi
}

expect "zlib linked in, system DLLs only" 0 "" "$good"
expect "zlib1.dll imported is named, the system DLLs beside it are not" 1 \
  "$zlib1: imports zlib1.dll, which is not one of Windows' KnownDLLs" "$zlib1"
expect "no ASLR, relocations or DEP is named" 1 \
  "$unprotected: not marked DYNAMIC_BASE (no ASLR)
$unprotected: not marked NX_COMPAT (no DEP)
$unprotected: has no relocation table, so ASLR cannot move it" "$unprotected"
expect "one bad program among good ones fails the check" 1 \
  "$zlib1: imports zlib1.dll, which is not one of Windows' KnownDLLs" "$good" "$zlib1" "$good"
expect "a file that is no program fails it" 1 "$checker: not a Windows program objdump can read" "$checker"
echo "$fails failed"
[ "$fails" -eq 0 ]
