#!/bin/bash
# Every program under bench/ and tools/ (their paths are the arguments) answers --help and -h with
# its usage and exit status 0, and writes nothing: each runs in an empty folder of its own.
set -u
status=0
for program in "$@"; do
    name=$(basename "$program")
    for flag in --help -h; do
        scratch=$(mktemp -d)
        out=$(cd "$scratch" && "$program" "$flag" 2>&1)
        code=$?
        if [ "$code" -ne 0 ]; then
            echo "$name $flag: exit status $code"
            status=1
        fi
        case "$out" in
        usage:*) ;;
        *)
            echo "$name $flag: no usage line: $out"
            status=1
            ;;
        esac
        if [ -n "$(ls -A "$scratch")" ]; then
            echo "$name $flag wrote: $(ls -A "$scratch")"
            status=1
        fi
        rm -rf "$scratch"
    done
done
exit $status
