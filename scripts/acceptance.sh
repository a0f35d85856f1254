#!/usr/bin/env bash
# Keyloft as a user meets it, on a real X server: the program started the way
# README says (demo mode, the virtual keyboard), with a window manager and a tray
# host, driven by real pointer and key input (xdotool) through its pages. Each
# step takes a screenshot (build/acceptance/NN-step.png) and checks what the
# virtual keyboard received against scripts/acceptance/expected.txt. Ends with
# "N passed, M failed" and exits non-zero when a step failed.
#   scripts/acceptance.sh           the run
#   scripts/acceptance.sh --docs    also writes the window at the pages' steps to
#                                   docs/screenshots/ (README's pictures)
set -uo pipefail
docs=0
[ "${1:-}" = "--docs" ] && docs=1
top=$(cd "$(dirname "$0")/.." && pwd)
out=${KEYLOFT_ACCEPTANCE_OUT:-$top/build/acceptance}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" keyloft keyloft-acceptance-helper >/dev/null
helper=$top/build/keyloft/keyloft-acceptance-helper
expected=$top/scripts/acceptance/expected.txt
rm -rf "$out" && mkdir -p "$out"

# Where things are in the window, from the same window laid out offscreen.
declare -A at
while read -r name x y; do at[$name]="$x $y"; done < <("$helper" places 2>/dev/null)
[ -n "${at[key-4]:-}" ] || { echo "acceptance: the helper found no places"; exit 1; }

# A private X server with a window manager and a tray host, a private home.
for n in $(seq 70 99); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || { display=:$n; break; }; done
Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
home=$(mktemp -d)
cleanup() {
  [ -n "${program:-}" ] && kill "$program" 2>/dev/null
  kill "${tone:-}" "${sound:-}" "${tray:-}" "${wm:-}" "$xvfb" 2>/dev/null
  wait 2>/dev/null
  [ -f "${log:-}" ] && cp "$log" "$out/reports.log"
  rm -rf "$home"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & wm=$!; }
command -v trayer >/dev/null && { trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 & tray=$!; }
sleep 0.5
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
# A private sound server whose default output is a null sink: the music mode
# listens to what is played into it.
pulse=$home/pulse; mkdir -p "$pulse"
export PULSE_SERVER=unix:$pulse/native PULSE_RUNTIME_PATH=$pulse
pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" \
  --load="module-null-sink sink_name=acceptance rate=48000 channels=2" >"$pulse/server.log" 2>&1 & sound=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
log=$home/reports.log
control=$home/keyboard
export KEYLOFT_SIMULATOR_LOG=$log KEYLOFT_SIMULATOR_CONTROL=$control
touch "$log"

passed=0; failed=0; n=0
start_program() { bash "$top/scripts/run.sh" --demo >>"$out/program.log" 2>&1 & program=$!; }
window() { xdotool search --onlyvisible --name '^Keyloft Demo$' 2>/dev/null | head -n 1; }
locate() {
  local id; id=$(window)
  [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  wx=$X; wy=$Y
}
click() {  # click PLACE [button]
  local p=${at[$1]:-}; [ -n "$p" ] || { echo "  no place $1"; return 1; }
  set -- $p "${2:-1}"
  xdotool mousemove $((wx + $1)) $((wy + $2)) sleep 0.15 click "$3" sleep 0.25
}
keys() { xdotool key --delay 60 "$@"; sleep 0.25; }
type_text() { xdotool type --delay 40 "$1"; sleep 0.2; }
# Waits until the keyboard's log has been quiet for 0.8 s (the step's uploads ran).
settle() {
  local size=-1 quiet=0
  for _ in $(seq 150); do
    local now; now=$(wc -c <"$log")
    if [ "$now" = "$size" ]; then quiet=$((quiet + 1)); [ $quiet -ge 8 ] && return 0; else quiet=0; fi
    size=$now; sleep 0.1
  done
}
# The window alone as README's picture of a page.
page_picture() {
  [ "$docs" = 1 ] || return 0
  mkdir -p "$top/docs/screenshots"
  locate && "$helper" shot "$top/docs/screenshots/$1.png" "$wx" "$wy" 1280 720
}
# Runs one step: its actions, then the screenshot and the check of what was sent.
step() {
  local name=$1; shift
  n=$((n + 1))
  local mark; mark=$(wc -l <"$log")
  local why=""
  "$@" || why="its actions failed"
  settle
  "$helper" shot "$out/$(printf %02d $n)-$name.png" || why="${why:+$why; }no screenshot"
  if [ -z "$why" ]; then why=$(tail -n +"$((mark + 1))" "$log" | python3 "$top/scripts/acceptance/check.py" "$expected" "$name"); fi
  if [ -z "$why" ]; then passed=$((passed + 1)); echo "ok   $n $name"
  else failed=$((failed + 1)); echo "FAIL $n $name: $why"; fi
}

# --- The steps ---------------------------------------------------------------
start_and_show() {
  start_program
  for _ in $(seq 300); do locate && break; sleep 0.1; done
  locate || return 1
  sleep 1.5; locate
}
add_profile() { click control-61; }
rename_profile() { click control-63 && type_text "Gaming" && keys Return; }
switch_mouse() { click row-1; }
switch_arrows() { click row-0 && settle && keys Down; }
delete_profile() { click row-2 && settle && click control-62 && sleep 0.5 && keys Return; }
remap_normal() { click key-4 && click pick-234; }
remap_fn() { click control-70 && click key-5 && click pick-234 && click control-69; }
fn_switch() { click control-72; }
# A macro recorded from the keyboard on the macro page: a new macro, the record
# button, three keys typed (they go to the recorder while it records), stop.
record_macro() {
  click tab-2 && click control-244 && sleep 0.3 && click control-257 && sleep 0.5 &&
  keys a b c && sleep 0.3 && click control-258
}
# The macro given to key D: its key menu (right click), "Macro", the custom key
# dialog's apply button.
assign_macro() {
  click tab-1 && click key-7 3 && sleep 0.5 || return 1
  eval "$(xdotool getmouselocation --shell)"
  xdotool mousemove $((X + 40)) $((Y + 6 + 35 + 17)) sleep 0.2 click 1 sleep 0.8
  local dlg; dlg=$(xdotool search --onlyvisible --name '^CustomKeyDlg$' 2>/dev/null | head -n 1)
  [ -n "$dlg" ] || { echo "  no custom key dialog" >&2; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$dlg")"
  xdotool mousemove $((X + WIDTH - 110)) $((Y + HEIGHT - 31)) sleep 0.2 click 1 sleep 0.3
}
# The lighting page: a built-in mode, then the per-key mode with two keys
# painted green (the colour's shortcut, then clicks on Q and W in the view).
lighting_page() { click tab-3; }
lighting_mode() { click mode-6; }
per_key_mode() { click mode-24; }
paint_keys() { click control-124 && click lkey-20 && settle && click lkey-26; }
# Colour frames the keyboard got since log line $1 (their hex), one per line.
frames_since() { tail -n +"$(($1 + 1))" "$log" | awk '$9 == "f0" { $1 = $2 = $3 = ""; print }'; }
# The music mode: dark frames while nothing plays; a tone played into the default
# output lights them.
music_mode() {
  click mode-25 && sleep 1.5 || return 1
  local mark; mark=$(wc -l <"$log")
  sleep 1
  [ -n "$(frames_since "$mark")" ] || { echo "  no colour frames" >&2; return 1; }
  frames_since "$mark" | python3 "$top/scripts/acceptance/frames.py" dark || { echo "  frames lit in silence" >&2; return 1; }
  python3 -c 'import math,struct,sys; sys.stdout.buffer.write(b"".join(struct.pack("<ff", v, v) for v in (0.8*math.sin(2*math.pi*220*i/48000) for i in range(48000*20))))' >"$home/tone.raw"
  pacat --playback --raw --format=float32le --rate=48000 --channels=2 "$home/tone.raw" & tone=$!
  sleep 2; mark=$(wc -l <"$log"); sleep 1
  frames_since "$mark" | python3 "$top/scripts/acceptance/frames.py" lit || { echo "  the tone lit no frame" >&2; return 1; }
  page_picture lighting-music
  # Back to a built-in mode: the frames stop.
  kill "$tone" 2>/dev/null; tone=""
  click mode-6
}
settings_page() { click tab-4; }
sleep_time() { click control-281 && sleep 0.4 && click combo-281-3; }
language() {
  click control-273 && sleep 0.4 && click combo-273-2052 && sleep 0.6 &&
  grep -q '^LCID=2052' "$XDG_CONFIG_HOME/Keyloft Demo/settings.ini"
}
language_back() {
  click control-273 && sleep 0.4 && click combo-273-1033 && sleep 0.6 &&
  grep -q '^LCID=1033' "$XDG_CONFIG_HOME/Keyloft Demo/settings.ini"
}
second_start() {
  local id; id=$(window)
  xdotool windowminimize --sync "$id"
  bash "$top/scripts/run.sh" --demo >>"$out/program.log" 2>&1 || return 1
  for _ in $(seq 50); do [ -n "$(window)" ] && return 0; sleep 0.1; done
  return 1
}
# Bright pixels (icons, captions) of the page tabs down the window's left side:
# none while the home page stands alone.
tab_strip() { "$helper" bright $((wx + 1)) $((wy + 110)) 76 440; }
unplug() {
  echo "unplug 0" >"$control"
  for _ in $(seq 60); do [ "$(tab_strip)" -eq 0 ] && return 0; sleep 0.1; done
  echo "  the page tabs stayed" >&2; return 1
}
keyboard_back() {
  echo "plug cable" >"$control"
  for _ in $(seq 60); do [ "$(tab_strip)" -gt 200 ] && return 0; sleep 0.1; done
  echo "  the page tabs did not come back" >&2; return 1
}
# The first close asks what closing does; "hide" (the first choice) and its button
# put the window in the notification area.
close_to_tray() {
  click control-41 && sleep 0.8
  local prompt; prompt=$(xdotool search --onlyvisible --name '^CloseWindowTipDlg$' 2>/dev/null | head -n 1)
  [ -n "$prompt" ] || { echo "  no close prompt" >&2; return 1; }
  "$helper" shot "$out/$(printf %02d $n)-close-prompt.png"
  eval "$(xdotool getwindowgeometry --shell "$prompt")"
  [ "$docs" = 1 ] && "$helper" shot "$top/docs/screenshots/close-prompt.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
  xdotool mousemove $((X + WIDTH - 70)) $((Y + HEIGHT - 35)) sleep 0.2 click 1 sleep 0.8
  [ -z "$(window)" ] || { echo "  the window is still shown" >&2; return 1; }
}
# Our icon in the tray host: a window of the program's class in the host's tree.
tray_icon() {
  local id; id=$(xwininfo -root -tree 2>/dev/null | grep '("keyloft" "keyloft")' | grep -v '1280x720' | head -n 1 | awk '{print $1}')
  [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  ix=$((X + WIDTH / 2)); iy=$((Y + HEIGHT / 2))
}
tray_show() {
  tray_icon || { echo "  no icon in the tray" >&2; return 1; }
  xdotool mousemove "$ix" "$iy" sleep 0.2 click 1 sleep 0.8
  [ -n "$(window)" ] || { echo "  the icon did not show the window" >&2; return 1; }
  locate
}
# The icon's menu: its second row quits; the program ends with 0.
tray_quit() {
  tray_icon || { echo "  no icon in the tray" >&2; return 1; }
  local before; before=$(xdotool search --onlyvisible --class '^keyloft$' 2>/dev/null | sort)
  xdotool mousemove "$ix" "$iy" sleep 0.2 click 3 sleep 0.8
  local menu; menu=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --class '^keyloft$' 2>/dev/null | sort) | head -n 1)
  [ -n "$menu" ] || { echo "  no tray menu" >&2; return 1; }
  "$helper" shot "$out/$(printf %02d $n)-tray-menu.png"
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 3 / 4)) sleep 0.2 click 1 sleep 0.5
  for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program" 2>/dev/null && { echo "  the program still runs" >&2; return 1; }
  wait "$program"
}

step start start_and_show
step add-profile add_profile
step rename-profile rename_profile
step switch-with-the-mouse switch_mouse
step switch-with-the-arrow-keys switch_arrows
step delete-profile delete_profile
step remap-normal-layer remap_normal
page_picture keys
step remap-fn-layer remap_fn
step fn-switch-on fn_switch
step record-macro record_macro
step assign-macro assign_macro
click tab-2 && settle && page_picture macros && click tab-1
step lighting-page lighting_page
step lighting-mode lighting_mode
step per-key-mode per_key_mode
step paint-keys paint_keys
page_picture lighting
step music-mode music_mode
step settings-page settings_page
page_picture settings
step sleep-time sleep_time
step language-chinese language
step language-english language_back
step second-start second_start
step keyboard-unplugged unplug
page_picture home-no-keyboard
step keyboard-back keyboard_back
[ "$docs" = 1 ] && click tab-0 && settle && page_picture home && click control-57 && settle
step close-to-the-tray close_to_tray
step tray-icon-shows-the-window tray_show
step tray-menu-quits tray_quit

echo "$passed passed, $failed failed (screenshots in $out)"
[ "$failed" -eq 0 ]
