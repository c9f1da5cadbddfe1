# Sourced by the benchmark scripts. bench_input BUILD_DIR MEGABYTES [LINE_END] sets work
# (BENCH_DIR, by default /tmp/tessivane-bench) and input, the generated file of that size there,
# which BUILD_DIR's generate_rinex makes when it is missing. LINE_END is lf (the default), crlf or
# cr: the same file with every LF made CR LF or CR.
bench_input() {
  work=${BENCH_DIR:-/tmp/tessivane-bench}
  mkdir -p "$work"
  local ending=${3:-lf}
  local lf_input="$work/bench_$2.obs"
  if [ ! -f "$lf_input" ]; then
    echo "generating $lf_input ($2 MiB)"
    "$1/bin/generate_rinex" "$lf_input" "$2"
  fi
  input=$lf_input
  [ "$ending" = lf ] && return
  input="$work/bench_$2_$ending.obs"
  [ -f "$input" ] && return
  echo "making $input"
  case "$ending" in
    cr) tr '\n' '\r' < "$lf_input" > "$input" ;;
    crlf) sed 's/$/\r/' < "$lf_input" > "$input" ;;
    *) echo "bench_input: line end '$ending' is none of lf, crlf, cr" >&2; return 1 ;;
  esac
}
