#!/usr/bin/env bash
# The real sample setup program unattended, as deployment tools start it:
#   - /S onto destinations that fail (a folder below a file; a file in the
#     way of a sub-folder after some files were written, where the wizard
#     would ask Abort, Retry or Ignore): exit code 2, a log
#     that says why, no entry in the list of installed programs and no
#     "Uninstall.conf";
#   - /S with a damaged package: exit code 255 (-1) and no window;
#   - /S /D=C:\Silent Place\Sample: no window while it runs, exit code 0,
#     the files byte for byte, "Uninstall.conf", the entry with its
#     "QuietUninstallString" and a log that names every file;
#   - that "QuietUninstallString" run the way Windows runs it: exit code 0,
#     no window, and everything the installation made is gone;
#   - the wizard's paced run of the same package (its window is seen by the
#     same watch that sees none above), Finish ending with 0, and a wizard
#     cancelled on its destination page ending with 1.
# The silent run's time is printed beside the paced run's.
#   sample_silent_test.sh QXPACK STUB UNINSTALLER SOURCE_DIR WORK_DIR SHOTS
# Needs an X display (scripts/test runs the Wine tests in xvfb-run).
set -u
qxpack=$1 stub=$2 uninstaller=$3 src=$4 work=$5 shots=$6
. "$src/tests/e2e/checks.sh"
e2e_workspace

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# watch PID OUT: until PID ends (60 s at the most), the ids of PID's
# visible windows, polled every 0.1 s, go to OUT. Run in the background.
watch() {
  local pid=$1 out=$2 _
  : >"$out"
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    xdotool search --all --pid "$pid" --onlyvisible --name '.' >>"$out" 2>/dev/null
    sleep 0.1
  done
}
# run_silent OUT ARGS...: runs the setup with ARGS while watching for its
# windows (their ids go to OUT); sets rc and took (milliseconds).
run_silent() {
  local out=$1 start; shift
  start=$(now_ms)
  wine "$setup" "$@" >"$work/wine.out" 2>&1 &
  local pid=$!
  watch "$pid" "$out" &
  local watcher=$!
  wait "$pid"; rc=$?
  took=$(($(now_ms) - start))
  wait "$watcher"
}
# log_has FILE LINE: the log (CRLF lines, continuations indented) holds
# LINE as a whole line.
log_has() { tr -d '\r' <"$1" | sed 's/^ *//' | grep -qxF -- "$2"; }
key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Sample Glow 1.0'
reg_value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p'; }
no_entry() { ! wine reg query "$key" >/dev/null 2>&1; }

setup=$work/sample-setup.exe
check "qxpack builds the sample setup with the uninstaller" "$qxpack" build \
  "$src/samples/sample/manifest.toml" --stub "$stub" --uninstaller "$uninstaller" -o "$setup"
[ -f "$setup" ] || finish
# A wineserver started by wine reg outside the display would keep its
# desktop without one.
wineserver -w

# --- destinations that fail
run_silent "$work/windows-fail1.txt" /S '/LOG=C:\fail1.log' '/D=C:\windows\win.ini\Sample'
check "/S below a file ends with 2 (got $rc)" test "$rc" = 2
check "its log says why" log_has "$(unix 'C:\fail1.log')" \
  'Error creating folder "C:\windows\win.ini\Sample\"'
check "its log ends with the exit code" log_has "$(unix 'C:\fail1.log')" 'Exit code 2 (failed)'
check "no window appears" test ! -s "$work/windows-fail1.txt"

blocked='C:\Blocked Place\Sample'
mkdir -p "$(unix "$blocked")"
echo "not a folder" >"$(unix "$blocked\\Presets")"
run_silent "$work/windows-fail2.txt" /S '/LOG=C:\fail2.log' "/D=$blocked"
check "/S with a file in the way of a sub-folder ends with 2 (got $rc)" test "$rc" = 2
check "its log names the files written before" log_has "$(unix 'C:\fail2.log')" \
  "Wrote $blocked\\ReadMe.txt ($(stat -c %s "$src/samples/sample/files/ReadMe.txt") bytes)"
# The wizard would ask Abort, Retry or Ignore here; a silent run aborts.
check "its log says why it stopped" log_has "$(unix 'C:\fail2.log')" \
  "File \"$blocked\\Presets\\Glow.txt\" cannot be created."
check "and that it aborted" log_has "$(unix 'C:\fail2.log')" 'Setup has been aborted'
check "no Uninstall.conf claims the incomplete installation" test ! -e "$(unix "$blocked\\Uninstall.conf")"
check "no entry in the list of installed programs" no_entry
check "no window appears" test ! -s "$work/windows-fail2.txt"

# --- a damaged package: one byte of the package inside the program flipped
damaged=$work/damaged-setup.exe
cp "$setup" "$damaged"
# The last magic is the package's tail (the program's own code holds the
# magic too, and the deployed files are packed); a byte well before it is
# one the digest covers.
at=$(grep -obUa 'QXGWSv4' "$damaged" | tail -n 1 | cut -d: -f1)
at=$((at - 1000))
byte=$(od -An -tu1 -j "$at" -N 1 "$damaged" | tr -d ' ')
printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$damaged" bs=1 seek="$at" conv=notrunc 2>/dev/null
setup_saved=$setup setup=$damaged
run_silent "$work/windows-damaged.txt" /S '/LOG=C:\damaged.log'
setup=$setup_saved
check "/S with a damaged package ends with 255 (got $rc)" test "$rc" = 255
check "no window or box appears" test ! -s "$work/windows-damaged.txt"
check "its log says the package is damaged" grep -q 'The package is damaged or incomplete' \
  "$(unix 'C:\damaged.log')"

# --- the silent installation. /D= is typed as it stands: blanks, no quotes.
dest_win='C:\Silent Place\Sample'
dest=$(unix "$dest_win")
log_win='C:\silent.log'
log=$(unix "$log_win")
run_silent "$work/windows-silent.txt" "/LOG=$log_win" /S '/D=C:\Silent' 'Place\Sample'
silent_ms=$took
check "/S /D= ends with 0 (got $rc)" test "$rc" = 0
check "no window appears during the silent run" test ! -s "$work/windows-silent.txt"
for f in SampleGlow.8bf ReadMe.txt Presets/Glow.txt; do
  check "$f is installed byte for byte" cmp "$src/samples/sample/files/$f" "$dest/$f"
done
check "QXUninstall.exe is installed byte for byte" cmp "$uninstaller" "$dest/QXUninstall.exe"
check "qxpack verify accepts Uninstall.conf" "$qxpack" verify "$dest/Uninstall.conf"
quiet=$(reg_value QuietUninstallString)
check "the entry's QuietUninstallString is the quoted uninstaller and /S ($quiet)" \
  test "$quiet" = "\"$dest_win\\QXUninstall.exe\" /S"
total=$("$qxpack" cat "$dest/Uninstall.conf" TotalFiles 2>/dev/null)
[[ $total =~ ^[0-9]+$ ]] || total=0
check "Uninstall.conf lists five files (got $total)" test "$total" = 5
listed=()
for n in $(seq 0 $((total - 1))); do
  listed+=("$("$qxpack" cat "$dest/Uninstall.conf" "File_$n" 2>/dev/null)")
done
for f in "${listed[@]}"; do
  case $f in
    *\\Uninstall.conf) check "the log names $f" log_has "$log" "Wrote $f" ;;
    *) check "the log names $f with its size" log_has "$log" "Wrote $f ($(stat -c %s "$(unix "$f")") bytes)" ;;
  esac
done
check "the log tells the destination came from /D=" log_has "$log" "Destination from /D=: $dest_win"
check "the log names the QuietUninstallString written" log_has "$log" \
  "Wrote registry value HKEY_LOCAL_MACHINE\\${key#HKLM\\}\\QuietUninstallString = \"$quiet\""
check "the log ends with the exit code" log_has "$log" 'Exit code 0 (installed)'
cp "$log" "$shots/sample-silent.log"

# --- the QuietUninstallString as Windows runs it: one command line.
group=$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Sample Glow' -type d | head -n 1)
check "the Start-menu group was made" test -n "$group"
wineserver -w
boxes=$work/windows-uninstall.txt done_flag=$work/uninstall.done
: >"$boxes"; rm -f "$done_flag"
# The copy in the temporary folder does the removal after the first process
# has ended; no box of either may appear meanwhile.
(while [ ! -e "$done_flag" ]; do
   xdotool search --onlyvisible --name 'Uninstall' >>"$boxes" 2>/dev/null
   sleep 0.1
 done) &
watcher=$!
# Windows hands the value to CreateProcess as one command line; a batch
# line is one as well.
printf '%s\r\nexit /b %%errorlevel%%\r\n' "$quiet" >"$(unix 'C:\quiet.bat')"
wine cmd /c 'C:\quiet.bat' >"$work/uninstall.out" 2>&1
rc=$?
check "the QuietUninstallString ends with 0 (got $rc)" test "$rc" = 0
check "the removal ends" timeout 60 wineserver -w
touch "$done_flag"; wait "$watcher"
check "no box of the uninstaller appears" test ! -s "$boxes"
for f in "${listed[@]}"; do
  check "$f is removed" test ! -e "$(unix "$f")"
done
check "the destination and the folder made for it are removed" test ! -e "$(unix 'C:\Silent Place')"
check "the Start-menu group is removed" test ! -e "$group"
check "the entry is removed" no_entry

# --- the wizard's paced run of the same package, for comparison; the watch
# that saw no window above sees the wizard's.
wineserver -w
if ! qx_wizard_start "$setup" "$work/wizard.out" "$QX_SAMPLE_TITLE"; then bad "the wizard's window appears"; finish; fi
watch "$qx_pid" "$work/windows-wizard.txt" &
watcher=$!
sleep 5.5
qx_wizard_key Return
sleep 1
start=$(now_ms)
qx_wizard_click $QX_WIZARD_INSTALL
proposed=$(unix 'C:\Sample Glow')
qx_wizard_wait_file "$proposed/Uninstall.conf"
paced_ms=$(($(now_ms) - start))
check "the wizard installs into its proposal" test -f "$proposed/Uninstall.conf"
sleep 1
qx_wizard_shot "$shots/sample-silent-wizard-finished.png"
qx_wizard_click $QX_WIZARD_INSTALL
qx_wizard_wait_exit
check "Finish ends the wizard with 0 (got $qx_status)" test "$qx_status" = 0
[ "$qx_status" = timeout ] && finish
wait "$watcher"
check "the window watch sees the wizard's window" test -s "$work/windows-wizard.txt"

if ! qx_wizard_start "$setup" "$work/wizard-cancel.out" "$QX_SAMPLE_TITLE"; then bad "the wizard's window appears again"; finish; fi
sleep 5.5
qx_wizard_key Return
sleep 1
qx_wizard_shot "$shots/sample-silent-wizard-destination.png"
qx_wizard_click $QX_WIZARD_CANCEL
qx_wizard_wait_exit
check "Cancel on the destination page ends the wizard with 1 (got $qx_status)" test "$qx_status" = 1

printf 'time: silent run %d ms (the whole process under Wine), wizard paced run %d ms (Install to Uninstall.conf)\n' \
  "$silent_ms" "$paced_ms"
finish
