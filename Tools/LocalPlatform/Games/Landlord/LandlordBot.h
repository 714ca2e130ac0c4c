#pragma once
// [SECTION] The landlord game's bot: what the host plays for a bot's seat, a seat in automatic
// play and a seat whose clock ran out. Every move it makes is one the table would take.
//   - Bidding: 3 with two or more of jokers, twos and bombs, 2 with one, else a pass; a bid
//     not above the highest so far is a pass.
//   - Doubling: yes with a bomb or the jokers' bomb.
//   - Playing: it goes out whenever its whole hand is a play it may make. Leading: the lowest
//     weight it holds, in the longest form that starts there (a straight, a pair run, a triple
//     with its lowest spare single or pair, a pair, a single; equal lengths in that order);
//     bombs stay whole until nothing else is left. Following: the lowest play of the same type
//     and count that beats, built without breaking a bomb; a bomb (the lowest that beats, the
//     jokers last) only when an opponent holds two cards or fewer; else a pass. A farmer does
//     not beat his partner's play unless he goes out.
//   - A wild card is played as what it is (its own weight).

#include <vector>

#include "Tools/LocalPlatform/Games/Landlord/LandlordCards.h"

namespace landlordhost
{
    struct BotSituation
    {
        std::vector<Card> hand;
        int seats = 3;
        bool leading = true;
        Combo last;                // the play to beat when not leading
        bool lastIsPartner = false; // the standing play is the other farmer's
        int fewestOpponentCards = 99;
    };

    // 0 (pass) to 3.
    int BotBid(const std::vector<Card>& hand, int seats, int highestBid);
    bool BotDoubles(const std::vector<Card>& hand, int seats);
    // Indices into the hand; empty for a pass (never while leading).
    std::vector<int> BotPlay(const BotSituation& situation);
}
