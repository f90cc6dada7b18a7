#!/bin/sh
# Renders the program's own icons, drawn as SVG in images/, to the PNG files that the
# resource file compiles in. Needs ImageMagick (convert) or rsvg-convert.
# Run from anywhere: resources/render-icons.sh
set -e
cd "$(dirname "$0")/images"
render() { # render <name> <width> <height>
  if command -v rsvg-convert >/dev/null 2>&1; then
    rsvg-convert -w "$2" -h "$3" -o "$1.png" "$1.svg"
  else
    convert -background none -density 384 "$1.svg" -resize "$2x$3" "PNG32:$1.png"
  fi
}
for svg in *.svg; do
  name=${svg%.svg}
  case $name in
    backgnd) render "$name" 800 300 ;;
    appico) render "$name" 64 64 ;;
    start) render "$name" 160 300 ;;
    *) render "$name" 48 48 ;;
  esac
done
