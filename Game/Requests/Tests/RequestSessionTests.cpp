// The request API and the game base against the loopback game server: the login, the
// builders' message ids, headers and bodies, the table's queued messages, a server close and
// the server choice over refusing servers.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/SceneProbe.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Game/Tests/CallLog.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/Tests/Support/SoundRig.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackPump.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Random.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace request_session_tests
{

using namespace game_test;
using game::GameBase;
using game::GameRoot;
using game::MsgHead;
using game::PlayerInfo;
using game::RequestApi;
using game::SocketClient;
using loopback::LoopbackGameServer;
using loopback::Script;
using loopback::ServerOptions;
using loopback::Step;

namespace request_session_test
{
    // A table game that keeps what is replayed to it.
    class RecordingGame final : public GameBase
    {
        QUORAX_CLASS(RecordingGame, "", "RecordingGame", GameBase)

    public:
        // Bodies are kept in the order of the calls, so one comparison of the vector checks both
        // content and order.
        void HandleQueuedMessage(Ref<game::ReceivedMessage> message) override { replayed.push_back(Utf8(message->Body)); }
        std::vector<std::string> replayed;

    protected:
        // The vector is a C++ member inside a managed object, so it is ended here, before the base
        // class finalizes.
        void Finalize() override
        {
            game_test::EndMembers(replayed);
            GameBase::Finalize();
        }
    };
}

QUORAX_REGISTER(request_session_test::RecordingGame, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    // The longest wait for a condition or for frames at the server, in milliseconds. A wait that
    // succeeds ends sooner.
    constexpr int kWaitMs = 5000;

    // A port of 127.0.0.1 that nothing listens on.
    int RefusingPort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still 0, which has the system pick a free one. getsockname
        // then reads back which it was.
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        // The socket never listened and is closed before the number is returned, so a connect to
        // that port is refused.
        close(fd);
        return ntohs(address.sin_port);
    }

    class RequestSessionTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The root is created once and then shared by the tests. Its Awake is called by hand,
            // after which get_Instance finds it.
            if (GameRoot::get_Instance().Get() == nullptr)
                AddScript<GameRoot>("Root")->Awake();
            root = GameRoot::get_Instance();
            client = SocketClient::get_Instance();
            // The client also outlives each test. Closing and then draining clears what an earlier
            // connection left queued, before the state below is set up.
            client->Close(false);
            Drain();
            client->BinaryFrames = true;
            api = RequestApi::get_Instance();
            api->sessionText = nullptr;
            api->myPlayer = New<PlayerInfo>();
            // The tests look for this id in the headers the server receives.
            api->myPlayer->UserId = 321;
            api->sceneIndex = 0;
            api->gameId = 0;
            api->currentRoom = nullptr;
            api->roomServer = nullptr;
            api->pendingMessages->Clear();
            api->players = New<RequestApi::PlayerList>();
            // Made for every test but subscribed only where replies must be handled. Removing it
            // in TearDown does nothing if it was never added.
            router = SocketClient::MessageHandler::Create(&game::MessageRouter::OnMessage);
            game_test::CallLog::Clear();
        }
        void TearDown() override
        {
            // The client closes and the root is drained while the server still runs. With the
            // server gone first, the client would see a close from the other side.
            client->Close(false);
            Drain();
            client->remove_MessageReceived(router);
            api->servers = nullptr;
            api->currentServer = nullptr;
            api->serverIndex = -1;
            api->sessionText = nullptr;
            api->tableConfig = nullptr;
            api->currentTable = nullptr;
            api->myPlayer = nullptr;
            api->ClearRoom();
            // Reset apart from the room, because a remembered kind would keep later rooms of that
            // kind off their own server.
            api->failedRoomKind = 0;
            server.reset();
            GameTest::TearDown();
        }

        // Starts a server with the given scripts and points the API's server list at its port. A
        // failed ASSERT leaves only this helper, so the tests assert the connection themselves.
        void Serve(const std::vector<Script>& scripts, int entries = 1)
        {
            ServerOptions options;
            options.maxSeconds = 60;
            server = std::make_unique<LoopbackGameServer>(options);
            server->AddScripts(scripts);
            ASSERT_TRUE(server->Start());
            UseLoopbackServers(server->Port(), entries);
        }
        void Drain() { DrainRoot(root); }
        template<class F>
        bool Pump(F done)
        {
            // Drives the root and the client while it waits, so that received messages get
            // handled, and gives up after kWaitMs.
            return PumpUntil(root, client, kWaitMs, done);
        }
        // The count is the total since the server started, not the number of new frames. The
        // result refers into the frames member, so it is good only until the next call replaces
        // that vector.
        const loopback::Frame& LastFrame(size_t count)
        {
            EXPECT_TRUE(server->WaitForFrames(count, kWaitMs));
            frames = server->Frames();
            return frames.back();
        }

        std::unique_ptr<LoopbackGameServer> server;
        std::vector<loopback::Frame> frames;
        static inline Ref<GameRoot> root;
        static inline Ref<SocketClient> client;
        static inline Ref<RequestApi> api;
        static inline Ref<SocketClient::MessageHandler> router;
    };

    TEST_F(RequestSessionTest, TheGreetingSendsTheLoginAndItsReplyGivesEveryLaterHeaderTheSession)
    {
        Serve(loopback::TableEntryScripts(0, "s-77"));
        Ref<game::LocationInfo> location = game::PlatformBridge::get_location();
        // The text is set on the shared location record and its JSON taken before anything is
        // sent, so the login's body can be compared as a whole.
        location->TextH = Str("a street");
        const std::string locationJson = Utf8(game::PackUtil::ToJson(location));
        // Subscribed before connecting, so that the server's first message already finds its
        // handler.
        client->add_MessageReceived(router);
        client->Connect();
        ASSERT_TRUE(client->get_IsConnected());
        api->SendService1();
        // The session text is set while the login's reply is handled. Sending the leave message
        // earlier would give it a header without the session.
        ASSERT_TRUE(Pump([&] { return api->sessionText.Get() != nullptr; }));
        EXPECT_EQ(Utf8(api->sessionText), "s-77");
        ASSERT_NE(api->get_TableConfig().Get(), nullptr);
        api->SendLeave();
        LastFrame(3);
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].msgId, 30001);
        EXPECT_EQ(frames[1].msgId, 5000);
        EXPECT_EQ(frames[1].body, locationJson);  // the game login carries the location record
        EXPECT_NE(locationJson.find("a street"), std::string::npos);
        // The login goes out before there is a session, so its header has an empty one. The leave
        // message after the reply carries s-77.
        EXPECT_EQ(frames[1].session, "");
        for (const loopback::Frame& f : frames)
        {
            EXPECT_EQ(f.version, 9) << f.msgId;
            EXPECT_EQ(f.userId, 321) << f.msgId;
        }
        EXPECT_EQ(frames[2].msgId, 5003);
        EXPECT_EQ(frames[2].session, "s-77");
    }

    TEST_F(RequestSessionTest, BuildersAddressTheRoomsGameAndCarryTheirBodies)
    {
        // No scripts are needed, since the test looks only at the frames the client sends.
        Serve({});
        client->Connect();
        ASSERT_TRUE(client->get_IsConnected());
        api->SendLeave();
        EXPECT_EQ(LastFrame(1).msgId, 5003);
        Ref<game::RoomEntry> room = New<game::RoomEntry>();
        room->kind = 3;
        room->gameId = 12;
        room->host = Str("127.0.0.1");
        api->EnterRoom(room);
        api->SendLeave();
        // The room's game id shifts the message id: 12 * 10000 + 5003 = 125003. The open
        // connection stays in use, as the same server receives the frame.
        EXPECT_EQ(LastFrame(2).msgId, 125003);
        // Leaving the room takes the shift away again, so the next message goes out with its bare
        // id 5041.
        api->ClearRoom();
        api->SendOption(7);
        const loopback::Frame& option = LastFrame(3);
        EXPECT_EQ(option.msgId, 5041);
        // The option's value travels in the header's arguments, and the body stays empty.
        EXPECT_NE(option.headerJson.find(R"("Args":[7])"), std::string::npos) << option.headerJson;
        EXPECT_EQ(option.body, "");

        // Quick join at the level the coins fit, with the room mode and -1.
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(2);
        // The levels cover 0 to 1000 and 1000 to 2000 coins. The player's 1500 fit the second,
        // hence level 1 in the join body.
        for (int32_t i = 0; i < 2; ++i)
        {
            api->tableConfig->levelRecords->at(i) = New<game::LevelRecord>();
            api->tableConfig->levelRecords->at(i)->minCoins = i * 1000;
            api->tableConfig->levelRecords->at(i)->maxCoins = (i + 1) * 1000;
        }
        api->myPlayer->Coins = 1500;
        api->roomMode = 4;
        api->QuickJoin();
        const loopback::Frame& join = LastFrame(4);
        EXPECT_EQ(join.msgId, 5001);
        EXPECT_EQ(join.body, R"({"level":1,"mode":4,"extra":-1})");
        // TearDown does not reset the mode, so it is put back here for the tests that follow.
        api->roomMode = -1;

        // The game base's table messages.
        api->gameId = 12;
        // The game id alone shifts the id, without a room entered: 120000 + 5004 = 125004.
        GameBase::SendText(Str("play 3"));
        const loopback::Frame& text = LastFrame(5);
        EXPECT_EQ(text.msgId, 125004);
        EXPECT_EQ(text.body, "play 3");
        // A record goes to the table as Base64 of its bytes; there is no path to one seat.
        Ref<Array<uint8_t>> record = Array<uint8_t>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            record->at(i) = (uint8_t)(i + 1);
        {
            GameLogCapture seatLog;
            // A record for seat 2 is refused with a log line and nothing is sent, which is why the
            // next record arrives as frame 6, right after the text in frame 5.
            GameBase::SendRecordTo(2, record);
            EXPECT_TRUE(seatLog.Contains(GameBase::kRecordToSeatRefused));
        }
        GameBase::SendRecordTo(GameBase::kTableTarget, record);
        const loopback::Frame& recordText = LastFrame(6);
        EXPECT_EQ(recordText.msgId, 125004);
        EXPECT_EQ(recordText.body, "AQID");
        api->myPlayer->AutoPlay = false;
        // Each call sends its own request, even when repeated, and leaves the player's AutoPlay as
        // it was.
        GameBase::HandleExitCode(3);
        GameBase::HandleExitCode(3);
        // Called for its wait and for refreshing frames. The two requests are then read by index,
        // 6 and 7 being the seventh and eighth frame.
        LastFrame(8);
        EXPECT_EQ(frames[6].msgId, 125031);
        EXPECT_EQ(frames[7].msgId, 125031);
        EXPECT_FALSE(api->myPlayer->AutoPlay);
        game::GameUtil::SendTableRequest(Str("cards"), 9);
        EXPECT_EQ(LastFrame(9).msgId, 125030);
        EXPECT_NE(frames[8].body.find(R"("Int1":9)"), std::string::npos) << frames[8].body;
        EXPECT_NE(frames[8].body.find(R"("cards")"), std::string::npos) << frames[8].body;
        api->gameId = 0;
    }

    TEST_F(RequestSessionTest, TableMessagesThatCameEarlyAreReplayedInOrderAfterBinding)
    {
        // Put straight into the API's list, as if they had arrived before any table was bound.
        for (const char* body : { "m1", "m2", "m3" })
            api->pendingMessages->Add(New<game::ReceivedMessage>(New<MsgHead>(125004), Str(body)));
        Ref<request_session_test::RecordingGame> game = New<request_session_test::RecordingGame>();
        SoundRig sound;
        SoundRig::ServeClip("bgm_lobby");
        // Music is started first, so that there is something for BindTable to stop.
        sound.sound->Play(Str("bgm_lobby"), game::GameSound::kMusicChannel, 1.0f);
        int32_t bound = 0;
        game::PlatformBridge::get_Instance()->onTableBound = System::Action<>::Create([&bound] { ++bound; });
        game->BindTable(game);
        // The callback refers to a local counter, so it must be off the shared bridge before the
        // test returns.
        game::PlatformBridge::get_Instance()->onTableBound = nullptr;
        EXPECT_EQ(bound, 1);
        EXPECT_EQ(api->get_CurrentTable().Get(), game.Get());
        EXPECT_EQ(api->pendingMessages->get_Count(), 0);
        // Binding moves the messages from the API to the game's own queue. They are handled only
        // when ReplayQueued is called.
        EXPECT_EQ(game->get_QueuedCount(), 3);
        EXPECT_FALSE(fake_engine::AudioSourcePlaying(sound.music.GetObject()));  // the sound player stopped
        EXPECT_EQ(sound.sound->currentMusic.Get(), nullptr);
        EXPECT_TRUE(game->replayed.empty());
        game->ReplayQueued();
        EXPECT_EQ(game->replayed, (std::vector<std::string>{ "m1", "m2", "m3" }));
        // Nothing queued: an empty array, nothing replayed.
        Ref<request_session_test::RecordingGame> other = New<request_session_test::RecordingGame>();
        // The first game took the pending messages, so this one finds none when it binds.
        other->BindTable(other);
        ASSERT_NE(other->queuedMessages.Get(), nullptr);
        EXPECT_EQ(other->queuedMessages->get_Length(), 0);
        other->ReplayQueued();
        EXPECT_TRUE(other->replayed.empty());
    }

    TEST_F(RequestSessionTest, AServerCloseInTheRoomListReturnsToTheLobbyWithoutRoomOrSession)
    {
        // The pause lets the client finish connecting, so the check for an open connection comes
        // before the close.
        Serve({ Script::OnAccept({ Step::Pause(50), Step::Close() }) });
        api->sceneIndex = 2;
        api->sessionText = Str("s-1");
        api->myPlayer->State = 2;
        Ref<game::RoomEntry> room = New<game::RoomEntry>();
        room->kind = 5;
        room->gameId = 12;
        room->host = Str("127.0.0.1");
        api->EnterRoom(room);
        api->roomServer = nullptr;  // the room is played on the loopback server
        GameLogCapture log;
        game_test::SceneProbe scenes;
        client->Connect();
        ASSERT_TRUE(client->get_IsConnected());
        // The close is noticed while pumping. Entering scene 1 exactly once is the sign that it
        // was dealt with.
        ASSERT_TRUE(Pump([&] { return scenes.Count(1) == 1; }));
        EXPECT_EQ(api->sceneIndex, 1);
        EXPECT_EQ(api->myPlayer->State, 0);
        EXPECT_EQ(api->currentRoom.Get(), nullptr);
        EXPECT_EQ(api->gameId, 0);
        // Headers carry this text, so a session kept after the close would go out with the next
        // connection's messages.
        EXPECT_EQ(api->sessionText.Get(), nullptr);
        // The root reports the ended connection (its box follows from the application's timer).
        EXPECT_TRUE(log.Contains("GameRoot: disconnected"));
    }

    TEST_F(RequestSessionTest, RefusingServersAreLeftInTurnFromTheSeededFirstChoiceOnTheirBinaryPorts)
    {
        Serve({});
        const int live = server->Port();
        const int dead = RefusingPort();
        api->servers = Array<Ref<game::ServerEntry>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<game::ServerEntry> e = New<game::ServerEntry>();
            e->id = 60 + i;
            e->host = Str("127.0.0.1");
            e->port = live;  // the text port: never tried in binary mode
            // Entry 2 alone has a listener. Entries 0 and 1 refuse the connection.
            e->binaryPort = i == 2 ? live : dead;
            api->servers->at(i) = e;
        }
        api->serverIndex = -1;
        api->currentServer = nullptr;
        game::BaseFun::SeedRandom(11);
        // A second generator with the same seed and range gives the number the API will draw,
        // provided nothing else draws from the seeded one first.
        const int32_t first = New<System::Random>(11)->Next(0, 3);
        std::vector<int32_t> tried;
        // Three attempts reach entry 2 from any start: the longest way is 0, 1, 2.
        for (int attempt = 0; attempt < 3 && !client->get_IsConnected(); ++attempt)
        {
            client->Connect();
            // A refused attempt is noted as -1, because the index may already have moved on from
            // the server that refused.
            tried.push_back(client->get_IsConnected() ? api->serverIndex : -1);
            // Drained after each attempt, so that whatever a refusal queued is handled before the
            // next Connect.
            Drain();
        }
        ASSERT_TRUE(client->get_IsConnected());
        EXPECT_EQ(api->serverIndex, 2);
        // The first try is the seeded draw; each refusal moves on by one, wrapping.
        std::vector<int32_t> expected;
        // A first draw of 0 gives -1, -1, 2, a draw of 1 gives -1, 2, and a draw of 2 gives 2
        // alone.
        for (int32_t i = first;; i = (i + 1) % 3)
        {
            expected.push_back(i == 2 ? 2 : -1);
            if (i == 2)
                break;
        }
        EXPECT_EQ(tried, expected);
    }
}

}  // namespace request_session_tests
