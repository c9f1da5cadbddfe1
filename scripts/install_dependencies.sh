#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Tessivane needs, if any is missing.
set -euo pipefail
packages=(g++ clang libclang-rt-14-dev cmake ninja-build libgtest-dev qt6-base-dev fonts-dejavu-core
  rtklib desktop-file-utils appstream shared-mime-info man-db dpkg-dev file
  g++-mingw-w64-x86-64-posix wine64 googletest xvfb nsis libimage-exiftool-perl)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
