#!/usr/bin/env bash
# Card game 5's five-seat coin table tried through the client's window by X pointer events
# alone (xdotool), against the local platform with a fixed deal (--seed 7) and bots that do not
# think: player1 signs in, opens the games panel, game 12 (its seventh entry), its first level
# row; on the player's turn a press on a card of the group of fours (the root camera's ray
# meets the card's collider) raises the group and the play key sends it; then automatic play
# to the settlement. The client's play script WindowGame5.play only marks, with a picture,
# when each click may come; the play must reach the platform unrefused and the hand be settled.
#   WindowGame5.sh BUILDER PLAYER PLATFORM  (run under Tools/with-xvfb.sh; 77: skipped)
set -uo pipefail
builder="$1"; player="$2"; platform="$3"
source "$(dirname "${BASH_SOURCE[0]}")/WindowSupport.sh"
window_start "$here/WindowGame5.play" --seed 7 --bot-delay 0 --next-hand 30 --turn-seconds 60
# The points are the content's 1280 x 720 screen: the sign-in form, the hall's games button,
# game 12's entry and the panel's close, the first level row, the second card of the group of
# fours, the play key and the automatic play button.
window_sign_in
after hall 775 673
after games 430 480
after game-entered 1165 135
after levels 630 300
after lead; press 330 650
after picked 1160 560
sent() { grep -c '^125004' "$work/platform/requests.log" 2>/dev/null; }
more_sent() { [ "$(sent)" -gt "$1" ]; }
poll 120 more_sent 0 || fail "the raised cards' play did not reach the platform"
after played 1160 632
after settlement
window_client_ends
grep -q "hand 1 settled" "$work/platform.log" || fail "the platform settled no hand"
! grep -q "ran out of time" "$work/platform.log" || fail "the player's turn ran out: a click was not taken"
! grep -q "refused" "$work/platform.log" || fail "the platform refused a play: $(grep -m1 refused "$work/platform.log")"
echo "the game 5 hand was played by pointer events to the settlement: $(grep -m1 'settled' "$work/platform.log")"
