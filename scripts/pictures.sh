#!/usr/bin/env bash
# scripts/pictures.sh [NAME...]: makes the pictures of the README and docs/guide.md from the built
# programs, in a private Xvfb, into docs/*.png (only the named ones when names are given).
# Each picture is one state a user can reach by hand; dialog_poke puts the dialog there. A
# picture is cut to the program's windows on screen (the dialog and any box it shows), so that
# boxes and drop-down lists that overlap the dialog are in it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lab-screen.sh

wanted() { [ ${#NAMES[@]} -eq 0 ] || [[ " ${NAMES[*]} " == *" $1 "* ]]; }
NAMES=("$@")

# picture [--one-cpu] NAME PROGRAM [dialog_poke actions]: starts PROGRAM (on processor 0 alone
# with --one-cpu), puts it into the state, saves NAME.png.
picture() {
  local launcher=()
  if [ "$1" = --one-cpu ]; then
    launcher=(taskset -c 0)
    shift
  fi
  local name=$1 program=$2
  shift 2
  wanted "$name" || return 0
  start "$program" "${launcher[@]}"
  [ $# -eq 0 ] || poke "$program" "$@"
  shoot "$name.png" "$program"
  stop "$program"
}

picture vorlam Vorlam
picture vorlam-not-found Vorlam text IDC_COMMAND_LINE "programa_que_nao_existe.exe" click IDC_CREATE_PROCESS waitbox 5000
picture vorlam-no-child Vorlam click IDC_TERMINATE_PROCESS waitbox 5000
picture vorlam-ended Vorlam text IDC_COMMAND_LINE "notepad.exe" click IDC_CREATE_PROCESS wait 1500 \
  click IDC_TERMINATE_PROCESS wait 500 click IDC_WAIT_FOR_PROCESS waitbox 5000

picture bexund Bexund
picture bexund-one-suspended Bexund click IDC_CREATE1 wait 300 click IDC_CREATE2 wait 3500 \
  click IDC_SUSPEND2 wait 4200 count IDC_LIST1 count IDC_LIST2
picture bexund-suspend-128 Bexund click IDC_CREATE1 wait 2500 clicks 127 IDC_SUSPEND1 wait 1000 \
  click IDC_SUSPEND1 waitbox 10000
# With memory used up the box can take a while to paint.
picture bexund-no-memory Bexund cycle 5000 IDC_CREATE1 IDC_TERMINATE1 waitbox 5000 wait 2000

picture mirdun Mirdun
picture --one-cpu mirdun-race Mirdun select IDC_LANE1_PRIORITY 0 select IDC_LANE2_PRIORITY 6 wait 300 click IDC_START_RACE \
  waitbar IDC_LANE1_BAR 5
picture mirdun-class-list Mirdun open IDC_PRIORITY_CLASS wait 500
# Minimized as the guide does it, by the project's command from outside.
if wanted mirdun-minimized; then
  start Mirdun
  wine build/Minimiza.exe Mirdun </dev/null 2>/dev/null | tr -d '\r'
  sleep 1
  shoot mirdun-minimized.png Mirdun
  stop Mirdun
fi

