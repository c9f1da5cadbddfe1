#!/usr/bin/env bash
# Builds and tests three times: the normal build (with the fault test), then a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer (recovery off) that also runs the fuzz targets
# for a fixed number of inputs each, then the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2

CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DTESSIVANE_SANITIZE=ON
cmake --build build-sanitize -j2
ctest --test-dir build-sanitize --output-on-failure -j2

bash scripts/run_windows_tests.sh
