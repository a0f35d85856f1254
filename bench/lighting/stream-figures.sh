#!/usr/bin/env bash
# Live lighting as a user runs it: the keyloft program in demo mode (the virtual
# keyboard on the cable or through the receiver) on a private X server, with a
# private PulseAudio server playing a tone into its default output. The pointer
# (xdotool) chooses the lighting tab and a music or the screen mode; then:
#
#   - the frames the keyboard received (KEYLOFT_SIMULATOR_LOG, millisecond times):
#     frames a second and the median, 99th percentile and largest interval;
#   - in a second run without the log, the processor share of the whole program
#     (every thread's schedstat time, as bench/app/program-figures.sh reads it)
#     and its wake-ups while it streams, the keyboard view showing the colours;
#   - after the keys tab is chosen and the tone stopped: the processor share and
#     wake-ups again, and the state of the sound server's sink (SUSPENDED once
#     nothing plays into it or records it).
#
# For the screen mode the root window around the program changes colour 30
# times a second (xsetroot, from x11-xserver-utils, where installed).
#
#   bench/lighting/stream-figures.sh [--runs N] [--seconds S] [PROGRAM]
#
# Prints each run and the medians per link and mode.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
runs=3
seconds=10
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    *) break ;;
  esac
done
program=${1:-$top/build/keyloft/keyloft}
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 2; }
for tool in Xvfb xdotool pulseaudio pactl pacat python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done

work=$(mktemp -d)
xpid=""
pulsepid=""
tonepid=""
ppid_=""
pout=/dev/null
cleanup() {
  for p in "$ppid_" "${moverpid:-}" "$tonepid" "$pulsepid" "$xpid"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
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

# The sound server: a null sink as the default output, suspended after 1 s idle.
mkdir -p "$work/pulse"
export PULSE_SERVER="unix:$work/pulse/native"
env HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" PULSE_RUNTIME_PATH="$work/pulse" \
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
  "--load=module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
  "--load=module-null-sink sink_name=bench rate=48000 channels=2" \
  "--load=module-suspend-on-idle timeout=1" >"$work/pulse.log" 2>&1 &
pulsepid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "the sound server did not start" >&2; exit 2; }
python3 - "$work/tone.raw" <<'EOF'
import math, struct, sys
with open(sys.argv[1], "wb") as out:
    for i in range(48000 * 600):
        v = 0.6 * math.sin(2 * math.pi * 440 * i / 48000) * (0.6 + 0.4 * math.sin(2 * math.pi * 2 * i / 48000))
        out.write(struct.pack("<ff", v, v))
EOF
play_tone() {
  pacat --playback --raw --format=float32le --rate=48000 --channels=2 --device=bench "$work/tone.raw" &
  tonepid=$!
}
stop_tone() {
  kill "$tonepid" 2>/dev/null || true
  wait "$tonepid" 2>/dev/null || true
  tonepid=""
}
sink_state() { pactl list sinks short | awk '$2 == "bench" {print $NF}'; }
# A screen that changes 30 times a second around the program's window (the
# root window's colour), where xsetroot is installed; else the screen stays.
moverpid=""
start_screen_changes() {
  command -v xsetroot >/dev/null || return 0
  (
    i=0
    while :; do
      DISPLAY=$display xsetroot -solid "$(printf '#%02x%02x%02x' $(( (i * 37) % 256 )) $(( (i * 91) % 256 )) $(( (i * 13) % 256 )))"
      i=$((i + 1))
      sleep 0.033
    done
  ) &
  moverpid=$!
}
stop_screen_changes() {
  [ -n "$moverpid" ] && kill "$moverpid" 2>/dev/null || true
  wait "$moverpid" 2>/dev/null || true
  moverpid=""
}

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s}'; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {s += $2} END {print s}'
}
median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Starts the program on the virtual keyboard `$1`, logging to `$2` when given;
# waits for its window and chooses the lighting tab and the mode row `$3`
# (row 13: music, row 14: screen colours).
start_streaming() {
  local link=$1 log=$2 row=$3 home
  home=$(mktemp -d -p "$work")
  mkdir -p "$home/run"; chmod 700 "$home/run"
  env HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    DISPLAY="$display" KEYLOFT_SIMULATOR="$link" ${log:+KEYLOFT_SIMULATOR_LOG=$log} \
    "$program" >"$home/out" 2>&1 &
  ppid_=$!
  pout=$home/out
  local wid=""
  for _ in $(seq 100); do
    wid=$(DISPLAY=$display xdotool search --onlyvisible --name '^Keyloft$' 2>/dev/null | head -1) || true
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "no program window" >&2; cat "$home/out" >&2; exit 1; }
  sleep 3  # the keyboard found, the key page shown
  # The lighting tab (the fourth 80 x 80 item from y 110), then the mode row of
  # the list at (80, 100), 32 pixels a row.
  DISPLAY=$display xdotool mousemove --window "$wid" 40 390 click 1 sleep 1 \
    mousemove --window "$wid" 200 $((100 + 32 * row + 16)) click 1
  WID=$wid
}

stop_program() {
  kill "$ppid_" 2>/dev/null || true
  local status=0
  wait "$ppid_" 2>/dev/null || status=$?
  # 143: the SIGTERM above. Anything else ended the program before it: say how,
  # with what it wrote.
  if [ "$status" -ne 0 ] && [ "$status" -ne 143 ]; then
    echo "the program ended with $status before it was stopped; its output:" >&2
    tail -n 40 "$pout" >&2 || true
  fi
  ppid_=""
}

# Frame starts in a simulator log: framing A's first chunk F0, framing B's C0.
frame_figures() {
  awk '($3 == "out") && (($5 == "aa" && $8 == "33" && $9 == "f0") || ($5 == "aa" && $8 == "c0")) {print $1}' "$1" |
    awk 'NR > 1 {print $1 - prev} {prev = $1}' >"$1.intervals"
  local n
  n=$(wc -l <"$1.intervals")
  [ "$n" -gt 10 ] || { echo "0 0 0 0"; return; }
  local fps p50 p99 max
  fps=$(awk -v n="$n" '{s += $1} END {printf "%.1f", n / s * 1000}' "$1.intervals")
  p50=$(sort -g "$1.intervals" | awk -v n="$n" 'NR == int(n * 0.50 + 0.5) {print}')
  p99=$(sort -g "$1.intervals" | awk -v n="$n" 'NR == int(n * 0.99 + 0.5) {print}')
  max=$(sort -g "$1.intervals" | tail -1)
  echo "$fps $p50 $p99 $max"
}

printf '%-9s %-6s %-3s %7s %5s %5s %5s %9s %8s %9s %8s %s\n' link mode run fps p50ms p99ms maxms cpu_pct wake_s idle_cpu idle_wk sink
for link in cable receiver; do
  for mode in music screen; do
    row=13; [ "$mode" = screen ] && row=14
    : >"$work/figures"
    for run in $(seq "$runs"); do
      play_tone
      [ "$mode" = screen ] && start_screen_changes
      # Frames, from the log.
      log="$work/$link-$mode-$run.log"
      start_streaming "$link" "$log" "$row"
      : >"$log"  # from here on: the stream alone
      sleep "$seconds"
      stop_program
      read -r fps p50 p99 max < <(frame_figures "$log")
      # Processor share and wake-ups, without the log; then the keys tab.
      start_streaming "$link" "" "$row"
      sleep 2
      kill -0 "$ppid_" 2>/dev/null || { stop_program; echo "$link $mode run $run: the program is gone" >&2; exit 1; }
      c0=$(cpu_ns "$ppid_"); s0=$(switches "$ppid_")
      sleep "$seconds"
      c1=$(cpu_ns "$ppid_"); s1=$(switches "$ppid_")
      # The keys page: nothing streams; the tone stops and the sink may sleep.
      DISPLAY=$display xdotool mousemove --window "$WID" 40 230 click 1
      stop_screen_changes
      stop_tone
      sleep 4
      i0=$(cpu_ns "$ppid_"); w0=$(switches "$ppid_")
      sleep "$seconds"
      i1=$(cpu_ns "$ppid_"); w1=$(switches "$ppid_")
      sink=$(sink_state)
      stop_program
      cpu=$(awk -v a="$c0" -v b="$c1" -v s="$seconds" 'BEGIN {printf "%.2f", (b - a) / (s * 1e9) * 100}')
      wake=$(awk -v a="$s0" -v b="$s1" -v s="$seconds" 'BEGIN {printf "%.1f", (b - a) / s}')
      idle=$(awk -v a="$i0" -v b="$i1" -v s="$seconds" 'BEGIN {printf "%.4f", (b - a) / (s * 1e9) * 100}')
      idlewake=$(awk -v a="$w0" -v b="$w1" -v s="$seconds" 'BEGIN {printf "%.2f", (b - a) / s}')
      printf '%-9s %-6s %-3s %7s %5s %5s %5s %9s %8s %9s %8s %s\n' "$link" "$mode" "$run" "$fps" "$p50" "$p99" "$max" \
        "$cpu" "$wake" "$idle" "$idlewake" "$sink"
      echo "$fps $p50 $p99 $max $cpu $wake $idle $idlewake" >>"$work/figures"
    done
    echo "median $link $mode: $(cut -d' ' -f1 "$work/figures" | median) frames/s," \
      "interval p50 $(cut -d' ' -f2 "$work/figures" | median) ms, p99 $(cut -d' ' -f3 "$work/figures" | median) ms," \
      "max $(cut -d' ' -f4 "$work/figures" | median) ms; processor $(cut -d' ' -f5 "$work/figures" | median) %" \
      "of a core, $(cut -d' ' -f6 "$work/figures" | median) wake-ups/s; keys page afterwards" \
      "$(cut -d' ' -f7 "$work/figures" | median) %, $(cut -d' ' -f8 "$work/figures" | median) wake-ups/s"
  done
done
