# shellcheck shell=bash
# Sourced by scripts/pictures.sh and scripts/experiments.sh: the built programs in a private
# Xvfb and Wine prefix, with functions to start one, drive it through dialog_poke and take its
# picture.
source scripts/wine-env.sh

scripts/configure.sh default
cmake --build --preset default --target Vorlam Bexund Mirdun Minimiza dialog_poke exit_after -j"$(nproc)" >/dev/null

# A prefix of its own, set up as the tests' (no window manager in Xvfb, so Wine draws the frames).
wine_prefix_for pictures

start_xvfb
wine_services_up
trap 'wineserver -k >/dev/null 2>&1 || true; stop_xvfb' EXIT

# control PROGRAM NAME: the number that PROGRAM/resource.h gives the control NAME (IDC_...).
control() {
  local number
  number=$(awk -v name="$2" '$1 == "#define" && $2 == name {print $3}' "$1/resource.h")
  [ -n "$number" ] || { echo "no control $2 in $1/resource.h" >&2; return 1; }
  echo "$number"
}

# poke PROGRAM ACTION...: dialog_poke on the program's dialog; a control is named as in the
# program's resource.h (click IDC_CREATE1) and goes to dialog_poke as its number.
poke() {
  local program=$1 word
  local args=("$program")
  shift
  for word in "$@"; do
    if [[ $word == IDC_* ]]; then
      word=$(control "$program" "$word") || return 1
    fi
    args+=("$word")
  done
  wine build/dialog_poke.exe "${args[@]}" </dev/null 2>/dev/null | tr -d '\r'
}
helper() { printf 'Z:%s\\build\\%s.exe\n' "$(pwd -P | sed 's|/|\\|g')" "$1"; }

# The program's top-level windows that are on screen, as "W H X Y" lines.
windows_of() {
  xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\":" '$2 == t {print $1}' | while read -r id; do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    grep -q 'Map State: IsViewable' <<<"$info" || continue
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
         /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w, h, x, y}' <<<"$info"
  done
}

# shoot OUT PROGRAM: the screen cut to the union of the program's windows.
shoot() {
  local out=$1 program=$2 box
  box=$(windows_of "$program" | awk 'NR == 1 {l=$3; t=$4; r=$3+$1; b=$4+$2}
        {if ($3<l) l=$3; if ($4<t) t=$4; if ($3+$1>r) r=$3+$1; if ($4+$2>b) b=$4+$2}
        END {if (NR) printf "%dx%d+%d+%d", r-l, b-t, l, t}')
  [ -n "$box" ] || { echo "no window of $program on screen" >&2; return 1; }
  import -window root -crop "$box" +repage -strip "PNG8:docs/$out"
  echo "docs/$out ($box)"
}

# start PROGRAM [WINE ARGS...]: starts it and waits for its dialog.
start() {
  local program=$1
  shift
  "$@" wine "build/$program.exe" </dev/null >/dev/null 2>&1 &
  PROGRAM_PID=$!
  for _ in $(seq 1 100); do
    [ -n "$(windows_of "$program")" ] && break
    sleep 0.1
  done
  sleep 0.5
  # Message boxes appear in the middle of the screen: the dialog goes there too, as a user's
  # window would be, so that a box is seen over its dialog.
  poke "$program" centre wait 200 >/dev/null
}

stop() {
  kill "$PROGRAM_PID" 2>/dev/null || true
  wait "$PROGRAM_PID" 2>/dev/null || true
  for _ in $(seq 1 50); do
    [ -z "$(windows_of "$1")" ] && break
    sleep 0.1
  done
}
