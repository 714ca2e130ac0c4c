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
source "$(dirname "${BASH_SOURCE[0]}")/WindowSupport.sh"
# The password and the hall picture's masks are the sign-in play's own.
signin="$top/Game/Content/Play/signin.play"
password="$(awk '/^type / { last = substr($0, 6) } /^wait Hall\// { print last; exit }' "$signin")"
[ -n "$password" ] || { echo "no password typed before the hall in $signin"; exit 1; }
masks=()
read -r -a words <<< "$(grep -m1 '^screenshot hall\b' "$signin")"
for ((i = 2; i + 1 < ${#words[@]}; i += 2)); do masks+=(--mask "${words[i+1]}"); done

window_start "$here/WindowSignIn.play"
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
window_client_ends
"$compare" "$top/Game/Content/Goldens/signin/hall.png" "$work/pictures/hall.png" "${masks[@]}" --diff "$work/hall-difference.png" ||
  fail "the hall differs from its golden"
echo "signed in through the window: the hall matches its golden"
