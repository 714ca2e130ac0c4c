// The bull table's hands on the host: codes (the bull numbers and the four special hands),
// the order the host sends a hand in, the comparison with the banker's hand and the multiples.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Tools/LocalPlatform/Games/Bull/BullHands.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace bull_hands_tests
{
    using namespace bullhost;

    // suit 0..3, rank 1 the ace .. 13 the king
    int C(int suit, int rank) { return suit * 13 + rank; }

    // Points worked by hand: the ace 1, ten and faces 10.
    TEST(BullHandsTest, CodesOfBullNumbersNoBullAndTheFourSpecialHands)
    {
        struct Case
        {
            BullHand hand;
            int code;
            const char* what;
        };
        // The codes run down as the hands get better: bull-bull is 4, bull n is 14 - n, and a hand
        // without a ten-sum triple is 14. A six and a nine left over make 15 points, 15 mod 10 is
        // 5, and 14 - 5 gives code 9. The four special hands take 0 to 3 and are tested before the
        // bull number, so five faces give 2 although they would also count as bull-bull.
        const Case cases[] = {
            // the ten-sum triple first; the last two's points mod 10 pick the code
            {{C(0, 13), C(1, 13), C(2, 13), C(0, 1), C(1, 9)}, 4, "three kings, 1 + 9: bull-bull"},
            {{C(0, 10), C(1, 12), C(2, 11), C(0, 4), C(1, 5)}, 5, "4 + 5: bull 9"},
            {{C(0, 10), C(1, 12), C(2, 11), C(0, 3), C(1, 5)}, 6, "3 + 5: bull 8"},
            {{C(0, 5), C(1, 2), C(2, 3), C(0, 7), C(1, 11)}, 7, "5 2 3, 7 + jack: bull 7"},
            {{C(0, 10), C(1, 12), C(2, 11), C(0, 2), C(1, 4)}, 8, "2 + 4: bull 6"},
            {{C(0, 10), C(1, 12), C(2, 11), C(0, 6), C(1, 9)}, 9, "6 + 9: bull 5"},
            {{C(0, 10), C(1, 12), C(2, 11), C(0, 1), C(1, 3)}, 10, "1 + 3: bull 4"},
            {{C(0, 10), C(1, 12), C(2, 11), C(0, 1), C(1, 2)}, 11, "1 + 2: bull 3"},
            {{C(0, 10), C(1, 12), C(2, 11), C(0, 9), C(1, 3)}, 12, "9 + 3: bull 2"},
            {{C(0, 10), C(1, 12), C(2, 11), C(0, 4), C(1, 7)}, 13, "4 + 7: bull 1"},
            {{C(0, 1), C(1, 2), C(2, 3), C(3, 4), C(0, 8)}, 14, "ace to four and an eight: no triple sums to ten"},
            {{C(0, 1), C(1, 3), C(2, 5), C(3, 7), C(0, 9)}, 14, "ace three five seven nine"},
            // the triple in other places
            {{C(0, 6), C(1, 9), C(2, 2), C(3, 3), C(0, 5)}, 9, "six nine five (places 1, 2, 5), 2 + 3"},
            {{C(0, 2), C(1, 3), C(2, 9), C(3, 1), C(0, 5)}, 4, "two three five at 1, 2, 5, then 9 + 1"},
            // the special hands, over what they also are
            {{C(0, 1), C(1, 1), C(2, 2), C(3, 2), C(0, 3)}, 0, "five small: 9 points, each under five"},
            {{C(0, 1), C(1, 1), C(2, 1), C(3, 1), C(0, 2)}, 0, "four aces and a two are five small first"},
            {{C(0, 1), C(1, 2), C(2, 3), C(3, 3), C(1, 1)}, 0, "five small at exactly ten points"},
            {{C(0, 4), C(1, 4), C(2, 3), C(3, 1), C(1, 1)}, 14, "each under five but 13 points: not five small"},
            {{C(0, 9), C(1, 9), C(2, 9), C(3, 9), C(0, 13)}, 1, "four nines"},
            {{C(0, 11), C(1, 12), C(2, 13), C(3, 11), C(0, 12)}, 2, "five faces"},
            {{C(0, 11), C(1, 12), C(2, 13), C(3, 11), C(0, 10)}, 3, "four faces and a ten"},
            {{C(0, 11), C(1, 12), C(2, 10), C(3, 10), C(0, 13)}, 4, "three faces and two tens: bull-bull only"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(CodeOf(c.hand), c.code) << c.what;
    }

    // Independent of the host's search: every choice of three from five, by brute force.
    bool HasTenSumTriple(const BullHand& h)
    {
        // Keeping a < b < c visits each of the ten triples once. The sum is taken mod 10, so 10,
        // 20 and 30 all qualify: six, nine and five make 20, three kings make 30.
        for (int a = 0; a < 5; ++a)
            for (int b = a + 1; b < 5; ++b)
                for (int c = b + 1; c < 5; ++c)
                    if ((PointsOf(h[(size_t)a]) + PointsOf(h[(size_t)b]) + PointsOf(h[(size_t)c])) % 10 == 0)
                        return true;
        return false;
    }

    // Fixed hands pin the exact order, and shuffled hands then check the general rule against
    // HasTenSumTriple. The three cards of the triple keep their dealt order among themselves, and
    // so do the two left over.
    TEST(BullHandsTest, TheSendingOrderPutsAQualifyingTripleFirstWhereverItLies)
    {
        struct Case
        {
            BullHand hand, sent;
        };
        // The second row holds two triples, ace-nine-ten at places 1, 2, 4 and ace-five-four at
        // places 1, 3, 5. The expected order takes the first one met when places are tried in
        // rising order, so a search running another way fails here even though its hand would be
        // worth the same.
        const Case cases[] = {
            {{C(0, 10), C(1, 12), C(2, 13), C(0, 4), C(1, 5)}, {C(0, 10), C(1, 12), C(2, 13), C(0, 4), C(1, 5)}},
            {{C(0, 1), C(1, 9), C(2, 5), C(3, 10), C(0, 4)}, {C(0, 1), C(1, 9), C(3, 10), C(2, 5), C(0, 4)}},
            {{C(0, 6), C(1, 9), C(2, 2), C(3, 3), C(0, 5)}, {C(0, 6), C(1, 9), C(0, 5), C(2, 2), C(3, 3)}},
            {{C(0, 7), C(1, 3), C(2, 6), C(3, 1), C(0, 13)}, {C(0, 7), C(1, 3), C(0, 13), C(2, 6), C(3, 1)}},
            {{C(0, 1), C(1, 2), C(2, 3), C(3, 4), C(0, 8)}, {C(0, 1), C(1, 2), C(2, 3), C(3, 4), C(0, 8)}},  // none: as dealt
        };
        for (const Case& c : cases)
            EXPECT_EQ(InSendingOrder(c.hand), c.sent);
        // Over many shuffled hands: the same five cards, and with a triple anywhere, the first
        // three sum to ten as the client reads them.
        tablehost::DealRandom random(7);
        // The generator is built once, before the loop. Seeding it anew with 7 in each round would
        // repeat one and the same shuffle 2000 times.
        for (int round = 0; round < 2000; ++round)
        {
            std::vector<int> pack;
            // The values 1 to 52 are what C gives, from C(0, 1) = 1 to C(3, 13) = 52.
            for (int v = 1; v <= 52; ++v)
                pack.push_back(v);
            tablehost::Shuffle(random, pack);
            const BullHand hand = {pack[0], pack[1], pack[2], pack[3], pack[4]};
            const BullHand sent = InSendingOrder(hand);
            // Copies are sorted because the dealt and the sent order are both still needed below.
            // Equal sorted hands mean that no card was lost, doubled or swapped for another.
            BullHand a = hand, b = sent;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            ASSERT_EQ(a, b);
            // The question is put to the dealt hand, so a triple that InSendingOrder overlooked
            // shows up as a failure. A hand without a triple is held only to the same-cards check
            // above.
            if (HasTenSumTriple(hand))
            {
                EXPECT_EQ((PointsOf(sent[0]) + PointsOf(sent[1]) + PointsOf(sent[2])) % 10, 0) << round;
            }
        }
    }

    // The rows are ordered by what decides them: first the code, then the rank of the highest card
    // where the codes are equal, then the suit of that card, with suit 3, the spade, on top.
    TEST(BullHandsTest, TheLowerCodeWinsThenTheHighestCardThenItsSuit)
    {
        struct Case
        {
            BullHand a, b;
            int sign;
            const char* what;
        };
        const BullHand bullNine = {C(0, 10), C(1, 12), C(2, 11), C(0, 4), C(1, 5)};
        const Case cases[] = {
            {bullNine, {C(0, 1), C(1, 2), C(2, 3), C(3, 4), C(0, 8)}, 1, "bull 9 over no bull"},
            {{C(0, 9), C(1, 9), C(2, 9), C(3, 9), C(0, 2)}, {C(0, 11), C(1, 12), C(2, 13), C(3, 11), C(0, 12)}, 1, "four of a kind over five flowers"},
            {{C(0, 1), C(1, 1), C(2, 2), C(3, 2), C(0, 3)}, {C(1, 9), C(2, 9), C(3, 9), C(0, 9), C(1, 2)}, 1, "five small over four of a kind"},
            // bull 9 both; kings high
            {{C(0, 13), C(1, 12), C(2, 11), C(0, 4), C(1, 5)}, {C(3, 12), C(2, 12), C(3, 11), C(2, 4), C(3, 5)}, 1, "a king over queens"},
            {{C(3, 10), C(3, 12), C(3, 11), C(3, 4), C(3, 5)}, {C(0, 10), C(0, 12), C(0, 11), C(0, 4), C(0, 5)}, 1, "the same ranks: the spade queen over the diamond"},
            {{C(0, 1), C(1, 3), C(2, 5), C(3, 7), C(0, 9)}, {C(1, 1), C(2, 3), C(3, 5), C(0, 7), C(3, 9)}, -1, "no bull both: the spade nine wins"},
        };
        for (const Case& c : cases)
        {
            // Anything not above zero maps to -1, so a wrong tie would pass one of these two
            // checks but not both: the swapped call expects the opposite sign.
            EXPECT_EQ(CompareBull(c.a, c.b) > 0 ? 1 : -1, c.sign) << c.what;
            EXPECT_EQ(CompareBull(c.b, c.a) > 0 ? 1 : -1, -c.sign) << c.what;
        }
        EXPECT_EQ(CompareBull(bullNine, bullNine), 0);
    }

    TEST(BullHandsTest, MultiplesByCode)
    {
        // The index is the code: five small and four of a kind pay 5, the two face hands 4,
        // bull-bull 3, bull 9 to bull 7 pay 2, and everything from bull 6 down to no bull pays 1.
        const int expected[15] = {5, 5, 4, 4, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1};
        // The array has 15 entries, so kNoBull must not pass 14 unless the array grows with it.
        for (int code = 0; code <= kNoBull; ++code)
            EXPECT_EQ(MultipleOf((BullCode)code), expected[code]) << code;
    }
}
