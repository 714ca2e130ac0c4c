#!/usr/bin/env bash
# The chip table's variant A tried through the client's window by X pointer events alone
# (xdotool), against the local platform with a fixed deal (--seed 5) and bots that do not
# think: player1 signs in, opens the games panel, the chip tile, its first level row and the
# first variant, looks at the hand, stakes at level 2, and on the next own turn compares with
# the seat on the right; the bots play the hand to its settlement. The client's play script
# WindowChip.play only marks, with a picture, when each click may come; the hand must be
# settled at the platform with the player's four records taken and none refused.
#   WindowChip.sh BUILDER PLAYER PLATFORM  (run under Tools/with-xvfb.sh; 77: skipped)
set -uo pipefail
builder="$1"; player="$2"; platform="$3"
source "$(dirname "${BASH_SOURCE[0]}")/WindowSupport.sh"
window_start "$here/WindowChip.play" --seed 5 --bot-delay 0 --next-hand 30 --turn-seconds 60
# The points are the content's 1280 x 720 screen: the sign-in form, the hall's games button,
# the chip tile (the panel's last) and the panel's close, the first level row, the first
# variant, the look button, the level-2 stake, the compare button and the right seat's target.
window_sign_in
after hall 775 673
after games 630 485
after game-entered 1165 135
after levels 630 300
after variants 540 392
after table 460 675
after looked 540 420
# The next own turn: the stake reached the platform and the bots (who answer at once) gave
# the turn back.
sent() { grep -c '^105004' "$work/platform/requests.log" 2>/dev/null; }
more_sent() { [ "$(sent)" -gt "$1" ]; }
poll 120 more_sent 1 || fail "the stake did not reach the platform"
sleep 3
click 640 675
after choose 1150 372
after compare
after settlement
window_client_ends
[ "$(sent)" -ge 4 ] || fail "the platform took $(sent) of the player's records, not the look, stake, choice and comparison"
grep -q "hand 1 settled" "$work/platform.log" || fail "the platform settled no hand"
! grep -q "ran out of time" "$work/platform.log" || fail "the player's turn ran out: a click was not taken"
! grep -q "refused" "$work/platform.log" || fail "the platform refused a record: $(grep -m1 refused "$work/platform.log")"
echo "the chip hand was played by pointer events to the settlement: $(grep -m1 'settled' "$work/platform.log")"
