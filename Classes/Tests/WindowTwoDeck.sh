#!/usr/bin/env bash
# The two-deck table's four-seat hand tried through the client's window by X pointer events
# alone (xdotool), against the local platform with a fixed deal (--seed 3) and bots that do not
# think: player1 signs in, opens the games panel and its 升级 tile, the first level row seats
# it; on the hand's cards themselves it presses the first card (the picker's ray hits its
# collider and it rises), bids twice from the bid panel and declares, names spades, presses
# the last eight cards and buries them, leads the last card of the hand by pressing it and the
# play button (with automatic play still off, so the lead at the platform is that pick), and
# turns automatic play on for the rest of the hand. The client's play script WindowTwoDeck.play
# only marks, with a picture, when each click may come; the hand must be settled at the
# platform with no turn run out and no record refused.
#   WindowTwoDeck.sh BUILDER PLAYER PLATFORM  (run under Tools/with-xvfb.sh; 77: skipped)
set -uo pipefail
builder="$1"; player="$2"; platform="$3"
source "$(dirname "${BASH_SOURCE[0]}")/WindowSupport.sh"
window_start "$here/WindowTwoDeck.play" --seed 3 --bot-delay 0 --next-hand 30 --turn-seconds 60
# The points are the content's 1280 x 720 screen: the sign-in form, the hall's games button,
# the 升级 tile and the panel's close, the first level row, the first card's uncovered left
# edge, the bid panel's lowest and highest values, the trump panel's spades, the last eight
# cards' uncovered left edges, the bury button, the last card of the 25 (uncovered), the play
# button and the automatic play button.
window_sign_in
after hall 775 673
after games 230 295
after game-entered 1165 135
after levels 630 300
after table; press 215 645
after picked 740 530
sent() { grep -c '^65004' "$work/platform/requests.log" 2>/dev/null; }
more_sent() { [ "$(sent)" -gt "$1" ]; }
poll 120 more_sent 0 || fail "the bid did not reach the platform"
after bid 420 530
after trump 880 495
after burial
for x in 865 893 921 949 977 1005 1033 1061; do press "$x" 645; done
after eight 640 495
poll 120 more_sent 3 || fail "the burial did not reach the platform"
after lead; press 990 645
after lead-picked 760 495
# Automatic play is still off: the fifth record is the lead the player picked.
poll 120 more_sent 4 || fail "the picked lead did not reach the platform"
after led 1200 660
after settlement
window_client_ends
more_sent 5 || fail "the automatic play sent nothing"
grep -q "hand 1 settled" "$work/platform.log" || fail "the platform settled no hand"
! grep -q "ran out of time" "$work/platform.log" || fail "the player's turn ran out: a click was not taken"
! grep -q "refused" "$work/platform.log" || fail "the platform refused a record: $(grep -m1 refused "$work/platform.log")"
echo "the two-deck hand was played by pointer events to the settlement: $(grep -m1 'settled' "$work/platform.log")"
