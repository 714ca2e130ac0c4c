// Card table game 4's hand analysis and beat rules: the beat rule's cases, the grouping, the
// joker bonus, the strength order, the playable-group check and the matching group, and
// properties of the analysis over seeded random hands.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "Platform/ClassLibrary/NumberFormat.h"

#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

namespace card_game4_hand_tests
{
    using namespace card_game4_rig;
    using game::CardGame4Play;
    using quorax_test::Utf8;

    // Fixture for seat 3's hand: every test starts from a phase 2 state and a fresh deck, and the
    // helpers fix the seat so that cases name only counts and ranks.
    class CardGame4HandTest : public CardGame4Test
    {
    protected:
        void SetUp() override
        {
            CardGame4Test::SetUp();
            rules->state = State(2);
            rules->deck = Deck();
        }
        CardGame4Play Play(int32_t count, int32_t rank) { return CardGame4Play{ 3, count, rank, S("") }; }
        void Lead(int32_t count, int32_t rank) { rules->state.lead = Play(count, rank); }
        std::string Give(int32_t seat, int32_t rank, int32_t n) { return CardGame4Test::Give(rules->deck, seat, rank, n); }
        // Returns a reference into the rules' own group table, so what it shows changes with the
        // next AnalyseHand.
        const game::cardgame4::CardGame4Group& Cell(int32_t column) { return rules->GroupAt(3, column); }
        void JokerRoom(bool keepRank)
        {
            SeatInRoom(true);
            rules->roomOptions = S("x");  // kept: not read again
            rules->optJokerBomb = true;
            rules->optJokerKeepRank = keepRank;
        }
    };

    // With equal counts the higher rank wins. With different counts only a play of four or more
    // cards can win, and it must be the larger one: eight 2s beat three 5s, but seven 17s lose to
    // eight 2s. A lead count of 0 is an empty table, which even a play of count 0 passes.
    TEST_F(CardGame4HandTest, ThePlayBeatsTheLeadByCountThenRankAndBombsBeatFewerCards)
    {
        struct Case
        {
            int32_t leadCount, leadRank, count, rank;
            bool beats;
        };
        for (const Case& c : { Case{ 2, 9, 2, 10, true }, Case{ 2, 9, 2, 9, false }, Case{ 2, 9, 2, 8, false }, Case{ 2, 9, 4, 3, true },
                               Case{ 2, 9, 3, 12, false }, Case{ 2, 9, 1, 17, false }, Case{ 4, 9, 4, 10, true }, Case{ 4, 9, 5, 3, true },
                               Case{ 4, 9, 4, 8, false }, Case{ 4, 9, 3, 15, false }, Case{ 0, 0, 1, 3, true }, Case{ 0, 0, 4, 3, true },
                               Case{ 0, 0, 0, 0, true }, Case{ 3, 5, 8, 2, true }, Case{ 8, 2, 7, 17, false }, Case{ 1, 17, 1, 16, false } })
        {
            Lead(c.leadCount, c.leadRank);
            EXPECT_EQ(c.beats, rules->CanBeat(Play(c.count, c.rank))) << c.leadCount << "x" << c.leadRank << " by " << c.count << "x" << c.rank;
        }
    }

    TEST_F(CardGame4HandTest, AHandIsGroupedByRankStrongestFirst)
    {
        // Give hands out ids in sequence: the 7 is card 1, the 10s are 2 to 4, the aces 5 and 6,
        // and the other seat's 9s follow from 7.
        const std::string sevens = Give(3, 7, 1);
        const std::string tens = Give(3, 10, 3);
        const std::string aces = Give(3, 14, 2);
        Give(2, 9, 4);  // another seat's cards stay out
        // Index 5 is card id 6, since ids start at 1. That leaves ace 5 as the one ace in hand.
        rules->deck.cards->at(5).state = CardGame4Rules::kOnTable;  // one ace is on the table
        rules->AnalyseHand(3, true);
        // The order follows count * 20 + rank: three 10s give 70, one ace 34 and one 7 gives 27,
        // so a triple stands before a higher single.
        EXPECT_EQ(10, Cell(0).rank);
        EXPECT_EQ(3, Cell(0).count);
        EXPECT_EQ(tens, Utf8(Cell(0).cards));  // card-table order within a rank
        EXPECT_EQ(14, Cell(1).rank);
        EXPECT_EQ(1, Cell(1).count);
        EXPECT_EQ("5", Utf8(Cell(1).cards));
        EXPECT_EQ(7, Cell(2).rank);
        // The 7 is the lowest of three ranks and has number 3, so the numbers run down from the
        // highest rank and survive the sort.
        EXPECT_EQ(3, Cell(2).groupNumber);  // numbered in rank order before the strength sort
        EXPECT_EQ(0, Cell(3).rank);
        rules->AnalyseHand(3, false);
        // Empty cells have strength 0, so in ascending order they fill columns 0 to 50 and the
        // three groups end up in 51 to 53.
        EXPECT_EQ(0, Cell(0).rank);  // empty cells first
        EXPECT_EQ(7, Cell(51).rank);
        EXPECT_EQ(10, Cell(53).rank);

        // One card: one group, no strength sort; a seat above 5 does nothing.
        rules->deck = Deck();
        // Ids must restart together with the new deck, or Give would go on from the old position
        // and the ids expected below would be wrong.
        nextId = 0;
        Give(3, 12, 1);
        rules->AnalyseHand(3, false);
        // An ascending sort would have moved this group to the last column; finding it in column 0
        // shows that the sort was skipped.
        EXPECT_EQ(12, Cell(0).rank);
        EXPECT_EQ(1, Cell(0).count);
        rules->AnalyseHand(6, true);
    }

    // A server's hand of more ranks than the groups have columns (every card its own rank)
    // fills the columns and stops there (an error line), writing nothing past them.
    TEST_F(CardGame4HandTest, AHandOfMoreRanksThanColumnsFillsTheColumnsAndStops)
    {
        rules->deck = Deck();
        nextId = 0;
        const int32_t columns = game::cardgame4::CardGame4Rules::kGroupColumns;
        // Six ranks more than there are columns, one card each, so no two cards can share a group.
        for (int32_t rank = 1; rank <= columns + 6; ++rank)
            Give(3, rank, 1);
        rules->AnalyseHand(3, true);
        for (int32_t c = 0; c < columns; ++c)
        {
            EXPECT_EQ(1, Cell(c).count) << c;
            // Rank 0 marks an empty cell. Strongest-first order puts empty cells last, so a
            // non-zero rank in the last column means the whole row is filled.
            EXPECT_NE(0, Cell(c).rank) << c;
        }
    }

    TEST_F(CardGame4HandTest, JokersFormOneBoostedGroupWithTheJokerBombOption)
    {
        struct Case
        {
            int32_t big, small;
            bool keepRank;
            int32_t count, rank;
        };
        // Five jokers count 5 plus a bonus: 4+1 and 1+4 give 5 + 3 = 8, while 2+3 gives 5 + 2 = 7.
        // The boosted group takes rank 2 unless the keep-rank option leaves it at 16. Four jokers
        // merge too, but keep count 4 and rank 16 whatever the option says.
        for (const Case& c : { Case{ 4, 1, false, 8, 2 }, Case{ 4, 1, true, 8, 16 }, Case{ 2, 3, false, 7, 2 }, Case{ 1, 4, false, 8, 2 },
                               Case{ 2, 2, false, 4, 16 } })  // four jokers: one group, no bonus
        {
            rules->deck = Deck();
            nextId = 0;
            JokerRoom(c.keepRank);
            Give(3, 17, c.big);
            Give(3, 16, c.small);
            Give(3, 9, 1);
            rules->AnalyseHand(3, true);
            EXPECT_EQ(c.count, Cell(0).count) << c.big << "+" << c.small;
            EXPECT_EQ(c.rank, Cell(0).rank) << c.big << "+" << c.small;
            // The bonus raises the count only. The card list still holds the real ids, so its
            // length can be less than the count.
            EXPECT_EQ(c.big + c.small, Cell(0).cards->Split(u'/')->get_Length());
            EXPECT_EQ(9, Cell(1).rank);
        }
        // Three jokers: two groups and no bonus; and outside a room no bonus at all.
        rules->deck = Deck();
        nextId = 0;
        Give(3, 17, 1);
        Give(3, 16, 2);
        rules->AnalyseHand(3, true);
        // Two 16s have strength 56 and one 17 has 37, so the lower joker rank comes first here.
        EXPECT_EQ(16, Cell(0).rank);
        EXPECT_EQ(2, Cell(0).count);
        EXPECT_EQ(17, Cell(1).rank);
        EXPECT_EQ(1, Cell(1).count);
        rules->deck = Deck();
        nextId = 0;
        // JokerRoom's option flag is not reset here; leaving the room is what must switch the
        // bonus off. The five jokers still merge into one group of plain count 5.
        SeatInRoom(false);
        Give(3, 17, 4);
        Give(3, 16, 1);
        rules->AnalyseHand(3, true);
        EXPECT_EQ(5, Cell(0).count);
        // The flag picks the joker rank: true counts the 17s, ids 1 to 4 here, and false the 16s,
        // which is id 5 alone.
        EXPECT_EQ(1, rules->CountJokers(S("2/j/5"), false));  // "j" reads as 54, a card of no rank here
        EXPECT_EQ(4, rules->CountJokers(S("1/2/3/4/5"), true));
        EXPECT_EQ(0, rules->CountJokers(S(""), true));
    }

    TEST_F(CardGame4HandTest, TheMatchingGroupSplitsASmallerGroupButNeverABomb)
    {
        const std::string tens = Give(3, 10, 3);
        Give(3, 7, 1);
        // Cutting at the last slash turns "1/2/3" into "1/2", the part of the triple that a lead
        // of two needs.
        const std::string ids = tens.substr(0, tens.rfind('/'));
        Lead(2, 8);
        // Each search for a match in these tests follows an analysis in ascending order. Keep that
        // order of calls, as the group row holds whatever the last analysis left.
        rules->AnalyseHand(3, false);
        CardGame4Play match = rules->FindMatchingGroup(3);
        EXPECT_EQ(2, match.count);
        EXPECT_EQ(10, match.rank);
        EXPECT_EQ(ids, Utf8(match.cards));  // the first two 10s

        Lead(1, 12);
        EXPECT_EQ(0, rules->FindMatchingGroup(3).count);  // nothing above 12
        rules->deck = Deck();
        nextId = 0;
        Give(3, 11, 4);
        // Two of the four 11s would beat a pair of 3s, so a count of 0 shows that the bomb was
        // kept whole.
        Lead(2, 3);
        rules->AnalyseHand(3, false);
        EXPECT_EQ(0, rules->FindMatchingGroup(3).count);  // a bomb is not split
        Lead(4, 3);
        // The four 11s would beat this lead under CanBeat, so an empty match does not mean that
        // the hand has no answer.
        EXPECT_EQ(0, rules->FindMatchingGroup(3).count);  // leads of four or more: never
    }

    TEST_F(CardGame4HandTest, APlayableGroupFollowsTheRoomsFreeBeatOption)
    {
        Give(3, 10, 3);
        Give(3, 6, 1);
        struct Case
        {
            bool room, freeBeat;
            int32_t leadCount, leadRank;
            bool playable;
        };
        // The hand is three 10s and one 6. Against a pair of 8s, a room without the free-beat
        // option refuses to break up the triple, while the option, or play outside a room, allows
        // it. A single 5 is beaten by the 6 in both settings, and three 10s do not beat three 10s.
        for (const Case& c : { Case{ false, false, 2, 8, true }, Case{ true, false, 2, 8, false }, Case{ true, true, 2, 8, true },
                               Case{ false, false, 1, 5, true }, Case{ true, false, 1, 5, true }, Case{ false, false, 3, 10, false },
                               Case{ false, false, 4, 3, false }, Case{ true, false, 0, 0, true } })
        {
            SeatInRoom(c.room);
            rules->roomOptions = S("x");
            rules->optFreeBeat = c.freeBeat;
            Lead(c.leadCount, c.leadRank);
            EXPECT_EQ(c.playable, rules->HasPlayableGroup(3)) << c.room << c.freeBeat << " " << c.leadCount << "x" << c.leadRank;
        }
        // A bomb in hand beats any smaller lead and a bomb of fewer cards.
        rules->deck = Deck();
        nextId = 0;
        Give(3, 5, 5);
        Lead(4, 14);
        // The deck has just been replaced and no AnalyseHand call comes between, so the check has
        // to take the new hand from the deck itself.
        EXPECT_TRUE(rules->HasPlayableGroup(3));
        Lead(5, 6);
        EXPECT_FALSE(rules->HasPlayableGroup(3));
    }

    // Over seeded random hands: the groups partition the hand, counts add up to the hand size
    // plus the bonuses, the strength order holds and a found match beats the lead.
    TEST_F(CardGame4HandTest, AnalysisPropertiesHoldOverRandomHands)
    {
        // A fixed seed gives the same hands on every run, so the round number printed by a failure
        // is enough to reproduce it.
        std::mt19937 random(20261231);
        for (int32_t round = 0; round < 200; ++round)
        {
            rules->deck = Deck();
            // The different moduli mix room, bomb option, rank option and sort order, so the
            // rounds cover many combinations of them.
            const bool room = round % 2 == 0;
            SeatInRoom(room);
            rules->roomOptions = S("x");
            rules->optJokerBomb = round % 3 == 0;
            rules->optJokerKeepRank = round % 5 == 0;
            std::set<int32_t> hand;
            // Between 1 and 80 cards; 80 is the most a seat holds, and one more makes the analysis
            // fail.
            const int32_t n = 1 + (int32_t)(random() % 80);
            // The set drops repeated ids, so the loop runs until n different cards out of 325 are
            // drawn.
            while ((int32_t)hand.size() < n)
                hand.insert(1 + (int32_t)(random() % 325));
            int32_t jokers = 0;
            for (int32_t id : hand)
            {
                game::CardGame4Card& c = rules->deck.cards->at(id - 1);
                c.seat = 3;
                c.state = CardGame4Rules::kInHand;
                const int32_t face = CardGame4Rules::FaceNumber(id);
                // Faces 53 and 54 become the joker ranks 16 and 17. The others cycle through 3 to
                // 15: face 1 gives 3, face 13 gives 15 and face 14 gives 3 again.
                c.rank = (uint8_t)(face >= 53 ? face - 37 : 3 + (face - 1) % 13);
                jokers += c.rank >= 16 ? 1 : 0;
            }
            const bool strongest = round % 4 != 1;
            rules->AnalyseHand(3, strongest);
            std::set<int32_t> seen;
            // The starting value lies beyond every possible strength on the proper side, so the
            // first column passes the order check.
            int32_t counted = 0, cards = 0, previous = strongest ? 1 << 30 : -1;
            for (int32_t col = 0; col < 54; ++col)
            {
                const auto& g = Cell(col);
                const int32_t strength = g.count * 20 + g.rank;
                // A hand of one card is not sorted, so in ascending rounds its group stands before
                // the empty cells and would break the order.
                if (n >= 2)
                {
                    EXPECT_TRUE(strongest ? strength <= previous : strength >= previous) << round << " " << col;
                }
                previous = strength;
                if (g.rank == 0)
                    continue;
                Ref<Array<Ref<System::String>>> ids = g.cards->Split(u'/');
                std::set<int32_t> ranks;
                for (int32_t i = 0; i < ids->get_Length(); ++i)
                {
                    const int32_t id = System::Parse<int32_t>(ids->at(i));
                    // Each id must come from the hand and appear for the first time; together with
                    // the comparison of the two sets below, this proves that no card is lost,
                    // added or listed twice.
                    EXPECT_TRUE(hand.count(id) == 1 && seen.insert(id).second) << round;
                    ranks.insert(rules->deck.cards->at(id - 1).rank);
                }
                // The set is ordered, so a lowest rank of 16 or more means that the group holds
                // jokers alone. Only such a group may mix ranks, and only from four jokers on.
                const bool jokerGroup = *ranks.begin() >= 16;
                EXPECT_TRUE(ranks.size() == 1 || (jokerGroup && jokers >= 4)) << round;
                counted += g.count;
                cards += ids->get_Length();
            }
            EXPECT_EQ(hand, seen) << round;
            EXPECT_EQ(n, cards);
            // Group counts include the joker bonus and the id lists do not, so the difference is
            // the bonus itself: 0, 2 or 3.
            const int32_t bonus = counted - n;
            EXPECT_TRUE(bonus == 0 || (room && rules->optJokerBomb && jokers >= 4 && (bonus == 2 || bonus == 3))) << round << " " << bonus;

            // Leads stay at one to three cards, since larger ones never get a match, and at the
            // ranks 3 to 15 below the jokers.
            const int32_t leadCount = 1 + (int32_t)(random() % 3), leadRank = 3 + (int32_t)(random() % 13);
            Lead(leadCount, leadRank);
            // The round may have sorted strongest first, so the hand is analysed again in
            // ascending order before the search.
            rules->AnalyseHand(3, false);
            const CardGame4Play match = rules->FindMatchingGroup(3);
            if (match.count > 0)
            {
                EXPECT_TRUE(rules->CanBeat(match)) << round;
                // A match taken from a larger group must be cut down to exactly as many cards as
                // were led.
                EXPECT_EQ(leadCount, match.cards->Split(u'/')->get_Length()) << round;
            }
        }
    }
}
