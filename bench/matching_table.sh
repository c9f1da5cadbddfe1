#!/usr/bin/env bash
# The table of generated flights with a known truth: for each kind of flight, the photos paired
# with a mark not their own (wrong pairs) and the share of photos with a mark that are matched,
# beside the same flights with one file a shot and one camera where that applies. Every flight
# is made from the seeds given, none of which the tests use.
#   bash bench/matching_table.sh [BUILD_DIR] [FIRST_SEED] [SEEDS] [CASES_PER_KIND]
# (defaults: build, 2026121801, 5 seeds, 200 flights of each kind a seed: about 11,000 flights)
set -euo pipefail
build=${1:-build}
first_seed=${2:-2026121801}
seeds=${3:-5}
cases=${4:-200}
cmake --build "$build" --target photo_scenarios > /dev/null
NO_JUDGE=1 "$build/bin/photo_scenarios" "$cases" "$first_seed" "$seeds" |
  cut -d'|' -f1-6,8-10 | sed 's/| time per case |$/| time per flight |/'
