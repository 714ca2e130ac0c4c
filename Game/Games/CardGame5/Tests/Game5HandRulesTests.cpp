// Game 5's card rules: group levels, the hand analysis (joker groups, merged singles, the
// order of a row, seeded ten-deck hands), the beat test, the can-beat and hint searches and
// the card counts.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Games/CardGame5/Game5Rules.h"

namespace game5_hand_rules_tests
{
    using namespace game_test;
    using game::Game5CardRecord;
    using game::Game5Play;
    using game::cardgame5::Game5CardGroup;
    using game::cardgame5::Game5Rules;

    // One card to deal. Ids start at 1, and the rank is given apart from the id.
    struct CardSpec
    {
        int32_t id, suit, rank;
    };

    // Gives a test fresh rules and a short way to fill them: Deal writes cards into the table,
    // SetLastPlay sets what has to be beaten, and Groups reads back what AnalyseHand made of a
    // seat's cards.
    class Game5HandRulesTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Both are static members of GameBase and outlive a test, so they are reset before the
            // new rules are made and again in TearDown.
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            rules = New<Game5Rules>();
        }
        void TearDown() override
        {
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
            // The static reference would otherwise keep this test's rules alive into the next one.
            rules = nullptr;
            GameTest::TearDown();
        }
        // Puts cards into a seat's hand. A card's slot is its id less 1, so card 54 goes to index
        // 53. Slots not named keep their cards: dealing twice to a seat adds to its hand, and a
        // test that wants a new hand calls Init on the table or takes another seat.
        void Deal(int32_t seat, std::initializer_list<CardSpec> cards)
        {
            for (const CardSpec& c : cards)
                rules->Cards.Cards->at(c.id - 1) =
                    Game5CardRecord{ c.id, (uint8_t)c.suit, 0, (uint8_t)c.rank, 0, (uint8_t)seat, 0, Game5Rules::kInHand, 0 };
        }
        // The non-empty groups of a row in order, as (rank, level).
        std::vector<std::pair<int32_t, int32_t>> Groups(int32_t seat)
        {
            // Empty entries are dropped, so positions in the result can differ from the row's;
            // tests that care about the entry itself ask GroupAt.
            std::vector<std::pair<int32_t, int32_t>> out;
            for (int32_t e = 0; e < Game5Rules::kGroupsPerSeat; ++e)
                if (const Game5CardGroup& g = rules->GroupAt(seat, e); g.Rank != 0)
                    out.emplace_back(g.Rank, g.Level);
            return out;
        }
        // Sets what Beats, CanBeat and FindHint compare against. Level 0 stands for an empty
        // table, which any play may follow.
        void SetLastPlay(int32_t level, int32_t rank)
        {
            rules->State.LastPlay.Level = (uint8_t)level;
            rules->State.LastPlay.Rank = (uint8_t)rank;
        }

        static inline Ref<Game5Rules> rules;  // static: where the collector looks
    };

    using Pairs = std::vector<std::pair<int32_t, int32_t>>;

    TEST_F(Game5HandRulesTest, GroupLevelsFollowCountsJokersAndTheJokerRule)
    {
        struct Case
        {
            int32_t rank, count, small, joker, level;
        };
        // Outside the joker cases the level is the count: five nines give 5. Jokers score higher
        // by their mix: four with two small ones give 7, four small ones give 8. Counts that
        // cannot occur fall back to the plain count, such as 3 cards with 4 small ones, or 21
        // jokers where ten decks hold 20. The joker rule lifts three cards of rank 2 from 3 to 7
        // and leaves rank 3 alone.
        for (const Case& c : { Case{ 9, 5, 0, 0, 5 }, Case{ 19, 4, 2, 0, 7 }, Case{ 18, 4, 4, 0, 8 }, Case{ 19, 10, 1, 0, 17 },
                               Case{ 19, 10, 9, 0, 17 }, Case{ 19, 10, 2, 0, 18 }, Case{ 19, 3, 0, 0, 6 }, Case{ 19, 3, 4, 0, 3 },
                               Case{ 19, 12, 0, 0, 24 }, Case{ 19, 2, 0, 0, 2 }, Case{ 19, 21, 0, 0, 21 }, Case{ 2, 3, 0, 0, 3 },
                               Case{ 2, 3, 0, 1, 7 }, Case{ 3, 3, 0, 1, 3 } })
        {
            rules->Options.JokerRule = c.joker;
            EXPECT_EQ(c.level, rules->GroupLevel(c.rank, c.count, c.small)) << c.rank << " x" << c.count << " small " << c.small;
        }
    }

    TEST_F(Game5HandRulesTest, TwoJokersAreNoJokerGroupAndComeFirstDescending)
    {
        Deal(2, { { 54, 6, 19 }, { 108, 6, 19 }, { 9, 1, 9 }, { 22, 2, 9 } });
        rules->AnalyseHand(2, true);
        // Both groups have level 2, so rank decides: 19 comes before 9. Passing false turns the
        // order round.
        EXPECT_EQ((Pairs{ { 19, 2 }, { 9, 2 } }), Groups(2));
        EXPECT_EQ("54/108", Utf8(rules->GroupAt(2, 0).CardText));
        EXPECT_EQ(0, rules->GroupAt(2, 2).Rank);  // the empty entries follow
        rules->AnalyseHand(2, false);
        EXPECT_EQ((Pairs{ { 9, 2 }, { 19, 2 } }), Groups(2));
    }

    TEST_F(Game5HandRulesTest, ThreeOrMoreJokersShareOneGroup)
    {
        Deal(1, { { 53, 5, 18 }, { 107, 5, 18 }, { 54, 6, 19 }, { 108, 6, 19 }, { 5, 1, 7 } });
        rules->AnalyseHand(1, true);
        // Two small and two big jokers become one group under the big joker's rank 19 with level
        // 7, not two pairs of level 2.
        EXPECT_EQ((Pairs{ { 19, 7 }, { 7, 1 } }), Groups(1));
        EXPECT_EQ(2, rules->GroupAt(1, 0).SmallJokers);
        EXPECT_EQ(2, rules->GroupAt(1, 0).BigJokers);

        Deal(3, { { 53, 5, 18 }, { 107, 5, 18 }, { 161, 5, 18 }, { 215, 5, 18 } });
        rules->AnalyseHand(3, true);
        EXPECT_EQ((Pairs{ { 18, 8 } }), Groups(3));  // four small jokers, no big one: rank stays
    }

    TEST_F(Game5HandRulesTest, TheJokerRuleMergesThreeSinglesIntoRankTwo)
    {
        rules->Options.JokerRule = 1;
        Deal(4, { { 3, 1, 5 }, { 5, 1, 7 }, { 7, 1, 9 }, { 10, 1, 12 }, { 23, 2, 12 } });
        rules->AnalyseHand(4, true);
        // The singles 5, 7 and 9 join as rank 2 with level 7 and move ahead of the pair of
        // twelves, which is no single and stays as it was.
        EXPECT_EQ((Pairs{ { 2, 7 }, { 12, 2 } }), Groups(4));
        std::vector<std::string> ids;
        for (Ref<System::String> id : *rules->GroupAt(4, 0).CardText->Split(u'/'))
            ids.push_back(Utf8(id));
        // The order of the merged cards is not part of the rule, so the ids are sorted before they
        // are compared.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ((std::vector<std::string>{ "3", "5", "7" }), ids);

        // The same cards without the rule: a second analysis replaces the row, and the singles
        // stand alone again, highest rank first behind the pair.
        rules->Options.JokerRule = 0;
        rules->AnalyseHand(4, true);
        EXPECT_EQ((Pairs{ { 12, 2 }, { 9, 1 }, { 7, 1 }, { 5, 1 } }), Groups(4));
    }

    TEST_F(Game5HandRulesTest, AOneCardHandIsGroupOneAndPlayedCardsAreLeftOut)
    {
        Deal(5, { { 30, 3, 6 }, { 31, 3, 7 } });
        // Index 30 is card 31, so the card of rank 7 leaves the hand and the one of rank 6
        // remains.
        rules->Cards.Cards->at(30).Location = Game5Rules::kOnTable;
        rules->AnalyseHand(5, true);
        // A single-card hand is stored at entry 1 and entry 0 stays empty, so code that reads the
        // row must not take an empty first entry for an empty hand.
        EXPECT_EQ(0, rules->GroupAt(5, 0).Rank);
        EXPECT_EQ(6, rules->GroupAt(5, 1).Rank);
        EXPECT_EQ(1, rules->GroupAt(5, 1).Level);
        rules->AnalyseHand(6, true);  // no such seat: nothing happens
    }

    TEST_F(Game5HandRulesTest, MoreThanEightyEightCardsRaiseTheIndexError)
    {
        // The ranks run from 3 to 15, so there are far fewer groups than a row holds and the card
        // limit alone raises the error.
        for (int32_t id = 1; id <= 89; ++id)
            Deal(1, { { id, 1, 3 + id % 13 } });
        EXPECT_NE(nullptr, Raised<System::IndexOutOfRangeException>([&] { rules->AnalyseHand(1, true); }).Get());

        // More ranks than a row's 54 groups: the same error, and the next seat's row untouched.
        game::Game5CardTable::Init(rules->Cards);
        // Seat 3 is analysed first so that its row holds something to damage. Seat 2 then has 60
        // different ranks, within the 88 cards but beyond the 54 groups. The rows of the two seats
        // must not run into each other, so seat 3 still shows its nine at entry 1.
        Deal(3, { { 500, 1, 9 } });
        for (int32_t id = 1; id <= 60; ++id)
            Deal(2, { { id, 1, 2 + id } });
        rules->AnalyseHand(3, true);
        EXPECT_NE(nullptr, Raised<System::IndexOutOfRangeException>([&] { rules->AnalyseHand(2, true); }).Get());
        EXPECT_EQ(9, rules->GroupAt(3, 1).Rank);
    }

    TEST_F(Game5HandRulesTest, SeededTenDeckHandsGroupEveryCardOnceInOrder)
    {
        // A fixed seed deals the same hands on every run, so the round number in a failure message
        // is enough to repeat it.
        std::mt19937 random(5);
        for (int32_t round = 0; round < 20; ++round)
        {
            rules->Options.JokerRule = round % 2;
            game::Game5CardTable::Init(rules->Cards);
            std::vector<int32_t> ids(540);
            for (int32_t i = 0; i < 540; ++i)
                ids[i] = i + 1;
            std::shuffle(ids.begin(), ids.end(), random);
            // Gives 2 to 88 cards: above the one-card hand, which is stored differently, and
            // within the largest hand that AnalyseHand takes.
            const int32_t count = 2 + (int32_t)(random() % 87);
            std::multiset<int32_t> dealt;
            for (int32_t k = 0; k < count; ++k)
            {
                // Ids repeat in blocks of 54, and a remainder of 0 means the last face. Card 108
                // is face 54 with rank 19; card 67 is face 13 with rank (13 - 1) % 13 + 3 = 15.
                const int32_t id = ids[k], face = id % 54 == 0 ? 54 : id % 54;
                const int32_t rank = face == 53 ? 18 : face == 54 ? 19 : (face - 1) % 13 + 3;
                Deal(1, { { id, Game5Rules::CardSuit(id), rank } });
                dealt.insert(id);
            }
            rules->AnalyseHand(1, true);
            std::multiset<int32_t> grouped;
            // Larger than any key the row can produce, so the first entry passes.
            int32_t previousKey = 1 << 30;
            for (int32_t e = 0; e < Game5Rules::kGroupsPerSeat; ++e)
            {
                const Game5CardGroup& g = rules->GroupAt(1, e);
                // Ranks end at 19, so a factor of 20 puts level before rank: a pair of threes has
                // 3 + 40 = 43, a single big joker 19 + 20 = 39. Empty entries are compared too,
                // which is why the test on Rank comes afterwards.
                const int32_t key = g.Rank + 20 * g.Level;
                EXPECT_LE(key, previousKey) << "round " << round << " entry " << e;
                previousKey = key;
                if (g.Rank == 0)
                    continue;
                for (Ref<System::String> part : *g.CardText->Split(u'/'))
                    grouped.insert(std::stoi(Utf8(part)));
            }
            // Multisets also show a card that was grouped twice, which plain sets would hide.
            EXPECT_EQ(dealt, grouped) << "round " << round;
        }
    }

    TEST_F(Game5HandRulesTest, APlayBeatsByLevelThenRank)
    {
        struct Case
        {
            int32_t lastLevel, lastRank, level, rank;
            bool beats;
        };
        // Below level 4 the sizes must match, so a triple does not beat a pair, and then the
        // higher rank wins. From level 4 on a higher level wins whatever its rank, as 4/3 does
        // over 2/9. An equal level and rank does not beat.
        for (const Case& c : { Case{ 4, 9, 4, 10, true }, Case{ 4, 9, 4, 9, false }, Case{ 4, 9, 3, 15, false }, Case{ 4, 9, 5, 3, true },
                               Case{ 2, 9, 3, 12, false }, Case{ 2, 9, 2, 10, true }, Case{ 2, 9, 2, 8, false }, Case{ 0, 0, 1, 3, true },
                               Case{ 2, 9, 4, 3, true } })
        {
            SetLastPlay(c.lastLevel, c.lastRank);
            EXPECT_EQ(c.beats, rules->Beats(Game5Rules::PackHead(1, c.level, c.rank)))
                << c.lastLevel << "/" << c.lastRank << " against " << c.level << "/" << c.rank;
        }
    }

    TEST_F(Game5HandRulesTest, CanBeatAndTheHintLookForAGroupOfTheSameSize)
    {
        // A triple of 13, a pair of 10 and a single 8, which is also their order in the row.
        Deal(1, { { 11, 1, 13 }, { 24, 2, 13 }, { 37, 3, 13 }, { 8, 1, 10 }, { 21, 2, 10 }, { 6, 1, 8 } });
        SetLastPlay(2, 9);
        EXPECT_TRUE(rules->CanBeat(1));
        // The strongest group comes first: the triple gives its first two cards.
        Game5Play hint = rules->FindHint(1);
        EXPECT_EQ((std::vector<int32_t>{ 1, 2, 13 }), (std::vector<int32_t>{ hint.Seat, hint.Level, hint.Rank }));
        EXPECT_EQ("11/24", Utf8(Game5Rules::DecodeText(hint.CardText, true)));

        SetLastPlay(3, 12);
        hint = rules->FindHint(1);
        EXPECT_EQ(13, hint.Rank);
        EXPECT_EQ("11/24/37", Utf8(Game5Rules::DecodeText(hint.CardText, true)));

        // Even for a single card the search starts at the strongest group and breaks up the
        // triple, though a ten would do.
        SetLastPlay(1, 8);
        hint = rules->FindHint(1);
        EXPECT_EQ("11", Utf8(Game5Rules::DecodeText(hint.CardText, true)));

        // The triple could supply a pair of 13, but an equal rank is not enough, and the tens are
        // lower.
        SetLastPlay(2, 13);
        EXPECT_FALSE(rules->CanBeat(1));
        EXPECT_EQ(0, rules->FindHint(1).Level);

        SetLastPlay(4, 3);  // a bomb: no hint, and three of a kind cannot beat it
        EXPECT_FALSE(rules->CanBeat(1));
        EXPECT_EQ(0, rules->FindHint(1).Level);
        // With nothing to beat the hint carries the seat but no level and no cards. A hint of
        // level 0 therefore does not mean that the seat cannot play; CanBeat tells the two apart.
        SetLastPlay(0, 0);
        EXPECT_TRUE(rules->CanBeat(1));
        hint = rules->FindHint(1);
        EXPECT_EQ(1, hint.Seat);
        EXPECT_EQ(0, hint.Level);
        EXPECT_EQ(0, hint.CardText->at(0));

        // These ids would not all share rank 4 in a real deck. The rules group by the rank in the
        // card record, not by the id.
        Deal(2, { { 100, 3, 4 }, { 101, 3, 4 }, { 102, 3, 4 }, { 103, 3, 4 } });
        SetLastPlay(3, 15);
        EXPECT_TRUE(rules->CanBeat(2));  // four of a kind is a bomb
    }

    // The reference (Tools/Game5Reference) deals seat 1 and answers for a play on the table;
    // the rules must answer the same, not seated in a room.
    TEST_F(Game5HandRulesTest, BeatsCanBeatAndTheHintEqualTheReference)
    {
        std::ifstream in(GAME5_REFERENCE);
        ASSERT_TRUE(in) << GAME5_REFERENCE;
        std::string line;
        int32_t cases = 0;
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            const std::string where = "case " + std::to_string(cases) + ": " + line;
            // A case line holds the joker rule, the level and rank on the table, the card count
            // and then pairs of id and rank. The lines after it are answered for that state until
            // the next case, so Init must clear the previous hand first.
            if (kind == "case")
            {
                ++cases;
                int32_t jokerRule = 0, lastLevel = 0, lastRank = 0, count = 0;
                words >> jokerRule >> lastLevel >> lastRank >> count;
                rules->Options.JokerRule = jokerRule;
                game::Game5CardTable::Init(rules->Cards);
                for (int32_t k = 0; k < count; ++k)
                {
                    int32_t id = 0, rank = 0;
                    words >> id >> rank;
                    Deal(1, { { id, Game5Rules::CardSuit(id), rank } });
                }
                SetLastPlay(lastLevel, lastRank);
            }
            else if (kind == "beats")
            {
                int32_t level = 0, rank = 0, expected = 0;
                words >> level >> rank >> expected;
                EXPECT_EQ(expected != 0, rules->Beats(Game5Rules::PackHead(1, level, rank))) << where;
            }
            else if (kind == "canbeat")
            {
                int32_t expected = 0;
                words >> expected;
                EXPECT_EQ(expected != 0, rules->CanBeat(1)) << where;
            }
            else if (kind == "hint")
            {
                int32_t level = 0, rank = 0;
                std::string text;
                words >> level >> rank >> text;
                const Game5Play hint = rules->FindHint(1);
                EXPECT_EQ((std::vector<int32_t>{ 1, level, rank }), (std::vector<int32_t>{ hint.Seat, hint.Level, hint.Rank })) << where;
                // The reference writes a dash for a hint without cards, because reading word by
                // word cannot yield an empty text.
                EXPECT_EQ(text == "-" ? "" : text, Utf8(Game5Rules::DecodeText(hint.CardText, true))) << where;
            }
        }
        // A file without a single case would otherwise pass without checking anything.
        EXPECT_GT(cases, 0);
    }

    TEST_F(Game5HandRulesTest, CountsOfSpecialCardsSeatsAndPairValues)
    {
        Deal(1, { { 1, 1, 17 }, { 2, 1, 16 }, { 3, 1, 17 } });
        // True counts cards of rank 17, here cards 1 and 3; false counts rank 16, here card 2.
        // Empty parts, parts that are no number and ids outside the table add nothing.
        EXPECT_EQ(2, rules->CountCardsOfRank(Str("1/2/3"), true));
        EXPECT_EQ(1, rules->CountCardsOfRank(Str("1//2/x/999"), false));
        EXPECT_EQ(0, rules->CountCardsOfRank(Str(""), true));

        rules->State.PlayerCount = 4;
        const uint8_t pairs[5] = { 3, 1, 0, 2, 0 };
        for (int32_t i = 0; i < 5; ++i)
            rules->State.PairValue->at(i) = pairs[i];
        // A seat's value counts once against each of the other three players, less what those
        // hold: seat 0 has 3 * 3 - (1 + 0 + 2) = 6, seat 2 has 0 * 3 - (3 + 1 + 2) = -6.
        EXPECT_EQ(3 * 3 - 3, rules->NetDifference(0));
        EXPECT_EQ(0 - 6, rules->NetDifference(2));

        for (int32_t i : { 0, 1, 3 })
            rules->State.InRound->at(i) = 1;
        // Seats 0, 1 and 3 are in the round, but seat 1 has a finishing place and no longer
        // counts, which leaves 2.
        rules->State.FinishOrder->at(1) = 1;
        EXPECT_EQ(2, rules->CountActiveSeats());
    }
}
