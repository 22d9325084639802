#!/usr/bin/env bash
# qxpack looking inside a setup program it built from the real stub: ls,
# cat, verify, extract and preview on the setup work as on its package, and
# the uninstaller is refused unless it is a 32-bit Windows GUI program.
# Arguments: qxpack, the stub, the uninstaller, the source folder, a scratch folder.
set -u
qxpack=$1 stub=$2 uninstaller=$3 src=$4 work=$5
rm -rf "$work"; mkdir -p "$work"; cd "$work" || exit 1
fails=0
check() {  # check WHAT COMMAND...: runs the command, reports
  local what=$1; shift
  if "$@" >check.out 2>&1; then echo "ok   $what"; else echo "FAIL $what"; cat check.out; fails=$((fails + 1)); fi
}

manifest=$src/samples/sample/manifest.toml
check "qxpack builds the sample setup" "$qxpack" build "$manifest" --stub "$stub" --uninstaller "$uninstaller" \
  --no-cache -o setup.exe
check "qxpack builds the sample package" "$qxpack" build "$manifest" --uninstaller "$uninstaller" --no-cache -o package.qxs
check "verify accepts the setup" "$qxpack" verify setup.exe
"$qxpack" ls setup.exe >setup.ls 2>&1
"$qxpack" ls package.qxs >package.ls 2>&1
check "ls of the setup lists its package" cmp setup.ls package.ls
check "cat reads from the setup" test "$("$qxpack" cat setup.exe 'Product>FullProductName')" = "Sample Glow 1.0"
check "extract writes the setup's files" "$qxpack" extract setup.exe out
check "the extracted uninstaller is the one given" cmp "$uninstaller" out/files/QXUninstall.exe
check "preview runs the setup's package" "$qxpack" preview setup.exe -o shots
check "preview wrote pictures" sh -c 'ls shots/*.png | grep -q .'

refused() {  # refused WHAT PROGRAM TEXT: the build fails naming the option and why
  local what=$1 program=$2 text=$3 out status
  out=$("$qxpack" build "$manifest" --stub "$stub" --uninstaller "$program" --no-cache -o refused.exe 2>&1); status=$?
  if [ "$status" -eq 1 ] && [[ "$out" == *"--uninstaller: $program: $text"* ]] && [ ! -e refused.exe ]; then
    echo "ok   $what"
  else
    echo "FAIL $what: status $status, printed: $out"; fails=$((fails + 1))
  fi
}
refused "a Linux program is no uninstaller" /bin/sh "not a Windows program"
printf 'not a program' >notes.txt
refused "a text is no uninstaller" "$work/notes.txt" "not a Windows program"
exit $((fails > 0))
