#!/usr/bin/env bash
# Takes docs/screenshot-windows.png: the Windows window under Wine after a run on the example
# (offset 250), on an Xvfb of its own with the openbox window manager. It drives the window as a
# user would (click into the observation field, type, click Execute) and keeps the window's inside.
#
# Needs the Windows build (bash scripts/run_windows_tests.sh) and xvfb, xdotool, openbox,
# x11-utils and imagemagick.
#
# usage: docs/windows_screenshot.sh [WINDOWS_BUILD_DIR]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
. "$source_dir/bench/x_display.sh"
windows_build=$(cd "${1:-build-windows}" && pwd)
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX="$windows_build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
# A short path of its own, as a user's would be.
work=/tmp/tessivane-shot
rm -rf "$work"
mkdir -p "$work"
log=$work/log
cp "$source_dir/examples/flight_0507.obs" "$work/"

start_display 1024x768
probe=""
cleanup() {
  [ -n "$probe" ] && kill "$probe" 2> /dev/null || true
  stop_display
  rm -rf "$work"
}
trap cleanup EXIT

"$wine" "$windows_build/bin/windows_window_probe.exe" 2> "$log" &
probe=$!
for _ in $(seq 200); do grep -q '^place exit ' "$log" && break; sleep 0.1; done
grep -q '^place exit ' "$log" || { echo "the window did not start" >&2; exit 1; }
click() { xdotool mousemove $(awk -v n="$1" '$1 == "place" && $2 == n { print $3, $4 }' "$log") click 1; }
click observation
sleep 0.3
xdotool type --delay 5 "Z:${work//\//\\}\\flight_0507.obs"
click offset
xdotool key End shift+Home
xdotool type 250
click execute
for _ in $(seq 100); do grep -q '^run-end ' "$log" && break; sleep 0.1; done
sleep 0.5
read -r x y w h < <(awk '$1 == "window" { print $2, $3, $4, $5 }' "$log")
import -window root -crop "${w}x${h}+${x}+${y}" "$source_dir/docs/screenshot-windows.png"
echo "wrote docs/screenshot-windows.png (${w}x${h})"
click exit
wait "$probe" || true
probe=""
