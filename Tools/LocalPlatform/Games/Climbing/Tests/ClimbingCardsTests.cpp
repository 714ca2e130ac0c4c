// The climbing game's cards on the host: faces, ranks and points of every pack, the beat rule's
// cases, plays measured from a hand (mixed ranks, ids not held, joker groups and their bonus),
// the whole-group rule of a room without free beats, the bot's choices and the settlement's
// worked cases.
#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Climbing/ClimbingCards.h"
#include "Tools/LocalPlatform/Games/Climbing/Tests/ClimbingTestSupport.h"

namespace climbing_cards_tests
{
    using namespace climbinghost;
    using namespace climbing_test_support;

    // Ids run on through the packs, 54 to each. Id 55 is face 1 of the second pack, and 244 is 4 *
    // 54 + 28, face 28 of the fifth, which ranks as a two.
    TEST(ClimbingCards, FacesRanksAndPointsOfEveryPack)
    {
        struct Case
        {
            int32_t id;
            int face, rank, points;
        };
        const Case cases[] = {
            {1, 1, 14, 0},    {2, 2, 15, 0},   {3, 3, 3, 0},    {5, 5, 5, 5},     {10, 10, 10, 10}, {13, 13, 13, 10},
            {14, 14, 14, 0},  {53, 53, 16, 0}, {54, 54, 17, 0}, {55, 1, 14, 0},   {108, 54, 17, 0}, {107, 53, 16, 0},
            {270, 54, 17, 0}, {217, 1, 14, 0}, {221, 5, 5, 5},  {244, 28, 15, 0},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.face, FaceOf(c.id)) << c.id;
            EXPECT_EQ(c.rank, RankOf(c.id)) << c.id;
            EXPECT_EQ(c.points, PointsOf(c.id)) << c.id;
        }
        for (int pack = 0; pack < kMostPlayers; ++pack)
        {
            int points = 0;
            // Eighteen slots, so that the highest rank, 17 for a big joker, can be used as an
            // index.
            std::vector<int> perRank(18, 0);
            for (int id = pack * kPack + 1; id <= (pack + 1) * kPack; ++id)
            {
                points += PointsOf(id);
                ++perRank[(size_t)RankOf(id)];
            }
            // Four fives at 5, four tens at 10 and four kings at 10 make 20 + 40 + 40 = 100.
            EXPECT_EQ(100, points) << "pack " << pack;
            for (int rank = 3; rank <= 15; ++rank)
                EXPECT_EQ(4, perRank[(size_t)rank]) << rank;
            EXPECT_EQ(1, perRank[16]);
            EXPECT_EQ(1, perRank[17]);
        }
    }

    // Without a bomb the counts must match and the rank must be higher. Between bombs the count
    // decides before the rank, so eight cards of rank 2 beat seven of rank 17. Equal measures
    // never beat each other, and a lead of {0, 0} is a free lead.
    TEST(ClimbingCards, BeatRule)
    {
        struct Case
        {
            Measure play, lead;
            bool beats;
        };
        const Case cases[] = {
            {{2, 10}, {2, 9}, true},   // a pair of tens on nines
            {{3, 12}, {2, 9}, false},  // a triple is no bomb
            {{4, 3}, {2, 9}, true},    // four threes
            {{4, 10}, {4, 9}, true},   {{5, 3}, {4, 9}, true}, {{4, 8}, {4, 9}, false},
            {{4, 9}, {4, 9}, false},   {{1, 3}, {0, 0}, true}, {{1, 17}, {1, 16}, true},
            {{1, 16}, {1, 17}, false}, {{3, 5}, {4, 3}, false}, {{8, 2}, {7, 17}, true},
            {{8, 2}, {8, 3}, false},   {{2, 15}, {1, 3}, false}, {{0, 0}, {1, 3}, false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.beats, Beats(c.play, c.lead)) << c.play.count << "x" << c.play.rank << " on " << c.lead.count << "x" << c.lead.rank;
    }

    // The two texts differ only in the last character, which decides whether a joker bomb keeps
    // its rank. The check on jokerBomb catches a wrong text here rather than in the cases that use
    // it.
    Options JokerRoom(bool keepRank)
    {
        Options o = RoomOptions(keepRank ? "000000011" : "000000010");
        EXPECT_TRUE(o.jokerBomb);
        return o;
    }

    // A measure of {0, 0} stands for cards that form no play as well as for no cards at all, so
    // callers that allow a pass must tell the two apart themselves.
    TEST(ClimbingCards, PlaysMeasuredFromTheHand)
    {
        const std::vector<int32_t> hand = Join(Join(Cards(9, 3), Cards(10, 2)), {SmallJoker(0), BigJoker(1), BigJoker(2)});
        struct Case
        {
            const char* what;
            std::vector<int32_t> cards;
            Measure expected;
        };
        // The hand holds two tens, so the repeated id fails for being the same card twice and not
        // for want of a second ten. Likewise a small and a big joker do not pair up, while two big
        // ones do.
        const Case cases[] = {
            {"a triple", Cards(9, 3), {3, 9}},
            {"a pair of a triple", Cards(9, 2), {2, 9}},
            {"two ranks", {CardOf(9, 0), CardOf(10, 0)}, {0, 0}},
            {"an id not held", {CardOf(9, 3)}, {0, 0}},
            {"an id twice", {CardOf(10, 0), CardOf(10, 0)}, {0, 0}},
            {"three jokers are two groups", {SmallJoker(0), BigJoker(1)}, {0, 0}},
            {"the big jokers", {BigJoker(1), BigJoker(2)}, {2, 17}},
            {"none", {}, {0, 0}},
        };
        for (const Case& c : cases)
        {
            const Measure m = MeasurePlay(c.cards, hand, Options{});
            EXPECT_EQ(c.expected.count, m.count) << c.what;
            EXPECT_EQ(c.expected.rank, m.rank) << c.what;
        }
    }

    // The bonus is added to the card count: four big and one small are 5 cards measured as 8, and
    // two big with three small are 5 measured as 7. Unless the room keeps the rank, such a bomb
    // drops to rank 2, below every real card, so it loses to any other bomb of the same size.
    TEST(ClimbingCards, JokerGroupsAndTheirBonus)
    {
        const std::vector<int32_t> fourBigOneSmall = {BigJoker(0), BigJoker(1), BigJoker(2), BigJoker(3), SmallJoker(4)};
        const std::vector<int32_t> twoBigThreeSmall = {BigJoker(0), BigJoker(1), SmallJoker(2), SmallJoker(3), SmallJoker(4)};
        const std::vector<int32_t> twoBigTwoSmall = {BigJoker(0), BigJoker(1), SmallJoker(2), SmallJoker(3)};
        struct Case
        {
            const char* what;
            std::vector<int32_t> hand;
            Options options;
            Measure whole;  // the whole joker group played
        };
        // Two big and two small jokers still form one group of four, but with no bonus it stays at
        // rank 16, that of the small joker.
        const Case cases[] = {
            {"four big, one small, joker bombs", fourBigOneSmall, JokerRoom(false), {8, 2}},
            {"the same keeping the rank", fourBigOneSmall, JokerRoom(true), {8, 16}},
            {"two big, three small", twoBigThreeSmall, JokerRoom(false), {7, 2}},
            {"four jokers of two kinds: no bonus", twoBigTwoSmall, JokerRoom(false), {4, 16}},
            {"no joker bombs at a hall table", fourBigOneSmall, Options{}, {5, 16}},
            {"four big alone", {BigJoker(0), BigJoker(1), BigJoker(2), BigJoker(3)}, JokerRoom(false), {7, 2}},
        };
        for (const Case& c : cases)
        {
            const std::vector<Group> groups = Groups(c.hand, c.options);
            // An assert, because the lines below read groups[0], which must exist.
            ASSERT_EQ(1u, groups.size()) << c.what;
            EXPECT_EQ(c.whole.count, groups[0].measure.count) << c.what;
            EXPECT_EQ(c.whole.rank, groups[0].measure.rank) << c.what;
            // Playing the entire hand must give the same measure as grouping it, so the two
            // functions cannot drift apart on the bonus.
            const Measure played = MeasurePlay(c.hand, c.hand, c.options);
            EXPECT_EQ(c.whole.count, played.count) << c.what;
            EXPECT_EQ(c.whole.rank, played.rank) << c.what;
        }
        // Three of a four-joker group: the group's rank, no bonus.
        const Measure three = MeasurePlay({BigJoker(0), BigJoker(1), BigJoker(2)}, fourBigOneSmall, JokerRoom(false));
        // The bonus belongs to the whole group, so three cards out of five count as just three and
        // the rank stays 16 even though all three are big jokers.
        EXPECT_EQ(3, three.count);
        EXPECT_EQ(16, three.rank);
        // A big and two small jokers stay two groups.
        const std::vector<Group> split = Groups({BigJoker(0), SmallJoker(1), SmallJoker(2)}, JokerRoom(false));
        // Three jokers are too few to merge, so each kind keeps its own rank, and the single big
        // joker is listed ahead of the pair of small ones.
        ASSERT_EQ(2u, split.size());
        EXPECT_EQ(1, split[0].measure.count);
        EXPECT_EQ(17, split[0].measure.rank);
        EXPECT_EQ(2, split[1].measure.count);
        EXPECT_EQ(16, split[1].measure.rank);
    }

    // The hand has three tens, a seven and four fives, so a pair of tens always splits a group.
    // The strict room forbids that only when following: the same split is legal on a free lead,
    // and a whole bomb may always answer a pair.
    TEST(ClimbingCards, LegalPlaysAndTheWholeGroupRule)
    {
        const std::vector<int32_t> hand = Join(Join(Cards(10, 3), Cards(7, 1)), Cards(5, 4));
        const Options hall, roomStrict = RoomOptions("000000000"), roomFree = RoomOptions("000100000");
        struct Case
        {
            const char* what;
            std::vector<int32_t> cards;
            Measure lead;
            Options options;
            bool legal;
        };
        const Case cases[] = {
            {"a pair of the tens on eights", Cards(10, 2), {2, 8}, hall, true},
            {"the same in a strict room", Cards(10, 2), {2, 8}, roomStrict, false},
            {"the same with free beats", Cards(10, 2), {2, 8}, roomFree, true},
            {"the triple on a triple, strict", Cards(10, 3), {3, 8}, roomStrict, true},
            {"a triple on a pair", Cards(10, 3), {2, 8}, hall, false},
            {"the bomb on a pair, strict", Cards(5, 4), {2, 8}, roomStrict, true},
            {"a pass on a lead", {}, {1, 3}, hall, true},
            {"a pass on a free lead", {}, {0, 0}, hall, false},
            {"part of a group leading, strict", Cards(10, 1), {0, 0}, roomStrict, true},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.legal, Legal(c.cards, hand, c.lead, c.options)) << c.what;
    }

    // The bot spends little while it can. It keeps a bomb back from a single lead unless another
    // seat is down to a few cards or the bomb leaves it one group from going out.
    TEST(ClimbingCards, BotChoices)
    {
        const std::vector<int32_t> tensAndSeven = Join(Cards(10, 3), Cards(7, 1));
        const std::vector<int32_t> acesAndBomb = Join(Cards(14, 3), Cards(10, 4));
        const std::vector<int32_t> bombAndSingles = Join(Join(Cards(10, 4), Cards(3, 1)), Cards(4, 1));
        struct Case
        {
            const char* what;
            std::vector<int32_t> hand;
            Measure lead;
            int fewestOthers;
            std::vector<int32_t> expected;
        };
        // Twenty stands for rivals who are far from finished. The two cases with a lead of {1, 12}
        // differ only in that number, so they show that it alone releases the bomb.
        const Case cases[] = {
            {"a free lead: the weakest group", tensAndSeven, {0, 0}, 20, Cards(7, 1)},
            {"a pair lead: the first two tens", tensAndSeven, {2, 8}, 20, Cards(10, 2)},
            {"a single on a queen: none, the bomb kept", bombAndSingles, {1, 12}, 20, {}},
            {"the same when a seat holds three cards", bombAndSingles, {1, 12}, 3, Cards(10, 4)},
            {"four nines, going out in two", acesAndBomb, {4, 9}, 20, Cards(10, 4)},
            {"four nines, more to play: pass", Join(acesAndBomb, Cards(3, 1)), {4, 9}, 20, {}},
            {"a pair of kings: two of the aces", acesAndBomb, {2, 13}, 20, Cards(14, 2)},
        };
        // Compares the ids and their order, so the bot must take cards from a group in the order
        // the hand lists them.
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, BotPlay(c.hand, c.lead, c.fewestOthers, Options{})) << c.what;
    }

    // Every text here gives a room, whatever its switches say.
    TEST(ClimbingCards, RoomOptionText)
    {
        struct Case
        {
            const char* text;
            bool jokerBomb, keepRank, freeBeat, highBaseline, placeBonus;
            int unit;
        };
        // The four-character text shows that a missing character is not always read as '0': the
        // place bonus is on there, yet off in the text of nine zeros.
        const Case cases[] = {
            {"000000000", false, false, false, false, false, 30}, {"000000011", true, true, false, false, false, 30},
            {"100000011", true, true, false, true, false, 30},    {"001101000", false, false, true, false, true, 50},
            {"0000", false, false, false, false, true, 30},
        };
        for (const Case& c : cases)
        {
            const Options o = RoomOptions(c.text);
            EXPECT_TRUE(o.room) << c.text;
            EXPECT_EQ(c.jokerBomb, o.jokerBomb) << c.text;
            EXPECT_EQ(c.keepRank, o.jokerKeepRank) << c.text;
            EXPECT_EQ(c.freeBeat, o.freeBeat) << c.text;
            EXPECT_EQ(c.highBaseline, o.highBaseline) << c.text;
            EXPECT_EQ(c.placeBonus, o.placeBonus) << c.text;
            EXPECT_EQ(c.unit, o.bonusUnit) << c.text;
        }
    }

    // A total is the points plus the place and tally parts, less the baseline.
    TEST(ClimbingCards, SettlementWorkedCases)
    {
        // Coin table: points 35, the first place, a tally difference of 2.
        const SettleParts coin = SettleSeat({35, 20, 25, 20}, {3, 2, 2, 1}, {1, 0, 1, 0}, 0, Options{});
        EXPECT_EQ(35, coin.points);
        EXPECT_EQ(30, coin.place);
        EXPECT_EQ(60, coin.tally);
        // 35 + 30 + 60 - 100 = 25. The tally part is the difference of 2 times the unit of 30.
        EXPECT_EQ(25, coin.total);
        // A room of five: unit 50, place bonus, high baseline 120; points 40, place 4, difference -1.
        const Options room = RoomOptions("101001000");
        EXPECT_EQ(120, Baseline(room, 5));
        const SettleParts r = SettleSeat({40, 0, 0, 0, 0}, {4, 2, 2, 2, 1}, {0, 1, 0, 0, 0}, 0, room);
        EXPECT_EQ(100, r.place);
        EXPECT_EQ(-50, r.tally);
        // 40 + 100 - 50 - 120 = -30, where the tally part is the difference of -1 times the unit
        // of 50.
        EXPECT_EQ(-30, r.total);
        struct Baselines
        {
            const char* text;
            int players, baseline;
        };
        // The high baseline falls by five for each extra player, while without it a room uses 100.
        const Baselines baselines[] = {{"100000000", 3, 130}, {"100000000", 4, 125}, {"100000000", 5, 120}, {"000000000", 3, 100}};
        for (const Baselines& b : baselines)
            EXPECT_EQ(b.baseline, Baseline(RoomOptions(b.text), b.players)) << b.text << " " << b.players;
        Options hallHigh;
        hallHigh.highBaseline = true;
        // Outside a room the high baseline switch has no effect.
        EXPECT_EQ(100, Baseline(hallHigh, 3));
        const std::vector<int> tallies = {3, 1, 0, 0, 0};
        const int expected[] = {11, 1, -4, -4, -4};
        // The difference is the seat's tally times the number of seats, less the sum of all
        // tallies: 5 * 3 - 4 = 11 for the first seat, 5 * 1 - 4 = 1 for the second and -4 for the
        // rest. The five results add up to zero, so what one seat gains the others pay.
        for (size_t i = 0; i < tallies.size(); ++i)
            EXPECT_EQ(expected[i], TallyDifference(tallies, i)) << i;
    }
}
