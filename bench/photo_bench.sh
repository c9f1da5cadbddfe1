#!/usr/bin/env bash
# Times the photo work on photos and marks it makes itself: reading the Exif times of 5,000 small
# JPEGs from the page cache (best of 5), and matching 10,000 photos with 10,000 marks, once with
# strip turns and once at a perfectly regular interval (the hardest case for the search).
#   bash bench/photo_bench.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target photo_reading photo_matching_bench > /dev/null
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
echo "== reading the times of 5000 photos"
"$build/bin/photo_reading" "$folder" 5000 5
echo "== matching 10000 photos with 10000 marks, strips"
"$build/bin/photo_matching_bench" 10000
echo "== matching 10000 photos with 10000 marks, every 2 s"
"$build/bin/photo_matching_bench" 10000 regular
