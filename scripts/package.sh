#!/usr/bin/env bash
# Builds the Debian package of Keyloft into build/ (keyloft_<version>_<arch>.deb).
#   scripts/package.sh           build the package
#   scripts/package.sh --check   also install it with apt, start the program from its
#                                desktop entry on a private X server (virtual keyboard),
#                                remove it again and check that none of its files stayed
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
check=0
[ "${1:-}" = "--check" ] && check=1
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" keyloft keyloft-probe
(cd "$top/build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$top"/build/keyloft_*.deb | head -n 1)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Depends
[ "$check" = 1 ] || exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
fail() { echo "package check: $*" >&2; exit 1; }
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
mapfile -t files < <(dpkg -L keyloft | while read -r f; do [ -f "$f" ] && echo "$f"; done)
[ ${#files[@]} -gt 10 ] || fail "the package installed ${#files[@]} files"
entry=/usr/share/applications/keyloft.desktop
[ -f "$entry" ] || fail "no desktop entry"
[ -f /usr/lib/udev/rules.d/70-keyloft.rules ] || [ -f /lib/udev/rules.d/70-keyloft.rules ] || fail "no udev rule"

# Start it as the desktop would: the entry's Exec line, on a private X server.
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n 1)
work=$(mktemp -d)
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
mkdir -p "$work/run" && chmod 700 "$work/run"
DISPLAY=$display HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run \
  KEYLOFT_SIMULATOR=cable sh -c "$exec_line" >"$work/out.log" 2>&1 &
program=$!
shown=0
for _ in $(seq 1 100); do
  if DISPLAY=$display xdotool search --onlyvisible --name '^Keyloft$' >/dev/null 2>&1; then shown=1; break; fi
  sleep 0.1
done
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
[ "$shown" = 1 ] || { cat "$work/out.log" >&2; fail "the program's window did not show"; }
echo "started from $entry: window shown"

"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq keyloft >/dev/null
left=0
for f in "${files[@]}"; do [ -e "$f" ] && { echo "left behind: $f" >&2; left=1; }; done
[ "$left" = 0 ] || fail "files stayed after apt remove"
echo "removed: none of its ${#files[@]} files left"
