// The lobby against the loopback game server and the HTTP test server's frame gate: scene
// switching, the location report and its rate, the game-server login in both list modes and
// for a club table, and the bridge's start-up configuration requests.
#include "Game/Lobby/Tests/Support/LobbyFixture.h"

#include <algorithm>

#include "Game/Tests/CallLog.h"
#include "Game/UI/PictureCatalog.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackPump.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Game/Tests/SceneProbe.h"
#include "Game/Common/ScreenLoader.h"
#include "Platform/ClassLibrary/Action.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace
{
    using namespace lobby_test;
    using game::PlatformBridge;
    using game::SocketClient;
    using loopback::LoopbackGameServer;
    namespace texts = game::lobby_texts;

    constexpr int kWaitMs = 5000;
    constexpr int32_t kGame = 12;

    class LobbyServerTest : public LobbyTest
    {
    protected:
        void SetUp() override
        {
            LobbyTest::SetUp();
            if (game::GameRoot::get_Instance().Get() == nullptr)
                AddScript<game::GameRoot>("Root")->Awake();
            root = game::GameRoot::get_Instance();
            client = SocketClient::get_Instance();
            client->Close(false);
            DrainRoot(root);
            client->BinaryFrames = true;
            api->sessionText = nullptr;
            api->myPlayer->UserId = 321;
            router = SocketClient::MessageHandler::Create(&game::MessageRouter::OnMessage);
            client->add_MessageReceived(router);
        }
        void TearDown() override
        {
            client->Close(false);
            DrainRoot(root);
            client->remove_MessageReceived(router);
            client->PendingCallback = nullptr;
            api->servers = nullptr;
            api->currentServer = nullptr;
            api->serverIndex = -1;
            api->sessionText = nullptr;
            server.reset();
            game::RoomOrderStore::SetMode(0);
            LobbyTest::TearDown();
        }
        void Serve()
        {
            loopback::ServerOptions options;
            options.maxSeconds = 60;
            server = std::make_unique<LoopbackGameServer>(options);
            server->AddScripts(loopback::SessionStartScripts());
            ASSERT_TRUE(server->Start());
            UseLoopbackServers(server->Port(), 1);
        }
        void Connect()
        {
            client->Connect();
            ASSERT_TRUE(client->get_IsConnected());
        }
        template<class F>
        bool Pump(F done)
        {
            return PumpUntil(root, client, kWaitMs, done);
        }
        std::vector<loopback::Frame> FramesOf(int32_t msgId)
        {
            std::vector<loopback::Frame> out;
            for (const loopback::Frame& f : server->Frames())
                if (f.msgId == msgId)
                    out.push_back(f);
            return out;
        }
        // Waits until count frames of msgId arrived (false after the wait).
        bool WaitFor(int32_t msgId, size_t count)
        {
            return Pump([&] { return FramesOf(msgId).size() >= count; });
        }
        // A frame of msgId that arrives within a short wait, or none: what was sent before a
        // later frame that marks the end.
        size_t SentBefore(int32_t msgId, int32_t marker)
        {
            const size_t markers = FramesOf(marker).size();
            client->SendMessage(New<game::MsgHead>(marker), nullptr);
            EXPECT_TRUE(WaitFor(marker, markers + 1));
            return FramesOf(msgId).size();
        }

        Ref<game::GameRoot> root;
        Ref<SocketClient> client;
        Ref<SocketClient::MessageHandler> router;
        std::unique_ptr<LoopbackGameServer> server;
    };

    TEST_F(LobbyServerTest, ScenesLoadWhenTheirNameChangesAndTheHallClosesTheConnection)
    {
        Ref<game::ScreenLoader> loader = AddScript<game::ScreenLoader>("Loader");
        game::GameRoot::screenLoader = loader;
        loader->mode = -1;  // the registry opens nothing
        Serve();
        Connect();
        std::vector<std::pair<int32_t, int32_t>> changes;
        Ref<game::RequestApi::SceneHandler> handler =
            game::RequestApi::SceneHandler::Create([&changes](int32_t a, int32_t b) { changes.emplace_back(a, b); });
        api->add_SceneChanged(handler);
        api->sceneIndex = 3;
        api->ChangeScene(1, -1);
        EXPECT_FALSE(client->get_IsConnected());
        EXPECT_EQ(api->get_PreviousScene(), 3);
        EXPECT_EQ(changes, (std::vector<std::pair<int32_t, int32_t>>{ { 3, 1 } }));

        GameLogCapture log;
        api->ChangeScene(3, -1);
        api->ChangeScene(3, -1);
        size_t loads = 0;
        for (const std::string& m : log.Messages())
            loads += m == "GameRoot.LoadScene: opening RoomList" ? 1 : 0;
        EXPECT_EQ(loads, 1u);  // the second switch only raises the event
        EXPECT_EQ(changes.size(), 3u);

        api->SelectGameEntry(AddEntry(25, kGame, 7));
        api->ChangeScene(4, -1);
        EXPECT_EQ(Utf8(loader->screenName), "10025");
        EXPECT_EQ(api->get_SceneIndex(), 4);
        api->ChangeScene(9, -1);  // no such scene: the empty name goes to the loader
        EXPECT_EQ(Utf8(loader->screenName), "");
        EXPECT_EQ(api->get_SceneIndex(), 9);
        api->remove_SceneChanged(handler);
        game::GameRoot::screenLoader = nullptr;
    }

    TEST_F(LobbyServerTest, TheLocationGoesOutAtATableAtMostEveryTwentySecondsUnlessUnlimited)
    {
        TestClock clock;
        Serve();
        api->gameId = kGame;
        // Not connected: nothing, and the rate is not touched.
        api->myPlayer->Kind = 1;
        api->SendLocation(texts::kLocationReason);
        EXPECT_EQ(api->locationSentAt.get_Ticks(), 0);
        Connect();
        const int32_t id = kGame * 10000 + texts::kLocationCode;
        api->myPlayer->Kind = 0;  // not at a table
        api->SendLocation(texts::kLocationReason);
        api->myPlayer->Kind = 1;
        api->SendLocation(texts::kLocationReason);
        clock.Advance(5);
        api->SendLocation(texts::kLocationReason);
        EXPECT_EQ(SentBefore(id, 30006), 1u);
        api->SendLocation(texts::kLocationUnlimited);
        api->SendLocation(texts::kLocationUnlimited);
        EXPECT_EQ(SentBefore(id, 30006), 3u);
        clock.Advance(16);
        api->SendLocation(texts::kLocationReason);
        ASSERT_TRUE(WaitFor(id, 4));
        EXPECT_EQ(FramesOf(id).back().body, Utf8(game::PackUtil::ToJson(bridge->location)));
    }

    TEST_F(LobbyServerTest, AMovedLocationIsReportedAndAStillOneIsNot)
    {
        TestClock clock;
        Serve();
        Connect();
        api->gameId = kGame;
        api->myPlayer->Kind = 1;
        const int32_t id = kGame * 10000 + texts::kLocationCode;
        const std::string s = texts::kLocationSeparator;
        auto text = [&](const char* latitude) {
            return S(std::string(latitude) + s + "120.0000000" + s + "w" + s + "b" + s + "P" + s + "C" + s + "D" + s + "A" + s + "id");
        };
        bridge->get_hardware_info_callback(text("30.0000000"));
        clock.Advance(30);
        bridge->get_hardware_info_callback(text("30.0009000"));  // within 0.001 degrees
        EXPECT_EQ(SentBefore(id, 30006), 1u);
        clock.Advance(30);
        bridge->get_hardware_info_callback(text("30.0020000"));
        ASSERT_TRUE(WaitFor(id, 2));
        EXPECT_NE(FramesOf(id).back().body.find("30.002"), std::string::npos);
    }

    TEST_F(LobbyServerTest, TheGameLoginFollowsTheListMode)
    {
        Serve();
        Connect();
        api->SendGameLogin();  // no entry: nothing
        api->SelectGameEntry(AddEntry(25, kGame, 77));
        api->SendGameLogin();
        ASSERT_TRUE(WaitFor(kGame * 10000 + texts::kGameLoginCode, 1));
        EXPECT_EQ(FramesOf(kGame * 10000 + texts::kGameLoginCode)[0].body, Utf8(game::PackUtil::ToJson(bridge->location)));
        game::RoomOrderStore::SetMode(1);
        api->SendGameLogin();
        ASSERT_TRUE(WaitFor(texts::kListLoginId, 1));
        Ref<game::PackHead> head = game::PackUtil::FromJson<game::PackHead>(S(FramesOf(texts::kListLoginId)[0].headerJson));
        ASSERT_NE(head->Args.Get(), nullptr);
        EXPECT_EQ(head->Args->get_Length(), 1);
        EXPECT_EQ(head->Args->at(0), 77);
        EXPECT_EQ(FramesOf(kGame * 10000 + texts::kGameLoginCode).size(), 1u);
    }

    TEST_F(LobbyServerTest, ConnectAndLoginSendsAtOnceAfterConnectingOrTheClubsSignIn)
    {
        Serve();
        api->SelectGameEntry(AddEntry(25, kGame, 77));
        const int32_t login = kGame * 10000 + texts::kGameLoginCode;
        // The stop text: nothing at all.
        bridge->ConnectAndLogin(S(texts::kLoginStopText));
        EXPECT_FALSE(client->get_IsConnected());
        // Not connected: the login follows the connection's accepted session.
        bridge->ConnectAndLogin(S("25"));
        ASSERT_TRUE(WaitFor(login, 1));
        const std::vector<loopback::Frame> frames = server->Frames();
        size_t sessionAt = 0, loginAt = 0;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            sessionAt = frames[i].msgId == 30001 && sessionAt == 0 ? i + 1 : sessionAt;
            loginAt = frames[i].msgId == login && loginAt == 0 ? i + 1 : loginAt;
        }
        EXPECT_LT(sessionAt, loginAt);
        // Connected: at once.
        bridge->ConnectAndLogin(S("25"));
        ASSERT_TRUE(WaitFor(login, 2));
        // A club table pending: the club's sign-in with the table's values and the location.
        Ref<game::ClubTableRecord> table = New<game::ClubTableRecord>();
        table->ClubId = 8;
        table->Long1 = 9000000000LL;
        bridge->pendingClubEntry = table;
        bridge->ConnectAndLogin(S("25"));
        ASSERT_TRUE(WaitFor(texts::club::kLogin, 1));
        Ref<game::Req70008> body = game::PackUtil::FromJson<game::Req70008>(S(FramesOf(texts::club::kLogin)[0].body));
        ASSERT_NE(body.Get(), nullptr);
        EXPECT_EQ(body->Int1, 8);
        EXPECT_EQ(body->Long1, 9000000000LL);
        ASSERT_NE(body->LocationInfo.Get(), nullptr);
        EXPECT_EQ(body->LocationInfo->Kind, 2);
        EXPECT_EQ(FramesOf(login).size(), 2u);
    }

    // Two entries before the session is accepted (a package done and the hall's own entry)
    // log in once, after the acceptance.
    TEST_F(LobbyServerTest, ASecondLoginWhileTheSessionWaitsIsSentOnce)
    {
        Serve();
        api->SelectGameEntry(AddEntry(25, kGame, 77));
        const int32_t login = kGame * 10000 + texts::kGameLoginCode;
        bridge->ConnectAndLogin(S("25"));
        ASSERT_TRUE(client->get_IsConnected());
        bridge->ConnectAndLogin(S("25"));
        ASSERT_TRUE(WaitFor(login, 1));
        ASSERT_TRUE(Pump([&] { return client->PendingCallback.Get() == nullptr; }));
        // A later frame: whatever the two calls sent has reached the server before it.
        Ref<game::ClubTableRecord> table = New<game::ClubTableRecord>();
        table->ClubId = 8;
        bridge->pendingClubEntry = table;
        bridge->ConnectAndLogin(S("25"));
        ASSERT_TRUE(WaitFor(texts::club::kLogin, 1));
        bridge->pendingClubEntry = nullptr;
        EXPECT_EQ(FramesOf(login).size(), 1u);
    }

    TEST_F(LobbyServerTest, StartAsksTheConfigurationByModeAndTestMode)
    {
        LoopbackWebHost web;
        web.server.AddRoute(httptest::MakeRoute("/ip", 200, "203.0.113.5"));
        ASSERT_TRUE(web.Start());
        web.transport.reset();
        web.transport = std::make_unique<fake_engine::WebTransport>(true);  // the public address comes through WWW
        web.UseServer();
        PlatformBridge::publicAddressUrl = S(web.server.BaseUrl() + "/ip");
        web.server.ScriptGate(texts::kConfigId, { httptest::GateAnswer::Reply(texts::kConfigId, "v2^a_a.png_1_10_10") });
        fake_engine::CoroutineDriver::Install();
        game::BaseFun::coroutineRunner = bridge;
        // The catalogue already holds that picture: the reply downloads nothing.
        Ref<game::PictureCatalog> catalogue = game::PictureCatalog::get_Instance();
        catalogue->serverIndex = nullptr;
        catalogue->localIndex = game::PictureCatalog::ParseIndex(S("v2^a_a.png_1_10_10"));
        const struct
        {
            bool noHost, testMode;
            std::vector<std::string> asked;
        } cases[] = {
            { false, false, { "60006:[10002]", "60006:[10005]" } },
            { true, false, { "60006:[10005]" } },
            { false, true, { "60006:[10302]", "60006:[10305]" } },
        };
        size_t before = 0;
        for (const auto& c : cases)
        {
            game::BaseFun::noHost = c.noHost;
            game::SavedLogin::markerExists = c.testMode;
            bridge->Start();
            ASSERT_TRUE(LoopbackWebHost::Pump([&] { return web.RequestArgs().size() >= before + c.asked.size(); }));
            const std::vector<std::string> args = web.RequestArgs();
            std::vector<std::string> asked(args.begin() + (long)before, args.end());
            std::sort(asked.begin(), asked.end());  // the two requests race each other
            EXPECT_EQ(asked, c.asked) << c.noHost << c.testMode;
            before = args.size();
        }
        ASSERT_TRUE(LoopbackWebHost::Settle());
        ASSERT_NE(game::PictureCatalog::get_Instance()->serverIndex.Get(), nullptr);  // the index reply reached the catalogue
        EXPECT_EQ(Utf8(game::PictureCatalog::get_Instance()->serverIndex->version), "v2");
        EXPECT_EQ(Utf8(bridge->publicAddress), "203.0.113.5");
        PlatformBridge::publicAddressUrl = nullptr;
        game::BaseFun::noHost = false;
        game::SavedLogin::markerExists = false;
        fake_engine::CoroutineDriver::StopAll();
        web.Stop();
    }
}
