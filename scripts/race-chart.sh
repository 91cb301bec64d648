#!/usr/bin/env bash
# scripts/race-chart.sh [--cpu N]: draws Mirdun's race on one processor (lane 1 TIME_CRITICAL,
# lane 2 IDLE) into docs/mirdun-race-chart.png, one panel a run: first under plain Wine, then with
# the Linux priorities applied by the bridge, started as ./run starts it. For each run it records
# each bar's step over time (dialog_poke) and the live view's readings of both workers (Vigia
# --tsv: processor time), on one clock. The race runs on processor N (default: the last one); the
# view and the readings on another. The second run needs root or CAP_SYS_NICE on the applier.
set -euo pipefail
cd "$(dirname "$0")/.."
cpu=$(($(nproc) - 1))
if [ "${1:-}" = --cpu ]; then cpu=$2; fi
[ "$(nproc)" -ge 2 ] || { echo "race-chart: needs two processors, one for the race and one to watch it" >&2; exit 2; }
watch_cpu=0
[ "$cpu" -ne 0 ] || watch_cpu=1
command -v gnuplot >/dev/null || { echo "race-chart: no gnuplot: scripts/install-deps.sh installs it" >&2; exit 2; }
source scripts/lab-screen.sh
cmake --build --preset default --target Escalona Vigia -j"$(nproc)" >/dev/null

data=build/race-chart
rm -rf "$data"
mkdir -p "$data"

# field NAME: the column number of NAME in the view's header line, read from the records.
field() { head -n1 "$data/view-$run.tsv" | tr '\t' '\n' | grep -nx "$1" | cut -d: -f1; }

# mirdun_threads: "name policy priority" of Mirdun's two workers, from one table of the view.
mirdun_threads() {
  wine build/Vigia.exe --once --tsv </dev/null 2>/dev/null | tr -d '\r' | awk -F'\t' '
    NR == 1 {for (i = 1; i <= NF; i++) col[$i] = i; next}
    $col["kind"] == "thread" && $col["program"] == "Mirdun.exe" && $col["dialog"] == "0" {
      print $col["name"], $col["linux_policy"], $col["linux_priority"]}'
}

# race RUN: one pass, lane 1 TIME_CRITICAL and lane 2 IDLE, with the bridge when RUN is applied.
race() {
  run=$1
  if [ "$run" = applied ]; then
    taskset -c "$cpu" scripts/start-bridge.sh
  fi
  start Mirdun taskset -c "$cpu"
  poke Mirdun select IDC_LANE1_PRIORITY 0 select IDC_LANE2_PRIORITY 6 wait 300 >/dev/null
  if [ "$run" = applied ]; then
    # The bridge applies what the lists say within a refresh of its own: wait for the view to show it.
    local seen=""
    for _ in $(seq 1 40); do
      seen=$(mirdun_threads | sort | tr '\n' ' ')
      [ "$seen" = "Thread1 rr 15 Thread2 rr 1 " ] && break
      sleep 0.25
    done
    if [ "$seen" != "Thread1 rr 15 Thread2 rr 1 " ]; then
      echo "race-chart: the priorities were not applied (the view reads: ${seen:-nothing}; status: $(cat "$WINEPREFIX/linux-priorities.status" 2>/dev/null || echo none))" >&2
      echo "race-chart: run it as root, or grant the applier CAP_SYS_NICE as ./run says" >&2
      stop Mirdun
      exit 1
    fi
  fi
  echo "$run: $(mirdun_threads | sort | tr '\n' ' ')"
  taskset -c "$watch_cpu" wine build/Vigia.exe --tsv </dev/null 2>/dev/null >"$data/view-$run.tsv" &
  local view=$!
  sleep 1
  taskset -c "$watch_cpu" wine build/dialog_poke.exe Mirdun now click "$(control Mirdun IDC_START_RACE)" \
    bars "$(control Mirdun IDC_LANE1_BAR)" "$(control Mirdun IDC_LANE2_BAR)" 10 </dev/null 2>/dev/null |
    tr -d '\r' >"$data/bars-$run.txt"
  sleep 1
  kill "$view" 2>/dev/null || true
  wait "$view" 2>/dev/null || true
  stop Mirdun
  if [ "$run" = applied ]; then
    # Escalona ends once no lab program is left, and the applier with it.
    for _ in $(seq 1 100); do
      flock -n "$WINEPREFIX/linux-priorities.lock" true && break
      sleep 0.1
    done
  fi

  # The chart's data, in seconds from the moment Partir was pressed: bar steps, and each worker's
  # processor time as the view read it.
  local t0 seconds='function s(t) {split(substr(t, 12, 12), h, ":"); return h[1] * 3600 + h[2] * 60 + h[3]}'
  t0=$(sed -n 's/^now: //p' "$data/bars-$run.txt")
  awk '
    /^bars at/ {sub(/ms:/, ""); printf "%.3f %d %d\n", $3 / 1000, $4, $5}' "$data/bars-$run.txt" >"$data/bars-$run.dat"
  awk -F'\t' -v t0="$t0" -v time="$(field time)" -v kind="$(field kind)" -v name="$(field name)" \
    -v cpu100="$(field cpu_100ns)" "$seconds"'
    $kind == "thread" && ($name == "Thread1" || $name == "Thread2") {
      t = s($time) - s(t0); if (t < -43200) t += 86400
      if (t >= -0.5 && t <= 3) print $name, t, $cpu100 / 1e7}' "$data/view-$run.tsv" |
    awk '{print $2, $3 > (DATA "/cpu-" RUN "-" $1 ".dat")}' DATA="$data" RUN="$run"
  # The moments each bar was first full.
  awk -v run="$run" '$2 == 10 && !a {a = $1} $3 >= 1 && !m {m = $1} $3 == 10 && !b {b = $1}
    END {printf "%s: lane 1 full at %.2f s; lane 2 first step at %.2f s, full at %.2f s\n", run, a, m, b}' \
    "$data/bars-$run.dat" |
    tee "$data/summary-$run.txt"
}

race plain
race applied
# One scale of processor time for both panels.
cpu_top=$(cat "$data"/cpu-*.dat | awk '$2 > m {m = $2} END {printf "%.2f", m * 1.1 + 0.01}')

gnuplot <<EOF
set terminal pngcairo noenhanced size 900,720 font "DejaVu Sans,10"
set output "docs/mirdun-race-chart.png"
set multiplot layout 2,1 title "Mirdun on one processor (taskset -c $cpu), lane 1 TIME_CRITICAL, lane 2 IDLE, one pass"
set xrange [0:2]
set xlabel "seconds after Partir"
set ylabel "bar (steps of 10)"
set yrange [0:10.5]
set ytics 0,2,10 nomirror
set y2label "processor time used (s)"
set y2range [0:$cpu_top]
set y2tics nomirror
set key right center
set grid
set title "plain Wine: $(cut -d: -f2- "$data/summary-plain.txt")"
plot "$data/bars-plain.dat" using 1:2 with steps lw 2 lc rgb "#1f77b4" title "lane 1 bar (TIME_CRITICAL)", \
     "$data/bars-plain.dat" using 1:3 with steps lw 2 lc rgb "#d62728" title "lane 2 bar (IDLE)", \
     "$data/cpu-plain-Thread1.dat" using 1:2 axes x1y2 with linespoints pt 7 ps 1.6 dt 2 lc rgb "#1f77b4" title "Thread1 processor time (Vigia)", \
     "$data/cpu-plain-Thread2.dat" using 1:2 axes x1y2 with linespoints pt 5 dt 2 lc rgb "#d62728" title "Thread2 processor time (Vigia)"
set title "Linux priorities applied by the bridge (SCHED_RR 15 and 1): $(cut -d: -f2- "$data/summary-applied.txt")"
plot "$data/bars-applied.dat" using 1:2 with steps lw 2 lc rgb "#1f77b4" title "lane 1 bar (TIME_CRITICAL)", \
     "$data/bars-applied.dat" using 1:3 with steps lw 2 lc rgb "#d62728" title "lane 2 bar (IDLE)", \
     "$data/cpu-applied-Thread1.dat" using 1:2 axes x1y2 with linespoints pt 7 ps 1.6 dt 2 lc rgb "#1f77b4" title "Thread1 processor time (Vigia)", \
     "$data/cpu-applied-Thread2.dat" using 1:2 axes x1y2 with linespoints pt 5 dt 2 lc rgb "#d62728" title "Thread2 processor time (Vigia)"
unset multiplot
EOF
echo "docs/mirdun-race-chart.png (data in $data/)"
