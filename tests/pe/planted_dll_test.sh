#!/usr/bin/env bash
# A DLL named like a system DLL that is no KnownDLL, left beside the setup
# program and the uninstaller, must never load. Wine takes such a DLL from a
# program's folder only when told to prefer native ones, as Windows does.
# Only winmm.dll can show it here: Wine's own user32 imports version.dll and
# zlib1.dll, which Windows' does not, so under Wine those come from beside
# any program whatever it imports (the import-table check covers them).
# Arguments: qxpack, the stub, the uninstaller, the planted DLL, the sample
# package, a scratch folder.
set -u
qxpack=$1 stub=$2 uninstaller=$3 planted=$4 package=$5 work=$6
root=${QX_WINE_ROOT:?QX_WINE_ROOT is not set (scripts/test sets it)}
rm -rf "$work"; mkdir -p "$work/Downloads"
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all
cp -a "$root/template" "$WINEPREFIX"
export WINEDLLOVERRIDES="winmm=n,b"
fails=0
names="winmm"

"$qxpack" embed --stub "$stub" --package "$package" -o "$work/Downloads/setup.exe" >/dev/null \
  || { echo "FAIL embedding the sample package"; exit 1; }
cp "$uninstaller" "$work/Downloads/QXUninstall.exe"
for name in $names; do cp "$planted" "$work/Downloads/$name.dll"; done

# run PROGRAM CAPTION: starts it from the download folder and waits for its
# first window, by which time every DLL it imports has been loaded.
run() {
  local program=$1 caption=$2 window="" pid _
  (cd "$work/Downloads" && exec wine "$program") >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 150); do
    window=$(xdotool search --all --pid "$pid" --name "$caption" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  # The wizard's clock starts with its opening animation.
  sleep 2
  wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1
  if [ -z "$window" ]; then echo "FAIL $program: no window \"$caption\" appeared"; fails=$((fails + 1)); fi
  # The mark takes the name's case from whoever loaded the DLL.
  for name in $names; do
    if ls "$work/Downloads" | grep -qix "$name.dll.loaded"; then
      echo "FAIL $program loaded the planted $name.dll"; fails=$((fails + 1))
    else
      echo "ok   $program left the planted $name.dll alone"
    fi
  done
  rm -f "$work/Downloads/"*.loaded
}

# The wizard's window is titled with the sample's setup name.
run setup.exe '^Sample Glow 1\.0 Setup$'
# Without "Uninstall.conf" beside it the uninstaller says so in a box.
run QXUninstall.exe '^Uninstall$'
echo "$fails failed"
[ "$fails" -eq 0 ]
