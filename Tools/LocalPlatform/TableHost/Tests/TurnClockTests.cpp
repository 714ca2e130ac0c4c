// The table host's turn clock, on the host's virtual clock, with rules of the test's own:
// against a seat that keeps sending moves which leave the turn where it is (a call or a look
// at another seat's turn), the clock of the seat to act runs on; after a move with a scene
// of its own (a comparison), the next turn and the hand's end wait for the scene.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"
#include "Tools/LocalPlatform/TableHost/TableHost.h"
#include "Tools/LocalPlatform/TableHost/Tests/Support/VirtualServer.h"

namespace turn_clock_tests
{
    constexpr int32_t kUser = 100001;
    constexpr int32_t kLogin = 15000, kJoin = 15001, kTable = 15004;
    constexpr int32_t kTableCode = 5004;
    constexpr int kConnection = 1;
    constexpr int kPlayerSeat = 1, kBotSeat = 2;
    constexpr double kBotDelay = 1.0;
    constexpr double kNoteEvery = 0.4;  // shorter than the bot's think time
    constexpr double kStep = 0.05;
    constexpr int32_t kNote = 1, kBotPlay = 2;

    const char* const kCatalogue =
        "{\"tables\":[{\"entry\":1,\"messageGame\":1,\"rules\":\"turns\",\"name\":\"t\",\"seats\":2,\"turnSeconds\":15,"
        "\"bots\":[\"a\",\"b\"],\"levels\":[{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000},"
        "{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000},{\"stake\":10,\"minCoins\":0,\"maxCoins\":100000}]}]}";

    // Two seats: the bot's turn first; the player may send notes at any time (they change no
    // turn); the bot's one play ends the hand.
    class TurnRules final : public tablehost::TableRules
    {
    public:
        int SeatCount() const override { return 2; }
        std::vector<int32_t> Codes() const override { return {kTableCode}; }
        void Deal(tablehost::DealRandom&, tablehost::Outbox& out) override
        {
            dealt = true;
            out.push_back({kPlayerSeat, kTableCode, "dealt", false});
        }
        int TurnSeat() const override { return botPlayed ? 0 : turnSeat; }
        bool HandOver() const override { return botPlayed; }
        double SceneSecondsAfterMove() const override { return lastKind == kBotPlay ? playScene : 0.0; }
        tablehost::Judgement Judge(int, int32_t, const std::string& body) const override
        {
            tablehost::Judgement j;
            if (body == "note")
            {
                j.verdict = tablehost::Verdict::kMove;
                j.move.kind = kNote;
                j.noPlay = notesNoPlay;
            }
            return j;
        }
        bool Apply(int, const tablehost::TableMove& move, tablehost::Outbox&) override
        {
            notes += move.kind == kNote ? 1 : 0;
            if (move.kind == kBotPlay)
                playedAt.push_back(now());
            botPlayed = (int)playedAt.size() >= playsToEnd;
            lastKind = move.kind;
            return true;
        }
        tablehost::TableMove BotMove(int) const override { return {kBotPlay, {}}; }
        std::vector<int64_t> Settle() const override
        {
            settledAt = now ? now() : 0.0;
            return {0, 0};
        }
        void EndHand(const std::vector<int64_t>&, int64_t, tablehost::Outbox&) override {}
        void ToWaiting(tablehost::Outbox&) override {}
        void SetAutoPlay(int, bool, tablehost::Outbox&) override {}
        void Snapshot(int, tablehost::Outbox&) const override {}
        void Refuse(int, const tablehost::Judgement&, tablehost::Outbox&) const override {}
        std::string DealSummary() const override { return ""; }

        int turnSeat = kBotSeat;
        bool notesNoPlay = false;  // the notes are acknowledgements
        bool dealt = false;
        bool botPlayed = false;
        int notes = 0;
        int32_t lastKind = 0;
        int playsToEnd = 1;       // the bot's plays in the hand
        double playScene = 0.0;   // the scene after each of them
        std::vector<double> playedAt;
        std::function<double()> now;
        mutable double settledAt = -1.0;  // when the host ended the hand
    };

    TurnRules* g_Rules = nullptr;  // the table's rules, once the host made them
    int g_FirstTurnSeat = kBotSeat;  // the seat whose turn the next rules made start with

    std::unique_ptr<tablehost::TableRules> MakeTurnRules(const tablehost::TableGame&)
    {
        auto rules = std::make_unique<TurnRules>();
        rules->turnSeat = g_FirstTurnSeat;
        rules->notesNoPlay = g_FirstTurnSeat == kPlayerSeat;
        g_Rules = rules.get();
        return rules;
    }
    bool TurnRulesSuit(const tablehost::TableGame&, std::string*) { return true; }

    class OneAccount final : public tablehost::TableAccounts
    {
    public:
        bool FindSignedIn(int32_t userId, std::string* account, std::string* playerJson) const override
        {
            if (userId != kUser)
                return false;
            *account = "player";
            *playerJson = "{\"UserId\":" + std::to_string(kUser) + ",\"Nickname\":\"p\",\"Coins\":50000}";
            return true;
        }
        bool ApplyCoins(std::vector<CoinChange>* changes) override
        {
            for (CoinChange& c : *changes)
                c.after = 50000 + c.delta;
            return true;
        }
    };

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

    // The player at the test's table, its hand dealt.
    class TurnClockTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string error;
            ASSERT_TRUE(tablehost::ReadTableCatalogue(kCatalogue, &catalogue, &error)) << error;
            options.botDelay = kBotDelay;
            options.log = [](const std::string&) {};
            g_Rules = nullptr;
            host = std::make_unique<tablehost::TableHost>(catalogue, kinds, accounts, options);
            server = std::make_unique<virtual_server::VirtualServer>(*host);
            server->Open(kConnection);
            server->Receive(FrameOf(kLogin, "{}"));
            server->Receive(FrameOf(kJoin, "{\"level\":0,\"mode\":1,\"extra\":-1}"));
            for (double waited = 0.0; waited < 30.0 && (g_Rules == nullptr || !g_Rules->dealt); waited += kStep)
                server->Advance(kStep);
            ASSERT_TRUE(g_Rules != nullptr && g_Rules->dealt);
            g_Rules->now = [this] { return server->Now(); };
        }

        tablehost::TableCatalogue catalogue;
        const std::vector<tablehost::RulesKind> kinds = {{"turns", &MakeTurnRules, &TurnRulesSuit}};
        OneAccount accounts;
        tablehost::TableHostOptions options;
        std::unique_ptr<tablehost::TableHost> host;
        std::unique_ptr<virtual_server::VirtualServer> server;
    };

    TEST_F(TurnClockTest, AnotherSeatsMovesThatKeepTheTurnLeaveItsClockRunning)
    {
        virtual_server::VirtualServer& server = *this->server;

        // Notes every 0.4 s for three times the bot's think time: the bot still plays once its
        // think time from the deal has passed.
        const double dealtAt = server.Now();
        double playedAt = -1.0;
        for (double next = dealtAt; server.Now() < dealtAt + 3.0 * kBotDelay;)
        {
            if (server.Now() >= next && !g_Rules->botPlayed)
            {
                server.Receive(FrameOf(kTable, "note"));
                next += kNoteEvery;
            }
            server.Advance(kStep);
            if (playedAt < 0.0 && g_Rules->botPlayed)
                playedAt = server.Now();
        }
        EXPECT_GT(g_Rules->notes, 1) << "the notes reached the rules";
        ASSERT_GE(playedAt, 0.0) << "the notes held the bot's turn open";
        EXPECT_LE(playedAt - dealtAt, kBotDelay + kStep + 1e-9);
    }

    // Each of the bot's two plays has a scene of 2 s: the second play waits for the first's
    // scene and then its think time; the hand ends (the round-end table) after the second's.
    TEST_F(TurnClockTest, AMovesSceneHoldsTheNextTurnAndTheHandsEnd)
    {
        constexpr double kScene = 2.0;
        g_Rules->playsToEnd = 2;
        g_Rules->playScene = kScene;
        const double dealtAt = server->Now();
        while (server->Now() < dealtAt + 2 * (kScene + kBotDelay) + 1.0 && g_Rules->settledAt < 0.0)
            server->Advance(kStep);
        ASSERT_EQ(g_Rules->playedAt.size(), 2u) << "the scene held the bot's turn for good";
        const double gap = g_Rules->playedAt[1] - g_Rules->playedAt[0];
        EXPECT_GE(gap, kScene + kBotDelay - 1e-9) << "the bot cut the first play's scene short";
        EXPECT_LE(gap, kScene + kBotDelay + 2 * kStep + 1e-9);
        ASSERT_GE(g_Rules->settledAt, 0.0);
        EXPECT_GE(g_Rules->settledAt - g_Rules->playedAt[1], kScene - 1e-9) << "the hand ended inside the last play's scene";
    }

    // The player's own turn, 1 s on its clock, while the player's client acknowledges every
    // 0.4 s: the acknowledgements are no play, so the clock runs out at 1 s and plays for
    // the seat (an acknowledgement that restarted it would hold the turn open for good).
    class PlayerTurnClockTest : public TurnClockTest
    {
    protected:
        PlayerTurnClockTest()
        {
            options.turnSeconds = kPlayerTurnSeconds;
            g_FirstTurnSeat = kPlayerSeat;
        }
        ~PlayerTurnClockTest() override { g_FirstTurnSeat = kBotSeat; }
        static constexpr double kPlayerTurnSeconds = 1.0;
    };

    TEST_F(PlayerTurnClockTest, AcknowledgementsOfTheSeatToActLeaveItsClockRunning)
    {
        ASSERT_EQ(g_Rules->turnSeat, kPlayerSeat);
        const double dealtAt = server->Now();
        double playedAt = -1.0;
        for (double next = dealtAt; server->Now() < dealtAt + 3.0 * kPlayerTurnSeconds && playedAt < 0.0;)
        {
            if (server->Now() >= next)
            {
                server->Receive(FrameOf(kTable, "note"));
                next += kNoteEvery;
            }
            server->Advance(kStep);
            if (g_Rules->botPlayed)
                playedAt = server->Now();
        }
        EXPECT_GT(g_Rules->notes, 1) << "the acknowledgements reached the rules";
        ASSERT_GE(playedAt, 0.0) << "the acknowledgements held the player's turn open";
        EXPECT_LE(playedAt - dealtAt, kPlayerTurnSeconds + kStep + 1e-9);
    }
}
