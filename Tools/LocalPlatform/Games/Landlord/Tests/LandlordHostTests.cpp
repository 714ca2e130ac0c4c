// Whole landlord hands at the table host, on a virtual server's clock: a player who leaves at
// once (the bots and automatic play take the hand to its end), a player who plays by a script
// of its own (passing bids and doubles, leading its lowest card, passing otherwise), and one
// who leaves in the middle. Each hand is settled once: the settlement sums to zero and the
// player's account moves by the round's end's own figure.
#include <gtest/gtest.h>

#include <stdio.h>

#include <sstream>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Landlord/LandlordTable.h"
#include "Tools/LocalPlatform/Games/Landlord/Tests/LandlordTestSupport.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"
#include "Tools/LocalPlatform/TableHost/TableHost.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/VirtualServer.h"

namespace landlord_host_tests
{
    using namespace landlord_test;

    constexpr int32_t kUser = 100001;
    constexpr int64_t kCoins = 50000;
    // kTable frames carry the game's messages both ways: the host's messages to the player and the
    // player's own moves.
    constexpr int32_t kLogin = 35000, kJoin = 35001, kTable = 35004;
    constexpr int kConnection = 1;

    // The rules name goes into the JSON as it is, so it must need no escaping. Level 0 has stake
    // 10, the level PlayHand joins and the stake it looks for in the log, and its coin range
    // admits the 50000 the player starts with. Three bot names fill even the table with four
    // seats.
    std::string Catalogue(const char* rules, int seats)
    {
        return std::string("{\"tables\":[{\"entry\":3,\"messageGame\":3,\"rules\":\"") + rules + "\",\"name\":\"t\",\"seats\":" +
               std::to_string(seats) +
               ",\"turnSeconds\":15,\"bots\":[\"a\",\"b\",\"c\"],\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000},"
               "{\"stake\":20,\"minCoins\":0,\"maxCoins\":100000},{\"stake\":30,\"minCoins\":0,\"maxCoins\":100000}]}]}";
    }

    // Holds one balance that both methods share, so the player's data always shows the coins as
    // the last settlement left them.
    class OneAccount final : public tablehost::TableAccounts
    {
    public:
        bool FindSignedIn(int32_t userId, std::string* account, std::string* playerJson) const override
        {
            // For any other user the outputs stay untouched and the answer is false.
            if (userId != kUser)
                return false;
            *account = "player";
            *playerJson = "{\"UserId\":" + std::to_string(kUser) + ",\"Nickname\":\"p\",\"Coins\":" + std::to_string(coins) + "}";
            return true;
        }
        bool ApplyCoins(std::vector<CoinChange>* changes) override
        {
            // Counts calls and not changes, which lets PlayHand check that a hand was paid in a
            // single settlement.
            ++writes;
            for (CoinChange& c : *changes)
            {
                // The balance stops at zero: with 50 coins a change of -60 leaves 0. PlayHand
                // compares the movement with the full settlement, so kCoins must stay larger than
                // any loss in these hands.
                coins = coins + c.delta < 0 ? 0 : coins + c.delta;
                c.after = coins;
            }
            return true;
        }
        int64_t coins = kCoins;
        int writes = 0;
    };

    // The frame goes straight to the server without passing through a decoder, so the checksum
    // flag is set by hand.
    loopback::Frame FrameOf(int32_t msgId, const std::string& body)
    {
        loopback::Frame frame;
        frame.connection = kConnection;
        frame.msgId = msgId;
        frame.userId = kUser;
        frame.version = wire::kProtocolVersion;
        frame.body = body;
        frame.checksumValid = true;
        return frame;
    }

    // What one hand leaves for the tests to check. roundEnd is filled only if the player was still
    // connected at the end, and moves counts every action sent: bids, doubles, plays and passes.
    struct HostRun
    {
        std::vector<std::string> log;
        std::vector<int64_t> settled;  // the host's settlement line
        Read roundEnd;                 // the player's 1002 with result 0
        int refused = 0, moves = 0;
    };

    // A hand at a table of the kind: the player joins, plays `script` moves of its own (all
    // of them with -1) and then leaves, or stays to the end.
    HostRun PlayHand(const char* rules, int seats, int scriptMoves, uint64_t seed)
    {
        HostRun run;
        tablehost::TableCatalogue catalogue;
        std::string error;
        EXPECT_TRUE(tablehost::ReadTableCatalogue(Catalogue(rules, seats), &catalogue, &error)) << error;
        // The catalogue's rules name selects one of these makers, so each name the tests pass must
        // appear here.
        const std::vector<tablehost::RulesKind> kinds = {
            {"landlord", &landlordhost::MakeLandlordTable, &landlordhost::LandlordSuits},
            {"landlord-wild", &landlordhost::MakeWildLandlordTable, &landlordhost::LandlordSuits},
            {"landlord-noshuffle", &landlordhost::MakeNoShuffleLandlordTable, &landlordhost::LandlordSuits},
        };
        OneAccount accounts;
        tablehost::TableHostOptions options;
        options.seed = seed;
        // The callback writes into run, which is declared before the host and therefore still
        // exists for as long as the host does.
        options.log = [&run](const std::string& line) { run.log.push_back(line); };
        tablehost::TableHost host(catalogue, kinds, accounts, options);
        virtual_server::VirtualServer server(host);
        server.Open(kConnection);
        server.Receive(FrameOf(kLogin, "{}"));
        server.Receive(FrameOf(kJoin, "{\"level\":0,\"mode\":3,\"extra\":-1}"));
        // standing is the seat whose play is to be beaten, or the seat that has to lead; -1 until
        // the bidding has settled it.
        int mySeat = -1, standing = -1;
        bool gone = scriptMoves == 0, ended = false;
        if (gone)
            server.Hangup(kConnection);
        size_t seen = 0;
        // Once the player has gone, no round end reaches it and ended stays false, so the tick
        // limit ends the loop: 20000 steps of half a second give the hand 10000 virtual seconds.
        for (int tick = 0; tick < 20000 && !ended; ++tick)
        {
            for (; seen < server.sent.size() && !ended; ++seen)
            {
                // A copy, because Receive below can add to server.sent while this message is still
                // in use.
                const virtual_server::VirtualServer::Sent s = server.sent[seen];
                if (s.connection != kConnection || s.frame.msgId != kTable)
                    continue;
                const Read m = ReadMessage(s.frame.body);
                EXPECT_TRUE(m.ok) << s.frame.body;
                if (m.type == 1002 && m.result == 0)
                {
                    run.roundEnd = m;
                    ended = true;
                    break;
                }
                if (m.type == 1002 && m.result == -1)
                    ++run.refused;
                // The message that closes the bidding turns next to the doubling, as 20 plus a
                // seat. That seat is the landlord, who will lead the first trick.
                if (m.type == 1001 && m.next >= 20 && m.next < 30)
                    standing = m.next - 20;
                // An accepted play makes its seat the standing one and a pass changes nothing, so
                // when all others have passed, the turn returns to a seat that equals standing and
                // must lead.
                if (m.type == 1002 && m.result == 1)
                    standing = m.seat;
                if (mySeat < 0 && (m.type == 1006 || m.type == 1004))
                    mySeat = 0;  // the table's first seat is the first player's
                if (gone || mySeat < 0)
                    continue;
                std::string action;
                // next holds the phase as well as the seat: the seat plus 30 asks for a bid, plus
                // 20 for the answer to doubling, and the bare seat for a play.
                if (m.next == mySeat + 30)
                    action = Action(mySeat, 1001, 6);
                else if (m.next == mySeat + 20)
                    action = Action(mySeat, 1009, 0);
                else if (m.next == mySeat && m.type != 1008)
                {
                    if (standing == mySeat)
                    {
                        // The host lists a hand from high to low, so the last card is the lowest,
                        // and a single card is always a legal lead.
                        const std::vector<Card> lowest = {m.players[(size_t)mySeat].hand.back()};
                        action = Action(mySeat, 1002, -1, &lowest);
                    }
                    else
                        action = Action(mySeat, 1003, 0);
                }
                if (action.empty())
                    continue;
                server.Receive(FrameOf(kTable, action));
                // The connection closes right after the last scripted move. A count of -1, or one
                // larger than a hand can need, never matches and keeps the player to the end.
                if (++run.moves == scriptMoves)
                {
                    gone = true;
                    server.Hangup(kConnection);
                }
            }
            // The clock moves only after all waiting messages are answered, so the scripted player
            // replies at the moment it is asked and never runs into the turn limit.
            if (!ended)
                server.Advance(0.5);
        }
        // For a player who left, the remaining ticks run on after the settlement, so a second
        // payment would show here too.
        EXPECT_EQ(accounts.writes, 1);
        for (const std::string& line : run.log)
        {
            const size_t at = line.find("settled at stake 10: ");
            if (at == std::string::npos)
                continue;
            // 21 is the length of the text searched for above, so both must change together. The
            // reading stops at the first thing that is not a number.
            std::istringstream in(line.substr(at + 21));
            int64_t v = 0;
            while (in >> v)
                run.settled.push_back(v);
        }
        // One figure per seat; a second settlement line would add its own and give 6 instead of 3.
        EXPECT_EQ((int)run.settled.size(), seats);
        if (!run.settled.empty())
        {
            // The player sits in seat 0, so the first figure is its own.
            EXPECT_EQ(accounts.coins - kCoins, run.settled[0]);
        }
        if (run.roundEnd.ok)
        {
            EXPECT_EQ(run.roundEnd.level, run.settled.empty() ? 0 : run.settled[0]);
        }
        return run;
    }

    int64_t Sum(const std::vector<int64_t>& v)
    {
        int64_t s = 0;
        for (int64_t x : v)
            s += x;
        return s;
    }

    TEST(LandlordHostTest, APlayerWhoLeavesAtOnceIsPlayedOutBySettledAndPaid)
    {
        for (const char* rules : {"landlord", "landlord-wild", "landlord-noshuffle"})
        {
            const HostRun run = PlayHand(rules, 3, 0, 11);
            EXPECT_EQ(Sum(run.settled), 0) << rules;
            ASSERT_FALSE(run.settled.empty()) << rules;
            EXPECT_NE(run.settled[0], 0) << rules;
            // Every amount is a whole multiple of the stake of 10.
            EXPECT_EQ(run.settled[0] % 10, 0) << rules;
        }
    }

    TEST(LandlordHostTest, AScriptedSeatPlaysAWholeHandToItsSettlement)
    {
        for (int seats : {3, 4})
            for (uint64_t seed : {3, 4})
            {
                const std::string where = std::to_string(seats) + " seats, seed " + std::to_string(seed);
                // The huge move count keeps the player connected to the end, so the round end must
                // arrive, and no move of the script may be refused.
                const HostRun run = PlayHand("landlord", seats, 1 << 20, seed);
                ASSERT_TRUE(run.roundEnd.ok) << where;
                EXPECT_EQ(run.refused, 0) << where;
                EXPECT_GT(run.moves, 2) << where;
                EXPECT_EQ(Sum(run.settled), 0) << where;
                // The round's end: "doubles-bid-bombs-amount-spring", the player a farmer or
                // the landlord who pays or takes the amount from each farmer.
                std::vector<int64_t> parts;
                std::istringstream in(run.roundEnd.text);
                std::string part;
                while (std::getline(in, part, '-'))
                    parts.push_back(std::stoll(part));
                ASSERT_EQ(parts.size(), 5u) << where << ": " << run.roundEnd.text;
                const int64_t amount = parts[3];
                const bool landlord = run.roundEnd.players[0].isLandlord;
                // The settled figure is negative for a loss, hence the absolute value. With an
                // amount of 80 at three seats a farmer moves by 80 and the landlord by 160.
                EXPECT_EQ(std::llabs(run.settled[0]), landlord ? amount * (seats - 1) : amount) << where;
                // The bid is shifted once for each double, bomb and spring: a bid of 2 with one
                // double and one bomb gives 10 * (2 << 2) = 80.
                EXPECT_EQ(amount, 10 * (parts[1] << (parts[0] + parts[2] + parts[4]))) << where;
            }
    }

    // The player bids, answers the doubling and makes the first move of the play, then its
    // connection goes: the seat plays on in automatic play and the hand is settled once.
    TEST(LandlordHostTest, APlayerLeavingMidHandIsPlayedToTheEndAndSettled)
    {
        struct Case
        {
            const char* rules;
            int seats;
            uint64_t seed;
        };
        for (const Case& c : {Case{"landlord", 3, 5}, Case{"landlord", 4, 5}, Case{"landlord-wild", 3, 7}, Case{"landlord-noshuffle", 3, 9}})
        {
            const std::string where = std::string(c.rules) + ", " + std::to_string(c.seats) + " seats";
            const HostRun run = PlayHand(c.rules, c.seats, 3, c.seed);
            // Exactly three shows that the hand lasted long enough for the player to leave during
            // it.
            EXPECT_EQ(run.moves, 3) << where;
            EXPECT_FALSE(run.roundEnd.ok) << where;  // it had gone
            EXPECT_EQ(Sum(run.settled), 0) << where;
            ASSERT_FALSE(run.settled.empty()) << where;
            EXPECT_NE(run.settled[0], 0) << where;
            // The log line proves that the seat was carried on by automatic play, which the
            // settlement alone would not show.
            bool playedOn = false;
            for (const std::string& line : run.log)
                playedOn = playedOn || line.find("is gone: the seat plays on in automatic play") != std::string::npos;
            EXPECT_TRUE(playedOn) << where;
        }
    }
}
