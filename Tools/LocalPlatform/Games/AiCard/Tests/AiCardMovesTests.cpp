// The AI card game's moves, written from its rules: strengths, hand types 0..14, the beat rule,
// the play judge on a record's card table and lead, bids, and the bot's moves.
#include <gtest/gtest.h>

#include "Tools/LocalPlatform/Games/AiCard/AiCardMoves.h"
#include "Tools/LocalPlatform/Games/AiCard/Tests/AiCardTestSupport.h"

namespace ai_card_moves_tests
{
    using namespace aicardhost;
    using namespace aicard_test;
    using Values = std::vector<int32_t>;

    // The strengths leave a gap at 15: the ace is 14 and the two 16, with the jokers above at 17
    // and 18. Suit plays no part, so both aces give 14. A value outside the deck's 1..54, and the
    // face-down marker, give 0, below each real card.
    TEST(AiCardMovesTest, StrengthsRunThreeToAceThenTwoAndTheJokers)
    {
        struct Case
        {
            int32_t value;
            int strength;
        };
        const Case cases[] = {
            {V(k3), 3},         {V(k10, 1), 10},  {V(kK, 3), 13}, {V(kA), 14},     {V(kA, 2), 14},    {V(k2), 16},
            {V(k2, 3), 16},     {kSmallJoker, 17}, {kBigJoker, 18}, {0, 0},          {55, 0},           {kFaceDown, 0},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.strength, StrengthOf(c.value)) << c.value;
    }

    // HandTypeOf sees only a list of card values, with no seat, turn or lead. An empty list is
    // therefore kPass, a proper type, and kNoHand is kept for lists that form nothing. Whether a
    // pass is allowed is left to JudgePlay.
    TEST(AiCardMovesTest, EveryHandTypeIsNamed)
    {
        struct Case
        {
            const char* name;
            Values cards;
            int32_t type;
        };
        // The limits are in these rows: a straight needs five cards and stops at the ace, and a
        // pair run needs three neighbouring pairs, so 3 3 4 4 is no hand. A four with 3 3 attached
        // counts as a four with two singles, not as a four with pairs, which takes two pairs and
        // eight cards. Suits are mixed in the straights because only strength counts there.
        const Case cases[] = {
            {"pass", {}, kPass},
            {"single", {V(k3)}, kSingle},
            {"single joker", {kBigJoker}, kSingle},
            {"pair", {V(k5), V(k5, 1)}, kPair},
            {"pair of twos", {V(k2), V(k2, 3)}, kPair},
            {"triple", {V(k9), V(k9, 1), V(k9, 2)}, kTriple},
            {"triple and one", {V(k9), V(k9, 1), V(k9, 2), V(k3)}, kTripleAndOne},
            {"rocket", {kSmallJoker, kBigJoker}, kRocket},
            {"triple and pair", {V(k9), V(k9, 1), V(k9, 2), V(k3), V(k3, 1)}, kTripleAndPair},
            {"straight of five", {V(k3), V(k4), V(k5, 2), V(k6), V(k7, 3)}, kStraight},
            {"straight to the ace", {V(k10), V(kJ), V(kQ), V(kK), V(kA)}, kStraight},
            {"pair run", {V(k3), V(k3, 1), V(k4), V(k4, 1), V(k5), V(k5, 1)}, kPairRun},
            {"airplane", {V(k3), V(k3, 1), V(k3, 2), V(k4), V(k4, 1), V(k4, 2)}, kAirplane},
            {"airplane with singles", {V(k3), V(k3, 1), V(k3, 2), V(k4), V(k4, 1), V(k4, 2), V(k7), V(k9)}, kAirplaneWithSingles},
            {"airplane with pairs", {V(k3), V(k3, 1), V(k3, 2), V(k4), V(k4, 1), V(k4, 2), V(k7), V(k7, 1), V(k9), V(k9, 1)}, kAirplaneWithPairs},
            {"four with two singles", {V(k5), V(k5, 1), V(k5, 2), V(k5, 3), V(k3), V(k8)}, kFourWithTwoSingles},
            {"four with a pair as the two", {V(k5), V(k5, 1), V(k5, 2), V(k5, 3), V(k3), V(k3, 1)}, kFourWithTwoSingles},
            {"four with two pairs", {V(k5), V(k5, 1), V(k5, 2), V(k5, 3), V(k3), V(k3, 1), V(k8), V(k8, 1)}, kFourWithTwoPairs},
            {"bomb", {V(k7), V(k7, 1), V(k7, 2), V(k7, 3)}, kBomb},
            {"two different singles", {V(k3), V(k4)}, kNoHand},
            {"joker and a card", {kSmallJoker, V(k3)}, kNoHand},
            {"four in a row", {V(k3), V(k4), V(k5), V(k6)}, kNoHand},
            {"straight through the two", {V(kJ), V(kQ), V(kK), V(kA), V(k2)}, kNoHand},
            {"two pairs only", {V(k3), V(k3, 1), V(k4), V(k4, 1)}, kNoHand},
            {"pairs not in a row", {V(k3), V(k3, 1), V(k5), V(k5, 1), V(k6), V(k6, 1)}, kNoHand},
            {"a value off the deck", {0}, kNoHand},
            {"a face-down card", {kFaceDown}, kNoHand},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.type, HandTypeOf(c.cards)) << c.name;
    }

    // BeatsLead compares two card lists and knows nothing of turns or holdings. A play wins with
    // the same type, the same length and a higher strength, or by being a bomb over a lesser hand;
    // the rocket tops a bomb. Equal strength does not beat.
    TEST(AiCardMovesTest, APlayBeatsTheSameKindHigherOrWithABomb)
    {
        struct Case
        {
            const char* name;
            Values play, lead;
            bool beats;
        };
        const Values straight37 = {V(k3), V(k4), V(k5), V(k6), V(k7)};
        const Values bomb7 = {V(k7), V(k7, 1), V(k7, 2), V(k7, 3)};
        // Length is part of the kind: the six-card straight 4 to 9 fails against the five-card 3
        // to 7, although 4 to 8 beats it. An attached card does not count: 4 4 4 with a 3 beats 3
        // 3 3 with an ace, because the triples decide, 4 over 3.
        const Case cases[] = {
            {"higher single", {V(k4)}, {V(k3)}, true},
            {"lower single", {V(k3)}, {V(k4)}, false},
            {"equal single", {V(k4, 1)}, {V(k4)}, false},
            {"two over ace", {V(k2)}, {V(kA)}, true},
            {"big joker over small", {kBigJoker}, {kSmallJoker}, true},
            {"pair on a single", {V(k5), V(k5, 1)}, {V(k3)}, false},
            {"higher straight", {V(k4), V(k5), V(k6), V(k7), V(k8)}, straight37, true},
            {"longer straight", {V(k4), V(k5), V(k6), V(k7), V(k8), V(k9)}, straight37, false},
            {"triple and one by its triple", {V(k4), V(k4, 1), V(k4, 2), V(k3)}, {V(k3), V(k3, 1), V(k3, 2), V(kA)}, true},
            {"bomb on a straight", bomb7, straight37, true},
            {"higher bomb", {V(k8), V(k8, 1), V(k8, 2), V(k8, 3)}, bomb7, true},
            {"lower bomb", {V(k6), V(k6, 1), V(k6, 2), V(k6, 3)}, bomb7, false},
            {"rocket on a bomb", {kSmallJoker, kBigJoker}, bomb7, true},
            {"bomb on the rocket", bomb7, {kSmallJoker, kBigJoker}, false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.beats, BeatsLead(c.play, c.lead)) << c.name;
    }

    // A table in mid-play that the judge and bot tests copy and bend. Seat 1 is the landlord and
    // to move, seats 2 and 3 are the farmers, and no lead is set, so a caller that needs one fills
    // r.lead itself.
    Record PlayingTable()
    {
        // The rows of r.cards follow the hands in order, so row 2 is seat 1's second five, V(k5,
        // 1). Changing the first hand moves the row that is marked as played just below.
        Record r = WithHands({{V(k3), V(k5), V(k5, 1), V(k9), kBigJoker}, {V(k6), V(k6, 1), V(kK)}, {V(k4)}});
        r.cards[2].played = 1;  // seat 1's first five: one of its fives already played
        r.phase = kPhasePlaying;
        r.turnSeat = 1;
        r.landlordSeat = 1;
        return r;
    }

    // JudgePlay reads the proposed play from r.play and returns its hand type when it is legal, or
    // kNoHand when it is not. A legal pass comes back as kPass, so callers must compare with
    // kNoHand and not treat a pass as a refusal.
    TEST(AiCardMovesTest, APlayIsJudgedOnTheCardTableAndTheLead)
    {
        struct Case
        {
            const char* name;
            Values cards;
            Values lead;
            int seat;
            int32_t type;
        };
        // Each refusal has its own cause. V(k5) named twice would look like a pair by strength,
        // but it is one card. V(k5, 1) still belongs to seat 1 but is marked as played. Seat 2
        // does hold the six it offers, yet the turn is seat 1's.
        const Case cases[] = {
            {"a held single leading", {V(k3)}, {}, 1, kSingle},
            {"a pass while leading", {}, {}, 1, kNoHand},
            {"a pass against a lead", {}, {V(k4)}, 1, kPass},
            {"a card of another seat", {V(k6)}, {}, 1, kNoHand},
            {"a card already played", {V(k5, 1)}, {}, 1, kNoHand},
            {"a card named twice", {V(k5), V(k5)}, {}, 1, kNoHand},
            {"a card nobody holds", {V(k7)}, {}, 1, kNoHand},
            {"a beat of the lead", {V(k9)}, {V(k4)}, 1, kSingle},
            {"no beat of the lead", {V(k3)}, {V(k4)}, 1, kNoHand},
            {"another kind than the lead", {V(k3)}, {V(k6), V(k6, 1)}, 1, kNoHand},
            {"out of turn", {V(k6)}, {}, 2, kNoHand},
        };
        for (const Case& c : cases)
        {
            // A fresh table for each row, so the play and lead of one case cannot leak into the
            // next.
            Record r = PlayingTable();
            r.play.seat = (uint8_t)c.seat;
            r.play.cards = Packed(c.cards);
            // Seat 0 stands for no lead. Otherwise the lead is seat 3's, a seat other than the one
            // being judged, so seat 1 has something to answer.
            r.lead.seat = c.lead.empty() ? 0 : 3;
            r.lead.cards = Packed(c.lead);
            EXPECT_EQ(c.type, JudgePlay(r)) << c.name;
        }
        // The same single three that is accepted as the first case above; only the phase differs,
        // so the refusal comes from the phase.
        Record notPlaying = PlayingTable();
        notPlaying.phase = kPhaseChoice;
        notPlaying.play.seat = 1;
        notPlaying.play.cards = Packed({V(k3)});
        EXPECT_EQ(kNoHand, JudgePlay(notPlaying));
        // The text has no character below '/', so it is taken as unpacked, and the semicolon is no
        // separator, so it does not split into cards. Unreadable text has to end as kNoHand and
        // not as an empty list, which would mean a pass.
        Record unreadable = PlayingTable();
        unreadable.play.seat = 1;
        unreadable.play.cards = "3;5";
        EXPECT_EQ(kNoHand, JudgePlay(unreadable));
    }

    // A bid of 0 is a pass and stays legal whatever the highest bid is. A real bid has to lie
    // above the highest and be at most 3: with 2 on the table, 1 and 2 are refused and only 0 or 3
    // remain.
    TEST(AiCardMovesTest, ABidIsNoneOrAboveTheHighestUpToThree)
    {
        struct Case
        {
            int high, bid, seat;
            bool legal;
        };
        const Case cases[] = {{0, 1, 1, true}, {0, 0, 1, true}, {2, 2, 1, false}, {2, 1, 1, false}, {2, 3, 1, true},
                              {2, 0, 1, true}, {0, 4, 1, false}, {0, 1, 2, false}};
        for (const Case& c : cases)
        {
            // The record holds no dealt cards, so legality here rests on the phase, the turn and
            // the highest bid. The last row offers a legal bid of 1 for seat 2 while the turn is
            // seat 1's, and is refused.
            Record r;
            r.phase = kPhaseBidding;
            r.turnSeat = 1;
            r.highBid = (uint8_t)c.high;
            EXPECT_EQ(c.legal, LegalBid(r, c.seat, c.bid)) << c.high << " " << c.bid << " " << c.seat;
        }
    }

    // WriteBotMove looks at the phase and writes the move of turnSeat into the matching fields of
    // the record: bidSeat and bidValue while bidding, choiceSeat and choice in the choice phase.
    TEST(AiCardMovesTest, TheBotBidsByItsHighCardsAndSaysYesWithABomb)
    {
        struct Case
        {
            const char* name;
            Values hand;
            int high;
            int bid;
            int choice;
        };
        const Values plain = {V(k3), V(k5), V(k7), V(k9), V(kJ)};
        // A lone two is worth a bid of 2, so under a highest bid of 2 the bot passes with 0,
        // having nothing higher to offer. A two with a joker, or both jokers, is worth 3. Only the
        // rocket and the bomb bring a choice of 1; a two and a joker bid 3 but still choose 0.
        const Case cases[] = {
            {"nothing high", plain, 0, 0, 0},
            {"one two", {V(k2), V(k3), V(k5)}, 0, 2, 0},
            {"one two under a bid of two", {V(k2), V(k3), V(k5)}, 2, 0, 0},
            {"a two and a joker", {V(k2), kBigJoker, V(k5)}, 0, 3, 0},
            {"the rocket", {kSmallJoker, kBigJoker, V(k5)}, 0, 3, 1},
            {"a bomb", {V(k8), V(k8, 1), V(k8, 2), V(k8, 3)}, 0, 2, 1},
        };
        for (const Case& c : cases)
        {
            Record r = WithHands({c.hand});
            r.turnSeat = 1;
            r.phase = kPhaseBidding;
            r.highBid = (uint8_t)c.high;
            ASSERT_TRUE(WriteBotMove(r)) << c.name;
            EXPECT_EQ(1, r.bidSeat) << c.name;
            EXPECT_EQ(c.bid, r.bidValue) << c.name;
            // The same record moves on to the choice phase with its hand and turnSeat unchanged,
            // so bid and choice are checked against the same cards.
            r.phase = kPhaseChoice;
            ASSERT_TRUE(WriteBotMove(r)) << c.name;
            EXPECT_EQ(1, r.choiceSeat) << c.name;
            EXPECT_EQ(c.choice, r.choice) << c.name;
        }
    }

    // The bot's answer is compared with an expected list and then handed to JudgePlay, so a change
    // in the bot that breaks the rules shows up even if the expected cards are changed with it.
    TEST(AiCardMovesTest, TheBotPlaysWhatTheJudgeTakes)
    {
        struct Case
        {
            const char* name;
            int seat;
            Values lead;
            int leadSeat;
            // An empty list means the bot is expected to pass.
            Values expected;
        };
        // Landlord seat 1; seat 2 and 3 farmers.
        const Case cases[] = {
            {"leading: its lowest card", 1, {}, 0, {V(k3)}},
            {"beating a single as cheaply as it can", 1, {V(k4)}, 3, {V(k5)}},
            {"passing what it cannot beat", 3, {V(k6), V(k6, 1)}, 2, {}},
            {"not beating its partner", 2, {V(k4)}, 3, {}},
        };
        for (const Case& c : cases)
        {
            // PlayingTable gives the turn to seat 1, so the turn and the lead are overwritten.
            // Seat 1's second five is already played, which leaves V(k5) as its cheapest answer to
            // a four. Seat 2 could beat that four with a six, but passes because its partner, seat
            // 3, led it.
            Record r = PlayingTable();
            r.turnSeat = (uint8_t)c.seat;
            r.lead.seat = (uint8_t)c.leadSeat;
            r.lead.cards = Packed(c.lead);
            ASSERT_TRUE(WriteBotMove(r)) << c.name;
            EXPECT_EQ(c.seat, r.play.seat) << c.name;
            EXPECT_EQ(JoinCards(c.expected), UnpackText(r.play.cards)) << c.name;
            // The bot fills in the hand type as well as the cards. For a pass the expected list is
            // empty and HandTypeOf gives kPass.
            EXPECT_EQ(HandTypeOf(c.expected), r.play.handType) << c.name;
            EXPECT_NE(kNoHand, JudgePlay(r)) << c.name;
        }
        // No move is due while waiting. WriteBotMove has to say so with false and leave the record
        // as it was, which the comparison with the earlier copy checks.
        Record waiting = PlayingTable();
        waiting.phase = kPhaseWaiting;
        const Record before = waiting;
        EXPECT_FALSE(WriteBotMove(waiting));
        EXPECT_EQ(before, waiting);
    }
}
