// What game 5's table sends, as the loopback game server receives it: the client connects,
// enters the table and the view's plays, passes, automatic-play switches, seat record, chat
// and phrase reach the server as table texts (5004, Base64 of the record) and table requests
// (5030), byte for byte, and nothing else is sent to the table.
#include "Game/Games/CardGame5/Tests/Game5SceneFixture.h"

#include <memory>

#include "Game/Common/GameRoot.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackPump.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace game5_loopback_tests
{
    using namespace game5_scene_fixture;
    using game::Game5AutoPlayRecord;
    using game::Game5SeatRecord;
    using game::Game5TableState;

    constexpr int32_t kGameId = 12;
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

        std::unique_ptr<loopback::LoopbackGameServer> server;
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
}
