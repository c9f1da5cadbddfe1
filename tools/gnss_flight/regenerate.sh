#!/bin/sh
# Builds make_gnss_flight and rewrites the flight that goes through RTKLIB in examples/ppk_flight:
# the same bytes as the committed files, since the generator has a fixed seed and reads no clock.
#   tools/gnss_flight/regenerate.sh [BUILD_DIR]   (default: build in the source folder)
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$source_dir/build}
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$source_dir" -B "$build" -G Ninja -DTESSIVANE_BUILD_UI=OFF
cmake --build "$build" --target make_gnss_flight
mkdir -p "$source_dir/examples/ppk_flight"
"$build/bin/make_gnss_flight" "$source_dir/examples/ppk_flight"
"$build/bin/make_gnss_flight" --check "$source_dir/examples/ppk_flight"
