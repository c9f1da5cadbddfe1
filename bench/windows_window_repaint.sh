#!/usr/bin/env bash
# The Windows window under Wine, driven as a user would on a large generated file, as
# bench/window_repaint.sh drives the Linux one: clicks into the observation field and types the
# path, types the offset 250, clicks Execute, and clicks Exit after the run (or EXIT_AFTER seconds
# into it). Reports the longest time the window went without repainting during the run and the
# time from the Exit click to the program's end. It runs build-windows/bin/windows_window_probe.exe
# (bench/windows_window_probe.cpp) in the Windows build's Wine prefix, on an Xvfb of its own.
#
# Needs: xvfb, xdotool, openbox, x11-utils, python3, and the Windows build
# (bash scripts/run_windows_tests.sh, which also makes its Wine prefix).
#
# usage: bench/windows_window_repaint.sh [BUILD_DIR] [WINDOWS_BUILD_DIR] [MEGABYTES] [EXIT_AFTER]
#   BUILD_DIR holds the native generate_rinex that makes the input.
set -euo pipefail
build=${1:-build}
windows_build=$(cd "${2:-build-windows}" && pwd)
megabytes=${3:-1024}
exit_after=${4:-}
. "$(dirname "$0")/bench_input.sh"
. "$(dirname "$0")/x_display.sh"
bench_input "$build" "$megabytes"
rm -f "$work"/bench_"${megabytes}"_backup.obs "$work"/bench_"${megabytes}"_250ms_offset.obs
cat "$input" > /dev/null # the run starts with the file in the page cache, as in run_bench.sh
log=$(mktemp)
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX="$windows_build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="

start_display
probe=""
cleanup() {
  [ -n "$probe" ] && kill "$probe" 2> /dev/null || true
  stop_display
  rm -f "$log"
}
trap cleanup EXIT

python3 -c 'import subprocess, sys, time
child = subprocess.Popen(sys.argv[1:])
child.wait()
print("ended", time.time_ns(), file=sys.stderr)' "$wine" "$windows_build/bin/windows_window_probe.exe" 2> "$log" &
probe=$!
for _ in $(seq 200); do grep -q '^place exit ' "$log" && break; sleep 0.1; done
grep -q '^place exit ' "$log" || { echo "the window did not start" >&2; exit 1; }
click() { xdotool mousemove $(awk -v n="$1" '$1 == "place" && $2 == n { x = $3; y = $4 } END { print x, y }' "$log") click 1; }
click observation
sleep 0.2
xdotool key End shift+Home
xdotool type --delay 2 "Z:$input"
click offset
xdotool key End shift+Home
xdotool type 250
click execute
if [ -n "$exit_after" ]; then
  sleep "$exit_after"
  click exit
else
  deadline=$((SECONDS + ${TIME_LIMIT:-600}))
  until grep -q '^run-end ' "$log"; do
    kill -0 "$probe" 2> /dev/null || { echo "the window ended during the run" >&2; exit 1; }
    [ "$SECONDS" -lt "$deadline" ] || { echo "the run did not end within ${TIME_LIMIT:-600} s" >&2; exit 1; }
    sleep 0.1
  done
  sleep 0.5
  click exit
fi
wait "$probe" || true
probe=""

awk -f "$(dirname "$0")/repaint_report.awk" "$log"
if [ -n "$exit_after" ]; then
  left=$(find "$work" -maxdepth 1 -name '.*' -type f | wc -l)
  echo "temporary files left in $work: $left"
fi
rm -f "$work"/bench_"${megabytes}"_backup.obs "$work"/bench_"${megabytes}"_250ms_offset.obs
[ -n "${KEEP_LOG:-}" ] && cp "$log" "$KEEP_LOG"
