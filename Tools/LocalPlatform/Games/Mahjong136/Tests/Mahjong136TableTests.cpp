// The 136-tile table's rules on the host: walls laid out tile by tile so each case shows one
// rule (claims and their priorities, quads and their draws, the wall's end, the variants'
// switches, refusals that change nothing), and whole hands from fixed seeds with bots and one
// seat played by command texts, at every variant.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Table.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"

namespace mahjong136_table_tests
{
    using namespace mj136host;
    using tablehost::Outbox;
    using tablehost::TableMove;
    using tablehost::Verdict;

    Tiles Parse(const std::string& text)
    {
        Tiles out;
        size_t at = 0;
        while (at < text.size())
        {
            size_t end = text.find(' ', at);
            if (end == std::string::npos)
                end = text.size();
            if (end > at)
                out.push_back((uint8_t)std::stoi(text.substr(at, end - at)));
            at = end + 1;
        }
        return out;
    }

    // A wall whose deal gives seat s (dealer seat 1) hands[s - 1], the dealer's tile and then
    // `draws` from the head, `ends` from the end (the first is the last tile); the rest of the
    // set fills the middle.
    Tiles Wall(const std::vector<std::string>& hands, const std::string& dealerTile, const std::string& draws, const std::string& ends = "")
    {
        std::map<uint8_t, int> left;
        for (uint8_t t : AllTiles())
            ++left[t];
        auto use = [&left](uint8_t t) {
            EXPECT_GT(left[t], 0) << "tile " << (int)t << " used five times";
            --left[t];
            return t;
        };
        std::vector<Tiles> h;
        for (const std::string& text : hands)
            h.push_back(Parse(text));
        Tiles wall;
        for (size_t k = 0; k < (size_t)kHandTiles; ++k)
            for (size_t s = 0; s < (size_t)kSeats; ++s)
                wall.push_back(use(h[s][k]));
        wall.push_back(use(Parse(dealerTile)[0]));
        for (uint8_t t : Parse(draws))
            wall.push_back(use(t));
        Tiles back;
        for (uint8_t t : Parse(ends))
            back.push_back(use(t));
        for (auto& [t, n] : left)
            for (; n > 0; --n)
                wall.push_back(t);
        // The ends go last, the first of them at the very end.
        for (auto it = back.rbegin(); it != back.rend(); ++it)
            wall.push_back(*it);
        return wall;
    }

    Variant Kind(int kind)
    {
        Variant v;
        EXPECT_TRUE(VariantOf(kind, &v));
        return v;
    }

    // Plays a command of values from the seat as a client's text; false when refused.
    bool Play(Mahjong136Table& t, int seat, const std::vector<int32_t>& values, Outbox* out = nullptr)
    {
        Outbox sink;
        const tablehost::Judgement j = t.Judge(seat, kTableMessageCode, PackCommand(values, 0));
        if (j.verdict != Verdict::kMove)
            return false;
        return t.Apply(seat, j.move, out != nullptr ? *out : sink);
    }

    // Everything any seat could see of the table, to show a refusal changed nothing.
    std::string Picture(const Mahjong136Table& t)
    {
        std::string all;
        for (int seat = 1; seat <= kSeats; ++seat)
        {
            Outbox out;
            t.Snapshot(seat, out);
            for (const auto& o : out)
                all += o.body;
            all += std::to_string(t.OfferOf(seat).answered);
        }
        return all + std::to_string(t.TurnSeat()) + std::to_string(t.WallLeft());
    }

    // The last event code told to a seat in an outbox, -1 for none.
    int32_t LastCode(const Outbox& out, int seat)
    {
        int32_t code = -1;
        for (const auto& o : out)
        {
            std::string bytes;
            if (o.seat != seat || o.plainId || !shedhost::DecodeRecordText(o.body, &bytes) || bytes.size() < 12)
                continue;
            if (bytes[0] == kRecordEvent)
                code = (int32_t)((uint8_t)bytes[8] | (uint8_t)bytes[9] << 8);
        }
        return code;
    }

    const std::vector<std::string> kQuietHands = {
        "11 12 13 14 15 16 17 18 19 21 22 23 24",  // seat 1, the dealer
        "31 31 33 33 35 35 37 37 39 71 72 73 74",
        "25 26 27 28 29 32 34 36 38 77 78 79 71",
        "11 12 13 14 15 16 17 18 19 21 22 23 24",
    };

    TEST(Mahjong136Table, VariantSwitches)
    {
        const struct
        {
            int kind;
            bool wild, tally, sequences, setAside, reveal;
        } cases[] = { { 0, false, false, true, false, true }, { 1, false, false, true, false, false }, { 2, true, true, true, false, false },
                      { 3, false, true, true, false, false }, { 4, true, false, false, false, false }, { 5, false, false, false, false, false },
                      { 6, false, false, true, true, false } };
        for (const auto& c : cases)
        {
            const Variant v = Kind(c.kind);
            EXPECT_EQ(c.wild, v.wild) << c.kind;
            EXPECT_EQ(c.tally, v.tally) << c.kind;
            EXPECT_EQ(c.sequences, v.sequenceClaims) << c.kind;
            EXPECT_EQ(c.setAside, v.setAside) << c.kind;
            EXPECT_EQ(c.reveal, v.revealHands) << c.kind;
        }
        Variant none;
        EXPECT_FALSE(VariantOf(7, &none));
        EXPECT_FALSE(VariantOf(-1, &none));
    }

    TEST(Mahjong136Table, TheDealAndTheDealersTile)
    {
        Mahjong136Table t(Kind(1));
        Outbox out;
        t.DealWall(Wall(kQuietHands, "25", ""), out);
        EXPECT_EQ(14u, t.Hand(1).size());
        for (int seat = 2; seat <= 4; ++seat)
            EXPECT_EQ(13u, t.Hand(seat).size());
        EXPECT_EQ(136u - 53u, t.WallLeft());
        EXPECT_EQ(1, t.TurnSeat());
        // Each seat: the configuration, the stage event, the dealer's tile (a draw).
        EXPECT_EQ(12u, out.size());
        EXPECT_EQ(kDraw, LastCode(out, 3));
        // The dealer's clock at its end throws the tile it drew; a bot would choose its own.
        const TableMove timedOut = t.TimeoutMove(1);
        EXPECT_EQ(kDiscard, timedOut.kind);
        EXPECT_EQ((std::vector<int32_t>{ 25 }), timedOut.values);
        EXPECT_EQ(0, t.TimeoutMove(2).kind);  // not its turn
        // Another seat's hand is hidden in its record, its own shown.
        std::string mine, theirs;
        ASSERT_TRUE(shedhost::DecodeRecordText(out.back().body, &theirs));
        EXPECT_EQ(4, out.back().seat);
        const size_t seat1Hand = 4 + 115 + 1, seat4Hand = 4 + 115 + 3 * 178 + 1;
        EXPECT_EQ(0, theirs[seat1Hand]);
        EXPECT_EQ(11, theirs[seat4Hand]);
    }

    TEST(Mahjong136Table, ClaimsOfferedAndTheirPriorities)
    {
        // Seat 1 discards 24 after its draw. Seat 2 may take the sequence 25 26 (next seat)...
        const struct
        {
            const char* name;
            std::vector<std::string> hands;
            int kind;
            std::vector<std::pair<int, std::vector<int32_t>>> answers;  // seat, command
            int winner;    // 0: nobody won
            int melder;    // the seat that laid a meld of the discard, 0 none
            int32_t meld;  // its code
        } cases[] = {
            { "a sequence by the next seat",
              { "11 12 13 14 15 16 17 18 19 21 22 23 24", "25 26 33 33 35 35 37 37 39 71 72 73 74", "31 31 32 32 34 34 36 36 38 38 77 78 79",
                "11 12 13 14 15 16 17 18 19 21 22 23 27" },
              1, { { 2, { 5, 1, 24, 25, 26 } } }, 0, 2, kSequence },
            { "a triplet beats the sequence",
              { "11 12 13 14 15 16 17 18 19 21 22 23 24", "25 26 33 33 35 35 37 37 39 71 72 73 74", "24 24 32 32 34 34 36 36 38 38 77 78 79",
                "11 12 13 14 15 16 17 18 19 21 22 23 27" },
              1, { { 2, { 5, 1, 24, 25, 26 } }, { 3, { 6, 2, 24 } } }, 0, 3, kTriplet },
            { "a win beats the triplet",
              { "11 12 13 14 15 16 17 18 19 21 22 23 24", "25 26 33 33 35 35 37 37 39 71 72 73 74", "24 24 32 32 34 34 36 36 38 38 77 78 79",
                "11 12 13 14 15 16 17 18 19 21 22 23 24" },
              1, { { 2, { 13, 1 } }, { 3, { 6, 2, 24 } }, { 4, { 8, 3 } } }, 4, 0, 0 },
            { "of two wins the first from the discarder",
              { "11 12 13 14 15 16 17 18 19 21 22 23 24", "21 22 23 31 32 33 34 35 36 37 38 39 24", "31 31 32 32 34 34 36 36 38 38 77 78 79",
                "11 12 13 14 15 16 17 18 19 21 22 23 24" },
              1, { { 4, { 8, 3 } }, { 2, { 8, 1 } } }, 2, 0, 0 },
            { "no sequence claims at kind 5",
              { "11 12 13 14 15 16 17 18 19 21 22 23 24", "25 26 33 33 35 35 37 37 39 71 72 73 74", "31 31 32 32 34 34 36 36 38 38 77 78 79",
                "11 12 13 14 15 16 17 18 19 21 22 23 27" },
              5, {}, 0, 0, 0 },
            { "an exposed quad by any seat",
              { "11 12 13 14 15 16 17 18 19 21 22 23 24", "25 26 33 33 35 35 37 37 39 71 72 73 74", "31 31 32 32 34 34 36 36 38 77 78 79 79",
                "24 24 24 14 15 16 17 18 19 21 22 23 27" },
              1, { { 2, { 13, 1 } }, { 4, { 7, 3, 24, 2 } } }, 0, 4, kQuad },
        };
        for (const auto& c : cases)
        {
            Mahjong136Table t(Kind(c.kind));
            Outbox out;
            t.DealWall(Wall(c.hands, "29", "", "28"), out);
            ASSERT_TRUE(Play(t, 1, { 4, 0, 24 })) << c.name;
            if (c.answers.empty())
            {
                EXPECT_FALSE(t.Claiming()) << c.name;
                EXPECT_EQ(2, t.TurnSeat()) << c.name;  // seat 2 drew
                continue;
            }
            ASSERT_TRUE(t.Claiming()) << c.name;
            EXPECT_EQ(kPass, t.TimeoutMove(c.answers.front().first).kind) << c.name;  // a claim's clock passes it
            for (const auto& [seat, command] : c.answers)
                EXPECT_TRUE(Play(t, seat, command)) << c.name << " seat " << seat;
            EXPECT_FALSE(t.Claiming()) << c.name;
            EXPECT_EQ(c.winner, t.Winner()) << c.name;
            EXPECT_EQ(c.winner != 0, t.HandOver()) << c.name;
            if (c.winner != 0)
            {
                EXPECT_EQ(1, t.WinSource()) << c.name;
                EXPECT_EQ(24, t.WinTile()) << c.name;
            }
            if (c.melder != 0)
            {
                ASSERT_EQ(1u, t.Melds(c.melder).size()) << c.name;
                EXPECT_EQ(c.meld, t.Melds(c.melder)[0].code) << c.name;
                EXPECT_EQ(c.melder, t.TurnSeat()) << c.name;
                if (c.meld == kQuad)  // its draw from the wall's end
                {
                    EXPECT_EQ(28, t.Hand(c.melder).back()) << c.name;
                }
            }
        }
    }

    TEST(Mahjong136Table, QuadsInTheTurnDrawFromTheWallsEnd)
    {
        Mahjong136Table t(Kind(1));
        Outbox out;
        t.DealWall(Wall({ "11 11 11 14 15 16 17 18 19 21 22 23 24", kQuietHands[1], kQuietHands[2], "12 13 33 14 15 16 17 18 19 21 22 23 27" },
                        "11", "", "29 28"),
                   out);
        ASSERT_TRUE(Play(t, 1, { 7, 0, 11, 1 }, &out));
        ASSERT_EQ(1u, t.Melds(1).size());
        EXPECT_EQ(kQuadConcealed, t.Melds(1)[0].quadKind);
        EXPECT_EQ(29, t.Hand(1).back());
        EXPECT_EQ(11u, t.Hand(1).size());
        EXPECT_EQ(1, t.TurnSeat());
        // A concealed quad: 2 units from each other seat.
        ASSERT_TRUE(Play(t, 1, { 4, 0, 29 }));
        const std::vector<int64_t> units = t.Settle();
        EXPECT_EQ((std::vector<int64_t>{ 6, -2, -2, -2 }), units);
    }

    TEST(Mahjong136Table, AnExhaustedWallEndsWithoutAWinAndTheDealerKeepsTheDeal)
    {
        Mahjong136Table t(Kind(1));
        Outbox out;
        t.DealWall(Wall(kQuietHands, "25", ""), out);
        int moves = 0;
        while (!t.HandOver() && moves < 1000)
        {
            const int seat = t.TurnSeat();
            ASSERT_NE(0, seat);
            TableMove move = t.BotMove(seat);
            // Nobody claims or wins: every seat throws back what it drew.
            if (t.Claiming())
                move = TableMove{ kPass, {} };
            else
                move = TableMove{ kDiscard, { t.Hand(seat).back() } };
            ASSERT_TRUE(t.Apply(seat, move, out)) << moves;
            ++moves;
        }
        ASSERT_TRUE(t.HandOver());
        EXPECT_EQ(0, t.Winner());
        EXPECT_EQ(0u, t.WallLeft());
        EXPECT_EQ(kExhausted, LastCode(out, 2));
        EXPECT_EQ((std::vector<int64_t>{ 0, 0, 0, 0 }), t.Settle());
        // The last events' acknowledgements come after the end: taken as no play, each once;
        // a repeated one or one of no event told is dropped without an answer.
        const tablehost::Judgement last = t.Judge(2, kTableMessageCode, PackCommand({ kAck, 1, t.Serial() }, 0));
        EXPECT_EQ(Verdict::kMove, last.verdict);
        EXPECT_TRUE(last.noPlay);
        ASSERT_TRUE(Play(t, 2, { kAck, 1, t.Serial() }));
        for (const std::vector<int32_t>& stray : { std::vector<int32_t>{ kAck, 1, t.Serial() }, std::vector<int32_t>{ kAck, 2, t.Serial() + 1 } })
        {
            const tablehost::Judgement j = t.Judge(stray[1] + 1, kTableMessageCode, PackCommand(stray, 0));
            EXPECT_EQ(Verdict::kRefused, j.verdict) << stray[2];
            Outbox answer;
            t.Refuse(stray[1] + 1, j, answer);
            EXPECT_TRUE(answer.empty()) << stray[2];
        }
        Outbox next;
        t.ToWaiting(next);
        tablehost::DealRandom random(5);
        t.Deal(random, next);
        EXPECT_EQ(1, t.Dealer());
    }

    TEST(Mahjong136Table, WildTilesStandInAndAreNeverClaimedWith)
    {
        // The marker 28 makes 29 wild. Seat 2 holds 29 29 with 24 25: the discard 24 offers
        // no triplet of wilds, the sequence 25-26 only of real tiles; seat 3 wins with a wild.
        Mahjong136Table t(Kind(2));
        Outbox out;
        t.DealWall({ Wall({ "11 12 13 14 15 16 17 18 19 21 22 23 24", "29 29 33 33 35 35 37 37 39 71 72 25 26",
                            "31 32 33 34 35 36 37 38 39 77 77 77 29", "11 12 13 14 15 16 17 18 19 21 22 23 27" },
                          "72", "", "28") },
                   out);
        EXPECT_EQ(29, t.WildTile());
        ASSERT_TRUE(Play(t, 1, { 4, 0, 24 }));
        ASSERT_TRUE(t.Claiming());
        EXPECT_FALSE(t.OfferOf(2).triplet);
        ASSERT_EQ(1u, t.OfferOf(2).sequences.size());
        EXPECT_EQ(25, t.OfferOf(2).sequences[0][0]);
        EXPECT_TRUE(t.OfferOf(3).win);  // 29 stands for the pair's second 24
        EXPECT_FALSE(Play(t, 2, { 5, 1, 24, 29, 25 }));  // a wild in the sequence
        EXPECT_TRUE(Play(t, 2, { 13, 1 }));
        EXPECT_TRUE(Play(t, 3, { 8, 2 }));
        if (t.OfferOf(4).Any())
        {
            EXPECT_TRUE(Play(t, 4, { 13, 3 }));
        }
        EXPECT_EQ(3, t.Winner());
        // The tally of the wild 29 (weight 2) and its follower 21 (weight 1): seat 1 holds a
        // 21 (1), seat 2 two 29s (4), seat 3 a 29 (2), seat 4 a 21 (1); the counts sum to 8.
        EXPECT_EQ((std::vector<int64_t>{ 4 - 8, 16 - 8, 8 - 8, 4 - 8 }), t.Tally());
        // The win: 1 unit from the discarder, plus the tally.
        EXPECT_EQ((std::vector<int64_t>{ -1 - 4, 8, 1, -4 }), t.Settle());
    }

    TEST(Mahjong136Table, ASetAsideSuitIsDiscardedFirstAndBarsAWin)
    {
        // Seat 1's shortest suit is 2 (the 24 alone), seat 2's is 1 (11 12 13): at kind 6 seat 1
        // must throw the 24 first, and seat 2's four melds and pair on it are no win there.
        const std::vector<std::string> hands = { "11 12 13 14 15 16 17 18 19 31 32 33 24", "11 12 13 21 22 23 24 31 32 33 34 35 36",
                                                 "25 26 27 28 29 32 34 36 38 77 78 79 71", "37 37 39 39 71 72 73 74 77 78 79 27 28" };
        const struct
        {
            int kind;
            bool otherDiscardRefused, win;
        } cases[] = { { 1, false, true }, { 6, true, false } };
        for (const auto& c : cases)
        {
            Mahjong136Table t(Kind(c.kind));
            Outbox out;
            t.DealWall(Wall(hands, "39", ""), out);
            if (c.kind == 6)
            {
                EXPECT_EQ(2, t.SetAsideSuit(1));
                EXPECT_EQ(1, t.SetAsideSuit(2));
            }
            const std::string before = Picture(t);
            const tablehost::Judgement other = t.Judge(1, kTableMessageCode, PackCommand({ 4, 0, 11 }, 0));
            EXPECT_EQ(c.otherDiscardRefused, other.verdict == Verdict::kRefused) << c.kind;
            EXPECT_EQ(before, Picture(t)) << c.kind;
            ASSERT_TRUE(Play(t, 1, { 4, 0, 24 })) << c.kind;
            EXPECT_EQ(c.win, t.OfferOf(2).win) << c.kind;
            EXPECT_EQ(c.win, t.WinsWith(2, 24)) << c.kind;
            EXPECT_EQ(c.win, Play(t, 2, { 8, 1 })) << c.kind;
        }
    }

    TEST(Mahjong136Table, TamperedCommandsAreRefusedAndChangeNothing)
    {
        Mahjong136Table t(Kind(1));
        Outbox out;
        t.DealWall(Wall(kQuietHands, "25", ""), out);
        const struct
        {
            const char* name;
            int seat;
            std::string body;
        } cases[] = {
            { "a tile not held", 1, PackCommand({ 4, 0, 77 }, 0) },
            { "tile 200", 1, PackCommand({ 4, 0, 200 }, 0) },
            { "seat 7", 1, PackCommand({ 4, 7, 11 }, 0) },
            { "another seat's number", 1, PackCommand({ 4, 2, 11 }, 0) },
            { "out of turn", 2, PackCommand({ 4, 1, 31 }, 0) },
            { "a claim not offered", 2, PackCommand({ 6, 1, 24 }, 0) },
            { "a pass with no offer", 3, PackCommand({ 13, 2 }, 0) },
            { "a win that is none", 1, PackCommand({ 8, 0 }, 0) },
            { "a quad of tiles not held", 1, PackCommand({ 7, 0, 11, 1 }, 0) },
            { "an acknowledgement of another serial", 2, PackCommand({ 20, 1, 99 }, 0) },
            { "a command of no kind", 1, PackCommand({ 99, 0 }, 0) },
            { "no separator", 1, shedhost::EncodeRecordText("cmd:4,0,11," + std::string(256 - 11, '\0')) },
            { "a truncated record", 1, shedhost::EncodeRecordText(std::string("cmd:4,0,11,|0") + '\0') },
            { "not Base64", 1, "cmd:4,0,11,|0" },
        };
        for (const auto& c : cases)
        {
            const std::string before = Picture(t);
            const tablehost::Judgement j = t.Judge(c.seat, kTableMessageCode, c.body);
            EXPECT_EQ(Verdict::kRefused, j.verdict) << c.name;
            EXPECT_FALSE(j.reason.empty()) << c.name;
            EXPECT_EQ(before, Picture(t)) << c.name;
            Outbox answer;
            t.Refuse(c.seat, j, answer);
            ASSERT_EQ(2u, answer.size()) << c.name;  // its current event again, and a notice
            EXPECT_EQ(c.seat, answer[0].seat);
            EXPECT_EQ(kDraw, LastCode(answer, c.seat)) << c.name;
            EXPECT_TRUE(answer[1].plainId);
        }
        // Apply refuses what Judge would.
        EXPECT_FALSE(t.Apply(2, TableMove{ kDiscard, { 31 } }, out));
        // The standing event's acknowledgement is taken once.
        EXPECT_TRUE(Play(t, 2, { 20, 1, t.Serial() }));
        EXPECT_FALSE(Play(t, 2, { 20, 1, t.Serial() }));
    }

    TEST(Mahjong136Table, TheViewSeatNoticeIsTakenOnceAnEventAndChangesNothing)
    {
        // A client that has rebuilt its table sends {30, its seat}: during a claim too, without
        // answering the claim; not again at the same event; dropped unanswered after the hand.
        Mahjong136Table t(Kind(1));
        Outbox out;
        t.DealWall(Wall({ "11 12 13 14 15 16 17 18 19 21 22 23 24", "25 26 33 33 35 35 37 37 39 71 72 73 74",
                          "31 31 32 32 34 34 36 36 38 38 77 78 79", "11 12 13 14 15 16 17 18 19 21 22 23 27" },
                        "29", "", "28"),
                   out);
        auto judge = [&t](int seat, const std::vector<int32_t>& values) { return t.Judge(seat, kTableMessageCode, PackCommand(values, 0)); };
        for (int seat : { 1, 2 })
        {
            const std::string before = Picture(t);
            EXPECT_TRUE(Play(t, seat, { 30, seat - 1 })) << "seat " << seat;
            EXPECT_EQ(before, Picture(t)) << "seat " << seat;
            const tablehost::Judgement again = judge(seat, { 30, seat - 1 });
            EXPECT_EQ(Verdict::kRefused, again.verdict) << "seat " << seat;
            Outbox answer;
            t.Refuse(seat, again, answer);
            EXPECT_TRUE(answer.empty()) << "seat " << seat;
        }
        // Malformed ones are refusals like any other: the seat's event again and a notice.
        for (const std::vector<int32_t>& bad : { std::vector<int32_t>{ 30, 2 }, std::vector<int32_t>{ 30, 0, 5 }, std::vector<int32_t>{ 30 } })
        {
            const tablehost::Judgement j = judge(1, bad);
            EXPECT_EQ(Verdict::kRefused, j.verdict);
            Outbox answer;
            t.Refuse(1, j, answer);
            EXPECT_EQ(2u, answer.size());
        }
        ASSERT_TRUE(Play(t, 1, { 4, 0, 24 }));
        ASSERT_TRUE(t.Claiming());
        ASSERT_EQ(2, t.TurnSeat());
        EXPECT_TRUE(Play(t, 2, { 30, 1 }));  // a new event: taken again
        EXPECT_TRUE(t.Claiming());
        EXPECT_FALSE(t.OfferOf(2).answered);
        EXPECT_EQ(2, t.TurnSeat());
        ASSERT_TRUE(Play(t, 2, { 13, 1 }));
        EXPECT_FALSE(t.Claiming());

        // Between hands (the table waits for its next deal).
        t.ToWaiting(out);
        const tablehost::Judgement between = judge(1, { 30, 0 });
        EXPECT_EQ(Verdict::kRefused, between.verdict);
        Outbox answer;
        t.Refuse(1, between, answer);
        EXPECT_TRUE(answer.empty());
    }

    // A whole hand: bots at seats 2-4, seat 1 played by command texts (it throws back what
    // it draws, wins when it can and passes every claim).
    struct HandRun
    {
        bool over = false;
        int winner = 0;
        int moves = 0;
        std::vector<int64_t> units;
    };
    HandRun PlayHand(int kind, uint64_t seed)
    {
        Mahjong136Table t(Kind(kind));
        Outbox out;
        tablehost::DealRandom random(seed);
        t.Deal(random, out);
        HandRun run;
        while (!t.HandOver() && run.moves < 2000)
        {
            const int seat = t.TurnSeat();
            if (seat == 0)
                break;
            if (seat == 1)
            {
                std::vector<int32_t> command;
                if (t.Claiming())
                    command = t.OfferOf(1).win ? std::vector<int32_t>{ 8, 0 } : std::vector<int32_t>{ 13, 0 };
                else if (t.WinsWith(1, kNoTile))
                    command = { 8, 0 };
                else
                {
                    // The set-aside suit first where the table has one.
                    uint8_t tile = t.Hand(1).back();
                    for (uint8_t h : t.Hand(1))
                        if (t.SetAsideSuit(1) != 0 && SuitOf(h) == t.SetAsideSuit(1))
                            tile = h;
                    command = { 4, 0, tile };
                }
                EXPECT_TRUE(Play(t, 1, command, &out)) << "kind " << kind << " move " << run.moves;
            }
            else
                EXPECT_TRUE(t.Apply(seat, t.BotMove(seat), out)) << "kind " << kind << " move " << run.moves;
            ++run.moves;
            // Every tile is somewhere, once.
            Tiles all;
            for (int s = 1; s <= kSeats; ++s)
            {
                all.insert(all.end(), t.Hand(s).begin(), t.Hand(s).end());
                all.insert(all.end(), t.Discards(s).begin(), t.Discards(s).end());
                for (const Meld& m : t.Melds(s))
                    all.insert(all.end(), m.tiles.begin(), m.tiles.end());
            }
            const size_t marker = t.Marker() == kNoTile ? 0 : 1;
            EXPECT_EQ(136u, all.size() + t.WallLeft() + marker) << "kind " << kind << " move " << run.moves;
            for (int s = 1; s <= kSeats; ++s)
                EXPECT_EQ((t.TurnSeat() == s && !t.Claiming()) || (t.HandOver() && t.Winner() == s) ? 14u : 13u,
                          t.Hand(s).size() + 3 * t.Melds(s).size())  // a quad counts as three: its fourth drew a tile
                    << "kind " << kind << " seat " << s << " move " << run.moves;
        }
        run.over = t.HandOver();
        run.winner = t.Winner();
        run.units = t.Settle();
        Outbox end;
        t.EndHand({ 1, 2, 3, 4 }, 10, end);
        EXPECT_EQ(4u, end.size());
        return run;
    }

    TEST(Mahjong136Table, WholeHandsFromFixedSeedsAtEveryVariant)
    {
        int wins = 0;
        for (int kind = 0; kind <= 6; ++kind)
            for (uint64_t seed : { 1u, 2u, 3u, 17u })
            {
                const HandRun run = PlayHand(kind, seed);
                EXPECT_TRUE(run.over) << "kind " << kind << " seed " << seed;
                int64_t sum = 0;
                for (int64_t u : run.units)
                    sum += u;
                EXPECT_EQ(0, sum) << "kind " << kind << " seed " << seed;
                wins += run.winner != 0 ? 1 : 0;
            }
        EXPECT_GT(wins, 0);  // the bots' play reaches wins, not only walls run out
    }
}
