# Sourced by ./run, ./test and the screenshot and benchmark scripts: a private Wine prefix of
# this project's own, made once, and a display.
#   wine_prefix_for run|test   sets WINEPREFIX and makes the prefix if it is missing
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_prefix_for() {
  local purpose=$1
  local root=${XDG_DATA_HOME:-$HOME/.local/share}/process-thread-lab
  export WINEPREFIX=$root/wine-$purpose
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX (once; this takes some seconds)..." >&2
    mkdir -p "$root"
    wineboot -i </dev/null >/dev/null 2>&1 || true
    wineserver -w
    # No crash dialog: a crash shows as the process's exit code.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    if [ "$purpose" = test ]; then
      # Xvfb has no window manager: without this every closing window costs two seconds.
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    fi
    wineserver -w
  fi
}

# Starts the Wine services detached, so that no caller's pipes are held open by them.
wine_services_up() {
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot </dev/null >/dev/null 2>&1 || true
}

wine_services_down() {
  wineserver -k >/dev/null 2>&1 || true
}
