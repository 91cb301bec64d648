#!/usr/bin/env bash
# Installs what the build and the tests need on Debian or Ubuntu, and nothing when it is all there.
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

pkgs=(cmake make g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686
      googletest xvfb xauth x11-utils imagemagick wine wine32:i386 fonts-wine libfreetype6:i386)
for p in "${pkgs[@]}"; do have_pkg "$p" || need+=("$p"); done
# The 64-bit Wine loader for the x86_64 suite; clang with lld and llvm-windres for the clang build,
# clang-tidy for the lint step.
for p in wine64 clang lld llvm clang-tidy; do have_pkg "$p" || need+=("$p"); done
[ ${#need[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${need[*]}" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
