// The JSON card table on the host: the pack's order, the deal, plays, passes and tricks, the
// commands a tampered client may send, automatic play, the game's end and whole games of bots.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/JsonCard/JsonCardTable.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace json_card_table_tests
{
    using jsoncardhost::JsonCardTable;
    using tablehost::Outbox;
    using tablehost::Verdict;

    constexpr int32_t kCode = jsoncardhost::kTableMessageCode;

    // A card's index from its suit (0 diamonds, 1 clubs, 2 hearts, 3 spades) and rank (1 the
    // ace ... 13 the king), as the pack is ordered.
    int Card(int suit, int rank) { return suit * 13 + rank; }

    // A pack dealt in seat blocks; seat 1 holds the three of diamonds unless told otherwise.
    std::vector<int> Pack(const std::vector<std::vector<int>>& firstCards)
    {
        // The named cards are set aside for all seats first, so the filler never deals a card
        // twice. Seats named short or not at all are then filled in order from the lowest free
        // index. Pack({}) gives seat 1 the cards 1..13, seat 2 14..26, and so on.
        std::vector<int> pack;
        std::set<int> used;
        for (const std::vector<int>& seat : firstCards)
            used.insert(seat.begin(), seat.end());
        // One counter serves all four seats, so the filler only climbs. With {3, 2} named for seat
        // 1 and 5 for seat 2, seat 1 goes on with 1, 4, 6.
        int next = 1;
        for (size_t s = 0; s < 4; ++s)
        {
            std::vector<int> hand = s < firstCards.size() ? firstCards[s] : std::vector<int>();
            while (hand.size() < 13)
            {
                while (used.count(next) != 0)
                    ++next;
                hand.push_back(next);
                used.insert(next);
            }
            pack.insert(pack.end(), hand.begin(), hand.end());
        }
        return pack;
    }

    // What one command led to: the judgement, whether a judged move was also applied, and the
    // messages of that step alone.
    struct Sent
    {
        tablehost::Judgement judgement;
        bool applied = false;
        Outbox out;
    };
    // Runs a command the way a host would: Judge first, then Apply with the judged move, or
    // Refuse. Every verdict other than kMove ends in Refuse, the automatic play ones too, so the
    // tests of command 2 call Judge directly.
    Sent Send(JsonCardTable& table, int seat, const std::string& body)
    {
        Sent s;
        s.judgement = table.Judge(seat, kCode, body);
        if (s.judgement.verdict == Verdict::kMove)
            s.applied = table.Apply(seat, s.judgement.move, s.out);
        else
            table.Refuse(seat, s.judgement, s.out);
        return s;
    }
    std::string Play(int card) { return "[1," + std::to_string(card) + "]"; }

    JsonDocument Parsed(const std::string& body)
    {
        JsonDocument d;
        d.Parse(body.c_str(), body.size());
        return d;
    }

    // [SECTION] The pack
    TEST(JsonCardPackTest, IndexesRunBySuitThenFromTheAceAndBeatFromTheThreeToTheTwo)
    {
        EXPECT_EQ(Card(0, 3), jsoncardhost::kLeadCard);
        struct Case
        {
            int card, strength;
        };
        // The suit plays no part and the ranks wrap at the three: rank 4 gives 1, rank 10 gives 7,
        // the king 10, then the ace 11 and the two 12.
        const Case cases[] = {
            {Card(0, 3), 0}, {Card(1, 3), 0}, {Card(3, 4), 1}, {Card(2, 10), 7}, {Card(0, 13), 10},
            {Card(0, 1), 11}, {Card(3, 1), 11}, {Card(0, 2), 12}, {Card(3, 2), 12},
        };
        for (const Case& c : cases)
            EXPECT_EQ(jsoncardhost::Strength(c.card), c.strength) << c.card;
    }

    TEST(JsonCardPackTest, ADealGivesEverySeatThirteenOfTheFiftyTwoAndTheThreeOfDiamondsLeads)
    {
        for (uint64_t seed : {1u, 2u, 77u})
        {
            JsonCardTable table;
            tablehost::DealRandom random(seed);
            Outbox out;
            table.Deal(random, out);
            // A set drops duplicates, so 52 members with a lowest of 1 and a highest of 52 prove
            // that each index was dealt exactly once.
            std::set<int> all;
            for (int s = 1; s <= 4; ++s)
            {
                EXPECT_EQ(table.Held(s).size(), 13u);
                all.insert(table.Held(s).begin(), table.Held(s).end());
                // Only the seat that holds index 3 passes this test, so the turn is compared with
                // the leader's seat alone.
                if (std::count(table.Held(s).begin(), table.Held(s).end(), jsoncardhost::kLeadCard) == 1)
                    EXPECT_EQ(table.TurnSeat(), s) << seed;
            }
            EXPECT_EQ(all.size(), 52u);
            EXPECT_EQ(*all.begin(), 1);
            EXPECT_EQ(*all.rbegin(), 52);
            ASSERT_EQ(out.size(), 4u);
            EXPECT_EQ(table.Phase(), jsoncardhost::kPlayPhase);
        }
    }

    // [SECTION] Each seat's state
    TEST(JsonCardStateTest, ASeatSeesItsOwnCardsAndOnlyTheCountOfTheOthers)
    {
        JsonCardTable table;
        Outbox out;
        // With no cards named, seat 1 gets 1..13 and with them the lead card. That is why turnSeat
        // below is 0, the wire's number for seat 1, and lastSeat is -1 while nobody has acted.
        table.DealCards(Pack({}), out);
        ASSERT_EQ(out.size(), 4u);
        for (const tablehost::Outgoing& o : out)
        {
            JsonDocument d = Parsed(o.body);
            ASSERT_TRUE(d.IsObject()) << o.body;
            EXPECT_EQ(d["phase"].GetInt(), 3);
            EXPECT_EQ(d["turnSeat"].GetInt(), 0);
            EXPECT_EQ(d["lastSeat"].GetInt(), -1);
            ASSERT_EQ(d["seats"].Size(), 4u);
            for (int s = 0; s < 4; ++s)
            {
                const JsonValue& seat = d["seats"][s];
                ASSERT_EQ(seat["hand"].Size(), 13u);
                EXPECT_EQ(seat["seatValue"].GetInt(), 13);
                EXPECT_FALSE(seat["done"].GetBool());
                // Outgoing counts seats from 1 and the JSON from 0, hence the minus one.
                const bool own = s == o.seat - 1;
                // Checked both ways: a zero in the viewer's own hand fails just as a visible face
                // in another seat's hand does.
                for (const JsonValue& c : seat["hand"].GetArray())
                    EXPECT_EQ(c.GetInt() != 0, own) << "seat " << o.seat << " sees seat " << s + 1;
            }
        }
    }

    // [SECTION] Plays, passes and tricks
    TEST(JsonCardPlayTest, AroundToTheStandingCardItsSeatLeadsAgainWithTheTrickCleared)
    {
        JsonCardTable table;
        Outbox out;
        // The named cards let the trick climb by strength: the three (0), the five (2), the ace
        // (11), then seat 1's two (12), which nothing can beat.
        table.DealCards(Pack({{Card(0, 3), Card(0, 2)}, {Card(0, 5)}, {Card(0, 1)}, {Card(1, 4)}}), out);
        ASSERT_TRUE(Send(table, 1, Play(Card(0, 3))).applied);
        ASSERT_TRUE(Send(table, 2, Play(Card(0, 5))).applied);
        ASSERT_TRUE(Send(table, 3, Play(Card(0, 1))).applied);
        // This pass does not end the trick, because the turn moves on to seat 1 while seat 3's ace
        // stands. Seat 1 has to beat the ace or pass.
        ASSERT_TRUE(Send(table, 4, "[1,0]").applied);
        ASSERT_TRUE(Send(table, 1, Play(Card(0, 2))).applied);  // a two over the ace
        EXPECT_EQ(table.Standing(), 1);
        for (int s : {2, 3})
            ASSERT_TRUE(Send(table, s, "[1,0]").applied);
        // The third pass in a row brings the turn back to seat 1, whose two stands. That clears
        // the standing seat and every shown card, while lastSeat still names seat 4, as 3 on the
        // wire.
        Sent last = Send(table, 4, "[1,0]");
        ASSERT_TRUE(last.applied);
        EXPECT_EQ(table.TurnSeat(), 1);
        EXPECT_EQ(table.Standing(), 0);
        JsonDocument d = Parsed(last.out[0].body);
        EXPECT_EQ(d["lastSeat"].GetInt(), 3);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(d["seats"][s]["shownCard"].GetInt(), 0);
        EXPECT_EQ(Send(table, 1, "[1,0]").judgement.verdict, Verdict::kRefused);  // the lead again
    }

    // A tampered client's commands: refused to the sender alone, nothing changed.
    TEST(JsonCardPlayTest, CommandsThatAreNoMoveAreRefusedToTheSenderAndChangeNothing)
    {
        JsonCardTable table;
        Outbox dealt;
        // Seat 1 also holds the three of clubs, which a case below tries from seat 2. Seat 2 holds
        // the four that is finally taken, so the refusals are not for want of a good play.
        table.DealCards(Pack({{Card(0, 3), Card(1, 3)}, {Card(0, 5), Card(0, 4)}}), dealt);
        ASSERT_TRUE(Send(table, 1, Play(Card(0, 3))).applied);
        struct Case
        {
            int seat;
            std::string body;
            const char* why;
        };
        // The three of diamonds stands and it is seat 2's turn throughout. The first case is index
        // 4 + 39 = 43, the four of spades. It would beat the three, but the filler dealt it to
        // seat 4, so only the check of the held cards can refuse it.
        const Case cases[] = {
            {2, Play(Card(0, 4) + 13 * 3), "a card of another seat"},
            {2, Play(Card(1, 3)), "a card held by another seat, of the same rank"},
            {2, "[1,99]", "no card"},
            {2, "[1,-1]", "no card"},
            {3, Play(Card(0, 6)), "out of turn"},
            {2, "[3]", "no such command"},
            {2, "[1]", "a play without its card"},
            {2, "[1,4,5]", "a play of two"},
            {2, "[2,1]", "command 2 with a value"},
            {2, "[1,4.5]", "a card that is no integer"},
            {2, "{\"play\":4}", "no array"},
            {2, "[]", "empty"},
            {2, "1,4", "no JSON"},
            {2, std::string(100, '['), "long"},
        };
        for (const Case& c : cases)
        {
            // The state is taken with the same kind, 0, before and after the command, so the two
            // texts can differ only if the table changed.
            const std::string before = table.StateFor(c.seat, 0);
            Sent s = Send(table, c.seat, c.body);
            EXPECT_EQ(s.judgement.verdict, Verdict::kRefused) << c.why;
            EXPECT_FALSE(s.judgement.notice.empty()) << c.why;
            // Two messages and no more: the state as it stands comes first and the notice second.
            // The checks below rely on that order.
            ASSERT_EQ(s.out.size(), 2u) << c.why;
            for (const tablehost::Outgoing& o : s.out)
                EXPECT_EQ(o.seat, c.seat) << c.why;
            EXPECT_EQ(Parsed(s.out[0].body)["stateKind"].GetInt(), jsoncardhost::kRefusedState) << c.why;
            EXPECT_TRUE(s.out[1].plainId) << c.why;
            EXPECT_NE(s.out[1].body.find(s.judgement.notice), std::string::npos) << c.why;
            EXPECT_EQ(table.StateFor(c.seat, 0), before) << c.why;
        }
        // The same card is taken in the next step, so the message code alone causes this refusal.
        EXPECT_EQ(table.Judge(2, 5005, Play(Card(0, 4))).verdict, Verdict::kRefused);  // another code
        // The four of diamonds beats the three: only now does seat 2's play go through.
        EXPECT_TRUE(Send(table, 2, Play(Card(0, 4))).applied);
    }

    TEST(JsonCardPlayTest, AnEqualRankDoesNotBeatAndNoCommandIsTakenOutsideAGame)
    {
        // No deal has been made yet, so the table is still in its waiting phase and refuses both a
        // play and the switch.
        JsonCardTable table;
        EXPECT_EQ(table.Judge(1, kCode, Play(3)).verdict, Verdict::kRefused);
        EXPECT_EQ(table.Judge(1, kCode, "[2]").verdict, Verdict::kRefused);
        Outbox out;
        // Index 16 is the three of clubs, strength 0 like the standing card, and a play must be
        // strictly higher. Index 18, the five of clubs, has strength 2 and goes through.
        table.DealCards(Pack({{Card(0, 3)}, {Card(1, 3), Card(1, 5)}}), out);
        ASSERT_TRUE(Send(table, 1, Play(Card(0, 3))).applied);
        EXPECT_EQ(Send(table, 2, Play(Card(1, 3))).judgement.verdict, Verdict::kRefused);
        EXPECT_TRUE(Send(table, 2, Play(Card(1, 5))).applied);
    }

    TEST(JsonCardPlayTest, CommandTwoSwitchesTheSeatsAutomaticPlay)
    {
        JsonCardTable table;
        Outbox out;
        table.DealCards(Pack({}), out);
        // Judge is const and only names the switch to make. The seat's flag changes in
        // SetAutoPlay, which is why the verdict turns to kAutoPlayOff only after that call.
        EXPECT_EQ(table.Judge(3, kCode, "[2]").verdict, Verdict::kAutoPlayOn);
        out.clear();
        table.SetAutoPlay(3, true, out);
        // All four seats are sent a state, not just the one that switched.
        EXPECT_EQ(out.size(), 4u);
        EXPECT_TRUE(table.AutoPlay(3));
        EXPECT_EQ(table.Judge(3, kCode, "[2]").verdict, Verdict::kAutoPlayOff);
    }

    // [SECTION] The game's end
    TEST(JsonCardEndTest, TheFirstSeatOutWinsAndTheOthersShowTheirCardsLeftAsALoss)
    {
        JsonCardTable table;
        Outbox out;
        table.DealCards(Pack({}), out);
        int moves = 0;
        Outbox last;
        // The bound turns a game that never ends into a failed assertion below instead of a hang.
        while (!table.HandOver() && moves < 1000)
        {
            const int seat = table.TurnSeat();
            // Cleared before each move, so after the loop it holds just the messages of the
            // winning play.
            last.clear();
            ASSERT_TRUE(table.Apply(seat, table.BotMove(seat), last)) << moves;
            ++moves;
        }
        ASSERT_TRUE(table.HandOver());
        const int winner = table.Winner();
        ASSERT_GE(winner, 1);
        EXPECT_TRUE(table.Held(winner).empty());
        // Units are indexed by seat minus one. The winner takes one unit from each of three
        // losers, so the sum is 3 - 1 - 1 - 1 = 0.
        const std::vector<int64_t> units = table.Settle();
        int64_t sum = 0;
        for (int s = 1; s <= 4; ++s)
        {
            sum += units[(size_t)s - 1];
            EXPECT_EQ(units[(size_t)s - 1], s == winner ? 3 : -1);
        }
        EXPECT_EQ(sum, 0);
        ASSERT_EQ(last.size(), 4u);
        JsonDocument d = Parsed(last[0].body);
        EXPECT_EQ(d["phase"].GetInt(), jsoncardhost::kFinishedPhase);
        EXPECT_EQ(d["turnSeat"].GetInt(), -1);
        for (int s = 1; s <= 4; ++s)
        {
            const JsonValue& seat = d["seats"][s - 1];
            // The size is unsigned, so it is cast before it is negated. A loser with 5 cards left
            // shows -5. The hands must therefore still be there after the end.
            EXPECT_EQ(seat["seatValue"].GetInt(), s == winner ? 0 : -(int)table.Held(s).size());
            EXPECT_EQ(seat["done"].GetBool(), s == winner);
        }
        EXPECT_EQ(table.Judge(winner, kCode, Play(1)).verdict, Verdict::kRefused);
        out.clear();
        // Going back to waiting clears the turn and the result: Settle then gives four zeros
        // instead of the last game's units.
        table.ToWaiting(out);
        EXPECT_EQ(table.Phase(), jsoncardhost::kWaitingPhase);
        EXPECT_EQ(table.TurnSeat(), 0);
        EXPECT_EQ(table.Settle(), std::vector<int64_t>(4, 0));
    }

    // Bots' games from many seeds: every bot move is taken, and each game ends and sums to zero.
    TEST(JsonCardEndTest, WholeGamesOfBotsEndAndSettleToZero)
    {
        // A move the table would not take makes Apply return false and fails the test at once,
        // with the seed printed so that the same deal can be replayed.
        for (uint64_t seed = 1; seed <= 40; ++seed)
        {
            JsonCardTable table;
            tablehost::DealRandom random(seed);
            Outbox out;
            table.Deal(random, out);
            int moves = 0;
            while (!table.HandOver() && moves < 1000)
            {
                const int seat = table.TurnSeat();
                ASSERT_TRUE(table.Apply(seat, table.BotMove(seat), out)) << seed;
                ++moves;
            }
            ASSERT_TRUE(table.HandOver()) << seed;
            int64_t sum = 0;
            for (int64_t u : table.Settle())
                sum += u;
            EXPECT_EQ(sum, 0) << seed;
        }
    }

    TEST(JsonCardEndTest, AReturningSeatGetsTheTableAsItStands)
    {
        JsonCardTable table;
        Outbox out;
        // Before a deal there is no game to show, so a snapshot writes nothing at all.
        table.Snapshot(2, out);
        EXPECT_TRUE(out.empty());
        table.DealCards(Pack({}), out);
        // Seat 1 leads and drops to 12 cards. The snapshot must show the three in its trick place
        // and the turn with seat 2, which is 1 on the wire.
        ASSERT_TRUE(Send(table, 1, Play(Card(0, 3))).applied);
        out.clear();
        table.Snapshot(2, out);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].seat, 2);
        JsonDocument d = Parsed(out[0].body);
        EXPECT_EQ(d["stateKind"].GetInt(), jsoncardhost::kSnapshotState);
        EXPECT_EQ(d["turnSeat"].GetInt(), 1);
        EXPECT_EQ(d["seats"][0]["shownCard"].GetInt(), Card(0, 3));
        EXPECT_EQ(d["seats"][0]["seatValue"].GetInt(), 12);
    }
}
