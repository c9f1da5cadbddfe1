#!/usr/bin/env bash
# Drives the window as a user would on a large generated file, under Xvfb with a window manager:
# clicks into the observation field and types the path, types the offset 250, clicks Execute, and
# clicks Exit after the run (or EXIT_AFTER seconds into it). Reports the longest time the window
# went without repainting during the run and the time from the Exit click to the process's end.
#
# It runs build/bin/window_probe, the window program that asks itself to repaint every 20 ms and
# logs each paint (see bench/window_probe.cpp): a paint happens only while the window handles its
# events, so the longest gap between paints is the longest freeze. The probe also logs where the
# controls are on the screen, and the script clicks there, wherever the layout puts them. Every
# wait has a time limit (TIME_LIMIT seconds for the run, 600 unless set): past it the script stops
# with a message instead of waiting on.
#
# Needs, besides the build: xvfb, xdotool, openbox, x11-utils and python3 (apt-get install xvfb
# xdotool openbox x11-utils python3); they are for this script only and not in
# scripts/install_dependencies.sh.
#
# usage: bench/window_repaint.sh [BUILD_DIR] [MEGABYTES] [EXIT_AFTER]
#   EXIT_AFTER: seconds into the run at which Exit is clicked; then the script also checks that
#   the run left no temporary file behind.
set -euo pipefail
build=${1:-build}
megabytes=${2:-1024}
exit_after=${3:-}
. "$(dirname "$0")/bench_input.sh"
. "$(dirname "$0")/x_display.sh"
bench_input "$build" "$megabytes"
rm -f "$work"/bench_"${megabytes}"_backup.obs "$work"/bench_"${megabytes}"_250ms_offset.obs
cat "$input" > /dev/null # the run starts with the file in the page cache, as in run_bench.sh
log=$(mktemp)

start_display
probe=""
cleanup() {
  [ -n "$probe" ] && pkill -P "$probe" 2> /dev/null || true
  stop_display
  rm -f "$log"
}
trap cleanup EXIT

# A small waiter starts the program and notes the moment it ends (a shell's own wait and date
# would add tens of milliseconds).
python3 -c 'import subprocess, sys, time
child = subprocess.Popen(sys.argv[1:])
child.wait()
print("ended", time.time_ns(), file=sys.stderr)' "$build/bin/window_probe" 2> "$log" &
probe=$!
# Waits until the log has a line matching $1, for at most $2 seconds, while the window lives.
wait_for() {
  local deadline=$((SECONDS + $2))
  until grep -q "$1" "$log"; do
    kill -0 "$probe" 2> /dev/null || { echo "the window ended before '$1'" >&2; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || { echo "no '$1' within $2 s; gave up" >&2; exit 1; }
    sleep 0.1
  done
}
wait_for '^place exit ' 30
sleep 0.3
# Clicks the middle of a control where the probe last said it is.
click() {
  local at
  at=$(awk -v n="$1" '$1 == "place" && $2 == n { x = $3; y = $4 } END { if (x != "") print x, y }' "$log")
  [ -n "$at" ] || { echo "the probe did not say where '$1' is" >&2; exit 1; }
  # shellcheck disable=SC2086 # two numbers
  xdotool mousemove $at click 1
}
click observation
xdotool key ctrl+a
xdotool type --delay 2 "$input"
click offset
xdotool key ctrl+a
xdotool type 250
click execute
if [ -n "$exit_after" ]; then
  sleep "$exit_after"
  click exit
else
  wait_for '^run-end ' "${TIME_LIMIT:-600}"
  sleep 0.5
  click exit
fi
# The window ends within a few seconds of the Exit click, or it is ended here.
for _ in $(seq 100); do kill -0 "$probe" 2> /dev/null || break; sleep 0.1; done
if kill -0 "$probe" 2> /dev/null; then
  echo "the window did not end within 10 s of the Exit click" >&2
  exit 1
fi
wait "$probe" || true
probe=""

awk -f "$(dirname "$0")/repaint_report.awk" "$log"
if [ -n "$exit_after" ]; then
  left=$(find "$work" -maxdepth 1 -name '.*' -type f | wc -l)
  echo "temporary files left in $work: $left"
  ls -a "$work" | sed 's/^/  /'
fi
rm -f "$work"/bench_"${megabytes}"_backup.obs "$work"/bench_"${megabytes}"_250ms_offset.obs
