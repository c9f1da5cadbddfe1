#!/usr/bin/env bash
# Runs every fuzz target of a sanitizer build for a while, keeping what each finds in
# BUILD_DIR/fuzz-corpus/NAME for the next time. A finding stops that target with its input saved
# as crash-* in the current folder.
#
# usage: tests/fuzz/fuzz_longer.sh [BUILD_DIR] [SECONDS_EACH] [JOBS]
#   e.g. CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DTESSIVANE_SANITIZE=ON &&
#        cmake --build build-sanitize -j2 && bash tests/fuzz/fuzz_longer.sh build-sanitize 600 2
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-sanitize}
seconds=${2:-600}
jobs=${3:-1}
for name in epoch_time rewrite_run flight_record txtlog_rows exif_reader position_file geotag_writer; do
  echo "== fuzz_$name for $seconds s"
  FUZZ_CORPUS_DIR="$build/fuzz-corpus/$name" bash "$here/run_fuzz.sh" "$build/bin/fuzz_$name" \
    "$here/corpus/$name" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" -print_final_stats=1
done
