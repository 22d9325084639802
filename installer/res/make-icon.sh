#!/usr/bin/env bash
# Renders the stub's default icon from setup-icon.svg (rsvg-convert) into
# setup.ico (ImageMagick) at the sizes the shell asks for. The .ico is
# committed; run this after changing the SVG.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 24 32 48 256; do
  rsvg-convert -w $size -h $size setup-icon.svg -o "$tmp/icon-$size.png"
done
convert "$tmp"/icon-16.png "$tmp"/icon-24.png "$tmp"/icon-32.png "$tmp"/icon-48.png "$tmp"/icon-256.png setup.ico
