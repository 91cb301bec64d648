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

if wanted vorlam; then
  start Vorlam
  shoot vorlam.png Vorlam
  stop Vorlam
fi

if wanted vorlam-not-found; then
  start Vorlam
  poke Vorlam text $V_LINE "programa_que_nao_existe.exe" click $V_CREATE waitbox 5000
  shoot vorlam-not-found.png Vorlam
  stop Vorlam
fi

if wanted vorlam-no-child; then
  start Vorlam
  poke Vorlam click $V_TERMINATE waitbox 5000
  shoot vorlam-no-child.png Vorlam
  stop Vorlam
fi

if wanted vorlam-ended; then
  start Vorlam
  poke Vorlam text $V_LINE "notepad.exe" click $V_CREATE wait 1500 \
    click $V_TERMINATE wait 500 click $V_WAIT waitbox 5000
  shoot vorlam-ended.png Vorlam
  stop Vorlam
fi

if wanted bexund; then
  start Bexund
  shoot bexund.png Bexund
  stop Bexund
fi

if wanted bexund-one-suspended; then
  start Bexund
  poke Bexund click $B_CREATE1 wait 300 click $B_CREATE2 wait 3500 click $B_SUSPEND2 wait 4200 \
    count $B_LIST1 count $B_LIST2
  shoot bexund-one-suspended.png Bexund
  stop Bexund
fi

if wanted bexund-suspend-128; then
  start Bexund
  poke Bexund click $B_CREATE1 wait 2500 clicks 127 $B_SUSPEND1 wait 1000 click $B_SUSPEND1 waitbox 10000
  shoot bexund-suspend-128.png Bexund
  stop Bexund
fi

if wanted mirdun; then
  start Mirdun
  shoot mirdun.png Mirdun
  stop Mirdun
fi

if wanted mirdun-race; then
  start Mirdun
  poke Mirdun select $M_PRIO1 1 select $M_PRIO2 5 wait 300 click $M_START waitbar $M_BAR1 4
  shoot mirdun-race.png Mirdun
  stop Mirdun
fi

if wanted mirdun-class-list; then
  start Mirdun
  poke Mirdun open $M_CLASS wait 500
  shoot mirdun-class-list.png Mirdun
  stop Mirdun
fi

if wanted mirdun-minimized; then
  start Mirdun
  poke Mirdun minimize wait 1000
  shoot mirdun-minimized.png Mirdun
  stop Mirdun
fi

if wanted bexund-no-memory; then
  start Bexund
  # With memory used up the box can take a while to paint.
  poke Bexund cycle 5000 $B_CREATE1 $B_TERMINATE1 waitbox 5000 wait 2000
  shoot bexund-no-memory.png Bexund
  stop Bexund
fi
