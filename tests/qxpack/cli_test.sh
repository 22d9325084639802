#!/usr/bin/env bash
# The qxpack program end to end: its help, the fixture built, inspected and
# verified, a flipped byte caught, a mistake reported with exit code 1 and no
# package left.
set -u
qxpack=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$qxpack" --help | grep -q "Exit codes" || fail "--help has no exit codes"
for command in build ls cat verify extract skin; do
  "$qxpack" "$command" --help >/dev/null || fail "$command --help"
done
"$qxpack" >/dev/null 2>&1; [ $? -eq 2 ] || fail "no command is a usage error"
"$qxpack" --version | grep -qE '^qxpack [0-9]+\.[0-9]+\.[0-9]+ \(zlib [0-9.]+\)$' || fail "--version"

"$qxpack" build "$data/manifest.toml" --no-cache -o "$work/setup.qxs" >/dev/null || fail build
XDG_CACHE_HOME=$work/cache "$qxpack" build "$data/manifest.toml" -j 3 -o "$work/cold.qxs" >/dev/null || fail "build with a cache"
XDG_CACHE_HOME=$work/cache "$qxpack" build "$data/manifest.toml" -j 1 -o "$work/warm.qxs" >/dev/null || fail "build with a warm cache"
cmp -s "$work/setup.qxs" "$work/cold.qxs" && cmp -s "$work/setup.qxs" "$work/warm.qxs" || fail "a cached build differs"
[ -n "$(find "$work/cache/qxpack" -type f)" ] || fail "nothing kept in the cache folder"
# Builds at once into one cache folder, cold and then warm, each writing what a plain build writes.
for round in cold warm; do
  pids=()
  for n in 1 2 3; do
    XDG_CACHE_HOME=$work/shared "$qxpack" build "$data/manifest.toml" -o "$work/$round$n.qxs" >/dev/null & pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "a $round build beside others"; done
  for n in 1 2 3; do cmp -s "$work/setup.qxs" "$work/$round$n.qxs" || fail "a $round build beside others differs"; done
done
[ -z "$(find "$work/shared" -name '*.tmp')" ] || fail "builds at once left temporary files in the cache"
# The bundle of the manifest's entries, cut short, is not used, and the next build writes it whole again.
bundle=$(find "$work/shared/qxpack" -path '*/bundles/*' -type f)
[ -f "$bundle" ] || fail "no bundle kept"
size=$(stat -c %s "$bundle")
truncate -s $((size / 2)) "$bundle"
XDG_CACHE_HOME=$work/shared "$qxpack" build "$data/manifest.toml" -o "$work/cut.qxs" >/dev/null || fail "a build with a cut bundle"
cmp -s "$work/setup.qxs" "$work/cut.qxs" || fail "a build with a cut bundle differs"
[ "$(stat -c %s "$bundle")" = "$size" ] || fail "a cut bundle was not written whole again"
"$qxpack" verify "$work/setup.qxs" >/dev/null || fail verify
"$qxpack" ls "$work/setup.qxs" | grep -q '^dword  Product>Deploy>TotalFiles  2$' || fail ls
[ "$("$qxpack" cat "$work/setup.qxs" 'Product>FullProductName')" = "Acme Filters 2" ] || fail cat
"$qxpack" extract "$work/setup.qxs" "$work/out" >/dev/null || fail extract
cmp -s "$work/out/files/Acme/acme.8bf" "$data/files/acme.8bf" || fail "extracted file differs"
"$qxpack" skin "$data/skin" -o "$work/sheet.png" >/dev/null || fail skin

cp "$work/setup.qxs" "$work/bad.qxs"
# Byte 36 is the first record's kind: 0, a folder; 9 is no kind at all.
printf '\x09' | dd of="$work/bad.qxs" bs=1 seek=36 conv=notrunc status=none
"$qxpack" verify "$work/bad.qxs" >/dev/null 2>&1; [ $? -eq 1 ] || fail "flipped byte passes verify"

printf 'skin = "skin"\n[product]\nFullProductName = "P"\nColour = 1\nId = "p"\n' >"$work/m.toml"
message=$("$qxpack" build "$work/m.toml" -o "$work/new.qxs" 2>&1); code=$?
[ $code -eq 1 ] || fail "a manifest mistake exits with $code"
case "$message" in *"m.toml:4:1: product.Colour: unknown key"*) ;; *) fail "message: $message" ;; esac
[ ! -e "$work/new.qxs" ] || fail "a package was left behind"
ls "$work" | grep -q tmp && fail "a temporary file was left behind"

# A skin whose body font stops at code 191 has no "é" for the read-me: the
# build names the place of the first one.
mkdir -p "$work/narrow"
cp -r "$data/skin/." "$work/narrow/"
printf '\n[[font]]\nname = "Vdn_10_Regular"\nfile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"\nsize = 13\nlast = 191\n' \
  >>"$work/narrow/skin.toml"
printf 'Read me\nCaf\xc3\xa9 first\n' >"$work/readme.txt"
printf 'skin = "narrow"\n[product]\nFullProductName = "P"\nId = "p"\nReadMe = "readme.txt"\n' >"$work/m.toml"
message=$("$qxpack" build "$work/m.toml" -o "$work/new.qxs" 2>&1); code=$?
[ $code -eq 1 ] || fail "a character the font lacks exits with $code"
case "$message" in
  *"readme.txt:2:4: product.ReadMe: character U+00E9 '"*"' is not in the skin's font \"Vdn_10_Regular\" (codes 32 to 191)"*) ;;
  *) fail "message: $message" ;;
esac
[ ! -e "$work/new.qxs" ] || fail "a package was left behind"
echo "qxpack command line: ok"
