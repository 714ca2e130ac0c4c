#!/usr/bin/env bash
# The 136-tile table of the base rules tried through the client's window by X pointer events
# alone (xdotool), against the local platform with a fixed deal (--seed 6) and bots that do not
# think: player1 signs in, takes the hall's 麻将 tile, its first level row and the first
# variant; on the table the hand's first tile is pressed up and pressed again to discard it;
# the next seat's discard offers the player a triplet, taken by the action panel's button. The
# later turns run out on the table's clock until the host plays the seat, to the hand's result.
# The client's play script WindowMahjong.play only marks, with a picture, when each click may
# come; at the platform the discard and the claim must have come as the player's commands
# (its request log), been taken (no refusal of a move, and no time-out of the player's before
# the claim's clock would have run out, in its log), and the hand settled.
#   WindowMahjong.sh BUILDER PLAYER PLATFORM  (run under Tools/with-xvfb.sh; 77: skipped)
set -uo pipefail
builder="$1"; player="$2"; platform="$3"
source "$(dirname "${BASH_SOURCE[0]}")/WindowSupport.sh"
# The player's clocks are 30 s (the rules' are 15 s a discard and 8 s a claim): on a 2-core
# machine the windowed client, drawing every frame in software, took longer than 15 s from the
# deal to the first discard.
window_start "$here/WindowMahjong.play" --seed 6 --bot-delay 0 --next-hand 60 --turn-seconds 30
# The points are the content's 1280 x 720 screen: the hall's 麻将 tile, the first level row, the
# first variant, the hand's first tile (x 220 of the fourteen at the bottom) and the action
# panel's triplet button (right of its pass button).
window_sign_in
after hall 560 400
after game-entered 630 300
after levels 500 392
sent() { grep -c '^45004' "$work/platform/requests.log" 2>/dev/null; }
more_sent() { [ "$(sent)" -gt "$1" ]; }
after table; press 220 652
after picked
before="$(sent)"
press 220 652
poll 30 more_sent "$before" || fail "the discard did not reach the platform"
after claim
before="$(sent)"
press 1110 528
poll 30 more_sent "$before" || fail "the claim did not reach the platform"
# A discard or claim that came late would follow its turn's time-out in the host's log; the
# host's handling of the claim is given 2 s (the turn a taken claim gives has 30 s).
sleep 2
! grep -q "ran out of time" "$work/platform.log" || fail "the player's discard or claim was not taken: its clock ran out"
after result
window_client_ends
grep -q "hand 1 settled" "$work/platform.log" || fail "the platform settled no hand"
# Acknowledgements and view-seat notices the host drops are no moves; any other refusal is.
! grep "refused" "$work/platform.log" | grep -v "acknowledgement\|view-seat" | grep -q . ||
  fail "the platform refused a move: $(grep refused "$work/platform.log" | grep -v 'acknowledgement\|view-seat' | head -n1)"
ran_out="$(grep -c "ran out of time" "$work/platform.log")"
echo "the mahjong hand was played by pointer events to its result: $(grep -m1 'settled' "$work/platform.log") ($ran_out turns left to the clock after the claim)"
