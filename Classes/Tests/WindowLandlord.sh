#!/usr/bin/env bash
# The landlord's three-seat coin table tried through the client's window by X pointer events
# alone (xdotool), against the local platform with a fixed deal (--seed 7) and bots that do not
# think: player1 signs in, opens the games panel, game 3, its first level row and the
# three-seat variant, bids 3 and answers the doubling, then on the hand's cards themselves
# presses the three of clubs up and down again, the raised small joker and ace down and the
# three of clubs up, and plays the pair of threes; each later own turn by the automatic play
# button, to the settlement. The client's play script WindowLandlord.play only marks, with a
# picture, when each click may come; the hand must be settled at the platform with no turn
# run out and no play refused.
#   WindowLandlord.sh BUILDER PLAYER PLATFORM  (run under Tools/with-xvfb.sh; 77: skipped)
set -uo pipefail
builder="$1"; player="$2"; platform="$3"
source "$(dirname "${BASH_SOURCE[0]}")/WindowSupport.sh"
window_start "$here/WindowLandlord.play" --seed 7 --bot-delay 0 --next-hand 30 --turn-seconds 60
# The points are the content's 1280 x 720 screen: the sign-in form, the hall's games button,
# game 3's entry and the panel's close, the first level row, the three-seat variant, the bid
# of 3, the doubling's "no", the hand's cards (the three of clubs, the last and uncovered, at
# 1040; the raised small joker and ace on the strips their neighbours leave), play and the
# automatic play button.
window_sign_in
after hall 775 673
after games 630 295
after game-entered 1165 135
after levels 630 300
after variants 500 392
after table 895 460
after doubling 550 460
after lead; press 1040 625
after picked; press 1040 625
after unpicked; press 232 545
after joker-down; press 448 545
after ace-down; press 1040 625
after pair 825 460
after played
# Each own turn after it: the automatic play button, once the last move reached the platform
# and the bots (who answer at once) gave the turn back; twelve with this deal.
sent() { grep -c '^35004' "$work/platform/requests.log" 2>/dev/null; }
more_sent() { [ "$(sent)" -gt "$1" ]; }
poll 120 more_sent 2 || fail "the pair did not reach the platform"
for turn in $(seq 1 12); do
  count="$(sent)"
  sleep 2
  xdotool mousemove --window "$window" 1200 660 click 1
  poll 120 more_sent "$count" || fail "automatic play of own turn $turn sent nothing"
done
after settlement
window_client_ends
grep -q "hand 1 settled" "$work/platform.log" || fail "the platform settled no hand"
! grep -q "ran out of time" "$work/platform.log" || fail "the player's turn ran out: a click was not taken"
! grep -q "refused" "$work/platform.log" || fail "the platform refused a play: $(grep -m1 refused "$work/platform.log")"
echo "the landlord hand was played by pointer events to the settlement: $(grep -m1 'settled' "$work/platform.log")"
