#!/usr/bin/env bash
# Starts one stub under Wine, in a fresh prefix copied from the template that
# scripts/test prepares, and checks how its start-up ends:
#   corrupt  the box captioned "Corrupt Setup File!" appears (a screenshot of
#            the screen is saved), a key press dismisses it and the process
#            ends with -1, which wine reports as 255;
#   clean    no box appears: the wizard's window comes up instead (the test
#            ends the prefix then), or the process ends with 0.
# With a fifth argument NAME, nothing of that name may exist anywhere in the
# prefix afterwards.
# Needs an X display (scripts/test runs the Wine tests inside xvfb-run).
set -u
name=$1 exe=$2 expect=$3 shots=$4 forbidden=${5:-}
root=${QX_WINE_ROOT:?QX_WINE_ROOT is not set (scripts/test sets it)}
prefix=$root/run-$name
rm -rf "$prefix"
cp -a "$root/template" "$prefix"
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all
mkdir -p "$shots"

fail() { echo "FAIL $name: $*"; wineserver -k >/dev/null 2>&1; exit 1; }

wine "$exe" >/dev/null 2>&1 &
pid=$!

box="" window=""
for _ in $(seq 1 150); do
  # Only this stub's windows: other tests may show theirs on the same display.
  box=$(xdotool search --all --pid "$pid" --name '^Corrupt Setup File!$' 2>/dev/null | head -n 1)
  [ -n "$box" ] && break
  if [ "$expect" = clean ]; then
    window=$(xdotool search --all --pid "$pid" --onlyvisible --name '.' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done

if [ "$expect" = corrupt ]; then
  [ -n "$box" ] || fail "no \"Corrupt Setup File!\" box appeared"
  sleep 0.5
  xwd -root -silent | convert xwd:- "$shots/$name.png" || fail "no screenshot"
  xdotool key --window "$box" Return
fi

rc=""
if [ "$expect" = clean ] && [ -n "$window" ]; then
  # The package was accepted and the wizard is up; nothing more to wait for.
  rc=0
else
  for _ in $(seq 1 150); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"; rc=$?
      break
    fi
    sleep 0.2
  done
fi
[ -n "$rc" ] || { kill "$pid" 2>/dev/null; fail "the stub did not end"; }

case $expect in
  corrupt) [ "$rc" -eq 255 ] || fail "exit code $rc, expected 255 (-1)" ;;
  clean)
    [ -z "$box" ] || fail "a \"Corrupt Setup File!\" box appeared"
    [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0" ;;
esac
wineserver -k >/dev/null 2>&1
wineserver -w >/dev/null 2>&1
if [ -n "$forbidden" ]; then
  found=$(find "$prefix" -iname "$forbidden" 2>/dev/null | head -n 3)
  [ -z "$found" ] || fail "written outside the proposed folder: $found"
fi
rm -rf "$prefix"
echo "ok $name (exit $rc)"
