#!/usr/bin/env bash
# check-lab-wine.sh WRAPPER ARCH: the tests' Wine wrapper, started as ctest by hand starts it (no
# prefix chosen), runs the program in the project's test prefix and makes no ~/.wine. The
# program, cmd, writes a file to its C: drive, which is found in the prefix's drive_c.
set -euo pipefail
wrapper=$1 arch=$2
# The data folder that holds the project's prefixes: the one of the prefix chosen for this run
# (scripts/run-tests.sh), else the default one, as the wrapper would take it.
if [ -n "${WINEPREFIX:-}" ]; then
  data=$(dirname "$(dirname "$WINEPREFIX")")
else
  data=${XDG_DATA_HOME:-$HOME/.local/share}
fi
expected=$data/process-thread-lab/wine-test
[ "$arch" = win32 ] || expected=$expected-$arch
home=$(mktemp -d)
mark=lab-wine-check-$$.txt
trap 'rm -rf "$home"; rm -f "$expected/drive_c/$mark"' EXIT
env -u WINEPREFIX -u WINEARCH HOME="$home" XDG_DATA_HOME="$data" \
  "$wrapper" "$arch" cmd /c "echo made here>C:\\$mark" </dev/null >/dev/null
[ -f "$expected/drive_c/$mark" ] || { echo "FAIL: the program did not run in $expected" >&2; exit 1; }
[ ! -e "$home/.wine" ] || { echo "FAIL: a fresh ~/.wine was made" >&2; exit 1; }
echo "ran in $expected, no ~/.wine"
