#!/bin/sh
# Builds make_photo_flight and rewrites the example flight with photos in examples/: the same
# bytes as the committed files, since the generator has a fixed seed and reads no clock.
#   tools/photo_flight/regenerate.sh [BUILD_DIR]   (default: build in the source folder)
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$source_dir/build}
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$source_dir" -B "$build" -G Ninja -DTESSIVANE_BUILD_UI=OFF
cmake --build "$build" --target make_photo_flight
"$build/bin/make_photo_flight" "$source_dir/examples"
"$build/bin/make_photo_flight" --check "$source_dir/examples"
