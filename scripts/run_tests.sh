#!/usr/bin/env bash
# Builds and tests four times: the normal build (with the fault test), then a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer (recovery off) that also runs the fuzz targets
# for a fixed number of inputs each, then a clang build with ThreadSanitizer of the engine and
# command-line suites, then the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja
cmake --build build -j2
ctest --test-dir build --output-on-failure -j2

CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DTESSIVANE_SANITIZE=ON
cmake --build build-sanitize -j2
ctest --test-dir build-sanitize --output-on-failure -j2

CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DTESSIVANE_THREAD_SANITIZE=ON \
  -DTESSIVANE_BUILD_UI=OFF
cmake --build build-tsan -j2
ctest --test-dir build-tsan --output-on-failure -j2 -E '^(fault_test|install_test)$'

bash scripts/run_windows_tests.sh
