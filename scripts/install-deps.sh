#!/usr/bin/env bash
# Installs what the build and the tests need on Debian or Ubuntu, and nothing when it is all there.
# Each step says what it installs and how much there is to download; the package manager's own
# output goes to a log file, whose last lines are shown when a step fails.
set -euo pipefail

# What for, and the packages.
groups=(
  "the build tools, and git, which dates the release archive from its commit|cmake make git"
  "the 32-bit and 64-bit cross compilers|g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686"
  "clang and LLVM: resource compiler, second compiler and lint|llvm clang lld clang-tidy"
  "the shell scripts' lint|shellcheck"
  "Wine with its 32-bit and 64-bit parts|wine wine32:i386 wine64 fonts-wine libfreetype6:i386"
  "the headless display, its screenshots, and a window manager for the tests of ./run|xvfb xauth x11-utils imagemagick openbox"
  "the test framework's sources, the page converter and the archive writer|googletest cmark-gfm python3"
  "the worksheet's and the key's PDF forms|weasyprint"
  "the locale data|locales"
  "the native build of the Linux priority applier, and setcap to grant it CAP_SYS_NICE|gcc libc6-dev libcap2-bin"
  "the race's chart (scripts/race-chart.sh)|gnuplot-nox"
)
# The code pages the tests run under besides 1252 come from these Unix locales.
locales=(ru_RU.UTF-8 el_GR.UTF-8 ja_JP.UTF-8)

have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
have_locale() { locale -a 2>/dev/null | grep -qix "${1%.UTF-8}.utf8"; }

steps=()  # "what|missing packages"
for g in "${groups[@]}"; do
  missing=()
  for p in ${g#*|}; do have_pkg "$p" || missing+=("$p"); done
  [ ${#missing[@]} -gt 0 ] && steps+=("${g%%|*}|${missing[*]}")
done
missing_locales=()
for l in "${locales[@]}"; do have_locale "$l" || missing_locales+=("$l"); done
[ ${#steps[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
log=${XDG_CACHE_HOME:-$home/.cache}/process-thread-lab/setup.log
mkdir -p "$(dirname "$log")"
: >"$log"
total=$((${#steps[@]} + 1 + (${#missing_locales[@]} > 0 ? 1 : 0)))
n=0
step() {
  n=$((n + 1))
  echo "Setting up ($n/$total): $*" >&2
}
failed() {
  echo "Setting up failed. The last lines of $log:" >&2
  tail -n 25 "$log" >&2
  exit 1
}
export DEBIAN_FRONTEND=noninteractive

# The package manager may be busy with another program (on a fresh Ubuntu, with its own updates
# for the first minutes): a step whose command found it locked waits and tries again, for at most
# LAB_APT_WAIT seconds (default 900), and says so once.
apt_wait=${LAB_APT_WAIT:-900}
lock_message='Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock'
run_apt() {
  local waited=0 start holder
  while :; do
    start=$(($(wc -l <"$log") + 1))
    if "$@" >>"$log" 2>&1; then return 0; fi
    tail -n +"$start" "$log" | grep -qE "$lock_message" || return 1
    holder=$(tail -n +"$start" "$log" | grep -oE 'held by process [0-9]+( \([^)]*\))?' | head -n 1 || true)
    if [ "$waited" -ge "$apt_wait" ]; then
      echo "The package manager stayed busy for ${apt_wait} s${holder:+ ($holder)}; try again once it is done" >&2
      return 1
    fi
    if [ "$waited" -eq 0 ]; then
      echo "Waiting for the package manager, busy with another program${holder:+ ($holder)}: at most ${apt_wait} s" >&2
    fi
    sleep 5
    waited=$((waited + 5))
  done
}

echo "This machine lacks some of what the programs and tests need; the package manager's output goes to $log" >&2
step "updating the package lists"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386 >>"$log" 2>&1 || failed
fi
run_apt $SUDO apt-get update || failed
for s in "${steps[@]}"; do
  read -r -a pkgs <<<"${s#*|}"
  size=$($SUDO apt-get install --assume-no --no-install-recommends "${pkgs[@]}" 2>/dev/null |
         sed -n 's/^Need to get \([^/]*\) of archives.*/\1/p; s/^Need to get \([^ ]* [^ ]*\)\/.*/\1/p' | head -n 1 || true)
  step "installing ${s%%|*}${size:+ ($size to download)}"
  run_apt $SUDO apt-get install -y --no-install-recommends "${pkgs[@]}" || failed
done
if [ ${#missing_locales[@]} -gt 0 ]; then
  step "making the locales ${missing_locales[*]} (some seconds)"
  # Debian makes the locales listed in /etc/locale.gen; Ubuntu's locale-gen also takes names.
  for l in "${missing_locales[@]}"; do
    if grep -q "^# *$l UTF-8" /etc/locale.gen 2>/dev/null; then
      $SUDO sed -i "s/^# *$l UTF-8/$l UTF-8/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  done
  $SUDO locale-gen --keep-existing >>"$log" 2>&1 || true
  still=()
  for l in "${missing_locales[@]}"; do have_locale "$l" || still+=("$l"); done
  if [ ${#still[@]} -gt 0 ]; then $SUDO locale-gen "${still[@]}" >>"$log" 2>&1 || failed; fi
fi
echo "Setting up done." >&2
