// Game 5's table against the loopback game server: the view's plays, passes, automatic-play
// switches, seat record, chat and phrase reach the server as table texts (5004, Base64 of the
// record) and table requests (5030), byte for byte, and nothing else is sent to the table; and
// a whole round played by the server from the kept table script (Tests/Fixtures, written by
// Tests/Support/Game5RoundScript.h; MORVA_WRITE_FIXTURES=1 writes it again), its records
// reaching the rules through the router and the view.
#include "Game/Games/CardGame5/Tests/Game5SceneFixture.h"

#include <memory>
#include <string>

#include "Game/Common/GameRoot.h"
#include "Game/Games/CardGame5/Tests/Support/Game5RoundScript.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackPump.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/TableScript.h"

namespace game5_loopback_tests
{
    using namespace game5_scene_fixture;
    using game::Game5AutoPlayRecord;
    using game::Game5SeatRecord;
    using game::Game5TableState;

    constexpr int32_t kGameId = game5_round_script::kGameId;
    constexpr int32_t kTableState = 4;  // the router hands table texts over in this player state
    constexpr int32_t kTableText = kGameId * 10000 + 5004, kTableRequest = kGameId * 10000 + 5030;

    class Game5LoopbackTest : public Game5SceneTest
    {
    protected:
        void SetUp() override
        {
            Game5SceneTest::SetUp();
            // The real send path: the rules object of the game, not the keeping one.
            Game5Rules::SetCurrent(nullptr);
            Game5Rules::SetCurrent(New<Game5Rules>());
            rules = Game5Rules::get_Current();
            if (game::GameRoot::get_Instance().Get() == nullptr)
                AddScript<game::GameRoot>("Root")->Awake();
            root = game::GameRoot::get_Instance();
            client = game::SocketClient::get_Instance();
            client->Close(false);
            DrainRoot(root);
            client->BinaryFrames = true;
            api->sessionText = nullptr;
            api->gameId = kGameId;
            loopback::ServerOptions options;
            options.maxSeconds = 60;
            server = std::make_unique<loopback::LoopbackGameServer>(options);
            server->AddScripts(loopback::TableEntryScripts(0, "s-5"));
            ASSERT_TRUE(loopback::ReadTableScriptFile(FixturePath(), &script, &error)) << error;
            for (const loopback::Script& s : script.scripts)
                server->AddScript(s);
            ASSERT_TRUE(server->Start());
            UseLoopbackServers(server->Port(), 1);
        }
        void TearDown() override
        {
            client->Close(false);
            DrainRoot(root);
            api->servers = nullptr;
            api->currentServer = nullptr;
            api->serverIndex = -1;
            api->sessionText = nullptr;
            api->gameId = 0;
            server.reset();
            // The connection's receives ran on the pool: let them end before the process does.
            System::Threading::ThreadPool::Shutdown();
            client = nullptr;
            root = nullptr;
            Game5SceneTest::TearDown();
        }
        std::vector<loopback::Frame> FramesOf(int32_t msgId)
        {
            std::vector<loopback::Frame> out;
            for (const loopback::Frame& f : server->Frames())
                if (f.msgId == msgId)
                    out.push_back(f);
            return out;
        }
        // Waits until the server holds count frames of the table's two ids.
        bool WaitForTableFrames(size_t count)
        {
            for (int i = 0; i < 40; ++i)
            {
                if (FramesOf(kTableText).size() + FramesOf(kTableRequest).size() >= count)
                    return true;
                server->WaitForFrames(server->Frames().size() + 1, 50);
            }
            return false;
        }
        template<class R>
        static std::string Wire(const R& record)
        {
            return Utf8(System::Convert::ToBase64String(game::GameUtil::StructToBytes(record)));
        }

        static std::string FixturePath() { return std::string(GAME5_FIXTURE_DIR) + "/" + game5_round_script::kFile; }

        std::unique_ptr<loopback::LoopbackGameServer> server;
        loopback::TableScript script;
        std::string error;
        static inline Ref<game::GameRoot> root;
        static inline Ref<game::SocketClient> client;
    };

    TEST_F(Game5LoopbackTest, PlaysPassesSwitchesAndChatReachTheServerByteForByte)
    {
        client->Connect();
        ASSERT_TRUE(client->get_IsConnected());
        StartTable();
        rules->MySeat = 3;
        rules->State.Phase = 3;
        rules->State.PlayerCount = 5;
        rules->State.TurnSeat = 3;
        rules->State.CardsLeft->at(2) = 3;
        Deal({ { 7, 7 }, { 20, 7 }, { 5, 5 } });

        std::vector<std::string> expected;
        view->OnClick(Item("g5_seat_record"), nullptr);
        Game5SeatRecord record{};
        record.Seat = 3;
        expected.push_back(Wire(record));

        view->OnHandCardClicked(rules->HandCards->at(0));
        view->OnClick(Item("g5_play"), nullptr);
        expected.push_back(Wire(rules->State));  // my pair of sevens

        rules->SendTableState(false);  // the delayed pass's send
        expected.push_back(Wire(rules->State));
        EXPECT_EQ(rules->State.MyPlay.Seat, 3);
        EXPECT_EQ(rules->State.MyPlay.Rank, 0);

        view->OnClick(Item("g5_auto_on"), nullptr);
        expected.push_back(Wire(Game5AutoPlayRecord{ 10, 1, 3, 3 }));
        view->OnClick(Item("g5_auto_off"), nullptr);
        expected.push_back(Wire(Game5AutoPlayRecord{ 0, 0, 3, 3 }));

        view->chatInput->set_text(Str("well/played"));
        view->OnClick(Item("g5_chat_send"), nullptr);
        rules->ChatCooldown = 0;
        view->OnClick(Item("g5_phrase", "4"), nullptr);

        ASSERT_TRUE(WaitForTableFrames(expected.size() + 2));
        std::vector<loopback::Frame> texts = FramesOf(kTableText);
        ASSERT_EQ(texts.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(texts[i].body, expected[i]) << i;
        ASSERT_EQ(texts[1].body.size(), game::records::LayoutOf<Game5TableState>::kSize * 4 / 3);  // 948 bytes in Base64

        std::vector<loopback::Frame> requests = FramesOf(kTableRequest);
        ASSERT_EQ(requests.size(), 2u);
        Ref<game::ReqG5030> chat = game::PackUtil::FromJson<game::ReqG5030>(Str(requests[0].body.c_str()));
        Ref<game::ReqG5030> phrase = game::PackUtil::FromJson<game::ReqG5030>(Str(requests[1].body.c_str()));
        ASSERT_NE(chat.Get(), nullptr);
        ASSERT_NE(phrase.Get(), nullptr);
        EXPECT_EQ(chat->Int1, 0);
        EXPECT_EQ(Utf8(As<System::String>(chat->Ref1)), "player2/wellplayed");
        EXPECT_EQ(phrase->Int1, 2);
        EXPECT_EQ(Utf8(As<System::String>(phrase->Ref1)), "0/4/player2");
    }

    TEST_F(Game5LoopbackTest, TheKeptRoundScriptIsTheGenerators)
    {
        const std::string generated = game5_round_script::ScriptText();
        ASSERT_FALSE(generated.empty());
        EXPECT_EQ(game_test::KeptFixture(FixturePath(), generated), generated) << "round.tablescript is out of date";
        EXPECT_EQ(script.scripts.size(), 4u);
        EXPECT_EQ(script.expected.size(), 6u);
    }

    // The server plays the kept round: its records come in over the connection and reach the
    // rules through the router and the view; the driver plays as a player would.
    TEST_F(Game5LoopbackTest, OneRoundPlayedAgainstTheServersTableScript)
    {
        fake_engine::CoroutineDriver::Install();
        rules->FinishPictures = Objects("Finish", N::kSeats);
        api->myPlayer->State = kTableState;
        api->myPlayer->Experience = 1;
        game::MessageRouter::Install();
        client->Connect();
        ASSERT_TRUE(client->get_IsConnected());
        GameLogCapture log;
        StartTable();
        view->Start();
        ASSERT_EQ(api->tableView.Get(), static_cast<game::TableViewBase*>(view.Get()));
        rules->MySeat = game5_round_script::kMySeat;
        auto pump = [&](auto done) { return game_test::PumpUntil(root, client, 5000, done); };
        auto frames = [&](float seconds) {
            for (int32_t i = 0; i < (int32_t)(seconds * 30.0f + 0.5f); ++i)
                fake_engine::CoroutineDriver::Frame(1.0f / 30.0f);
        };

        // The seat record; the deal and my turn come back: three cards in hand, my turn.
        view->OnClick(Item("g5_seat_record"), nullptr);
        ASSERT_TRUE(pump([&] { return rules->State.Phase == 3 && rules->State.TurnSeat == 3; }));
        EXPECT_TRUE(rules->HandCards->at(2)->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(rules->HandCards->at(3)->get_gameObject()->get_activeSelf());
        EXPECT_EQ(rules->GroupCount, 2);
        // The first-player draw: 20 faces in 2 s, the result for 1 s, then the flight's end.
        EXPECT_TRUE(view->drawCard->get_gameObject()->get_activeSelf());
        frames(3.1f);
        EXPECT_EQ(ImageOf(view->drawCard), 53);
        view->EndFirstPlayerDraw(1);
        EXPECT_TRUE(rules->ActionBar->get_activeSelf());

        // The nine picked and played; seat 4's ten comes back, laid out at column 7 of its row.
        Ref<HandCard> nine;
        for (int32_t i = 0; i < 3; ++i)
            if (rules->HandCards->at(i)->cardId == game5_round_script::kNineId)
                nine = rules->HandCards->at(i);
        ASSERT_NE(nine.Get(), nullptr);
        view->OnHandCardClicked(nine);
        view->OnClick(Item("g5_play"), nullptr);
        ASSERT_TRUE(pump([&] { return rules->State.LastPlay.Seat == game5_round_script::kTenSeat; }));
        EXPECT_EQ(ImageOf(rules->SlotGrid->at(1)->at(7)), 7);
        EXPECT_EQ(FramesOf(kTableText).size(), 2u);  // the pass waits a second
        frames(1.0f);
        ASSERT_TRUE(WaitForTableFrames(3));

        // Seat 2's pair of fours comes back; the hint offers my fives, a click on one raises
        // both, and the play key sends them.
        ASSERT_TRUE(pump([&] { return rules->State.LastPlay.Seat == game5_round_script::kPairSeat && rules->State.TurnSeat == 3; }));
        const game::Game5Play hint = rules->FindHint(game5_round_script::kMySeat);
        EXPECT_EQ(Wire(hint), Wire(game5_round_script::Play(game5_round_script::kMySeat, game5_round_script::kFives, game5_round_script::kPair, game5_round_script::kFive)));
        const std::string hintIds = std::string("/") + game5_round_script::kFives + "/";
        Ref<HandCard> offered;
        for (int32_t i = 0; i < rules->HandCards->get_Length(); ++i)
            if (rules->HandCards->at(i)->cardId != 0 && offered.Get() == nullptr)
                offered = rules->HandCards->at(i);
        ASSERT_NE(offered.Get(), nullptr);
        const float restY = offered->get_transform()->get_localPosition().y;
        view->OnHandCardClicked(offered);
        int32_t raised = 0;
        for (int32_t i = 0; i < rules->HandCards->get_Length(); ++i)
        {
            Ref<HandCard> card = rules->HandCards->at(i);
            if (card->cardId == 0)
                continue;
            const bool inHint = hintIds.find("/" + std::to_string(card->cardId) + "/") != std::string::npos;
            EXPECT_EQ(card->selected == 1, inHint) << card->cardId;
            if (card->selected == 1)
            {
                EXPECT_FLOAT_EQ(card->get_transform()->get_localPosition().y, restY + N::kLift) << card->cardId;
                ++raised;
            }
        }
        EXPECT_EQ(raised, game5_round_script::kPair);
        view->OnClick(Item("g5_play"), nullptr);
        ASSERT_TRUE(WaitForTableFrames(4));

        // A chat and a phrase (no click but the finish counts while the result shows).
        view->chatInput->set_text(Str("well/played"));
        view->OnClick(Item("g5_chat_send"), nullptr);
        rules->ChatCooldown = 0;
        view->OnClick(Item("g5_phrase", "4"), nullptr);

        // Automatic play on and off; the round's end and the coin result come back.
        view->OnClick(Item("g5_auto_on"), nullptr);
        view->OnClick(Item("g5_auto_off"), nullptr);
        ASSERT_TRUE(pump([&] { return rules->State.Phase == game5_round_script::kResultPhase; }));
        EXPECT_TRUE(rules->GameResultShown);
        EXPECT_TRUE(view->resultPanel->get_activeSelf());
        ASSERT_NE(rules->ResultLines->at(0).Get(), nullptr);

        // The countdown into the next deal.
        frames(1.5f);
        EXPECT_TRUE(rules->Countdown);
        for (int32_t tick = 0; tick < 15; ++tick)
            view->OnTick();
        EXPECT_FALSE(rules->GameResultShown);
        EXPECT_EQ(rules->State.Phase, 0);

        ASSERT_TRUE(WaitForTableFrames(script.expected.size() + 2));
        const std::vector<std::string> off = loopback::CheckExpected(script, server->Frames());
        for (const std::string& line : off)
            ADD_FAILURE() << line;
        EXPECT_EQ(FramesOf(kTableText).size(), script.expected.size());
        EXPECT_EQ(FramesOf(kTableText)[1].body.size(), game::records::LayoutOf<Game5TableState>::kSize * 4 / 3);
        std::vector<loopback::Frame> requests = FramesOf(kTableRequest);
        ASSERT_EQ(requests.size(), 2u);
        Ref<game::ReqG5030> chat = game::PackUtil::FromJson<game::ReqG5030>(Str(requests[0].body.c_str()));
        Ref<game::ReqG5030> phrase = game::PackUtil::FromJson<game::ReqG5030>(Str(requests[1].body.c_str()));
        ASSERT_NE(chat.Get(), nullptr);
        ASSERT_NE(phrase.Get(), nullptr);
        EXPECT_EQ(chat->Int1, 0);
        EXPECT_EQ(Utf8(As<System::String>(chat->Ref1)), "player2/wellplayed");
        EXPECT_EQ(phrase->Int1, 2);
        EXPECT_EQ(Utf8(As<System::String>(phrase->Ref1)), "0/4/player2");

        // Destroyed, the view is no longer the table view.
        view->OnDestroy();
        EXPECT_EQ(api->tableView.Get(), nullptr);
        fake_engine::CoroutineDriver::StopAll();
        fake_engine::CoroutineHooks::Reset();
        for (const std::string& line : log.Messages())
            EXPECT_TRUE(line == "Table request sent." || line == "Messages queued for the table: 0" || line == "The player's level index is not valid: 0") << line;
    }
}
