#!/usr/bin/env bash
# Card game 1's three-seat table tried through the client's window by X pointer events alone
# (xdotool), against the local platform with a fixed deal (--seed 7) and bots that do not
# think: player1 signs in, opens the games panel, game 1, its first level row and the
# three-seat variant, taps the three of spades and the three of clubs and plays them, turns
# automatic play on, and from the settlement's waiting table leaves for the hall. The
# client's play script WindowShed3.play only marks, with a picture, when each click may come;
# the hand must be settled at the platform by the pair played and automatic play.
#   WindowShed3.sh BUILDER PLAYER PLATFORM  (run under Tools/with-xvfb.sh; 77: skipped)
set -uo pipefail
builder="$1"; player="$2"; platform="$3"
source "$(dirname "${BASH_SOURCE[0]}")/WindowSupport.sh"
window_start "$here/WindowShed3.play" --seed 7 --bot-delay 0 --next-hand 30
# The points are the content's 1280 x 720 screen: the sign-in form, the hall's games button,
# game 1's entry and the panel's close, the first level row, the three-seat variant, the
# hand's last two cards (the three of spades over the three of clubs), play, automatic play
# and leave.
window_sign_in
after hall 775 673
after games 830 295
after game-entered 1165 135
after levels 630 300
after variants 500 392
after table 810 620
after picked-one 750 640
after picked-pair 840 490
after played 1230 50
after settlement
after waiting 100 50
after back
window_client_ends
grep -q "hand 1 settled" "$work/platform.log" || fail "the platform settled no hand"
! grep -q "ran out of time" "$work/platform.log" || fail "the player's turn ran out: a click was not taken"
! grep -q "refused" "$work/platform.log" || fail "the platform refused a play: $(grep -m1 refused "$work/platform.log")"
echo "the hand was played by pointer events to the settlement: $(grep -m1 'settled' "$work/platform.log")"
