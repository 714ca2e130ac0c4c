// The climbing table on the host: deals of every player count, the dealer draw, tricks and
// their points, finishing, tampered messages refused with nothing changed, a client's own
// settlement logged only, the round's end records, and whole rounds from fixed seeds played
// by bots with one seat sending its plays as a client does.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Climbing/ClimbingTable.h"
#include "Tools/LocalPlatform/Games/Climbing/Tests/ClimbingTestSupport.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace climbing_table_tests
{
    using namespace climbinghost;
    using namespace climbing_test_support;
    using tablehost::Outbox;
    using tablehost::Verdict;

    // Plays whole tricks and rounds on a ClimbingTable in memory: cards are dealt from a seed or
    // by name, a client's message body is built from the table's own state, and the answers are
    // read back from an Outbox. A sent play goes through Judge, which gives a move or a refusal; a
    // move then goes to Apply, a refusal to Refuse. Snapshots for seat 0, taken before and after,
    // show whether anything changed. A full round runs as Deal, plays until HandOver, Settle,
    // EndHand, ToWaiting. Seats count from 1, while vectors held by seat start at index 0.
    constexpr int32_t kTable = kTableMessageCode;

    // A body that does not decode marks the test failed but does not stop it, so callers check the
    // size before they index into the result.
    std::vector<uint8_t> Bytes(const tablehost::Outgoing& message)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(DecodeText(message.body, &bytes));
        return bytes;
    }

    // The table as a whole, to tell whether a message changed anything.
    std::vector<uint8_t> Whole(const ClimbingTable& table) { return WriteSnapshot(table.StateFor(0), table.DeckFor(0)); }

    // The returned state a client sends: the last state with its own play written in.
    std::string PlayBody(const ClimbingTable& table, int seat, std::vector<int32_t> cards, int count = -1, int rank = 0)
    {
        State s = table.StateFor(seat);
        const std::string text = JoinCards(cards);
        // An empty card list gives count 0, which is a pass. The rank goes as 0 by default and
        // such plays are still taken, so the table does not hold a play to the rank sent with it.
        // The cards stay empty here because the text is written by hand below.
        s.play = Play{seat, count < 0 ? (int32_t)cards.size() : count, rank, {}};
        std::vector<uint8_t> bytes = WriteState(s);
        // The client writes the text's length first whatever the length.
        bytes[12] = (uint8_t)text.size();
        // Seat, count and rank take 4 bytes each, so the length mark is byte 12 and the text
        // starts at byte 13. The copy has no bound of its own: the text must fit the play's field.
        std::copy(text.begin(), text.end(), bytes.begin() + 13);
        return EncodeText(bytes);
    }

    // A deal with these cards at the front of each seat's hand, the rest from the unused ids.
    void DealWith(ClimbingTable& table, int players, const std::vector<std::vector<int32_t>>& fronts, int32_t drawn, Outbox& out)
    {
        // Named ids are kept out of the rest, or a card would be dealt twice. The fronts must not
        // share an id among themselves either.
        std::set<int32_t> used;
        for (const auto& f : fronts)
            used.insert(f.begin(), f.end());
        // Ascending order matters: the lowest unused ids fill seat 1's hand first, so a test can
        // tell who holds a card it did not name.
        std::vector<int32_t> rest;
        for (int32_t id = 1; id <= kPack * players; ++id)
            if (used.count(id) == 0)
                rest.push_back(id);
        std::vector<int32_t> ids;
        size_t next = 0;
        for (int seat = 0; seat < players; ++seat)
        {
            std::vector<int32_t> hand = seat < (int)fronts.size() ? fronts[(size_t)seat] : std::vector<int32_t>();
            // The position in the rest runs on from seat to seat. With three players and 18 named
            // ids, 162 - 18 = 144 cards are left to fill the hands.
            while (hand.size() < (size_t)kHandCards)
                hand.push_back(rest[next++]);
            ids.insert(ids.end(), hand.begin(), hand.end());
        }
        // The hands go in one list, seat 1's first. The drawn card decides the dealer and is not
        // taken out of the pack, so its id is also in a hand.
        table.DealIds(ids, drawn, out);
    }

    // Judges a body and applies the move the table read from it. A refused body stops before
    // Apply; false therefore means either a refusal or a move that Apply turned down.
    bool Send(ClimbingTable& table, int seat, const std::string& body, Outbox& out)
    {
        const tablehost::Judgement j = table.Judge(seat, kTable, body);
        return j.verdict == Verdict::kMove && table.Apply(seat, j.move, out);
    }

    TEST(ClimbingTable, DealsOfEveryPlayerCount)
    {
        for (int players = kFewestPlayers; players <= kMostPlayers; ++players)
            for (uint64_t seed : {1ull, 77ull, 20270102ull})
            {
                ClimbingTable table(players, Options{});
                tablehost::DealRandom random(seed);
                Outbox out;
                table.Deal(random, out);
                std::set<int32_t> ids;
                for (int seat = 1; seat <= players; ++seat)
                {
                    const std::vector<int32_t> hand = table.Hand(seat);
                    EXPECT_EQ((size_t)kHandCards, hand.size());
                    ids.insert(hand.begin(), hand.end());
                }
                // The set drops repeats, so this size is reached only when no card is dealt twice.
                // Three players share ids 1 to 162.
                ASSERT_EQ((size_t)(kPack * players), ids.size()) << players;
                EXPECT_EQ(1, *ids.begin());
                EXPECT_EQ(kPack * players, *ids.rbegin());
                // The draw's rank picks the dealer, who also leads: a rank of 13 among four
                // players gives 13 % 4 + 1 = 2.
                EXPECT_EQ(RankOf(table.DrawnCard()) % players + 1, table.Dealer());
                EXPECT_EQ(table.Dealer(), table.TurnSeat());
                // Each seat: the dealer's seat (4 bytes), then its snapshot, dealing, the draw to show.
                ASSERT_EQ((size_t)(2 * players), out.size());
                for (int seat = 1; seat <= players; ++seat)
                {
                    // Messages come in pairs by seat: seat 3's are at index 4 (the dealer's seat)
                    // and index 5 (the snapshot).
                    const std::vector<uint8_t> seatRecord = Bytes(out[(size_t)(2 * seat - 2)]);
                    ASSERT_EQ(kSeatBytes, seatRecord.size());
                    EXPECT_EQ(table.Dealer(), seatRecord[0]);
                    EXPECT_EQ(seat, out[(size_t)(2 * seat - 1)].seat);
                    EXPECT_EQ(kSnapshotBytes, Bytes(out[(size_t)(2 * seat - 1)]).size());
                }
                const State s = table.StateFor(1);
                EXPECT_EQ(kPhaseDealing, s.phase);
                EXPECT_EQ(1, s.turnMode);
                EXPECT_EQ(players, s.playerCount);
                // Seat 5 holds player index 4, one below its seat number; an empty seat holds -1.
                EXPECT_EQ(players < 5 ? -1 : 4, s.seatPlayers[4]);
            }
    }

    // A card the viewer may not see has id 0, so each nonzero id must belong to the viewer.
    TEST(ClimbingTable, EachSeatSeesOnlyItsOwnCardsInHand)
    {
        ClimbingTable table(3, Options{});
        tablehost::DealRandom random(5);
        Outbox out;
        table.Deal(random, out);
        for (int viewer = 1; viewer <= 3; ++viewer)
        {
            const Deck d = table.DeckFor(viewer);
            int shown = 0;
            for (const Card& c : d)
                if (c.id != 0)
                {
                    ++shown;
                    EXPECT_EQ(viewer, c.seat);
                    EXPECT_EQ(RankOf(c.id), c.rank);
                }
            // Without this count, a deck with every card hidden would pass the loop above.
            EXPECT_EQ(kHandCards, shown);
        }
    }

    // Seat 1 leads (a drawn three), seat 1 holds a pair of nines and four eights, seat 2 a
    // triple of tens and five sixes, seat 3 four tens.
    struct TrickTable
    {
        ClimbingTable table{3, Options{}};
        Outbox out;
        TrickTable()
        {
            // The drawn three makes seat 1 the dealer: 3 % 3 + 1 = 1. Seat 3's tens start at copy
            // 3, clear of seat 2's copies 0 to 2. The fifth six comes from the second pack, as
            // copy 4 is id 54 + 6 = 60.
            DealWith(table, 3, {Join(Cards(9, 2), Cards(8, 4)), Join(Cards(10, 3), Cards(6, 5)), Cards(10, 4, 3)}, CardOf(3, 0), out);
            out.clear();
        }
    };

    TEST(ClimbingTable, TamperedMessagesAreRefusedWithNothingChanged)
    {
        TrickTable t;
        ASSERT_EQ(1, t.table.TurnSeat());
        ASSERT_TRUE(Send(t.table, 1, PlayBody(t.table, 1, Cards(9, 2)), t.out));  // a pair of nines leads
        ASSERT_EQ(2, t.table.TurnSeat());
        // Taken now and sent after all the refusals; it still fits the table then because a
        // refusal changes nothing. Its play has count 0, so it is a pass carrying false counts and
        // points.
        State tamperedOthers = t.table.StateFor(2);
        tamperedOthers.cardsLeft = {1, 1, 1, 0, 0};
        tamperedOthers.points = {500, 500, 500, 0, 0};
        tamperedOthers.play = Play{2, 0, 0, {}};
        std::vector<uint8_t> withDeck = WriteSnapshot(t.table.StateFor(2), t.table.DeckFor(0));
        struct Case
        {
            const char* what;
            int seat;
            std::string body;
        };
        // These are ids 12 and 25, which no front names. Being among the lowest unused ids, they
        // fill seat 1's hand.
        const std::vector<int32_t> notHeld = {CardOf(12, 0), CardOf(12, 1)};
        // The lead to beat is a pair of nines. The out-of-turn pair of tens and the pair with a
        // raised length mark would both beat it, so the turn and the mark alone are what get them
        // refused.
        const Case cases[] = {
            {"ids not held", 2, PlayBody(t.table, 2, notHeld)},
            {"a seat 1 card", 2, PlayBody(t.table, 2, {CardOf(8, 0), CardOf(8, 1)})},
            {"a group of mixed ranks", 2, PlayBody(t.table, 2, {CardOf(10, 0), CardOf(6, 0)})},
            {"a triple on a pair lead", 2, PlayBody(t.table, 2, Cards(10, 3))},
            {"a pair that does not beat", 2, PlayBody(t.table, 2, Cards(6, 2))},
            {"out of turn", 3, PlayBody(t.table, 3, Cards(10, 2, 3))},
            {"a play for another seat", 2, [&] { State s = t.table.StateFor(2); s.play = Play{1, 2, 10, Cards(10, 2)}; return EncodeText(WriteState(s)); }()},
            {"the same id twice", 2, PlayBody(t.table, 2, {CardOf(10, 0), CardOf(10, 0)})},
            {"a wrong length", 2, EncodeText(std::vector<uint8_t>(kStateBytes - 1, 0))},
            {"the whole snapshot back", 2, EncodeText(withDeck)},
            {"no Base64", 2, "%%%%"},
            {"a count without cards", 2, PlayBody(t.table, 2, {}, 2, 10)},
            {"a length mark that is not the text's", 2, [&] {
                 std::vector<uint8_t> bytes;
                 DecodeText(PlayBody(t.table, 2, Cards(10, 2)), &bytes);
                 bytes[12] = (uint8_t)(bytes[12] + 1);
                 return EncodeText(bytes);
             }()},
        };
        for (const Case& c : cases)
        {
            const std::vector<uint8_t> before = Whole(t.table);
            const tablehost::Judgement j = t.table.Judge(c.seat, kTable, c.body);
            EXPECT_EQ(Verdict::kRefused, j.verdict) << c.what;
            EXPECT_FALSE(j.notice.empty()) << c.what;
            Outbox answer;
            t.table.Refuse(c.seat, j, answer);
            // A refused play is answered to its sender alone, with the table's true snapshot first
            // and the notice after it.
            ASSERT_EQ(2u, answer.size()) << c.what;
            EXPECT_EQ(c.seat, answer[0].seat);
            const std::vector<uint8_t> snapshot = Bytes(answer[0]);
            ASSERT_EQ(kSnapshotBytes, snapshot.size()) << c.what;
            EXPECT_EQ(2, snapshot[750]) << c.what;  // the turn still seat 2's
            EXPECT_TRUE(answer[1].plainId);
            EXPECT_EQ(kServerNoticeId, answer[1].code);
            EXPECT_EQ(before, Whole(t.table)) << c.what;
        }
        // The table's own move refused by Apply changes nothing either.
        const std::vector<uint8_t> before = Whole(t.table);
        // This move skips Judge, as a bot's does, so Apply has to check the rules itself: seat 2
        // holds the three tens, but they do not answer a pair.
        tablehost::TableMove triple;
        triple.kind = kPlayMove;
        triple.values = Cards(10, 3);
        Outbox none;
        EXPECT_FALSE(t.table.Apply(2, triple, none));
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(before, Whole(t.table));
        // Other seats' fields rewritten in the returned state: only the pass is read.
        ASSERT_TRUE(Send(t.table, 2, EncodeText(WriteState(tamperedOthers)), t.out));
        EXPECT_EQ(3, t.table.TurnSeat());
        const State after = t.table.StateFor(0);
        // The returned state claimed 500 points and one card left for each seat; the table keeps
        // its own numbers, and seat 2's pass leaves its hand full.
        EXPECT_EQ(std::vector<int>({0, 0, 0}), t.table.Points());
        EXPECT_EQ(kHandCards - 2, after.cardsLeft[0]);
        EXPECT_EQ(kHandCards, after.cardsLeft[1]);
    }

    TEST(ClimbingTable, BombsOnBombsAndPassesOnAFreeLead)
    {
        TrickTable t;
        // The leader of a new trick has nothing to pass on, so count 0 is refused here although it
        // is a legal answer later in a trick.
        const std::vector<uint8_t> start = Whole(t.table);
        EXPECT_EQ(Verdict::kRefused, t.table.Judge(1, kTable, PlayBody(t.table, 1, {})).verdict) << "a pass on a free lead";
        EXPECT_EQ(start, Whole(t.table));
        ASSERT_TRUE(Send(t.table, 1, PlayBody(t.table, 1, Cards(8, 4)), t.out));  // four eights
        ASSERT_TRUE(Send(t.table, 2, PlayBody(t.table, 2, Cards(6, 5)), t.out));  // five sixes
        const std::vector<uint8_t> before = Whole(t.table);
        // The number of cards decides before the rank: five sixes beat four eights, and four tens
        // do not beat five sixes.
        EXPECT_EQ(Verdict::kRefused, t.table.Judge(3, kTable, PlayBody(t.table, 3, Cards(10, 4, 3))).verdict) << "a smaller bomb on a bomb";
        EXPECT_EQ(before, Whole(t.table));
        // The tally counts bombs as they are played, so seat 1 keeps its one although its bomb was
        // beaten.
        EXPECT_EQ(std::vector<int>({1, 1, 0}), t.table.Tallies());
    }

    TEST(ClimbingTable, ATricksPointsGoToItsWinnerWhoLeadsNext)
    {
        TrickTable t;
        const std::vector<int32_t> tens = Cards(10, 2);  // ten points each
        ASSERT_TRUE(Send(t.table, 1, PlayBody(t.table, 1, Cards(9, 2)), t.out));
        ASSERT_TRUE(Send(t.table, 2, PlayBody(t.table, 2, tens), t.out));
        ASSERT_TRUE(Send(t.table, 3, PlayBody(t.table, 3, {}), t.out));
        EXPECT_EQ(1, t.table.TurnSeat());
        State s = t.table.StateFor(1);
        // Seat 3's pass moves the turn but leaves seat 2's pair as the lead to beat.
        EXPECT_EQ(2, s.lead.seat);
        EXPECT_EQ(tens, s.seatTexts[1]);
        ASSERT_TRUE(Send(t.table, 1, PlayBody(t.table, 1, {}), t.out));
        // Seat 1 passed too: seat 2 wins the trick (20 points) and leads freely.
        EXPECT_EQ(2, t.table.TurnSeat());
        EXPECT_EQ(std::vector<int>({0, 20, 0}), t.table.Points());
        s = t.table.StateFor(2);
        // A lead of count 0 marks a free lead. The last play is kept apart from it and still shows
        // seat 1's pass.
        EXPECT_EQ(0, s.lead.count);
        EXPECT_EQ(1, s.play.seat);
        EXPECT_EQ(0, s.play.count);
        for (const auto& text : s.seatTexts)
            EXPECT_TRUE(text.empty());
        const Deck d = t.table.DeckFor(0);
        // Deck entries are in id order, so card id sits at index id - 1.
        for (int32_t id : tens)
            EXPECT_EQ(kPlayedEarlier, d[(size_t)id - 1].state);
    }

    TEST(ClimbingTable, AClientsOwnSettlementIsLoggedOnly)
    {
        TrickTable t;
        const std::vector<uint8_t> before = Whole(t.table);
        const tablehost::Judgement j = t.table.Judge(1, kTable, EncodeText(WriteSettle(Settle{1, 900, 90, 90})));
        EXPECT_EQ(Verdict::kRefused, j.verdict);
        // The sent numbers reach the log through the reason. Unlike a refused play, this one
        // brings the sender no answer at all.
        EXPECT_NE(std::string::npos, j.reason.find("points 900"));
        Outbox answer;
        t.table.Refuse(1, j, answer);
        EXPECT_TRUE(answer.empty());
        EXPECT_EQ(before, Whole(t.table));
    }

    // Bots play every seat but `scripted`, whose moves go as a client's returned state.
    void PlayRound(ClimbingTable& table, int scripted)
    {
        Outbox out;
        for (int moves = 0; !table.HandOver(); ++moves)
        {
            // The bound turns a round that makes no progress into a failure instead of an endless
            // loop.
            ASSERT_LT(moves, 2000) << "the round does not end";
            const int seat = table.TurnSeat();
            ASSERT_GE(seat, 1);
            const tablehost::TableMove bot = table.BotMove(seat);
            if (seat == scripted)
            {
                // The bot's ids go out as text and come back through Judge, so the scripted seat
                // also tests the reading of a body. A bot's pass has no ids and becomes count 0.
                const tablehost::Judgement j = table.Judge(seat, kTable, PlayBody(table, seat, bot.values));
                ASSERT_EQ(Verdict::kMove, j.verdict) << j.reason;
                ASSERT_TRUE(table.Apply(seat, j.move, out));
            }
            else
                ASSERT_TRUE(table.Apply(seat, bot, out)) << "seat " << seat;
        }
    }

    TEST(ClimbingTable, WholeRoundsFromFixedSeedsSettleToZero)
    {
        for (int players = kFewestPlayers; players <= kMostPlayers; ++players)
            for (uint64_t seed : {3ull, 1234ull, 99991ull})
            {
                ClimbingTable table(players, Options{});
                tablehost::DealRandom random(seed);
                Outbox out;
                table.Deal(random, out);
                PlayRound(table, 1);
                const std::vector<int> points = table.Points();
                // Each player brings one pack, and a pack holds 100 points: four players share
                // 400.
                EXPECT_EQ(100 * players, std::accumulate(points.begin(), points.end(), 0)) << players << " " << seed;
                const std::vector<int> places = table.Places();
                std::vector<int> sorted = places;
                std::sort(sorted.begin(), sorted.end());
                // One seat has place 1, one has place 3 and the rest have 2: five players sort to
                // 1, 2, 2, 2, 3.
                std::vector<int> expectedPlaces((size_t)players, 2);
                expectedPlaces.front() = 1;
                expectedPlaces.back() = 3;
                EXPECT_EQ(expectedPlaces, sorted);
                // The finishing order names one seat fewer than are playing.
                EXPECT_EQ((size_t)players - 1, table.FinishOrder().size());
                const std::vector<int64_t> units = table.Settle();
                // Every part cancels out: the points less 100 a seat, the places at -30, 0 and 30,
                // and the tallies, since what one seat gains the others pay.
                EXPECT_EQ(0, std::accumulate(units.begin(), units.end(), int64_t{0})) << players << " " << seed;
                // Each seat's units are the formula's over the round's own numbers.
                const std::vector<int> tallies = table.Tallies();
                for (int s = 0; s < players; ++s)
                {
                    int others = 0;
                    for (int o = 0; o < players; ++o)
                        others += o != s ? tallies[(size_t)o] : 0;
                    // Place 3 is worth 30 and place 1 costs 30. With tallies 1, 1, 0 among three
                    // players, the first two get 30 x (2 x 1 - 1) = 30 each and the third 30 x (0
                    // - 2) = -60.
                    const int expected = points[(size_t)s] + (30 * places[(size_t)s] - 60) + 30 * ((players - 1) * tallies[(size_t)s] - others) - 100;
                    EXPECT_EQ(expected, units[(size_t)s]);
                }
                // The end: each seat its 16-byte settlement, then its phase-3 snapshot.
                Outbox end;
                table.EndHand({}, 10, end);
                ASSERT_EQ((size_t)(2 * players), end.size());
                for (int s = 1; s <= players; ++s)
                {
                    Settle settle;
                    ASSERT_TRUE(ReadSettle(Bytes(end[(size_t)(2 * s - 2)]), &settle));
                    EXPECT_EQ(s, settle.seat);
                    // The record carries the three parts without the baseline, so the 100 is taken
                    // off here to meet the units.
                    EXPECT_EQ(units[(size_t)s - 1], settle.points + settle.place + settle.tally - 100);
                    const std::vector<uint8_t> snapshot = Bytes(end[(size_t)(2 * s - 1)]);
                    ASSERT_EQ(kSnapshotBytes, snapshot.size());
                    // Byte 724 is the phase. Bytes 800 to 804 are the scored flags, set in each
                    // snapshot for its receiver alone.
                    EXPECT_EQ(kPhaseSettlement, snapshot[724]);
                    for (int o = 1; o <= 5; ++o)
                        EXPECT_EQ(o == s ? 1 : 0, snapshot[800 + (size_t)o - 1]) << "scored, seat " << o << " seen by " << s;
                }
                Outbox waiting;
                table.ToWaiting(waiting);
                EXPECT_EQ((size_t)players, waiting.size());
                EXPECT_EQ(kPhaseWaiting, table.StateFor(1).phase);
            }
    }

    TEST(ClimbingTable, ARoomSendsItsSnapshotAloneAndTheRoomsBaseline)
    {
        ClimbingTable table(4, RoomOptions("100000011"));
        tablehost::DealRandom random(8);
        Outbox out;
        table.Deal(random, out);
        PlayRound(table, 2);
        // The points still add up to 400, but four seats now give up 125 each, 500 in all, which
        // leaves -100.
        const std::vector<int64_t> units = table.Settle();
        // The high baseline of four players (125) takes 25 a seat more than the coin table's.
        EXPECT_EQ(-25 * 4, std::accumulate(units.begin(), units.end(), int64_t{0}));
        Outbox end;
        table.EndHand({}, 10, end);
        // One message a seat: a room gets no separate settlement record before the snapshot.
        ASSERT_EQ(4u, end.size());
        for (const auto& m : end)
            EXPECT_EQ(kSnapshotBytes, Bytes(m).size());
    }

    // A room's seats follow its option text's first character ('0' to '2': three to five),
    // whatever the hall row has; any other text keeps the row's, and the table made from the
    // room's game has them.
    TEST(ClimbingTable, ARoomsSeatsFollowItsOptionTextsSeatChoice)
    {
        struct Case
        {
            const char* text;
            int row, seats;
        };
        // In the valid cases the row differs from the choice, so a row kept by mistake would show.
        // '/' and '3' are the characters just outside '0' to '2': they keep rows 5 and 4, not two
        // or six seats.
        const Case cases[] = {
            {"00000000000000", 4, 3}, {"10000000000000", 5, 4}, {"20000000000000", 4, 5}, {"2", 4, 5},
            {"30000000000000", 4, 4}, {"/0000000000000", 5, 5}, {"x", 4, 4},  {"", 5, 5},
        };
        for (const Case& c : cases)
        {
            tablehost::TableGame game;
            game.seats = c.row;
            game.optionText = c.text;
            EXPECT_EQ(c.seats, ClimbingRoomSeats(game)) << '"' << c.text << '"';
            // The table takes its seats from the game's seats field, so the choice has to be
            // written back before the table is made.
            game.seats = ClimbingRoomSeats(game);
            EXPECT_EQ(c.seats, MakeClimbingTable(game)->SeatCount()) << '"' << c.text << '"';
        }
    }
}
