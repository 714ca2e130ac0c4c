// Bull rounds at the table host, on a virtual server's clock: the betting runs its 15 s on the
// table's own clock whatever the player bets meanwhile, the deal its 9 s, and no round counts as
// the player's time-out; a player who leaves mid-round keeps its bets, and its account moves by
// the round's settlement once.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Bull/BullTable.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"
#include "Tools/LocalPlatform/TableHost/TableHost.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/VirtualServer.h"

namespace bull_host_tests
{
    using namespace bullhost;

    constexpr int32_t kUser = 100001;
    constexpr int64_t kCoins = 50000;
    constexpr int32_t kLogin = 55000, kJoin = 55001, kTable = 55004;
    constexpr int kConnection = 1;
    // Until notices a record only on one of these steps, so a time it returns can be late by up to
    // one step.
    constexpr double kStep = 0.05;  // the test's clock steps

    // Four bot names for five seats leave one seat for the player. Each level has stake 1, which
    // makes a settled unit one coin; the account checks below compare the two directly.
    const char* const kCatalogue =
        "{\"tables\":[{\"entry\":5,\"messageGame\":5,\"rules\":\"bull\",\"name\":\"t\",\"seats\":5,\"turnSeconds\":15,"
        "\"bots\":[\"a\",\"b\",\"c\",\"d\"],\"levels\":[{\"stake\":1,\"minCoins\":0,\"maxCoins\":100000},"
        "{\"stake\":1,\"minCoins\":0,\"maxCoins\":100000},{\"stake\":1,\"minCoins\":0,\"maxCoins\":100000}]}]}";

    // Stands in for the account store with a single player. The balance and the number of writes
    // are open fields, so a test can tell a round settled once from one settled twice with the
    // same end balance.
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
            // One call counts as one write, however many changes it carries.
            ++writes;
            for (CoinChange& c : *changes)
            {
                // The balance stops at zero: with 300 coins a change of -500 leaves 0, and that 0
                // is what the caller reads back in after.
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
        // No bytes travel here, so the outcome of the checksum test is set by hand.
        frame.checksumValid = true;
        return frame;
    }

    std::string Bet(int area, int32_t amount)
    {
        BetRecord r;
        r.seat = 1;
        r.area = (uint8_t)area;
        r.amount = amount;
        return shedhost::EncodeRecordText(WriteBet(r));
    }

    // Builds a host with one table and brings the player to it: the connection is opened, then the
    // login and the join are received, in that order. A test starts with the join already handed
    // to the host.
    struct HostRound
    {
        explicit HostRound(uint64_t seed)
        {
            std::string error;
            // EXPECT is used because the ASSERT macros return from the function they stand in,
            // which a constructor does not allow.
            EXPECT_TRUE(tablehost::ReadTableCatalogue(kCatalogue, &catalogue, &error)) << error;
            options.seed = seed;
            // The callback holds this pointer, so a HostRound must stay where it was built for as
            // long as its host lives.
            options.log = [this](const std::string& line) { log.push_back(line); };
            host = std::make_unique<tablehost::TableHost>(catalogue, kinds, accounts, options);
            server = std::make_unique<virtual_server::VirtualServer>(*host);
            server->Open(kConnection);
            server->Receive(FrameOf(kLogin, "{}"));
            server->Receive(FrameOf(kJoin, "{\"level\":0,\"mode\":5,\"extra\":-1}"));
        }
        // The first time the player is sent a record of the given length and phase byte.
        double Until(size_t length, size_t phaseAt, uint8_t phase, double most)
        {
            // The search moves the clock on only when the frames sent so far hold no match. The
            // time returned is when the record was looked at: one that arrived during a test's own
            // Advance gets the later time, so a test that measures must call this before the
            // record is due.
            for (double waited = 0.0; waited < most; waited += kStep)
            {
                for (; seen < server->sent.size(); ++seen)
                {
                    std::string bytes;
                    const auto& s = server->sent[seen];
                    // Table records share one message id and are told apart by their length. The
                    // length is compared before the phase byte is read, which keeps phaseAt inside
                    // the record.
                    if (s.connection == kConnection && s.frame.msgId == kTable && shedhost::DecodeRecordText(s.frame.body, &bytes) &&
                        bytes.size() == length && (uint8_t)bytes[phaseAt] == phase)
                        return server->Now();
                }
                server->Advance(kStep);
            }
            // A negative time means that no such record came within the wait; callers check for at
            // least 0.
            return -1.0;
        }
        // The host's settlement line: each seat's coins.
        std::vector<int64_t> Settled() const
        {
            // Lines of several rounds are joined into one list, so the first seat's result in the
            // first round is at index 0, and a size of five shows that just one round of five
            // seats has settled.
            std::vector<int64_t> settled;
            for (const std::string& line : log)
                if (const size_t at = line.find("settled at stake 1: "); at != std::string::npos)
                {
                    // The 20 is the length of the text searched for above, so the two must change
                    // together. Reading ends at the first word that is not a number.
                    std::istringstream in(line.substr(at + 20));
                    for (int64_t v = 0; in >> v;)
                        settled.push_back(v);
                }
            return settled;
        }
        bool Logged(const std::string& part) const
        {
            for (const std::string& line : log)
                if (line.find(part) != std::string::npos)
                    return true;
            return false;
        }
        // Members are destroyed in reverse order, so the server goes first, then the host, and
        // only afterwards the log, options, accounts, catalogue and kinds they were built on.
        const std::vector<tablehost::RulesKind> kinds = {{"bull", &MakeBullTable, &BullSuits}};
        tablehost::TableCatalogue catalogue;
        OneAccount accounts;
        tablehost::TableHostOptions options;
        std::vector<std::string> log;
        std::unique_ptr<tablehost::TableHost> host;
        std::unique_ptr<virtual_server::VirtualServer> server;
        // Index into the server's sent frames, kept between calls so that later waits do not go
        // back to earlier rounds. It stays on a matched frame, so asking twice running for the
        // same record finds it again; waits have to follow the order of the round.
        size_t seen = 0;
    };

    // Offsets of the phase byte in the snapshot and in the totals record; they must follow any
    // change to those layouts.
    constexpr size_t kSnapshotPhaseAt = 7200, kTotalsPhaseAt = 60;

    TEST(BullHostTest, BettingRunsItsFifteenSecondsWhateverThePlayerBetsAndTheAccountMovesOnce)
    {
        HostRound run(21);
        const double start = run.Until(kSnapshotBytes, kSnapshotPhaseAt, kBetting, 1.0);
        ASSERT_GE(start, 0.0);
        run.server->Advance(1.0);
        run.server->Receive(FrameOf(kTable, Bet(4, 1000)));
        run.server->Advance(5.0);
        run.server->Receive(FrameOf(kTable, Bet(1, 1000)));
        run.server->Receive(FrameOf(kTable, Bet(2, 150)));  // refused: no whole chip
        const double closed = run.Until(kTotalsBytes, kTotalsPhaseAt, kBettingClosed, 30.0);
        // Both ends are read on the 0.05 s grid, each up to a step late, hence the tolerance of
        // two steps.
        EXPECT_NEAR(closed - start, kBetSteps * kBetStepSeconds, 2 * kStep);
        const double settled = run.Until(kSnapshotBytes, kSnapshotPhaseAt, kSettlement, 60.0);
        // Only a lower bound: the settlement may come later than the end of the deal, but not
        // during it.
        EXPECT_GE(settled - closed, kDealSeconds);
        // The extra second gives a repeated write time to show up in the count.
        run.server->Advance(1.0);
        EXPECT_EQ(run.accounts.writes, 1);
        const std::vector<int64_t> line = run.Settled();
        ASSERT_EQ(line.size(), 5u);
        EXPECT_NE(line[0], 0);  // two bets of 1000 never come to nothing
        // Multiples are whole numbers, so bets of 1000 move the result in thousands. Had the bet
        // of 150 been taken, it would have added or removed 150 to 750 and broken this.
        EXPECT_EQ(line[0] % 1000, 0);
        EXPECT_EQ(run.accounts.coins, kCoins + line[0]);
        EXPECT_EQ(run.host->Refusals(), 1);
        EXPECT_FALSE(run.Logged("ran out of time"));
        // The next rounds deal and close alike: still no time-out, no automatic play.
        ASSERT_GE(run.Until(kSnapshotBytes, kSnapshotPhaseAt, kBetting, 40.0), 0.0);
        ASSERT_GE(run.Until(kTotalsBytes, kTotalsPhaseAt, kBettingClosed, 40.0), 0.0);
        EXPECT_FALSE(run.Logged("ran out of time"));
        EXPECT_FALSE(run.Logged("automatic play"));
    }

    // The connection is dropped two seconds into the betting, and the rest of the round runs
    // without it. With a single bet of 5000 the result is 5000 times one multiple, which is never
    // zero.
    TEST(BullHostTest, APlayerWhoLeavesMidRoundKeepsItsBetsAndIsSettledOnce)
    {
        HostRound run(8);
        ASSERT_GE(run.Until(kSnapshotBytes, kSnapshotPhaseAt, kBetting, 1.0), 0.0);
        run.server->Receive(FrameOf(kTable, Bet(3, 5000)));
        run.server->Advance(2.0);
        run.server->Hangup(kConnection);
        run.server->Advance(60.0);
        EXPECT_EQ(run.accounts.writes, 1);
        const std::vector<int64_t> line = run.Settled();
        // No count of five is asked for, since the sixty seconds may hold more than one settled
        // round; index 0 is still the first round's result. The single write above shows that
        // later rounds leave the account alone.
        ASSERT_FALSE(line.empty());
        EXPECT_NE(line[0], 0);
        EXPECT_EQ(line[0] % 5000, 0);
        EXPECT_EQ(run.accounts.coins, kCoins + line[0]);
    }
}
