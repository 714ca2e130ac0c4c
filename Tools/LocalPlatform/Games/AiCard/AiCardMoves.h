#pragma once
// [SECTION] The AI card game's moves on a record: the cards, the play judge and the bot, shared
// by the table host and the card-AI library (Platform/AiCard), so what the library answers is
// what the host takes. The combinations are the landlord game's for three seats
// (LandlordCards.h); this file names them by the record's hand types.
//   - A card value v is 1..54: (v mod 54) - 1 is its index (v mod 54 = 0 gives 53); indexes
//     0..51 are four suits of thirteen faces (face = index mod 13: 0 ace, 1 two, 2..12 three to
//     king), 52 the small joker, 53 the big one. 10000 is a card face down.
//   - Strengths: three to king 3..13, ace 14, two 16, small joker 17, big joker 18.
//   - Hand types: 0 pass, 1 single, 2 pair, 3 triple, 4 triple and one, 5 rocket, 6 triple and
//     pair, 7 straight, 8 pair run, 9 airplane, 10 airplane with singles, 11 airplane with
//     pairs, 12 four with two singles (a pair may be the two), 13 four with two pairs, 14 bomb.
//   - A play is legal for `play.seat` in the playing phase on its turn when every card is one
//     the card table shows unplayed in that seat's hand, no card twice, and it is a
//     combination; against a `lead` with cards it must beat it, and a pass is legal only then.
//   - Bidding 1..3 (0 no bid) above `highBid`; the choice 1 (yes) or 0.
//   - The bot: bids 3 with two or more of jokers, twos and bombs, 2 with one, else passes (a
//     bid not above the highest is a pass); says yes with a bomb or the rocket; plays as the
//     landlord game's bot, a farmer not beating his partner unless he goes out.

#include <stdint.h>

#include <vector>

#include "Tools/LocalPlatform/Games/AiCard/AiCardRecord.h"

namespace aicardhost
{
    inline constexpr int32_t kFaceDown = 10000;
    inline constexpr int kHighestBid = 3;

    enum HandType : int32_t
    {
        kNoHand = -1,
        kPass = 0,
        kSingle = 1,
        kPair = 2,
        kTriple = 3,
        kTripleAndOne = 4,
        kRocket = 5,
        kTripleAndPair = 6,
        kStraight = 7,
        kPairRun = 8,
        kAirplane = 9,
        kAirplaneWithSingles = 10,
        kAirplaneWithPairs = 11,
        kFourWithTwoSingles = 12,
        kFourWithTwoPairs = 13,
        kBomb = 14,
    };

    bool DeckValue(int32_t value);  // 1..54
    int StrengthOf(int32_t value);  // 0 for a value outside the deck
    // The hand type of a set of card values; kNoHand when they make no combination.
    int32_t HandTypeOf(const std::vector<int32_t>& values);
    // Whether the values `play` beat `lead` (both combinations).
    bool BeatsLead(const std::vector<int32_t>& play, const std::vector<int32_t>& lead);

    // The card values the card table shows unplayed in the seat's hand, in table order.
    std::vector<int32_t> HeldBy(const Record& record, int seat);
    // The cards the seat holds, face down ones counted.
    int CountHeld(const Record& record, int seat);
    // The play's hand type when `play` is legal for `play.seat`, else kNoHand.
    int32_t JudgePlay(const Record& record);
    bool LegalBid(const Record& record, int seat, int bid);

    // The bot's move for `turnSeat` written into the record's action fields (bid: `bidSeat`,
    // `bidValue`; choice: `choiceSeat`, `choice`; play: `play.seat`, `play.cards`,
    // `play.handType`); false, with nothing written, when the record has no move to make.
    bool WriteBotMove(Record& record);
}
