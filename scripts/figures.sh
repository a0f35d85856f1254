#!/usr/bin/env bash
# The program's figures in one table: start-up, memory, idle processor share and
# wake-ups (window open and hidden, with and without a keyboard), a full paint
# pass of the main window and a full key upload against the protocol's pauses;
# a bare Qt window's start on the same server is the yardstick for the start.
#
#   scripts/figures.sh [--runs N] [--seconds S] [--no-build] [--no-bench]
#
# Every figure is the median of N runs (default 10). The program runs as a user
# starts it, on a private X server (Xvfb 1920x1080x24, no window manager), with a
# fresh home folder per run, so each run is a first start that makes its profile
# store; a second series starts the program again on one home (a later start).
# In each run the program settles for 3 s, then the whole process is sampled for
# S seconds (default 5) with the window open: processor time of every thread
# (schedstat), context switches of every thread (every sleep that ends is a
# wake-up) and the resident set (VmRSS) at the end, with the part of it that is
# the process's own (private pages, not shared with other processes). The
# program then hides its window through its own path (KEYLOFT_HIDE_AFTER_MS, the
# close prompt's "hide"), is sampled hidden the same way, and is shown again by
# a second start (the instance channel), which gives the resident set after
# showing. The same runs follow on the virtual keyboard (KEYLOFT_SIMULATOR=cable).
# The benchmarks run with --benchmark_repetitions=N and give their medians.
#
# Processor figures depend on what else the machine runs: the load average at
# the start and the end is printed with the table.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=10
seconds=5
build=1
bench=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    --no-bench) bench=0; shift ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
out="$top/build"
program="$out/keyloft/keyloft"
if [ "$build" = 1 ]; then
  targets=(keyloft)
  [ "$bench" = 1 ] && targets+=(keyloft-bench-app keyloft-bench-keys keyloft-bare-window)
  bash "$top/scripts/build.sh" -j2 "${targets[@]}" >/dev/null
fi
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 2; }
load_start=$(cut -d' ' -f1-3 /proc/loadavg)

work=$(mktemp -d)
xpid=""
ppid_=""
cleanup() {
  [ -n "$ppid_" ] && kill "$ppid_" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=""
for n in $(seq 140 199); do
  { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; } && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xpid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if [ -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
  kill "$xpid" 2>/dev/null || true; xpid=""
done
[ -n "$display" ] || { echo "no X server could be started" >&2; exit 2; }

# Sums over the process's threads: processor nanoseconds and context switches.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s}'; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {s += $2} END {print s}'
}
rss_mb() { awk '/^VmRSS/ {printf "%.1f\n", $2 / 1024}' /proc/"$1"/status; }
# The process's own pages (not shared with any other process): what it costs the
# machine beyond the libraries and files that others map too.
private_mb() { awk '/^Private_(Clean|Dirty):/ {s += $2} END {printf "%.1f\n", s / 1024}' /proc/"$1"/smaps_rollup; }
# The resident part of the window pixels shared with the X server (MIT-SHM).
xshm_mb() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {x = ($0 ~ /memfd:xorg|SYSV/)} x && /^Rss:/ {s += $2} END {printf "%.1f\n", s / 1024}' \
    /proc/"$1"/smaps
}
median() { sort -g | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
now_us() { echo $(( $(date +%s%N) / 1000 )); }

# run_env HOME: the environment of a user whose home is HOME.
run_env() {
  echo "HOME=$1 XDG_RUNTIME_DIR=$1/run XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data DISPLAY=$display"
}
new_home() {
  mkdir -p "$1/run"
  chmod 700 "$1/run"
}

# start HOME LOG [VAR=VALUE...]: starts the program, waits for its first frame;
# sets ppid_, first_ms (launch to first frame) and first_cpu_ms (its processor
# time until then).
start() {
  local home=$1 log=$2
  shift 2
  : >"$log"
  local t0
  t0=$(now_us)
  # shellcheck disable=SC2046
  env $(run_env "$home") KEYLOFT_STARTUP_TRACE=1 "$@" "${started_program:-$program}" >"$log" 2>&1 &
  ppid_=$!
  local line=""
  for _ in $(seq 500); do
    line=$(grep -m1 '^keyloft: startup first-frame at' "$log" || true)
    [ -n "$line" ] && break
    sleep 0.02
  done
  [ -n "$line" ] || { echo "no first frame within 10 s" >&2; cat "$log" >&2; exit 1; }
  first_ms=$(echo "$line" | awk -v t0="$t0" '{gsub(",", ""); printf "%.1f", ($5 - t0) / 1000}')
  first_cpu_ms=$(echo "$line" | awk '{printf "%.1f", $(NF - 1) / 1000}')
}
stop() {
  kill "$ppid_" 2>/dev/null || true
  wait "$ppid_" 2>/dev/null || true
  ppid_=""
}
# sample SECONDS: processor share (% of one core) and wake-ups a second.
sample() {
  local c0 s0 c1 s1
  c0=$(cpu_ns "$ppid_"); s0=$(switches "$ppid_")
  sleep "$1"
  c1=$(cpu_ns "$ppid_"); s1=$(switches "$ppid_")
  awk -v a="$c0" -v b="$c1" -v x="$s0" -v y="$s1" -v s="$1" \
    'BEGIN {printf "%.3f %.2f\n", (b - a) / (s * 1e9) * 100, (y - x) / s}'
}

settle=3
hide_ms=$(( (settle + seconds + 1) * 1000 ))
for mode in none cable; do
  extra=(KEYLOFT_HIDE_AFTER_MS=$hide_ms)
  [ "$mode" = cable ] && extra+=(KEYLOFT_SIMULATOR=cable)
  echo "runs with keyboard: $mode" >&2
  for run in $(seq "$runs"); do
    home="$work/$mode$run"
    new_home "$home"
    start "$home" "$work/log" "${extra[@]}"
    echo "$first_ms" >>"$work/$mode.first"
    echo "$first_cpu_ms" >>"$work/$mode.firstcpu"
    sleep "$settle"
    read -r cpu wake < <(sample "$seconds")
    echo "$cpu" >>"$work/$mode.open.cpu"; echo "$wake" >>"$work/$mode.open.wake"
    rss_mb "$ppid_" >>"$work/$mode.open.rss"
    xshm_mb "$ppid_" >>"$work/$mode.open.xshm"
    private_mb "$ppid_" >>"$work/$mode.open.private"
    sleep 3  # the window hides itself 1 s after the sample; 2 s to settle
    read -r cpu wake < <(sample "$seconds")
    echo "$cpu" >>"$work/$mode.hidden.cpu"; echo "$wake" >>"$work/$mode.hidden.wake"
    rss_mb "$ppid_" >>"$work/$mode.hidden.rss"
    private_mb "$ppid_" >>"$work/$mode.hidden.private"
    # A second start shows the first instance's window again and ends.
    # shellcheck disable=SC2046
    env $(run_env "$home") "${extra[@]}" "$program" >/dev/null 2>&1 || true
    sleep 1.5
    rss_mb "$ppid_" >>"$work/$mode.shown.rss"
    stop
    echo "  run $run: first frame $first_ms ms ($first_cpu_ms ms processor)," \
      "open $(tail -1 "$work/$mode.open.rss") MB, hidden $(tail -1 "$work/$mode.hidden.rss") MB," \
      "shown again $(tail -1 "$work/$mode.shown.rss") MB" >&2
  done
done

echo "later starts (one home)" >&2
home="$work/later"
new_home "$home"
start "$home" "$work/log"
stop
for run in $(seq "$runs"); do
  start "$home" "$work/log"
  echo "$first_ms" >>"$work/later.first"
  echo "$first_cpu_ms" >>"$work/later.firstcpu"
  stop
done

# The yardstick: a bare Qt window of the same size on the same server.
bare="$out/bench/keyloft-bare-window"
if [ -x "$bare" ]; then
  echo "a bare Qt window" >&2
  started_program=$bare
  for run in $(seq "$runs"); do
    start "$work/later" "$work/log"
    echo "$first_ms" >>"$work/bare.first"
    sleep 1
    rss_mb "$ppid_" >>"$work/bare.rss"
    xshm_mb "$ppid_" >>"$work/bare.xshm"
    stop
  done
  started_program=""
fi

# bench_run BINARY FILTER NAME: runs the benchmarks into $work/NAME.json.
bench_run() {
  [ -x "$1" ] || return 0
  QT_QPA_PLATFORM=offscreen "$1" --benchmark_filter="$2" --benchmark_repetitions="$runs" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null >"$work/$3.json" || true
}
# bench_median NAME COUNTER: the median of a counter (real_time for "time", in
# the benchmark's unit) from $work/NAME.json, "-" when there is none.
bench_median() {
  python3 - "$work/$1.json" "$2" <<'EOF'
import json, sys
try:
    data = json.load(open(sys.argv[1]))
except (OSError, ValueError):
    print("-")
    sys.exit()
for b in data.get("benchmarks", []):
    if b.get("aggregate_name") == "median":
        v = b["real_time"] if sys.argv[2] == "time" else b[sys.argv[2]]
        print(f"{v:.3f}".rstrip("0").rstrip("."))
        break
else:
    print("-")
EOF
}
paint="-"; reshow="-"; upload="-"; pauses="-"; overhead="-"
if [ "$bench" = 1 ]; then
  echo "benchmarks" >&2
  bench_run "$out/bench/keyloft-bench-app" '^BM_MainWindowFullPaint/' paint
  bench_run "$out/bench/keyloft-bench-app" '^BM_MainWindowFirstPaintAfterShow/' reshow
  bench_run "$out/bench/keyloft-bench-keys" '^BM_FullUploadCableRealClock/' upload
  paint=$(bench_median paint time)
  reshow=$(bench_median reshow time)
  upload=$(bench_median upload time)
  pauses=$(bench_median upload pauses_ms)
  overhead=$(bench_median upload overhead_pct)
fi
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

m() { median <"$work/$1"; }
# verdict VALUE GOAL: whether a figure is within its goal (at most GOAL).
verdict() { awk -v v="$1" -v g="$2" 'BEGIN {if (v == "-") print "-"; else print (v + 0 <= g + 0) ? "met" : "missed"}'; }
row() { printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4"; }

echo
echo "Medians of $runs runs; load average $load_start at the start, $load_end at the end."
echo
row "figure" "median" "goal" "verdict"
row "---" "---" "---" "---"
row "a bare Qt window to its first frame, the yardstick (ms)" "$( [ -s "$work/bare.first" ] && m bare.first || echo -)" "" ""
v=$(m none.first); row "start to first frame, first start (ms)" "$v" "100" "$(verdict "$v" 100)"
v=$(m later.first); row "start to first frame, later start (ms)" "$v" "100" "$(verdict "$v" 100)"
row "processor time until the first frame, first / later start (ms)" "$(m none.firstcpu) / $(m later.firstcpu)" "" ""
row "a bare Qt window, resident / of it the window's pixels shared with the X server (MB)" "$( [ -s "$work/bare.rss" ] && echo "$(m bare.rss) / $(m bare.xshm)" || echo -)" "" ""
v=$(m none.open.rss); row "resident, window open, no keyboard (MB)" "$v" "45" "$(verdict "$v" 45)"
row "of which the window's pixels shared with the X server, open, no keyboard (MB)" "$(m none.open.xshm)" "" ""
v=$(m none.hidden.rss); row "resident, hidden, no keyboard (MB)" "$v" "30" "$(verdict "$v" 30)"
row "resident, shown again, no keyboard (MB)" "$(m none.shown.rss)" "" ""
row "of which the program's own (private) pages, open / hidden, no keyboard (MB)" "$(m none.open.private) / $(m none.hidden.private)" "" ""
v=$(m cable.open.rss); row "resident, window open, virtual keyboard (MB)" "$v" "45" "$(verdict "$v" 45)"
v=$(m cable.hidden.rss); row "resident, hidden, virtual keyboard (MB)" "$v" "30" "$(verdict "$v" 30)"
row "idle processor, open, no keyboard (% of a core)" "$(m none.open.cpu)" "" ""
row "idle wake-ups, open, no keyboard (/s)" "$(m none.open.wake)" "" ""
row "idle processor, hidden, no keyboard (% of a core)" "$(m none.hidden.cpu)" "" ""
row "idle wake-ups, hidden, no keyboard (/s)" "$(m none.hidden.wake)" "" ""
v=$(m cable.open.cpu); row "idle processor, open, virtual keyboard (% of a core)" "$v" "0.1" "$(verdict "$v" 0.1)"
v=$(m cable.open.wake); row "idle wake-ups, open, virtual keyboard (/s)" "$v" "5" "$(verdict "$v" 5)"
v=$(m cable.hidden.cpu); row "idle processor, hidden, virtual keyboard (% of a core)" "$v" "0.1" "$(verdict "$v" 0.1)"
v=$(m cable.hidden.wake); row "idle wake-ups, hidden, virtual keyboard (/s)" "$v" "5" "$(verdict "$v" 5)"
row "live colour frames, cable link (/s; p99 interval)" "bench/lighting/stream-figures.sh" "62.5; 20 ms" "-"
row "live colour frames, receiver link (/s)" "bench/lighting/stream-figures.sh" "" "-"
row "processor while streaming music or screen colours (% of a core)" "bench/lighting/stream-figures.sh" "3" "-"
row "full paint pass of the main window (ms)" "$paint" "" ""
row "first paint pass after showing the hidden window (ms)" "$reshow" "" ""
row "full key upload on the cable, real clock (ms)" "$upload" "" ""
row "the protocol's own pauses in that upload (ms)" "$pauses" "" ""
row "upload overhead over the pauses (%)" "$overhead" "2" "$(verdict "$overhead" 2)"
