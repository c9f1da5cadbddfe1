#!/usr/bin/env bash
# Prints the figures that the documentation gives about the example flight and the Windows
# packages, as they are now: the photo matching of examples/photo_flight (the camera clock's offset
# from GPS time and the marks without a photo: docs/photos-and-matching.md, "The example flight"),
# and the sizes of tessivane-setup-x64.exe and tessivane-windows-x64.zip (packed and unpacked; MB
# of 1,048,576 bytes, as Windows counts them: docs/windows.md, "Install").
# The Windows figures need the Windows build (scripts/run_windows_tests.sh); the script makes the
# setup program and the zip there first. Without that build it prints the example's figures only.
#
# usage: scripts/readme_figures.sh [BUILD_DIR] [WINDOWS_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
windows_build=${2:-build-windows}

megabytes() { awk -v b="$1" 'BEGIN { printf "%.1f MB (%d bytes)", b / 1048576, b }'; }

echo "example flight (tessivane-cli --photos examples/photo_flight_photos examples/photo_flight.obs):"
# The summary goes to stderr; the exit status is 1 since two marks have no photo.
{ "$build/bin/tessivane-cli" --photos examples/photo_flight_photos examples/photo_flight.obs \
  2>&1 >/dev/null || true; } | grep -E '^(photos|camera clock|mark [0-9]+ )' | sed 's/^/  /'

if [ ! -f "$windows_build/CMakeCache.txt" ]; then
  echo "no Windows build in $windows_build: no package sizes (bash scripts/run_windows_tests.sh)"
  exit 0
fi
cmake --build "$windows_build" --target setup > /dev/null
(cd "$windows_build" && cpack -G ZIP > /dev/null)
setup=$windows_build/tessivane-setup-x64.exe
zip=$windows_build/tessivane-windows-x64.zip
echo "Windows packages:"
echo "  tessivane-setup-x64.exe: $(megabytes "$(stat -c %s "$setup")")"
echo "  $(basename "$zip"): $(megabytes "$(stat -c %s "$zip")"), unpacked" \
  "$(megabytes "$(python3 -c 'import sys, zipfile; print(sum(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist()))' "$zip")")"
