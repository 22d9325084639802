#!/bin/sh
# Draws the gallery skin's pictures with ImageMagick: one control of every
# kind the framework has, each in plain shapes, so that the gallery tool shows
# every look of every kind on one sheet. The PNGs carry no dates, so drawing
# again with the same ImageMagick gives the same files.
#
#   draw.sh [output folder]     (default: this folder)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
if ! command -v convert >/dev/null 2>&1; then
  echo "draw.sh: convert not found (Debian package imagemagick)" >&2
  exit 1
fi

# png FILE ARGS...: one RGBA picture without time stamps.
png() {
  file=$out/$1
  shift
  mkdir -p "$(dirname "$file")"
  convert "$@" -strip -define png:exclude-chunks=date,time "PNG32:$file"
}
# box W H FILL STROKE RADIUS: a rounded box on transparency.
box() {
  png "$1" -size "$2x$3" xc:none -fill "$4" -stroke "$5" \
    -draw "roundrectangle 0,0 $(($2 - 1)),$(($3 - 1)) $6,$6"
}
# disc SIZE FILL STROKE [DOT]: a circle, with a dot in it when DOT is given.
disc() {
  file=$1 size=$2 fill=$3 stroke=$4 dot=${5:-}
  last=$((size - 1)) mid=$((size / 2))
  if [ -n "$dot" ]; then
    png "$file" -size "${size}x$size" xc:none -fill "$fill" -stroke "$stroke" \
      -draw "circle $mid,$mid $mid,0" -fill "$dot" -stroke none -draw "circle $mid,$mid $mid,$((mid / 2))"
  else
    png "$file" -size "${size}x$size" xc:none -fill "$fill" -stroke "$stroke" \
      -draw "circle $mid,$mid $mid,0"
  fi
  : "$last"
}

# The window: a dark panel with a lighter inner frame.
png Windows/Main/Background.png -size 520x300 xc:none -fill '#262a31' \
  -draw 'roundrectangle 0,0 519,299 14,14' -fill '#313741' -draw 'roundrectangle 8,8 511,291 10,10'

# Button "Go".
box Buttons/Go/Normal.png 80 24 '#4a6fa5' '#6d8fc4' 6
box Buttons/Go/Highlighted.png 80 24 '#5b84c2' '#9ab6e0' 6
box Buttons/Go/Pressed.png 80 24 '#36547f' '#6d8fc4' 6
box Buttons/Go/Disabled.png 80 24 '#4a4f57' '#5c626b' 6
box Buttons/Go/Data.png 80 24 white white 6

# Check box "Option".
box "Check Boxes/Option/Normal Off.png" 16 16 '#1e2228' '#8a93a0' 3
box "Check Boxes/Option/Highlighted Off.png" 16 16 '#2a303a' '#c4ccd8' 3
png "Check Boxes/Option/Normal On.png" -size 16x16 xc:none -fill '#1e2228' -stroke '#8a93a0' \
  -draw 'roundrectangle 0,0 15,15 3,3' -fill '#7fd18b' -stroke none -draw 'rectangle 4,4 11,11'
png "Check Boxes/Option/Highlighted On.png" -size 16x16 xc:none -fill '#2a303a' -stroke '#c4ccd8' \
  -draw 'roundrectangle 0,0 15,15 3,3' -fill '#a4efae' -stroke none -draw 'rectangle 4,4 11,11'
box "Check Boxes/Option/Data.png" 16 16 white white 3

# Radio button "Choice".
disc "Radio Buttons/Choice/Normal Off.png" 17 '#1e2228' '#8a93a0'
disc "Radio Buttons/Choice/Normal On.png" 17 '#1e2228' '#8a93a0' '#f0b44c'
disc "Radio Buttons/Choice/Highlighted.png" 17 '#2a303a' '#c4ccd8'
disc "Radio Buttons/Choice/Pressed.png" 17 '#3b4350' '#c4ccd8' '#8a6a30'
disc "Radio Buttons/Choice/Disabled Off.png" 17 '#2b2f36' '#50565f'
disc "Radio Buttons/Choice/Disabled On.png" 17 '#2b2f36' '#50565f' '#6b5a3c'
disc "Radio Buttons/Choice/Data.png" 17 white white

# Scroll bar "Scroll": a track, and a thumb whose map marks a lead of 4 rows
# (red), one repeated row (blue) and a trail of 4 rows (green).
box "Scroll Bars/Scroll/Background_Normal.png" 12 160 '#1e2228' '#3d434d' 5
box "Scroll Bars/Scroll/Thumb_Normal.png" 12 9 '#8a93a0' '#8a93a0' 5
box "Scroll Bars/Scroll/Thumb_Highlighted.png" 12 9 '#b8c1ce' '#b8c1ce' 5
box "Scroll Bars/Scroll/Thumb_Pressed.png" 12 9 '#6d8fc4' '#6d8fc4' 5
png "Scroll Bars/Scroll/Thumb_Data.png" -size 12x4 xc:red -size 12x1 xc:blue -size 12x4 xc:lime -append

# Progress "Progress": the bar, and a map that fills it from the left.
png Progresses/Progress/Normal.png -size 8x200 gradient:'#7fd18b'-'#3f8f5b' -rotate -90
png Progresses/Progress/Data.png -size 8x200 gradient:black-white -rotate -90

# Static image "Badge", static text "Title" (the colours of its letters).
disc "Static Images/Badge/Normal.png" 40 '#f0b44c' '#ffd88a' '#262a31'
png "Static Texts/Title/Normal.png" -size 20x200 gradient:'#ffd88a'-'#f08a4c' -rotate -90

# List "Items": its panel, the selection band and the letters' colours.
box Lists/Items/Background_Normal.png 200 100 '#1e2228' '#3d434d' 4
box Lists/Items/Background_Highlighted.png 200 100 '#232831' '#5c6470' 4
box Lists/Items/Background_Working.png 200 100 '#1a1d22' '#6d8fc4' 4
png Lists/Items/Background_Selected.png -size 200x100 xc:'#4a6fa5'
png Lists/Items/Foreground_Normal.png -size 200x100 xc:'#c4ccd8'
png Lists/Items/Foreground_Selected.png -size 200x100 xc:white

# Slider "Level": a groove, a thumb and the zone that takes the mouse.
box Sliders/Level/Background_Normal.png 120 6 '#1e2228' '#3d434d' 3
box Sliders/Level/Background_Highlighted.png 120 6 '#1e2228' '#6d8fc4' 3
box Sliders/Level/Thumb_Normal.png 10 16 '#8a93a0' '#c4ccd8' 3
box Sliders/Level/Thumb_Highlighted.png 10 16 '#b8c1ce' '#e8edf3' 3
box Sliders/Level/Thumb_Pressed.png 10 16 '#6d8fc4' '#9ab6e0' 3
box Sliders/Level/Thumb_Disabled.png 10 16 '#4a4f57' '#5c626b' 3
png Sliders/Level/Data_HotZone.png -size 130x24 xc:white

# Ruler "Scale": the colour of its marks.
png "Static Images/Scale/Normal.png" -size 300x22 xc:'#c4ccd8'
png "Static Images/Scale/Disabled.png" -size 300x22 xc:'#6b727c'
