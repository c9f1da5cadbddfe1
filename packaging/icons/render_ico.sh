#!/usr/bin/env bash
# Makes the Windows icon tessivane.ico (16 to 256 pixels) from the 256-pixel PNG (needs
# ImageMagick's convert, Debian package imagemagick). Run after render_png.sh and commit the
# file with it.
set -euo pipefail
cd "$(dirname "$0")"
/usr/bin/convert tessivane-256.png -define icon:auto-resize=256,128,64,48,32,24,16 tessivane.ico
