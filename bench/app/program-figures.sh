#!/usr/bin/env bash
# Start-up time, memory, processor share and wake-ups of the keyloft program as a
# user runs it, on a private X server.
#
#   bench/app/program-figures.sh [--runs N] [--seconds S] [--simulator NAME] [--wm] [PROGRAM]
#
# Each run starts the program with a fresh home folder (so every run is a first
# start), notes the wall-clock time just before the start and reads the end of the
# first paint of the main window from the program's KEYLOFT_STARTUP_TRACE line.
# After 3 s of settling it samples S seconds (default 10) of the whole process:
# processor time of every thread (schedstat, nanoseconds), context switches of every
# thread (each sleep that ends is a wake-up) and the resident set at the end.
# Prints each run and the medians. --simulator cable connects the virtual keyboard;
# --wm runs openbox on the server first (when installed).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
runs=10
seconds=10
simulator=""
wm=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --simulator) simulator="$2"; shift 2 ;;
    --wm) wm=1; shift ;;
    *) break ;;
  esac
done
program=${1:-$top/build/keyloft/keyloft}
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 2; }

work=$(mktemp -d)
xpid=""
wmpid=""
cleanup() {
  [ -n "${ppid_:-}" ] && kill "$ppid_" 2>/dev/null || true
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=""
for n in $(seq 140 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xpid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if [ -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
  kill "$xpid" 2>/dev/null || true; xpid=""
done
[ -n "$display" ] || { echo "no X server could be started" >&2; exit 2; }
if [ "$wm" = 1 ] && command -v openbox >/dev/null; then
  DISPLAY=$display openbox >/dev/null 2>&1 &
  wmpid=$!
  sleep 0.5
fi

# Sum over the process's threads: processor nanoseconds and context switches.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s}'; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {s += $2} END {print s}'
}
median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

printf '%-4s %12s %10s %10s %10s\n' run first_ms rss_mb cpu_pct wake_s
: >"$work/figures"
for run in $(seq "$runs"); do
  home="$work/home$run"
  mkdir -p "$home/run"
  chmod 700 "$home/run"
  start_us=$(( $(date +%s%N) / 1000 ))
  env HOME=$home XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    DISPLAY=$display KEYLOFT_STARTUP_TRACE=1 ${simulator:+KEYLOFT_SIMULATOR=$simulator} \
    "$program" >"$work/out$run" 2>&1 &
  ppid_=$!
  first=""
  for _ in $(seq 300); do
    first=$(sed -n 's/^keyloft: first frame painted at \([0-9]*\) us$/\1/p' "$work/out$run" | head -1)
    [ -n "$first" ] && break
    sleep 0.02
  done
  [ -n "$first" ] || { echo "run $run: no first frame within 6 s" >&2; cat "$work/out$run" >&2; exit 1; }
  first_ms=$(awk -v a="$first" -v b="$start_us" 'BEGIN {printf "%.1f", (a - b) / 1000}')
  sleep 3
  c0=$(cpu_ns "$ppid_"); s0=$(switches "$ppid_")
  sleep "$seconds"
  c1=$(cpu_ns "$ppid_"); s1=$(switches "$ppid_")
  rss_kb=$(awk '/^VmRSS/ {print $2}' /proc/"$ppid_"/status)
  kill "$ppid_"
  wait "$ppid_" 2>/dev/null || true
  ppid_=""
  cpu=$(awk -v a="$c0" -v b="$c1" -v s="$seconds" 'BEGIN {printf "%.3f", (b - a) / (s * 1e9) * 100}')
  wake=$(awk -v a="$s0" -v b="$s1" -v s="$seconds" 'BEGIN {printf "%.2f", (b - a) / s}')
  rss=$(awk -v k="$rss_kb" 'BEGIN {printf "%.1f", k / 1024}')
  printf '%-4s %12s %10s %10s %10s\n' "$run" "$first_ms" "$rss" "$cpu" "$wake"
  echo "$first_ms $rss $cpu $wake" >>"$work/figures"
done
echo "median: first frame $(cut -d' ' -f1 "$work/figures" | median) ms," \
  "resident $(cut -d' ' -f2 "$work/figures" | median) MB," \
  "processor $(cut -d' ' -f3 "$work/figures" | median) % of a core," \
  "$(cut -d' ' -f4 "$work/figures" | median) wake-ups/s"
