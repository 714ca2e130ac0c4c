#!/usr/bin/env bash
# Signing in as a person does, in a window (run under Tools/with-xvfb.sh): the local platform,
# the client with -window, xdotool clicking the account field, typing "player1", clicking
# the password field, typing the password, clicking sign-in; the hall's picture must match
# the sign-in play's golden (with that play's masks for it). The client's play script
# (WindowSignIn.play) only marks when each field has the keyboard; every wait polls for its
# condition with a generous bound. Exit code 77 (skipped) only when xdotool is missing.
#   WindowSignIn.sh <morva_build_data> <orlavo> <morva_local_platform> <morva_image_compare>
set -uo pipefail
builder="$1"; player="$2"; platform="$3"; compare="$4"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(cd "$here/../.." && pwd)"
if ! command -v xdotool >/dev/null 2>&1; then
  echo "skipped: xdotool is not installed (Debian package xdotool, listed in Tools/packages.txt)"
  exit 77
fi
# The password and the hall picture's masks are the sign-in play's own.
signin="$top/Game/Content/Play/signin.play"
password="$(awk '/^type / { last = substr($0, 6) } /^wait Hall\// { print last; exit }' "$signin")"
[ -n "$password" ] || { echo "no password typed before the hall in $signin"; exit 1; }
masks=()
read -r -a words <<< "$(grep -m1 '^screenshot hall\b' "$signin")"
for ((i = 2; i + 1 < ${#words[@]}; i += 2)); do masks+=(--mask "${words[i+1]}"); done

work="$(mktemp -d)"
platform_pid=""; client_pid=""
finish() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null && wait "$client_pid" 2>/dev/null
  [ -n "$platform_pid" ] && kill "$platform_pid" 2>/dev/null && wait "$platform_pid" 2>/dev/null
  [ "${keep_work:-0}" = 1 ] || rm -rf "$work"
}
trap finish EXIT
fail() { echo "$*"; [ -f "$work/client.log" ] && grep -m10 '^play: \|rror' "$work/client.log"; echo "(the run is kept in $work)"; keep_work=1; exit 1; }

# Polls until the command succeeds, the client (or platform) ends, or seconds pass.
poll() {
  local seconds="$1"; shift
  local deadline=$((SECONDS + seconds))
  while ! "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    [ -z "$client_pid" ] || kill -0 "$client_pid" 2>/dev/null || return 1
    sleep 0.2
  done
}
picture_taken() { grep -q "^play: picture $work/pictures/$1.png" "$work/client.log" 2>/dev/null; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

"$builder" "$work/bundle" > "$work/build.log" 2>&1 || fail "the data-folder builder failed"
"$platform" --data "$top/Tools/LocalPlatform/Data" --run "$work/platform" > "$work/platform.out" 2> "$work/platform.log" &
platform_pid=$!
platform_ready() { grep -q '^ready ' "$work/platform.out" 2>/dev/null || ! kill -0 "$platform_pid" 2>/dev/null; }
poll 120 platform_ready && grep -q '^ready ' "$work/platform.out" || fail "the local platform did not start"
ready="$(grep -m1 '^ready ' "$work/platform.out")"
field() { printf '%s\n' "$ready" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
printf '{ "platformHost": "%s", "trustedCaFile": "%s", "audioOutput": "none" }\n' "$(field web)" "$(field ca)" > "$work/bundle/ShellSettings.json"

mkdir -p "$work/home"
HOME="$work/home" "$player" -window 1280x720 -play "$here/WindowSignIn.play" -play-pictures "$work/pictures" "$work/bundle" \
  > "$work/client.log" 2>&1 &
client_pid=$!

poll 300 picture_taken start || fail "the Start screen did not show"
window="$(xdotool search --onlyvisible --name . 2>/dev/null | head -n1)"
[ -n "$window" ] || fail "no window of the client on the display"
# The fields' and the button's centres in the 1280 x 720 layout (Game/Content/Scenes/Start.json).
click 640 360
poll 300 picture_taken account-keyboard || fail "the account field did not take the keyboard"
xdotool type --delay 20 "player1"
xdotool key Return
click 640 440
poll 300 picture_taken password-keyboard || fail "the password field did not take the keyboard"
xdotool type --delay 20 "$password"
xdotool key Return
click 640 580
poll 600 picture_taken hall || fail "the hall did not open"
poll 120 bash -c "! kill -0 $client_pid 2>/dev/null" || fail "the client did not end after its script"
wait "$client_pid"; status=$?; client_pid=""
[ "$status" -eq 0 ] || fail "the client ended with $status"
! grep -q 'X error' "$work/client.log" || fail "the window met an X error"
"$compare" "$top/Game/Content/Goldens/signin/hall.png" "$work/pictures/hall.png" "${masks[@]}" --diff "$work/hall-difference.png" ||
  fail "the hall differs from its golden"
echo "signed in through the window: the hall matches its golden"
