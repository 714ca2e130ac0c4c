// Card game 2 on the host: the packs' ranks and points, the beat rule, bonus groups and what
// they pay, the round's team score, the deal, what a tampered client's records change (nothing),
// tricks and partners' hands, and whole hands of bots.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/CardGame2/CardGame2Table.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace card_game2_table_tests
{
    using namespace cardgame2host;
    using tablehost::Outbox;
    using tablehost::Verdict;

    // A card's code from its pack (0..2), suit (0 diamonds .. 3 spades) and rank (3..14, 16).
    int Code(int pack, int suit, int rank)
    {
        // Within a suit the ace takes place 0, the two place 1, and ranks 3 to 13 follow at rank -
        // 1, so Code(1, 0, 14) is 54 + 0 + 0 + 1 = 55 and Code(0, 0, 13) is 13. A rank of 15 must
        // not be passed: it gives place 14 and lands in the next suit.
        const int place = rank == 14 ? 0 : rank == 16 ? 1 : rank - 1;
        return pack * 54 + suit * 13 + place + 1;
    }
    // The jokers follow the pack's 52 suited cards: 53 and 54 in pack 0, 161 and 162 in pack 2.
    int SmallJoker(int pack) { return pack * 54 + 53; }
    int BigJoker(int pack) { return pack * 54 + 54; }

    // The default pack dealt with each seat's first cards as given, the rest in code order.
    std::vector<int> Pack(const std::vector<std::vector<int>>& firstCards, bool optionA = false)
    {
        const size_t perSeat = optionA ? 40 : 39;
        // The named cards of every seat are gathered before any hand is filled; otherwise seat 1's
        // filler could take a card that is named for a later seat.
        std::set<int> used;
        for (const std::vector<int>& seat : firstCards)
            used.insert(seat.begin(), seat.end());
        std::vector<int> rest;
        for (int code : PackCodes(optionA))
            if (used.count(code) == 0)
                rest.push_back(code);
        std::vector<int> pack;
        // One index runs through the filler for all four hands, so no filler card is dealt twice.
        size_t next = 0;
        for (size_t s = 0; s < 4; ++s)
        {
            // A seat past the end of firstCards starts empty and is made up of filler alone. A
            // list longer than perSeat is not cut, and would shift the blocks of the seats after
            // it, as DealCards splits the codes by hand size.
            std::vector<int> hand = s < firstCards.size() ? firstCards[s] : std::vector<int>();
            while (hand.size() < perSeat)
                hand.push_back(rest[next++]);
            pack.insert(pack.end(), hand.begin(), hand.end());
        }
        // What is left over becomes the bottom: 160 - 4 x 39 = 4 cards, or 162 - 4 x 40 = 2 with
        // the option.
        pack.insert(pack.end(), rest.begin() + (long)next, rest.end());
        return pack;
    }

    // FullStateFor and the Write functions give raw bytes, while Judge and the outbox bodies carry
    // text; everything that is sent or compared with a body goes through here.
    std::string Text(const std::string& bytes) { return shedhost::EncodeRecordText(bytes); }

    // The seat's own last state with its play written in, as a client sends it.
    std::string Returned(const CardGame2Table& t, int viewer, int hand, const std::vector<int>& codes)
    {
        // The viewer's own filtered state is the base, so cards hidden from that seat stay zero
        // entries in what it sends back.
        std::string bytes;
        EXPECT_TRUE(shedhost::DecodeRecordText(Text(t.FullStateFor(viewer)), &bytes));
        StateRecord s;
        CardTable c;
        EXPECT_TRUE(ReadFullState(bytes, &s, &c));
        // The old play is wiped first, so that only the fields set below differ from zero. With no
        // codes the record keeps a count and rank of 0, which is how a pass is sent.
        s.currentPlay = PlayRecord{};
        s.currentPlay.seat = hand;
        s.currentPlay.cardCount = (int32_t)codes.size();
        // The rank is looked up in the host's table, not in the viewer's, so a play of cards the
        // viewer cannot see still carries a true rank. Entries are indexed by code - 1, and only
        // the first card's rank is used.
        s.currentPlay.rank = codes.empty() ? 0 : t.Cards().entries[codes[0] - 1].rank;
        s.currentPlay.countByte = (uint8_t)codes.size();
        EXPECT_TRUE(WriteCardText(codes, s.currentPlay.cardText));
        s.currentPlay.textCapacity = 48;
        return Text(WriteFullState(s, c));
    }

    struct Sent
    {
        // A refused message leaves applied false and fills out from Refuse; an accepted one fills
        // it from Apply. A test that looks only at out must check the verdict as well.
        tablehost::Judgement judgement;
        bool applied = false;
        Outbox out;
    };
    // The same two steps in the same order as for a client's message: Judge turns the body into a
    // move without touching the table, and only a kMove verdict reaches Apply.
    Sent Send(CardGame2Table& t, int seat, const std::string& body)
    {
        Sent s;
        s.judgement = t.Judge(seat, kTableMessageCode, body);
        if (s.judgement.verdict == Verdict::kMove)
            s.applied = t.Apply(seat, s.judgement.move, s.out);
        else
            t.Refuse(seat, s.judgement, s.out);
        return s;
    }

    // The unfiltered state and card table as bytes, for comparing before with after. It reads
    // State() and Cards() only, so a change confined to m_Passes or m_TrickPoints would not show
    // in it.
    std::string Everything(const CardGame2Table& t) { return WriteFullState(t.State(), t.Cards()); }

    // [SECTION] Cards
    TEST(CardGame2CardsTest, CodesGiveTheirRanksAndPoints)
    {
        struct Case
        {
            int code, rank, points;
        };
        const Case cases[] = {
            {1, 14, 0},    // the ace of diamonds
            {2, 16, 0},    // its two
            {3, 3, 0},     {5, 5, 5}, {10, 10, 10}, {11, 11, 0}, {13, 13, 10},
            {14, 14, 0},   // the clubs' ace
            {53, 18, 0},   {54, 19, 0},
            {55, 14, 0},   // the second pack begins
            {108, 19, 0},  {161, 18, 0}, {162, 19, 0},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(RankOf(c.code), c.rank) << c.code;
            EXPECT_EQ(PointsOf(RankOf(c.code)), c.points) << c.code;
        }
        for (bool optionA : {false, true})
        {
            // Each suit is worth 5 + 10 + 10 = 25, so three packs of four suits hold 300. The two
            // cards left out of the smaller pack are jokers worth nothing, so the total is the
            // same for both variants.
            int points = 0;
            for (int code : PackCodes(optionA))
                points += PointsOf(RankOf(code));
            EXPECT_EQ(300, points);
            EXPECT_EQ(optionA ? 162u : 160u, PackCodes(optionA).size());
        }
    }

    TEST(CardGame2CardsTest, PlaysBeatByCountAndRankAndBombsBeatSmallerPlays)
    {
        // A Play is a count and then a rank. A toBeat with a count of 0 stands for the lead.
        struct Case
        {
            Play play, toBeat;
            bool beats;
        };
        // From four cards up the count is compared before the rank, so five 3s beat four 16s but
        // not the other way round. Below four the counts must match, and only then does the higher
        // rank win; an equal rank loses.
        const Case cases[] = {
            {{1, 3}, {0, 0}, true},     // anything leads
            {{3, 5}, {0, 0}, true},
            {{1, 10}, {1, 9}, true},
            {{1, 9}, {1, 9}, false},
            {{2, 10}, {1, 9}, false},   // a pair on a single
            {{2, 10}, {2, 9}, true},
            {{3, 10}, {2, 9}, false},
            {{2, 19}, {2, 18}, true},   // the big jokers over the small
            {{4, 3}, {3, 16}, true},    // a bomb over any play of fewer than four
            {{4, 3}, {1, 19}, true},
            {{4, 3}, {4, 4}, false},
            {{4, 5}, {4, 4}, true},
            {{5, 3}, {4, 16}, true},    // more cards, a bigger bomb
            {{4, 16}, {5, 3}, false},
            {{3, 16}, {4, 3}, false},
            {{0, 0}, {0, 0}, false},    // no cards is no play
        };
        for (const Case& c : cases)
            EXPECT_EQ(Beats(c.play, c.toBeat), c.beats) << c.play.count << "x" << c.play.rank << " on " << c.toBeat.count << "x" << c.toBeat.rank;
    }

    TEST(CardGame2CardsTest, BonusGroupsAreSevenOfARankOrThreeJokersOfAKindOrFourInAll)
    {
        // The hands repeat one code, which no deal could do. That is enough here because
        // RankCounts turns codes into a count for each rank and does not ask whether they are
        // distinct.
        auto of = [](int n, int code0) {
            std::vector<int> codes;
            for (int k = 0; k < n; ++k)
                codes.push_back(code0);
            return codes;
        };
        auto join = [](std::vector<int> a, const std::vector<int>& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        struct Case
        {
            std::vector<int> codes;
            int groups;
        };
        // Seven is a threshold and not a divisor: twelve 16s are still one group. The jokers give
        // one group at most in these cases, so three small and three big together pay once, while
        // a joker group and a rank group add up to 2.
        const Case cases[] = {
            {of(7, Code(0, 0, 9)), 1},
            {of(6, Code(0, 0, 9)), 0},
            {join(of(8, Code(0, 0, 9)), of(7, Code(0, 1, 4))), 2},
            {of(12, Code(0, 0, 16)), 1},
            {of(3, SmallJoker(0)), 1},
            {join(of(2, SmallJoker(0)), of(1, BigJoker(0))), 0},
            {join(of(2, SmallJoker(0)), of(2, BigJoker(0))), 1},  // one column of four
            {join(of(3, SmallJoker(0)), of(3, BigJoker(0))), 1},
            {join(of(7, Code(0, 0, 5)), of(3, BigJoker(0))), 2},
        };
        for (const Case& c : cases)
            EXPECT_EQ(BonusGroups(RankCounts(c.codes)), c.groups) << c.codes.size() << " cards";
    }

    TEST(CardGame2CardsTest, TheSideWithMorePointsWinsAUnitPerTenOverHalfDoubledWhenItWentOutFirstAndSecond)
    {
        struct Case
        {
            // Points are by seat, but finish lists seat numbers in the order they went out, with 0
            // for places not yet filled: {4, 2, 0, 0} means seat 4 was first out and seat 2
            // second.
            int32_t points[4];
            int32_t finish[4];
            int32_t result[4];
        };
        // 205 points are 55 over 150, and the division drops the remainder, giving 5 units. Seats
        // 1 and 3 out first and second make it 10. 300 points are 150 over, so 15, or 30 when
        // doubled. 159 gives 9 / 10 = 0.
        const Case cases[] = {
            {{100, 50, 105, 45}, {1, 2, 0, 0}, {5, 5 * -1, 5, -5}},        // 205 to 95
            {{100, 50, 105, 45}, {1, 3, 0, 0}, {10, -10, 10, -10}},        // seats 1 and 3 out first and second
            {{100, 50, 105, 45}, {2, 4, 0, 0}, {5, -5, 5, -5}},            // the other side went out: no doubling
            {{80, 70, 70, 80}, {1, 3, 0, 0}, {0, 0, 0, 0}},                // 150 each
            {{0, 155, 0, 0}, {2, 4, 0, 0}, {0, 0, 0, 0}},                  // more, but not ten past half
            {{0, 200, 0, 100}, {4, 2, 0, 0}, {-30, 30, -30, 30}},          // 300 to 0, doubled
            {{0, 159, 0, 0}, {2, 1, 4, 0}, {0, 0, 0, 0}},
            {{0, 0, 300, 0}, {3, 2, 1, 0}, {15, -15, 15, -15}},
        };
        for (const Case& c : cases)
        {
            int32_t result[4] = {};
            RoundResults(c.points, c.finish, result);
            for (int s = 0; s < 4; ++s)
                EXPECT_EQ(result[s], c.result[s]) << "seat " << s + 1 << " with " << c.points[0] + c.points[2] << " to "
                                                  << c.points[1] + c.points[3];
        }
    }

    TEST(CardGame2TableTest, ARoomsFirstOptionDigitDealsEveryCardAndOnlyFourSeatsSuit)
    {
        struct Case
        {
            const char* optionText;
            bool optionA;
        };
        // Only the first character counts, and it must be a digit other than 0: "0100" is off
        // despite its second digit, and "x000" is off because x is no digit.
        const Case cases[] = {{"", false}, {"0000", false}, {"1000", true}, {"9", true}, {"0100", false}, {"x000", false}};
        for (const Case& c : cases)
        {
            tablehost::TableGame game;
            game.seats = 4;
            game.optionText = c.optionText;
            // The factory hands back the TableRules interface, so the cast below is needed to
            // reach OptionA. It holds as long as the factory makes a CardGame2Table.
            const auto rules = MakeCardGame2Table(game);
            EXPECT_EQ(c.optionA, static_cast<const CardGame2Table&>(*rules).OptionA()) << c.optionText;
        }
        tablehost::TableGame three;
        three.seats = 3;
        std::string why;
        EXPECT_FALSE(CardGame2Suits(three, &why));
        EXPECT_FALSE(why.empty());
    }

    // [SECTION] The deal
    TEST(CardGame2TableTest, ADealGivesEachSeatItsHandAndTheBottomAndEachSeatSeesOnlyItsOwn)
    {
        for (bool optionA : {false, true})
        {
            CardGame2Table t(optionA);
            tablehost::DealRandom random(5);
            Outbox out;
            t.Deal(random, out);
            const int perSeat = optionA ? 40 : 39, bottom = optionA ? 2 : 4;
            // Held cards of all seats go into one set, so its size equals 4 x perSeat only if no
            // card was dealt to two hands.
            std::set<int> all;
            for (int s = 1; s <= 4; ++s)
            {
                EXPECT_EQ((int)t.Held(s).size(), perSeat);
                EXPECT_EQ(t.State().cardsLeft[s - 1], perSeat);
                const std::vector<int> held = t.Held(s);
                all.insert(held.begin(), held.end());
            }
            int bottoms = 0;
            // The code must be tested along with the location, because a card that is not in play
            // has a zero entry.
            for (const CardEntry& e : t.Cards().entries)
                bottoms += e.cardCode != 0 && e.location == kBottom;
            EXPECT_EQ(bottom, bottoms);
            EXPECT_EQ((size_t)(4 * perSeat), all.size());
            // The last pack's two jokers sit out unless every card plays.
            EXPECT_EQ(optionA ? 161 : 0, t.Cards().entries[160].cardCode);
            EXPECT_EQ(optionA ? 162 : 0, t.Cards().entries[161].cardCode);
            EXPECT_EQ(kBonusPhase, t.State().phase);
            // One full state goes to each seat. The bodies differ by viewer, so each one is
            // decoded and checked against the seat it is addressed to.
            ASSERT_EQ(4u, out.size());
            for (const tablehost::Outgoing& o : out)
            {
                std::string bytes;
                StateRecord s;
                CardTable c;
                ASSERT_TRUE(shedhost::DecodeRecordText(o.body, &bytes) && ReadFullState(bytes, &s, &c));
                for (const CardEntry& e : c.entries)
                {
                    // A zero code marks a card the seat may not see. Straight after the deal
                    // nothing is played and no hand lies open, so each entry that remains must be
                    // the viewer's own.
                    if (e.cardCode == 0)
                        continue;
                    EXPECT_EQ(o.seat, e.ownerSeat) << "seat " << o.seat << " sees code " << e.cardCode;
                    EXPECT_NE(kBottom, e.location);
                }
                EXPECT_EQ(s.turnSeat, t.TurnHand());
            }
        }
    }

    TEST(CardGame2TableTest, BonusGroupsAreCountedAtTheDealAndTheirRowsPayNineAndTakeThree)
    {
        // Three packs by three suits make nine cards of one rank, over the seven needed but still
        // a single group.
        std::vector<int> nines;
        for (int pack = 0; pack < 3; ++pack)
            for (int suit = 0; suit < 3; ++suit)
                nines.push_back(Code(pack, suit, 9));  // 9 nines to seat 3
        CardGame2Table t(false);
        Outbox out;
        t.DealCards(Pack({{}, {}, nines}), 1, out);
        const int32_t counts[4] = {0, 0, 1, 0};
        // Seat 3 has one group and the others none, so its net is 3 x (3 x 1 - 0) = 9 and each
        // other seat's is 3 x (0 - 1) = -3. The row adds up to 0.
        const int32_t row[4] = {-3, -3, 9, -3};
        for (int s = 0; s < 4; ++s)
        {
            ASSERT_EQ(counts[s], t.State().bonusCounts[s]) << "seat " << s + 1;
            // scoreRows is flat, four entries to a row: row 2 belongs to seat 3, and s picks the
            // seat that gains or pays in it.
            EXPECT_EQ(row[s], t.State().scoreRows[2 * 4 + s]);
            EXPECT_EQ(0, t.State().scoreRows[0 * 4 + s]);  // no group, no row
            EXPECT_EQ(row[s], t.NetBonus(s + 1));
        }
        int rows = 0, net = 0;
        for (int v : t.State().scoreRows)
            rows += v;
        for (int s = 1; s <= 4; ++s)
            net += t.NetBonus(s);
        EXPECT_EQ(0, rows);
        EXPECT_EQ(0, net);
    }

    // [SECTION] Refusals
    class CardGame2PlayTest : public ::testing::Test
    {
    protected:
        // GoogleTest builds a new fixture for each test, so each one starts from this same deal
        // with seat 1 on the lead.
        void SetUp() override
        {
            // Seat 1 leads; it holds a single 4, a pair of 6s, three 8s, a 10; seat 2 a pair of
            // queens and a single king; seat 3 (seat 1's partner) a pair of aces.
            const std::vector<int> one = {Code(0, 0, 4), Code(0, 0, 6), Code(0, 1, 6), Code(0, 0, 8), Code(0, 1, 8), Code(0, 2, 8),
                                          Code(0, 0, 10)};
            // The diamond 3 is there as a card that cannot beat seat 1's 4. These lists name only
            // the cards the tests rely on; Pack fills each hand up to 39.
            const std::vector<int> two = {Code(0, 0, 12), Code(0, 1, 12), Code(0, 0, 13), Code(0, 0, 3)};
            const std::vector<int> three = {Code(0, 0, 14), Code(0, 1, 14)};
            Outbox out;
            t.DealCards(Pack({one, two, three}), 1, out);
        }
        CardGame2Table t{false};
    };

    TEST_F(CardGame2PlayTest, ATamperedClientsRecordsAreRefusedToItAloneAndChangeNothing)
    {
        // A single 4 from seat 1 stands; seat 2 is to play.
        ASSERT_TRUE(Send(t, 1, Returned(t, 1, 1, {Code(0, 0, 4)})).applied);
        ASSERT_EQ(2, t.TurnSeat());
        // The king would be a legal play on the 4, so the altered count is the only thing wrong:
        // the card text still names one card while cardCount says two.
        auto withCount = [&](int count) {
            std::string bytes;
            shedhost::DecodeRecordText(Returned(t, 2, 2, {Code(0, 0, 13)}), &bytes);
            StateRecord s;
            CardTable c;
            ReadFullState(bytes, &s, &c);
            s.currentPlay.cardCount = count;
            return Text(WriteFullState(s, c));
        };
        // As above, with a true card and a false rank, which shows that the rank in the record is
        // checked against the card and not believed.
        auto withRank = [&](int rank) {
            std::string bytes;
            shedhost::DecodeRecordText(Returned(t, 2, 2, {Code(0, 0, 13)}), &bytes);
            StateRecord s;
            CardTable c;
            ReadFullState(bytes, &s, &c);
            s.currentPlay.rank = rank;
            return Text(WriteFullState(s, c));
        };
        // An ActionRecord is built as seat, action, value.
        ActionRecord badAction{2, 7, 1};
        // Names seat 3 but is sent by seat 2 below; the seat in a record has to be the sender's.
        ActionRecord otherSeat{3, 1, 3};
        ActionRecord unanswered{2, 3, 1};  // an answer to no request
        CallRecord noValue;
        noValue.kind = 1;
        noValue.seat = 2;
        CallRecord pastTable;
        pastTable.kind = 2;
        pastTable.seat = 2;
        pastTable.value = 19;
        AutoPlayRecord otherAuto{10, 1, 1, 2};
        struct Case
        {
            const char* what;
            int seat;
            std::string body;
        };
        // These bodies are built once, while the single 4 stands and seat 2 is to play. They stay
        // valid for the whole loop only because no refusal moves the table on.
        const Case cases[] = {
            {"a play out of turn", 3, Returned(t, 3, 3, {Code(0, 0, 14)})},
            {"a play for another hand", 2, Returned(t, 2, 3, {Code(0, 0, 14)})},
            {"a pair on a single", 2, Returned(t, 2, 2, {Code(0, 0, 12), Code(0, 1, 12)})},
            {"a single that does not beat", 2, Returned(t, 2, 2, {Code(0, 0, 3)})},
            {"cards not held", 2, Returned(t, 2, 2, {Code(0, 0, 14)})},
            {"a card twice", 2, Returned(t, 2, 2, {Code(0, 0, 12), Code(0, 0, 12)})},
            {"two ranks", 2, Returned(t, 2, 2, {Code(0, 0, 12), Code(0, 0, 13)})},
            {"a count that does not match", 2, withCount(2)},
            {"a rank that does not match", 2, withRank(19)},
            {"no such action", 2, Text(WriteAction(badAction))},
            {"an action for another seat", 2, Text(WriteAction(otherSeat))},
            {"an answer to nothing", 2, Text(WriteAction(unanswered))},
            {"a call of no value", 2, Text(WriteCall(noValue))},
            {"a call past its table", 2, Text(WriteCall(pastTable))},
            {"another seat's auto-play", 2, Text(WriteAutoPlay(otherAuto))},
            {"a 5-byte record", 2, Text(std::string(5, '\1'))},
            {"a bare state", 2, Text(WriteState(t.State()))},
            {"a bare card table", 2, Text(WriteCardTable(t.Cards()))},
            {"an empty text", 2, ""},
            {"no Base64", 2, "not*base64"},
        };
        // Taken once before the loop, so a change made by any case would also show in the cases
        // after it.
        const std::string before = Everything(t);
        for (const Case& c : cases)
        {
            const Sent s = Send(t, c.seat, c.body);
            EXPECT_EQ(Verdict::kRefused, s.judgement.verdict) << c.what;
            EXPECT_FALSE(s.judgement.notice.empty()) << c.what;
            EXPECT_EQ(before, Everything(t)) << c.what << " changed the table";
            // This has to be an ASSERT: the lines below index out[0], the sender's state, and
            // out[1], the notice, and would read past the end of a shorter outbox.
            ASSERT_EQ(2u, s.out.size()) << c.what;
            EXPECT_EQ(c.seat, s.out[0].seat) << c.what;
            EXPECT_EQ(Text(t.FullStateFor(c.seat)), s.out[0].body) << c.what;
            EXPECT_TRUE(s.out[1].plainId) << c.what;
            EXPECT_EQ(c.seat, s.out[1].seat) << c.what;
        }
        // A refused move is refused by Apply too.
        Outbox none;
        // The move is built by hand and skips Judge: values are the hand's seat and then the
        // codes, here an ace that seat 3 holds. Apply makes its own check, returns false and
        // queues nothing.
        EXPECT_FALSE(t.Apply(2, {kPlayMove, {2, Code(0, 0, 14)}}, none));
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(before, Everything(t));
    }

    TEST_F(CardGame2PlayTest, APassOnTheLeadIsRefusedAndAReturnedStateIsReadForItsPlayAlone)
    {
        // The refusal leaves the turn with seat 1, so the play tested next is still its lead.
        EXPECT_EQ(Verdict::kRefused, Send(t, 1, Returned(t, 1, 1, {})).judgement.verdict);
        // Seat 1's returned state rewrites the other hands, the card table and the scores.
        std::string bytes;
        shedhost::DecodeRecordText(Returned(t, 1, 1, {Code(0, 0, 6), Code(0, 1, 6)}), &bytes);
        StateRecord s;
        CardTable c;
        ReadFullState(bytes, &s, &c);
        for (CardEntry& e : c.entries)
            if (e.cardCode == 0)
                continue;
            else
                e.ownerSeat = 1;
        c.entries[Code(0, 0, 14) - 1] = CardEntry{Code(0, 0, 14), 0, 14, 1, kInHand};  // seat 3's ace, claimed
        for (int i = 0; i < 4; ++i)
        {
            s.pointsTaken[i] = 999;
            s.cardsLeft[i] = 1;
            s.seatResult[i] = 50;
            s.bonusCounts[i] = 4;
            s.handShown[i] = 1;
            s.handControl[i] = 1;
        }
        s.scoreRows[0] = 1000;
        s.turnSeat = 1;
        s.lastPlay.cardCount = 0;
        // A second table with the same deal gets the same pair in an unaltered record. If the two
        // tables are equal afterwards, nothing but the play was taken from the rewritten state.
        CardGame2Table honest{false};
        Outbox out;
        honest.DealCards(Pack({{Code(0, 0, 4), Code(0, 0, 6), Code(0, 1, 6), Code(0, 0, 8), Code(0, 1, 8), Code(0, 2, 8), Code(0, 0, 10)},
                               {Code(0, 0, 12), Code(0, 1, 12), Code(0, 0, 13), Code(0, 0, 3)}, {Code(0, 0, 14), Code(0, 1, 14)}}),
                         1, out);
        ASSERT_TRUE(Send(t, 1, Text(WriteFullState(s, c))).applied);
        ASSERT_TRUE(Send(honest, 1, Returned(honest, 1, 1, {Code(0, 0, 6), Code(0, 1, 6)})).applied);
        EXPECT_EQ(Everything(honest), Everything(t));
        // 39 - 2 = 37, and not the 1 that the sent state claimed for each seat.
        EXPECT_EQ(37, t.State().cardsLeft[0]);
        EXPECT_EQ(0, t.State().pointsTaken[0]);
        // The ace the state claimed is still seat 3's and no play of it is taken from seat 1.
        EXPECT_EQ(3, t.Cards().entries[Code(0, 0, 14) - 1].ownerSeat);
    }

    TEST_F(CardGame2PlayTest, ATrickOfPassesGoesToItsWinnerWithItsPointsAndTheWinnerLeads)
    {
        ASSERT_TRUE(Send(t, 1, Returned(t, 1, 1, {Code(0, 0, 10)})).applied);  // 10 points
        ASSERT_TRUE(Send(t, 2, Returned(t, 2, 2, {Code(0, 0, 13)})).applied);  // 10 more
        // Seat 3 passes over seat 2's king, seat 4 passes, seat 1 passes: seat 2's trick.
        for (int seat : {3, 4, 1})
        {
            // The turn passes in seat order from 3 to 4 and round to 1. The third pass is the one
            // that closes the trick, since all the other hands have then passed.
            ASSERT_EQ(seat, t.TurnSeat());
            const Sent s = Send(t, seat, Returned(t, seat, seat, {}));
            ASSERT_TRUE(s.applied) << s.judgement.reason;
            EXPECT_EQ(4u, s.out.size());
        }
        // The 10 and the king, 10 points each, both go to seat 2, although seat 1 played the first
        // of them.
        EXPECT_EQ(20, t.State().pointsTaken[1]);
        EXPECT_EQ(2, t.TurnSeat());
        // A count of 0 in lastPlay is what makes the next play a lead.
        EXPECT_EQ(0, t.State().lastPlay.cardCount);
        for (uint8_t b : t.State().seatPlayTexts)
            ASSERT_EQ(0, b);
        // Played cards are seen by every seat; the latest play of a seat lies at 10.
        const std::string bytes3 = t.FullStateFor(3);
        // Read as seat 3, which held neither card: the king is visible because it was played.
        StateRecord s;
        CardTable c;
        ASSERT_TRUE(ReadFullState(bytes3, &s, &c));
        EXPECT_EQ(Code(0, 0, 13), c.entries[Code(0, 0, 13) - 1].cardCode);
        EXPECT_EQ(kPlayedLast, c.entries[Code(0, 0, 13) - 1].location);
        // Seat 2 leads again: its queens; the 4-card bomb rule lets no single through.
        ASSERT_TRUE(Send(t, 2, Returned(t, 2, 2, {Code(0, 0, 12), Code(0, 1, 12)})).applied);
        // A pair is accepted after a trick of singles because closing the trick left no count to
        // match.
        EXPECT_EQ(2, t.State().lastPlay.cardCount);
        EXPECT_EQ(12, t.State().lastPlay.rank);
    }

    TEST_F(CardGame2PlayTest, SeatActionsAndCallsAreRelayedAndSetTheMarksButChangeNoCards)
    {
        // Kept to show at the end that none of the calls and actions moved a card of seat 1.
        const std::vector<int> held = t.Held(1);
        // Seat 2 calls while seat 1 is on the lead, so a call does not wait for the turn.
        CallRecord call;
        call.kind = 1;
        call.seat = 2;
        call.value = 10;
        call.isTen = true;
        Sent s = Send(t, 2, Text(WriteCall(call)));
        ASSERT_TRUE(s.applied);
        ASSERT_EQ(4u, s.out.size());
        // The relayed body is the sender's record, byte for byte.
        EXPECT_EQ(Text(WriteCall(call)), s.out[3].body);
        EXPECT_EQ(10, t.State().call.value);
        // Seat 1 asks (action 1), its partner answers yes (action 3, value 1).
        s = Send(t, 1, Text(WriteAction({1, 1, 3})));
        ASSERT_TRUE(s.applied);
        // The value asked for, 3, is kept at the asker's index until the partner answers. An
        // answer with no such request open is refused, as the refusal cases show.
        EXPECT_EQ(3, t.State().seatMarksA[0]);
        s = Send(t, 3, Text(WriteAction({3, 3, 1})));
        ASSERT_TRUE(s.applied);
        // One answer changes both seats' marks: 1 at the seat that answered, 2 at the seat that
        // asked, and the asker's open request goes back to 0.
        EXPECT_EQ(1, t.State().seatMarksC[2]);
        EXPECT_EQ(2, t.State().seatMarksC[0]);
        EXPECT_EQ(0, t.State().seatMarksA[0]);
        // Seat 1 opens its partner's hand (action 5, value 2): seat 3's cards are seen by all.
        s = Send(t, 1, Text(WriteAction({1, 5, 2})));
        ASSERT_TRUE(s.applied);
        EXPECT_EQ(1, t.State().handShown[2]);
        // Four relayed records and four states. The states are needed because opening a hand
        // changes what the other seats may see; the call above sent only four messages.
        EXPECT_EQ(8u, s.out.size());  // the record, then every seat's state
        StateRecord st;
        CardTable c;
        // Seat 4 is an opponent, so seeing seat 3's ace here shows the hand is open to more than
        // its partner.
        ASSERT_TRUE(ReadFullState(t.FullStateFor(4), &st, &c));
        EXPECT_EQ(Code(0, 0, 14), c.entries[Code(0, 0, 14) - 1].cardCode);
        // A second opening while one lies open is refused.
        EXPECT_EQ(Verdict::kRefused, Send(t, 3, Text(WriteAction({3, 5, 1}))).judgement.verdict);
        EXPECT_EQ(held, t.Held(1));
    }

    TEST(CardGame2TableTest, SettlementIsTheRoundsUnitsAndTheBonusNetAndPaysNothingBeforeTheEnd)
    {
        CardGame2Table t(false);
        tablehost::DealRandom random(3);
        Outbox out;
        t.Deal(random, out);
        // Bonus groups are counted at the deal, but Settle gives zeros until the hand is over, so
        // they are not paid early.
        for (int64_t u : t.Settle())
            EXPECT_EQ(0, u);
    }

    // [SECTION] Whole hands
    TEST(CardGame2TableTest, WholeHandsOfBotsEndWithEveryPointTakenAndZeroSumScores)
    {
        // Counted over all ten deals, since a single deal need not reach a hand played by its
        // partner.
        int partnerTurns = 0;
        for (bool optionA : {false, true})
            for (uint64_t seed : {1u, 2u, 9u, 40u, 77u})
            {
                SCOPED_TRACE("seed " + std::to_string(seed) + (optionA ? " option A" : ""));
                CardGame2Table t(optionA);
                tablehost::DealRandom random(seed);
                Outbox out;
                t.Deal(random, out);
                int moves = 0;
                while (!t.HandOver())
                {
                    // A bound on the moves, so that a hand that never ends fails the test and does
                    // not hang it.
                    ASSERT_LT(moves++, 3000);
                    const int seat = t.TurnSeat();
                    ASSERT_GE(seat, 1);
                    // The hand to play and the seat that acts for it are kept apart: they differ
                    // once a seat has gone out and plays its partner's cards.
                    const int hand = t.TurnHand();
                    ASSERT_TRUE(t.State().cardsLeft[hand - 1] > 0);
                    if (seat != hand)
                    {
                        // Played by its partner: the partner is out and the hand lies open.
                        ++partnerTurns;
                        EXPECT_EQ(PartnerOf(hand), seat);
                        EXPECT_EQ(1, t.State().handShown[hand - 1]);
                    }
                    const tablehost::TableMove bot = t.BotMove(seat);
                    // The bot's move is one its seat's client could send, and no other seat's.
                    const std::vector<int> codes(bot.values.begin() + 1, bot.values.end());
                    // The body is built from the acting seat's view but names the hand being
                    // played. Judge is const, so both calls to it leave the table as it was for
                    // the Apply below.
                    const tablehost::Judgement j = t.Judge(seat, kTableMessageCode, Returned(t, seat, hand, codes));
                    ASSERT_EQ(Verdict::kMove, j.verdict) << j.reason;
                    EXPECT_EQ(bot.values, j.move.values);
                    // seat % 4 + 1 is the next seat round the table, with 4 going to 1. It sends
                    // the same hand and codes and must be refused.
                    EXPECT_EQ(Verdict::kRefused, t.Judge(seat % 4 + 1, kTableMessageCode, Returned(t, seat % 4 + 1, hand, codes)).verdict);
                    out.clear();
                    ASSERT_TRUE(t.Apply(seat, bot, out));
                }
                int points = 0;
                for (int p : t.State().pointsTaken)
                    points += p;
                // Holds only if the bottom cards' points and those still in hands are given out at
                // the end as well as the tricks'.
                EXPECT_EQ(300, points);
                const std::vector<int64_t> units = t.Settle();
                int64_t sum = 0;
                for (int s = 1; s <= 4; ++s)
                {
                    sum += units[(size_t)s - 1];
                    EXPECT_EQ(units[(size_t)s - 1], t.State().seatResult[s - 1] + t.NetBonus(s));
                }
                // Both parts balance on their own: the units are won from the opposing side, and
                // each bonus row adds up to 0.
                EXPECT_EQ(0, sum);
                EXPECT_TRUE(t.State().options.roundEnded);
                // The first entry is a seat number from 1, so it needs the - 1 to index cardsLeft.
                const int first = t.State().finishOrder[0];
                EXPECT_EQ(0, t.State().cardsLeft[first - 1]);
                out.clear();
                t.EndHand({}, 10, out);
                // out was cleared just before, so these are EndHand's own messages, one for each
                // seat.
                EXPECT_EQ(4u, out.size());
                EXPECT_EQ(kResultPhase, t.State().phase);
                // The round's end shows every hand and the bottom to every seat.
                StateRecord s;
                CardTable c;
                ASSERT_TRUE(ReadFullState(t.FullStateFor(2), &s, &c));
                int bottoms = 0;
                // During play the bottom entries reach the seats as zeros, so a code here shows
                // that the round's end has lifted the filter for seat 2.
                for (const CardEntry& e : c.entries)
                    bottoms += e.location == kBottom && e.cardCode != 0;
                EXPECT_EQ(optionA ? 2 : 4, bottoms);
                t.ToWaiting(out);
                EXPECT_FALSE(t.HandOver());
                // Seat 0 means no one is to play, as the table waits for its next deal.
                EXPECT_EQ(0, t.TurnSeat());
            }
        // The checks on partner play sit inside an if and would pass unseen if it were never
        // entered; this makes sure it was.
        EXPECT_GT(partnerTurns, 0) << "no hand was played by the partner of a seat gone out";
    }
}
