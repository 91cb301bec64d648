#!/usr/bin/env bash
# check-install-deps.sh CASE: scripts/install-deps.sh while another program holds the package
# manager's lock, as a fresh Ubuntu's own updates do. The set-up is made to find cmake missing (a
# dpkg-query in front of the real one says so); apt itself and its lock are the system's. Needs
# root, and skips (77) without it.
#   Waits   the lock is let go after some seconds: one line says that it waits and for whom,
#           then the set-up goes on and ends well
#   GivesUp the lock stays held past LAB_APT_WAIT: the set-up says so and fails, without waiting on
set -euo pipefail
case_name=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to hold the package manager's lock"; exit 77; }
command -v python3 >/dev/null || { echo "skipped: no python3 to hold the lock"; exit 77; }
tmp=$(mktemp -d)
holder=""
trap 'if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; fi; rm -rf "$tmp"' EXIT

mkdir "$tmp/bin"
cat >"$tmp/bin/dpkg-query" <<'FAKE'
#!/bin/sh
# cmake reads as not installed; everything else as the system has it.
for a in "$@"; do [ "$a" = cmake ] && exit 1; done
exec /usr/bin/dpkg-query "$@"
FAKE
chmod +x "$tmp/bin/dpkg-query"

# hold SECONDS: holds the package lists' lock, the first that the set-up needs, as apt takes it.
hold() {
  python3 -c '
import fcntl, sys, time
lock = open("/var/lib/apt/lists/lock", "w")
fcntl.lockf(lock, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(float(sys.argv[1]))
' "$1" "$tmp/held" &
  holder=$!
  for _ in $(seq 1 100); do [ -e "$tmp/held" ] && return; sleep 0.1; done
  echo "FAIL: the lock was not taken"; exit 1
}

setup() {
  PATH="$tmp/bin:$PATH" XDG_CACHE_HOME="$tmp/cache" "$root/scripts/install-deps.sh" 2>"$tmp/err" >/dev/null
}

fail=0
check() { if ! grep -qE "$1" "$tmp/err"; then echo "FAIL: no line matching '$1' in:"; cat "$tmp/err"; fail=1; fi; }

case "$case_name" in
  Waits)
    hold 6
    started=$SECONDS
    rc=0
    LAB_APT_WAIT=120 setup || rc=$?
    [ "$rc" -eq 0 ] || { echo "FAIL: the set-up ended with $rc"; cat "$tmp/err"; fail=1; }
    check "^Waiting for the package manager, busy with another program \(held by process $holder \(python3\)\): at most 120 s$"
    [ "$(grep -c '^Waiting for the package manager' "$tmp/err")" -eq 1 ] || { echo "FAIL: the wait was said more than once"; fail=1; }
    check '^Setting up done\.$'
    # It went on only once the lock was free.
    [ $((SECONDS - started)) -ge 5 ] || { echo "FAIL: the set-up did not wait for the lock"; fail=1; }
    ;;
  GivesUp)
    hold 300
    started=$SECONDS
    rc=0
    LAB_APT_WAIT=5 setup || rc=$?
    [ "$rc" -ne 0 ] || { echo "FAIL: the set-up ended well while the lock was held"; fail=1; }
    check "^The package manager stayed busy for 5 s \(held by process $holder \(python3\)\); try again once it is done$"
    check '^Setting up failed'
    [ $((SECONDS - started)) -lt 60 ] || { echo "FAIL: the wait went on past its bound"; fail=1; }
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
[ "$fail" -eq 0 ] && echo "ok: $case_name"
exit "$fail"
