#!/usr/bin/env bash
# Installs the build into a scratch folder, runs the installed programs from there, validates the
# installed desktop files, and builds the Debian package and looks into it.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR WINDOW(ON|OFF)
set -euo pipefail
build=$1 source=$2 window=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
export LC_ALL=C.UTF-8

root=$scratch/root
prefix=$root/usr
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

programs=(tessivane-cli TXTlogToCSVtool)
[ "$window" = ON ] && programs+=(tessivane)
for program in "${programs[@]}"; do
  file=$prefix/lib/tessivane/$program
  link=$prefix/bin/$program
  [ -f "$file" ] && [ ! -L "$file" ] && [ -x "$file" ] || fail "$file is not an installed program"
  [ -L "$link" ] || fail "$link is not a link"
  [[ $(readlink "$link") != /* ]] || fail "$link leads to an absolute path"
  [ "$(readlink -f "$link")" = "$(readlink -f "$file")" ] || fail "$link does not lead to $file"
done

# The command line through its link, with a PATH that holds no converter: it must find the
# converter beside itself.
work=$scratch/work
empty=$scratch/empty
mkdir "$work" "$empty"
cp "$source/examples/flight_0507.obs" "$source/examples/flight_0507.txt" "$work/"
env -i PATH="$empty" "$prefix/bin/tessivane-cli" -t 250 "$work/flight_0507.obs" >"$scratch/out" ||
  fail "tessivane-cli -t 250 ended with status $?: $(cat "$scratch/out")"
# The comment line carries the local time of the run.
sed -E 's/offset, [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}/offset, 2024-05-07 12:00:00/' \
  "$work/flight_0507_250ms_offset.obs" >"$scratch/written"
cmp "$scratch/written" "$source/tests/data/flight_0507_250ms_offset.obs" ||
  fail "the installed tessivane-cli wrote another output"
cmp "$work/flight_0507_backup.obs" "$source/examples/flight_0507.obs" || fail "backup differs"

env -i PATH="$empty" "$prefix/bin/tessivane-cli" -f "$work/flight_0507.txt" "$work/flight_0507.obs" \
  >"$scratch/out" || fail "tessivane-cli -f ended with status $?: $(cat "$scratch/out")"
grep -qx 'time marks replaced, valid: 4' "$scratch/out" || fail "no events replaced: $(cat "$scratch/out")"
cmp "$work/flight_0507.csv" "$source/examples/flight_0507.csv" || fail "converter output differs"
[ -f "$work/flight_0507_tm_replaced .obs" ] || fail "no flight-record output"

LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/tessivane-cli.1.gz" \
  >"$scratch/man" 2>"$scratch/man.err" || fail "man page does not render"
[ ! -s "$scratch/man.err" ] || fail "man page warnings: $(cat "$scratch/man.err")"
grep -q -- '--flight-record' "$scratch/man" || fail "man page lacks the options"

if [ "$window" = ON ]; then
  # Prints what the started window shows: the observation field, then the status pane.
  started_window() {
    (cd "$scratch" && QT_QPA_PLATFORM=offscreen TESSIVANE_PRINT_STARTUP=1 XDG_RUNTIME_DIR="$scratch" \
      timeout 60 "$@" 2>"$scratch/window.err") ||
      fail "window $1 ended with status $?: $(cat "$scratch/window.err")"
  }
  shown=$(started_window "$prefix/bin/tessivane")
  [ "$shown" = "please select RINEX file" ] || fail "installed window shows: $shown"

  # The same program without the converter beside it warns, so the check above means something.
  mkdir "$scratch/alone"
  cp "$prefix/lib/tessivane/tessivane" "$scratch/alone/"
  shown=$(started_window "$scratch/alone/tessivane")
  [ "$shown" = $'please select RINEX file\nWARNING: TXTlogToCSVtool.exe is missing' ] ||
    fail "window without converter shows: $shown"

  desktop=$prefix/share/applications/org.tessivane.Tessivane.desktop
  report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
  [ -z "$report" ] || fail "desktop-file-validate: $report"
  # The menu entry's command starts the window; the window takes no arguments.
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  [ "$exec_line" = "tessivane" ] || fail "unexpected Exec line: $exec_line"
  shown=$(started_window "$prefix/bin/$exec_line")
  [ "$shown" = "please select RINEX file" ] || fail "menu entry shows: $shown"

  appstreamcli validate --no-net "$prefix/share/metainfo/org.tessivane.Tessivane.metainfo.xml" \
    >"$scratch/appstream" 2>&1 || fail "appstreamcli validate: $(cat "$scratch/appstream")"
  appstreamcli validate-tree --no-net "$root" >"$scratch/appstream" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$scratch/appstream")"

  report=$(XDG_DATA_DIRS=$prefix/share update-mime-database "$prefix/share/mime" 2>&1) || fail "update-mime-database: $report"
  [ -z "$report" ] || fail "update-mime-database: $report"
  grep -qx '50:application/x-rinex-observation:\*\.obs:cs' "$prefix/share/mime/globs2" ||
    fail "no MIME type for *.obs"
  for size in 48 128 256; do
    [[ $(file "$prefix/share/icons/hicolor/${size}x$size/apps/tessivane.png") == \
      *"PNG image data, $size x $size"* ]] || fail "no $size px icon"
  done
fi

# The Debian package: the files above, and the Qt runtime (not its -dev packages) as dependencies.
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" \
  >"$scratch/cpack" 2>&1) || fail "cpack: $(cat "$scratch/cpack")"
deb=$(ls "$scratch"/package/tessivane_*.deb)
section=$(dpkg-deb -f "$deb" Section)
[ "$section" = science ] || fail "section $section"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends != *-dev* ]] || fail "depends on a -dev package: $depends"
wanted=(libc6 libstdc++6)
[ "$window" = ON ] && wanted+=(libqt6core6 libqt6gui6 libqt6widgets6)
names=" $(sed -E 's/ \([^)]*\)//g; s/,//g' <<<"$depends") "
for library in "${wanted[@]}"; do
  [[ $names == *" $library "* ]] || fail "no dependency on $library: $depends"
done
dpkg-deb -c "$deb" >"$scratch/contents"
grep -q ' \./usr/bin/tessivane-cli -> \.\./lib/tessivane/tessivane-cli$' "$scratch/contents" ||
  fail "package lacks the tessivane-cli link"
# Every example file, those in the example's photo folder too.
while IFS= read -r example; do
  grep -q " \./usr/share/doc/tessivane/examples/$example\$" "$scratch/contents" ||
    fail "package lacks the example $example"
done < <(cd "$source/examples" && find . -type f ! -name '.*' | sed 's|^\./||')
# The pages the README points to, beside it as in the source tree.
for page in "$source"/docs/*.md; do
  grep -q " \./usr/share/doc/tessivane/docs/$(basename "$page")\$" "$scratch/contents" ||
    fail "package lacks the page docs/$(basename "$page")"
done
echo "installed and packaged: $(basename "$deb")"
