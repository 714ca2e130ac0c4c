// The landlord table's router: routing by message type, the unreadable text, the typed
// current accessor, the game base's notices and the leave path of a routed table.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Session/GameBase.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Landlord/WildCardRouter.h"
#include "Game/Games/Common/Mahjong/MahjongGame.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace wild_card_router_tests
{
    using namespace game_test;
    using game::GameBase;
    using game::landlord::TableMessage;
    using game::landlord::WildCardRouter;
    using Strings = std::vector<std::string>;

    Ref<System::String> RouterText(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // The session controller, the request api and the current game are reached through statics
    // that outlive a test. SetUp therefore gives each test fresh objects and TearDown clears them
    // again. The handlers write into calls and the log sink into lines, so a test reads both
    // results from the fixture.
    class WildCardRouterTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the release's unloading
            game::SessionController::Instance = New<game::SessionController>();
            game::RequestApi::get_Instance()->myPlayer = New<game::PlayerInfo>();
            GameBase::current = nullptr;
            GameBase::registrationCount = 0;
            // The sink captures the fixture, so TearDown has to remove it before the fixture is
            // destroyed; a later log line would otherwise write into a dead vector.
            game::LevelLog::sink = game::LevelLogSink::Create([this](int32_t, Ref<System::String> text) { lines.push_back(Utf8(text)); });
            router = New<WildCardRouter>();
            // Each recorder appends its name and the message type to one shared list, so comparing
            // that list checks which handlers ran and also their order.
            auto record = [this](const char* name) {
                return WildCardRouter::MessageHandler::Create([this, name](Ref<TableMessage> m) {
                    calls.push_back(std::string(name) + " " + std::to_string(m->type));
                });
            };
            router->onAnyMessage = record("any");
            router->onDeal = record("deal");
            router->onBid = record("bid");
            router->onRedeal = record("redeal");
            router->onPlay = record("play");
            router->onPass = record("pass");
            router->onResume = record("resume");
            router->onAnswer = record("answer");
            // This handler has a different signature from the message handlers, so it gets its own
            // lambda, which records only the number.
            router->onEvent = System::Action<Ref<System::Object>, int32_t>::Create(
                [this](Ref<System::Object>, int32_t value) { calls.push_back("event " + std::to_string(value)); });
        }
        void TearDown() override
        {
            game::LevelLog::sink = nullptr;
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            api->set_CurrentTable(Ref<GameBase>());
            api->myPlayer = nullptr;
            game::SessionController::Instance = nullptr;
            GameBase::current = nullptr;
            GameBase::registrationCount = 0;
            GameTest::TearDown();
        }

        Ref<WildCardRouter> router;
        Strings calls;
        Strings lines;
    };

    TEST_F(WildCardRouterTest, EachTypeRunsTheAnyHandlerThenItsOwn)
    {
        struct Case
        {
            int32_t type;
            const char* handler;  // null: only the any handler
        };
        // Types 1005 and 1007, and the unknown 42, have no handler of their own but still reach
        // the any handler. Type 1001 for example must give exactly "any 1001", "bid 1001".
        const Case cases[] = {
            { 1001, "bid" }, { 1002, "play" },   { 1003, "pass" },   { 1004, "redeal" }, { 1005, nullptr },
            { 1006, "deal" }, { 1007, nullptr }, { 1008, "resume" }, { 1009, "answer" }, { 42, nullptr },
        };
        for (const Case& c : cases)
        {
            calls.clear();
            const std::string type = std::to_string(c.type);
            router->Dispatch(RouterText("{\"seat\":1,\"type\":" + type + ",\"next\":11}"));
            Strings expected = { "any " + type };
            if (c.handler != nullptr)
                expected.push_back(std::string(c.handler) + " " + type);
            EXPECT_EQ(calls, expected) << c.type;
        }
    }

    TEST_F(WildCardRouterTest, TheGameBaseHandsTableTextsToTheDispatch)
    {
        router->OnTableData(RouterText("{\"type\":1006,\"players\":[{\"seat\":0}],\"text\":\"a-b\",\"wild\":7}"));
        EXPECT_EQ(calls, (Strings{ "any 1006", "deal 1006" }));
    }

    TEST_F(WildCardRouterTest, AnUnreadableTextLogsOneLineAndRunsNothing)
    {
        for (const char* text : { "not json", "{\"type\":\"1001\"}", "{\"type\":10.5}", "" })
        {
            lines.clear();
            router->Dispatch(RouterText(text));
            // Even the any handler must stay silent, so a text is rejected before any routing. The
            // list is not cleared inside the loop, so a call caused by one text also fails the
            // passes after it.
            EXPECT_TRUE(calls.empty()) << text;
            EXPECT_EQ(lines.size(), 1u) << text;
        }
    }

    TEST_F(WildCardRouterTest, TheCurrentRouterIsNullWhileAnotherGameIsCurrent)
    {
        // SetUp left no game current, so this is the answer for no game at all; the second null
        // below is the answer for a game of another type.
        EXPECT_EQ(WildCardRouter::get_Current().Get(), nullptr);
        GameBase::SetCurrent(router);
        EXPECT_EQ(WildCardRouter::get_Current().Get(), router.Get());
        EXPECT_EQ(game::RouterGameBase::get_Current().Get(), router.Get());
        // The typed accessors give null for a current game of a different class instead of a
        // wrongly typed reference. The mahjong game is neither this router nor a card table game.
        GameBase::SetCurrent(New<game::MahjongGame>());
        EXPECT_EQ(WildCardRouter::get_Current().Get(), nullptr);
        EXPECT_EQ(game::CardTableGameBase::get_Current().Get(), nullptr);
    }

    TEST_F(WildCardRouterTest, AnEventHidesThePanelsAndReachesTheView)
    {
        PanelProbe probe;
        router->OnPlayerText(RouterText("phrase"), 12);
        EXPECT_TRUE(probe.Closed());
        // The text is not recorded; the event's number 12 is what identifies the call.
        EXPECT_EQ(calls, (Strings{ "event 12" }));
    }

    TEST_F(WildCardRouterTest, CodesLogByTheirValue)
    {
        struct Case
        {
            int32_t code;
            size_t lines;
        };
        // Codes 0, 1 and 2 log one line each, 100 logs two, and 3 and -1 log none. The expectation
        // is on the number of lines, not on their wording.
        for (const Case& c : { Case{ 0, 1 }, Case{ 1, 1 }, Case{ 2, 1 }, Case{ 3, 0 }, Case{ -1, 0 }, Case{ 100, 2 } })
        {
            lines.clear();
            router->OnCode(c.code);
            EXPECT_EQ(lines.size(), c.lines) << c.code;
        }
    }

    TEST_F(WildCardRouterTest, BindingHandsTheQueuedTableMessagesToTheRouterWhilePlaying)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // State 4 is the playing state. In state 2 the queued message must still leave the queue
        // but reach no handler, so binding drops it; in state 4 the same message gives "any 1003",
        // "pass 1003".
        for (int32_t state : { 2, 4 })
        {
            SCOPED_TRACE(state);
            calls.clear();
            api->myPlayer->State = state;
            api->pendingMessages->Clear();
            api->pendingMessages->Add(New<game::ReceivedMessage>(New<game::MsgHead>(5004), RouterText("{\"type\":1003,\"seat\":1}")));
            router->BindTable();
            EXPECT_EQ(api->pendingMessages->get_Count(), 0);
            EXPECT_EQ(calls, state == 4 ? (std::vector<std::string>{ "any 1003", "pass 1003" }) : std::vector<std::string>{});
        }
        api->myPlayer->State = 0;
    }

    TEST_F(WildCardRouterTest, BindingMakesTheRouterTheTableAndStoppingReleasesIt)
    {
        // Binding alone is not what get_Current looks at, so the router is made the current game
        // first. StopGame then has to undo both: the current game becomes null and the
        // registration count returns to 0.
        GameBase::SetCurrent(router);
        router->BindTable();
        EXPECT_EQ(lines.size(), 1u);
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        EXPECT_EQ(api->get_CurrentTable().Get(), router.Get());
        router->StopGame();
        EXPECT_EQ(WildCardRouter::get_Current().Get(), nullptr);
        EXPECT_EQ(GameBase::registrationCount, 0);
    }

    TEST_F(WildCardRouterTest, LeavingIsRefusedWhileAPlayerIsInARunningGame)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        auto player = [](int32_t state) {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->State = state;
            return p;
        };
        api->players = New<game::RequestApi::PlayerList>();
        // A null entry stands in the list as an empty seat would, so the search for a running
        // player has to step over it.
        api->players->Add(Ref<game::PlayerInfo>());
        api->players->Add(player(1));
        api->players->Add(player(4));
        ForgetPanels();
        game::RouterGameBase::Leave();  // no router: nothing
        EXPECT_TRUE(ShownBoxes().empty());
        GameBase::SetCurrent(router);
        game::RouterGameBase::Leave();
        // The player in state 4 is what refuses the leave, and the refusal shows as one box.
        EXPECT_EQ(ShownBoxes().size(), 1u);
        // Index 2 is the player in state 4. The null entry and the player in state 1 remain, and
        // neither of them blocks leaving.
        api->players->RemoveAt(2);
        // The refusal's box is still recorded, so the record is emptied before the next leave is
        // expected to show none.
        ForgetPanels();
        {
            GameLogCapture log;
            game::RouterGameBase::Leave();
            EXPECT_TRUE(ShownBoxes().empty());
            EXPECT_TRUE(log.Contains("Back from state"));
        }
    }
}
