#!/usr/bin/env bash
# scripts/start-bridge.sh, from ./run once WINEPREFIX is set up: starts in the background, unless
# one already runs for this prefix, the bridge that gives the lab's Wine threads Windows-like
# scheduling: build/Escalona.exe finds their Linux tasks and writes requests, which
# build-linux/sched-apply applies. Without build/Escalona.exe it does nothing and says nothing.
#
# The bridge runs in a session of its own, with no input and its output discarded, so that it
# holds neither ./run's terminal nor a pipe that reads ./run's output; its error stream is ./run's,
# for the applier's one line when it lacks the privilege. Escalona ends once no lab program is
# left, and the applier at the end of its input. flock(1) alone holds the prefix's lock, for as
# long as the bridge runs: a second start finds it held and starts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/Escalona.exe ] || exit 0
: "${WINEPREFIX:?}"
if ! note=$(scripts/build-linux.sh sched-apply); then
  echo "Linux priorities not applied: the applier could not be built (scripts/build-linux.sh)" >&2
  exit 0
fi
flags=()
[ -z "$note" ] || flags=(--rebuilt)
setsid flock -n -o "$WINEPREFIX/linux-priorities.lock" \
  bash -c 'wine build/Escalona.exe | build-linux/sched-apply "$@"' bridge ${flags[@]+"${flags[@]}"} </dev/null >/dev/null &
