// The hall against the loopback game server and the HTTP test server's frame gate: entering
// the hall connects and sends the game login, the server's 5002 brings the hall's two levels,
// a level with one variant sends the join request and one with two sends nothing; the
// first-entry service (60039) goes out on the first hall entry only; the club entry is sent
// at once on a live connection and after the session's acceptance otherwise.
#include "Game/Lobby/Tests/Support/HallWebFixture.h"

#include <algorithm>

#include "Game/Common/GameRoot.h"
#include "Game/Common/HallRecords.h"
#include "Game/Common/ListView.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackPump.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Game/Common/ScreenLoader.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/NetworkFakes.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace hall_server_tests
{
    using namespace lobby_test;
    using game::SocketClient;
    namespace hall = game::lobby_texts::hall;

    constexpr int32_t kGame = 12;
    constexpr int32_t kBase = kGame * 10000;
    constexpr int kWaitMs = 5000;
    constexpr int32_t kAskRoomList = 30097;  // this server's own ask: answered by the sign-in reply of type 1

    // Two levels: level 0 with variant 4 only, level 1 with variants 1 and 2.
    constexpr const char* kTwoLevels =
        "{\"levelMode\":0,\"levelRecords\":[{\"rate\":1,\"fee\":0,\"minCoins\":0,\"maxCoins\":1000,\"openCode\":1,\"baseAmount\":10,"
        "\"variantIds\":[4]},{\"rate\":2,\"fee\":0,\"minCoins\":1000,\"maxCoins\":9000,\"openCode\":1,\"baseAmount\":50,"
        "\"variantIds\":[1,2]}],\"roomCount\":0,\"entryCount\":0,\"tableValue\":0,\"ruleText\":\"1\",\"variants\":[{\"count\":2,"
        "\"name\":\"Zero\"},{\"count\":0,\"name\":\"One\"},{\"count\":0,\"name\":\"Two\"}],\"layoutKind\":0,\"gameId\":12}";

    class HallServerTest : public HallWebTest
    {
    protected:
        void SetUp() override
        {
            HallWebTest::SetUp();
            // A root of this test (an earlier test's is gone with its fake scene).
            game::GameRoot::SetInstanceForTests(nullptr);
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
            loopback::ServerOptions options;
            options.maxSeconds = 60;
            server = std::make_unique<loopback::LoopbackGameServer>(options);
            server->AddScripts(loopback::SessionStartScripts());
            server->AddScript(loopback::Script::OnMessage(
                kBase + game::lobby_texts::kGameLoginCode, { loopback::Step::Send({ kBase + 5002, kTwoLevels, std::string(",\"") + wire::kMemberSession + "\":\"hall-session\"" }) }));
            server->AddScript(loopback::Script::OnMessage(kAskRoomList, { loopback::Step::Send({ 3, "{\"Type\":1}" }) }));
            ASSERT_TRUE(server->Start());
            UseLoopbackServers(server->Port(), 1);
            api->SelectGameEntry(AddEntry(25, kGame, 77));
        }
        void TearDown() override
        {
            if (screen.Get() != nullptr)
                screen->OnDestroy();
            screen = nullptr;
            client->Close(false);
            DrainRoot(root);
            client->remove_MessageReceived(router);
            client->PendingCallback = nullptr;
            api->servers = nullptr;
            api->currentServer = nullptr;
            api->serverIndex = -1;
            api->sessionText = nullptr;
            api->currentRoom = nullptr;
            api->currentRoomKind = 0;
            if (roomsSaved)
                api->rooms = savedRooms;
            savedRooms = nullptr;
            game::GameRoot::screenLoader = nullptr;
            server.reset();
            game::GameRoot::SetInstanceForTests(nullptr);
            root = nullptr;
            client = nullptr;
            router = nullptr;
            HallWebTest::TearDown();
        }
        // Frames of the root, the connection and the coroutines until done.
        template<class F>
        bool Pump(F done)
        {
            return PumpUntil(root, client, kWaitMs, [&] {
                fake_engine::CoroutineDriver::Frame(0.02f);
                return done();
            });
        }
        std::vector<loopback::Frame> FramesOf(int32_t msgId)
        {
            std::vector<loopback::Frame> out;
            for (const loopback::Frame& f : server->Frames())
                if (f.msgId == msgId)
                    out.push_back(f);
            return out;
        }
        size_t GateCount(int32_t msgId)
        {
            size_t n = 0;
            for (const loopback::Frame& f : web.server.GateFrames())
                n += f.msgId == msgId ? 1 : 0;
            return n;
        }
        // Sent after everything before it: a marker frame the server records last.
        size_t SentBefore(int32_t msgId)
        {
            const int32_t marker = 30099;
            const size_t markers = FramesOf(marker).size();
            client->SendMessage(New<game::MsgHead>(marker), nullptr);
            EXPECT_TRUE(Pump([&] { return FramesOf(marker).size() > markers; }));
            return FramesOf(msgId).size();
        }

        std::unique_ptr<loopback::LoopbackGameServer> server;
        // Static storage is a root for the collector; a test object on the C++ heap is not.
        static inline Ref<game::RequestApi::RoomEntryList> savedRooms;
        bool roomsSaved = false;
        static inline Ref<game::GameRoot> root;
        static inline Ref<SocketClient> client;
        static inline Ref<SocketClient::MessageHandler> router;
    };

    TEST_F(HallServerTest, TheHallLogsInReceivesItsLevelsAndJoinsALevelWithOneVariant)
    {
        api->previousScene = 0;
        OpenOnTheRunner();
        ASSERT_TRUE(Pump([&] { return api->get_TableConfig().Get() != nullptr; }));
        ASSERT_EQ(FramesOf(kBase + game::lobby_texts::kGameLoginCode).size(), 1u);
        ASSERT_EQ(api->get_TableConfig()->levelRecords->get_Length(), 2);
        EXPECT_EQ(api->get_TableConfig()->variants->get_Length(), 3);
        EXPECT_EQ(Utf8(api->sessionText), "hall-session");
        // The table-entry reply shows the hall page.
        EXPECT_TRUE(controller->hallRoot->get_activeSelf());
        EXPECT_FALSE(controller->mainRoot->get_activeSelf());

        screen->JoinLevel(0);
        ASSERT_TRUE(Pump([&] { return FramesOf(kBase + hall::kJoinCode).size() == 1; }));
        Ref<game::ReqG5001> join = game::PackUtil::FromJson<game::ReqG5001>(S(FramesOf(kBase + hall::kJoinCode)[0].body));
        ASSERT_NE(join.Get(), nullptr);
        EXPECT_EQ(join->level, 0);
        EXPECT_EQ(join->mode, 4);
        EXPECT_EQ(join->extra, -1);
        // Two variants: the chooser, nothing sent.
        screen->JoinLevel(1);
        EXPECT_EQ(SentBefore(kBase + hall::kJoinCode), 1u);
        EXPECT_TRUE(controller->variantChooser->get_activeSelf());

        // The first-entry service went out once; a later entry sends it no more.
        ASSERT_TRUE(Pump([&] { return GateCount(hall::kFirstEntryServiceId) == 1; }));
        screen->OnDestroy();
        screen = nullptr;
        api->previousScene = 4;
        Build();
        OpenOnTheRunner();
        ASSERT_TRUE(Pump([&] { return FramesOf(kBase + game::lobby_texts::kGameLoginCode).size() == 2; }));
        EXPECT_EQ(GateCount(hall::kFirstEntryServiceId), 1u);
    }

    // The room list's seats: a seat pick sits at the current table, which the server's
    // sign-in reply of type 1 (to the room list) makes the room of the game entered.
    TEST_F(HallServerTest, ASeatOfTheRoomListSendsItsSeatAtTheTableOfTheGameEntered)
    {
        Ref<game::ScreenLoader> loader = AddScript<game::ScreenLoader>("Loader");
        game::GameRoot::screenLoader = loader;
        loader->mode = -1;  // the registry opens nothing
        savedRooms = api->rooms;
        roomsSaved = true;
        api->rooms = New<game::RequestApi::RoomEntryList>();
        for (const int32_t id : { 24, 25 })
        {
            Ref<game::RoomEntry> room = New<game::RoomEntry>();
            room->Id = id;
            api->rooms->Add(room);
        }
        OpenOnTheRunner();
        ASSERT_TRUE(Pump([&] { return api->get_TableConfig().Get() != nullptr; }));
        std::vector<std::string>& errors = CaptureErrors();

        // A seat item: the row it sits in (its holder) and its list entry (the seat, from 0).
        auto seat = [&](int32_t index, bool withRow, bool withEntry) {
            Ref<game::UiItem> item = Item("seat", withRow ? Ref<System::Object>(New<game::PlaceholderRow>()) : nullptr);
            item->actionName = S(hall::kActionNames[26]);
            if (withEntry)
            {
                item->listItem = AddScriptTo<game::ListItemView>(item->get_gameObject());
                item->listItem->entry = New<game::ListEntry>();
                item->listItem->entry->index = index;
            }
            return item;
        };
        const int32_t join = kBase + hall::kJoinCode;
        // Before the room list there is no current table: the pick is logged and nothing goes.
        screen->OnClick(seat(2, true, true), nullptr);
        EXPECT_EQ(SentBefore(join), 0u);
        EXPECT_EQ(errors, std::vector<std::string>{ hall::kNoTableLog });
        errors.clear();

        client->SendMessage(New<game::MsgHead>(kAskRoomList), nullptr);
        ASSERT_TRUE(Pump([&] { return api->get_SceneIndex() == 2; }));
        ASSERT_NE(api->currentRoom.Get(), nullptr);
        EXPECT_EQ(api->currentRoom->Id, 25);  // the entry SetUp chose

        // An item without its row or its entry is no seat.
        screen->OnClick(seat(1, false, true), nullptr);
        screen->OnClick(seat(1, true, false), nullptr);
        EXPECT_EQ(SentBefore(join), 0u);
        // Seats 2 and 0 (from 0), each with level 0 and no variant.
        for (const int32_t index : { 2, 0 })
        {
            const size_t before = FramesOf(join).size();
            screen->OnClick(seat(index, true, true), nullptr);
            ASSERT_TRUE(Pump([&] { return FramesOf(join).size() == before + 1; })) << index;
            Ref<game::ReqG5001> body = game::PackUtil::FromJson<game::ReqG5001>(S(FramesOf(join).back().body));
            ASSERT_NE(body.Get(), nullptr);
            EXPECT_EQ(body->level, 0);
            EXPECT_EQ(body->mode, 0);
            EXPECT_EQ(body->extra, index);
        }
        EXPECT_EQ(api->currentRoomKind, 25);
        EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string(hall::kNoTableLog)), 0);
    }

    TEST_F(HallServerTest, TheClubEntryGoesAtOnceOnALiveConnectionAndAfterTheSessionOtherwise)
    {
        Attach();
        // Not connected: the entry waits for the accepted session.
        game::HallScreen::ConnectServer();
        ASSERT_TRUE(Pump([&] { return FramesOf(game::lobby_texts::club::kEnterClubs).size() == 1; }));
        const std::vector<loopback::Frame> frames = server->Frames();
        size_t sessionAt = 0, entryAt = 0;
        for (size_t i = 0; i < frames.size(); ++i)
        {
            sessionAt = frames[i].msgId == 30001 && sessionAt == 0 ? i + 1 : sessionAt;
            entryAt = frames[i].msgId == game::lobby_texts::club::kEnterClubs && entryAt == 0 ? i + 1 : entryAt;
        }
        EXPECT_LT(sessionAt, entryAt);
        EXPECT_EQ(client->PendingCallback.Get(), nullptr);  // run once and cleared
        // Connected: sent at once, the pending action untouched.
        Ref<System::Action<>> other = System::Action<>::Create([] {});
        client->PendingCallback = other;
        game::HallScreen::ConnectServer();
        ASSERT_TRUE(Pump([&] { return FramesOf(game::lobby_texts::club::kEnterClubs).size() == 2; }));
        EXPECT_EQ(client->PendingCallback.Get(), other.Get());
    }

    // The notice link's club road opens the club screen itself: the list and the counts the
    // screen waits for are asked after the accepted session, or at once on a live connection.
    TEST_F(HallServerTest, TheClubLinkAsksForTheClubListAndCountsOverAConnectionOfItsOwn)
    {
        namespace club = game::lobby_texts::club;
        Attach();
        const auto sent = [this] { return std::make_pair(FramesOf(club::kClubList).size(), FramesOf(club::kCounts).size()); };
        for (const size_t round : { 1u, 2u })
        {
            SCOPED_TRACE(round == 1 ? "closed" : "open");
            screen->RunCommand(S("club"));
            ASSERT_TRUE(Pump([&] { return sent() == std::make_pair(round, round); }));
            EXPECT_EQ(client->PendingCallback.Get(), nullptr);
            EXPECT_TRUE(FramesOf(club::kEnterClubs).empty());
        }
        // With no server to reach the screen waits on its own: nothing is left for a later connection.
        client->Close(false);
        server->Stop();
        game::ClubService::AskClubData();
        EXPECT_FALSE(client->get_IsConnected());
        EXPECT_EQ(client->PendingCallback.Get(), nullptr);
    }

    TEST_F(HallServerTest, TheRecordsPanelAsksForTheRecordsOnlyForItsTextWithOne)
    {
        ServePanel<game::RecordPanel>(6);
        OpenOnTheRunner();
        const int32_t before = fake_engine::NetworkFakes::Get().RequestCount();
        screen->ForwardToPanel6(S("other"), 1);
        screen->ForwardToPanel6(S(game::RecordPanel::kRequestText), 2);
        EXPECT_EQ(fake_engine::NetworkFakes::Get().RequestCount(), before);
        screen->ForwardToPanel6(S(game::RecordPanel::kRequestText), 1);
        EXPECT_EQ(fake_engine::NetworkFakes::Get().RequestCount(), before + 1);
        ASSERT_TRUE(Pump([&] { return GateCount(game::RecordPanel::kRecordsId) == 1; }));
    }
}
