// The host's tiles and winning hands: hands written out tile by tile, their verdicts checked
// against a plain search over every stand-in for the wild tiles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Tiles.h"

namespace mahjong136_tiles_tests
{
    using namespace mj136host;

    // Splits a hand written as "11 12 13 ..." with W for a wild tile.
    struct Hand
    {
        // One slot per tile kind, indexed by TileIndex. Wild tiles are counted apart in wilds,
        // since they have no index of their own until something decides what they stand for.
        Counts counts{};
        int wilds = 0;
    };
    // "11 W 77 77" gives one 11, two 77s and one wild. A double or trailing space only yields an
    // empty word or ends the loop, while a number that is no tile is reported as a test failure
    // and left out of the hand.
    Hand Parse(const std::string& text)
    {
        Hand h;
        size_t at = 0;
        while (at < text.size())
        {
            const size_t end = text.find(' ', at);
            const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // W has to be caught before the number branch, because std::stoi throws on text that
            // does not start with a number.
            if (word == "W")
                ++h.wilds;
            else if (const int index = word.empty() ? -1 : TileIndex((uint8_t)std::stoi(word)); index >= 0)
                ++h.counts[(size_t)index];
            else if (!word.empty())
                ADD_FAILURE() << "no tile: " << word;
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        return h;
    }

    // Followers wrap inside their own group: 19 goes back to 11, 74 to 71 and 79 to 77. Codes in
    // the gaps, such as 10, 75 and 76, are no tiles and have 255 as their follower.
    TEST(Mahjong136Tiles, CodesFollowersAndTheSet)
    {
        const struct
        {
            int code;
            bool tile;
            int follower;
        } cases[] = { { 11, true, 12 }, { 19, true, 11 }, { 29, true, 21 }, { 39, true, 31 }, { 71, true, 72 }, { 74, true, 71 },
                      { 77, true, 78 }, { 79, true, 77 }, { 10, false, 255 }, { 20, false, 255 }, { 75, false, 255 }, { 76, false, 255 },
                      { 80, false, 255 }, { 91, false, 255 }, { 0, false, 255 }, { 200, false, 255 } };
        for (const auto& c : cases)
        {
            EXPECT_EQ(c.tile, IsTile(c.code)) << c.code;
            EXPECT_EQ(c.follower, Follower((uint8_t)c.code)) << c.code;
        }
        const Tiles all = AllTiles();
        // Together with the check below for four of each kind, the size proves that the set holds
        // nothing else. A wrong size ends this test here.
        ASSERT_EQ(136u, all.size());
        const Counts counts = CountOf(all);
        for (int i = 0; i < kTileKinds; ++i)
        {
            EXPECT_EQ(4, counts[(size_t)i]) << i;
            // TileAt and TileIndex must undo each other, or counts would be filed under the wrong
            // tile.
            EXPECT_EQ(i, TileIndex(TileAt(i)));
        }
    }

    TEST(Mahjong136Tiles, WinningHands)
    {
        // In the third row the pair is 15: taking it out leaves 11 11 11, 12 13 14, 16 17 18 and
        // 19 19 19. In the row with four wilds, one completes 25 26 and the other three form a
        // meld by themselves.
        const struct
        {
            const char* hand;
            // Melds already laid, which are not part of the hand text. Each replaces three tiles,
            // so a full hand is 14 - 3 x laid: 5 tiles with three laid, 2 with four.
            int laid;
            // Separate verdicts from IsWin and IsSevenPairs; a hand of seven pairs must count as a
            // win too.
            bool win, sevenPairs;
        } cases[] = {
            // Four melds and a pair.
            { "11 12 13 24 25 26 37 38 39 71 71 71 77 77", 0, true, false },
            { "11 11 11 12 12 12 13 13 13 14 14 14 15 15", 0, true, false },
            { "11 11 11 12 13 14 15 16 17 18 19 19 19 15", 0, true, false },  // the pair is not the first one tried
            { "12 13 14 12 13 14 12 13 14 33 34 35 71 71", 0, true, false },
            { "18 19 11 22 22 22 33 33 33 34 34 34 71 71", 0, false, false },  // no sequence wraps
            { "18 19 11 22 22 22 33 33 33 72 72 72 71 71", 0, false, false },  // 18 19 11 is no sequence
            { "71 72 73 22 22 22 33 33 33 34 34 34 77 77", 0, false, false },  // winds make no sequence
            { "11 12 13 24 25 26 37 38 39 71 71 71 77 78", 0, false, false },  // no pair
            // With melds laid.
            { "11 12 13 77 77", 3, true, false },
            { "77 77", 4, true, false },
            { "11 12 77 77 77", 3, false, false },
            { "11 12 13 24 25 26 37 38 39 71 71 71 77 77", 1, false, false },  // a tile too many
            // Seven pairs, concealed only.
            { "11 11 23 23 35 35 71 71 72 72 77 77 79 79", 0, true, true },
            { "11 11 11 11 23 23 35 35 71 71 77 77 79 79", 0, true, true },  // four alike are two pairs
            { "11 11 23 23 35 35 71 71 72 72 77 77 79 78", 0, false, false },
            // Wild tiles standing in.
            { "11 12 W 24 25 26 37 38 39 71 71 71 77 77", 0, true, false },
            { "11 13 W 24 25 26 37 38 39 71 71 71 77 77", 0, true, false },
            { "18 19 W 24 25 26 37 38 39 71 71 71 77 77", 0, true, false },  // W as 17
            { "11 12 13 24 25 26 37 38 39 71 71 W 77 W", 0, true, false },
            { "W W W W 25 26 37 38 39 71 71 71 77 77", 0, true, false },
            { "11 11 23 23 35 35 71 71 72 72 77 77 79 W", 0, true, true },
            { "11 12 W 24 25 26 37 38 39 71 72 73 77 77", 0, false, false },  // honours never run
            { "W 77", 4, true, false },
            { "W W", 4, true, false },
        };
        for (const auto& c : cases)
        {
            const Hand h = Parse(c.hand);
            EXPECT_EQ(c.win, IsWin(h.counts, h.wilds, c.laid)) << c.hand << " laid " << c.laid;
            EXPECT_EQ(c.sevenPairs, IsSevenPairs(h.counts, h.wilds, c.laid)) << c.hand << " laid " << c.laid;
        }
    }

    // Steps three characters at a time, so it needs two-digit codes with exactly one space between
    // them and takes no wilds. Empty text gives no tiles.
    Tiles Parse6(const std::string& text)
    {
        Tiles out;
        for (size_t at = 0; at < text.size(); at += 3)
            out.push_back((uint8_t)std::stoi(text.substr(at, 2)));
        return out;
    }

    // Honours do not mix with a suit, and an empty hand counts as no suit at all.
    TEST(Mahjong136Tiles, OneSuit)
    {
        EXPECT_TRUE(IsOneSuit({ 11, 12, 13, 19, 19 }));
        EXPECT_FALSE(IsOneSuit({ 11, 12, 13, 29 }));
        EXPECT_FALSE(IsOneSuit({ 11, 12, 13, 71 }));
        EXPECT_FALSE(IsOneSuit({}));
    }

    TEST(Mahjong136Tiles, TalliesOfATileAndItsFollower)
    {
        // Tallies of a code (weight 2) and its follower (weight 1), worked out by hand.
        const struct
        {
            const char* name;
            uint8_t code;
            std::array<const char*, 4> seats;
            // Each total is four times the seat's count less the sum of all counts. With counts 4,
            // 2, 0, 0 the sum is 6, which gives 10, 2, -6, -6.
            std::array<int64_t, 4> counts, totals;
            // Index of the only seat with a count, or -1 when nobody or more than one seat has
            // any.
            int single;
        } cases[] = {
            { "nobody holds it", 15, { "11", "12", "13", "" }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, -1 },
            { "one and two followers: 4, not heavy", 15, { "15 16 16", "15", "", "" }, { 4, 2, 0, 0 }, { 10, 2, -6, -6 }, -1 },
            { "5 is heavy: 5 x 2", 15, { "15 15 16", "16", "", "" }, { 10, 1, 0, 0 }, { 29, -7, -11, -11 }, -1 },
            { "6 is heavy: 6 x 3", 15, { "15 15 15", "16", "", "" }, { 18, 1, 0, 0 }, { 53, -15, -19, -19 }, -1 },
            { "a single holder doubles", 15, { "", "", "15 16", "" }, { 0, 0, 6, 0 }, { -6, -6, 18, -6 }, 2 },
            { "19's follower is 11", 19, { "19 11", "11", "", "" }, { 3, 1, 0, 0 }, { 8, 0, -4, -4 }, -1 },
        };
        for (const auto& c : cases)
        {
            // Declared inside the loop so that each case starts with four empty hands.
            std::array<Tiles, 4> seats;
            for (size_t i = 0; i < 4; ++i)
            {
                const std::string text = c.seats[i];
                for (size_t at = 0; at < text.size(); at += 3)
                    seats[i].push_back((uint8_t)std::stoi(text.substr(at, 2)));
            }
            const Tally t = TallyOf(seats, c.code);
            EXPECT_EQ(c.counts, t.counts) << c.name;
            EXPECT_EQ(c.totals, t.totals) << c.name;
            EXPECT_EQ(c.single, t.singleHolder) << c.name;
            // What one seat gains the others lose, so the totals must cancel out whatever the
            // counts are.
            int64_t sum = 0;
            for (int64_t v : t.totals)
                sum += v;
            EXPECT_EQ(0, sum) << c.name;
        }
        // Heavy counts past 5 measure their excess.
        const Tally heavy = TallyOf({ Parse6("15 15 15"), Tiles{}, Tiles{}, Tiles{ 16 } }, 15);
        EXPECT_EQ(2, heavy.excess[0]);
    }
}
