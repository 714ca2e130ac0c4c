#!/usr/bin/env bash
# The bull table tried through the client's window by X pointer events alone (xdotool),
# against the local platform with a fixed deal (--seed 5) and bots that do not think: player1
# signs in, opens the games panel, the 牛牛 tile and its first level row, and while the betting
# is open picks the 1千 chip and bets it on areas 1 and 3; the house settles the round. The
# client's play script WindowBull.play only marks, with a picture, when each click may come;
# the round must be settled at the platform with the player's two bets taken and none refused.
#   WindowBull.sh BUILDER PLAYER PLATFORM  (run under Tools/with-xvfb.sh; 77: skipped)
set -uo pipefail
builder="$1"; player="$2"; platform="$3"
source "$(dirname "${BASH_SOURCE[0]}")/WindowSupport.sh"
window_start "$here/WindowBull.play" --seed 5 --bot-delay 0 --next-hand 20
# The points are the content's 1280 x 720 screen: the sign-in form, the hall's games button,
# the 牛牛 tile (the panel's second) and the panel's close, the first level row; at the table
# the chip bar's second chip and the first and third areas.
window_sign_in
after hall 775 673
after games 430 295
after game-entered 1165 135
after levels 630 300
after betting
bets() { grep -c '^55004' "$work/platform/requests.log" 2>/dev/null; }
more_bets() { [ "$(bets)" -gt "$1" ]; }
# Each bet waits for the one before it to reach the platform, so a click is never lost to a
# frame the window has not drawn yet.
# Late in the betting, so the settlement comes within the idle time after the last bet.
sleep 5
click 490 658
sleep 0.5
click 190 370
poll 30 more_bets 0 || fail "the bet on area 1 did not reach the platform"
click 790 370
poll 30 more_bets 1 || fail "the bet on area 3 did not reach the platform"
after settled
window_client_ends
[ "$(bets)" -eq 2 ] || fail "the platform took $(bets) of the player's bets, not the two"
grep -q "hand 1 settled" "$work/platform.log" || fail "the platform settled no round"
# The seed's deal: areas 1 and 3 beat the banker at single pay, so the two 1千 bets win 2000.
grep -q "hand 1 settled at stake 1: 2000 " "$work/platform.log" ||
  fail "the player's bets were not the 1千 chip on areas 1 and 3: $(grep -m1 'settled' "$work/platform.log")"
! grep -q "refused" "$work/platform.log" || fail "the platform refused a record: $(grep -m1 refused "$work/platform.log")"
echo "the bull round was bet by pointer events to the settlement: $(grep -m1 'settled' "$work/platform.log")"
