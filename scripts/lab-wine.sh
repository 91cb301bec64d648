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
# time-out. The program's output goes to files instead, shown once the program has ended (and,
# for a stuck program, before its stacks).
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
shown=0
show_output() {
  local size
  size=$(wc -c <"$out")
  tail -c +"$((shown + 1))" "$out" | head -c "$((size - shown))"
  shown=$size
}
stuck_after=${LAB_WINE_STUCK_AFTER:-240}
for attempt in 1 2; do
  started=$SECONDS
  wine "$@" <&0 >"$out" 2>"$err" &
  program=$!
  # A program still running after LAB_WINE_STUCK_AFTER seconds (default 240, under ctest's 300 s
  # time-out of a test) is stuck: the stacks of the threads of the prefix's programs outside
  # C:\windows are printed while they still run, so that the failure says where each one waits.
  # The timer holds none of the caller's pipes.
  sleep "$stuck_after" >/dev/null 2>&1 &
  timer=$!
  rc=0
  wait -n "$program" "$timer" || rc=$?
  if kill -0 "$program" 2>/dev/null; then
    show_output
    echo "lab-wine: $* still running after $stuck_after s; the stacks of the programs of the prefix:"
    timeout 60 winedbg --command "bt all" </dev/null 2>/dev/null |
      awk '/^Backtracing for thread/ { show = ($0 !~ /[Cc]:\\windows\\/) } show' | head -n 400
    rc=0
    wait "$program" || rc=$?
  else
    kill "$timer" 2>/dev/null || true
  fi
  # On a loaded machine Wine itself has once failed to start a program, which then never ran
  # ("ShellExecuteEx failed: Internal error", at once): it is started once more.
  if [ "$attempt" -eq 1 ] && [ "$rc" -ne 0 ] && [ $((SECONDS - started)) -lt 10 ] &&
    grep -q "ShellExecuteEx failed" "$out" "$err"; then
    echo "lab-wine: Wine could not start $1 ($(cat "$out" "$err" | tr -s '\n' ' ')); starting it once more" >&2
    : >"$out"
    : >"$err"
    continue
  fi
  break
done
show_output
cat "$err" >&2
exit "$rc"
