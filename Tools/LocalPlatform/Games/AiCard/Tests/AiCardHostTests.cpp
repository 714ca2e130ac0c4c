// Whole AI card deals at the table host, on a virtual server's clock: a player who plays by a
// script of its own (no bid, no double, leading its first card, passing otherwise), and one who
// leaves in the middle (the bots, through the card-AI library, take the deal to its end). Each
// deal is settled once: the settlement sums to zero, the result record's scores are the
// settlement's units, and the player's account moves by its own figure.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/AiCard/AiCardMoves.h"
#include "Tools/LocalPlatform/Games/AiCard/AiCardTable.h"
#include "Tools/LocalPlatform/Games/AiCard/Tests/AiCardTestSupport.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"
#include "Tools/LocalPlatform/TableHost/TableHost.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/VirtualServer.h"

namespace ai_card_host_tests
{
    using namespace aicardhost;

    // This is the one user the fake account store knows; logging in as anyone else would find no
    // account.
    constexpr int32_t kUser = 100001;
    constexpr int64_t kCoins = 50000;
    constexpr int64_t kStake = 10;
    constexpr int32_t kLogin = 75000, kJoin = 75001, kTable = 75004, kNotice = 1;
    constexpr int kConnection = 1;
    constexpr int kMySeat = 1;  // the table's first seat is the first player's

    // The rules name must match the one registered with MakeAiCardTable. The tests join level 0,
    // whose stake of 10 has to agree with kStake and with the log text PlayDeal searches for.
    const char* const kCatalogue =
        "{\"tables\":[{\"entry\":7,\"messageGame\":7,\"rules\":\"aicard\",\"name\":\"t\",\"seats\":3,\"turnSeconds\":20,"
        "\"bots\":[\"a\",\"b\",\"c\"],\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000},"
        "{\"stake\":20,\"minCoins\":0,\"maxCoins\":100000},{\"stake\":30,\"minCoins\":0,\"maxCoins\":100000}]}]}";

    // Stands in for the account store with a single balance in memory. It counts the calls that
    // write coins, so a test can tell one settlement from two.
    class OneAccount final : public tablehost::TableAccounts
    {
    public:
        bool FindSignedIn(int32_t userId, std::string* account, std::string* playerJson) const override
        {
            if (userId != kUser)
                return false;
            *account = "player";
            *playerJson = "{\"UserId\":" + std::to_string(kUser) + ",\"Nickname\":\"p\",\"Coins\":" + std::to_string(coins) + "}";
            return true;
        }
        bool ApplyCoins(std::vector<CoinChange>* changes) override
        {
            ++writes;
            for (CoinChange& c : *changes)
            {
                // The balance stops at zero: 30 coins with a change of -40 leave 0. The starting
                // 50000 keeps the stakes here far from that floor, where the coin change would no
                // longer equal the settled figure.
                coins = coins + c.delta < 0 ? 0 : coins + c.delta;
                c.after = coins;
            }
            return true;
        }
        int64_t coins = kCoins;
        int writes = 0;
    };

    loopback::Frame FrameOf(int32_t msgId, const std::string& body)
    {
        loopback::Frame frame;
        frame.connection = kConnection;
        frame.msgId = msgId;
        frame.userId = kUser;
        frame.version = wire::kProtocolVersion;
        frame.body = body;
        // The frame is handed over directly without being parsed from bytes, so it has to declare
        // its own checksum valid.
        frame.checksumValid = true;
        return frame;
    }

    bool Decoded(const std::string& body, Record* r)
    {
        std::string bytes;
        // These are the same two steps Judge takes, Base64 text to bytes and bytes to a record,
        // and either one failing gives false.
        return shedhost::DecodeRecordText(body, &bytes) && Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), r);
    }

    // The script's answer to a record on its turn: the record back with the action's fields.
    std::string ScriptAnswer(Record r)
    {
        // Changing the phase is only for show, as the host goes by its own phase and reads just
        // the seat and the value. A bid of 0 means no bid.
        if (r.phase == kPhaseBiddingStarts || r.phase == kPhaseBidding)
            r.phase = kPhaseBidding, r.bidSeat = kMySeat, r.bidValue = 0;
        else if (r.phase == kPhaseChoice)
            r.choiceSeat = kMySeat, r.choice = 0;
        else if (r.phase == kPhasePlaying)
        {
            std::vector<int32_t> lead;
            SplitCards(UnpackText(r.lead.cards), &lead);
            r.play.seat = kMySeat;
            // An empty lead means the script may play freely, and a single card is a legal play
            // then; otherwise empty cards pass. Taking the front card needs a hand with cards in
            // it, which holds because the table gives no turn once a hand is empty.
            r.play.cards = lead.empty() ? aicard_test::Packed({HeldBy(r, kMySeat).front()}) : "";
        }
        else
            return {};
        return aicard_test::Body(r);
    }

    struct HostRun
    {
        std::vector<std::string> log;
        // Coin amounts read from the log, in seat order, so index 0 is the scripted player.
        std::vector<int64_t> settled;
        Record result;
        bool ended = false;
        int notices = 0, moves = 0;
        int64_t coinChange = 0;
    };

    // Plays one deal with the script in seat 1, which hangs up after scriptMoves answers. A number
    // too large to reach keeps the player to the end.
    HostRun PlayDeal(int scriptMoves, uint64_t seed)
    {
        HostRun run;
        tablehost::TableCatalogue catalogue;
        std::string error;
        EXPECT_TRUE(tablehost::ReadTableCatalogue(kCatalogue, &catalogue, &error)) << error;
        // AiCardSuits accepts only three seats and a ready card-AI library, so these tests depend
        // on that library being found.
        const std::vector<tablehost::RulesKind> kinds = {{"aicard", &MakeAiCardTable, &AiCardSuits}};
        EXPECT_TRUE(tablehost::TableHost::CheckCatalogue(catalogue, kinds, &error)) << error;
        OneAccount accounts;
        tablehost::TableHostOptions options;
        options.seed = seed;
        options.log = [&run](const std::string& line) { run.log.push_back(line); };
        tablehost::TableHost host(catalogue, kinds, accounts, options);
        virtual_server::VirtualServer server(host);
        server.Open(kConnection);
        server.Receive(FrameOf(kLogin, "{}"));
        server.Receive(FrameOf(kJoin, "{\"level\":0,\"mode\":7,\"extra\":-1}"));
        bool gone = false;
        size_t seen = 0;
        // The limit stops a stuck deal: 20000 ticks of half a second are 10000 seconds on the
        // virtual clock, which cost no real waiting.
        for (int tick = 0; tick < 20000 && !run.ended; ++tick)
        {
            for (; seen < server.sent.size() && !run.ended; ++seen)
            {
                // The entry is copied because answering below can add to server.sent, and a
                // growing vector would leave a reference dangling. Entries added that way are
                // picked up by this same loop through seen.
                const virtual_server::VirtualServer::Sent s = server.sent[seen];
                if (s.connection != kConnection)
                    continue;
                if (s.frame.msgId == kNotice)
                    ++run.notices;
                if (s.frame.msgId != kTable)
                    continue;
                Record r;
                EXPECT_TRUE(Decoded(s.frame.body, &r)) << s.frame.body;
                if (r.phase == kPhaseResult)
                {
                    run.result = r;
                    run.ended = true;
                    break;
                }
                // After the hang-up the script stays silent even if records for its seat are still
                // in the list.
                if (gone || r.turnSeat != kMySeat)
                    continue;
                const std::string answer = ScriptAnswer(r);
                if (answer.empty())
                    continue;
                server.Receive(FrameOf(kTable, answer));
                // The count goes up before the comparison, so with scriptMoves at 2 the second
                // answer is still delivered before the line drops.
                if (++run.moves == scriptMoves)
                {
                    gone = true;
                    server.Hangup(kConnection);
                }
            }
            if (!run.ended)
                server.Advance(0.5);
        }
        // The settlement reaches the account once, whether the player stayed or not.
        for (int more = 0; more < 100 && accounts.writes == 0; ++more)
            server.Advance(0.5);
        // Exactly one write is expected: none would mean the deal was never paid, two that it was
        // paid twice.
        EXPECT_EQ(accounts.writes, 1);
        run.coinChange = accounts.coins - kCoins;
        for (const std::string& line : run.log)
        {
            const size_t at = line.find("settled at stake 10: ");
            if (at == std::string::npos)
                continue;
            // The searched text is 21 characters long, so reading starts at the first amount and
            // stops at the first thing that is not a number. A second settlement line would push
            // the list past three entries and fail the callers' size check.
            std::istringstream in(line.substr(at + 21));
            int64_t v = 0;
            while (in >> v)
                run.settled.push_back(v);
        }
        return run;
    }

    TEST(AiCardHostTest, AScriptedSeatAndTwoBotsPlayAWholeDealToItsSettlement)
    {
        for (uint64_t seed : {3u, 4u, 5u})
        {
            // 1 << 20 is over a million answers, far more than the tick limit leaves room for, so
            // the player never leaves.
            const HostRun run = PlayDeal(1 << 20, seed);
            ASSERT_TRUE(run.ended) << seed;
            // A refused record brings a notice, so zero notices shows that the table accepted the
            // script's answers.
            EXPECT_EQ(0, run.notices) << seed;
            // One bid and one choice make two answers, so after a single round of bidding a third
            // proves the script also took part in the play.
            EXPECT_GT(run.moves, 2) << seed;
            ASSERT_EQ(3u, run.settled.size()) << seed;
            EXPECT_EQ(0, run.settled[0] + run.settled[1] + run.settled[2]) << seed;
            EXPECT_EQ(run.coinChange, run.settled[0]) << seed;
            // The result record's scores are the settlement in units of the stake.
            for (size_t s = 0; s < 3; ++s)
                EXPECT_EQ(run.settled[s], kStake * run.result.seatScores[s]) << seed;
            EXPECT_NE(0, run.result.landlordSeat) << seed;
        }
    }

    TEST(AiCardHostTest, APlayerLeavingMidDealIsPlayedToTheEndAndSettled)
    {
        // The player leaves after two answers. Whether the result record still reaches a closed
        // connection is not checked, so the settlement is taken from the log and the account
        // instead.
        const HostRun run = PlayDeal(2, 6);
        ASSERT_EQ(3u, run.settled.size());
        EXPECT_EQ(0, run.settled[0] + run.settled[1] + run.settled[2]);
        // A deal without a landlord settles at zero for everyone, so a figure other than zero
        // shows this one was really played out and scored.
        EXPECT_NE(0, run.settled[0]);
        EXPECT_EQ(run.coinChange, run.settled[0]);
    }

    // A tampered record on the wire: the sender alone gets the table's record again, its turn
    // still its own, and a server notice; the host counts it and the seat may still bid.
    TEST(AiCardHostTest, ARecordOfAWrongLengthIsAnsweredWithTheTableAndANotice)
    {
        tablehost::TableCatalogue catalogue;
        std::string error;
        ASSERT_TRUE(tablehost::ReadTableCatalogue(kCatalogue, &catalogue, &error)) << error;
        OneAccount accounts;
        tablehost::TableHostOptions options;
        options.seed = 8;
        options.log = [](const std::string&) {};
        tablehost::TableHost host(catalogue, {{"aicard", &MakeAiCardTable, &AiCardSuits}}, accounts, options);
        virtual_server::VirtualServer server(host);
        server.Open(kConnection);
        server.Receive(FrameOf(kLogin, "{}"));
        server.Receive(FrameOf(kJoin, "{\"level\":0,\"mode\":7,\"extra\":-1}"));
        Record last;
        for (const auto& s : server.sent)
            if (s.connection == kConnection && s.frame.msgId == kTable)
                ASSERT_TRUE(Decoded(s.frame.body, &last));
        // The first deal gives the first bid to seat 1, so the table is waiting for the player and
        // no bot has to move before the test acts.
        ASSERT_EQ(kPhaseBiddingStarts, last.phase);
        ASSERT_EQ(kMySeat, last.turnSeat);
        const std::vector<uint8_t> packed = Pack(last);
        const size_t before = server.sent.size();
        // Dropping 8 bytes leaves 1600, which encode to 2136 characters. That is within the text
        // limit and valid Base64, so the record decodes and is refused for its length, not for its
        // text.
        server.Receive(FrameOf(kTable, shedhost::EncodeRecordText(std::string(packed.begin(), packed.end() - 8))));
        EXPECT_EQ(1, host.Refusals());
        std::vector<int32_t> ids;
        Record again;
        for (size_t k = before; k < server.sent.size(); ++k)
        {
            EXPECT_EQ(kConnection, server.sent[k].connection);
            ids.push_back(server.sent[k].frame.msgId);
            if (server.sent[k].frame.msgId == kTable)
                ASSERT_TRUE(Decoded(server.sent[k].frame.body, &again));
        }
        // The order is part of the check: Refuse sends the table's record before the notice.
        EXPECT_EQ((std::vector<int32_t>{kTable, kNotice}), ids);
        // Equal records show that the refusal changed nothing, including whose turn it is.
        EXPECT_EQ(last, again);
        // The position is kept because the first message after it is the record telling of the
        // bid, as ToAll begins with seat 1.
        const size_t bid = server.sent.size();
        Record answer = last;
        // A bid of 1 is below the maximum, so bidding continues and the turn passes to seat 2.
        answer.phase = kPhaseBidding, answer.bidSeat = kMySeat, answer.bidValue = 1;
        server.Receive(FrameOf(kTable, aicard_test::Body(answer)));
        ASSERT_GT(server.sent.size(), bid);
        Record told;
        ASSERT_TRUE(Decoded(server.sent[bid].frame.body, &told));
        EXPECT_EQ(kMySeat, told.bidSeat);
        EXPECT_EQ(1, told.highBid);
        EXPECT_EQ(2, told.turnSeat);
    }
}
