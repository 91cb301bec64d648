#!/usr/bin/env bash
# scripts/experiments.sh [NAME...]: runs the experiments of docs/guide.md on the built programs,
# in a private Xvfb, and prints what a user would see: list lengths, bar positions, box texts,
# whether the dialog answers. Only the named experiments when names are given.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lab-screen.sh

wanted() { [ ${#NAMES[@]} -eq 0 ] || [[ " ${NAMES[*]} " == *" $1 "* ]]; }
NAMES=("$@")
say() { printf '\n== %s\n' "$*"; }

if wanted suspends-stack; then
  say "suspends-stack: create, suspend twice, resume once, then once more"
  start Bexund
  poke Bexund click IDC_CREATE1 wait 3500 click IDC_SUSPEND1 click IDC_SUSPEND1 count IDC_LIST1 \
    click IDC_RESUME1 wait 3000 count IDC_LIST1 click IDC_RESUME1 wait 3000 count IDC_LIST1
  stop Bexund
fi

if wanted suspend-128; then
  say "suspend-128: 127 suspends are taken, the 128th is refused; the worker stays stopped"
  start Bexund
  poke Bexund click IDC_CREATE1 wait 2500 clicks 127 IDC_SUSPEND1 wait 1000 click IDC_SUSPEND1 \
    waitbox 10000 ok wait 300 count IDC_LIST1 clicks 126 IDC_RESUME1 wait 3000 count IDC_LIST1 \
    click IDC_RESUME1 wait 3000 count IDC_LIST1
  stop Bexund
fi

if wanted thread-memory; then
  say "thread-memory: create and terminate a worker until creating one fails; the address space before and after"
  start Bexund
  poke Bexund memory cycle 5000 IDC_CREATE1 IDC_TERMINATE1 waitbox 5000 memory
  stop Bexund
fi

if wanted no-child; then
  say "no-child: terminate and wait before any child was started"
  start Vorlam
  poke Vorlam click IDC_TERMINATE_PROCESS waitbox 5000 ok wait 300 click IDC_WAIT_FOR_PROCESS waitbox 5000 ok
  stop Vorlam
fi

if wanted bad-command; then
  say "bad-command: command lines that the system refuses"
  for line in "" "   " "programa_que_nao_existe.exe" 'C:\windows' 'C:\windows\win.ini' '"' \
    'C:\pasta que nao existe\x.exe'; do
    start Vorlam
    echo "command line '$line':"
    poke Vorlam text IDC_COMMAND_LINE "$line" click IDC_CREATE_PROCESS waitbox 5000
    stop Vorlam
  done
fi

if wanted terminate-then-wait; then
  say "terminate-then-wait: start a long child, terminate it, wait for it"
  start Vorlam
  poke Vorlam text IDC_COMMAND_LINE "$(helper exit_after) 60000 0" click IDC_CREATE_PROCESS wait 1000 \
    click IDC_TERMINATE_PROCESS wait 300 answers 1000 click IDC_WAIT_FOR_PROCESS waitbox 2000 ok wait 300 \
    click IDC_TERMINATE_PROCESS waitbox 1000
  stop Vorlam
fi

if wanted ended-then-terminate; then
  say "ended-then-terminate: a child that has ended by itself, then terminate"
  start Vorlam
  poke Vorlam text IDC_COMMAND_LINE "$(helper exit_after) 0 0" click IDC_CREATE_PROCESS wait 2000 \
    click IDC_TERMINATE_PROCESS waitbox 1500
  stop Vorlam
fi

if wanted still-active; then
  say "still-active: a child that ends with code 259, then wait"
  start Vorlam
  poke Vorlam text IDC_COMMAND_LINE "cmd /c exit 259" click IDC_CREATE_PROCESS wait 2000 click IDC_WAIT_FOR_PROCESS waitbox 3000
  stop Vorlam
fi

if wanted wait-blocks; then
  say "wait-blocks: wait for a child that runs 6 s; does the dialog answer meanwhile?"
  start Vorlam
  poke Vorlam text IDC_COMMAND_LINE "$(helper exit_after) 6000 0" click IDC_CREATE_PROCESS wait 500 answers 1000 \
    click IDC_WAIT_FOR_PROCESS wait 500 answers 1000 answers 1000 waitbox 8000 ok wait 300 answers 1000
  stop Vorlam
fi

if wanted race-one-cpu; then
  say "race-one-cpu: both workers on one processor, lane 1 TIME_CRITICAL, lane 2 IDLE"
  start Mirdun taskset -c 0
  poke Mirdun select IDC_LANE1_PRIORITY 0 select IDC_LANE2_PRIORITY 6 wait 300 priorities click IDC_START_RACE \
    bars IDC_LANE1_BAR IDC_LANE2_BAR 100
  echo "Linux threads of Mirdun (process, thread, nice value):"
  ps -Lo pid,tid,ni,args -p "$PROGRAM_PID" | sed 's/^/  /'
  stop Mirdun
fi

if wanted race-change; then
  say "race-change: a pass with NORMAL in both lanes; lane 2 set to IDLE in the middle"
  start Mirdun taskset -c 0
  poke Mirdun click IDC_START_RACE waitbar IDC_LANE1_BAR 3 select IDC_LANE2_PRIORITY 6 wait 100 priorities \
    bars IDC_LANE1_BAR IDC_LANE2_BAR 100
  stop Mirdun
fi

if wanted class-realtime; then
  say "class-realtime: choose REAL_TIME for the process"
  start Mirdun
  poke Mirdun priorities select IDC_PRIORITY_CLASS 0 wait 300 priorities select IDC_PRIORITY_CLASS 3 wait 300 priorities
  stop Mirdun
fi
