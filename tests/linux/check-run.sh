#!/usr/bin/env bash
# check-run.sh: ./run Vorlam from a terminal on a bare X server, then on one with a window
# manager (Openbox), in one private data folder, so that each start finds the other's setting in
# the prefix. What a user sees is read off the screen and the view:
#   bare     ./run says that Wine draws the frames; the dialog's window is the screen's own child
#            and shows a title bar: its top rows differ from the dialog's face below. ./run Vigia
#            lists no child of Vorlam (Wine's console host for the terminal is none of the user's)
#   openbox  ./run names the window manager; the manager has taken the dialog into a frame of its
#            own, taller than the dialog's window, which shows no second title bar of Wine's
# Skips (77) without Xvfb, Openbox or script(1).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in Xvfb openbox xprop xwininfo import script; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
data=$(mktemp -d)
xvfb="" manager="" run=""
prefix=$data/process-thread-lab/wine-run
trap 'if [ -n "$run" ]; then WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; fi
      if [ -n "$manager" ]; then kill "$manager" 2>/dev/null || true; fi
      kill "$xvfb" 2>/dev/null || true
      rm -rf "$data"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$data/display" </dev/null >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$data/display" ] && break; sleep 0.1; done
DISPLAY=:$(head -n1 "$data/display")
export DISPLAY

fail=0
say() { echo "FAIL ($1): $2"; fail=1; }

# pixel X Y: the screen's colour there, in hexadecimal.
pixel() { import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null | awk 'NR == 2 { print $3 }'; }

# start: ./run Vorlam in the background; sets win to the dialog's X window once it shows painted.
start() {
  # In a terminal of its own, as a user starts it.
  XDG_DATA_HOME=$data script -qfec "$root/run Vorlam" "$data/typescript" </dev/null >/dev/null 2>&1 &
  run=$!
  win=""
  for _ in $(seq 1 300); do
    win=$(xwininfo -root -tree 2>/dev/null | awk '!found && /"Vorlam": \("vorlam.exe"/ { print $1; found = 1 }')
    [ -n "$win" ] && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.5
  done
  tr -d '\r' <"$data/typescript" >"$data/out"
  [ -n "$win" ] || { echo "FAIL: no dialog; ./run said:"; cat "$data/out"; exit 1; }
  read -r x y w h < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                                                 /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
  # The face, low in the dialog: there once the dialog has painted.
  face=""
  for _ in $(seq 1 100); do
    face=$(pixel $((x + w / 2)) $((y + h - 5)))
    [ -n "$face" ] && [ "$face" != "$(pixel 1023 767)" ] && break
    sleep 0.1
  done
  top=$(pixel $((x + w / 2)) $((y + 8)))
  parent=$(xwininfo -id "$win" -children | awk '/Parent window id:/ { print $4 }')
}

stop() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  wait "$run" 2>/dev/null || true
  run=""
}

# Bare: nobody else draws a frame.
start
grep -qx "No window manager runs on $DISPLAY: Wine draws the windows' title bars and borders itself" "$data/out" ||
  say bare "./run did not say that Wine draws the frames: $(cat "$data/out")"
rootwin=$(xwininfo -root | awk '/Window id:/ { print $4 }')
[ "$parent" = "$rootwin" ] || say bare "the dialog's window is not the screen's own child"
[ "$top" != "$face" ] || say bare "no title bar: the dialog's top row shows its face ($face)"
XDG_DATA_HOME=$data script -qfec "$root/run Vigia --once" /dev/null </dev/null 2>&1 | tr -d '\r' >"$data/view" || true
grep -q '^Vorlam\.exe  processo' "$data/view" || say bare "the view shows no Vorlam: $(cat "$data/view")"
grep -q 'sem processos filhos' "$data/view" || say bare "the view lists a child that nobody started: $(grep -A3 ' filho ' "$data/view")"
stop

# With a window manager: it draws the frame, and Wine leaves it alone.
openbox >/dev/null 2>&1 &
manager=$!
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
start
grep -qx "The window manager (Openbox) draws the windows' title bars and borders" "$data/out" ||
  say openbox "./run did not name the window manager: $(cat "$data/out")"
if [ "$parent" = "$rootwin" ]; then
  say openbox "the window manager has not framed the dialog"
else
  frame_h=$(xwininfo -id "$parent" | awk '/Height:/ { print $NF }')
  [ "$frame_h" -gt "$h" ] || say openbox "the manager's frame ($frame_h) is no taller than the dialog ($h)"
fi
[ "$top" = "$face" ] || say openbox "Wine drew a title bar of its own inside the manager's frame ($top, face $face)"
stop

[ "$fail" -eq 0 ] && echo "ok: Wine's frames on a bare display, the window manager's with one, and no child in the view"
exit "$fail"
