#!/bin/sh
# Draws every picture of the default skin from src/main.svg, as ./layout lists
# them: each is a crop of the drawing with some of its groups shown and some
# look stylesheets applied, once as it is and once at double resolution for
# 200 % display scale (the same name with "@2x" before ".png"). The result is
# byte for byte what is committed when the same rsvg-convert renders it.
#
#   render.sh [output folder]     (default: this folder)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
if ! command -v rsvg-convert >/dev/null 2>&1; then
  echo "render.sh: rsvg-convert not found (Debian package librsvg2-bin)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

trim() { printf '%s' "$1" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//'; }

count=0
grep -v '^[[:space:]]*#' "$here/layout" | grep -v '^[[:space:]]*$' > "$work/rows"
while IFS='|' read -r picture rect looks groups; do
  picture=$(trim "$picture")
  looks=$(trim "$looks")
  groups=$(trim "$groups")
  # shellcheck disable=SC2086
  set -- $rect
  if [ $# -ne 4 ]; then
    echo "render.sh: $picture: the rectangle needs four numbers" >&2
    exit 1
  fi
  left=$1 top=$2 width=$(($3 - $1)) height=$(($4 - $2))

  {
    echo 'svg .el { display: none; }'
    for group in $(printf '%s' "$groups" | tr ',' ' '); do
      # A misspelt group would silently draw an empty picture.
      if ! grep -q "<g id=\"$group\" class=\"el" "$here/src/main.svg"; then
        echo "render.sh: $picture: src/main.svg has no group \"$group\"" >&2
        exit 1
      fi
      echo "svg #$group { display: inline; }"
    done
    if [ "$looks" != "-" ]; then
      for look in $(printf '%s' "$looks" | tr ',' ' '); do
        cat "$here/src/looks/$look.css"
      done
    fi
  } > "$work/look.css"
  # The looks go in as the drawing's last style sheet, so that they win over
  # its own defaults.
  {
    sed -e "s|width=\"600\" height=\"460\" viewBox=\"0 0 600 460\"|width=\"$width\" height=\"$height\" viewBox=\"$left $top $width $height\"|" \
      -e '/^<\/svg>$/d' "$here/src/main.svg"
    echo '<style>'
    cat "$work/look.css"
    echo '</style>'
    echo '</svg>'
  } > "$work/crop.svg"
  mkdir -p "$out/$(dirname "$picture")"
  rsvg-convert -o "$out/$picture" "$work/crop.svg"
  rsvg-convert -z 2 -o "$out/${picture%.png}@2x.png" "$work/crop.svg"
  count=$((count + 1))
done < "$work/rows"
echo "render.sh: $count pictures and their doubles in $out"
