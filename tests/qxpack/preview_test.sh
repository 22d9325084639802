#!/usr/bin/env bash
# qxpack preview on a package of the default skin: a picture of every phase,
# each a PNG of the window, at 100 % and at other display scales; a scale
# that is not supported is a wrong command line; a file that is no package
# gives exit code 1 and no pictures.
#   preview_test.sh QXPACK PACKAGE WORK_DIR
set -u
qxpack=$1 package=$2 work=$3
rm -rf "$work"; mkdir -p "$work"
fails=0
fail() { echo "FAIL $*"; fails=$((fails + 1)); }

# shots SCALE SIZE: a preview at that display scale writes and reports every
# phase, each the window with room for its shadow, both scaled (600 x 460 and
# 28 pixels around at 100 %).
shots() {
  local scale=$1 want=$2 dir=$work/shots-$1
  "$qxpack" preview "$package" -o "$dir" --scale "$scale" >"$work/out.txt" 2>"$work/err.txt" ||
    fail "at $scale: exit code $?: $(cat "$work/err.txt")"
  for phase in 01-opening-display 02-opening-test-message 03-opening-start-message 04-opening-cooler \
               05-opening-logo-fading 06-agreement 07-destination 08-readme 09-installing \
               10-finished 11-closing 12-closing-dark; do
    png=$dir/$phase.png
    [ -f "$png" ] || { fail "at $scale: no $phase.png"; continue; }
    grep -qx "$png" "$work/out.txt" || fail "at $scale: $phase.png not reported"
    size=$(file "$png" | sed -n 's/.*PNG image data, \([0-9]*\) x \([0-9]*\).*/\1x\2/p')
    [ "$size" = "$want" ] || fail "at $scale: $phase.png is $size"
  done
  # Pages differ from each other.
  cmp -s "$dir/06-agreement.png" "$dir/07-destination.png" && fail "at $scale: agreement = destination"
  cmp -s "$dir/07-destination.png" "$dir/08-readme.png" && fail "at $scale: destination = read-me"
}
shots 1 656x516
shots 1.5 984x774
shots 2 1312x1032

for scale in 1.3 150% 0 x; do
  "$qxpack" preview "$package" -o "$work/odd" --scale "$scale" >/dev/null 2>"$work/odd-err.txt"
  rc=$?
  [ "$rc" = 2 ] || fail "--scale $scale gives $rc"
  grep -q "must be 1, 1.25, 1.5, 1.75, 2, 2.5 or 3" "$work/odd-err.txt" || fail "no message for --scale $scale"
done
[ ! -e "$work/odd" ] || fail "pictures for a scale that is not supported"

printf 'not a package' >"$work/bad.qxs"
"$qxpack" preview "$work/bad.qxs" -o "$work/bad" >/dev/null 2>"$work/bad-err.txt"
rc=$?
[ "$rc" = 1 ] || fail "a damaged package gives $rc"
grep -q "does not start the wizard" "$work/bad-err.txt" || fail "no message for a damaged package"
[ -z "$(ls -A "$work/bad" 2>/dev/null)" ] || fail "pictures of a damaged package"

echo "$fails failed"
[ "$fails" -eq 0 ]
