# What the window tries share (sourced after `set -uo pipefail`, with builder, player and
# platform set): the work folder and its clean-up, failing with the client's log, polling, the
# client's picture marks, clicks in the window, and the start of the platform and the client.
#   window_start PLAY [PLATFORM OPTIONS...]  builds the data folder, starts the local platform
#     (its data and run folders given here), points the client at it, starts the client with
#     PLAY in a 1280 x 720 window and waits for its Start screen; sets $window.
# Exit code 77 (skipped) when xdotool is missing.
here="$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)"
top="$(cd "$here/../.." && pwd)"
if ! command -v xdotool >/dev/null 2>&1; then
  echo "skipped: xdotool is not installed (Debian package xdotool, listed in Tools/packages.txt)"
  exit 77
fi

work="$(mktemp -d)"
platform_pid=""; client_pid=""; window=""
finish() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null && wait "$client_pid" 2>/dev/null
  [ -n "$platform_pid" ] && kill "$platform_pid" 2>/dev/null && wait "$platform_pid" 2>/dev/null
  [ "${keep_work:-0}" = 1 ] || rm -rf "$work"
}
trap finish EXIT
fail() { echo "$*"; [ -f "$work/client.log" ] && grep -a -m10 '^play: \|rror' "$work/client.log"; echo "(the run is kept in $work)"; keep_work=1; exit 1; }

# Polls until the command succeeds, the client ends, or seconds pass. A client that ended
# between the command and the look at it gets the command once more: what it left (its last
# picture, or its being gone) decides.
poll() {
  local seconds="$1"; shift
  local deadline=$((SECONDS + seconds))
  while ! "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    if [ -n "$client_pid" ] && ! kill -0 "$client_pid" 2>/dev/null; then
      "$@"
      return
    fi
    sleep 0.2
  done
}
# After the script: the client ends on its own, with 0 and no X error.
window_client_ends() {
  poll 120 bash -c "! kill -0 $client_pid 2>/dev/null" || fail "the client did not end after its script"
  local status
  wait "$client_pid"; status=$?; client_pid=""
  [ "$status" -eq 0 ] || fail "the client ended with $status"
  ! grep -a -q 'X error' "$work/client.log" || fail "the window met an X error"
}
picture_taken() { grep -a -q "^play: picture $work/pictures/$1.png" "$work/client.log" 2>/dev/null; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# after PICTURE X Y: once the client marked PICTURE, the left button at that point of the window.
after() {
  poll 600 picture_taken "$1" || fail "no \"$1\" picture: the client did not get there"
  [ $# -lt 3 ] || click "$2" "$3"
}

window_start() {
  local play="$1"; shift
  "$builder" "$work/bundle" > "$work/build.log" 2>&1 || fail "the data-folder builder failed"
  "$platform" --data "$top/Tools/LocalPlatform/Data" --run "$work/platform" "$@" > "$work/platform.out" 2> "$work/platform.log" &
  platform_pid=$!
  platform_ready() { grep -q '^ready ' "$work/platform.out" 2>/dev/null || ! kill -0 "$platform_pid" 2>/dev/null; }
  poll 120 platform_ready && grep -q '^ready ' "$work/platform.out" || fail "the local platform did not start"
  local ready
  ready="$(grep -m1 '^ready ' "$work/platform.out")"
  field() { printf '%s\n' "$ready" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
  printf '{ "platformHost": "%s", "trustedCaFile": "%s", "audioOutput": "none" }\n' "$(field web)" "$(field ca)" > "$work/bundle/ShellSettings.json"
  mkdir -p "$work/home"
  HOME="$work/home" "$player" -window 1280x720 -play "$play" -play-pictures "$work/pictures" "$work/bundle" > "$work/client.log" 2>&1 &
  client_pid=$!
  poll 300 picture_taken start || fail "the Start screen did not show"
  window="$(xdotool search --onlyvisible --name '^Orlavo$' 2>/dev/null | head -n1)"
  [ -n "$window" ] || fail "no window of the client on the display"
}

# Signs player1 in through the window's sign-in form: the account and password typed into the
# on-screen keyboard, then the sign-in button (the content's 1280 x 720 points).
window_sign_in() {
  after start 640 360
  after account-keyboard
  xdotool type --delay 20 "player1"; xdotool key Return
  xdotool mousemove --window "$window" 640 440 click 1
  after password-keyboard
  xdotool type --delay 20 "secret99"; xdotool key Return
  after typed 640 580
}

# press X Y: a card pressed as a hand presses it: the pointer there first, the button held a
# moment (a view reads the button's going down in a frame of its own).
press() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.2; xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; }
