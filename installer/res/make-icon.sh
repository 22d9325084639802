#!/usr/bin/env bash
# Renders the stub's default icon from setup-icon.svg (rsvg-convert) into
# setup.ico (icotool) at the sizes the shell asks for, each image a PNG
# stream as Windows Vista and later read them: half the bytes of bitmaps in
# every setup program, packed tighter by repack-png.py without changing a
# pixel. The .ico is committed; run this after changing the SVG.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 24 32 48 256; do
  rsvg-convert -w $size -h $size setup-icon.svg -o "$tmp/icon-$size.png"
done
python3 repack-png.py "$tmp"/icon-*.png
icotool -c -o setup.ico -r "$tmp"/icon-16.png -r "$tmp"/icon-24.png -r "$tmp"/icon-32.png \
  -r "$tmp"/icon-48.png -r "$tmp"/icon-256.png
