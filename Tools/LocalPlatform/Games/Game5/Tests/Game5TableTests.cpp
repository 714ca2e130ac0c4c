// Card game 5's table on the host: the deal and the first player, turns and the trick's end,
// whole rounds of bots from fixed seeds settling to zero, the bomb pair difference, the room
// options, automatic play, and tampered records refused with nothing changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Game5/Tests/Game5TestSupport.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace game5_table_tests
{
    using namespace game5host;
    using namespace game5_test;
    using tablehost::Outbox;
    using tablehost::Verdict;

    // All of the table in one string, for comparing before and after. Viewer 0 is not a seat; its
    // card table is the one these tests read for the cards of all seats. Readiness is not part of
    // it: the seat record test sees Ready change while this string stays the same.
    std::string Everything(const Game5Table& t) { return WriteFullState(t.State(), t.CardsFor(0)); }

    TEST(Game5Table, ADealHolds432DistinctIds)
    {
        struct Case
        {
            int seats;
            size_t dealt;
        };
        // With five seats the whole deck goes out: 4 * 86 + 88 = 432. With four and three seats
        // each hand is 86 cards, giving 344 and 258.
        for (const Case c : {Case{5, 432}, Case{4, 344}, Case{3, 258}})
        {
            Game5Table table(c.seats, {});
            // A fixed seed makes the deal the same on every run.
            tablehost::DealRandom random(20270102);
            Outbox out;
            table.Deal(random, out);
            std::set<int32_t> ids;
            size_t dealt = 0;
            for (int s = 1; s <= c.seats; ++s)
            {
                const std::vector<int32_t> held = Held(table, s);
                // Only at a table of five does the first player get two cards more than the
                // others.
                const size_t expected = c.seats == 5 && s == table.State().turnSeat ? 88 : 86;
                EXPECT_EQ(expected, held.size()) << c.seats << " seats, seat " << s;
                EXPECT_EQ(expected, table.State().cardsLeft[(size_t)s - 1]);
                dealt += held.size();
                ids.insert(held.begin(), held.end());
            }
            EXPECT_EQ(c.dealt, dealt);
            // The set drops repeats, so the same total here and in `dealt` means that no id is
            // held twice, by one seat or by two.
            EXPECT_EQ(c.dealt, ids.size());
            EXPECT_GE(*ids.begin(), 1);
            EXPECT_LE(*ids.rbegin(), 432);
            // The full state of the deal, then the first player's turn with the draw, to every seat.
            ASSERT_EQ((size_t)c.seats * 2, out.size());
            std::string bytes;
            ASSERT_TRUE(shedhost::DecodeRecordText(out[0].body, &bytes));
            EXPECT_EQ(kFullStateBytes, bytes.size());
            EXPECT_EQ(kPhaseDealing, (uint8_t)bytes[756]);
            ASSERT_TRUE(shedhost::DecodeRecordText(out.back().body, &bytes));
            EXPECT_EQ(kStateBytes, bytes.size());
            EXPECT_EQ(kPhasePlaying, (uint8_t)bytes[756]);
            // Byte 758 is `drawPending`, set in the record of the first turn.
            EXPECT_EQ(1, (uint8_t)bytes[758]);
        }
    }

    // The card table made for a viewer leaves the rows of other seats' cards with id 0; a row that
    // has an id must belong to the viewer.
    TEST(Game5Table, EachSeatSeesItsOwnCardsOnly)
    {
        Game5Table table(5, {});
        Outbox out;
        table.DealIds(DeckWith({}, 5), kSeatOneDraw, out);
        for (int viewer = 1; viewer <= 5; ++viewer)
            for (const CardRecord& c : table.CardsFor(viewer))
                if (c.id != 0)
                    EXPECT_EQ(viewer, c.owner) << "seat " << viewer << " sees card " << c.id;
    }

    TEST(Game5Table, TheDrawnCardNamesTheFirstPlayer)
    {
        struct Case
        {
            int32_t drawn;
            int seats, first;
        };
        // Rank modulo the seat count, from seat 1: id 3 is rank 5, id 54 rank 19, id 13 rank 15.
        const Case cases[] = {{3, 5, 1}, {3, 4, 2}, {3, 3, 3}, {54, 5, 5}, {54, 3, 2}, {13, 5, 1}, {13, 4, 4}};
        // Worked through for id 54, rank 19: at five seats 19 % 5 = 4, the fifth seat from seat 1,
        // so seat 5; at three seats 19 % 3 = 1, so seat 2.
        for (const Case& c : cases)
        {
            Game5Table table(c.seats, {});
            Outbox out;
            table.DealIds(DeckWith({}, c.seats), c.drawn, out);
            EXPECT_EQ(c.first, table.TurnSeat()) << c.drawn << " of " << c.seats;
            // In spite of its name, `dealCount` holds the id of the drawn card after a deal.
            EXPECT_EQ(c.drawn, table.State().dealCount);
            if (c.seats == 5)
                EXPECT_EQ(88u, Held(table, c.first).size());
        }
    }

    // The entry at place - 1 is what that place wins or loses. Each list sums to zero, which the
    // settlement depends on; with three seats the middle place gets nothing and the steps of one
    // are left out.
    TEST(Game5Table, PlaceUnitsAreSymmetric)
    {
        EXPECT_EQ((std::vector<int>{2, 1, 0, -1, -2}), PlaceUnits(5));
        EXPECT_EQ((std::vector<int>{2, 1, -1, -2}), PlaceUnits(4));
        EXPECT_EQ((std::vector<int>{2, 0, -2}), PlaceUnits(3));
    }

    TEST(Game5Table, RoomOptionsFromTheRuleTextDigits)
    {
        struct Case
        {
            const char* text;
            int jokerRule, optionF, resultMode, optionA;
        };
        // The digits are read by position in a text of thirteen. The last text has only twelve,
        // and all four options stay at zero although one of its digits is set.
        const Case cases[] = {
            {"0000000050000", 0, 2, 0, 0}, {"0000000000010", 0, 0, 1, 0}, {"0000000000100", 0, 0, 3, 0},
            {"0000000000001", 0, 0, 2, 0}, {"0010100700000", 1, 1, 0, 1}, {"000010000000", 0, 0, 0, 0},
        };
        for (const Case& c : cases)
        {
            const RoomOptions o = ReadRoomOptions(c.text);
            EXPECT_EQ(c.jokerRule, o.jokerRule) << c.text;
            EXPECT_EQ(c.optionF, o.optionF) << c.text;
            EXPECT_EQ(c.resultMode, o.resultMode) << c.text;
            EXPECT_EQ(c.optionA, o.optionA) << c.text;
        }
    }

    // Plays every turn with the bot until the round ends; each bot move is one the judge takes as
    // a client would send it.
    void PlayOut(Game5Table& table)
    {
        // An ASSERT that fails here ends only this function; the calling test goes on with its own
        // checks.
        for (int moves = 0; !table.HandOver(); ++moves)
        {
            // A bound on the loop, so that a round that never finishes fails instead of hanging
            // the test.
            ASSERT_LT(moves, 5000) << "the round does not end";
            const int turn = table.TurnSeat();
            ASSERT_GE(turn, 1);
            const tablehost::TableMove move = table.BotMove(turn);
            // The bot's ids are written into a returned state and judged like a client's, so the
            // bot is held to the same rules as a player.
            const tablehost::Judgement j = table.Judge(turn, kTableMessageCode, SentPlay(table.State(), turn, move.values));
            ASSERT_EQ(Verdict::kMove, j.verdict) << j.reason;
            Outbox out;
            ASSERT_TRUE(table.Apply(turn, j.move, out));
            // Each applied move produces exactly one message for each seat.
            ASSERT_EQ((size_t)table.SeatCount(), out.size());
        }
    }

    TEST(Game5Table, WholeRoundsOfBotsSettleToZero)
    {
        for (int seats : {3, 4, 5})
            for (uint64_t seed : {1u, 2u, 263u})
            {
                SCOPED_TRACE(std::to_string(seats) + " seats, seed " + std::to_string(seed));
                // Seed 2 also sets one digit of the room options, so whole rounds are played with
                // and without it.
                Game5Table table(seats, ReadRoomOptions(seed == 2 ? "0000100000000" : ""));
                tablehost::DealRandom random(seed);
                Outbox out;
                table.Deal(random, out);
                PlayOut(table);
                const TableState& s = table.State();
                // The round ends with one seat still holding cards, and that seat is not counted
                // as out.
                EXPECT_EQ(seats - 1, s.outCount);
                // `finishOrder` gives the place of each seat, not the seat at each place. Sorted,
                // it has to be 1 to the number of seats, so that no place is missing or shared.
                std::vector<int> orders(s.finishOrder.begin(), s.finishOrder.begin() + seats);
                std::sort(orders.begin(), orders.end());
                std::vector<int> places(seats);
                std::iota(places.begin(), places.end(), 1);
                EXPECT_EQ(places, orders);
                const std::vector<int64_t> units = table.Settle();
                ASSERT_EQ((size_t)seats, units.size());
                EXPECT_EQ(0, std::accumulate(units.begin(), units.end(), int64_t{0}));
                out.clear();
                table.EndHand({}, 10, out);
                EXPECT_EQ(kPhaseResult, table.State().phase);
                for (int i = 0; i < seats; ++i)
                {
                    // EndHand puts the settled units into the state as the round score, and the
                    // score is made up of two parts, scoreA and scoreD.
                    EXPECT_EQ(units[(size_t)i], table.State().roundScore[(size_t)i]);
                    EXPECT_EQ(units[(size_t)i], table.State().scoreA[(size_t)i] + table.State().scoreD[(size_t)i]);
                    EXPECT_EQ(table.Bombs(i + 1), table.State().countA[(size_t)i]);
                }
                // The last seat keeps its cards; every other has none.
                for (int i = 0; i < seats; ++i)
                    EXPECT_EQ(s.finishOrder[(size_t)i] == seats, table.State().scoreB[(size_t)i] > 0);
                // While the round is settled a seat record is refused; a snapshot of the result
                // tells the client its score was taken with the first.
                tablehost::Judgement j;
                const tablehost::Judgement late = table.Judge(1, kTableMessageCode, Body(WriteSeatRecord({1, 0, 0, 0, 0})));
                EXPECT_EQ(Verdict::kRefused, late.verdict);
                out.clear();
                table.Snapshot(1, out);
                ASSERT_EQ(1u, out.size());
                std::string bytes;
                ASSERT_TRUE(shedhost::DecodeRecordText(out[0].body, &bytes));
                ASSERT_EQ(kFullStateBytes, bytes.size());
                // Bytes 940 to 944 are the `settled` flags, one for each seat.
                for (int i = 0; i < seats; ++i)
                    EXPECT_EQ(1, (uint8_t)bytes[940 + (size_t)i]);
                out.clear();
                // Back in the waiting phase no seat has the turn, and the seat record refused a
                // moment ago is accepted again.
                table.ToWaiting(out);
                EXPECT_EQ(kPhaseWaiting, table.State().phase);
                EXPECT_EQ(0, table.TurnSeat());
                // Ready again once each seat sends its record for the next deal.
                j = table.Judge(1, kTableMessageCode, Body(WriteSeatRecord({1, 0, 0, 0, 0})));
                ASSERT_EQ(Verdict::kMove, j.verdict) << j.reason;
                ASSERT_TRUE(table.Apply(1, j.move, out));
                EXPECT_TRUE(table.Ready(1));
            }
    }

    // The eight cards are laid as the first play of the round, and bots play the rest. The pair
    // values are then read from the state and the settlement is worked out from them a second
    // time.
    TEST(Game5Table, ABombOfLevelEightCountsInThePairDifference)
    {
        // Seat 1 holds the eight sixes (face 4 of every pack), a bomb of level 8.
        std::vector<int32_t> sixes;
        for (int pack = 1; pack <= kPacks; ++pack)
            sixes.push_back(Id(4, pack));
        Game5Table table(5, {});
        Outbox out;
        table.DealIds(DeckWith({sixes}, 5), kSeatOneDraw, out);
        ASSERT_EQ(1, table.TurnSeat());
        const tablehost::Judgement j = table.Judge(1, kTableMessageCode, SentPlay(table.State(), 1, sixes));
        ASSERT_EQ(Verdict::kMove, j.verdict) << j.reason;
        ASSERT_TRUE(table.Apply(1, j.move, out));
        // The level of this bomb is the number of its cards, eight.
        EXPECT_EQ(8, table.State().lastPlay.level);
        PlayOut(table);
        const std::vector<int64_t> units = table.Settle();
        const std::vector<int> places = PlaceUnits(5);
        std::vector<int> pairs(5);
        for (int i = 0; i < 5; ++i)
            pairs[(size_t)i] = table.State().pairValue[(size_t)i];
        // At least one and not exactly one: seat 1 may lay further bombs in the rest of its hand.
        EXPECT_GE(pairs[0], 1);
        const int all = std::accumulate(pairs.begin(), pairs.end(), 0);
        // Each pair earns its seat 1 unit from each of the other four. If seat 1 alone has one
        // pair and finishes first, it gets 2 + 4 - 0 = 6, and the others lose 1 each on top of
        // their place. The pair parts cancel out over the five seats, so the sum stays zero.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(places[(size_t)table.State().finishOrder[(size_t)i] - 1] + 4 * pairs[(size_t)i] - (all - pairs[(size_t)i]), units[(size_t)i]);
    }

    // `seat` is the sender as the host knows it, which may differ from the seat written inside
    // `body`.
    struct Tampered
    {
        const char* what;
        int seat;
        std::string body;
    };

    // A fresh table of five for each test, with chosen cards in the first three hands and seat 1
    // on the lead.
    class Game5TableRefusals : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Seat 1 leads: four nines (7, 20, 33, 46) and four threes; seat 2 holds three tens and
            // four eights; seat 3 four tens and five threes of other packs.
            hands = {{7, 20, 33, 46, 1, 14, 27, 40},
                     {8, 21, 34, 6, 19, 32, 45},
                     {Id(8, 2), Id(21, 2), Id(34, 2), Id(47, 2), Id(1, 2), Id(14, 2), Id(27, 2), Id(40, 2), Id(1, 3)}};
            table.DealIds(DeckWith(hands, 5), kSeatOneDraw, out);
            // The messages of the deal are dropped, so a test can count those of its own moves.
            out.clear();
        }

        // Runs a record through Judge and Refuse and checks both sides: the sender gets the full
        // state and then a plain message with the notice, and the table is the same, byte for
        // byte, as before the judging.
        void ExpectRefusedUnchanged(const Tampered& t)
        {
            const std::string before = Everything(table);
            const tablehost::Judgement j = table.Judge(t.seat, kTableMessageCode, t.body);
            EXPECT_EQ(Verdict::kRefused, j.verdict) << t.what;
            EXPECT_FALSE(j.notice.empty()) << t.what;
            // The answer has its own outbox, so refusals never add to the fixture's `out`.
            Outbox answer;
            table.Refuse(t.seat, j, answer);
            ASSERT_EQ(2u, answer.size()) << t.what;
            EXPECT_EQ(t.seat, answer[0].seat);
            std::string bytes;
            ASSERT_TRUE(shedhost::DecodeRecordText(answer[0].body, &bytes));
            EXPECT_EQ(kFullStateBytes, bytes.size()) << t.what;
            EXPECT_TRUE(answer[1].plainId);
            EXPECT_NE(std::string::npos, answer[1].body.find(j.notice)) << t.what;
            EXPECT_EQ(before, Everything(table)) << t.what;
        }

        // Judges a play and applies it. The messages pile up in `out` over several calls; a test
        // that counts them has to clear it first.
        void Accept(int seat, const std::vector<int32_t>& ids)
        {
            const tablehost::Judgement j = table.Judge(seat, kTableMessageCode, SentPlay(table.State(), seat, ids));
            ASSERT_EQ(Verdict::kMove, j.verdict) << j.reason;
            ASSERT_TRUE(table.Apply(seat, j.move, out));
        }

        std::vector<std::vector<int32_t>> hands;
        Game5Table table{5, {}};
        Outbox out;
    };

    // Ids 7, 20, 33 and 46 are nines and 8 is a ten, held by seat 2; id 1 is a three. Seat 1 has
    // the turn throughout, as no case changes the table.
    TEST_F(Game5TableRefusals, TamperedRecordsChangeNothing)
    {
        TableState forOther = table.State();
        forOther.myPlay.seat = 2;
        forOther.myPlay.cardText = "8";
        // The length says three characters and the text is "7x8": the length is in order and the
        // letter is not.
        std::string badText = WriteState(table.State());
        badText[8] = 3;
        badText[9] = '7';
        badText[10] = 'x';
        badText[11] = '8';
        const Tampered cases[] = {
            {"out of turn", 2, SentPlay(table.State(), 2, {8})},
            {"ids not held", 1, SentPlay(table.State(), 1, {8})},
            {"a card of another pack not held", 1, SentPlay(table.State(), 1, {Id(7, 4)})},
            {"a group of mixed ranks", 1, SentPlay(table.State(), 1, {7, 1})},
            {"a card named twice", 1, SentPlay(table.State(), 1, {7, 7})},
            {"a pass on the lead", 1, SentPlay(table.State(), 1, {})},
            {"a play for another seat", 1, Body(WriteState(forOther))},
            {"a card text that does not read", 1, Body(badText)},
            {"a wrong length", 1, Body(WriteState(table.State()).substr(0, 900))},
            {"the ignored length", 1, Body(std::string(4, '\0'))},
            {"not Base64", 1, "not base64 at all!"},
            {"a seat record of another seat", 1, Body(WriteSeatRecord({2, 0, 0, 0, 0}))},
            {"automatic play of another seat", 1, Body(WriteAutoPlay({10, 1, 3, 3}))},
        };
        // The cases share one table. That works only because each must leave it unchanged, which
        // the helper checks.
        for (const Tampered& t : cases)
            ExpectRefusedUnchanged(t);
        // A move the judge refuses is refused by Apply too.
        const std::string before = Everything(table);
        // Apply is called directly, with no verdict before it: a nine with a three from the seat
        // on turn, then a ten from a seat that is not. Both return false, change nothing and send
        // nothing.
        EXPECT_FALSE(table.Apply(1, {kPlayMove, {7, 1}}, out));
        EXPECT_FALSE(table.Apply(2, {kPlayMove, {8}}, out));
        EXPECT_EQ(before, Everything(table));
        EXPECT_TRUE(out.empty());
    }

    TEST_F(Game5TableRefusals, PlaysMustBeatTheLead)
    {
        Accept(1, {7, 20});  // a pair of nines
        EXPECT_EQ(2, table.TurnSeat());
        // Only the size or the rank is wrong here. The pair on the table has rank 9, and a
        // follower needs the same number of cards at a higher rank, or a bomb.
        const Tampered onPair[] = {
            {"a triple on a pair lead", 2, SentPlay(table.State(), 2, {8, 21, 34})},
            {"a lower pair", 2, SentPlay(table.State(), 2, {6, 19})},
        };
        for (const Tampered& t : onPair)
            ExpectRefusedUnchanged(t);
        Accept(2, {8, 21});  // a pair of tens beats it
        Accept(3, {Id(1, 2), Id(14, 2), Id(27, 2), Id(40, 2)});  // four threes: a bomb on a pair
        // A bomb's level is its card count, so four threes show as 4.
        EXPECT_EQ(4, table.State().lastPlay.level);
        Accept(4, {});
        Accept(5, {});
        // Seat 1: four threes of its own are the same bomb with no higher rank.
        ExpectRefusedUnchanged({"an equal bomb", 1, SentPlay(table.State(), 1, {1, 14, 27, 40})});
        // This is the third pass since seat 3's bomb. Seat 2 still has its turn; a fourth pass
        // would have ended the trick and let seat 3 lead.
        Accept(1, {});
        ExpectRefusedUnchanged({"a smaller bomb on a bomb", 2, SentPlay(table.State(), 2, {8, 34})});
        Accept(2, {6, 19, 32, 45});  // four eights beat four threes
        ExpectRefusedUnchanged({"a triple on a bomb", 3, SentPlay(table.State(), 3, {Id(8, 2), Id(21, 2), Id(34, 2)})});
        // Bombs of the same size are decided by rank: four tens, rank 10, beat four eights.
        Accept(3, {Id(8, 2), Id(21, 2), Id(34, 2), Id(47, 2)});  // four tens
        EXPECT_EQ(10, table.State().lastPlay.rank);
    }

    // A client returns the whole table, but only its own play is taken from it; hands, owners and
    // counts stay as the host has them.
    TEST_F(Game5TableRefusals, OtherSeatsCardsInAReturnedStateChangeNothing)
    {
        const std::vector<int32_t> seatTwo = Held(table, 2);
        // Seat 1 sends the whole table back claiming seat 2's cards and the table's cards as its own.
        TableState sent = table.State();
        sent.myPlay.seat = 1;
        sent.myPlay.cardText = "7/20";
        // False counts and, below, false owners go along with a pair that seat 1 may really play,
        // so the record is accepted and the claims have to be ignored and not refused.
        sent.cardsLeft = {1, 1, 1, 1, 1};
        CardTable claimed = table.CardsFor(0);
        for (CardRecord& c : claimed)
            if (c.id != 0)
                c.owner = 1;
        const tablehost::Judgement j = table.Judge(1, kTableMessageCode, Body(WriteFullState(sent, claimed)));
        ASSERT_EQ(Verdict::kMove, j.verdict) << j.reason;
        ASSERT_TRUE(table.Apply(1, j.move, out));
        EXPECT_EQ(seatTwo, Held(table, 2));
        // Still the dealt 86, not the 1 that was sent.
        EXPECT_EQ(86, table.State().cardsLeft[1]);
        EXPECT_EQ(86, table.State().cardsLeft[0]);  // 88 less the pair
        // A claimed card is still not seat 1's to play.
        sent = table.State();
        // Seat 2 has the turn now and names id 33, a nine that seat 1 holds.
        ExpectRefusedUnchanged({"a card claimed in the returned table", 2, SentPlay(sent, 2, {hands[0][2]})});
    }

    TEST_F(Game5TableRefusals, ATrickEndsWhenEveryOtherSeatPasses)
    {
        Accept(1, {7, 20});
        for (int s = 2; s <= 5; ++s)
        {
            EXPECT_EQ(s, table.TurnSeat());
            Accept(s, {});
        }
        // The four passes bring the turn back to seat 1, whose pair nobody beat, and it leads
        // anew.
        EXPECT_EQ(1, table.TurnSeat());
        // Level 0 marks an open lead, and the plays shown for each seat are emptied with it.
        EXPECT_EQ(0, table.State().lastPlay.level);
        for (const Play& p : table.State().seatPlays)
            EXPECT_TRUE(p.cardText.empty());
        // A card's row is its id less one, so rows 6 and 19 are the ids 7 and 20 of the pair. With
        // the trick over, their location becomes that of cards played before.
        EXPECT_EQ(kPlayedEarlier, table.CardsFor(0)[6].location);
        EXPECT_EQ(kPlayedEarlier, table.CardsFor(0)[19].location);
    }

    TEST_F(Game5TableRefusals, SeatRecordsAndAutomaticPlay)
    {
        // A seat record tells the seat is ready for the deal and changes nothing else.
        EXPECT_FALSE(table.Ready(2));
        // The last four numbers are not zero, so the comparison below would show them if they were
        // stored in the state.
        tablehost::Judgement j = table.Judge(2, kTableMessageCode, Body(WriteSeatRecord({2, 5, 6, 7, 8})));
        ASSERT_EQ(Verdict::kMove, j.verdict);
        const std::string before = Everything(table);
        ASSERT_TRUE(table.Apply(2, j.move, out));
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(before, Everything(table));
        EXPECT_TRUE(table.Ready(2));
        EXPECT_FALSE(table.Ready(3));
        // A seat that is ready cannot report again before the next deal; the record is refused
        // like any other tampered one.
        ExpectRefusedUnchanged({"a second seat record", 2, Body(WriteSeatRecord({2, 5, 6, 7, 8}))});

        // Seat 3 may ask for this while seat 1 has the turn. Judge only tells which way to switch;
        // the state changes in SetAutoPlay below.
        EXPECT_EQ(Verdict::kAutoPlayOn, table.Judge(3, kTableMessageCode, Body(WriteAutoPlay({10, 1, 3, 3}))).verdict);
        EXPECT_EQ(Verdict::kAutoPlayOff, table.Judge(3, kTableMessageCode, Body(WriteAutoPlay({0, 0, 3, 3}))).verdict);
        table.SetAutoPlay(3, true, out);
        EXPECT_EQ((std::array<int32_t, 2>{10, 1}), table.State().autoPlay[2]);
        // One message per seat. The count is right without clearing `out`, because applying the
        // seat record added nothing to it.
        ASSERT_EQ(5u, out.size());
        std::string bytes;
        // Read from the fifth message, so a seat that did not ask is told of seat 3 as well.
        ASSERT_TRUE(shedhost::DecodeRecordText(out[4].body, &bytes));
        AutoPlayRecord told;
        ASSERT_TRUE(ReadAutoPlay(bytes, &told));
        EXPECT_EQ(3, told.seat);
        EXPECT_EQ(1, told.on);
    }

    TEST(Game5Table, TheBotFollowsWithTheWeakestGroupAndKeepsItsBombs)
    {
        // Seat 2: a pair of tens, a triple of jacks, four queens and bombs of ranks below nine;
        // seat 1 leads a pair of nines.
        std::vector<std::vector<int32_t>> hands = {{7, 20}, {8, 21, 9, 22, 35, 10, 23, 36, 49}};
        // Fills the hand with ranks of 8 and below. They cannot follow a pair of nines except as
        // bombs, and they do not clash with seat 1's two nines.
        for (int32_t id = 1; id <= kDeckCards && hands[1].size() < (size_t)kHandCards; ++id)
            if (RankOf(id) <= 8)
                hands[1].push_back(id);
        Game5Table table(5, {});
        Outbox out;
        table.DealIds(DeckWith(hands, 5), kSeatOneDraw, out);
        tablehost::Judgement j = table.Judge(1, kTableMessageCode, SentPlay(table.State(), 1, {7, 20}));
        ASSERT_EQ(Verdict::kMove, j.verdict);
        ASSERT_TRUE(table.Apply(1, j.move, out));
        const std::vector<int32_t> move = table.BotMove(2).values;
        // Two cards, so the bot neither passed nor used one of its bombs of low rank.
        ASSERT_EQ(2u, move.size());
        for (int32_t id : move)
            EXPECT_GT(RankOf(id), 9);
        // Rank 10 is the tens and 11 the jacks, so a pair taken out of the jacks is accepted too;
        // the queens, rank 12, are not.
        EXPECT_LE(RankOf(move[0]), 11);  // never the queens' bomb, nothing stronger than needed
    }
}
