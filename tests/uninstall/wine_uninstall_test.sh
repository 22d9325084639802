#!/usr/bin/env bash
# The real uninstaller under Wine, in a fresh prefix copied from the template
# that scripts/test prepares.
#
# removal: an installation laid out by make_installation (folders, files,
#   links, "Uninstall.conf" and the registry entry, whose UninstallString is
#   quoted) is removed through the entry's UninstallString, the boxes
#   answered with xdotool: the first process ends with 0, its copy removes
#   the files, the links and their group, the folders and the entry, and a
#   file the test placed beside them stays with its folder.
# link: a directory link in the installation folder that leads to a folder
#   elsewhere, with a record that lists a file through it: the link and
#   everything it leads to survive the removal, and the outcome says why.
# copy: the copy's part started by hand, as the first process starts it, ends
#   with 0 after a complete removal.
# damaged: with a byte of "Uninstall.conf" changed the uninstaller says so,
#   ends with 2 and changes nothing.
# Screenshots of every box go to SHOTS. Needs an X display (scripts/test runs
# the Wine tests inside xvfb-run).
set -u
helper=$1 uninstaller=$2 shots=$3
root=${QX_WINE_ROOT:?QX_WINE_ROOT is not set (scripts/test sets it)}
prefix=$root/run-uninstall
rm -rf "$prefix"
cp -a "$root/template" "$prefix"
# No host menu entries for the links made in the Start menu.
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
mkdir -p "$shots"

fail() { echo "FAIL: $*"; wineserver -k >/dev/null 2>&1; exit 1; }

c=$prefix/drive_c
dest_win='C:\Program Files\Ornimo\Sample Product'
dest="$c/Program Files/Ornimo/Sample Product"
key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Sample Product'
caption='^Uninstall Sample Product$'

# box CAPTION: the id of a box with that caption, waiting for it a bounded
# time; empty when none came. (Wine may give a later box the X window of an
# earlier one, so ids do not tell boxes apart: callers wait until the process
# that showed the earlier box has ended.)
box() {
  local id
  for _ in $(seq 1 150); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.2
  done
}
shot() { sleep 0.5; xwd -root -silent | convert xwd:- "$shots/$1.png" || fail "no screenshot $1"; }
# wait_end PID: its exit code, once it ended.
wait_end() {
  for _ in $(seq 1 150); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      return $?
    fi
    sleep 0.2
  done
  kill "$1" 2>/dev/null
  fail "process $1 did not end"
}

# install [LISTED]: the layout, with LISTED as a further path in its record.
install() {
  wine "$helper" "$dest_win" "$(winepath -w "$uninstaller")" 'C:\package.qxs' "$@" >/dev/null \
    || fail "make_installation failed"
}
# value NAME: the entry's REG_SZ value NAME.
value() {
  wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p'
}
# start_removal: starts the entry's command as the list of installed programs
# would, answers the question with Yes and waits for the first process.
start_removal() {
  command=$(value UninstallString)
  [ "$command" = "\"$dest_win\\QXUninstall.exe\"" ] || fail "UninstallString is $command"
  # The quotes belong to the command line, not to the program's name.
  program=${command#\"}; program=${program%\"}
  wine "$program" >/dev/null 2>&1 &
  first=$!
  question=$(box "$caption")
  [ -n "$question" ] || fail "no question box"
  [ -z "${1:-}" ] || shot "$1"
  # "No" is the default button; Alt+Y presses "Yes".
  xdotool key --window "$question" alt+y
  wait_end "$first"; rc=$?
  [ "$rc" -eq 0 ] || fail "the first process ended with $rc, expected 0"
}

programs=$(ls -d "$c"/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs 2>/dev/null | head -n 1)

# --- removal
install
group="$programs/Sample Product"
for f in Filter.8bf "Read Me.txt" Data/Presets.dat QXUninstall.exe Uninstall.conf; do
  [ -f "$dest/$f" ] || fail "the layout lacks $f"
done
[ -f "$group/Read Me.lnk" ] && [ -f "$group/Filter.lnk" ] || fail "the layout lacks its links in $group"
echo mine > "$c/Program Files/Ornimo/keep.txt"
wine reg query "$key" >/dev/null 2>&1 || fail "no registry entry"
[ "$(value DisplayName)" = "Sample Product (Remove Only)" ] || fail "DisplayName is $(value DisplayName)"
[ "$(value DisplayIcon)" = "\"$dest_win\\QXUninstall.exe\",0" ] || fail "DisplayIcon is $(value DisplayIcon)"

start_removal uninstall-question

outcome=$(box "$caption")
[ -n "$outcome" ] || fail "no outcome box"
shot uninstall-outcome
xdotool key --window "$outcome" Return
timeout 60 wineserver -w || fail "the copy did not end"

for f in Filter.8bf "Read Me.txt" Data/Presets.dat QXUninstall.exe Uninstall.conf; do
  [ ! -e "$dest/$f" ] || fail "$f is still there"
done
[ ! -e "$dest" ] || fail "the installation folder is still there: $(ls -R "$dest")"
[ ! -e "$group" ] || fail "the Start-menu group is still there: $(ls "$group")"
[ "$(cat "$c/Program Files/Ornimo/keep.txt" 2>/dev/null)" = mine ] || fail "the test's own file is gone"
if wine reg query "$key" >/dev/null 2>&1; then fail "the registry entry is still there"; fi
wine reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall' >/dev/null 2>&1 \
  || fail "the list of installed programs itself is gone"
copies=$(ls -d "$c"/users/*/Temp/QXUninstall-* "$c"/users/*/AppData/Local/Temp/QXUninstall-* 2>/dev/null)
pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations \
            2>/dev/null | tr -d '\r' | grep -c 'QXUninstall-' || true)
[ -z "$copies" ] || [ "$pending" -gt 0 ] || fail "the copy stays and no delete is pending: $copies"
echo "ok removal (copy left for the restart: ${copies:-none})"

# --- link
# A Unix symbolic link is what Wine reports as a directory link (a reparse
# point); Wine's own CreateSymbolicLinkA makes none.
mkdir -p "$c/Other"
echo victim > "$c/Other/victim.txt"
install "$dest_win\\Linked\\victim.txt"
ln -s "$c/Other" "$dest/Linked"
start_removal
outcome=$(box "$caption")
[ -n "$outcome" ] || fail "no outcome box after the link"
shot uninstall-link-outcome
xdotool key --window "$outcome" Return
timeout 60 wineserver -w || fail "the copy did not end"
[ -L "$dest/Linked" ] || fail "the link is gone"
[ "$(cat "$c/Other/victim.txt" 2>/dev/null)" = victim ] || fail "the file the link leads to is gone"
[ ! -e "$dest/Filter.8bf" ] && [ ! -e "$dest/Uninstall.conf" ] || fail "the installation was not removed"
[ "$(ls -A "$dest")" = Linked ] || fail "the installation folder holds $(ls -A "$dest")"
if wine reg query "$key" >/dev/null 2>&1; then fail "the registry entry is still there"; fi
rm "$dest/Linked"
rmdir "$dest"
echo "ok link (the link and C:\Other\victim.txt stay)"

# --- copy
install
temp=$(ls -d "$c"/users/*/Temp 2>/dev/null | head -n 1)
[ -n "$temp" ] || fail "no temporary folder"
mkdir -p "$temp/QXUninstall-test"
cp "$uninstaller" "$temp/QXUninstall-test/QXUninstall.exe"
# Process id 0 is no process: the copy has nothing to wait for.
wine "$temp/QXUninstall-test/QXUninstall.exe" --from-temp 0 "$dest_win\QXUninstall.exe" >/dev/null 2>&1 &
copy=$!
outcome=$(box "$caption")
[ -n "$outcome" ] || fail "no outcome box from the copy"
xdotool key --window "$outcome" Return
wait_end "$copy"; rc=$?
[ "$rc" -eq 0 ] || fail "the copy ended with $rc, expected 0"
[ ! -e "$dest" ] || fail "the copy left the installation folder"
[ ! -e "$temp/QXUninstall-test" ] || wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
    /v PendingFileRenameOperations 2>/dev/null | grep -q 'QXUninstall-test' \
  || fail "the copy neither removed itself nor left that to the restart"
echo "ok copy (exit 0)"

# --- damaged
rm -f "$c/Program Files/Ornimo/keep.txt"
install
conf="$dest/Uninstall.conf"
size=$(stat -c %s "$conf")
printf 'X' | dd of="$conf" bs=1 seek=$((size / 2)) conv=notrunc 2>/dev/null
before=$(cd "$c/Program Files" && find . -type f -exec md5sum {} + | sort)
wine "$dest/QXUninstall.exe" >/dev/null 2>&1 &
first=$!
damaged=$(box '^Uninstall$')
[ -n "$damaged" ] || fail "no box for the damaged record"
shot uninstall-damaged
xdotool key --window "$damaged" Return
wait_end "$first"; rc=$?
[ "$rc" -eq 2 ] || fail "the damaged record ended with $rc, expected 2"
after=$(cd "$c/Program Files" && find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "files changed"
wine reg query "$key" >/dev/null 2>&1 || fail "the registry entry went"
echo "ok damaged (exit 2)"

wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
rm -rf "$prefix"
