#!/usr/bin/env bash
# scripts/screenshot.sh PROGRAM OUT.png [SETUP]: starts the built PROGRAM under Wine in a private
# Xvfb, runs the optional SETUP command (given PROGRAM's window title) to put the dialog into a
# state, and saves a picture of the dialog.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$1 out=$2 setup=${3:-}
source scripts/wine-env.sh
start_xvfb
wine_prefix_for test
wine_services_up
trap 'wine_services_down; stop_xvfb' EXIT
wine "build/$program.exe" </dev/null >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  id=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$program\"" '$2 == t":" {print $1; exit}')
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || { echo "no window $program" >&2; exit 1; }
sleep 1
# SETUP runs with dialog_poke available as $poke.
poke="wine build/dialog_poke.exe"
[ -n "$setup" ] && eval "$setup"
import -window "$id" "$out"
kill $pid 2>/dev/null || true

echo "$out"
