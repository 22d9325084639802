#!/usr/bin/env bash
# The real sample setup program under Wine, driven like a user with xdotool:
# the window appears, the agreement is accepted, the destination proposed is
# the plug-in folder of an image editor registered for the test, the
# installation runs, and Finish ends the program with exit code 0. Then the
# files, "Uninstall.conf" (through qxpack verify and ls) and the Start-menu
# link are checked. A screenshot of each page is saved in SHOTS.
#   sample_setup_test.sh QXPACK STUB SOURCE_DIR WORK_DIR SHOTS
# Needs an X display (scripts/test runs the Wine tests in xvfb-run).
set -u
qxpack=$1 stub=$2 src=$3 work=$4 shots=$5
rm -rf "$work"; mkdir -p "$work" "$shots"
work=$(cd "$work" && pwd) shots=$(cd "$shots" && pwd)
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all
if [ -n "${QX_WINE_ROOT:-}" ] && [ -d "$QX_WINE_ROOT/template" ]; then
  cp -a "$QX_WINE_ROOT/template" "$WINEPREFIX"
else
  wineboot -i >/dev/null 2>&1; wineserver -w
fi

fails=0
ok() { echo "ok   $*"; }
bad() { echo "FAIL $*"; fails=$((fails + 1)); }
check() {  # check WHAT COMMAND...
  local what=$1; shift
  if "$@" >"$work/check.out" 2>&1; then ok "$what"; else bad "$what"; sed 's/^/     /' "$work/check.out"; fi
}
# import reads the screen as X shows it (xwd would paste each window's own
# picture over the root, shape or not).
shot() { import -window root "$shots/$1.png"; }
pixel() {  # pixel SHOT X Y: the colour as rrggbb
  convert "$shots/$1.png" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -n 1
}
finish() {
  wineserver -k >/dev/null 2>&1
  echo "$fails failed"
  [ "$fails" -eq 0 ]
  exit
}

setup=$work/sample-setup.exe
check "qxpack builds the sample setup" "$qxpack" build "$src/samples/sample/manifest.toml" \
  --stub "$stub" -o "$setup"
[ -f "$setup" ] || finish

# An image editor whose plug-in folder the wizard should propose.
host='C:\Program Files\Adobe\Photoshop 8.0\Plug-Ins'
hostdir="$WINEPREFIX/drive_c/Program Files/Adobe/Photoshop 8.0/Plug-Ins"
mkdir -p "$hostdir"
check "wine reg add registers the host" \
  wine reg add 'HKLM\SOFTWARE\Adobe\Photoshop\8.0\PluginPath' /ve /t REG_SZ /d "$host" /f
dest="$hostdir/Sample Glow"

wine "$setup" >"$work/setup.out" 2>&1 &
pid=$!

win=""
for _ in $(seq 1 150); do
  win=$(xdotool search --name '^Main$' 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if [ -z "$win" ]; then bad "the wizard's window appears"; finish; fi
ok "the wizard's window appears"
read -r wx wy < <(xdotool getwindowgeometry "$win" | sed -n 's/ *Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p')
# The opening animation lasts about 4.4 s.
sleep 1.5; shot opening
sleep 4; shot agreement
check "the window is shaped: its corner shows the desktop" test "$(pixel agreement "$wx" "$wy")" = FFFFFF

click() {  # click X Y: window coordinates
  xdotool mousemove $((wx + $1)) $((wy + $2)) click 1
}
# Enter accepts the agreement.
xdotool key --window "$win" Return
sleep 1; shot destination

# "Install" (and later "Finish") of the default skin: 84 x 26 at (342, 382).
click 384 395
for _ in $(seq 1 100); do
  [ -f "$dest/Uninstall.conf" ] && break
  sleep 0.2
done
sleep 1; shot finished
check "the installation writes Uninstall.conf in the proposed plug-in folder" test -f "$dest/Uninstall.conf"

click 384 395
status=timeout
for _ in $(seq 1 50); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; break; fi
  sleep 0.2
done
shot closed
check "Finish ends the program with exit code 0 (got $status)" test "$status" = 0

for f in SampleGlow.8bf ReadMe.txt; do
  check "$f is installed byte for byte" cmp "$src/samples/sample/files/$f" "$dest/$f"
done
check "Presets/Glow.txt is installed byte for byte" \
  cmp "$src/samples/sample/files/Presets/Glow.txt" "$dest/Presets/Glow.txt"
check "qxpack verify accepts Uninstall.conf" "$qxpack" verify "$dest/Uninstall.conf"
"$qxpack" ls "$dest/Uninstall.conf" >"$work/conf.txt" 2>&1
n=0
for f in 'SampleGlow.8bf' 'ReadMe.txt' 'Presets\Glow.txt' 'Uninstall.conf'; do
  value=$("$qxpack" cat "$dest/Uninstall.conf" "File_$n" 2>&1)
  check "Uninstall.conf lists $f as File_$n" test "$value" = "$host\\Sample Glow\\$f"
  n=$((n + 1))
done
check "Uninstall.conf counts four files" grep -q 'TotalFiles  4' "$work/conf.txt"
link=$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Sample Glow/Read Me.lnk' | head -n 1)
check "the Start-menu link exists" test -n "$link"
finish
