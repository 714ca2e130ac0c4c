#!/usr/bin/env bash
# The landlord's private room tried through the client's window by X pointer events alone
# (xdotool), against the local platform with a fixed deal (--seed 7) and bots that do not
# think: player1 signs in, opens the games panel and game 3, its hall's private-room button,
# the room screen's opening page, ticks the room's options, opens the room, starts it (bots take
# the free seats), bids 3 and answers the doubling; each own turn after it by the automatic
# play button, to the first round's settlement. The client's play script
# WindowLandlordRoom.play only marks, with a picture, when each click may come; the room must
# have been opened with the options ticked and its first round settled at the platform with no
# turn run out and no play refused.
#   WindowLandlordRoom.sh BUILDER PLAYER PLATFORM [wild|wild4|noshuffle]
#   (run under Tools/with-xvfb.sh; 77: skipped). wild (the default): three seats and wild
#   cards; wild4: four seats and wild cards; noshuffle: three seats, the next deal unshuffled.
set -uo pipefail
builder="$1"; player="$2"; platform="$3"; room="${4:-wild}"
# Each room's option clicks on the opening page (four seats at 655,327; wild cards at 655,407;
# no shuffle at 890,407), the option text the platform must open it with, and whether its
# deals hold wild cards.
case "$room" in
  wild) option_clicks=(655 407); options="0001000"; wild=1 ;;
  wild4) option_clicks=(655 327 655 407); options="0011000"; wild=1 ;;
  noshuffle) option_clicks=(890 407); options="0000100"; wild=0 ;;
  *) echo "WindowLandlordRoom.sh: no room $room (wild, wild4 or noshuffle)"; exit 2 ;;
esac
source "$(dirname "${BASH_SOURCE[0]}")/WindowSupport.sh"
window_start "$here/WindowLandlordRoom.play" --seed 7 --bot-delay 0 --next-hand 30 --turn-seconds 60
# The points are the content's 1280 x 720 screen: the sign-in form, the hall's games button,
# game 3's entry and the panel's close, the game hall's private-room button, the opening
# page's landlord options, the wild-card option, the room's opening, its start and the
# start's confirmation, the bid of 3 and the doubling's "no".
window_sign_in
after hall 775 673
after games 630 295
after game-entered 1165 135
after game-hall 300 170
after room-screen 900 400
after options
for ((i = 0; i < ${#option_clicks[@]}; i += 2)); do
  xdotool mousemove --window "$window" "${option_clicks[i]}" "${option_clicks[i + 1]}" click 1
  sleep 0.3
done
after options-chosen 770 610
after room 970 610
after start-helper 520 430
after table 895 460
after doubling 550 460
after lead
# Each own turn from the lead on: the automatic play button, once the last own move reached
# the platform and the bots (who answer at once) gave the turn back; a click while a bot is
# to move does nothing, so the button is pressed again until the round is settled.
sent() { grep -c '^35004' "$work/platform/requests.log" 2>/dev/null; }
more_sent() { [ "$(sent)" -gt "$1" ]; }
settled() { picture_taken settlement; }
sent_or_settled() { more_sent "$1" || settled; }
for try in $(seq 1 60); do
  settled && break
  count="$(sent)"
  sleep 2
  xdotool mousemove --window "$window" 1200 660 click 1
  poll 8 sent_or_settled "$count"
done
poll 120 settled || fail "the round was not settled on screen"
window_client_ends
grep -q "opens room [0-9]* (entry 3, [0-9]* rounds, options \"$options\")" "$work/platform.log" || fail "no room was opened with options $options: $(grep -m1 'opens room' "$work/platform.log")"
if ((wild)); then
  grep -q "wild cards" "$work/platform.log" || fail "the room's table dealt no wild cards"
fi
grep -q "round 1 of" "$work/platform.log" || fail "the room's first round was not settled"
! grep -q "ran out of time" "$work/platform.log" || fail "the player's turn ran out: a click was not taken"
! grep -q "refused" "$work/platform.log" || fail "the platform refused a play: $(grep -m1 refused "$work/platform.log")"
echo "the landlord room ($room) had its round played by pointer events to the settlement: $(grep -m1 'round 1 of' "$work/platform.log")"
