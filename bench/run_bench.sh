#!/usr/bin/env bash
# Times tessivane-cli against copying the file twice (cp for the backup, cat for the output) on a
# generated RINEX file, and reports the command line's peak resident memory. LINE_END (lf, crlf
# or cr) gives the file those line ends.
#
# usage: bench/run_bench.sh [BUILD_DIR] [MEGABYTES] [ROUNDS] [LINE_END]
set -euo pipefail
build=${1:-build}
megabytes=${2:-1024}
rounds=${3:-3}
line_end=${4:-lf}
. "$(dirname "$0")/bench_input.sh"
bench_input "$build" "$megabytes" "$line_end"
ls -l "$input"
# Both sides start every command with the file in the page cache: this machine's memory
# reclaim (DAMON) may page out a file that was not read for a while.
warm() { cat "$input" > /dev/null; }

seconds() { /usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1; }

best_copy=999999; best_run=999999; peak_kib=0; ratios=()
for round in $(seq "$rounds"); do
  rm -f "$work"/*_backup.obs "$work"/*_250ms_offset.obs "$work"/copy_*.obs
  sync
  warm
  read -r copy_s _ < <(seconds bash -c "cp '$input' '$work/copy_backup.obs' && cat '$input' > '$work/copy_out.obs'")
  rm -f "$work/copy_backup.obs" "$work/copy_out.obs"
  sync
  warm
  read -r run_s run_kib < <(seconds "$build/bin/tessivane-cli" -t 250 "$input")
  echo "round $round: cp+cat ${copy_s} s, tessivane-cli ${run_s} s, peak ${run_kib} KiB"
  ratios+=("$(awk -v r="$run_s" -v c="$copy_s" 'BEGIN{printf "%.3f", r/c}')")
  best_copy=$(awk -v a="$best_copy" -v b="$copy_s" 'BEGIN{print (b<a)?b:a}')
  best_run=$(awk -v a="$best_run" -v b="$run_s" 'BEGIN{print (b<a)?b:a}')
  peak_kib=$(( run_kib > peak_kib ? run_kib : peak_kib ))
done
ratio=$(awk -v r="$best_run" -v c="$best_copy" 'BEGIN{printf "%.2f", r/c}')
median=$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{a[NR]=$1} END{print (NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2}')
echo "best: cp+cat ${best_copy} s, tessivane-cli ${best_run} s, ratio of bests ${ratio}, median ratio of rounds ${median}, peak $((peak_kib / 1024)) MiB"
rm -f "$work"/*_backup.obs "$work"/*_250ms_offset.obs
