#!/bin/sh
# Renders the About box's and the splash screen's pictures from their drawings beside
# this script. Needs rsvg-convert (Debian: librsvg2-bin). Run it after changing an .svg.
set -e
cd "$(dirname "$0")"
for name in splash about youtube; do
  rsvg-convert --format=png --output="$name.png" "$name.svg"
done
