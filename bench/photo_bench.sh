#!/usr/bin/env bash
# Times the photo work on photos and marks it makes itself: reading the Exif times of 5,000 small
# JPEGs from the page cache (best of 5); matching 10,000 photos with 10,000 marks (whole-second
# camera times at 2 s in strips, at 2 s without turns, and at 1.0 s in strips, the hardest case);
# the whole `tessivane-cli --photos` on 20,000 photos taken every 1.0 s (time and peak memory);
# and the table of
# generated flights with a known truth (wrong pairs, unresolved photos, time).
#   bash bench/photo_bench.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target photo_reading photo_matching_bench photo_run_flight photo_scenarios \
  tessivane-cli > /dev/null
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
echo "== reading the times of 5000 photos"
"$build/bin/photo_reading" "$folder/read" 5000 5
echo "== matching 10000 photos with 10000 marks, every 2 s in strips"
"$build/bin/photo_matching_bench" 10000
echo "== matching 10000 photos with 10000 marks, every 2 s"
"$build/bin/photo_matching_bench" 10000 regular
echo "== matching 10000 photos with 10000 marks, every 1.0 s in strips"
"$build/bin/photo_matching_bench" 10000 strips 1000
echo "== tessivane-cli --photos on 20000 photos every 1.0 s (best of 3)"
"$build/bin/photo_run_flight" "$folder/run" 20000
best=
for round in 1 2 3; do
  start=$(date +%s%N)
  "$build/bin/tessivane-cli" --photos "$folder/run/photos" "$folder/run/flight.obs" \
    > "$folder/run.csv" 2> "$folder/run.err" || true
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
done
head -1 "$folder/run.err"
echo "whole photo step: $best ms"
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f "peak memory: %M KB" "$build/bin/tessivane-cli" --photos "$folder/run/photos" \
    "$folder/run/flight.obs" > /dev/null 2> "$folder/run.err" || true
  tail -1 "$folder/run.err"
fi
echo "== generated flights with a known truth (20 of each kind, seed 1)"
"$build/bin/photo_scenarios" 20 1
