// Card game 5's card rules on the host: the joker level table row by row, faces and suits, the
// grouping of hands, the beat test, and every case the independent reference writes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Game5/Game5Cards.h"
#include "Tools/LocalPlatform/Games/Game5/Game5Records.h"

namespace game5_cards_tests
{
    using namespace game5host;

    // The level depends on how a group is mixed, and each row reads the same from both ends. Six
    // jokers give 12 when all are alike, 11 with one odd, 10 with two odd and 12 again at three of
    // each. Two entries break the pattern of the other rows: four jokers split evenly give 7, and
    // ten with one odd give 17, below the 18 for two odd.
    TEST(Game5Cards, JokerGroupLevelsFollowTheTableRowByRow)
    {
        // Joker groups of 3..10 cards at 0..n small jokers, as the game's rules give them.
        const std::vector<std::vector<int>> rows = {
            {6, 5, 5, 6},
            {8, 7, 7, 7, 8},
            {10, 9, 8, 8, 9, 10},
            {12, 11, 10, 12, 10, 11, 12},
            {14, 13, 12, 14, 14, 12, 13, 14},
            {16, 15, 14, 16, 16, 16, 14, 15, 16},
            {18, 17, 16, 18, 18, 18, 18, 16, 17, 18},
            {20, 17, 18, 20, 20, 20, 20, 20, 18, 17, 20},
        };
        for (size_t r = 0; r < rows.size(); ++r)
        {
            // The first row is for three jokers, so row r holds groups of r + 3.
            const int count = (int)r + 3;
            // Three jokers can hold 0 to 3 small ones, which makes four entries. A row of the
            // wrong length would be read past its end or leave a mix untested.
            ASSERT_EQ(rows[r].size(), (size_t)count + 1);
            // Both joker ranks must give the same level, since the mix counts only through the
            // number of small jokers.
            for (int small = 0; small <= count; ++small)
                for (int rank : {kSmallJokerRank, kBigJokerRank})
                    EXPECT_EQ(rows[r][(size_t)small], GroupLevel(rank, count, small, false)) << count << " jokers, " << small << " small";
            // An impossible mix falls back to the plain card count: three jokers said to hold four
            // small ones give level 3.
            EXPECT_EQ(count, GroupLevel(kBigJokerRank, count, count + 1, false)) << "more small jokers than cards";
        }
    }

    TEST(Game5Cards, OtherGroupLevels)
    {
        struct Case
        {
            int rank, count, small;
            bool jokerRule;
            int level;
        };
        // Plain ranks take their card count as level. Rank 2 does so too without the joker rule,
        // but with it gains 4, so three cards give 7 and one gives 5. One or two jokers also count
        // plainly, 11 and 20 jokers double to 22 and 40, and 21 drops back to 21. Rank 17 doubles
        // at three cards, as jokers of one kind do.
        const Case cases[] = {
            {9, 1, 0, false, 1},   {9, 4, 0, true, 4},    {16, 7, 0, false, 7},  {2, 3, 0, false, 3},
            {2, 3, 0, true, 7},    {2, 1, 0, true, 5},    {18, 1, 0, false, 1},  {19, 2, 0, false, 2},
            {19, 11, 3, false, 22}, {19, 20, 0, false, 40}, {19, 21, 0, false, 21}, {17, 3, 0, false, 6},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.level, GroupLevel(c.rank, c.count, c.small, c.jokerRule)) << c.rank << " x" << c.count << " small " << c.small;
    }

    TEST(Game5Cards, FacesSuitsAndRanks)
    {
        struct Case
        {
            int32_t id;
            int face, suit, rank;
        };
        // A face is the id's place within its pack of 54, so 107 is face 53 and 432 is face 54.
        // Plain faces run through 13 ranks from 3 to 15 before the suit changes: face 13 is suit 1
        // rank 15, face 14 is suit 2 rank 3. The jokers stand outside that count, with suits 5 and
        // 6 and ranks 18 and 19.
        const Case cases[] = {
            {1, 1, 1, 3},       {13, 13, 1, 15},   {14, 14, 2, 3},    {52, 52, 4, 15},  {53, 53, 5, 18},
            {54, 54, 6, 19},    {107, 53, 5, 18},  {108, 54, 6, 19},  {55, 1, 1, 3},    {432, 54, 6, 19},
            {3, 3, 1, 5},       {8, 8, 1, 10},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.face, FaceOf(c.id)) << c.id;
            EXPECT_EQ(c.suit, SuitOf(c.id)) << c.id;
            EXPECT_EQ(c.rank, RankOf(c.id)) << c.id;
        }
    }

    // Builds a hand with the ranks RankOf gives, so a fault there would also fail the grouping
    // tests that use this.
    std::vector<HandCard> Cards(const std::vector<int32_t>& ids)
    {
        std::vector<HandCard> cards;
        for (int32_t id : ids)
            cards.push_back({id, RankOf(id)});
        return cards;
    }

    TEST(Game5Cards, HandsGroupByRankWithJokersTogetherFromThree)
    {
        // Two big jokers and two nines: two groups of level 2, the jokers first.
        GroupRow row = AnalyseHand(Cards({54, 108, 7, 20}), false, true);
        // Both groups have level 2, so the rank decides which comes first.
        EXPECT_EQ(kBigJokerRank, row[0].rank);
        EXPECT_EQ(2, row[0].level);
        EXPECT_EQ(9, row[1].rank);
        EXPECT_EQ(2, row[1].level);
        EXPECT_TRUE(row[2].Empty());
        // The row has a fixed number of entries, and the unused ones must read as level 0 so that
        // they never count as a group.
        EXPECT_EQ(0, row[2].level);
        // Under the joker rule too an entry without cards has no level (no bomb out of nothing).
        for (bool descending : {true, false})
            for (const CardGroup& g : AnalyseHand(Cards({54, 108, 7, 20}), true, descending))
                if (g.Empty())
                    EXPECT_EQ(0, g.level);

        struct Case
        {
            std::vector<int32_t> jokers;
            int rank, level;
        };
        // One big joker is enough to give a mixed group the big joker's rank; only a group of
        // small ones keeps the small rank. Eight packs hold just eight big jokers, so the last
        // case goes on to id 486, past the deck's 432, which still falls on face 54.
        const Case cases[] = {
            {{53, 107, 54, 108}, kBigJokerRank, 7},              // two small of four
            {{53, 107, 161, 215}, kSmallJokerRank, 8},           // four small
            {{53, 54, 108, 162, 216, 270, 324, 378, 432, 486}, kBigJokerRank, 17},  // ten, one small
        };
        for (const Case& c : cases)
        {
            row = AnalyseHand(Cards(c.jokers), false, true);
            EXPECT_EQ(c.rank, row[0].rank);
            EXPECT_EQ(c.level, row[0].level);
            EXPECT_EQ(c.jokers.size(), row[0].ids.size());
            EXPECT_TRUE(row[1].Empty());
        }
    }

    TEST(Game5Cards, TheJokerRuleMergesThreeSingles)
    {
        // Singles of ranks 5, 7 and 9 (faces 3, 5, 7) and a pair of tens.
        const std::vector<HandCard> hand = Cards({3, 5, 7, 8, 21});
        GroupRow merged = AnalyseHand(hand, true, true);
        // The merged group reaches level 7 from its three cards and so stands before the pair of
        // tens at level 2. The entry after the pair must be empty, because the merged cards no
        // longer stand as singles.
        EXPECT_EQ(kMergedRank, merged[0].rank);
        EXPECT_EQ(7, merged[0].level);
        EXPECT_EQ(3u, merged[0].ids.size());
        EXPECT_EQ(10, merged[1].rank);
        EXPECT_TRUE(merged[2].Empty());

        // The same hand without the rule keeps its three singles apart from the pair.
        GroupRow plain = AnalyseHand(hand, false, false);  // weakest first: empty entries, then the singles
        std::vector<int> ranks;
        for (const CardGroup& g : plain)
            if (!g.Empty())
                ranks.push_back(g.rank);
        EXPECT_EQ((std::vector<int>{5, 7, 9, 10}), ranks);

        // Two singles do not merge.
        for (const CardGroup& g : AnalyseHand(Cards({3, 7, 8, 21}), true, true))
            EXPECT_NE(kMergedRank, g.rank);
    }

    TEST(Game5Cards, TheBeatTest)
    {
        struct Case
        {
            int lastLevel, lastRank, level, rank;
            bool beats;
        };
        // From level 4 on a group beats anything of a lower level, so level 4 rank 3 beats a pair
        // of nines. Below 4 the level must match: three tens do not beat that pair, while two tens
        // do. At equal level the rank must be higher, and an equal rank loses. A last play of 0
        // and 0 is an open lead, which a lone 3 can take.
        const Case cases[] = {
            {4, 9, 4, 10, true},  {4, 9, 4, 9, false}, {4, 9, 5, 3, true},  {4, 9, 3, 15, false},
            {2, 9, 3, 10, false}, {2, 9, 2, 10, true}, {2, 9, 2, 9, false}, {2, 9, 4, 3, true},
            {0, 0, 1, 3, true},   {8, 3, 7, 19, false}, {1, 15, 1, 19, true}, {3, 12, 2, 15, false},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.beats, Beats(c.level, c.rank, {c.lastLevel, c.lastRank}))
                << c.level << "/" << c.rank << " on " << c.lastLevel << "/" << c.lastRank;
    }

    TEST(Game5Cards, APlayIsOneGroupOfTheHand)
    {
        // The ranks held are three nines (7, 20, 33), a ten, a small joker, two big jokers, a five
        // and a seven. The ten, the five and the seven are single, which lets the merging cases
        // work on the same hand.
        const std::vector<HandCard> hand = Cards({7, 20, 33, 8, 53, 54, 108, 3, 5});
        struct Case
        {
            std::vector<int32_t> ids;
            bool jokerRule, ok;
            int level, rank, small;
        };
        // The level comes from the cards played, not from those held: two of the three nines make
        // a valid pair. One small joker among three gives level 5, as in the joker table. Refused
        // plays carry zeros that are not compared.
        const Case cases[] = {
            {{7, 20}, false, true, 2, 9, 0},
            {{7, 20, 33}, false, true, 3, 9, 0},
            {{53, 54, 108}, false, true, 5, 19, 1},
            {{54, 108}, false, true, 2, 19, 0},
            {{7, 8}, false, false, 0, 0, 0},     // mixed ranks
            {{7, 7}, false, false, 0, 0, 0},     // a card twice
            {{7, 46}, false, false, 0, 0, 0},    // a nine not held
            {{3, 5, 8}, true, true, 7, 2, 0},    // merged singles
            {{3, 5}, true, false, 0, 0, 0},      // too few to merge
            {{3, 5, 8}, false, false, 0, 0, 0},  // no merging without the rule
        };
        for (const Case& c : cases)
        {
            PlayChoice play;
            const bool ok = ReadGroup(hand, c.ids, c.jokerRule, &play);
            EXPECT_EQ(c.ok, ok) << JoinIds(c.ids);
            // The values are compared only when the play was expected and taken. After a wrong
            // verdict they would only add noise to the failure already reported.
            if (ok && c.ok)
            {
                EXPECT_EQ(c.level, play.level) << JoinIds(c.ids);
                EXPECT_EQ(c.rank, play.rank) << JoinIds(c.ids);
                EXPECT_EQ(c.small, play.smallJokers) << JoinIds(c.ids);
            }
        }
    }

    // The reference deals seat 1 and answers for a play on the table, not seated in a room.
    TEST(Game5Cards, AnalysisBeatsCanBeatAndHintEqualTheReference)
    {
        std::ifstream in(HOST_GAME5_REFERENCE);
        // Without this check a missing file would skip the loop, and the message names the path
        // that was tried.
        ASSERT_TRUE(in) << HOST_GAME5_REFERENCE;
        std::string line;
        int cases = 0, answers = 0;
        bool jokerRule = false;
        // The last play and the analysed row carry over from line to line: a case line sets them,
        // and the answer lines after it are judged against them until the next case. The order of
        // the lines in the file therefore matters.
        LastPlay last;
        GroupRow row{};
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            // The line is cut to 80 characters to keep failure messages readable.
            const std::string where = "case " + std::to_string(cases) + ": " + line.substr(0, 80);
            if (kind == "case")
            {
                ++cases;
                int rule = 0, count = 0;
                // After the rule, the last play's level and rank and the card count come that many
                // pairs of id and rank. The ranks are taken from the file and not from RankOf, so
                // the grouping is tested apart from the id arithmetic.
                words >> rule >> last.level >> last.rank >> count;
                jokerRule = rule != 0;
                std::vector<HandCard> hand;
                for (int k = 0; k < count; ++k)
                {
                    HandCard c;
                    words >> c.id >> c.rank;
                    hand.push_back(c);
                }
                // Grouped once, strongest first, and shared by the can-beat and hint answers of
                // the case.
                row = AnalyseHand(hand, jokerRule, true);
                continue;
            }
            ++answers;
            if (kind == "beats")
            {
                int level = 0, rank = 0, expected = 0;
                words >> level >> rank >> expected;
                EXPECT_EQ(expected != 0, Beats(level, rank, last)) << where;
            }
            else if (kind == "canbeat")
            {
                int expected = 0;
                words >> expected;
                EXPECT_EQ(expected != 0, CanBeat(row, last, false)) << where;
            }
            else if (kind == "hint")
            {
                int level = 0, rank = 0;
                std::string text;
                words >> level >> rank >> text;
                const PlayChoice hint = FindHint(row, last);
                EXPECT_EQ(level, hint.level) << where;
                EXPECT_EQ(rank, hint.rank) << where;
                // The file writes a dash for no cards, because reading by words would skip an
                // empty text. The ids are compared as joined text, so their order counts as well.
                EXPECT_EQ(text == "-" ? std::string() : text, JoinIds(hint.ids)) << where;
            }
            else
                ADD_FAILURE() << "a line the test does not know: " << line;
        }
        // These two checks reject an empty file and one whose cases have on average no more than a
        // single answer.
        EXPECT_GT(cases, 0);
        EXPECT_GT(answers, cases);
    }
}
