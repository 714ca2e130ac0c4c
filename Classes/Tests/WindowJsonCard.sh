#!/usr/bin/env bash
# The JSON card table's four-seat game tried through the client's window by X pointer events
# alone (xdotool), against the local platform with a fixed deal (--seed 3) and bots that do not
# think: player1 signs in, opens the games panel and its 比大小 tile, the first level row seats
# it; the seat before it leads the three of diamonds, and on the hand's cards themselves it
# presses the lowest one (the view's ray picks its slot and it rises), plays it, and turns
# automatic play on for the rest of the game. The client's play script WindowJsonCard.play only
# marks, with a picture, when each click may come; the game must be settled at the platform
# with no turn run out and no play refused.
#   WindowJsonCard.sh BUILDER PLAYER PLATFORM  (run under Tools/with-xvfb.sh; 77: skipped)
set -uo pipefail
builder="$1"; player="$2"; platform="$3"
source "$(dirname "${BASH_SOURCE[0]}")/WindowSupport.sh"
window_start "$here/WindowJsonCard.play" --seed 3 --bot-delay 0 --next-hand 30 --turn-seconds 60
# The points are the content's 1280 x 720 screen: the sign-in form, the hall's games button,
# the 比大小 tile and the panel's close, the first level row, the lowest card's uncovered left
# edge, play and the automatic play button.
window_sign_in
after hall 775 673
after games 230 485
after game-entered 1165 135
after levels 630 300
after lead; press 330 622
after picked 780 490
sent() { grep -c '^145004' "$work/platform/requests.log" 2>/dev/null; }
more_sent() { [ "$(sent)" -gt "$1" ]; }
poll 120 more_sent 0 || fail "the lowest card did not reach the platform"
after played 1200 660
poll 120 more_sent 1 || fail "the automatic play's switch did not reach the platform"
after settlement
window_client_ends
grep -q "hand 1 settled" "$work/platform.log" || fail "the platform settled no game"
! grep -q "ran out of time" "$work/platform.log" || fail "the player's turn ran out: a click was not taken"
! grep -q "refused" "$work/platform.log" || fail "the platform refused a play: $(grep -m1 refused "$work/platform.log")"
echo "the JSON card game was played by pointer events to the settlement: $(grep -m1 'settled' "$work/platform.log")"
