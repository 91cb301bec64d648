# shellcheck shell=bash
# Sourced by ./run, ./test and the screenshot and benchmark scripts: a private Wine prefix of
# this project's own, made once, and a display.
#   wine_prefix_for run|test [win32|win64]   sets WINEARCH and WINEPREFIX (one prefix for each
#                                            purpose and architecture), and makes it if missing
# Wine maps file names through the Unix locale: without a UTF-8 one (a bare server, a container,
# env -i) accented names are lost. C.UTF-8 is always there, and Wine still gives it code page 1252.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
  export LC_ALL=C.UTF-8
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_prefix_for() {
  local purpose=$1 arch=${2:-win32}
  local home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
  export HOME=$home
  local root=${XDG_DATA_HOME:-$home/.local/share}/process-thread-lab
  # A win64 prefix would run the 32-bit programs too; they are tested in a 32-bit one all the same,
  # as most of their users run them.
  export WINEARCH=$arch
  if [ "$arch" = win32 ]; then
    export WINEPREFIX=$root/wine-$purpose
  else
    export WINEPREFIX=$root/wine-$purpose-$arch
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix for $purpose ($arch) in $WINEPREFIX: about ten seconds, once" >&2
    mkdir -p "$root"
    wineboot -i </dev/null >/dev/null 2>&1 || true
    wineserver -w
    # No crash dialog: a crash shows as the process's exit code.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    if [ "$purpose" != run ]; then
      # Xvfb has no window manager: without this every closing window costs two seconds.
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    fi
    wineserver -w
  fi
  # Wine's own fonts, which this Wine does not find by itself: the bitmap "MS Sans Serif" of the
  # dialog templates, with the Windows face's metrics, and Tahoma and Marlett for captions and
  # their buttons. Without them the dialogs are drawn in DejaVu Sans, a sixth wider.
  local fonts=/usr/share/wine/fonts
  if [ ! -f "$WINEPREFIX/.wine-fonts" ] && [ -f "$fonts/sserife.fon" ]; then
    wine reg add 'HKCU\Software\Wine\Fonts' /v Path /d "Z:${fonts//\//\\}" /f >/dev/null 2>&1
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
      /v 'MS Sans Serif 8,10,12,14,18,24' /d "Z:${fonts//\//\\}\\sserife.fon" /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.wine-fonts"
  fi
}

# window_manager_name: the name of the window manager that runs on $DISPLAY, "" when none does.
# A window manager that follows the EWMH names a window of its own on the root's
# _NET_SUPPORTING_WM_CHECK, which names itself there too (a stale one, of an ended manager, does
# not exist any more); its _NET_WM_NAME is the manager's name.
window_manager_name() {
  local check own name
  check=$(xprop -root -notype -f _NET_SUPPORTING_WM_CHECK 32x ' $0' _NET_SUPPORTING_WM_CHECK 2>/dev/null |
          awk '$2 ~ /^0x/ { print $2 }')
  [ -n "$check" ] || return 0
  own=$(xprop -id "$check" -notype -f _NET_SUPPORTING_WM_CHECK 32x ' $0' _NET_SUPPORTING_WM_CHECK 2>/dev/null |
        awk '$2 ~ /^0x/ { print $2 }')
  [ "$own" = "$check" ] || return 0
  name=$(xprop -id "$check" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
  echo "${name:-unnamed}"
}

# frames_for_display, after wine_prefix_for: who draws the windows' frames (title bar, borders,
# the caption's buttons) for the programs started now. A window manager on the display does, as
# on a desktop; without one (a bare X server, Xvfb) nobody would, so Wine draws them itself, as
# under the tests. The prefix's setting is written only when it changes. Says which, in one line.
frames_for_display() {
  local manager wanted now
  manager=$(window_manager_name)
  if [ -n "$manager" ]; then wanted=Y; else wanted=N; fi
  now=$(awk '/^\[Software\\\\Wine\\\\X11 Driver\]/ { key = 1; next } /^\[/ { key = 0 }
             key && /^"Managed"=/ { gsub(/"/, "", $0); sub(/^Managed=/, "", $0); print }' "$WINEPREFIX/user.reg" 2>/dev/null)
  if [ "${now:-Y}" != "$wanted" ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$wanted" /f >/dev/null 2>&1
  fi
  if [ -n "$manager" ]; then
    echo "The window manager ($manager) draws the windows' title bars and borders" >&2
  else
    echo "No window manager runs on $DISPLAY: Wine draws the windows' title bars and borders itself" >&2
  fi
}

# hold_prefix SCRIPT [ARGS...], after wine_prefix_for, in a script that runs programs in the
# prefix for a while (the suites, the benchmarks): one such run at a time in a prefix, so that one
# run's end never ends the programs of another. A second run waits for the first: SCRIPT (its
# path from the project's folder) is run again under flock(1), which alone holds the lock, so that
# neither the Wine server nor a program that outlives the run keeps it. Once the lock is held, a
# server still running for the prefix was left by a run that was killed, with whatever that run
# had started: it is ended first.
hold_prefix() {
  local script=$1
  shift
  if [ "${LAB_PREFIX_HELD:-}" = "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    return
  fi
  local lock=$WINEPREFIX.lock
  if ! flock -n "$lock" true; then echo "Waiting for another run that uses $WINEPREFIX to end" >&2; fi
  LAB_PREFIX_HELD=$WINEPREFIX exec flock -o "$lock" "$script" "$@"
}

# Starts the Wine services detached, so that no caller's pipes are held open by them. A server
# that another run of ours already keeps for this prefix is shared, and left to that run to end.
wine_services_up() {
  WINE_SERVER_OURS=""
  if wineserver -p </dev/null >/dev/null 2>&1; then WINE_SERVER_OURS=1; fi
  wineboot </dev/null >/dev/null 2>&1 || true
}

wine_services_down() {
  if [ -n "${WINE_SERVER_OURS:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
}

# Starts a private Xvfb on a free display (the server picks it, so parallel runs never clash)
# and exports DISPLAY; stop_xvfb ends it.
start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" </dev/null >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  DISPLAY=":$(head -n1 "$fdfile")"
  export DISPLAY XVFB_PID
  rm -f "$fdfile"
}

stop_xvfb() {
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
