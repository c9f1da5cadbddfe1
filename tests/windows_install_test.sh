#!/usr/bin/env bash
# The setup program under Wine, in a scratch prefix of its own. A silent install for all users
# (Wine's user is an administrator) must put every staged file and an uninstaller into
# C:\Program Files\Tessivane and list it under the installed apps, and the installed command line
# must run the installed example with the converter beside it. A silent install for the current
# user alone (/CurrentUser) goes into %LOCALAPPDATA%\Programs\Tessivane and removes the
# installation for all users, and a silent install for all users then removes the one for the
# current user (/AllUsers; but not the user's files), so that one Tessivane is listed. The uninstaller,
# started as its uninstall entry says, must remove its installation (but not the user's files).
# "Open with" is offered for .obs, .rnx and .YYo files; their default program stays as it was.
# Last, /D= chooses the folder.
#
# usage: tests/windows_install_test.sh SETUP_PROGRAM STAGE_DIR SOURCE_DIR VERSION WINE
#        (STAGE_DIR holds the files the setup program packed: the zip's)
set -euo pipefail
setup=$1 stage=$2 source=$3 version=$4 wine=$5
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessivane-setup.XXXXXX")
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
die() {
  echo "FAIL: $*"
  exit 1
}
# Runs a Windows program and waits until every process it left behind has ended too (an NSIS
# uninstaller runs on from a copy of itself in the temporary folder and returns at once).
run_and_wait() {
  local status=0
  "$wine" "$@" </dev/null || status=$?
  "$wineserver" -w
  return "$status"
}

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessivane'
# Sets the array "values" to the values of a registry key (name -> data, a DWORD as a number);
# returns non-zero when there is no such key.
declare -A values
read_key() {
  values=()
  local listing name type data
  listing=$("$wine" reg query "$1" </dev/null 2>/dev/null | tr -d '\r') || return 1
  while IFS= read -r line; do
    [[ $line =~ ^\ +([^ ].*[^ ]|\(Default\)|[^ ])\ +(REG_[A-Z_]+)\ *(.*)$ ]] || continue
    name=${BASH_REMATCH[1]} type=${BASH_REMATCH[2]} data=${BASH_REMATCH[3]}
    if [ "$type" = REG_DWORD ]; then data=$((data)); fi
    values[$name]=$data
  done <<<"$listing"
}
expect_value() {
  [ "${values[$1]-<none>}" = "$2" ] || fail "$3: $1 is '${values[$1]-<none>}', not '$2'"
}
# Checks that the registry key KEY has a value NAME holding DATA.
expect_key_value() {
  if read_key "$1"; then
    expect_value "$2" "$3" "$1"
  else
    fail "no registry key $1"
  fi
}

# The staged files, the files every installation must have, and their size for the entry.
(cd "$stage" && find . -type f | sed 's|^\./||' | sort) >"$scratch/staged"
for required in tessivane-cli.exe TXTlogToCSVtool.exe README.md README-Windows.txt; do
  grep -qxF "$required" "$scratch/staged" || fail "the setup program lacks $required"
done
while IFS= read -r example; do
  grep -qxF "examples/$example" "$scratch/staged" ||
    fail "the setup program lacks examples/$example"
done < <(cd "$source/examples" && find . -type f ! -name '.*' | sed 's|^\./||')
for page in "$source"/docs/*.md; do
  grep -qxF "docs/$(basename "$page")" "$scratch/staged" ||
    fail "the setup program lacks docs/$(basename "$page")"
done
[ "$(grep -c $'\r$' "$stage/README-Windows.txt")" = "$(wc -l <"$stage/README-Windows.txt")" ] ||
  fail "README-Windows.txt does not end every line in CR LF"
size_kib=$(find "$stage" -type f -printf '%s\n' |
  awk '{ bytes += $1 } END { print int((bytes + 1023) / 1024) }')
(cat "$scratch/staged" && echo uninstall.exe) | sort >"$scratch/expected"

"$wine" wineboot --init >"$scratch/wineboot.log" 2>&1 ||
  die "wineboot: $(cat "$scratch/wineboot.log")"
"$wineserver" -w
# The endings "Open with" offers Tessivane for: some of them, the first and last of the .YYo.
endings=(.obs .rnx .00o .24o .99o)
# Another program opens .obs and .24o files by default; that must stay so.
for ending in .obs .24o; do
  "$wine" reg add "HKLM\\Software\\Classes\\$ending" /ve /d OtherEditor.obs /f >/dev/null </dev/null ||
    die "cannot give $ending files a default program"
done

# Checks an installation through its uninstall entry under ROOT (HKLM or HKCU), and that there
# is none under OTHER_ROOT unless that is empty; sets dir to the installation folder and location
# to its Windows name.
check_installed() {
  local root=$1 expected_location=$2 other_root=$3
  read_key "$root\\$uninstall_key" || {
    fail "no uninstall entry under $root"
    return 1
  }
  location=${values[InstallLocation]-}
  # shellcheck disable=SC2053 # a pattern: the per-user folder holds the user's name
  [[ $location == ${expected_location//\\/\\\\} ]] ||
    fail "$root: installed into '$location', not '$expected_location'"
  dir=$("$wine" winepath -u "$location" </dev/null 2>/dev/null | tr -d '\r')
  [ -d "$dir" ] || {
    fail "$root: no folder $dir"
    return 1
  }
  local icon=uninstall.exe
  [ -f "$dir/tessivane.exe" ] && icon=tessivane.exe
  expect_value DisplayName Tessivane "$root"
  expect_value DisplayVersion "$version" "$root"
  expect_value Publisher "Tessivane developers" "$root"
  expect_value DisplayIcon "$location\\$icon,0" "$root"
  expect_value EstimatedSize "$size_kib" "$root"
  expect_value UninstallString "\"$location\\uninstall.exe\"" "$root"
  expect_value QuietUninstallString "\"$location\\uninstall.exe\" /S" "$root"
  [ -z "$other_root" ] || ! read_key "$other_root\\$uninstall_key" ||
    fail "$root: an entry under $other_root as well"

  (cd "$dir" && find . -type f | sed 's|^\./||' | sort) >"$scratch/installed"
  diff "$scratch/expected" "$scratch/installed" >"$scratch/diff" ||
    fail "$root: installed files differ from the staged ones (< staged, > installed):" \
      "$(cat "$scratch/diff")"
  while IFS= read -r file; do
    cmp -s "$stage/$file" "$dir/$file" || fail "$root: installed $file differs from the staged one"
  done <"$scratch/staged"
}

# The installed command line on the installed example, in a folder of the user's own; the flight
# log's run starts the converter beside it.
check_command_line() {
  local work=$scratch/work
  rm -rf "$work" && mkdir -p "$work/examples"
  cp "$dir/examples/flight_0507.obs" "$dir/examples/flight_0507.txt" "$work/examples/"
  (cd "$work" && "$wine" "$location\\tessivane-cli.exe" -t 250 'examples\flight_0507.obs' \
    </dev/null >"$scratch/out" 2>&1) ||
    fail "tessivane-cli -t 250 ended with status $?: $(cat "$scratch/out")"
  if [ -f "$work/examples/flight_0507_250ms_offset.obs" ]; then
    # CR LF on Windows; the comment line carries the local time of the run.
    sed -E 's/offset, [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}/offset, 2024-05-07 12:00:00/' \
      "$work/examples/flight_0507_250ms_offset.obs" >"$scratch/written"
    sed 's/$/\r/' "$source/tests/data/flight_0507_250ms_offset.obs" >"$scratch/wanted"
    cmp -s "$scratch/written" "$scratch/wanted" ||
      fail "the installed tessivane-cli wrote another output"
  else
    fail "the installed tessivane-cli wrote no flight_0507_250ms_offset.obs: $(cat "$scratch/out")"
  fi
  cmp -s "$work/examples/flight_0507_backup.obs" "$source/examples/flight_0507.obs" ||
    fail "the installed tessivane-cli made no exact backup"

  (cd "$work" && "$wine" "$location\\tessivane-cli.exe" -f 'examples\flight_0507.txt' \
    'examples\flight_0507.obs' </dev/null >"$scratch/out" 2>&1) ||
    fail "tessivane-cli -f ended with status $?: $(cat "$scratch/out")"
  grep -q 'time marks replaced, valid: 4' "$scratch/out" ||
    fail "no events replaced: $(cat "$scratch/out")"
  sed 's/$/\r/' "$source/examples/flight_0507.csv" >"$scratch/wanted"
  cmp -s "$work/examples/flight_0507.csv" "$scratch/wanted" ||
    fail "the installed converter wrote another CSV"
}

# The window's Start-menu entry and Open with for .obs files; skipped while the setup program
# carries no window.
check_window_entries() {
  local root=$1 start_menu=$2
  if [ ! -f "$dir/tessivane.exe" ]; then
    echo "skipped: no tessivane.exe installed, so no Start-menu entry or Open with"
    return
  fi
  [ -f "$start_menu/Tessivane.lnk" ] || fail "$root: no Start-menu entry in $start_menu"
  local command="\"$location\\tessivane.exe\" \"%1\"" classes="$root\\Software\\Classes"
  local application="$classes\\Applications\\tessivane.exe"
  expect_key_value "$application\\shell\\open\\command" '(Default)' "$command"
  expect_key_value "$classes\\Tessivane.obs\\shell\\open\\command" '(Default)' "$command"
  for ending in "${endings[@]}"; do
    expect_key_value "$application\\SupportedTypes" "$ending" ""
    expect_key_value "$classes\\$ending\\OpenWithProgids" Tessivane.obs ""
    read_key "$classes\\$ending\\OpenWithList\\tessivane.exe" ||
      fail "$root: tessivane.exe is not in the OpenWithList of $ending"
  done
}

# The installed window, started as the Start-menu entry does (no arguments) and as Open with
# does (a file), on the display that scripts/run_windows_tests.sh starts (without one this part
# is skipped): with TESSIVANE_PRINT_STARTUP naming a file, the window writes what it shows at its
# start there and closes. Beside the installed converter its pane holds no warning; copied alone
# into a folder of its own, it says that the converter is missing.
check_window_starts() {
  if [ ! -f "$dir/tessivane.exe" ]; then
    echo "skipped: no tessivane.exe installed, so the window is not started"
    return
  fi
  if [ -z "${TESSIVANE_WINE_DISPLAY:-}" ]; then
    echo "skipped: no display for Wine, so the installed window is not started"
    return
  fi
  # Wine ties a prefix's desktop to the display of the first program that needs one: the window
  # starts in a fresh session with the display, and the steps after it in one without.
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
  local shown=$scratch/shown.txt lonely=$scratch/lonely example=$scratch/open/f.obs
  mkdir -p "$lonely" "$(dirname "$example")"
  cp "$dir/tessivane.exe" "$lonely/"
  cp "$dir/examples/flight_0507.obs" "$example"
  windows_path() { echo "Z:${1//\//\\}"; }
  # Starts the window program with the arguments given; sets "first" and "pane" to what it showed.
  start_window() {
    rm -f "$shown"
    DISPLAY="$TESSIVANE_WINE_DISPLAY" TESSIVANE_PRINT_STARTUP=$(windows_path "$shown") \
      "$wine" "$@" </dev/null >/dev/null 2>&1 || fail "the window $1 ended with status $?"
    first=$(head -n 1 "$shown" 2>/dev/null || true)
    pane=$(tail -n +2 "$shown" 2>/dev/null || true)
  }
  start_window "$location\\tessivane.exe"
  [ "$first" = "please select RINEX file" ] || fail "the installed window showed '$first'"
  [ -z "$pane" ] || fail "the installed window's pane said '$pane'"
  start_window "$location\\tessivane.exe" "$(windows_path "$example")"
  [ "$first" = "$(windows_path "$example")" ] || fail "Open with gave the window '$first'"
  start_window "$(windows_path "$lonely/tessivane.exe")"
  [ "$pane" = "WARNING: TXTlogToCSVtool.exe is missing" ] ||
    fail "the window alone in a folder said '$pane', not that the converter is missing"
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
}

# Checks that an uninstall left nothing of the installation in DIR behind but the files of the
# user's own that follow.
check_uninstalled() {
  local root=$1 dir=$2 start_menu=$3 left
  shift 3
  ! read_key "$root\\$uninstall_key" || fail "$root: the uninstall entry is still there"
  if [ $# -eq 0 ]; then
    [ ! -e "$dir" ] || fail "$root: $dir is still there: $(cd "$dir" && find . | tr '\n' ' ')"
  else
    left=$(cd "$dir" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ')
    [ "$left" = "$* " ] || fail "$root: the uninstaller left '$left', not the user's '$* '"
  fi
  [ ! -e "$start_menu/Tessivane.lnk" ] || fail "$root: the Start-menu entry is still there"
  for key in 'Software\Classes\Applications\tessivane.exe' 'Software\Classes\Tessivane.obs'; do
    ! read_key "$root\\$key" || fail "$root: $key is still there"
  done
  for ending in "${endings[@]}"; do
    ! read_key "$root\\Software\\Classes\\$ending\\OpenWithList" ||
      fail "$root: the OpenWithList of $ending is still there"
    if read_key "$root\\Software\\Classes\\$ending\\OpenWithProgids"; then
      [ -z "${values[Tessivane.obs]+x}" ] ||
        fail "$root: Tessivane.obs is still in the OpenWithProgids of $ending"
    fi
  done
}

# Uninstalls silently as the installed-apps list would: with the entry's QuietUninstallString,
# "PROGRAM" and its arguments, waiting for the copy of itself that the uninstaller runs on from.
uninstall() {
  local root=$1
  read_key "$root\\$uninstall_key" || { fail "$root: no uninstall entry"; return; }
  local command=${values[QuietUninstallString]-}
  [[ $command =~ ^\"([^\"]+)\"\ (.*)$ ]] ||
    { fail "$root: the QuietUninstallString '$command' does not read"; return; }
  local program=${BASH_REMATCH[1]} arguments
  read -r -a arguments <<<"${BASH_REMATCH[2]}"
  run_and_wait "$program" "${arguments[@]}" || fail "$root: the uninstaller ended with status $?"
}

obs_default_stays() {
  expect_key_value 'HKLM\Software\Classes\.obs' '(Default)' OtherEditor.obs
  expect_key_value 'HKLM\Software\Classes\.24o' '(Default)' OtherEditor.obs
}
# After an uninstall: the keys of endings that only Tessivane had are gone.
no_ending_keys_left() {
  for ending in .rnx .00o .99o; do
    ! read_key "$1\\Software\\Classes\\$ending" || fail "$1: a $ending key is left behind"
  done
}

echo "for all users"
run_and_wait "$setup" /S || die "the silent install ended with status $?"
start_menu_all=$("$wine" winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs' \
  </dev/null 2>/dev/null | tr -d '\r')
check_installed HKLM 'C:\Program Files\Tessivane' HKCU ||
  die "cannot go on without the installation"
all_users_dir=$dir
check_command_line
check_window_entries HKLM "$start_menu_all"
check_window_starts
obs_default_stays

echo "for the current user alone, which removes the installation for all users"
run_and_wait "$setup" /S /CurrentUser || die "the silent install /CurrentUser ended with status $?"
check_uninstalled HKLM "$all_users_dir" "$start_menu_all"
obs_default_stays
no_ending_keys_left HKLM
check_installed HKCU '*\AppData\Local\Programs\Tessivane' HKLM ||
  die "cannot go on without the installation"
user_dir=$dir
# %APPDATA%, beside the %LOCALAPPDATA% that holds Programs\Tessivane.
start_menu_user="$(cd "$dir/../../.." && pwd)/Roaming/Microsoft/Windows/Start Menu/Programs"
check_window_entries HKCU "$start_menu_user"
# Here the user may write into the installation folder; an output of his stays.
echo mine >"$dir/examples/mine.obs"

echo "for all users again, which removes the installation for the current user"
# /AllUsers: without it the setup program updates the installation it finds, in its kind.
run_and_wait "$setup" /S /AllUsers || die "the silent install /AllUsers ended with status $?"
check_uninstalled HKCU "$user_dir" "$start_menu_user" examples examples/mine.obs
! read_key 'HKCU\Software\Classes\.obs' || fail "HKCU: a .obs key is left behind"
no_ending_keys_left HKCU
if check_installed HKLM 'C:\Program Files\Tessivane' HKCU; then
  check_window_entries HKLM "$start_menu_all"
fi

echo "uninstalling for all users"
uninstall HKLM
check_uninstalled HKLM "$all_users_dir" "$start_menu_all"
obs_default_stays
no_ending_keys_left HKLM

echo "into a folder chosen with /D="
run_and_wait "$setup" /S '/D=C:\Apps\Tessivane' || die "the silent install /D= ended with status $?"
if check_installed HKLM 'C:\Apps\Tessivane' HKCU; then
  uninstall HKLM
  check_uninstalled HKLM "$dir" "$start_menu_all"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "installed, run and uninstalled for all users, for the current user (each removing the other) and into a chosen folder"
