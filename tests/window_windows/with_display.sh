#!/usr/bin/env bash
# Runs a Windows test program under Wine on the display that scripts/run_windows_tests.sh
# started (TESSIVANE_WINE_DISPLAY); without one the test is skipped (exit status 77). The prefix
# is one of the window tests' own, made here on first use with the display: Wine ties a prefix's
# desktop to the display of the first program that needs one, and the other suites run without.
#
# usage: tests/window_windows/with_display.sh WINEPREFIX WINE PROGRAM [ARGUMENTS...]
set -euo pipefail
prefix=$1 wine=$2
shift 2
if [ -z "${TESSIVANE_WINE_DISPLAY:-}" ]; then
  echo "skipped: no display for Wine (scripts/run_windows_tests.sh starts one)"
  exit 77
fi
export DISPLAY="$TESSIVANE_WINE_DISPLAY" WINEPREFIX="$prefix" WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree=;mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  "$wine" wineboot --init > "$prefix.log" 2>&1 || { cat "$prefix.log" >&2; exit 1; }
fi
exec "$wine" "$@"
