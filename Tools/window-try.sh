#!/usr/bin/env bash
# Tries card game 1 as a new user does, in the client's window by the mouse alone: X pointer
# events (xdotool) sign in as the guest, open the games panel, game 1, its level row and the
# three-seat variant, pick two cards by tapping them and play them, then the hint and play,
# automatic play to the settlement, and from the waiting table back to the hall. A picture of
# the window (xwd, written as PNG) is kept after each step; look at them.
#   Tools/window-try.sh [PICTURES_FOLDER]      (default build/<preset>/window-try)
# Uses a build already made (MORVA_PLAY_BUILD, else build/<preset>: orlavo, morva_build_data,
# morva_local_platform). Without DISPLAY it runs on a virtual X server of its own
# (Tools/with-xvfb.sh). The local platform deals a fixed hand (--seed 7) with bots that do
# not think, so the taps fall on the same cards every run. The positions are the content's
# 1280 x 720 screen points; the window opens at that size. Exit code 0 once the guest's
# hand is settled at the platform and the hall is back; the client's log, the platform's
# and the pictures stay in the folder.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ -z "${DISPLAY:-}" ]; then
  exec bash "$top/Tools/with-xvfb.sh" bash "$top/Tools/window-try.sh" "$@"
fi
command -v xdotool >/dev/null && command -v xwd >/dev/null ||
  { echo "window-try: needs xdotool and xwd (Debian packages xdotool, x11-apps)" >&2; exit 2; }
build="${MORVA_PLAY_BUILD:-$top/build/$preset}"
out="${1:-$build/window-try}"
player="$build/Classes/orlavo"
for program in "$player" "$build/Tools/DataFolderBuilder/morva_build_data" "$build/Tools/LocalPlatform/morva_local_platform"; do
  [ -x "$program" ] || { echo "window-try: $program is not built" >&2; exit 2; }
done
rm -rf "$out"
mkdir -p "$out/home"
"$build/Tools/DataFolderBuilder/morva_build_data" "$out/bundle" > "$out/build.log" 2>&1 ||
  { echo "window-try: the data-folder builder failed ($out/build.log)" >&2; exit 1; }

client_pid=""
stop_all() {
  if [ -n "$client_pid" ]; then
    kill "$client_pid" 2>/dev/null
    wait "$client_pid" 2>/dev/null
    client_pid=""
  fi
  stop_local_platform
}
trap stop_all EXIT
start_local_platform "$build/Tools/LocalPlatform/morva_local_platform" "$out/platform" --seed 7 --bot-delay 0 --next-hand 30 ||
  { echo "window-try: the local platform did not start ($out/platform/platform.log)" >&2; exit 1; }
write_platform_settings "$out/bundle" "$platform_web" "$platform_ca"

log="$out/client.log"
HOME="$out/home" "$player" -window 1280x720 "$out/bundle" > "$log" 2>&1 &
client_pid=$!
# The client's window carries the game's name (no process id property).
window="$(timeout 60 xdotool search --sync --onlyvisible --name '^Orlavo$' 2>/dev/null | head -n1)"
[ -n "$window" ] || { echo "window-try: the client's window did not show" >&2; exit 1; }

step=0
fail() { echo "window-try: $*; pictures and logs in $out" >&2; exit 1; }
# wait_log TEXT SECONDS: until the client's log holds TEXT.
wait_log() {
  local tries
  for ((tries = 0; tries < $2 * 10; ++tries)); do
    grep -a -q -F -- "$1" "$log" && return 0
    kill -0 "$client_pid" 2>/dev/null || fail "the client ended while waiting for \"$1\""
    sleep 0.1
  done
  fail "no \"$1\" in the client's log within $2 s"
}
# click X Y: the left button at a point of the window, then a moment for the frame after.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep "${3:-0.7}"; }
# shot NAME: the window as NN-NAME.png.
shot() {
  step=$((step + 1))
  local name
  name="$(printf '%02d-%s' "$step" "$1")"
  xwd -silent -id "$window" -out "$out/$name.xwd" || fail "xwd could not take $name"
  python3 - "$out/$name.xwd" "$out/$name.png" <<'PY' || fail "the picture $name did not convert"
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', data[:100])
size, width, height, order, bpp, line, colours = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
n = bpp // 8
pixels = size + colours * 12
rows = []
for y in range(height):
    row = data[pixels + y * line: pixels + y * line + width * n]
    rgb = bytearray(width * 3)
    if order == 0:  # least significant byte first: blue, green, red
        rgb[0::3], rgb[1::3], rgb[2::3] = row[2::n], row[1::n], row[0::n]
    else:
        rgb[0::3], rgb[1::3], rgb[2::3] = row[n - 3::n], row[n - 2::n], row[n - 1::n]
    rows.append(b'\0' + bytes(rgb))
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
open(sys.argv[2], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
                              chunk(b'IDAT', zlib.compress(b''.join(rows), 6)) + chunk(b'IEND', b''))
PY
  rm -f "$out/$name.xwd"
}

# Sign-in as the guest: each field tapped, typed, closed by Return.
wait_log "StartupForm: opening Start" 60
sleep 2
shot start
click 640 360; xdotool type --delay 50 guest; xdotool key Return; sleep 0.5
click 640 440; xdotool type --delay 50 guest; xdotool key Return; sleep 0.5
shot typed
click 640 580
wait_log "Hall: entered at" 60
sleep 2
shot hall
# A guest without a club is offered one: its close button (nothing lies there otherwise).
click 970 140
# The games panel, game 1, the panel closed: game 1's level rows.
click 775 673 1.5
shot games
click 830 295 2
click 1165 135 1.5
shot levels
# The first level's row opens its variants; the three-seat one seats the guest.
click 630 300 1.5
shot variants
click 500 392
wait_log "Scene 1 -> 4: 10001" 60
sleep 2
shot table
# The guest leads: the three of spades and the three of clubs tapped (each stands raised),
# then played.
click 810 620 0.5
shot picked-one
click 750 640 0.5
shot picked-pair
click 840 490 2
shot played
# The hint raises what beats the last play (or passes by itself), then play.
click 640 490 0.7
shot hint
click 840 490 2
shot hint-played
# Automatic play to the settlement, the waiting table, the leave.
click 1230 50
wait_log "Shed: settlement shown on" 120
sleep 1
shot settlement
wait_log "Shed: settlement shown off" 60
sleep 1
shot waiting
click 100 50
wait_log "Scene 4 -> 1: Hall" 30
sleep 2
shot back
grep -q "settled" "$out/platform/platform.log" || fail "the platform settled no hand"
grep "settled\|refused" "$out/platform/platform.log"
echo "window-try: the hand was played to the settlement and the hall is back; pictures in $out"
