#!/usr/bin/env bash
# Renders the PNG icons from tessivane.svg (needs rsvg-convert, Debian package librsvg2-bin).
# Run after changing the drawing and commit the PNG files with it.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 128 256; do
  rsvg-convert -w "$size" -h "$size" tessivane.svg -o "tessivane-$size.png"
done
