#!/usr/bin/env bash
# The AI card table tried through the client's window by X pointer events alone (xdotool),
# against the local platform with a fixed deal (--seed 7) and bots that do not think:
# player1 signs in, opens the hall's AI card tile and its first level row, bids 3, says no to
# the double, presses the lowest card of the hand up and plays it, then switches on automatic
# play, to the deal's settlement. The client's play script WindowAiCard.play only marks, with a
# picture, when each click may come; the deal must be settled at the platform with no turn run
# out and no play refused.
#   WindowAiCard.sh BUILDER PLAYER PLATFORM  (run under Tools/with-xvfb.sh; 77: skipped)
set -uo pipefail
builder="$1"; player="$2"; platform="$3"
source "$(dirname "${BASH_SOURCE[0]}")/WindowSupport.sh"
window_start "$here/WindowAiCard.play" --seed 7 --bot-delay 0 --next-hand 30 --turn-seconds 60
# The points are the content's 1280 x 720 screen: the sign-in form, the hall's AI card tile,
# its first level row, the bid of 3, the choice's "no", the hand's lowest card (the last and
# uncovered), the play button and the automatic play button.
window_sign_in
after hall 1160 400
after levels 630 300
after bid 895 470
after choice 550 470
after lead; press 973 622
after picked 830 470
# Automatic play once the own lead reached the platform (its third table record, after the bid
# and the choice): the bots answer at once, so the turn is soon the player's again.
sent() { grep -c '^75004' "$work/platform/requests.log" 2>/dev/null; }
more_sent() { [ "$(sent)" -gt "$1" ]; }
poll 120 more_sent 2 || fail "the lead did not reach the platform"
click 1200 660
after settlement
window_client_ends
grep -q "hand 1 settled" "$work/platform.log" || fail "the platform settled no hand"
! grep -q "ran out of time" "$work/platform.log" || fail "the player's turn ran out: a click was not taken"
! grep -q "refused" "$work/platform.log" || fail "the platform refused a play: $(grep -m1 refused "$work/platform.log")"
echo "the AI card deal was played by pointer events to the settlement: $(grep -m1 'settled' "$work/platform.log")"
