#!/usr/bin/env bash
# Takes a screenshot of the window after a photo run on the example flight
# (examples/photo_flight.obs with examples/photo_flight_photos, offset 0), on an Xvfb of its own
# with the openbox window manager: docs/screenshot.png at the window's start size, or with
# --maximised the window maximised by the window manager after the run, or with --geotag after
# the geotag step that follows the run (examples/photo_flight_events.pos, photos with positions). It drives the window as a
# user would (clicks into the fields, types, clicks Execute) at the places the probe
# (bench/window_probe.cpp) reports, and keeps the window's inside.
#
# Needs the build (its window_probe) and xvfb, xdotool, openbox, x11-utils, wmctrl and
# imagemagick.
#
# usage: docs/screenshot.sh [BUILD_DIR] [OUTPUT.png] [--maximised | --geotag]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
. "$source_dir/bench/x_display.sh"
build=$(cd "${1:-build}" && pwd)
output=${2:-$source_dir/docs/screenshot.png}
maximised=${3:-}
# A short path of its own, as a user's would be.
work=/tmp/tessivane-linux-shot
rm -rf "$work"
mkdir -p "$work"
log=$work/log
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

"$build/bin/window_probe" 2> "$log" &
probe=$!
# Waits until the log has a line matching $1, for at most $2 seconds.
wait_for() {
  local deadline=$((SECONDS + $2))
  until grep -q "$1" "$log"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "no '$1' within $2 s" >&2; exit 1; }
    sleep 0.1
  done
}
wait_for '^place exit ' 30
sleep 0.3
click() {
  # shellcheck disable=SC2046 # two numbers
  xdotool mousemove $(awk -v n="$1" '$1 == "place" && $2 == n { x = $3; y = $4 } END { print x, y }' "$log") click 1
}
click observation
xdotool key ctrl+a
xdotool type --delay 5 "$work/photo_flight.obs"
click photos
xdotool key ctrl+a
xdotool type --delay 5 "$work/photo_flight_photos"
click execute
wait_for '^run-end ' 60
sleep 0.5
if [ "$maximised" = --geotag ]; then
  click pos
  xdotool key ctrl+a
  xdotool type --delay 5 "$work/photo_flight_events.pos"
  # On to the output choice, past the chooser and the lever arm's field: the third item, photos
  # with positions.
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
