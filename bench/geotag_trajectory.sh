#!/usr/bin/env bash
# Times --geotag on a whole trajectory of 1,000,000 rows at 5 Hz (135 MB) given instead of the
# positions at the marks, with the example flight's photos and marks, and the positions at 10,000
# exposures from a trajectory of 1,000,000 rows in each of the degrees and x/y/z ECEF layouts
# (bench/trajectory_sampling.cpp): each .pos is read in one pass; prints the elapsed time and the
# largest resident size (/usr/bin/time -v) of three runs.
#   bash bench/geotag_trajectory.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target tessivane-cli trajectory_sampling > /dev/null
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
grep -E '^(warning|error)|a trajectory of|positions given' "$folder/time.txt" || true

# A million rows at 5 Hz from GPS week 2331, second 0, moving on a circle, in two layouts.
for layout in degrees ecef; do
    awk -v layout=$layout 'BEGIN {
        if (layout == "ecef")
            print "%  GPST              x-ecef(m)      y-ecef(m)      z-ecef(m)   Q  ns   sdx(m)   sdy(m)   sdz(m)  sdxy(m)  sdyz(m)  sdzx(m) age(s)  ratio"
        else
            print "%  GPST          latitude(deg) longitude(deg)  height(m)   Q  ns   sdn(m)   sde(m)   sdu(m)  sdne(m)  sdeu(m)  sdun(m) age(s)  ratio"
        for (i = 0; i < 1000000; ++i) {
            s = i * 0.2; a = s * 8 / 15
            if (layout == "ecef")
                printf "2331 %.3f   %.4f  %.4f   %.4f   1  12   0.0071   0.0072   0.0113   0.0000   0.0000   0.0000   0.00    9.9\n", s, 4273000 + 15 * cos(a), 640000 + 15 * sin(a), 4672000, s
            else
                printf "2331 %.3f   %.9f   %.9f   %.4f   1  12   0.0071   0.0072   0.0113   0.0000   0.0000   0.0000   0.00    9.9\n", s, 47.37 + 0.000135 * cos(a), 8.54 + 0.0002 * sin(a), 500
        }
    }' > "$folder/$layout.pos"
    echo "== 10000 exposures from a trajectory of 1000000 rows, $layout ($(du -m "$folder/$layout.pos" | cut -f1) MB)"
    for run in 1 2 3; do
        /usr/bin/time -v "$build/bin/trajectory_sampling" "$folder/$layout.pos" 2331 0 199999 \
            2> "$folder/time.txt"
        awk -F': ' '/Elapsed/ { t = $2 } /Maximum resident/ { printf "%s s elapsed, %d MB resident\n", t, $2 / 1024 }' "$folder/time.txt"
    done
done
