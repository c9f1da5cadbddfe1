#!/usr/bin/env bash
# Times --geotag on a whole trajectory of 1,000,000 rows at 5 Hz (135 MB) given instead of the
# positions at the marks, with the example flight's photos and marks: the .pos is read in one
# pass; prints the elapsed time and the largest resident size (/usr/bin/time -v) of three runs.
#   bash bench/geotag_trajectory.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target tessivane-cli > /dev/null
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
grep '^%' "$source_dir/examples/photo_flight_events.pos" > "$folder/whole.pos"
awk 'BEGIN {
    for (i = 0; i < 1000000; ++i) {
        s = i * 0.2; d = int(s / 86400); s -= d * 86400
        h = int(s / 3600); m = int((s - h * 3600) / 60); x = s - h * 3600 - m * 60
        printf "2024/09/%02d %02d:%02d:%06.3f   47.371741932    8.540196806   502.3642   1  12" \
               "   0.0071   0.0072   0.0113   0.0000   0.0000   0.0000   0.00    9.9\n", 12 + d, h, m, x
    }
}' >> "$folder/whole.pos"
echo "== --geotag with a trajectory of 1000000 rows ($(du -m "$folder/whole.pos" | cut -f1) MB)"
for run in 1 2 3; do
    /usr/bin/time -v "$build/bin/tessivane-cli" --geotag "$folder/whole.pos" \
        --photos "$source_dir/examples/photo_flight_photos" -o "$folder/ref.csv" \
        "$source_dir/examples/photo_flight.obs" 2> "$folder/time.txt" || true
    awk -F': ' '/Elapsed/ { t = $2 } /Maximum resident/ { printf "%s s elapsed, %d MB resident\n", t, $2 / 1024 }' "$folder/time.txt"
done
grep -E '^(warning|error)' "$folder/time.txt"
