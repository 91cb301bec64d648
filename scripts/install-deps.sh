#!/usr/bin/env bash
# Installs what the build and the tests need on Debian or Ubuntu, and nothing when it is all there.
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

pkgs=(cmake make g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686
      llvm clang googletest xvfb xauth x11-utils imagemagick wine wine32:i386 fonts-wine
      libfreetype6:i386 locales python3-markdown)
for p in "${pkgs[@]}"; do have_pkg "$p" || need+=("$p"); done

# The code pages the tests run under besides 1252 come from these Unix locales.
locales=(ru_RU.UTF-8 el_GR.UTF-8 ja_JP.UTF-8)
missing_locales=()
have_locale() { locale -a 2>/dev/null | grep -qix "${1%.UTF-8}.utf8"; }
for l in "${locales[@]}"; do have_locale "$l" || missing_locales+=("$l"); done

[ ${#need[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}" >&2
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
if [ ${#missing_locales[@]} -gt 0 ]; then
  echo "Making the locales: ${missing_locales[*]}" >&2
  # Debian makes the locales listed in /etc/locale.gen; Ubuntu's locale-gen also takes names.
  for l in "${missing_locales[@]}"; do
    if grep -q "^# *$l UTF-8" /etc/locale.gen 2>/dev/null; then
      $SUDO sed -i "s/^# *$l UTF-8/$l UTF-8/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  done
  $SUDO locale-gen --keep-existing >/dev/null 2>&1 || true
  still=()
  for l in "${missing_locales[@]}"; do have_locale "$l" || still+=("$l"); done
  if [ ${#still[@]} -gt 0 ]; then $SUDO locale-gen "${still[@]}" >/dev/null; fi
fi
