#!/usr/bin/env bash
# The climbing game's four-seat coin table tried through the client's window by X pointer
# events alone (xdotool), against the local platform with a fixed deal (--seed 7) and bots that
# do not think: player1 signs in, opens the games panel, the climbing tile, its first level row
# and the four-seat variant; on the player's first turn, on the hand's cards themselves (each
# pooled card's box collider, hit by a ray from the table camera), presses the group of six
# threes up, down again and up, and plays it by the play key; then the automatic play button
# plays the player's turns to the settlement. The client's play script WindowClimbing.play
# only marks, with a picture, when each click may come; the bomb must reach the platform before
# automatic play is on, and the hand must be settled with no turn run out and no play refused.
#   WindowClimbing.sh BUILDER PLAYER PLATFORM  (run under Tools/with-xvfb.sh; 77: skipped)
set -uo pipefail
builder="$1"; player="$2"; platform="$3"
source "$(dirname "${BASH_SOURCE[0]}")/WindowSupport.sh"
window_start "$here/WindowClimbing.play" --seed 7 --bot-delay 0 --next-hand 30 --turn-seconds 60
sent() { grep -c '^85004' "$work/platform/requests.log" 2>/dev/null; }
more_sent() { [ "$(sent)" -gt "$1" ]; }
# The points are the content's 1280 x 720 screen: the sign-in form, the hall's games button,
# the climbing tile (the panel's sixth, on its second row) and the panel's close, the first
# level row, the four-seat variant, the hand's second group (six threes: its top card at 307,
# 610; raised, its first card's corner at 285, 535), the play key and the automatic play button.
window_sign_in
after hall 775 673
after games 830 485
after game-entered 1165 135
after levels 630 300
after variants 500 392
after turn
[ "$(sent)" -eq 0 ] || fail "the client sent a play before the player's first turn"
press 307 610
after picked; press 285 535
after unpicked; press 307 610
after repicked 640 470
after played
poll 120 more_sent 0 || fail "the picked group did not reach the platform"
sleep 1
click 1200 660
after settlement
window_client_ends
grep -q "hand 1 settled" "$work/platform.log" || fail "the platform settled no hand"
! grep -q "ran out of time" "$work/platform.log" || fail "the player's turn ran out: a click was not taken"
! grep -q "refused" "$work/platform.log" || fail "the platform refused a play: $(grep -m1 refused "$work/platform.log")"
echo "the climbing hand was played by pointer events to the settlement: $(grep -m1 'settled' "$work/platform.log")"
