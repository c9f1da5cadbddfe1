#!/usr/bin/env bash
# Takes docs/screenshot-windows.png: the Windows window under Wine after a photo run on the
# example flight (examples/photo_flight.obs with examples/photo_flight_photos, offset 0), on an
# Xvfb of its own with the openbox window manager; with --maximised the window is maximised by the
# window manager after the run, or with --geotag it is taken after the geotag step that follows
# the run (examples/photo_flight_events.pos, photos with positions). It drives the window as a user would (clicks into the fields,
# types, clicks Execute) at the places the probe reports, and keeps the window's inside.
#
# Needs the Windows build (bash scripts/run_windows_tests.sh) and xvfb, xdotool, openbox,
# x11-utils, wmctrl and imagemagick.
#
# usage: docs/windows_screenshot.sh [WINDOWS_BUILD_DIR] [OUTPUT.png] [--maximised | --geotag]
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
output=${2:-$source_dir/docs/screenshot-windows.png}
maximised=${3:-}
cp "$source_dir/examples/photo_flight.obs" "$work/"
cp -r "$source_dir/examples/photo_flight_photos" "$work/"
cp "$source_dir/examples/photo_flight_events.pos" "$work/"

start_display 1280x900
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
click() { xdotool mousemove $(awk -v n="$1" '$1 == "place" && $2 == n { x = $3; y = $4 } END { print x, y }' "$log") click 1; }
click observation
sleep 0.3
xdotool type --delay 5 "Z:${work//\//\\}\\photo_flight.obs"
click photos
xdotool key End shift+Home
xdotool type --delay 5 "Z:${work//\//\\}\\photo_flight_photos"
click execute
for _ in $(seq 600); do grep -q '^run-end ' "$log" && break; sleep 0.1; done
grep -q '^run-end ' "$log" || { echo "the run did not end within 60 s" >&2; exit 1; }
sleep 0.5
if [ "$maximised" = --geotag ]; then
  click pos
  xdotool key End shift+Home
  xdotool type --delay 5 "Z:${work//\//\\}\\photo_flight_events.pos"
  # On to the output choice, past the chooser and the lever arm: the third item, photos with
  # positions.
  xdotool key Tab Tab Tab Down Down
  click geotag
  for _ in $(seq 600); do [ "$(grep -c '^run-end ' "$log")" -ge 2 ] && break; sleep 0.1; done
  sleep 0.5
fi
if [ "$maximised" = --maximised ]; then
  places=$(grep -c '^window ' "$log")
  wmctrl -r Tessivane -b add,maximized_vert,maximized_horz
  for _ in $(seq 50); do [ "$(grep -c '^window ' "$log")" -gt "$places" ] && break; sleep 0.1; done
  sleep 1
fi
read -r x y w h < <(awk '$1 == "window" { x = $2; y = $3; w = $4; h = $5 } END { print x, y, w, h }' "$log")
import -window root -crop "${w}x${h}+${x}+${y}" "$output"
echo "wrote $output (${w}x${h})"
click exit
wait "$probe" || true
probe=""
