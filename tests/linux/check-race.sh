#!/usr/bin/env bash
# check-race.sh: Mirdun's race on one processor, started as ./run starts it (the bridge through
# scripts/start-bridge.sh, then the program under taskset and wine), a fresh Mirdun for each case;
# the order is read from the two progress bars. Uses the built build/ programs, a private Xvfb and
# a Wine prefix of its own. Runs as root (real-time scheduling); exits 77 (skipped) where it cannot.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

if [ "$(id -u)" -ne 0 ]; then echo "SKIP: needs root, for the real-time scheduling that the bridge applies"; exit 77; fi
if ! chrt -r 1 true 2>/dev/null; then echo "SKIP: this machine gives root no real-time scheduling"; exit 77; fi
for file in build/Mirdun.exe build/Escalona.exe build/dialog_poke.exe build-linux/sched-apply; do
  [ -f "$file" ] || { echo "SKIP: no $file (./test builds it first)"; exit 77; }
done

source scripts/wine-env.sh
wine_prefix_for race
hold_prefix tests/linux/check-race.sh "$@"

# The processor of the race: the last of those this test may use, so that under
# `taskset -c 0,1 ./test` it is one of those two.
cpu=$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')

mirdun=""
cleanup() {
  if [ -n "$mirdun" ]; then kill "$mirdun" 2>/dev/null || true; fi
  wineserver -k >/dev/null 2>&1 || true
  stop_xvfb
}
trap cleanup EXIT
start_xvfb
# The server started here, before any program, is free to run on every processor.
wineserver -p </dev/null >/dev/null 2>&1 || true
wineboot </dev/null >/dev/null 2>&1 || true

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# Control numbers from Mirdun/resource.h, and the lanes' list rows (Mirdun/Mirdun.rc).
control() { awk -v name="$1" '$1 == "#define" && $2 == name {print $3}' Mirdun/resource.h; }
bar1=$(control IDC_LANE1_BAR) bar2=$(control IDC_LANE2_BAR)
list1=$(control IDC_LANE1_PRIORITY) list2=$(control IDC_LANE2_PRIORITY) start=$(control IDC_START_RACE)
declare -A row=([TIME_CRITICAL]=0 [ABOVE_NORMAL]=2 [NORMAL]=3 [IDLE]=6)
# Base priority in a NORMAL_PRIORITY_CLASS process: the bridge's SCHED_RR priority.
declare -A base=([TIME_CRITICAL]=15 [ABOVE_NORMAL]=9 [NORMAL]=8 [IDLE]=1)

# The dialog is found and read by an observer at a real-time priority above the lab's, so that
# a loaded machine cannot make its readings of the bars late.
poke() { chrt -r 40 wine build/dialog_poke.exe Mirdun "$@" </dev/null 2>/dev/null | tr -d '\r'; }

# "RR 15" or "OTHER 0": a task's policy (field 41 of its stat) and real-time priority (40).
sched_of() {
  local stat rest fields names=(OTHER FIFO RR BATCH ISO IDLE DEADLINE)
  stat=$(cat "/proc/$mirdun/task/$1/stat" 2>/dev/null) || { echo gone; return; }
  rest=${stat##*) }
  read -r -a fields <<<"$rest"
  echo "${names[${fields[38]}]:-${fields[38]}} ${fields[37]}"
}

# The Linux task of a lane's worker, by the name that Wine gives it.
task_named() {
  local task
  for task in /proc/"$mirdun"/task/*; do
    [ "$(cat "$task/comm" 2>/dev/null)" = "$1" ] && { echo "${task##*/}"; return 0; }
  done
  return 1
}

# wait_until SECONDS COMMAND...: until COMMAND succeeds.
wait_until() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq 1 "$tries"); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
bridge_ended() { flock -n "$WINEPREFIX/linux-priorities.lock" true; }
both_tasks() { task1=$(task_named Thread1) && task2=$(task_named Thread2); }
applied() { [ "$(sched_of "$task1")" = "$1" ] && [ "$(sched_of "$task2")" = "$2" ]; }

# The bars' positions, "P1 P2" a line, read every 20 ms from the press of Partir until both are
# full; ACTIONS run between the press and the readings.
race() { poke click "$start" "$@" bars "$bar1" "$bar2" 20 | sed -n 's/^bars at *[0-9]* ms: *\([0-9]*\) *\([0-9]*\)$/\1 \2/p'; }

# The other lane's position at the first reading that shows LANE (1 or 2) full: "-" if none did.
other_when_full() {
  awk -v lane="$1" '{ mine = lane == 1 ? $1 : $2; other = lane == 1 ? $2 : $1 }
    mine >= 10 { print other; found = 1; exit } END { if (!found) print "-" }' <<<"$2"
}

# case | lane 1 | lane 2 | bridge | what happens after the press | the lane expected first |
# the most (<=N) or least (>=N) of 10 that the other lane has then done
cases=(
  "without the bridge: the workers keep Linux's own scheduling|TIME_CRITICAL|IDLE|no||-|-"
  "TIME_CRITICAL against IDLE|TIME_CRITICAL|IDLE|yes||1|<=2"
  "IDLE against TIME_CRITICAL|IDLE|TIME_CRITICAL|yes||2|<=2"
  "ABOVE_NORMAL against NORMAL|ABOVE_NORMAL|NORMAL|yes||1|<=2"
  "NORMAL against NORMAL|NORMAL|NORMAL|yes||1|>=7"
  "lane 2 raised to TIME_CRITICAL in the pass|NORMAL|NORMAL|yes|lane2 TIME_CRITICAL|2|<=9"
  "lane 1 lowered to IDLE in the pass|NORMAL|NORMAL|yes|lane1 IDLE|2|<=9"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r name level1 level2 bridged change first bound <<<"$entry"
  echo "--- $name (processor $cpu)"
  [ "$bridged" = no ] || scripts/start-bridge.sh
  taskset -c "$cpu" wine build/Mirdun.exe </dev/null >/dev/null 2>&1 &
  mirdun=$!
  if ! wait_until 60 both_tasks; then
    fail "$name: Mirdun's workers Thread1 and Thread2 not found in /proc/$mirdun within 60 s"
  else
    choose=()
    [ "$level1" = NORMAL ] || choose+=(select "$list1" "${row[$level1]}")
    [ "$level2" = NORMAL ] || choose+=(select "$list2" "${row[$level2]}")
    [ ${#choose[@]} -eq 0 ] || poke "${choose[@]}" >/dev/null
    after=()
    if [ -n "$change" ]; then
      read -r lane level <<<"$change"
      list=$list1
      [ "$lane" = lane1 ] || list=$list2
      # Once lane 1 has made a step, the pass has begun.
      after=(waitbar "$bar1" 1 select "$list" "${row[$level]}")
    fi
    if [ "$bridged" = no ]; then
      readings=$(race)
      last=$(tail -n1 <<<"$readings")
      [ "$last" = "10 10" ] || fail "$name: the pass ended with the bars at '$last', expected '10 10'"
      got="$(sched_of "$task1"), $(sched_of "$task2")"
      if [ "$got" = "OTHER 0, OTHER 0" ]; then echo "ok   $name"; else fail "$name: the workers' Linux scheduling '$got'"; fi
    elif ! wait_until 10 applied "RR ${base[$level1]}" "RR ${base[$level2]}"; then
      fail "$name: the workers' Linux scheduling '$(sched_of "$task1"), $(sched_of "$task2")', expected 'RR ${base[$level1]}, RR ${base[$level2]}' within 10 s"
    else
      readings=$(race "${after[@]}")
      other=$(other_when_full "$first" "$readings")
      number=${bound:2}
      if [ "$other" = - ]; then
        fail "$name: lane $first never showed full: $(tr '\n' ',' <<<"$readings")"
      elif { [ "${bound:0:2}" = "<=" ] && [ "$other" -le "$number" ]; } ||
           { [ "${bound:0:2}" = ">=" ] && [ "$other" -ge "$number" ]; }; then
        echo "ok   $name: lane $first full, the other at $other"
      else
        fail "$name: lane $first full with the other at $other, expected $bound; readings $(tr '\n' ',' <<<"$readings")"
      fi
    fi
  fi
  kill "$mirdun" 2>/dev/null || true
  wait "$mirdun" 2>/dev/null || true
  mirdun=""
  # The bridge ends after its last program: the next case starts one of its own.
  if [ "$bridged" = yes ] && ! wait_until 30 bridge_ended; then
    fail "$name: the bridge still runs 30 s after Mirdun ended"
  fi
done

if [ "$failures" -gt 0 ]; then echo "$failures failed"; exit 1; fi
echo "all passed"
