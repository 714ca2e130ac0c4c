// Game 1's card logic: ranks, hand types and key ranks in one table, what may follow what,
// the hint's choices, the histogram helpers, and over seeded random deals that every hint
// is a play the rules allow.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "Game/Games/CardGame1/ShedCardLogic.h"

namespace shed_card_logic_tests
{

using namespace game_test;
using game::ShedBytes;
using game::ShedCardLogic;
using game::ShedHandType;
using game::ShedLastPlay;

namespace
{
    Ref<System::String> T(const std::string& text) { return Str(text.c_str()); }
    // Turns a slash-separated list of card values into the histogram that the logic works on:
    // twenty digits, one per rank. "5/18" has two cards of rank 5 and gives a 2 at index 4.
    std::string H(const std::string& cards) { return Utf8(ShedCardLogic::BuildHistogram(T(cards))); }
    // A histogram from "rank:count" pairs, e.g. {{14, 1}}.
    std::string Ranks(std::initializer_list<std::pair<int, int>> counts)
    {
        // Rank r sits at index r - 1, so { 14, 1 } writes '1' at index 13. A count has to stay a
        // single digit, and a rank between 1 and 20.
        std::string h(ShedCardLogic::kHistogramLength, '0');
        for (auto [rank, count] : counts)
            h[(size_t)rank - 1] = (char)('0' + count);
        return h;
    }
    // Builds the card count, type and key rank with the same functions that are under test. The
    // table of hand types checks those against fixed values, so a failure there can also explain
    // failures in the tests that use this.
    ShedLastPlay Describe(const std::string& h, bool twoSeat)
    {
        const ShedHandType type = ShedCardLogic::ClassifyHand(T(h), twoSeat);
        return { ShedCardLogic::CardCount(T(h)), (int)type, ShedCardLogic::KeyRankOf(type, T(h)) };
    }
}

TEST(ShedCardLogic, RanksOfCardValues)
{
    // Values 1 to 52 repeat every thirteen cards, so 15 is a two like 2, and 26 and 52 are both
    // kings. The two gets 16, not 15. That gap after the ace at 14 is what stops a run from
    // continuing into a two.
    const std::pair<int, int> cases[] = { { 1, 14 }, { 2, 16 }, { 3, 3 }, { 12, 12 }, { 13, 13 }, { 14, 14 },
                                          { 15, 16 }, { 26, 13 }, { 52, 13 }, { 53, 18 }, { 54, 19 } };
    for (auto [value, rank] : cases)
        EXPECT_EQ(ShedCardLogic::RankOf(value), rank) << value;
}

TEST(ShedCardLogic, HandTypesAndKeyRanks)
{
    struct Case
    {
        const char* cards;
        bool twoSeat;
        ShedHandType type;
        int keyRank;  // -1 for None
    };
    // The key rank comes from the part that decides the comparison, not from the attachments:
    // 3/16/29/4/17 is three 3s and two 4s, with key 3. A triple run carries two attachments per
    // triple, so ten cards are 3 3 3 4 4 4 plus 8 9 10 11, with key 4, the highest triple. Three
    // aces are a type only when twoSeat is set.
    const Case cases[] = {
        { "3/4/5/6/7", false, ShedHandType::Straight, 7 },
        { "12/13/1/2/3", false, ShedHandType::None, -1 },  // Q K A 2 3: a two never joins a run
        { "10/11/12/13/1", false, ShedHandType::Straight, 14 },
        { "3/16/29/4/17", false, ShedHandType::TripleWithTwo, 3 },
        { "3/16/29/42/17", false, ShedHandType::None, -1 },  // four and one: five cards need exactly three
        { "9/22/35/48/5/12/13", false, ShedHandType::Bomb, 13 },  // seven cards: keyed by the highest of all
        { "9/22/35/48", false, ShedHandType::Bomb, 9 },
        { "5", false, ShedHandType::Single, 5 },
        { "54", false, ShedHandType::Single, 19 },
        { "5/18", false, ShedHandType::Pair, 5 },
        { "5/6", false, ShedHandType::None, -1 },
        { "53/54", false, ShedHandType::None, -1 },  // the jokers are two ranks
        { "3/16/4/17", false, ShedHandType::PairRun, 4 },
        { "3/16/4/17/5/18", false, ShedHandType::PairRun, 5 },
        { "3/16/5/18", false, ShedHandType::None, -1 },
        { "3/16/29/4/17/30/8/9/10/11", false, ShedHandType::TripleRun, 4 },
        { "3/16/29/4/17/30/5/18/31/8/9/10/11/12/13", false, ShedHandType::TripleRun, 5 },
        { "3/4/5/6/7/8/9/10/11/12/13/1", false, ShedHandType::Straight, 14 },
        { "3/4/5/6/7/8/9/10/11/12/13/1/2", false, ShedHandType::None, -1 },  // 13 cards never
        { "1/14/27", false, ShedHandType::None, -1 },
        { "1/14/27", true, ShedHandType::ThreeAces, 14 },
        { "5/18/31", true, ShedHandType::None, -1 },
        { "", false, ShedHandType::None, -1 },
    };
    for (const Case& c : cases)
    {
        // KeyRankOf is given the expected type, not the classified one, so a wrong classification
        // does not also falsify the key check.
        const std::string h = H(c.cards);
        EXPECT_EQ(ShedCardLogic::ClassifyHand(T(h), c.twoSeat), c.type) << c.cards;
        EXPECT_EQ(ShedCardLogic::KeyRankOf(c.type, T(h)), c.keyRank) << c.cards;
    }
    EXPECT_EQ(ShedCardLogic::ClassifyHand(T(""), false), ShedHandType::None);  // not even a histogram
}

TEST(ShedCardLogic, WhatMayFollowWhat)
{
    struct Case
    {
        const char* mine;
        const char* last;  // "" leads
        const char* hand;
        bool twoSeat;
        bool allowed;
    };
    // The first case is 4 4 5 5 with key 5 over 3 3 4 4 with key 4. A bomb may follow another
    // type, and bombs compare by key even when their card counts differ: four jacks with key 11
    // beat 10 10 10 10 3 4 5 with key 10. The hand matters for a triple that lacks attachments: 5
    // 5 5 8 may go out when it is the whole hand, but not while a 9 would remain.
    const Case cases[] = {
        { "4/17/5/18", "3/16/4/17", "4/17/5/18/9", false, true },
        { "3/16/4/17", "4/17/5/18", "3/16/4/17/9", false, false },  // lower key
        { "4/17/5/18/6/19", "3/16/4/17", "4/17/5/18/6/19", false, false },  // a 6-card run never follows a 4-card one
        { "9/22/35/48", "3/4/5/6/7", "9/22/35/48", false, true },
        { "9/22/35/48", "10/23/36/49", "9/22/35/48", false, false },
        { "11/24/37/50", "10/23/36/49/3/4/5", "11/24/37/50", false, true },
        { "3/4/5/6/8", "", "3/4/5/6/8", false, false },
        { "5/18/31/8", "", "5/18/31/8", false, true },  // short triple: only as the last cards
        { "5/18/31/8", "", "5/18/31/8/9", false, false },
        { "5/18/31/6/19/32/8", "", "5/18/31/6/19/32/8", false, true },
        { "1/14/27", "9/22/35/48", "1/14/27/5", true, true },
        { "9/22/35/48", "1/14/27", "9/22/35/48", true, false },
        { "1/14/27", "9/22/35/48", "1/14/27/5", false, false },  // three aces are nothing with three seats
        { "7", "6", "7/8", false, true },
        { "7", "7", "7/8", false, false },
    };
    for (const Case& c : cases)
    {
        const std::string mine = H(c.mine);
        // All zeros stands for no last play, so the player leads. Otherwise the last play is
        // described with the same twoSeat flag, or three aces would not be recognised as a type.
        const ShedLastPlay last = std::string(c.last).empty() ? ShedLastPlay{ 0, 0, 0 } : Describe(H(c.last), c.twoSeat);
        EXPECT_EQ(ShedCardLogic::IsPlayAllowed(T(mine), Describe(mine, c.twoSeat), last, T(H(c.hand)), c.twoSeat), c.allowed)
            << c.mine << " over " << c.last;
    }
}

TEST(ShedCardLogic, TheHintOffersTheLowestBeatingCards)
{
    struct Case
    {
        std::string hand;
        ShedLastPlay last;
        bool twoSeat;
        std::string offered;
    };
    // The last play is given as card count, type, key rank. For { 4, 6, 5 } the pairs of 6 and 7
    // answer with key 7, and the third 7 stays in the hand. Choice is not purely by lowest rank:
    // with four 5s and one 16 against a single 14, the bomb is offered although the 16 would do.
    // An empty string means that nothing beats the last play.
    const Case cases[] = {
        { Ranks({ { 3, 1 }, { 16, 1 }, { 19, 1 } }), { 1, 1, 14 }, false, Ranks({ { 16, 1 } }) },
        { Ranks({ { 3, 1 }, { 18, 1 } }), { 1, 1, 14 }, false, Ranks({ { 18, 1 } }) },
        { Ranks({ { 3, 1 }, { 13, 1 } }), { 1, 1, 14 }, false, "" },
        { Ranks({ { 5, 4 }, { 16, 1 } }), { 1, 1, 14 }, false, Ranks({ { 5, 4 } }) },  // a bomb over anything else
        { Ranks({ { 5, 4 }, { 9, 4 } }), { 4, 4, 7 }, false, Ranks({ { 9, 4 } }) },
        { Ranks({ { 5, 4 } }), { 4, 4, 7 }, false, "" },
        { Ranks({ { 4, 2 }, { 6, 2 }, { 7, 3 }, { 8, 2 } }), { 4, 6, 5 }, false, Ranks({ { 6, 2 }, { 7, 2 } }) },
        { Ranks({ { 3, 1 }, { 4, 1 }, { 6, 1 }, { 7, 1 }, { 8, 1 }, { 9, 1 }, { 10, 1 } }), { 5, 5, 7 }, false,
          Ranks({ { 6, 1 }, { 7, 1 }, { 8, 1 }, { 9, 1 }, { 10, 1 } }) },  // the run through 4 breaks at 5
        { Ranks({ { 3, 1 }, { 4, 1 }, { 8, 3 }, { 12, 2 } }), { 5, 3, 6 }, false, Ranks({ { 3, 1 }, { 4, 1 }, { 8, 3 } }) },
        { Ranks({ { 8, 3 } }), { 5, 3, 6 }, false, "" },  // no attachments in hand
        { Ranks({ { 14, 3 }, { 5, 4 } }), { 1, 1, 3 }, true, Ranks({ { 14, 3 } }) },  // three aces first
        { Ranks({ { 14, 3 }, { 5, 4 } }), { 3, 9, 14 }, true, "" },
        { Ranks({ { 14, 3 }, { 16, 1 } }), { 1, 1, 3 }, false, Ranks({ { 14, 1 } }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(ShedCardLogic::FindBeatingPlay(T(c.hand), c.last, c.twoSeat)), c.offered) << c.hand;
}

TEST(ShedCardLogic, HistogramHelpers)
{
    // Counts separators plus one, so an empty text still has one part; only null gives 0.
    EXPECT_EQ(ShedCardLogic::CountParts(T("5")), 1);
    EXPECT_EQ(ShedCardLogic::CountParts(T("5/18")), 2);
    EXPECT_EQ(ShedCardLogic::CountParts(T("")), 1);
    EXPECT_EQ(ShedCardLogic::CountParts(nullptr), 0);
    EXPECT_EQ(H(""), std::string(20, '0'));
    // Only 5 and 18 count, both as rank 5. Text, zero, negative numbers and values above 54 must
    // not be written into the histogram.
    EXPECT_EQ(H("5/x/0/55/-3/10000/18"), Ranks({ { 5, 2 } }));  // parts with no rank are skipped
    EXPECT_EQ(ShedCardLogic::CardCount(T(Ranks({ { 3, 2 }, { 19, 1 } }))), 3);
    EXPECT_EQ(ShedCardLogic::CardCount(T("1/2")), 3);  // '/' is below '0'
    EXPECT_EQ(ShedCardLogic::DigitValue(u'/'), -1);

    // Shared by most checks below: a pair of 3s, triples of 5, 6 and 9, and a single 18. The
    // triples of 5 and 6 adjoin, while 9 stands alone.
    const std::string h = Ranks({ { 3, 2 }, { 5, 3 }, { 6, 3 }, { 9, 3 }, { 18, 1 } });
    // The flag picks the highest rank instead of the lowest. A histogram without cards gives 0,
    // which is no rank.
    EXPECT_EQ(ShedCardLogic::FindEdgeRank(T(h), false), 3);
    EXPECT_EQ(ShedCardLogic::FindEdgeRank(T(h), true), 18);
    EXPECT_EQ(ShedCardLogic::FindEdgeRank(T(std::string(20, '0')), true), 0);
    EXPECT_EQ(ShedCardLogic::FindRankWithCount(T(h), 3, false, 0), 5);
    // The floor is exclusive: above 6 the next triple is 9. The count has to match exactly, and 0
    // again means not found.
    EXPECT_EQ(ShedCardLogic::FindRankWithCount(T(h), 3, false, 6), 9);
    EXPECT_EQ(ShedCardLogic::FindRankWithCount(T(h), 3, true, 0), 9);
    EXPECT_EQ(ShedCardLogic::FindRankWithCount(T(h), 4, false, 0), 0);
    EXPECT_EQ(ShedCardLogic::LongestRunOf(T(h), 3), 2);
    EXPECT_EQ(ShedCardLogic::LongestRunOf(T(h), 4), 0);
    EXPECT_EQ(Utf8(ShedCardLogic::PlacePattern(5, T(h), T("33"))), Ranks({ { 5, 3 }, { 6, 3 } }));
    // Rank 20 is the last position, so the second digit of the pattern has no place and is
    // dropped; the result keeps its length of twenty.
    EXPECT_EQ(Utf8(ShedCardLogic::PlacePattern(20, T(h), T("33"))), Ranks({ { 20, 3 } }));  // cut at the end
    EXPECT_EQ(Utf8(ShedCardLogic::PlacePattern(5, T(h), T(""))), "");

    // A run that breaks starts again; the first complete run wins; a rank at or below the
    // floor does not count.
    EXPECT_EQ(Utf8(ShedCardLogic::FindRun(T(h), 3, 2, 0)), Ranks({ { 5, 3 }, { 6, 3 } }));
    // With floor 5 the run can only begin at 6, and since there is no triple of 7 it never reaches
    // length two.
    EXPECT_EQ(Utf8(ShedCardLogic::FindRun(T(h), 3, 2, 5)), "");
    // The pair of 3s is at the floor and is skipped. Rank 5 holds three cards, which is enough for
    // a count of two, and only two of them are taken.
    EXPECT_EQ(Utf8(ShedCardLogic::FindRun(T(h), 2, 1, 3)), Ranks({ { 5, 2 } }));
    // A run of length zero succeeds with no cards, which gives twenty zeros, unlike the empty
    // string for no run found. Callers have to expect both.
    EXPECT_EQ(Utf8(ShedCardLogic::FindRun(T(h), 1, 0, 0)), std::string(20, '0'));

    EXPECT_EQ(Utf8(ShedCardLogic::CombineHistograms(T(h), T("12"), false)), h);  // lengths differ
    // False adds rank by rank, so 1 + 2 gives three 3s; true subtracts, as in the next check.
    EXPECT_EQ(Utf8(ShedCardLogic::CombineHistograms(T(Ranks({ { 3, 1 } })), T(Ranks({ { 3, 2 }, { 4, 1 } })), false)),
              Ranks({ { 3, 3 }, { 4, 1 } }));
    EXPECT_EQ(Utf8(ShedCardLogic::CombineHistograms(T(h), T(Ranks({ { 5, 3 } })), true)),
              Ranks({ { 3, 2 }, { 6, 3 }, { 9, 3 }, { 18, 1 } }));
    // Taking away a card that is not there fails as a whole with an empty string instead of going
    // below zero.
    EXPECT_EQ(Utf8(ShedCardLogic::CombineHistograms(T(h), T(Ranks({ { 4, 1 } })), true)), "");

    // Attachments: lowest ranks first, whole counts while they fit, then what is still needed.
    EXPECT_EQ(Utf8(ShedCardLogic::PickAttachments(T(h), T(Ranks({ { 5, 3 }, { 6, 3 } })), 4, 4)), Ranks({ { 3, 2 }, { 9, 2 } }));
    // The third argument caps how many cards a rank may hold to be used, the fourth is the number
    // wanted. A cap of 2 rules out all the triples, leaving two 3s and the 18, exactly three
    // cards. Asking for four in the next check therefore fails with an empty string.
    EXPECT_EQ(Utf8(ShedCardLogic::PickAttachments(T(h), T(""), 2, 3)), Ranks({ { 3, 2 }, { 18, 1 } }));
    EXPECT_EQ(Utf8(ShedCardLogic::PickAttachments(T(h), T(""), 2, 4)), "");

    ShedBytes bytes = Array<uint8_t>::New(6);
    // Zero bytes and a space lie between the digits. DigitsOnly moves what it keeps to the front,
    // fills the rest with zeros and keeps the length; the flag decides whether slashes stay.
    const uint8_t raw[6] = { '1', 0, '/', '2', ' ', '3' };
    std::copy(raw, raw + 6, &bytes->at(0));
    const ShedBytes digits = ShedCardLogic::DigitsOnly(bytes, false);
    const ShedBytes slashed = ShedCardLogic::DigitsOnly(bytes, true);
    // Both strings are built with an explicit length of 6, since the comparison would otherwise
    // stop at the first zero byte and miss the filled tail.
    EXPECT_EQ(std::string((const char*)&digits->at(0), 6), std::string("123\0\0\0", 6));
    EXPECT_EQ(std::string((const char*)&slashed->at(0), 6), std::string("1/23\0\0", 6));
}

// Over seeded random deals of both variants and last plays of every type: whatever the hint
// offers is a play the rules allow.
TEST(ShedCardLogic, EveryHintIsAnAllowedPlay)
{
    // The fixed seed makes a failure repeatable with the same standard library. The standard does
    // not fix how std::shuffle uses the generator, so another library may deal other hands.
    std::mt19937 random(152);
    std::vector<int> deck(54);
    std::iota(deck.begin(), deck.end(), 1);
    // Each type number is paired with the card counts tried for it, such as 4 or 7 cards for type
    // 4 and runs of 5 to 12 cards for type 5.
    const std::pair<int, std::vector<int>> shapes[] = {
        { 1, { 1 } }, { 2, { 2 } }, { 3, { 5 } }, { 4, { 4, 7 } }, { 5, { 5, 6, 7, 8, 9, 10, 11, 12 } },
        { 6, { 4, 6, 8, 10, 12, 14, 16 } }, { 7, { 10, 15 } }, { 9, { 3 } },
    };
    int offered = 0;
    for (int deal = 0; deal < 400; ++deal)
    {
        std::shuffle(deck.begin(), deck.end(), random);
        std::string hand;
        const int size = 1 + (int)(random() % 16);
        for (int i = 0; i < size; ++i)
            hand += (i ? "/" : "") + std::to_string(deck[(size_t)i]);
        const std::string h = H(hand);
        for (bool twoSeat : { false, true })
            for (const auto& [type, counts] : shapes)
                for (int count : counts)
                {
                    // The key is drawn from 3 to 19 without checking that such a play could exist,
                    // so the hint also has to cope with ranks like 15 that RankOf gives for no
                    // card in its table.
                    const ShedLastPlay last{ count, type, 3 + (int)(random() % 17) };
                    const std::string play = Utf8(ShedCardLogic::FindBeatingPlay(T(h), last, twoSeat));
                    // Both forms of "nothing to offer" are skipped: the empty string and a
                    // histogram of zeros.
                    if (play.empty() || play == std::string(20, '0'))
                        continue;
                    ++offered;
                    EXPECT_TRUE(ShedCardLogic::IsPlayAllowed(T(play), Describe(play, twoSeat), last, T(h), twoSeat))
                        << hand << " type " << type << " count " << count << " key " << last.keyRank << " -> " << play;
                    // Subtraction returns an empty string when a card is missing, so a result of
                    // length twenty proves that the hand holds every offered card.
                    EXPECT_EQ(Utf8(ShedCardLogic::CombineHistograms(T(h), T(play), true)).size(), 20u) << "offered cards not in hand";
                }
    }
    // Keeps the test from passing without having checked anything. The loops ask 400 * 2 * 23 =
    // 18400 times, and more than 1000 of those must yield a hint.
    EXPECT_GT(offered, 1000);
}

}
