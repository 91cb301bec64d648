#!/usr/bin/env bash
# check-sched-apply.sh GROUP APPLIER FIXTURE: one group of the applier's cases, on real Linux tasks.
# FIXTURE is two_threads, a process of two idle tasks; each case reads back what Linux reports of
# them in /proc/PID/task/TID/stat: the policy (field 41), the real-time priority (40) and the nice
# value (19). Runs as root, which can start a fixture as another user, drop its own privilege and
# grant a file capability; exits 77 (skipped) where it cannot.
set -euo pipefail
group=$1 applier=$2 fixture=$3
here=$(cd "$(dirname "$0")" && pwd)

if [ "$(id -u)" -ne 0 ]; then echo "SKIP: needs root, to run tasks as another user"; exit 77; fi
if ! chrt -r 1 true 2>/dev/null; then echo "SKIP: this machine gives root no real-time scheduling"; exit 77; fi

work=$(mktemp -d)
chmod 755 "$work"
fixtures=()
cleanup() {
  touch "$work/ids/stop" 2>/dev/null || true
  for pid in "${fixtures[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait || true
  rm -rf "$work"
}
trap cleanup EXIT

# The applier and the fixture where an ordinary user may run them, the copy without any capability
# of the built file. The ids of the fixtures go to a folder that every user may write.
cp "$applier" "$work/sched-apply"
cp "$fixture" "$work/two_threads"
mkdir -m 1777 "$work/ids"
nobody_group=$(id -gn nobody)
as_nobody=(setpriv --reuid=nobody --regid="$nobody_group" --clear-groups)

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
# check WHAT GOT EXPECTED: one reading against what it should be.
check() {
  if [ "$2" = "$3" ]; then echo "ok   $1: '$2'"; else fail "$1: '$2', expected '$3'"; fi
}
finish() {
  if [ "$failures" -gt 0 ]; then echo "$failures failed"; exit 1; fi
  echo "all passed"
}

# The prefixes: ours, and one of nobody's, which nobody's applier may write its status file in.
prefix=$work/prefix
mkdir "$prefix" "$work/elsewhere"
ln -s "$prefix" "$work/prefix-link"
nobody_prefix=$work/nobody-prefix
mkdir "$nobody_prefix"
chown nobody:"$nobody_group" "$nobody_prefix"

# Field N (as proc(5) counts them) of a stat line, counted after the last ')'.
stat_field() {
  local stat rest fields
  stat=$(cat "/proc/$1/task/$2/stat" 2>/dev/null) || { echo gone; return; }
  rest=${stat##*) }
  read -r -a fields <<<"$rest"
  echo "${fields[$3 - 3]}"
}

# "RR 7 nice 5": a task's policy, real-time priority and nice value as Linux reports them.
sched_state() {
  local policy
  policy=$(stat_field "$1" "$2" 41)
  [ "$policy" != gone ] || { echo gone; return; }
  local names=(OTHER FIFO RR BATCH ISO IDLE DEADLINE)
  echo "${names[$policy]:-$policy} $(stat_field "$1" "$2" 40) nice $(stat_field "$1" "$2" 19)"
}

# SCHED_OTHER at nice 5 for those of the given tasks that live, so that a change to either shows.
reset_tasks() {
  python3 -c 'import os, sys
for t in sys.argv[1:]:
    try:
        os.sched_setscheduler(int(t), os.SCHED_OTHER, os.sched_param(0))
        os.setpriority(os.PRIO_PROCESS, int(t), 5)
    except ProcessLookupError:
        pass' "$@"
}

# start_fixture NAME USER WINEPREFIX: a fixture run by USER (root or nobody) with that WINEPREFIX
# ("-" for none); sets pid[NAME], tid[NAME] (its second task) and the start times of both tasks.
declare -A pid tid start main_start
start_fixture() {
  local name=$1 user=$2 wineprefix=$3 ids=$work/ids/$1
  local run=(env -u WINEPREFIX)
  [ "$wineprefix" = - ] || run=(env WINEPREFIX="$wineprefix")
  [ "$user" = root ] || run=("${as_nobody[@]}" "${run[@]}")
  (cd "$work" && exec "${run[@]}" "$work/two_threads" "$ids") &
  fixtures+=($!)
  for _ in $(seq 1 300); do
    [ -s "$ids" ] && break
    sleep 0.1
  done
  read -r "pid[$name]" "tid[$name]" <"$ids"
  start[$name]=$(stat_field "${pid[$name]}" "${tid[$name]}" 22)
  main_start[$name]=$(stat_field "${pid[$name]}" "${pid[$name]}" 22)
}

# A line's placeholders filled in from a fixture's numbers.
fill() {
  local name=$1 text=$2
  text=${text//"{pid}"/${pid[$name]}}
  text=${text//"{tid}"/${tid[$name]}}
  text=${text//"{start}"/${start[$name]}}
  text=${text//"{start+1}"/$((start[$name] + 1))}
  text=${text//"{main_start}"/${main_start[$name]}}
  text=${text//"{main_start+1}"/$((main_start[$name] + 1))}
  text=${text//"{pid of here2}"/${pid[here2]:-}}
  echo "$text"
}

summary() { echo "sched-apply: lines not understood $1, requests refused $2, changes failed 0"; }

requests() {
  start_fixture here root "$prefix"
  start_fixture here2 root "$prefix"
  start_fixture nobody nobody "$prefix"
  start_fixture elsewhere root "$work/elsewhere"
  start_fixture link root "$work/prefix-link"
  start_fixture none root -
  start_fixture relative root prefix
  start_fixture ended root "$prefix"
  kill -USR1 "${pid[ended]}"
  for _ in $(seq 1 300); do
    [ -e "/proc/${pid[ended]}/task/${tid[ended]}" ] || break
    sleep 0.1
  done

  local refused1 not_understood1
  refused1=$(summary 0 1)
  not_understood1=$(summary 1 0)
  # case | fixture | lines fed (\n between them) | its second task after | its first task after |
  # the error stream
  local cases=(
    "rr at the lowest priority|here|set {pid} {tid} {start} rr 1|RR 1 nice 5|OTHER 0 nice 5|"
    "rr at the highest lab priority|here|set {pid} {tid} {start} rr 31|RR 31 nice 5|OTHER 0 nice 5|"
    "the first task, named by the process's number|here|set {pid} {pid} {main_start} rr 12|OTHER 0 nice 5|RR 12 nice 5|"
    "back to other, at nice 0|here|set {pid} {tid} {start} rr 7\nset {pid} {tid} {start} other 0|OTHER 0 nice 0|OTHER 0 nice 5|"
    "comments, empty lines and a CR before the LF|here|# Escalona\n\n\r\nset {pid} {tid} {start} rr 9\r|RR 9 nice 5|OTHER 0 nice 5|"
    "the same prefix through a symbolic link|link|set {pid} {tid} {start} rr 7|RR 7 nice 5|OTHER 0 nice 5|"
    "a wrong start time|here|set {pid} {tid} {start+1} rr 7|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "a thread's number given as its process's|here|set {tid} {tid} {start} rr 7|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "a task of another process|here|set {pid of here2} {tid} {start} rr 7|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "another user's process|nobody|set {pid} {tid} {start} rr 7|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "another prefix|elsewhere|set {pid} {tid} {start} rr 7|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "a process without WINEPREFIX|none|set {pid} {tid} {start} rr 7|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "a relative WINEPREFIX naming our prefix|relative|set {pid} {tid} {start} rr 7|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "priority 0|here|set {pid} {tid} {start} rr 0|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "priority 32, the bridge's|here|set {pid} {tid} {start} rr 32|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "priority 99|here|set {pid} {tid} {start} rr 99|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "other at a priority but 0|here|set {pid} {tid} {start} other 5|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "malformed lines|here|set {pid} {tid} {start} rr\nset {pid} {tid} {start} fifo 7\nset {pid} {tid} {start} rr 7 7\nset {pid} {tid} -{start} rr 7\nset {pid} {tid} {start} rr 7x\nSET {pid} {tid} {start} rr 7\nset 0 {tid} {start} rr 7\nbridge {pid}\nbridge {pid} {main_start} 32|OTHER 0 nice 5|OTHER 0 nice 5|$(summary 9 0)"
    "a last line without its line end|here|set {pid} {tid} {start} rr 12\c|OTHER 0 nice 5|OTHER 0 nice 5|$not_understood1"
    "a task that has ended, then one that lives|ended|set {pid} {tid} {start} rr 7\nset {pid} {pid} {main_start} rr 8|gone|RR 8 nice 5|"
    "bridge: every task of the process at 32|here|bridge {pid} {main_start}|RR 32 nice 5|RR 32 nice 5|"
    "server: every task of the process at 32|here|server {pid} {main_start}|RR 32 nice 5|RR 32 nice 5|"
    "server of another user's process|nobody|server {pid} {main_start}|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "server in another prefix|elsewhere|server {pid} {main_start}|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "bridge with a wrong start time|here|bridge {pid} {main_start+1}|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "bridge named by a thread's number|here|bridge {tid} {start}|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "bridge of another user's process|nobody|bridge {pid} {main_start}|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
    "bridge in another prefix|elsewhere|bridge {pid} {main_start}|OTHER 0 nice 5|OTHER 0 nice 5|$refused1"
  )
  local row name fixture lines second first errors rc got_second got_first got_errors
  for row in "${cases[@]}"; do
    IFS='|' read -r name fixture lines second first errors <<<"$row"
    reset_tasks "${pid[$fixture]}" "${tid[$fixture]}"
    rc=0
    got_errors=$(printf '%b\n' "$(fill "$fixture" "$lines")" | WINEPREFIX=$prefix "$work/sched-apply" 2>&1 >/dev/null) || rc=$?
    got_second=$(sched_state "${pid[$fixture]}" "${tid[$fixture]}")
    got_first=$(sched_state "${pid[$fixture]}" "${pid[$fixture]}")
    if [ "$rc" -ne 0 ] || [ "$got_second" != "$second" ] || [ "$got_first" != "$first" ] || [ "$got_errors" != "$errors" ]; then
      fail "$name: exit code $rc (expected 0), second task '$got_second' (expected '$second'), first task '$got_first' (expected '$first'), error stream '$got_errors' (expected '$errors')"
    else
      echo "ok   $name"
    fi
  done
  finish
}

# Without CAP_SYS_NICE: one line, exit code 3, the status file says why, the input is left unread
# and nobody's own fixture keeps its scheduling.
without_privilege() {
  start_fixture nobody nobody "$nobody_prefix"
  local copy
  copy=$(realpath "$work/sched-apply")
  local cases=(
    "first start||Linux priorities not applied (the race runs as under plain Wine): this needs CAP_SYS_NICE. To grant it once: sudo setcap cap_sys_nice=ep $copy"
    "after a rebuild that took the capability away|--rebuilt|Linux priorities not applied (the race runs as under plain Wine): this needs CAP_SYS_NICE, which the rebuild of the applier took away. To grant it again: sudo setcap cap_sys_nice=ep $copy"
  )
  local row name flag line input rc errors left status
  for row in "${cases[@]}"; do
    IFS='|' read -r name flag line <<<"$row"
    reset_tasks "${pid[nobody]}" "${tid[nobody]}"
    rm -f "$nobody_prefix/linux-priorities.status"
    input=$work/input
    printf '%b\n' "$(fill nobody "set {pid} {tid} {start} rr 7\nbridge {pid} {main_start}")" >"$input"
    # The applier and cat share one open input: what the applier did not read, cat reads.
    exec 5<"$input"
    rc=0
    "${as_nobody[@]}" env WINEPREFIX="$nobody_prefix" "$copy" ${flag:+"$flag"} <&5 2>"$work/errors" || rc=$?
    left=$(cat <&5)
    exec 5<&-
    errors=$(cat "$work/errors")
    status=$(cat "$nobody_prefix/linux-priorities.status" 2>/dev/null || echo missing)
    if [ "$rc" -ne 3 ] || [ "$errors" != "$line" ] || [ "$status" != "not-applied cap_sys_nice" ] ||
       [ "$left" != "$(cat "$input")" ] ||
       [ "$(sched_state "${pid[nobody]}" "${tid[nobody]}")" != "OTHER 0 nice 5" ] ||
       [ "$(sched_state "${pid[nobody]}" "${pid[nobody]}")" != "OTHER 0 nice 5" ]; then
      fail "$name: exit code $rc (expected 3), error stream '$errors' (expected '$line'), status '$status', input left unread '$left', tasks $(sched_state "${pid[nobody]}" "${tid[nobody]}"), $(sched_state "${pid[nobody]}" "${pid[nobody]}")"
    else
      echo "ok   $name"
    fi
  done
  finish
}

# With the file capability, an ordinary user's applier changes that user's own task, refuses
# root's in the same prefix, and says "applied".
with_the_file_capability() {
  mkdir -m 755 "$work/capable"
  cp "$work/sched-apply" "$work/capable/sched-apply"
  if ! setcap cap_sys_nice=ep "$work/capable/sched-apply" 2>/dev/null; then
    echo "SKIP: this file system takes no file capability"
    exit 77
  fi
  start_fixture nobody nobody "$nobody_prefix"
  start_fixture root root "$nobody_prefix"
  reset_tasks "${pid[nobody]}" "${tid[nobody]}" "${pid[root]}" "${tid[root]}"
  local rc=0 errors
  errors=$({ fill nobody "set {pid} {tid} {start} rr 7"; fill root "set {pid} {tid} {start} rr 7"; } |
    "${as_nobody[@]}" env WINEPREFIX="$nobody_prefix" "$work/capable/sched-apply" 2>&1 >/dev/null) || rc=$?
  check "exit code" "$rc" 0
  check "error stream" "$errors" "$(summary 0 1)"
  check "status file" "$(cat "$nobody_prefix/linux-priorities.status" 2>/dev/null)" applied
  check "nobody's second task" "$(sched_state "${pid[nobody]}" "${tid[nobody]}")" "RR 7 nice 5"
  check "nobody's first task" "$(sched_state "${pid[nobody]}" "${pid[nobody]}")" "OTHER 0 nice 5"
  check "root's second task" "$(sched_state "${pid[root]}" "${tid[root]}")" "OTHER 0 nice 5"
  finish
}

# No WINEPREFIX, or one that is no folder: one line, exit code 2, nothing changed or written.
without_prefix() {
  start_fixture here root "$prefix"
  local cases=(
    "no WINEPREFIX|-|sched-apply: no WINEPREFIX in the environment: nothing applied"
    "an empty WINEPREFIX||sched-apply: no WINEPREFIX in the environment: nothing applied"
    "a WINEPREFIX that does not exist|$work/missing|sched-apply: WINEPREFIX $work/missing is not a folder: nothing applied"
  )
  local row name wineprefix line run rc errors
  for row in "${cases[@]}"; do
    IFS='|' read -r name wineprefix line <<<"$row"
    reset_tasks "${pid[here]}" "${tid[here]}"
    run=(env WINEPREFIX="$wineprefix")
    [ "$wineprefix" != - ] || run=(env -u WINEPREFIX)
    rc=0
    errors=$(fill here "bridge {pid} {main_start}" | "${run[@]}" "$work/sched-apply" 2>&1 >/dev/null) || rc=$?
    if [ "$rc" -ne 2 ] || [ "$errors" != "$line" ] || [ -n "$(ls -A "$prefix")" ] ||
       [ "$(sched_state "${pid[here]}" "${tid[here]}")" != "OTHER 0 nice 5" ]; then
      fail "$name: exit code $rc (expected 2), error stream '$errors' (expected '$line'), prefix holds '$(ls -A "$prefix")', second task $(sched_state "${pid[here]}" "${tid[here]}")"
    else
      echo "ok   $name"
    fi
  done
  finish
}

# scripts/build-linux.sh in a copy of the tree: a build with no source changed keeps the granted
# capability and says nothing; a changed source rebuilds, and one line says the capability is gone.
rebuild() {
  local tree=$work/tree
  mkdir -p "$tree/scripts" "$tree/tests"
  cp "$here/../../scripts/build-linux.sh" "$tree/scripts/"
  cp -r "$here/../../linux" "$tree/linux"
  cp -r "$here" "$tree/tests/linux"
  local applier_copy=$tree/build-linux/sched-apply said
  said=$("$tree/scripts/build-linux.sh" sched-apply)
  [ -x "$applier_copy" ] || { fail "the first build made no $applier_copy"; finish; }
  if ! setcap cap_sys_nice=ep "$applier_copy" 2>/dev/null; then
    echo "SKIP: this file system takes no file capability"
    exit 77
  fi
  check "the first build said" "$said" ""
  said=$("$tree/scripts/build-linux.sh" sched-apply)
  check "a build with no source changed said" "$said" ""
  check "its capability after it" "$(getcap "$applier_copy")" "$applier_copy cap_sys_nice=ep"
  echo "/* changed */" >>"$tree/linux/sched-apply.c"
  said=$("$tree/scripts/build-linux.sh" sched-apply)
  check "a build after a change of the source said" "$said" \
    "build-linux/sched-apply was rebuilt, which took away its CAP_SYS_NICE: sudo setcap cap_sys_nice=ep $tree/build-linux/sched-apply"
  check "its capability after it" "$(getcap "$applier_copy")" ""
  finish
}

# wait_for WHAT COMMAND...: until COMMAND succeeds, for at most 30 s.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 1 300); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  fail "$what: not within 30 s"
  return 1
}

# start_bridge NAME COMMAND...: a start of the bridge, whose output and error stream go through
# pipes into $work/NAME.out and $work/NAME.err; each pipe's reader ends once every process that
# holds its other end has closed it: the start, and whatever it started.
declare -A reader
start_bridge() {
  local name=$1 stream
  shift
  for stream in out err; do
    mkfifo -m 666 "$work/ids/$name.$stream.fifo"
    cat "$work/ids/$name.$stream.fifo" >"$work/$name.$stream" &
    reader[$name.$stream]=$!
  done
  "$@" >"$work/ids/$name.out.fifo" 2>"$work/ids/$name.err.fifo"
}
closed() { ! kill -0 "${reader[$1]}" 2>/dev/null; }
has_text() { [ -s "$1" ]; }

# scripts/start-bridge.sh, as ./run starts it, in a copy of the tree whose Wine is a stand-in for
# Escalona: it says that it started, writes the requests of a file and, like Wine, ignores SIGPIPE,
# running until the test lets it end. As root, the bridge applies them and holds neither the
# output nor the error stream of its start; a second start while it runs starts nothing; it ends
# with its Escalona. As an ordinary user, after a rebuild took the applier's capability away: the
# applier's one line, once over two starts, and nothing changed.
bridge() {
  local tree=$work/bridge-tree bin=$work/bin
  mkdir -p "$tree/scripts" "$tree/tests" "$tree/build" "$bin"
  cp "$here/../../scripts/start-bridge.sh" "$here/../../scripts/build-linux.sh" "$tree/scripts/"
  cp -r "$here/../../linux" "$tree/linux"
  cp -r "$here" "$tree/tests/linux"
  cat >"$bin/wine" <<'WINE'
#!/usr/bin/env bash
trap '' PIPE
echo "$*" >>"$BRIDGE_LOG"
cat "$BRIDGE_REQUESTS" 2>/dev/null || true
for _ in $(seq 1 1200); do [ ! -e "$BRIDGE_STOP" ] || break; sleep 0.1; done
WINE
  chmod 755 "$bin/wine"
  export PATH=$bin:$PATH BRIDGE_LOG=$work/ids/escalona.log BRIDGE_REQUESTS=$work/ids/requests BRIDGE_STOP=$work/ids/stop

  local rc=0 said
  said=$(WINEPREFIX=$prefix "$tree/scripts/start-bridge.sh" 2>&1) || rc=$?
  check "without build/Escalona.exe: exit code and what it said" "$rc $said" "0 "
  check "without build/Escalona.exe: Escalona's starts, the applier built" \
    "$(cat "$BRIDGE_LOG" 2>/dev/null), $([ -e "$tree/build-linux" ] && echo yes || echo no)" ", no"

  touch "$tree/build/Escalona.exe"
  start_fixture here root "$prefix"
  reset_tasks "${pid[here]}" "${tid[here]}"
  fill here "set {pid} {tid} {start} rr 7" >"$BRIDGE_REQUESTS"
  start_bridge root-1 env WINEPREFIX="$prefix" "$tree/scripts/start-bridge.sh"
  wait_for "the start's output let go while its bridge runs" closed root-1.out
  applied() { [ "$(sched_state "${pid[here]}" "${tid[here]}")" = "RR 7 nice 5" ]; }
  wait_for "the bridge's request applied" applied && echo "ok   as root: the request applied through the bridge"
  start_bridge root-2 env WINEPREFIX="$prefix" "$tree/scripts/start-bridge.sh"
  wait_for "a second start while the bridge runs, ended with all it started" closed root-2.err
  check "Escalona's starts" "$(cat "$BRIDGE_LOG")" build/Escalona.exe
  check "the status file" "$(cat "$prefix/linux-priorities.status" 2>/dev/null)" applied
  touch "$BRIDGE_STOP"
  wait_for "the bridge's end after Escalona's" closed root-1.err
  check "what the two starts and the bridge wrote" "$(cat "$work"/root-*.out "$work"/root-*.err)" ""
  if flock -n "$prefix/linux-priorities.lock" true; then echo "ok   the prefix's lock let go"; else fail "the prefix's lock still held"; fi

  # An ordinary user's tree, whose applier had the capability before its source changed.
  rm -f "$BRIDGE_LOG" "$BRIDGE_STOP"
  chown -R nobody "$tree"
  setcap cap_sys_nice=ep "$tree/build-linux/sched-apply" || { echo "SKIP: this file system takes no file capability"; exit 77; }
  echo "/* changed */" >>"$tree/linux/sched-apply.c"
  start_fixture nobody nobody "$nobody_prefix"
  reset_tasks "${pid[nobody]}" "${tid[nobody]}"
  fill nobody "set {pid} {tid} {start} rr 7" >"$BRIDGE_REQUESTS"
  local run=("${as_nobody[@]}" env WINEPREFIX="$nobody_prefix" "$tree/scripts/start-bridge.sh")
  start_bridge user-1 "${run[@]}"
  wait_for "the applier's line" has_text "$work/user-1.err"
  start_bridge user-2 "${run[@]}"
  wait_for "a second start while the bridge runs, ended with all it started" closed user-2.err
  touch "$BRIDGE_STOP"
  wait_for "the bridge's end after Escalona's" closed user-1.err
  check "an ordinary user's two starts said" "$(cat "$work"/user-*.out "$work"/user-*.err)" \
    "Linux priorities not applied (the race runs as under plain Wine): this needs CAP_SYS_NICE, which the rebuild of the applier took away. To grant it again: sudo setcap cap_sys_nice=ep $(realpath "$tree/build-linux/sched-apply")"
  check "an ordinary user's Escalona starts" "$(cat "$BRIDGE_LOG")" build/Escalona.exe
  check "an ordinary user's status file" "$(cat "$nobody_prefix/linux-priorities.status" 2>/dev/null)" "not-applied cap_sys_nice"
  check "an ordinary user's task" "$(sched_state "${pid[nobody]}" "${tid[nobody]}")" "OTHER 0 nice 5"
  finish
}

case $group in
  Requests) requests ;;
  WithoutPrivilege) without_privilege ;;
  WithTheFileCapability) with_the_file_capability ;;
  WithoutPrefix) without_prefix ;;
  Rebuild) rebuild ;;
  Bridge) bridge ;;
  *) echo "unknown group $group" >&2; exit 2 ;;
esac
