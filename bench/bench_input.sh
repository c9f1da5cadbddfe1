# Sourced by the benchmark scripts. bench_input BUILD_DIR MEGABYTES sets work (BENCH_DIR, by
# default /tmp/tessivane-bench) and input, the generated file of that size there, which BUILD_DIR's
# generate_rinex makes when it is missing.
bench_input() {
  work=${BENCH_DIR:-/tmp/tessivane-bench}
  mkdir -p "$work"
  input="$work/bench_$2.obs"
  if [ ! -f "$input" ]; then
    echo "generating $input ($2 MiB)"
    "$1/bin/generate_rinex" "$input" "$2"
  fi
}
