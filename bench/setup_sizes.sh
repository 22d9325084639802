#!/usr/bin/env bash
# The size of what a vendor ships, beside NSIS 3.08 (makensis, Debian package
# nsis) built here in the same run: the bare setup stub against NSIS's empty
# zlib installer, the sample setup against an NSIS installer of the same
# three files, and the uninstaller. Needs both build trees (scripts/test
# builds them); QX_STUB, QX_UNINSTALLER and QX_QXPACK name other programs.
# Sizes in KB of 1000 bytes.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
stub=${QX_STUB:-$top/build/win32/installer/setup-stub.exe}
uninstaller=${QX_UNINSTALLER:-$top/build/win32/uninstall/QXUninstall.exe}
qxpack=${QX_QXPACK:-$top/build/host/tools/qxpack/qxpack}
for f in "$stub" "$uninstaller" "$qxpack"; do
  [ -e "$f" ] || { echo "missing $f (build both trees first: scripts/test)"; exit 1; }
done
command -v makensis >/dev/null || { echo "makensis is not installed (Debian package nsis)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample=$top/samples/sample

"$qxpack" build "$sample/manifest.toml" --stub "$stub" -o "$work/sample-setup.exe" >/dev/null \
  || { echo "qxpack build --stub failed"; exit 1; }
cat > "$work/empty.nsi" <<NSI
SetCompressor zlib
OutFile "$work/nsis-empty.exe"
Section
SectionEnd
NSI
# The sample's pages and files as NSIS has them: licence, folder, files.
cat > "$work/sample.nsi" <<NSI
SetCompressor /SOLID zlib
Name "Sample Glow 1.0"
OutFile "$work/nsis-sample.exe"
InstallDir "\$PROGRAMFILES\\Sample Glow"
RequestExecutionLevel admin
LicenseData "$sample/licence.txt"
Page license
Page directory
Page instfiles
Section
  SetOutPath "\$INSTDIR"
  File "$sample/files/SampleGlow.8bf"
  File "$sample/files/ReadMe.txt"
  SetOutPath "\$INSTDIR\\Presets"
  File "$sample/files/Presets/Glow.txt"
SectionEnd
NSI
for script in empty sample; do
  makensis -V1 "$work/$script.nsi" >/dev/null || { echo "makensis failed on $script.nsi"; exit 1; }
done

size() { stat -c %s "$1"; }
row() {  # row NAME FILE REFERENCE-NAME REFERENCE-FILE
  local bytes ref
  bytes=$(size "$2")
  if [ -n "$4" ]; then
    ref=$(size "$4")
    awk -v n="$1" -v b="$bytes" -v rn="$3" -v r="$ref" \
      'BEGIN { printf "%-34s %9d B %8.1f KB   %5.2f x %s (%d B)\n", n, b, b / 1000, b / r, rn, r }'
  else
    awk -v n="$1" -v b="$bytes" 'BEGIN { printf "%-34s %9d B %8.1f KB\n", n, b, b / 1000 }'
  fi
}

echo "Setup program sizes, NSIS $(makensis -VERSION) beside"
row "NSIS empty zlib installer" "$work/nsis-empty.exe" "" ""
row "NSIS installer of the sample" "$work/nsis-sample.exe" "" ""
row "setup-stub.exe" "$stub" "NSIS empty installer" "$work/nsis-empty.exe"
row "sample-setup.exe (qxpack --stub)" "$work/sample-setup.exe" "NSIS installer of the sample" \
  "$work/nsis-sample.exe"
row "QXUninstall.exe" "$uninstaller" "NSIS empty installer" "$work/nsis-empty.exe"
stubBytes=$(size "$stub")
goal=200000
if [ "$stubBytes" -le "$goal" ]; then verdict="met"; else verdict="missed"; fi
echo "goal setup-stub.exe <= 200 KB ($goal B): $verdict"
if bash "$top/scripts/lib/check_windows_program.sh" "$stub" "$uninstaller" >"$work/check.txt"; then
  echo "self-contained: both programs import only Windows' KnownDLLs"
else
  echo "not self-contained:"; cat "$work/check.txt"
fi
