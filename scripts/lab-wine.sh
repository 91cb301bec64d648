#!/usr/bin/env bash
# scripts/lab-wine.sh ARCH PROGRAM [ARGS...]: runs a Windows program under Wine in the project's
# test prefix for ARCH (win32 or win64), made if missing, unless the caller has chosen a prefix
# (scripts/run-tests.sh does). The builds run their tests through it, so that ctest started by
# hand in a build folder uses the project's prefix too, never a fresh ~/.wine.
set -euo pipefail
arch=$1
shift
if [ -z "${WINEPREFIX:-}" ]; then
  # shellcheck source=scripts/wine-env.sh
  source "$(dirname "$0")/wine-env.sh"
  # Tests run in parallel may all find the prefix missing: one makes it while the others wait.
  lock_dir=${XDG_DATA_HOME:-${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}/.local/share}/process-thread-lab
  mkdir -p "$lock_dir"
  exec 9>"$lock_dir/.prefix.lock"
  flock 9
  wine_prefix_for test "$arch"
  exec 9>&-
fi
# Wine hands its own stderr to every process it starts, console hosts included, and Wine 10 can
# leave a console host behind a terminated child: ctest would wait for that pipe's end until its
# time-out. The program's stderr goes to a file instead, shown once the program has ended.
err=$(mktemp)
wine "$@" <&0 2>"$err" &
program=$!
# A program still running after LAB_WINE_STUCK_AFTER seconds (default 240, under ctest's 300 s
# time-out of a test) is stuck: the stacks of the threads of the prefix's programs outside
# C:\windows are printed while they still run, so that the failure says where each one waits.
# The timer holds none of the caller's pipes.
stuck_after=${LAB_WINE_STUCK_AFTER:-240}
sleep "$stuck_after" >/dev/null 2>&1 &
timer=$!
rc=0
wait -n "$program" "$timer" || rc=$?
if kill -0 "$program" 2>/dev/null; then
  echo "lab-wine: $* still running after $stuck_after s; the stacks of the programs of the prefix:"
  timeout 60 winedbg --command "bt all" </dev/null 2>/dev/null |
    awk '/^Backtracing for thread/ { show = ($0 !~ /[Cc]:\\windows\\/) } show' | head -n 400
  rc=0
  wait "$program" || rc=$?
else
  kill "$timer" 2>/dev/null || true
fi
cat "$err" >&2
rm -f "$err"
exit "$rc"
