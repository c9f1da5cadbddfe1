#!/usr/bin/env bash
# The fault test's signal case for the Windows build, under Wine: Ctrl+C (SIGINT, which Wine
# hands to the console control handler) at random moments of a run on a large generated file
# must leave nothing behind. The input never changes, a backup is absent or identical, an output
# exists only after a finished run and is whole, and no hidden file survives.
#
# usage: tests/windows_interrupt_test.sh BIN_DIR WINE_COMMAND...
#        (WINE_TEST_MB sets the large file's size, default 150)
set -uo pipefail

bin=$(cd "$1" && pwd)
shift
wine=("$@")
work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-wine-fault.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

big=$work/big.obs
"${wine[@]}" "$bin/generate_rinex.exe" "Z:$big" "${WINE_TEST_MB:-150}" >/dev/null 2>&1 ||
  fail "cannot generate the large file"
sum=$(md5sum <"$big")
output_sum() { grep -v '^event manipulation: ' "$1" | md5sum; }

# Starts a run with its report going to $work/report; sets pid, and started to the moment the
# program reported its start (Wine takes a while to start a program, and a signal before the
# program has set up its handler is Wine's own business).
start_run() {
  : >"$work/report"
  "${wine[@]}" "$bin/tessivane-cli.exe" -t 250 "Z:$big" >"$work/report" 2>&1 &
  pid=$!
  for _ in $(seq 1 400); do
    grep -q 'processing started' "$work/report" && break
    sleep 0.025
  done
  started=$(now_ms)
}

start_run
wait "$pid" || fail "the large run did not finish"
span=$(($(now_ms) - started + 20))
finished_sum=$(output_sum "$work/big_250ms_offset.obs")
echo "a whole run takes about $span ms after its start"

for round in $(seq 1 10); do
  rm -f "$work/big_backup.obs" "$work/big_250ms_offset.obs" "$work"/.tessivane-*
  delay=$((RANDOM % span))
  start_run
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -s INT "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  what="Ctrl+C after $delay ms at \"$(tail -n 1 "$work/report" | tr -d '\r')\" (status $status)"
  [ "$status" -eq 0 ] || [ "$status" -eq 130 ] || fail "$what: expected status 130 or 0"
  left=$(cd "$work" && ls -A | grep -v -x -e big.obs -e big_backup.obs -e big_250ms_offset.obs -e report | tr '\n' ' ')
  [ -z "$left" ] && echo "  $what" || fail "$what: left $left"
  if [ -e "$work/big_250ms_offset.obs" ] &&
    [ "$(output_sum "$work/big_250ms_offset.obs")" != "$finished_sum" ]; then
    fail "$what: an incomplete output"
  fi
  if [ -e "$work/big_backup.obs" ] && ! cmp -s "$big" "$work/big_backup.obs"; then
    fail "$what: the backup differs from the input"
  fi
done
[ "$(md5sum <"$big")" = "$sum" ] || fail "the large input changed"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all interrupts left nothing behind"
