#!/usr/bin/env bash
# Runs one fuzz target on its seed corpus. New inputs go to a scratch folder (FUZZ_CORPUS_DIR if
# set, else a temporary one), never into the repository's seeds.
#
# usage: tests/fuzz/run_fuzz.sh FUZZER SEED_DIR [libFuzzer options...]
set -euo pipefail
fuzzer=$1
seeds=$2
shift 2
if [ -n "${FUZZ_CORPUS_DIR:-}" ]; then
  scratch=$FUZZ_CORPUS_DIR
  mkdir -p "$scratch"
else
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
fi
"$fuzzer" -seed=1 -max_len=4096 "$@" "$scratch" "$seeds"
