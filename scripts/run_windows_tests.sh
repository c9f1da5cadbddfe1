#!/usr/bin/env bash
# Cross-builds the engine, the window tessivane.exe, tessivane-cli and TXTlogToCSVtool for 64-bit
# Windows with MinGW-w64 into build-windows/ and runs their suites there under Wine: the window's
# on an Xvfb display of the script's own, the others headless. It installs nothing:
# scripts/install_dependencies.sh brings the compiler, Wine, Xvfb and GoogleTest.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-windows

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || { echo "run_windows_tests: wine64 is missing (scripts/install_dependencies.sh)" >&2; exit 1; }

# A Wine prefix of the build's own, no display, no Mono or Gecko to offer, no debug chatter.
export WINEPREFIX="$PWD/$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DTESSIVANE_BUILD_UI=OFF -DCMAKE_BUILD_TYPE=Release
# Made once; the build runs the test programs already, to list their tests.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init > "$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log" >&2; exit 1; }
  "$wineserver" -w
fi
# The window tests need a display: an Xvfb of the run's own, on the first free number.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export TESSIVANE_WINE_DISPLAY=":$display"
# One Wine server with its services for the whole run, started here with their output going
# nowhere: services that a test started would hold its output open until the server quits.
"$wineserver" -p < /dev/null > /dev/null 2>&1
trap '"$wineserver" -k; kill "$xvfb" 2>/dev/null' EXIT
"$wine" cmd /c exit < /dev/null > /dev/null 2>&1
cmake --build "$build" -j2
ctest --test-dir "$build" -j2 --output-on-failure
