#pragma once
// [SECTION] Card game 1's bot: what the host plays for a bot's seat, for a seat in automatic
// play and for a seat whose turn clock ran out. Its plays are legal by construction.
//   - It goes out whenever all its cards make one play that may be made.
//   - Leading: the lowest rank it holds, in the longest form that starts there (a straight,
//     a pair run, a triple with its two lowest other cards, a pair, a single; equal lengths
//     in that order). Bombs (and, with two seats, three aces) stay whole: when nothing else
//     is left it leads the lowest of them.
//   - Following: the lowest play of the same type and count that beats, built without
//     breaking a bomb; a bomb (the lowest that beats; three aces last) only to go out or when
//     the next seat holds two cards or fewer; else it passes.
// Cards of one rank are taken lowest value first.

#include <vector>

#include "Tools/LocalPlatform/Games/Shed/ShedCards.h"

namespace shedhost
{
    struct BotSituation
    {
        std::vector<int> hand;  // the seat's cards
        Hand last;              // the play to beat; count 0 when the seat leads
        int nextSeatHeld = 0;   // cards the next seat in turn holds
        bool twoSeats = false;
    };

    // The cards to play; empty for a pass (never while leading).
    std::vector<int> BotPlay(const BotSituation& situation);
}
