#!/usr/bin/env bash
# qxpack preview on a package of the default skin: a picture of every phase,
# each a PNG of the window; a file that is no package gives exit code 1 and no
# pictures.
#   preview_test.sh QXPACK PACKAGE WORK_DIR
set -u
qxpack=$1 package=$2 work=$3
rm -rf "$work"; mkdir -p "$work"
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }

"$qxpack" preview "$package" -o "$work/shots" >"$work/out.txt" 2>"$work/err.txt" || fail "exit code $?: $(cat "$work/err.txt")"
for phase in 01-opening-display 02-opening-test-message 03-opening-start-message 04-opening-cooler \
             05-opening-logo-fading 06-agreement 07-destination 08-readme 09-installing \
             10-finished 11-closing 12-closing-dark; do
  png=$work/shots/$phase.png
  [ -f "$png" ] || { fail "no $phase.png"; continue; }
  grep -qx "$png" "$work/out.txt" || fail "$phase.png not reported"
  # The window (600 x 460) with room for its shadow.
  size=$(file "$png" | sed -n 's/.*PNG image data, \([0-9]*\) x \([0-9]*\).*/\1x\2/p')
  [ "$size" = 656x516 ] || fail "$phase.png is $size"
done
# Pages differ from each other.
cmp -s "$work/shots/06-agreement.png" "$work/shots/07-destination.png" && fail "agreement = destination"
cmp -s "$work/shots/07-destination.png" "$work/shots/08-readme.png" && fail "destination = read-me"

printf 'not a package' >"$work/bad.qxs"
"$qxpack" preview "$work/bad.qxs" -o "$work/bad" >/dev/null 2>"$work/bad-err.txt"
rc=$?
[ "$rc" = 1 ] || fail "a damaged package gives $rc"
grep -q "does not start the wizard" "$work/bad-err.txt" || fail "no message for a damaged package"
[ -z "$(ls -A "$work/bad" 2>/dev/null)" ] || fail "pictures of a damaged package"

echo "$fails failed"
[ "$fails" -eq 0 ]
