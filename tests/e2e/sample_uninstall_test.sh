#!/usr/bin/env bash
# The sample product installed by the real setup program and removed again
# the way the list of installed programs removes it: the command in the
# entry's "UninstallString" runs under Wine and its boxes are answered with
# xdotool ("Yes" to the question, Return to the outcome). Afterwards every
# file "Uninstall.conf" lists, the record itself, the uninstaller, the
# Start-menu group and the registry entry are gone, while a file the user
# put into the installation folder stays with that folder and a file beside
# the folder is untouched. Screenshots of both boxes are saved in SHOTS.
#   sample_uninstall_test.sh QXPACK STUB UNINSTALLER SOURCE_DIR WORK_DIR SHOTS
# Needs an X display (scripts/test runs the Wine tests in xvfb-run).
set -u
qxpack=$1 stub=$2 uninstaller=$3 src=$4 work=$5 shots=$6
. "$src/tests/e2e/checks.sh"
e2e_workspace

setup=$work/sample-setup.exe
check "qxpack builds the sample setup with the uninstaller" "$qxpack" build \
  "$src/samples/sample/manifest.toml" --stub "$stub" --uninstaller "$uninstaller" -o "$setup"
[ -f "$setup" ] || finish

host='C:\Program Files\Adobe\Photoshop 8.0\Plug-Ins'
hostdir=$(unix "$host")
mkdir -p "$hostdir"
check "wine reg add registers the host" \
  wine reg add 'HKLM\SOFTWARE\Adobe\Photoshop\8.0\PluginPath' /ve /t REG_SZ /d "$host" /f
dest_win="$host\\Sample Glow"
dest=$(unix "$dest_win")
key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Sample Glow 1.0'
caption='^Uninstall Sample Glow 1\.0$'

# --- installation, as the end-to-end test of the wizard walks it
if ! qx_wizard_start "$setup" "$work/setup.out" "$QX_SAMPLE_TITLE"; then bad "the wizard's window appears"; finish; fi
# The opening animation lasts about 4.4 s.
sleep 5.5
qx_wizard_key Return
sleep 1
qx_wizard_click $QX_WIZARD_INSTALL
qx_wizard_wait_file "$dest/Uninstall.conf"
sleep 1
qx_wizard_click $QX_WIZARD_INSTALL
qx_wizard_wait_exit
check "the setup ends with exit code 0 (got $qx_status)" test "$qx_status" = 0
check "the setup deploys QXUninstall.exe byte for byte" cmp "$uninstaller" "$dest/QXUninstall.exe"

# What the record lists is what has to go.
listed=()
total=$("$qxpack" cat "$dest/Uninstall.conf" TotalFiles 2>/dev/null)
[[ $total =~ ^[0-9]+$ ]] || total=0
for n in $(seq 0 $((total - 1))); do
  listed+=("$("$qxpack" cat "$dest/Uninstall.conf" "File_$n" 2>/dev/null)")
done
check "Uninstall.conf lists five files (${listed[*]})" test "${#listed[@]}" = 5
for f in SampleGlow.8bf ReadMe.txt 'Presets\Glow.txt' QXUninstall.exe Uninstall.conf; do
  check "Uninstall.conf lists $f" grep -qxF "$dest_win\\$f" <(printf '%s\n' "${listed[@]}")
done
for f in "${listed[@]}"; do
  check "$f is installed" test -f "$(unix "$f")"
done
group=$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Sample Glow' -type d | head -n 1)
check "the Start-menu group holds the link" test -n "$group" -a -f "$group/Read Me.lnk"

command=$(wine reg query "$key" /v UninstallString 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p')
# Quoted: unquoted, Windows would try C:\Program.exe first.
check "UninstallString starts with a quote and names the deployed uninstaller ($command)" \
  test "$command" = "\"$dest_win\\QXUninstall.exe\""
[ -n "$command" ] || finish

echo "mine" >"$dest/My Notes.txt"
echo "other" >"$hostdir/Other.8bf"

# --- removal through the entry's command, started by Wine's own list of
# installed programs, which reads the quoted command line as Windows does
remove_through_list "${key##*\\}" "$caption" sample-uninstall

for f in "${listed[@]}"; do
  check "$f is removed" test ! -e "$(unix "$f")"
done
check "Presets is removed" test ! -e "$dest/Presets"
# The uninstaller keeps a folder that still holds something it did not install.
check "the installation folder stays, holding only the user's file" \
  test "$(ls -A "$dest" 2>&1)" = "My Notes.txt"
check "the user's file is unchanged" test "$(cat "$dest/My Notes.txt" 2>&1)" = mine
check "the file beside the installation folder is unchanged" test "$(cat "$hostdir/Other.8bf" 2>&1)" = other
check "the Start-menu group is removed" test ! -e "$group"
check "the registry entry is removed" bash -c "! wine reg query '$key'"
check "the list of installed programs itself stays" \
  wine reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'
finish
