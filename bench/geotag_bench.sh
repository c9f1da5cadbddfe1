#!/usr/bin/env bash
# Times writing 1,000 geotagged copies of 8 MiB photos from a warm page cache (the photos are
# read once before the clock starts), into a folder on the disk given (default: a temporary
# folder under /tmp). Needs about 16 GB free on that disk and as much free memory for the cache.
#   bash bench/geotag_bench.sh [BUILD_DIR] [PARENT_FOLDER] [COUNT] [MIB]
set -euo pipefail
build=${1:-build}
parent=${2:-/tmp}
count=${3:-1000}
mib=${4:-8}
cmake --build "$build" --target geotag_copies > /dev/null
folder=$(mktemp -d "$parent/geotag-bench.XXXXXX")
trap 'rm -rf "$folder"' EXIT
echo "== writing $count geotagged copies of ${mib} MiB photos"
"$build/bin/geotag_copies" "$folder" "$count" "$mib"
