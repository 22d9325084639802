#!/usr/bin/env bash
# Two versions of the sample product, each built by qxpack into a real setup
# program: 1.0 is installed through the wizard, then 1.1 through the wizard
# over it (1.1 changes the plug-in, no longer ships "Presets\Glow.txt" and
# adds "Presets\Soft Glow.txt"), then the product is removed through Wine's
# list of installed programs. The list shows one entry after each
# installation; after the update the dropped preset is gone and the user's
# own file stays; after the removal nothing of either version is left but
# the user's file. Screenshots of the update's destination page go to SHOTS.
#   sample_update_test.sh QXPACK STUB UNINSTALLER SOURCE_DIR WORK_DIR SHOTS
# Needs an X display (scripts/test runs the Wine tests in xvfb-run).
set -u
qxpack=$1 stub=$2 uninstaller=$3 src=$4 work=$5 shots=$6
. "$src/tests/e2e/checks.sh"
e2e_workspace

# --- the two versions: 1.1 is the sample with other files and numbers
v1=$work/sample-1.0-setup.exe v2=$work/sample-1.1-setup.exe
check "qxpack builds the setup of 1.0" "$qxpack" build "$src/samples/sample/manifest.toml" \
  --stub "$stub" --uninstaller "$uninstaller" -o "$v1"
mkdir -p "$work/v1.1/files/Presets"
cp "$src/samples/sample/licence.txt" "$src/samples/sample/readme.txt" "$src/samples/sample/files/ReadMe.txt" \
  "$work/v1.1/"
printf 'Sample Glow 1.1 plug-in bytes\n' >"$work/v1.1/files/SampleGlow.8bf"
printf 'A softer glow.\n' >"$work/v1.1/files/Presets/Soft Glow.txt"
# Everything before the files, with its paths made absolute and the version raised.
sed -e '/^\[\[file\]\]/,$d' -e "s|\"\\.\\./\\.\\./|\"$src/|" -e 's/1\.0/1.1/g' \
  "$src/samples/sample/manifest.toml" >"$work/v1.1/manifest.toml"
cat >>"$work/v1.1/manifest.toml" <<'TOML'
[[file]]
source = "files/SampleGlow.8bf"

[[file]]
source = "ReadMe.txt"
shortcut = "Read Me"

[[file]]
source = "files/Presets/Soft Glow.txt"
folder = "Presets"
TOML
check "qxpack builds the setup of 1.1" "$qxpack" build "$work/v1.1/manifest.toml" \
  --stub "$stub" --uninstaller "$uninstaller" -o "$v2"
[ -f "$v1" ] && [ -f "$v2" ] || finish

host='C:\Program Files\Adobe\Photoshop 8.0\Plug-Ins'
hostdir=$(unix "$host")
mkdir -p "$hostdir"
check "wine reg add registers the host" \
  wine reg add 'HKLM\SOFTWARE\Adobe\Photoshop\8.0\PluginPath' /ve /t REG_SZ /d "$host" /f
dest_win="$host\\Sample Glow"
dest=$(unix "$dest_win")
list='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'

# entries: the lines of Wine's list of installed programs that name the sample.
entries() { wine uninstaller --list 2>/dev/null | tr -d '\r' | grep 'Sample Glow'; }

# install SETUP NAME DONE...: walks the wizard through its pages as a user
# would, clicks Install, waits until the command DONE succeeds (up to 30 s)
# and clicks Finish; true when the program ended with 0.
install() {
  local setup=$1 name=$2 _; shift 2
  qx_wizard_start "$setup" "$work/$name.out" "^Sample Glow ${name//./\\.} Setup\$" ||
    { bad "the wizard of $name appears"; return 1; }
  # The opening animation lasts about 4.4 s.
  sleep 5.5
  qx_wizard_key Return
  sleep 1
  qx_wizard_shot "$shots/sample-update-$name-destination.png"
  qx_wizard_click $QX_WIZARD_INSTALL
  for _ in $(seq 1 150); do "$@" && break; sleep 0.2; done
  sleep 1
  qx_wizard_click $QX_WIZARD_INSTALL
  qx_wizard_wait_exit
  check "the setup of $name ends with exit code 0 (got $qx_status)" test "$qx_status" = 0
}
listed() {  # the files the record lists, one a line
  local total n
  total=$("$qxpack" cat "$dest/Uninstall.conf" TotalFiles 2>/dev/null)
  [[ $total =~ ^[0-9]+$ ]] || return
  for n in $(seq 0 $((total - 1))); do "$qxpack" cat "$dest/Uninstall.conf" "File_$n" 2>/dev/null; echo; done
}

# --- 1.0
install "$v1" 1.0 test -f "$dest/Uninstall.conf"
check "1.0 installs its preset" test -f "$dest/Presets/Glow.txt"
check "the list of installed programs shows 1.0 alone ($(entries | tr '\n' ' '))" \
  test "$(entries)" = "Sample Glow 1.0|||Sample Glow 1.0 (Remove Only)"
echo "mine" >"$dest/My Notes.txt"

# --- 1.1 over it: the update is done when the dropped preset has gone
install "$v2" 1.1 test ! -e "$dest/Presets/Glow.txt"
check "the changed plug-in is 1.1's" cmp "$work/v1.1/files/SampleGlow.8bf" "$dest/SampleGlow.8bf"
check "the added preset is there" cmp "$work/v1.1/files/Presets/Soft Glow.txt" "$dest/Presets/Soft Glow.txt"
check "the preset 1.1 dropped is gone" test ! -e "$dest/Presets/Glow.txt"
check "the user's file is unchanged" test "$(cat "$dest/My Notes.txt" 2>&1)" = mine
check "the list of installed programs shows one entry, 1.1 ($(entries | tr '\n' ' '))" \
  test "$(entries)" = "Sample Glow 1.1|||Sample Glow 1.1 (Remove Only)"
check "the entry of 1.0 is gone" bash -c "! wine reg query '$list\\Sample Glow 1.0'"
expected=$(for f in SampleGlow.8bf ReadMe.txt 'Presets\Soft Glow.txt' QXUninstall.exe Uninstall.conf; do
             printf '%s\\%s\n' "$dest_win" "$f"
           done)
check "Uninstall.conf lists what 1.1 installed" test "$(listed | sed '/^$/d')" = "$expected"
check "Uninstall.conf verifies" "$qxpack" verify "$dest/Uninstall.conf"
check "the installation folder holds 1.1's files and the user's" \
  test "$(cd "$dest" && find . -type f | sort | tr '\n' ' ')" = \
       "./My Notes.txt ./Presets/Soft Glow.txt ./QXUninstall.exe ./ReadMe.txt ./SampleGlow.8bf ./Uninstall.conf "
group=$(find "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Sample Glow' -type d | head -n 1)
check "the Start-menu group holds the one link" test "$(ls "$group" 2>&1)" = "Read Me.lnk"

# --- removal through Wine's list of installed programs
remove_through_list "Sample Glow 1.1" '^Uninstall Sample Glow 1\.1$' sample-update-uninstall

check "of both versions only the user's file is left" test "$(cd "$dest" && find . | sort | tr '\n' ' ')" = \
  ". ./My Notes.txt "
check "the Start-menu group is removed" test ! -e "$group"
check "the list of installed programs shows the sample no more" test -z "$(entries)"
finish
