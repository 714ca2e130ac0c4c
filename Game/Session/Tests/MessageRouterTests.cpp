// The router: by exact id (club, sign-in, record-screen and session messages), then by code
// (the table's player messages, the room codes to the dispatcher), the panel action after
// every handled message; and, against the loopback game server, what the room screen sends
// and a whole room session from the session start to a room query reply.
#include "Game/Session/Tests/Support/RoomFixture.h"
#include "Game/Session/StartHelper.h"

#include <arpa/inet.h>

#include <chrono>
#include <optional>
#include <thread>

#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Lobby/LobbySignIn.h"
#include "Game/Requests/RoomRulesForm.h"
#include "Game/Requests/Tests/Support/RoomRulesFormControls.h"
#include "Game/Requests/SettingsStore.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Room/RoomOptionHelper.h"
#include "Game/Common/SessionTexts.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Game/Tests/SceneProbe.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/PackBodies.h"

namespace message_router_tests
{
namespace router_view
{
    // A table view that notes the router's seat and round calls (as "RefreshSeat(<seat>)",
    // "OnPlayerState(<key>)", "OnRoundEnd") before the base does its part.
    class RouterView : public game::TableViewBase
    {
        QUORAX_CLASS(RouterView, "", "RouterTestView", game::TableViewBase)

    public:
        // The note is added before the base runs, so a call the base makes in turn is logged after
        // the one that caused it. A state change for key 42, for instance, logs
        // "OnPlayerState(42)" and then the "RefreshSeat(2)" of the base's redraw.
        void RefreshSeat(int32_t seat) override
        {
            game_test::CallLog::Add("RefreshSeat(" + std::to_string(seat) + ")");
            TableViewBase::RefreshSeat(seat);
        }
        void OnPlayerState(int32_t key) override
        {
            game_test::CallLog::Add("OnPlayerState(" + std::to_string(key) + ")");
            TableViewBase::OnPlayerState(key);
        }
        void OnRoundEnd() override
        {
            game_test::CallLog::Add("OnRoundEnd");
            TableViewBase::OnRoundEnd();
        }
    };
}
}
// The registration is written at global scope with the class named in full, so
// message_router_tests is closed before it and opened again for the tests.
QUORAX_REGISTER(message_router_tests::router_view::RouterView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace message_router_tests
{

namespace
{
    using namespace room_test;
    using game::MessageRouter;
    using game::MsgHead;
    using game::PlayerInfoBase;
    using game::RequestApi;
    using game::SocketClient;
    using loopback::FrameSpec;
    using loopback::LoopbackGameServer;
    using loopback::Script;
    using loopback::Step;

    // Upper limit in milliseconds for one Pump call. A wait returns as soon as its condition
    // holds, so the full five seconds are spent only by a wait that fails.
    constexpr int kWaitMs = 5000;
    // Table messages carry the game's number in front of a four-digit code. With kGame 12 the base
    // is 120000, so code 5013 travels as message 125013.
    constexpr int32_t kBase = kGame * 10000;

    // Hands one message straight to MessageRouter::OnMessage on the calling thread, so neither a
    // connection nor a subscribed handler is needed. A null body becomes a null string reference
    // while "" becomes an empty string; the tests rely on the two being different inputs. The
    // header's Session is not set here, so a test that needs it builds its own header.
    void Route(int32_t id, const char* body, Ref<Array<int32_t>> args = nullptr, Ref<Array<Ref<System::String>>> texts = nullptr)
    {
        Ref<MsgHead> header = New<MsgHead>(id);
        header->Args = args;
        header->Texts = texts;
        MessageRouter::OnMessage(header, body != nullptr ? Str(body) : Ref<System::String>());
    }

    // Builds a table player that state messages can find: the key goes into slot 4, which is what
    // the Key of code 5010 is compared with. Player(kMe, 42) is therefore the record changed by a
    // body with "Key":42.
    Ref<game::PlayerInfo> Player(int32_t userId, int32_t key)
    {
        Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
        p->UserId = userId;
        p->Slots->at(4) = key;
        return p;
    }

    const char* const kHide = "hidden";

    // What the router does from here on: the calls the test engine records, the message boxes it
    // asks for ("box:<mode>,<countdown>,<text>"), and kHide once the panel action closed the
    // open panels (a probe panel stands for them).
    class Outcome
    {
    public:
        // Resets the recorded calls and the panels, so an Outcome reports what happened since its
        // own construction and a test can use several in turn. The probe is an optional because it
        // has to be created after ForgetPanels; a plain member would already exist before this
        // body runs.
        Outcome()
        {
            CallLog::Clear();
            game_test::ForgetPanels();
            m_Probe.emplace();
        }
        // Collects the results grouped by kind, not by time: scenes first, then engine calls, then
        // boxes, then kHide. An expected list must follow that grouping, and it proves nothing
        // about, say, a box being shown after a scene change. Reading does not reset anything.
        std::vector<std::string> operator()() const
        {
            std::vector<std::string> out;
            for (int32_t scene : m_Scenes.Entered())
                out.push_back("scene:" + std::to_string(scene));
            for (const std::string& call : Calls())
                out.push_back(call);
            for (const std::string& box : game_test::ShownBoxes())
                out.push_back("box:" + box);
            if (m_Probe->Closed())
                out.push_back(kHide);
            return out;
        }

    private:
        std::optional<game_test::PanelProbe> m_Probe;
        game_test::SceneProbe m_Scenes;
    };

    // Counts the boxes that match the vote prompt exactly: mode 2, countdown 2 and the vote text.
    // The same text with another countdown is not counted.
    int32_t VoteBoxes()
    {
        const std::string vote = "2,2," + Utf8(game::session_texts::VoteText());
        int32_t count = 0;
        for (const std::string& box : game_test::ShownBoxes())
            count += box == vote ? 1 : 0;
        return count;
    }

    // An event without subscribers holds a null handler, not an empty list, so null has to be
    // tested first and counts as 0.
    int32_t Subscribers()
    {
        Ref<SocketClient::MessageHandler> handlers = SocketClient::get_Instance()->MessageReceived.Get();
        return handlers.Get() != nullptr ? handlers->GetInvocationList()->get_Length() : 0;
    }

    // Install is called twice and the count may rise by one only. That expectation needs the
    // router not to be subscribed when the test begins. The handler list is read before the first
    // Install so that it can be put back, and the last check confirms that the old count has
    // returned.
    TEST_F(RoomTest, RegisteringTwiceSubscribesTheRouterOnce)
    {
        Ref<SocketClient> client = SocketClient::get_Instance();
        Ref<SocketClient::MessageHandler> handlers = client->MessageReceived.Get();
        const int32_t before = Subscribers();
        MessageRouter::Install();
        MessageRouter::Install();
        EXPECT_EQ(Subscribers(), before + 1);
        // Later tests drive the connection with handlers of their own.
        client->MessageReceived.Clear();
        if (handlers.Get() != nullptr)
            client->MessageReceived.Add(handlers);
        EXPECT_EQ(Subscribers(), before);
    }

    // [SECTION] By exact id
    TEST_F(RoomTest, TheHeartbeatReplyStampsAndRunsOnlyThePanelAction)
    {
        // The engine time and the old stamp are given different values, so finding 7.5 afterwards
        // proves that the router wrote it.
        Engine().time = 7.5f;
        SocketClient::LastReceiveTime = 0.0f;
        Outcome done;
        Route(30006, "");
        EXPECT_EQ(SocketClient::LastReceiveTime, 7.5f);
        EXPECT_EQ(done(), (std::vector<std::string>{ kHide }));
        EXPECT_TRUE(Notices().empty());
    }

    // The header is checked before anything else happens: the stamp keeps its old 1.0 although the
    // engine time is 9.0, and not even the panel action runs. The only trace is a line at level 2.
    TEST_F(RoomTest, ANullHeaderIsLoggedAndStampsNothing)
    {
        Engine().time = 9.0f;
        SocketClient::LastReceiveTime = 1.0f;
        Outcome done;
        MessageRouter::OnMessage(nullptr, Str("{}"));
        EXPECT_EQ(SocketClient::LastReceiveTime, 1.0f);
        EXPECT_TRUE(done().empty());
        EXPECT_TRUE(Logged(2, "without a header"));
    }

    // The router names no layer above it: with their handlers taken away, each kind's message
    // is logged and skipped (no panel action), the heartbeat still stamps.
    TEST_F(RoomTest, WithNothingRegisteredEachKindIsLoggedAndSkipped)
    {
        using Kind = MessageRouter::Kind;
        // The handler table belongs to the router and outlives the test, so the handlers are saved
        // here, replaced by null and put back before the test ends. Messages routed by later tests
        // depend on that.
        const Kind kinds[] = { Kind::Club, Kind::Server, Kind::SessionReply, Kind::SessionCheck, Kind::Game };
        MessageRouter::Handler saved[std::size(kinds)];
        for (size_t i = 0; i < std::size(kinds); ++i)
        {
            saved[i] = MessageRouter::GetHandler(kinds[i]);
            ASSERT_NE(saved[i], nullptr) << "the lobby registers every kind at start-up";
            MessageRouter::SetHandler(kinds[i], nullptr);
        }
        struct Case
        {
            int32_t id;
            const char* logged;
        };
        // One id for each kind, and a second one for Game: 70002 goes to the game handler although
        // its neighbour 70003 goes to the club handler. The expected text for kBase + 5002 stops
        // before the id, because that number is computed from kGame.
        const Case cases[] = {
            { 70003, "No club handler; message skipped: 70003" },
            { 2, "No server handler; message skipped: 2" },
            { 30001, "No session reply handler; message skipped: 30001" },
            { 30007, "No session check handler; message skipped: 30007" },
            { kBase + 5002, "No game handler; message skipped: " },
            { 70002, "No game handler; message skipped: 70002" },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.id);
            Engine().time = 3.0f;
            SocketClient::LastReceiveTime = 0.0f;
            Outcome done;
            // The body would have a visible effect if a handler were still in place: Type 1
            // continues a waiting session for 30001, and Result 4 with Expected 4 changes the
            // scene for id 2. An empty outcome therefore means that the handler was not reached.
            Route(c.id, R"({"Type":1,"Result":4,"Expected":4})");
            EXPECT_EQ(SocketClient::LastReceiveTime, 3.0f);
            // Empty also excludes kHide: a skipped message does not count as handled, so open
            // panels stay open, while the stamp checked above is written all the same.
            EXPECT_TRUE(done().empty());
            EXPECT_TRUE(Logged(2, c.logged));
        }
        // An out-of-range kind is refused, not written past the table.
        MessageRouter::SetHandler(Kind::Count, saved[0]);
        // Kind::Count is one past the last kind. Setting it must leave nothing behind, so reading
        // it back gives null and not the handler passed in.
        EXPECT_EQ(MessageRouter::GetHandler(Kind::Count), nullptr);
        for (size_t i = 0; i < std::size(kinds); ++i)
            MessageRouter::SetHandler(kinds[i], saved[i]);
        // With the handlers back in place, a heartbeat shows that the router still handles
        // messages and runs the panel action.
        Outcome done;
        Route(30006, "");
        EXPECT_EQ(done(), (std::vector<std::string>{ kHide }));
    }

    TEST_F(RoomTest, FixedIdsGoToTheClubServiceTheRecordScreenOrTheGameRouter)
    {
        struct Case
        {
            int32_t id;
            std::vector<std::string> calls;
        };
        // The club service's message event shows which ids reached it.
        Ref<game::ClubService::MessageHandler> seen = game::ClubService::MessageHandler::Create(
            [](Ref<game::MsgHead> header, Ref<System::Object>) { game_test::CallLog::Add(Str(("club " + std::to_string(header->MsgId)).c_str())); });
        // The listener is added to the service's shared instance and writes into the same call log
        // that Outcome reads, so a club message shows up as "club <id>" ahead of kHide. It is
        // removed after the loop; otherwise later tests would find these notes among their own
        // calls.
        game::ClubService::get_Instance()->add_messageReceived(seen);
        const Case cases[] = {
            { 70002, { kHide } },
            { 70003, { "club 70003", kHide } },
            { 70008, { "club 70008", kHide } },
            { 70024, { "club 70024", kHide } },
            { 70031, { kHide } },
            { 80001, { kHide } },  // no mall open: dropped
            { 80007, { kHide } },
            { 80008, { kHide } },  // code 8: nothing
            { kBase + 5039, { kHide } },  // the voice manager drops what is not Base64
        };
        // The list is compared as a whole, so an id that wrongly reached the club service would
        // fail here too: 70002 and 70031 must give kHide alone, 70003 must give "club 70003" and
        // then kHide.
        for (const Case& c : cases)
        {
            Outcome done;
            Route(c.id, "{}");
            EXPECT_EQ(done(), c.calls) << c.id;
        }
        game::ClubService::get_Instance()->remove_messageReceived(seen);
    }

    TEST_F(RoomTest, ADealRecordReplyReachesThePlaybackState)
    {
        // The playback state is a shared instance, so both fields touched here are set again at
        // the end: the record to null and autoEnter to true. autoEnter is turned off before the
        // message is routed.
        Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
        resume->autoEnter = false;
        Route(kBase + 5021, R"({"data":{"entries":[{"kind":2,"text":"AQ=="}]}})");
        ASSERT_NE(resume->get_Record().Get(), nullptr);
        EXPECT_EQ(resume->get_Record()->data->entries->get_Count(), 1);
        resume->record = nullptr;
        resume->autoEnter = true;
    }

    // The two numbers fill the club result text in the order First, Second, in a box of mode 1
    // with countdown -1. A body that cannot be parsed, or a null one, stops the handling early, so
    // that neither a box nor the panel action follows.
    TEST_F(RoomTest, Message70032ShowsTwoNumbersOrNothingAtAll)
    {
        Outcome shown;
        Route(70032, R"({"First":2,"Second":3})");
        EXPECT_EQ(shown(), (std::vector<std::string>{ "box:1,-1," + Filled(game::session_texts::ClubResultFormat(), { "2", "3" }), kHide }));
        // The cast gives both list elements the type const char*. With a bare nullptr the element
        // type of the braced list could not be deduced.
        for (const char* bad : { "{broken", static_cast<const char*>(nullptr) })
        {
            Outcome done;
            Route(70032, bad);
            EXPECT_TRUE(done().empty());
        }
    }

    // The Type of a 30001 reply decides: 1 runs the waiting callback, -1, -3 and -4 go to scene 0
    // with a box, -2 shows the busy box without leaving the scene, and another value such as 5
    // leaves just the panel action.
    TEST_F(RoomTest, SessionRepliesContinueCloseOrWait)
    {
        // The counter is static so that the lambda can use it without a capture, and it is set to
        // 0 separately because a static keeps its value when the test is repeated in one process.
        static int s_runs;
        s_runs = 0;
        SocketClient::get_Instance()->PendingCallback = System::Action<>::Create([] { ++s_runs; });
        Route(30001, R"({"Type":1})");
        Route(30001, R"({"Type":1})");
        // Two replies of type 1 run the callback once: the first one uses it up, and the second
        // finds nothing left to continue.
        EXPECT_EQ(s_runs, 1);
        for (int32_t type : { -1, -3, -4 })
        {
            Outcome done;
            Route(30001, ("{\"Type\":" + std::to_string(type) + "}").c_str());
            const std::vector<std::string> did = done();
            ASSERT_EQ(did.size(), 3u) << type;
            EXPECT_EQ(did[0], "scene:0");
            // rfind with position 0 can match only at the start, so a result of 0 means "begins
            // with". Mode and countdown are fixed this way while the text, which may differ
            // between the three types, is left open.
            EXPECT_EQ(did[1].rfind("box:1,-1,", 0), 0u);
            EXPECT_EQ(did[2], kHide);
        }
        Outcome busy;
        Route(30001, R"({"Type":-2})");
        EXPECT_EQ(busy(), (std::vector<std::string>{ "box:2,0," + Utf8(game::session_texts::SessionBusy()), kHide }));
        Outcome other;
        Route(30001, R"({"Type":5})");
        EXPECT_EQ(other(), (std::vector<std::string>{ kHide }));
    }

    TEST_F(RoomTest, RoomEntryRepliesRefreshTheLobbyChangeSceneOrShowABox)
    {
        // The lobby view's refresh redraws its share hint (no share today: shown).
        Ref<game::LobbyView> lobby = AddScript<game::LobbyView>("Lobby");
        lobby->shareHint = Object("ShareHint");
        game::LobbyView::set_Instance(lobby);
        // This entry gives result 9 a name to show. Result 8 has no entry with that id added here
        // and serves as the unknown case.
        Ref<game::RoomEntry> room = New<game::RoomEntry>();
        room->Id = 9;
        room->Name = Str("Lucky");
        RequestApi::get_Instance()->rooms->Add(room);
        struct Case
        {
            const char* body;
            std::string first;
            bool refreshed;  // the lobby view was redrawn
        };
        const Case cases[] = {
            { R"({"Result":0,"Expected":3})", kHide, true },
            { R"({"Result":4,"Expected":4})", "scene:6", false },
            { R"({"Result":4,"Expected":3})", "box:2,4," + Utf8(game::session_texts::EntryRefused()), false },
            { R"({"Result":9,"Expected":3})", "box:2,9," + Filled(game::session_texts::RoomEntryFormat(), { "Lucky" }), false },
            { R"({"Result":8,"Expected":3})", "box:1,-1," + Utf8(game::session_texts::RoomEntryUnknown()), false },
        };
        // Result is compared with Expected. 0 refreshes the lobby, and 4 against an expected 4
        // enters scene 6. On a mismatch, 4 is refused, 9 finds the entry "Lucky" and names it, and
        // 8 finds none and gives the general box. The refused and named boxes carry the result as
        // their countdown, hence "2,4" and "2,9".
        for (const Case& c : cases)
        {
            // The hint is hidden before each message, so that seeing it active afterwards can only
            // come from a redraw caused by this message.
            lobby->shareHint->SetActive(false);
            Outcome done;
            Route(2, c.body);
            const std::vector<std::string> did = done();
            ASSERT_FALSE(did.empty()) << c.body;
            // Only the first item is compared. By the order in which Outcome collects, kHide comes
            // first only when there was no scene change, engine call or box.
            EXPECT_EQ(did[0], c.first) << c.body;
            EXPECT_EQ(lobby->shareHint->get_activeSelf(), c.refreshed) << c.body;
        }
        // For the result without an entry the raw body is also written to the log, at level 0.
        EXPECT_TRUE(Logged(0, R"({"Result":8,"Expected":3})"));
    }

    TEST_F(RoomTest, SignInRepliesCopyThePlayerAndChooseTheScene)
    {
        game_test::SceneProbe scenes;
        // The second header argument, 5, is the index of the notice text checked below. The reply
        // copies the record into the user's own player, enters scene 4 and leaves flag 0 set; the
        // later reply with TableValue 0 leaves the flag cleared.
        Route(3, R"({"Type":2,"Player":{"PlayerId":501,"UserId":501,"Nickname":"Neo","Coins":70,"TableValue":3,"Slots":[654321,0,0,0,0,0]}})",
              Ints({ 0, 5 }));
        Ref<game::PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        EXPECT_EQ(Utf8(me->Nickname), "Neo");
        // The sign-in fills the user's own player but seats nobody. Looking the user up by table
        // list therefore gives -1, the answer for a user who is not there, as distinct from the 0
        // of a listed record without a player id.
        EXPECT_EQ(game::GameBase::GetPlayerNumber(501, 12), -1);  // not in the table's list
        EXPECT_EQ(me->SecondaryId, 501);                          // the record's player id
        EXPECT_EQ(me->Coins, 70);
        EXPECT_EQ(scenes.Entered(), (std::vector<int32_t>{ 4 }));
        EXPECT_TRUE(game::SettingsStore::GetFlag(0));
        ASSERT_EQ(Notices().size(), 1u);
        EXPECT_EQ(Notices()[0], Utf8(game::CodeNotice::get_Texts()->at(5)));
        Route(3, R"({"Type":3,"Player":{"UserId":501,"TableValue":0}})");
        EXPECT_FALSE(game::SettingsStore::GetFlag(0));
        // Kind is set to 3 first, so that the 0 found after the reply of type 0 is known to be
        // written by it. That body has no player record.
        me->Kind = 3;
        Route(3, R"({"Type":0})");
        EXPECT_EQ(me->Kind, 0);
        EXPECT_EQ(scenes.Count(1), 1);
    }

    // A room's table opens as the room's own entry (the chip room of variant B, opened from
    // variant A's tile); outside a room the entry stays.
    TEST_F(RoomTest, ASignInToARoomsTableFollowsTheRoomsEntry)
    {
        // The test works with entry lists of its own. The shared lists, the current entry, the
        // room kind and the game id are kept here and put back at the end, because choosing an
        // entry changes them for whoever uses the shared instance next.
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<RequestApi::GameEntryList> entriesBefore = api->gameEntries;
        Ref<RequestApi::RoomEntryList> roomsBefore = api->rooms;
        Ref<game::GameEntry> currentBefore = api->currentEntry;
        const int32_t kindBefore = api->currentRoomKind, gameBefore = api->gameId;
        api->gameEntries = New<RequestApi::GameEntryList>();
        api->rooms = New<RequestApi::RoomEntryList>();
        // Both entries answer to message game id 10, so the message id alone cannot tell them
        // apart; which table opens depends on the room's GameId. Entry 101 leads to scene name
        // 10101, entry 10 to 10010.
        for (int32_t id : { 10, 101 })
        {
            Ref<game::GameEntry> e = New<game::GameEntry>();
            e->GameId = id;
            e->QueryValue = id;
            e->MessageGameId = 10;
            api->gameEntries->Add(e);
            Ref<game::RoomEntry> r = New<game::RoomEntry>();
            r->Id = id;
            r->kind = id;
            api->rooms->Add(r);
        }
        const struct
        {
            bool inRoom;
            int32_t roomEntry;
            const char* scene;
        } cases[] = { { true, 101, "10101" }, { true, 10, "10010" }, { false, 101, "10010" } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.inRoom) + " " + std::to_string(c.roomEntry));
            // Every case starts from entry 10, as if its tile had been tapped, so that the entry
            // chosen by the case before does not carry over.
            api->SelectGameEntry(api->FindGameEntry(10));
            // Being in the room means being one of its members. With kMe + 1 in the list the user
            // is an outsider, and the room's entry 101 must then be ignored, which leaves scene
            // name 10010.
            Ref<game::RoomInfo> room = MakeRoom("123456", { { c.inRoom ? kMe : kMe + 1, "Me" }, { 700, "Ann" } });
            room->Rules->GameId = c.roomEntry;
            game::RoomSession::get_Instance()->CurrentRoom = room;
            game_test::SceneProbe scenes;
            Route(3, R"({"Type":2,"Player":{"UserId":501,"TableValue":3,"Slots":[1,0,0,0,0,0]}})");
            EXPECT_EQ(scenes.Entered(), (std::vector<int32_t>{ 4 }));
            EXPECT_EQ(Utf8(api->GetSceneName(4)), c.scene);
        }
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
        api->gameEntries = entriesBefore;
        api->rooms = roomsBefore;
        api->currentEntry = currentBefore;
        api->currentRoomKind = kindBefore;
        api->gameId = gameBefore;
    }

    TEST_F(RoomTest, SmallIdsTakeCoinsShowTextsAndClose)
    {
        Ref<game::PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        // The amount is chosen so that the deduction shows: 2000000005 less 2000000000 leaves 5.
        // The same message also enters scene 1.
        me->Coins = 2000000005LL;
        game_test::SceneProbe scenes;
        Route(6, "");
        EXPECT_EQ(me->Coins, 5);
        EXPECT_EQ(scenes.Count(1), 1);
        Ref<Array<Ref<System::String>>> texts = Array<Ref<System::String>>::New(1);
        texts->at(0) = Str("Maintenance at noon");
        Route(7, "", nullptr, texts);
        EXPECT_EQ(Notices(), (std::vector<std::string>{ "Maintenance at noon" }));
        Outcome ended;
        Route(8, "");
        EXPECT_EQ(ended(), (std::vector<std::string>{ "box:2,-1," + Utf8(game::session_texts::ConnectionEnded()), kHide }));
    }

    // [SECTION] By code
    TEST_F(RoomTest, TheTableEntryReplyStoresTheRecordAndTheSession)
    {
        // The header is built by hand because the session text travels in it and not in the body:
        // ruleText is read from the JSON, "S-77" from the header. Both end up in the shared
        // request object.
        Ref<MsgHead> header = New<MsgHead>(kBase + 5002);
        header->Session = Str("S-77");
        GameLogCapture log;
        MessageRouter::OnMessage(header, Str(R"({"ruleText":"r"})"));
        EXPECT_EQ(Utf8(RequestApi::get_Instance()->tableConfig->ruleText), "r");
        EXPECT_EQ(Utf8(RequestApi::get_Instance()->sessionText), "S-77");
        // The sign-in's log line is the proof that control passed on to the lobby after the table
        // data was stored. The capture has to exist before the message is routed.
        EXPECT_TRUE(log.Contains(game::LobbySignIn::kNoHallLog));  // the lobby continues (no hall here)
    }

    TEST_F(RoomTest, PlayerListChangesSeatLeaveAndReplaceTheTable)
    {
        RequestApi::get_Instance()->tableView = AddScript<router_view::RouterView>("RouterView");
        Ref<RequestApi::PlayerList> players = RequestApi::get_Instance()->get_Players();
        // Four empty seats: the list has its full length from the start, and a null entry stands
        // for a free seat. Seating replaces an entry and does not append one.
        for (int i = 0; i < 4; ++i)
            players->Add(nullptr);
        players->set_Item(1, Player(700, 0));
        // User 700 already sits at seat 1, so the record there is replaced and the Seat 3 of the
        // message is not used. Without that lookup one user would hold two seats.
        Route(kBase + 5005, R"({"Kind":0,"Seat":3,"Players":[{"UserId":700,"Nickname":"again"}]})");
        EXPECT_EQ(Utf8(players->get_Item(1)->Nickname), "again");
        EXPECT_EQ(players->get_Item(3).Get(), nullptr);
        Route(kBase + 5005, R"({"Kind":0,"Seat":2,"Players":[{"UserId":702}]})");
        EXPECT_EQ(players->get_Item(2)->UserId, 702);
        Route(kBase + 5005, R"({"Kind":1,"Seat":2})");
        EXPECT_EQ(players->get_Item(2).Get(), nullptr);
        // Two refreshes of seat 2 are expected, one for seating user 702 and one for the leave of
        // kind 1.
        EXPECT_EQ(CallLog::Count("RefreshSeat(2)"), 2);
        // One record keeps the list; the seats are refreshed all the same.
        Route(kBase + 5005, R"({"Kind":2,"Players":[{"UserId":9}]})");
        // The references are compared, not the contents: a list of one record must leave the very
        // same list object in place, whereas the three-record list that follows must install a new
        // one.
        EXPECT_EQ(RequestApi::get_Instance()->get_Players().Get(), players.Get());
        Route(kBase + 5005, R"({"Kind":2,"Players":[{"UserId":9},null,{"PlayerId":501,"UserId":501,"Nickname":"Neo"}]})");
        Ref<RequestApi::PlayerList> table = RequestApi::get_Instance()->get_Players();
        ASSERT_NE(table.Get(), players.Get());
        ASSERT_EQ(table->get_Count(), 3);
        EXPECT_EQ(table->get_Item(1).Get(), nullptr);
        EXPECT_EQ(table->get_Item(2)->UserId, 501);
        // The record's player id is its second id, by which a tile table's seat finds the
        // player and its name (attribute kind 12, then the name of that user).
        const int32_t second = game::GameBase::GetPlayerNumber(501, 12);
        EXPECT_EQ(second, 501);
        EXPECT_EQ(Utf8(game::GameBase::GetPlayerText(second, 0)), "Neo");
        // 0 means that the user is listed but the record carried no player id. A user who is not
        // listed would give -1.
        EXPECT_EQ(game::GameBase::GetPlayerNumber(9, 12), 0);  // a record without one
        // -1 stands for every seat. One such refresh comes from the one-record list and one from
        // the three-record list.
        EXPECT_EQ(CallLog::Count("RefreshSeat(-1)"), 2);
        Route(kBase + 5005, R"({"Kind":9})");
        EXPECT_TRUE(Logged(2, "kind 9"));
        // Both ends of the range are tried, and the error passes through the router to the caller.
        // User 88 is new at this table, so the seat index is really used; the count checked
        // afterwards shows that the list did not grow.
        for (int32_t seat : { 99, -1 })
        {
            const std::string body = R"({"Kind":0,"Seat":)" + std::to_string(seat) + R"(,"Players":[{"UserId":88}]})";
            EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([&] { Route(kBase + 5005, body.c_str()); })) << seat;
        }
        EXPECT_EQ(table->get_Count(), 3);
        // The seat list of a table whose scene is not there yet: kept, no seat refreshed.
        RequestApi::get_Instance()->tableView = nullptr;
        Route(kBase + 5005, R"({"Kind":2,"Players":[{"UserId":9},{"UserId":10}]})");
        EXPECT_EQ(RequestApi::get_Instance()->get_Players()->get_Count(), 2);
        // The count is still the earlier 2, although the new list of two records was stored.
        EXPECT_EQ(CallLog::Count("RefreshSeat(-1)"), 2);
    }

    TEST_F(RoomTest, RoundEndStatesAndExtrasOfTheTablePlayers)
    {
        RequestApi::get_Instance()->tableView = AddScript<router_view::RouterView>("RouterView");
        // Cleared after the view has been added, so that the exact comparison of calls below
        // starts from the round end message.
        CallLog::Clear();
        Ref<RequestApi::PlayerList> players = RequestApi::get_Instance()->get_Players();
        players->Add(Player(700, 41));
        // The free seat in the middle makes each loop over the players deal with a null entry, and
        // keeps list index and player count apart: the user sits at index 2.
        players->Add(nullptr);
        players->Add(Player(kMe, 42));
        Cast<game::PlayerInfo>(players->get_Item(0))->IsCurrentSeat = true;
        RequestApi::get_Instance()->get_MyPlayer()->Slots->at(2) = 6;
        Ref<RoomInfo> room = UseRoom(FourRoom());
        // Two finished rounds make the round that follows number 3, which is the CurrentRound
        // expected after the round end message.
        room->FinishedRounds = 2;
        controller->IsSeated = true;
        Route(kBase + 5008, "");
        EXPECT_EQ(players->get_Item(0)->Kind, 4);
        EXPECT_EQ(room->CurrentRound, 3);
        // The value comes from slot 2 of the user's own player, set to 6 above, and not from the
        // record of the same user in the table list.
        EXPECT_EQ(RequestApi::get_Instance()->roundSlot, 6);
        // The view's round end, then the table refresh: no turn marked, every seat redrawn.
        EXPECT_EQ(Calls(), (std::vector<std::string>{ "OnRoundEnd", "RefreshSeat(-1)", "RefreshSeat(-1)" }));
        EXPECT_FALSE(Cast<game::PlayerInfo>(players->get_Item(0))->IsCurrentSeat);
        // Slot 5 gets a value other than -1 first, so the -1 after the message is seen to be
        // written by the return to waiting.
        players->get_Item(0)->Slots->at(5) = 4;
        Route(kBase + 5009, "");
        EXPECT_EQ(players->get_Item(0)->Slots->at(5), -1);
        EXPECT_EQ(players->get_Item(0)->Kind, 2);
        // The same message gives another Kind depending on the seat in a room: 2 while the
        // controller is seated, 1 once it is not.
        controller->IsSeated = false;
        Route(kBase + 5009, "");
        EXPECT_EQ(players->get_Item(2)->Kind, 1);
        players->get_Item(2)->Slots->at(5) = 4;
        // The key 42 is looked up in slot 4 of the players and leads to list index 2. The record
        // takes Kind 3 and its slot 5 goes back to -1 before the test looks at the view's calls.
        Route(kBase + 5010, R"({"Key":42,"Kind":3})");
        EXPECT_EQ(players->get_Item(2)->Kind, 3);
        EXPECT_EQ(players->get_Item(2)->Slots->at(5), -1);
        EXPECT_TRUE(Called("OnPlayerState(42)"));
        EXPECT_TRUE(Called("RefreshSeat(2)")) << "the base redraws the seat whose player changed";
        // No player has key 43. The message still counts as handled, so the panel action runs, but
        // the view is not told: "OnPlayerState" does not appear.
        Outcome unknown;
        Route(kBase + 5010, R"({"Key":43,"Kind":1})");
        EXPECT_EQ(unknown(), (std::vector<std::string>{ kHide }));
        // Extras are matched by position, element i of the array belonging to list index i. Index
        // 1 is a free seat, which is logged and skipped without stopping the rest, so index 2
        // still receives "h2".
        Route(kBase + 5038, R"([{"Kind":7,"TextH":"h0"},{"Kind":8},{"Kind":9,"TextH":"h2"}])");
        EXPECT_EQ(players->get_Item(0)->Extra->Kind, 7);
        EXPECT_EQ(Utf8(players->get_Item(2)->Extra->TextH), "h2");
        EXPECT_TRUE(Logged(2, "No player record at index 1"));
        // Four elements for three list entries: index 3 lies outside the list and raises, unlike a
        // free seat within it.
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([&] { Route(kBase + 5038, R"([{},{},{},{"Kind":1}])"); }));
    }

    TEST_F(RoomTest, WithoutATableViewTheRoundEndAndStateChangesStillApply)
    {
        Ref<RequestApi::PlayerList> players = RequestApi::get_Instance()->get_Players();
        players->Add(Player(kMe, 42));
        RequestApi::get_Instance()->get_MyPlayer()->Slots->at(2) = 6;
        RequestApi::get_Instance()->get_MyPlayer()->State = 4;
        RequestApi::get_Instance()->tableView = nullptr;
        Cast<game::PlayerInfo>(players->get_Item(0))->IsCurrentSeat = true;
        Route(kBase + 5008, "");
        EXPECT_EQ(players->get_Item(0)->Kind, 4);
        EXPECT_FALSE(Cast<game::PlayerInfo>(players->get_Item(0))->IsCurrentSeat) << "the table refresh runs without a view";
        Route(kBase + 5010, R"({"Key":42,"Kind":3})");
        EXPECT_EQ(players->get_Item(0)->Kind, 3);
        Route(kBase + 5030, R"({"Kind":100,"Value":"v","Text":"t"})");
        // With tableView null, not one of the three messages may have reached the earlier kind of
        // view notes, and nothing else was recorded. The checks above show that the player records
        // changed nevertheless.
        EXPECT_TRUE(Calls().empty());
    }

    // A table opened from the hall: no room session controller, a live one not seated in a
    // room, or a seated one without a room or status item; the round end and the return to
    // waiting still reach every player.
    TEST_F(RoomTest, RoundEndAtAHallTableWithoutARoom)
    {
        Ref<RequestApi::PlayerList> players = RequestApi::get_Instance()->get_Players();
        players->Add(Player(700, 41));
        players->Add(Player(kMe, 42));
        RequestApi::get_Instance()->get_MyPlayer()->Slots->at(2) = 6;
        RequestApi::get_Instance()->tableView = nullptr;
        struct Case { const char* what; bool controllerGone; bool seated; };
        for (const Case& c : { Case{ "no controller", true, false }, Case{ "not seated", false, false }, Case{ "seated, no room", false, true } })
        {
            // The static Instance is emptied for the first case only, while the fixture's own
            // reference keeps the controller usable. Instance and the status item are put back at
            // the end of each pass, because the next one starts from them.
            Ref<SessionController> kept = SessionController::Instance;
            if (c.controllerGone)
                SessionController::Instance = nullptr;
            controller->IsSeated = c.seated;
            Ref<game::RoomStatusItem> status = controller->RoomStatusItem;
            controller->RoomStatusItem = nullptr;
            RoomSession::get_Instance()->CurrentRoom = nullptr;
            // Kinds and roundSlot are zeroed for every case; otherwise the values left by the case
            // before would satisfy the checks.
            for (int32_t i = 0; i < players->get_Count(); ++i)
                players->get_Item(i)->Kind = 0;
            RequestApi::get_Instance()->roundSlot = 0;
            EXPECT_FALSE(Raises<System::Exception>([&] { Route(kBase + 5008, ""); })) << c.what;
            EXPECT_EQ(players->get_Item(0)->Kind, 4) << c.what;
            EXPECT_EQ(RequestApi::get_Instance()->roundSlot, 6) << c.what;
            players->get_Item(1)->Slots->at(5) = 4;
            EXPECT_FALSE(Raises<System::Exception>([&] { Route(kBase + 5009, ""); })) << c.what;
            EXPECT_EQ(players->get_Item(1)->Slots->at(5), -1) << c.what;
            // Without a controller the user counts as not seated, so Kind is 1 as in the second
            // case. Only the seated case gives 2, even though it has no room.
            EXPECT_EQ(players->get_Item(1)->Kind, c.seated ? 2 : 1) << c.what;
            controller->RoomStatusItem = status;
            SessionController::Instance = kept;
        }
    }

    TEST_F(RoomTest, RoomCodesReachTheDispatcher)
    {
        UseRoom(FourRoom());
        // The texts array is built by a lambda that is called on the spot, since the array has to
        // be created and filled before it can be passed as one argument.
        Route(kBase + 5036, "", nullptr, [] {
            Ref<Array<Ref<System::String>>> t = Array<Ref<System::String>>::New(1);
            t->at(0) = Str("from the server");
            return t;
        }());
        EXPECT_EQ(Notices(), (std::vector<std::string>{ "from the server" }));
        Route(kBase + 5016, R"({"RoomNumber":"222222","Members":[{"UserId":501,"Name":"Me"}]})");
        EXPECT_EQ(Utf8(RoomSession::get_Instance()->CurrentRoom->RoomNumber), "222222");
    }

    // [SECTION] Against the loopback server
    class RoomServerTest : public RoomTest
    {
    protected:
        // The socket client and the game root are shared between tests, so leftovers go first:
        // close the connection, run pending work, deliver what was received. Only then is this
        // test's handler added, so older messages cannot reach the router through it. The flags
        // and the waiting callback are reset for the same reason.
        void SetUp() override
        {
            RoomTest::SetUp();
            clock = std::make_unique<TestClock>();
            // The root is created once and reused by later tests. Awake is called by hand here,
            // and the instance is read again afterwards.
            if (game::GameRoot::get_Instance().Get() == nullptr)
                AddScript<game::GameRoot>("Root")->Awake();
            root = game::GameRoot::get_Instance();
            client = SocketClient::get_Instance();
            client->Close(false);
            Drain();
            client->DispatchReceived();
            client->BinaryFrames = true;
            client->PendingCallback = nullptr;
            client->ConnectionLost = false;
            client->ReconnectRequested = false;
            root->EndDelayedAction();
            // The delegate is kept in a field so that TearDown can remove the one that was added.
            handler = SocketClient::MessageHandler::Create(&MessageRouter::OnMessage);
            client->add_MessageReceived(handler);
            RequestApi::get_Instance()->sessionText = Str("S-1");
        }
        // The client is closed and drained while the server still exists and the handler is still
        // subscribed. Then the shared server list and selection are emptied, so that a later test
        // does not connect to a port that is gone, and the base tears down last.
        void TearDown() override
        {
            client->Close(false);
            Drain();
            client->remove_MessageReceived(handler);
            Ref<RequestApi> api = RequestApi::get_Instance();
            api->servers = nullptr;
            api->currentServer = nullptr;
            api->serverIndex = -1;
            server.reset();
            clock.reset();
            RoomTest::TearDown();
        }
        // The order matters: the scripts are handed over before the server starts, its port is
        // read after the start, and the client connects once the server list points to that port.
        // The assertion on the connection expects it to be up when Connect returns.
        void Serve(const std::vector<Script>& scripts)
        {
            loopback::ServerOptions options;
            options.maxSeconds = 60;
            server = std::make_unique<LoopbackGameServer>(options);
            server->AddScripts(scripts);
            ASSERT_TRUE(server->Start());
            UseLoopbackServers(server->Port(), 1);
            client->Connect();
            ASSERT_TRUE(client->get_IsConnected());
        }
        // Runs a fixed eight updates of the root. There is no waiting and no check, so it suits
        // work already queued, not replies still on their way; Pump is for those.
        void Drain()
        {
            for (int i = 0; i < 8; ++i)
                root->Update();
        }
        // Plays the game loop on the test's thread: update the root, deliver the received
        // messages, then ask the condition. The condition is asked before the deadline is looked
        // at, so it is tried at least once, and a result from the last turn still counts. The
        // limit uses the steady clock, which changes to the system time do not affect.
        template<class F>
        bool Pump(F done)
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
            for (;;)
            {
                root->Update();
                client->DispatchReceived();
                if (done())
                    return true;
                if (std::chrono::steady_clock::now() > end)
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // Finds the frame of an id by its zero-based occurrence, so Sent(id, 1) being null means
        // that at most one has arrived. The frame is copied into a static, which keeps the pointer
        // valid after the loop, but the next successful call overwrites it: read what is needed
        // before asking for another frame.
        const loopback::Frame* Sent(int32_t id, size_t nth = 0)
        {
            static loopback::Frame s_frame;
            size_t seen = 0;
            for (const loopback::Frame& f : server->Frames())
                if (f.msgId == id && seen++ == nth)
                {
                    s_frame = f;
                    return &s_frame;
                }
            return nullptr;
        }
        bool WaitSent(int32_t id, size_t nth = 0)
        {
            return Pump([&] { return Sent(id, nth) != nullptr; });
        }

        std::unique_ptr<TestClock> clock;
        std::unique_ptr<LoopbackGameServer> server;
        // These three refer to shared objects and are set anew by each SetUp, whereas the clock
        // and the server above belong to one test and are destroyed in TearDown.
        static inline Ref<game::GameRoot> root;
        static inline Ref<SocketClient> client;
        static inline Ref<SocketClient::MessageHandler> handler;
    };

    TEST_F(RoomServerTest, JoinsSeatRequestsAndEnterGameReachTheServer)
    {
        Serve({});
        game::PlatformBridge::get_location()->Kind = 2;
        // One digit is entered first, so that position 0 after the join shows a cleared pad and
        // not one that was never used.
        controller->DigitPad->AddDigit(9);
        controller->JoinRoomByNumber(123456);
        EXPECT_EQ(controller->DigitPad->position, 0) << "the join clears the pad";
        ASSERT_TRUE(WaitSent(kBase + 5013));
        loopback::EnterRoomRequest join;
        ASSERT_TRUE(loopback::ReadEnterRoom(Sent(kBase + 5013)->body, &join));
        EXPECT_EQ(join.roomNumber, "123456");
        EXPECT_EQ(join.second, "");
        EXPECT_TRUE(join.hasLocation);
        EXPECT_EQ(join.locationKind, 2);
        // The index 2 is sent as position 3: positions in this request count from one.
        RoomSession::get_Instance()->SendSeatRequest(Str("k1"), 2 + 1);  // the third row
        ASSERT_TRUE(WaitSent(kBase + 5021));
        EXPECT_EQ(Sent(kBase + 5021)->body, R"({"RoomKey":"k1","Position":3})");
        // Equal Result and Expected let the entry go on, and the value selects how: 3 sends code
        // 5000 to the server, where 4 enters scene 6.
        Route(2, R"({"Result":3,"Expected":3})");
        EXPECT_TRUE(WaitSent(kBase + 5000));
        // The session check is answered with message 30001 and an empty body.
        Route(30007, "");
        ASSERT_TRUE(WaitSent(30001));
        EXPECT_EQ(Sent(30001)->body, "");
    }

    TEST_F(RoomServerTest, RoomRequestsAndTheFlagReachTheServer)
    {
        Serve({});
        SessionController::SendRoomRequest5012();
        SessionController::SendRoomRequest5014();
        SessionController::SendRoomFlag5015(true);
        SessionController::SendRoomFlag5015(false);
        controller->RequestedRoomView = 0;
        controller->SendRoomQuery(kGame, 3);
        EXPECT_EQ(controller->RequestedRoomView, 1);
        // The room query was sent last, so once it has arrived the earlier frames of the same
        // connection have arrived too. That is why 5012 and 5014 can be read below without a wait
        // of their own.
        ASSERT_TRUE(WaitSent(kBase + 5020));
        ASSERT_TRUE(WaitSent(kBase + 5015, 1));
        EXPECT_EQ(Sent(kBase + 5012)->body, "");
        EXPECT_EQ(Sent(kBase + 5014)->body, "");
        EXPECT_EQ(Sent(kBase + 5015, 0)->body, "true");
        EXPECT_EQ(Sent(kBase + 5015, 1)->body, "false");
        EXPECT_EQ(Sent(kBase + 5020)->body, R"({"Kind":3,"GameId":12})");
        // The body carries the JSON word in lower case, while the log line writes the same value
        // as "False".
        EXPECT_TRUE(Logged(0, "5015: False"));
    }

    TEST_F(RoomServerTest, SixDigitsTappedOnThePadJoinTheRoomOfThatNumber)
    {
        Serve({});
        // As the screen's start wires it.
        controller->DigitPad->onComplete = System::Action<int32_t>::Bind<&SessionController::JoinRoomByNumber>(controller);
        // Each tap is a hub click of the screen's digit items: a wrong digit, cleared; a slip, deleted.
        const char* taps[] = { "digit#9", "digit#-1", "digit#5", "digit#2", "digit#7", "digit#-2", "digit#8", "digit#4", "digit#2", "digit#6" };
        for (const char* name : taps)
        {
            // Looked at before every tap, so a join is allowed after the last one only. Traced: 9
            // is cleared by -1, then 5, 2, 7, the 7 is deleted by -2, then 8, 4, 2, 6 give 528426.
            // If the deletion had no effect, the pad would already be full before the 6.
            EXPECT_EQ(Sent(kBase + 5013), nullptr) << "before " << name;
            controller->OnHubClick(ScriptUnder<game::UiItem>(name, controller->Pages->get_Item(0)), nullptr);
        }
        ASSERT_TRUE(WaitSent(kBase + 5013));
        loopback::EnterRoomRequest join;
        ASSERT_TRUE(loopback::ReadEnterRoom(Sent(kBase + 5013)->body, &join));
        EXPECT_EQ(join.roomNumber, "528426");
        EXPECT_EQ(controller->DigitPad->position, 0) << "the pad is empty for the next number";
        EXPECT_EQ(Sent(kBase + 5013, 1), nullptr);
    }

    // The helper's own OwnerId decides when it is set, even against the room's owner. At -1 the
    // room's owner is used, and without a room nobody may start. A refusal shows a notice and
    // sends nothing.
    TEST_F(RoomServerTest, TheStartHelperAsksTheStartOnlyForTheRoomsOwner)
    {
        Serve({});
        constexpr int32_t kOther = 777;
        constexpr int32_t kNoRoom = 0;
        struct Case
        {
            const char* what;
            int32_t helperOwner;  // -1: unset
            int32_t roomOwner;
            bool starts;
        };
        const Case cases[] = {
            { "unset, another member owns the room", -1, kOther, false },
            { "unset and no room", -1, kNoRoom, false },
            { "set to another member", kOther, kMe, false },
            { "unset, the user owns the room", -1, kMe, true },
            { "set to the user at the table", kMe, kOther, true },
        };
        // Both counters are the index of the next frame expected: markers for the 5014 requests
        // sent in each case, starts for the 5015 starts so far. The server keeps the frames of
        // earlier cases, so index 0 would find an old one.
        size_t starts = 0, markers = 0;
        for (const Case& c : cases)
        {
            // The room of the case before is dropped first; the "no room" case relies on that.
            RoomSession::get_Instance()->CurrentRoom = nullptr;
            if (c.roomOwner != kNoRoom)
                UseRoom(FourRoom())->OwnerId = c.roomOwner;
            Ref<game::StartHelper> helper = AddScript<game::StartHelper>(c.what);
            helper->OwnerId = c.helperOwner;
            const size_t notices = Notices().size();
            helper->StartRoom();
            // A request after it, waited for: any start would be on the wire before it.
            SessionController::SendRoomRequest5014();
            ASSERT_TRUE(WaitSent(kBase + 5014, markers++)) << c.what;
            if (c.starts)
            {
                ASSERT_NE(Sent(kBase + 5015, starts), nullptr) << c.what;
                EXPECT_EQ(Sent(kBase + 5015, starts)->body, "true") << c.what;
                ++starts;
                // A start that was sent also hides the helper's own object.
                EXPECT_FALSE(helper->get_gameObject()->get_activeSelf()) << c.what;
                EXPECT_EQ(Notices().size(), notices) << c.what;
            }
            else
            {
                EXPECT_EQ(Notices().size(), notices + 1) << c.what;
                EXPECT_EQ(Notices().back(), Utf8(game::session_texts::OwnerStartsOnly())) << c.what;
            }
            // After a start the index has already moved on, so this excludes a second frame; after
            // a refusal it excludes the first. The marker that has arrived makes the absence
            // meaningful.
            EXPECT_EQ(Sent(kBase + 5015, starts), nullptr) << c.what;
        }
    }

    TEST_F(RoomServerTest, ACreatedRoomCarriesTheEntrysRulesAsTheGamesPanelFilledThem)
    {
        Serve({});
        entry->OptionText = game::RoomOptionHelper::NewOptionText();
        controller->GameRoomPanel = AddScript<TestRoomPanel>("GameRoomPanel");
        game::PlatformBridge::get_location()->Kind = 2;
        // The request is triggered through the item's name, "create_room", on the same path as a
        // tap, not by calling SendCreateRoom directly.
        Ref<game::UiItem> create = ScriptUnder<game::UiItem>("create_room", controller->Pages->get_Item(0));
        controller->OnClick(create, nullptr);
        ASSERT_TRUE(WaitSent(kBase + 5011));
        const std::string body = Sent(kBase + 5011)->body;
        // The body is checked in pieces: it must begin with the location of kind 2, and the rules
        // must hold the rounds, the game id and the settings next to the entry's own option text.
        EXPECT_EQ(body.rfind(R"({"Location":{"Kind":2,)", 0), 0u) << body;
        EXPECT_NE(body.find(R"("Rules":{)"), std::string::npos) << body;
        EXPECT_NE(body.find(R"("TotalRounds":8,"GameId":12,)"), std::string::npos) << body;
        EXPECT_NE(body.find(R"("Settings":["1","1.5"],"OptionText":")" + Utf8(entry->OptionText) + "\""), std::string::npos) << body;
        EXPECT_TRUE(Logged(0, "Room requested with the options 0000"));

        // A panel that refuses the rules: nothing goes out but one error line.
        LevelLines().clear();
        TestRoomPanel::accepts = false;
        controller->SendCreateRoom();
        // A request that is always sent follows the refused one. Once it has arrived, a second
        // 5011 would have arrived before it, so the null below is proof and not a matter of
        // timing.
        SessionController::SendRoomRequest5014();
        ASSERT_TRUE(WaitSent(kBase + 5014));
        EXPECT_EQ(Sent(kBase + 5011, 1), nullptr);
        int errors = 0;
        for (const auto& line : LevelLines())
            errors += line.first == 2;
        // Exactly one line of level 2: the refusal must be reported, and reported once.
        EXPECT_EQ(errors, 1);
    }

    TEST_F(RoomServerTest, ARoomRulesFormFillsTheCreatedRoomOrRefusingItSendsNothing)
    {
        Serve({});
        entry->OptionText = game::RoomOptionHelper::NewOptionText();
        Ref<game::RoomRulesForm> form = AddScript<game::RoomRulesForm>("GameRoomPanel");
        room_rules_form_test::GiveControls(
            form, "2", [this] { return Child<MorvaEngine::UI::Toggle>("Toggle"); },
            [this] { return Child<MorvaEngine::UI::InputField>("Ratio"); });
        form->Rule1Group->at(2)->set_isOn(true);
        form->Rule0Toggle->set_isOn(true);
        controller->GameRoomPanel = form;
        controller->SendCreateRoom();
        ASSERT_TRUE(WaitSent(kBase + 5011));
        const std::string body = Sent(kBase + 5011)->body;
        // The searched text ends inside OptionText, without a closing quote, so the check fixes
        // how the option text begins and leaves its remainder open.
        EXPECT_NE(body.find(R"("Settings":["0","2"],"OptionText":"150011000)"), std::string::npos) << body;

        // A ratio out of range refuses the room: one error line, nothing sent.
        LevelLines().clear();
        form->RatioInput->set_text(Str("0"));
        controller->SendCreateRoom();
        // As after the refused panel, this request marks the point by which a room request would
        // have reached the server.
        SessionController::SendRoomRequest5014();
        ASSERT_TRUE(WaitSent(kBase + 5014));
        EXPECT_EQ(Sent(kBase + 5011, 1), nullptr);
        EXPECT_TRUE(Logged(2, "nothing is sent"));
    }

    TEST_F(RoomServerTest, AClubRoomIsAskedOf70003AndThePanelCloses)
    {
        Serve({});
        controller->GameRoomPanel = AddScript<TestRoomPanel>("GameRoomPanel");
        controller->PlayMode = 1;
        Ref<game::GameEntry> record = New<game::GameEntry>();
        // The first request is made with query value -1 and no club chosen, which gives ClubId -1.
        // Before the second one the query value becomes 6 and club 77 is selected, which gives
        // Kind 2 and ClubId 77. EntryRef is the record's GameId, 15, both times.
        record->QueryValue = -1;
        record->GameId = 15;
        controller->GameRecord = record;
        controller->Root->SetActive(true);
        controller->SendCreateRoom();
        // The panel's root was switched on just before the request, so finding it inactive shows
        // that asking for the club room closed it.
        EXPECT_FALSE(controller->Root->get_activeSelf());
        record->QueryValue = 6;
        Ref<game::ClubListModel> clubs = game::ClubService::get_Instance()->clubModel;
        clubs->clubs = New<game::ClubListModel::ClubList>();
        Ref<game::ClubEntry> club = New<game::ClubEntry>();
        club->ClubId = 77;
        clubs->clubs->Add(club);
        clubs->SetSelectedIndex(0);
        controller->SendCreateRoom();
        ASSERT_TRUE(WaitSent(70003, 1));
        // Kind 0 is the record's default, which the body leaves out.
        EXPECT_EQ(Sent(70003, 0)->body.rfind(R"({"ClubId":-1,"EntryId":1200,"EntryRef":15,"Count":1,"Rules":{)", 0), 0u)
            << Sent(70003, 0)->body;
        EXPECT_EQ(Sent(70003, 1)->body.rfind(R"({"Kind":2,"ClubId":77,"EntryId":1200,"EntryRef":15,"Count":1,"Rules":{)", 0), 0u)
            << Sent(70003, 1)->body;
        EXPECT_TRUE(Logged(0, "Club room with the ratio 1.5"));
        // The club model hangs on the shared club service, so club 77 and its selection are taken
        // out again.
        clubs->Reset();
    }

    TEST_F(RoomServerTest, TheRoundPickTheRoomNumberAndTheDismissReachTheServer)
    {
        Serve({});
        entry->Mode = 1;
        Ref<RoomInfo> current = UseRoom(FourRoom());
        Ref<RoomInfo> queried = MakeRoom("654321", { { 9, "X" } });
        RoomSession::get_Instance()->QueriedRoom = queried;
        // Taps a round row: an item named "round" whose value holder carries the row. The row
        // needs just its index here, so the cells are an empty array.
        auto round = [&](int32_t index) {
            Ref<game::UiItem> item = ScriptUnder<game::UiItem>("round", controller->Pages->get_Item(0));
            Ref<game::RoundRow> row = New<game::RoundRow>();
            row->Index = index;
            row->Cells = Array<Ref<game::RoundCell>>::New(0);
            item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
            item->valueHolder->value = row;
            controller->OnClick(item, nullptr);
        };
        round(2);
        Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
        EXPECT_EQ(resume->dealIndex, 2);
        EXPECT_TRUE(resume->useFirstRoom);
        // While dealIndex is still 2 a further tap is ignored. Had it sent a request, that one
        // would be the second 5021 frame, with position 5, and the check on the second frame below
        // would fail.
        round(4);  // a round index is set: nothing more
        resume->dealIndex = -1;
        // The shown view selects the room whose key is sent. Before this line it was the current
        // room, key-123456 with position 3 for index 2; with view 1 it is the queried room,
        // key-654321 with position 1 for index 0. useFirstRoom follows the same choice.
        controller->ShownRoomView = 1;
        round(0);
        EXPECT_FALSE(resume->useFirstRoom);
        ASSERT_TRUE(WaitSent(kBase + 5021, 1));
        EXPECT_EQ(Sent(kBase + 5021, 0)->body, R"({"RoomKey":"key-123456","Position":3})");
        EXPECT_EQ(Sent(kBase + 5021, 1)->body, R"({"RoomKey":"key-654321","Position":1})");

        Ref<game::UiItem> input = ScriptUnder<game::UiItem>("room_number_input", controller->Pages->get_Item(0));
        controller->NumberInput->set_text(Str("246813"));
        // Five characters are not a room number and are passed over. The six of the next call join
        // the room and empty the input field.
        controller->OnEndEdit(input, Str("24681"));
        controller->OnEndEdit(input, Str("246813"));
        EXPECT_EQ(Utf8(controller->NumberInput->get_text()), "");
        ASSERT_TRUE(WaitSent(kBase + 5013));
        loopback::EnterRoomRequest join;
        ASSERT_TRUE(loopback::ReadEnterRoom(Sent(kBase + 5013)->body, &join));
        EXPECT_EQ(join.roomNumber, "246813");

        Ref<game::UiItem> dismiss = ScriptUnder<game::UiItem>("dismiss_box", controller->Pages->get_Item(0));
        controller->OnClick(dismiss, nullptr);
        // The dismissal is confirmed through the box that was shown last. The answer handed over
        // is false, and the 5012 request is expected after it.
        controller->OnDialogAnswer(game_test::LastBox(), false);
        ASSERT_TRUE(WaitSent(kBase + 5012));
        EXPECT_EQ(Sent(kBase + 5012)->body, "");
        EXPECT_EQ(Sent(kBase + 5013, 1), nullptr) << "the five-character number was not joined";
        (void)current;
    }

    TEST_F(RoomServerTest, TheRoomEndTimerQueriesTheRoomTwoSecondsAfterTheLastRound)
    {
        Serve({});
        // Catches the routine that the timer starts, so the test can step it by hand and no real
        // two seconds pass.
        CoroutineCatcher started;
        Ref<RoomInfo> room = UseRoom(FourRoom());
        Ref<SeatView> owner = AddScript<SeatView>("Owner");
        // The timer needs both conditions, and each is tried alone: seated with 7 rounds finished,
        // then 8 finished but not seated. Neither may start it.
        room->FinishedRounds = 7;
        controller->IsSeated = true;
        EXPECT_FALSE(SessionController::TryStartRoomTimer(owner, kGame));
        room->FinishedRounds = 8;
        controller->IsSeated = false;
        EXPECT_FALSE(SessionController::TryStartRoomTimer(owner, kGame));
        controller->IsSeated = true;
        controller->OpenedFromRecord = false;
        // The first pass switches the owner off during the wait and does not resume the routine;
        // the second switches it on and lets the routine finish. The timer is started in both.
        for (bool deactivate : { true, false })
        {
            started.routine = nullptr;
            ASSERT_TRUE(SessionController::TryStartRoomTimer(owner, kGame));
            ASSERT_NE(started.routine.Get(), nullptr);
            ASSERT_TRUE(started.routine->MoveNext());
            Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(started.routine->get_Current());
            ASSERT_NE(wait.Get(), nullptr);
            EXPECT_EQ(wait->seconds, 2.0f);
            EXPECT_EQ(Notices().back(), Utf8(game::session_texts::RoomEnding()));
            owner->get_gameObject()->SetActive(!deactivate);
            // The engine resumes the routine only while its owner is active.
            if (owner->get_gameObject()->get_activeSelf())
            {
                // The second step runs what follows the wait and must reach the end of the
                // routine.
                EXPECT_FALSE(started.routine->MoveNext());
            }
        }
        ASSERT_TRUE(WaitSent(kBase + 5020));
        EXPECT_EQ(Sent(kBase + 5020)->body, R"({"Kind":1,"GameId":12})");
        // Two timers were started but one was resumed, so one query is right. A query sent before
        // the wait instead of after it would show up here as a second frame.
        EXPECT_EQ(Sent(kBase + 5020, 1), nullptr);
        EXPECT_EQ(controller->RequestedRoomView, 1);
        EXPECT_TRUE(controller->OpenedFromRecord) << "the ended room's reply opens its result, not the room's page";
    }

    TEST_F(RoomServerTest, AWholeRoomSessionLeavesTheRoomBoardsAndPromptsAsScripted)
    {
        // The members part is shared by the join message and the query reply, so both describe the
        // same three people in seats 0, 1 and 2.
        const std::string members =
            R"("Members":[{"UserId":700,"Name":"Ann"},{"UserId":501,"Name":"Me"},{"UserId":702,"Name":"Bo"}],"MemberSeats":[0,1,2])";
        loopback::RoomSample sample;
        sample.roomKey = "rk";
        sample.roomNumber = "123456";
        sample.ownerId = 700;
        sample.totalRounds = 8;
        sample.members = { { 700, "Ann" }, { kMe, "Me" }, { 702, "Bo" } };
        std::vector<Script> scripts = loopback::SessionStartScripts();
        for (const Script& s : loopback::TableEntryScripts(kGame, "S-TABLE"))
            scripts.push_back(s);
        // The join is answered with a burst in a fixed order: the room itself, then Bo's arrival,
        // a first round list of mode 0, one more round of mode 1, and the vote. The later frames
        // change the room that the first one creates.
        scripts.push_back(Script::OnMessage(
            kBase + 5013,
            { Step::SendAll({
                FrameSpec(kBase + 5016, loopback::RoomInfoBody(sample)),
                FrameSpec(kBase + 5017, "{\"Mode\":1,\"Value\":702,\"Text\":\"Bo\"," + members + ",\"MemberVotes\":[-1,-1,-1]}"),
                FrameSpec(kBase + 5018, R"({"Mode":0,"Rounds":[{"RoundNumber":1,"Scores":[3,-1,-2],"Seats":[0,1,2]}]})"),
                FrameSpec(kBase + 5018, R"({"Mode":1,"Rounds":[{"RoundNumber":2,"Scores":[-4,6,-2],"Seats":[0,1,2]}]})"),
                FrameSpec(kBase + 5019, R"({"Mode":1,"Value":700,"Count":2,"Flag":true})"),
            }) }));
        // The query is answered with the two vote results first and the room last. Waiting for the
        // queried room therefore also waits until both vote messages have been handled.
        scripts.push_back(Script::OnMessage(
            kBase + 5020, { Step::SendAll({
                              FrameSpec(kBase + 5019, R"({"Mode":2,"Text":"Bo said no"})"),
                              FrameSpec(kBase + 5019, R"({"Mode":3,"Text":"all agreed"})"),
                              FrameSpec(kBase + 5020, R"({"Kind":1,"GameId":12,"Room":{"RoomKey":"rk","RoomNumber":"123456","OwnerId":700,)" +
                                                          members + R"(,"Rounds":[{"RoundNumber":1,"Scores":[3,-1,-2],"Seats":[0,1,2]}]}})"),
                          }) }));
        // Connects the room session's query result to the controller, which fills the boards and
        // the round list checked at the end. It is bound before the server starts, ahead of any
        // reply.
        RoomSession::get_Instance()->Callback = System::Action<bool>::Bind<&SessionController::OnQueryResult>(controller);
        controller->IsSeated = true;
        Serve(scripts);
        ASSERT_TRUE(Pump([] { return System::String::op_Equality(RequestApi::get_Instance()->sessionText, Str("S-TABLE")); }));
        EXPECT_EQ(Utf8(RequestApi::get_Instance()->sessionText), "S-TABLE");
        EXPECT_NE(Sent(kBase + 5000), nullptr);
        controller->JoinRoomByNumber(123456);
        Ref<RoomSession> session = RoomSession::get_Instance();
        // VoteOpen is set by the last frame of the burst, so once it is true the four frames
        // before it have been handled as well.
        ASSERT_TRUE(Pump([&] { return session->CurrentRoom.Get() != nullptr && session->CurrentRoom->VoteOpen; }));
        Ref<RoomInfo> room = session->CurrentRoom;
        EXPECT_EQ(room->Rounds->get_Count(), 2);
        // Totals over both rounds by seat: 3 - 4 = -1, -1 + 6 = 5, -2 - 2 = -4. This also shows
        // that mode 1 added its round to the list and did not replace it.
        EXPECT_EQ(Values(session->MemberTotals), (std::vector<int32_t>{ -1, 5, -4 }));
        EXPECT_EQ(controller->CurrentScores->at(1)->Total, 5);
        EXPECT_EQ(Utf8(controller->CurrentScores->at(2)->Name), "Bo");
        EXPECT_EQ(controller->CurrentPage, 2);
        // Nobody has been asked yet (every vote -1): the vote opened without a dialog.
        EXPECT_EQ(VoteBoxes(), 0);
        // Now the votes read 1, 0, 0, with the user in the second place at 0, and the prompt
        // appears. With -1 in every place it stayed away.
        room->MemberVotes = Ints({ 1, 0, 0 });
        SessionController::PromptRoomVote();
        EXPECT_EQ(VoteBoxes(), 1);
        controller->SendRoomQuery(kGame, 1);
        ASSERT_TRUE(Pump([&] { return session->QueriedRoom.Get() != nullptr; }));
        // The queried room is the current one: both boards are one array, refilled from the reply.
        EXPECT_EQ(controller->QueriedScores.Get(), controller->CurrentScores.Get());
        // The reply holds the first round only, so the user's total is that round's -1 and no
        // longer the 5 of two rounds.
        EXPECT_EQ(controller->QueriedScores->at(1)->Total, -1);
        EXPECT_EQ(controller->ShownRoomView, 1);
        EXPECT_EQ(controller->RoundList->items->get_Count(), 1);
        // The vote results that came ahead of the reply closed the vote and set the three member
        // votes to 0, replacing the 1, 0, 0 given above.
        EXPECT_FALSE(room->VoteOpen);
        EXPECT_EQ(Values(room->MemberVotes), (std::vector<int32_t>{ 0, 0, 0 }));
        EXPECT_EQ(Utf8(session->LastQuery->Room->RoomKey), "rk");
        // The list is complete and in order of arrival: Bo joining, the failed vote, the passed
        // vote. The rounds, the opened vote and the query reply add no notice of their own.
        EXPECT_EQ(Notices(), (std::vector<std::string>{ Around(game::session_texts::MemberJoinedA(), "Bo", game::session_texts::MemberJoinedB()), Around(game::session_texts::VoteFailedA(), "Bo said no", game::session_texts::VoteFailedB()),
                                                         Around(game::session_texts::VotePassedA(), "all agreed", game::session_texts::VotePassedB()) }));
        EXPECT_EQ(session->QueriedRoom->Rounds->get_Count(), 1);
    }
}

}  // namespace message_router_tests
