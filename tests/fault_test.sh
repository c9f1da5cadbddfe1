#!/usr/bin/env bash
# Fault test: ends runs of the real programs in every way the test can arrange and checks that
# nothing is left behind. The input never changes, a backup is either absent or identical, an
# output exists only after a finished run, and no hidden file survives:
#   - SIGINT, SIGTERM, SIGHUP and SIGKILL at random moments of a run on a large generated file,
#   - a tiny file system that fills up during the backup, or during the output,
#   - a file-size limit (ulimit -f) below the backup's size,
#   - names of 255 bytes, and one byte more,
#   - a converter that never ends, and a long conversion, interrupted.
#
# usage: tests/fault_test.sh BIN_DIR      (FAULT_TEST_MB sets the large file's size, default 300)
set -uo pipefail

bin=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
example=$source_dir/examples/flight_0507.obs
work=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-fault.XXXXXX")
mounted=()
cleanup() {
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
set -m # background runs get a process group of their own and take SIGINT like a terminal's

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
section_failures=0
# Reports a case as passed when none of its checks failed since the last report.
ok() {
  [ "$failures" -eq "$section_failures" ] && echo "ok: $*"
  section_failures=$failures
}

# The names in a folder, hidden ones included, on one line.
names() { (cd "$1" && ls -A | tr '\n' ' '); }

# Fails unless the folder holds exactly the given names.
expect_names() {
  local folder=$1 what=$2
  shift 2
  local want
  want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  local have
  have=$(cd "$folder" && ls -A | sort | tr '\n' ' ')
  [ "$have" = "$want" ] || fail "$what: files are [$have], expected [$want]"
}

signal_number() { kill -l "$1"; }

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# --- signals at random moments of a large run -------------------------------------------------
mkdir "$work/big"
big=$work/big/big.obs
"$bin/generate_rinex" "$big" "${FAULT_TEST_MB:-300}" || fail "cannot generate the large file"
sum=$(md5sum <"$big")
for _ in 1 2; do # the second run, with the file in the page cache, gives the time
  start=$(now_ms)
  "$bin/tessivane-cli" -t 250 "$big" >/dev/null 2>&1 || fail "the large run did not finish"
  span=$(($(now_ms) - start + 20))
done
# A finished run's output, but for the time in its comment line, which changes from run to run.
output_sum() { grep -v '^event manipulation: ' "$1" | md5sum; }
finished_sum=$(output_sum "$work/big/big_250ms_offset.obs")
echo "a whole run takes about $span ms"
signals=(INT TERM HUP KILL)
for round in $(seq 1 16); do
  rm -f "$work/big/big_backup.obs" "$work/big/big_250ms_offset.obs"
  sig=${signals[$((round % 4))]}
  delay=$((RANDOM % span))
  start=$(now_ms)
  "$bin/tessivane-cli" -t 250 "$big" >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -s "$sig" "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=$?
  # The machine's write speed varies: the quickest whole run so far bounds the next moments.
  elapsed=$(($(now_ms) - start))
  [ "$status" -eq 0 ] && [ "$elapsed" -lt "$span" ] && span=$((elapsed > 50 ? elapsed : 50))
  expected=$((128 + $(signal_number "$sig")))
  what="SIG$sig after $delay ms (status $status)"
  if [ "$status" -ne 0 ] && [ "$status" -ne "$expected" ]; then
    fail "$what: expected status $expected or 0"
  fi
  left=(big.obs)
  [ -e "$work/big/big_backup.obs" ] && left+=(big_backup.obs)
  [ -e "$work/big/big_250ms_offset.obs" ] && left+=(big_250ms_offset.obs)
  expect_names "$work/big" "$what" "${left[@]}"
  # A signal that comes after the output was put in place, while the program ends, finds a
  # finished run: that output must be whole.
  if [ "$status" -ne 0 ] && [ -e "$work/big/big_250ms_offset.obs" ] &&
    [ "$(output_sum "$work/big/big_250ms_offset.obs")" != "$finished_sum" ]; then
    fail "$what: an incomplete output"
  fi
  if [ -e "$work/big/big_backup.obs" ] && ! cmp -s "$big" "$work/big/big_backup.obs"; then
    fail "$what: the backup differs from the input"
  fi
  echo "  $what: left $(names "$work/big")"
done
[ "$(md5sum <"$big")" = "$sum" ] || fail "the large input changed"
ok "signals at random moments"

# A slice of the large file, cut at a line end, of about the given kilobytes.
slice() { head -c "$(($2 * 1024))" "$big" | sed '$d' >"$1"; }

# --- a tiny file system that fills up -------------------------------------------------------
mkdir "$work/full"
if mount -t tmpfs -o size=4m tmpfs "$work/full" 2>/dev/null; then
  mounted+=("$work/full")
  # Runs on FILE, which must fail for lack of space naming the file UNWRITTEN and leave NAMES.
  expect_full() {
    local what=$1 file=$2 unwritten=$3
    shift 3
    message=$("$bin/tessivane-cli" -t 250 "$file" 2>&1 >/dev/null)
    status=$?
    [ "$status" -eq 2 ] || fail "$what: status $status"
    [[ "$message" == *"cannot write $unwritten: No space left on device"* ]] ||
      fail "$what: message '$message'"
    expect_names "$work/full" "$what" "$@"
  }
  # Backup: 3 MiB do not fit twice into 4 MiB.
  slice "$work/full/a.obs" 3072
  expect_full "full during the backup" "$work/full/a.obs" "$work/full/a_backup.obs" a.obs
  # Output: the backup of 1.5 MiB fits, the output no longer does.
  rm -f "$work/full/a.obs"
  slice "$work/full/b.obs" 1536
  expect_full "full during the output" "$work/full/b.obs" "$work/full/b_250ms_offset.obs" \
    b.obs b_backup.obs
  cmp -s "$work/full/b.obs" "$work/full/b_backup.obs" || fail "full: backup differs"
  # Nothing unnamed holds space either: a file of the freed size fits again.
  rm -f "$work/full/b_backup.obs"
  head -c $((1536 * 1024)) /dev/zero >"$work/full/probe" || fail "full: space still held"
  ok "tiny full file system"
else
  echo "skipped: a tmpfs cannot be mounted here (needs root), so no full file system is tried"
fi

# --- a file-size limit ----------------------------------------------------------------------
mkdir "$work/limit"
slice "$work/limit/a.obs" 3072
message=$(
  ulimit -f 2048
  "$bin/tessivane-cli" -t 250 "$work/limit/a.obs" 2>&1 >/dev/null
)
status=$?
[ "$status" -eq 2 ] || fail "file-size limit: status $status (153 is death by SIGXFSZ)"
[[ "$message" == *"cannot write $work/limit/a_backup.obs: File too large"* ]] ||
  fail "file-size limit: message '$message'"
expect_names "$work/limit" "file-size limit" a.obs
ok "file-size limit"

# --- names of 255 bytes -------------------------------------------------------------------
mkdir "$work/long"
stem=$(printf 'n%.0s' $(seq 1 238)) # the output's name is then 255 bytes
cp "$example" "$work/long/$stem.obs"
"$bin/tessivane-cli" -t 250 "$work/long/$stem.obs" >/dev/null 2>&1 ||
  fail "long names: a 255-byte output name failed"
expect_names "$work/long" "long names" "$stem.obs" "${stem}_backup.obs" "${stem}_250ms_offset.obs"
rm -f "$work/long/"*
stem=$(printf 'n%.0s' $(seq 1 244)) # the backup's name is 255 bytes, the output's 261
cp "$example" "$work/long/$stem.obs"
message=$("$bin/tessivane-cli" -t 250 "$work/long/$stem.obs" 2>&1 >/dev/null)
[[ "$message" == *"cannot write $work/long/${stem}_250ms_offset.obs: File name too long"* ]] ||
  fail "long names: message '$message'"
expect_names "$work/long" "long names, one byte more" "$stem.obs" "${stem}_backup.obs"
ok "names of 255 bytes"

# --- converters interrupted ---------------------------------------------------------------
# A converter that never ends, beside a copy of the command line so that it is the one found.
conv=$work/conv
mkdir "$conv"
cp "$bin/tessivane-cli" "$conv/"
printf '#!/bin/sh\necho $$ > "%s/converter.pid"\nexec sleep 300\n' "$conv" >"$conv/TXTlogToCSVtool"
chmod +x "$conv/TXTlogToCSVtool"
cp "$example" "$conv/a.obs"
: >"$conv/rec.txt"
for sig in INT HUP; do
  rm -f "$conv/converter.pid"
  "$conv/tessivane-cli" -f "$conv/rec.txt" "$conv/a.obs" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    [ -s "$conv/converter.pid" ] && break
    sleep 0.05
  done
  converter=$(cat "$conv/converter.pid" 2>/dev/null)
  [ -n "$converter" ] || fail "hung converter: it never started"
  kill -s "$sig" "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq $((128 + $(signal_number "$sig"))) ] || fail "hung converter, SIG$sig: status $status"
  if [ -n "$converter" ] && kill -0 "$converter" 2>/dev/null; then
    fail "hung converter, SIG$sig: the converter outlived the program"
    kill -9 "$converter"
  fi
  expect_names "$conv" "hung converter, SIG$sig" tessivane-cli TXTlogToCSVtool a.obs rec.txt converter.pid
done
ok "hung converter ended by an interrupt"

# The real converter on a long flight log, interrupted while it writes the CSV.
mkdir "$work/log"
cp "$example" "$work/log/a.obs"
awk 'BEGIN { for (i = 0; i < 1500000; i++)
  printf "2024-05-07 09:%02d:%02d.%03d %d 47.3769221 8.5417151 512.47\n",
         (i / 600000) % 60, (i / 1000) % 60, i % 1000, i % 7 == 0 }' >"$work/log/rec.txt"
for sig in INT TERM; do
  "$bin/tessivane-cli" -f "$work/log/rec.txt" "$work/log/a.obs" >/dev/null 2>&1 &
  pid=$!
  sleep 0.3
  kill -s "$sig" "$pid"
  wait "$pid"
  status=$?
  [ "$status" -eq $((128 + $(signal_number "$sig"))) ] || [ "$status" -eq 0 ] ||
    fail "conversion, SIG$sig: status $status"
  sleep 0.2
  if orphan=$(pgrep -f "TXTlogToCSVtool $work/log"); then
    fail "conversion, SIG$sig: the converter outlived the program"
    kill -9 $orphan
  fi
  if [ "$status" -ne 0 ]; then
    expect_names "$work/log" "conversion, SIG$sig" a.obs rec.txt
  fi
  rm -f "$work/log/rec.csv" "$work/log/a_tm_replaced .obs" "$work/log/a_backup.obs"
done
ok "conversion interrupted"

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all fault cases passed"
