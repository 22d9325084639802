#!/usr/bin/env bash
# qxpack embed against the tools that read Windows programs independently:
# Wine's FindResourceA (through the platform service), wrestool, objdump and
# osslsigncode. Arguments: qxpack, the probe program (which carries the
# stub's own resources), the source folder, a scratch folder.
set -u
qxpack=$1 probe=$2 src=$3 work=$4
rm -rf "$work"; mkdir -p "$work"; cd "$work" || exit 1
fails=0
check() {  # check WHAT COMMAND...: runs the command, reports
  local what=$1; shift
  if "$@" >/dev/null 2>"check.err"; then echo "ok   $what"; else echo "FAIL $what"; cat check.err; fails=$((fails + 1)); fi
}
# A prefix of its own, copied from the runner's template when there is one.
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all
[ -n "${QX_WINE_ROOT:-}" ] && [ -d "$QX_WINE_ROOT/template" ] && cp -a "$QX_WINE_ROOT/template" "$WINEPREFIX"

cat > manifest.toml <<TOML
skin = "$src/skins/default"
[product]
FullProductName = "Probe Filter 2.5"
Id = "probe-filter"
FullSetupName = "Probe Filter 2.5 Setup"
DefaultAdditionalFolder = "Probe"
DefaultShortcutGroupName = "Probe"
Notes = "Notes."
Agreement = "$src/samples/sample/licence.txt"
ReadMe = "$src/samples/sample/readme.txt"
Version = "2.5.1"
Publisher = "Probe Plug-ins"
[setup]
copyright = "© 2026 Probe Plug-ins"
icon = ["$src/installer/res/setup-icon-48.png"]
[defaults]
destination = "plugins"
add_icons = true
host_order = ["photoshop"]
[[file]]
source = "$src/samples/sample/files/ReadMe.txt"
TOML

check "build the package" "$qxpack" build manifest.toml -o one.qxs
check "build a second package" "$qxpack" build "$src/samples/sample/manifest.toml" -o two.qxs
check "embed" "$qxpack" embed --stub "$probe" --package one.qxs -o once.exe
check "embed again, with the manifest's version and icon" \
  "$qxpack" embed --stub once.exe --package two.qxs --manifest manifest.toml -o twice.exe

check "the program finds the package byte for byte" wine ./twice.exe found.qxs
check "  ... and it is the second one" cmp found.qxs two.qxs

wrestool -l twice.exe > resources.txt 2>&1
check "wrestool lists exactly one package" test "$(grep -c "type='QXS4' --name='QXS4' --language=0" resources.txt)" = 1
check "wrestool still lists the application manifest" grep -q -- "--type=24" resources.txt
check "wrestool lists the icon group" grep -q "type=group_icon" resources.txt
wrestool -x --raw -t16 twice.exe > version.bin 2>/dev/null
check "the version resource names the product" grep -q "P.r.o.b.e. .F.i.l.t.e.r" <(tr -d '\n' < version.bin | tr '\0' '.')
check "the version resource names the publisher" grep -q "P.r.o.b.e. .P.l.u.g.-.i.n.s" <(tr -d '\n' < version.bin | tr '\0' '.')
i686-w64-mingw32-objdump -p twice.exe > headers.txt 2>&1
check "objdump reads the headers and the resource directory" grep -q "Resource Directory" headers.txt
relocations() { i686-w64-mingw32-objdump -p "$1" | sed -n '/^PE File Base Relocations/,/Resource Directory section/p' | grep -v 'Resource Directory section'; }
relocations "$probe" > stub-relocations.txt; relocations twice.exe > relocations.txt
check "the program's relocations are the stub's" bash -c "grep -q HIGHLOW stub-relocations.txt && cmp stub-relocations.txt relocations.txt"
check "no copy of the stub's old resources is left" test "$(grep -ao requestedExecutionLevel twice.exe | wc -l)" = 1

check "a stub that is not a PE is refused" bash -c "! '$qxpack' embed --stub manifest.toml --package one.qxs -o bad.exe && test ! -e bad.exe"
sed 's|icon = \[.*\]|icon = ["'"$work"'/manifest.toml"]|' manifest.toml > bad-icon.toml
check "an icon that cannot be read is refused" bash -c "! '$qxpack' embed --stub '$probe' --package one.qxs --manifest bad-icon.toml -o bad.exe 2>err.txt && test ! -e bad.exe && grep -q 'setup.icon' err.txt"
printf 'garbage' > damaged.qxs; cat one.qxs >> damaged.qxs
check "a package that does not verify is refused" bash -c "! '$qxpack' embed --stub '$probe' --package damaged.qxs -o bad.exe && test ! -e bad.exe"

openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 -subj "/CN=Probe Test" >/dev/null 2>&1
check "signing afterwards works" osslsigncode sign -certs cert.pem -key key.pem -in twice.exe -out signed.exe
check "  ... and the signature verifies" osslsigncode verify -CAfile cert.pem signed.exe
check "the signed program still finds its package" wine ./signed.exe found2.qxs
check "  ... byte for byte" cmp found2.qxs two.qxs
check "embedding into a signed program drops the stale signature" "$qxpack" embed --stub signed.exe --package one.qxs -o resigned.exe
check "  ... and the result finds its package" wine ./resigned.exe found3.qxs
check "  ... byte for byte" cmp found3.qxs one.qxs
wineserver -k >/dev/null 2>&1
echo "$fails failed"
[ "$fails" -eq 0 ]
