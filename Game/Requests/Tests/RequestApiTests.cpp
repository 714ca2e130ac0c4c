// The request API's server choice and the tick relay's hand-over to the connection.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <thread>
#include <vector>

#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/TickRelay.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Net/IPAddress.h"

namespace request_api_tests
{

using namespace game_test;
using game::RequestApi;
using game::RoomEntry;
using game::ServerAddress;
using game::ServerEntry;
using game::SocketClient;
using game::TickRelay;

namespace relay_test
{
    // Stands in for a real tick handler: delegates are bound to its two methods, and the counts
    // then show how often each event reached it.
    class Counter final : public System::Object
    {
        QUORAX_CLASS(Counter, "", "Counter", System::Object)

    public:
        void A() { ++a; }
        void B() { ++b; }
        // Plain integers are enough, since both events are raised on the test's own thread, even
        // in the test that subscribes from eight.
        int32_t a, b;
    };
}

namespace
{
    // Gives the API a list of three shared servers that differ in every field, so that an id,
    // address or port alone tells which entry was chosen.
    class RequestApiTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The API is a singleton that outlives each test, so every field the server choice
            // reads is written here and cleared again in TearDown.
            api = RequestApi::get_Instance();
            api->servers = Array<Ref<ServerEntry>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
            {
                Ref<ServerEntry> e = New<ServerEntry>();
                e->id = 100 + i;
                e->host = Str(("127.0.0." + std::to_string(i + 1)).c_str());
                e->port = 4000 + i;
                e->binaryPort = 5000 + i;
                api->servers->at(i) = e;
            }
            // An index of -1 leaves the next GetServerEndPoint to draw an entry. Tests that need a
            // known server set 0 to 2 instead.
            api->serverIndex = -1;
            api->currentServer = nullptr;
            api->roomServer = nullptr;
            SocketClient::get_Instance()->BinaryFrames = true;
        }
        void TearDown() override
        {
            api->servers = nullptr;
            api->serverIndex = -1;
            api->currentServer = nullptr;
            api->roomServer = nullptr;
            api->gameId = 0;
            SocketClient::get_Instance()->BinaryFrames = true;
            GameTest::TearDown();
        }
        static inline Ref<RequestApi> api;
    };

    TEST_F(RequestApiTest, TheFirstChoiceIsRandomAndFailuresMoveOnInTurn)
    {
        Ref<System::Net::IPEndPoint> first = api->GetServerEndPoint();
        // The draw is stored in serverIndex, so the test reads it back and derives the address,
        // port and id from it instead of foreseeing the random number.
        const int32_t start = api->serverIndex;
        ASSERT_GE(start, 0);
        ASSERT_LT(start, 3);
        EXPECT_EQ(Utf8(first->get_Address()->ToString()), "127.0.0." + std::to_string(start + 1));
        EXPECT_EQ(first->get_Port(), 5000 + start);  // binary frames: the binary port
        EXPECT_EQ(api->currentServer->id, 100 + start);
        EXPECT_EQ(api->GetServerEndPoint()->get_Port(), 5000 + start);  // kept until a failure
        // Three steps from any start pass the end of the list and come back to the start: from 1
        // the indexes are 2, 0 and 1.
        for (int32_t step = 1; step <= 3; ++step)
        {
            api->NextServer();
            // NextServer moves the index and drops the current entry. The entry at the new index
            // is taken up by the following GetServerEndPoint.
            EXPECT_EQ(api->currentServer.Get(), nullptr);
            EXPECT_EQ(api->serverIndex, (start + step) % 3);
            EXPECT_EQ(api->GetServerEndPoint()->get_Port(), 5000 + (start + step) % 3);
        }
    }

    // The socket client reaches the server choice through the session's state: the same
    // object, its calls the request API's.
    TEST_F(RequestApiTest, TheSessionsStateIsTheRequestApiAndItsServerCallsReachIt)
    {
        Ref<game::SessionState> state = game::SessionState::get_Instance();
        ASSERT_EQ(state.Get(), api.Get());
        EXPECT_EQ(state->GetCurrentServerId(), -1);  // none chosen yet
        api->serverIndex = 2;
        EXPECT_EQ(state->GetServerEndPoint()->get_Port(), 5002);
        // The id is read after the end point, because asking for the end point is what sets the
        // current server.
        EXPECT_EQ(state->GetCurrentServerId(), 102);
        state->NextServer();
        EXPECT_EQ(state->GetCurrentServerId(), -1);
        EXPECT_EQ(api->serverIndex, 0);  // past the last, back to the first
        EXPECT_EQ(state->GetServerEndPoint()->get_Port(), 5000);
    }

    // The tables' base reads players, levels and the table's messages through the session's
    // state: a bare one (a program without the request layer) logs each of those calls and
    // answers null.
    TEST_F(RequestApiTest, ABareSessionStateLogsTheTablesCallsAndAnswersNull)
    {
        Ref<game::SessionState> bare = New<game::SessionState>();
        // Static, so that the sink below can reach it without a capture. It is cleared because it
        // keeps its lines if the test runs again in one process.
        static std::vector<std::string> s_Errors;
        s_Errors.clear();
        // The sink is shared by the whole program. The old one is put back as soon as the calls
        // are made.
        const Ref<game::LevelLogSink> before = game::LevelLog::sink;
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
            if (level >= 2)
                s_Errors.push_back(quorax_test::Utf8(text));
        });
        EXPECT_EQ(bare->FindPlayerByUserId(5).Get(), nullptr);
        EXPECT_EQ(bare->get_TableConfig().Get(), nullptr);
        EXPECT_EQ(bare->GetLevelRecord(0).Get(), nullptr);
        EXPECT_EQ(bare->GetTitle().Get(), nullptr);
        bare->AddScore(0, 10, 1);
        bare->SendTableText(QUORAX_STR("text"));
        bare->SendTableQuery();
        bare->SendAutoPlay();
        bare->GoBack();
        game::LevelLog::sink = before;
        // Four calls that answer null and five that return nothing, one line each. For those five
        // the log line is the only result to check.
        EXPECT_EQ(s_Errors.size(), 9u);
        for (const std::string& line : s_Errors)
            EXPECT_EQ(line.rfind("Nothing registered ", 0), 0u) << line;
    }

    TEST_F(RequestApiTest, TextFramesUseTheOtherPort)
    {
        SocketClient::get_Instance()->BinaryFrames = false;
        api->serverIndex = 1;
        EXPECT_EQ(api->GetServerEndPoint()->get_Port(), 4001);
    }

    TEST_F(RequestApiTest, ARoomServerComesFirstUntilItFailsThenTheRoomPlaysOnTheSharedServers)
    {
        Ref<RoomEntry> room = New<RoomEntry>();
        room->kind = 7;
        room->gameId = 12;
        room->host = Str("10.0.0.9");
        room->port = 7000;
        room->binaryPort = 7001;
        // The room names its own host, so EnterRoom sets a room server, and GetServerEndPoint
        // prefers that to the shared list.
        api->EnterRoom(room);
        // The base is the game id times 10000, so game 12 gives 120000. Message ids are added to
        // it.
        EXPECT_EQ(api->get_IdBase(), 120000);
        EXPECT_EQ(Utf8(api->GetServerEndPoint()->ToString()), "10.0.0.9:7001");
        SocketClient::get_Instance()->BinaryFrames = false;
        EXPECT_EQ(api->GetServerEndPoint()->get_Port(), 7000);  // text frames: the text port
        SocketClient::get_Instance()->BinaryFrames = true;
        // With a room server in use, a failure gives up the room as a whole and notes its kind in
        // failedRoomKind, instead of moving on in the shared list.
        api->NextServer();
        EXPECT_EQ(api->roomServer.Get(), nullptr);
        EXPECT_EQ(api->currentRoom.Get(), nullptr);
        EXPECT_EQ(api->gameId, 0);
        EXPECT_EQ(api->failedRoomKind, 7);
        // The shared server is drawn at random from ports 5000 to 5002, so the test can only rule
        // out the room's port.
        EXPECT_NE(api->GetServerEndPoint()->get_Port(), 7001);
        // Entered again, the failed room keeps to the shared servers; another kind has its own.
        api->EnterRoom(room);
        // The room counts as entered, with its game id and kind set. Only its server is withheld,
        // because kind 7 equals failedRoomKind.
        EXPECT_EQ(api->roomServer.Get(), nullptr);
        EXPECT_EQ(api->gameId, 12);
        EXPECT_EQ(api->currentRoomKind, 7);
        room->kind = 8;
        api->EnterRoom(room);
        ASSERT_NE(api->roomServer.Get(), nullptr);
        EXPECT_EQ(api->GetServerEndPoint()->get_Port(), 7001);
        api->ClearRoom();
        // TearDown does not touch this field. A 7 left in the singleton would deny a later room of
        // that kind its own server.
        api->failedRoomKind = 0;
    }

    TEST_F(RequestApiTest, AnAddressThatDoesNotParseRaises)
    {
        api->servers->at(0)->host = Str("game.example");
        api->serverIndex = 0;
        // A host must be a numeric address. A name is not looked up, and the FormatException
        // reaches the caller.
        EXPECT_TRUE(Raises<System::FormatException>([&] { api->GetServerEndPoint(); }));
        api->servers = nullptr;
        // Cleared along with the list, so that no entry chosen earlier can answer the next call.
        api->currentServer = nullptr;
        EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { api->GetServerEndPoint(); }));
        api->NextServer();  // an empty list: the index just moves on
    }

    class TickRelayTest : public GameTest {};

    TEST_F(TickRelayTest, RaisesReachTheirHandlersOnly)
    {
        Ref<TickRelay> relay = AddScript<TickRelay>("Ticker");
        Ref<relay_test::Counter> counter = New<relay_test::Counter>();
        relay->RaiseA();  // no handler: nothing
        relay->add_TickA(System::Action<>::Bind<&relay_test::Counter::A>(counter));
        relay->add_TickB(System::Action<>::Bind<&relay_test::Counter::B>(counter));
        // Update is what raises the first event, so one frame gives one call. The second event has
        // its own raise, called twice below.
        relay->Update();
        relay->RaiseB();
        relay->RaiseB();
        EXPECT_EQ(counter->a, 1);
        EXPECT_EQ(counter->b, 2);
        // This is a new delegate, not the one that was added. Removal goes by equal target and
        // method, so the handler is still found.
        relay->remove_TickB(System::Action<>::Bind<&relay_test::Counter::B>(counter));
        relay->RaiseB();
        EXPECT_EQ(counter->b, 2);
    }

    TEST_F(TickRelayTest, TheRelayThatWakesFirstCarriesTheConnectionsTicks)
    {
        SocketClient::get_Instance();  // its initialiser ran without a relay: nothing hooked
        Ref<TickRelay> relay = AddScript<TickRelay>("Ticker");
        EXPECT_FALSE((bool)relay->TickA);
        // Awake makes the relay the instance, hooks the socket client's handlers to both events
        // and starts the repeating call to RaiseB.
        relay->Awake();
        EXPECT_EQ(TickRelay::get_Instance().Get(), relay.Get());
        EXPECT_TRUE((bool)relay->TickA);
        EXPECT_TRUE((bool)relay->TickB);
        constexpr const char* kRepeat = "MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)";
        ASSERT_EQ(fake_engine::Recorder().Count(kRepeat), 1u);
        // The float 0.01 as the recorder prints it.
        EXPECT_EQ(fake_engine::Recorder().Last(kRepeat)->args, "<TickRelay>, \"RaiseB\", 0.5, 0.00999999978");
        Ref<TickRelay> second = AddScript<TickRelay>("Second ticker");
        // Taken just before the second Awake, so that the comparison counts that call's log line
        // alone.
        const size_t logsBefore = Engine().logCalls.size();
        {
            GameLogCapture log;
            second->Awake();  // logs with its object, stays out, still raises
        }
        ASSERT_EQ(Engine().logCalls.size(), logsBefore + 1);
        EXPECT_EQ(Engine().logCalls.back().type, 0);
        EXPECT_TRUE(Engine().logCalls.back().hadContext);
        // The second relay starts its own repeating call as well, although it is not the instance
        // and no handler hangs on it.
        EXPECT_EQ(fake_engine::Recorder().Count(kRepeat), 2u);
        EXPECT_EQ(TickRelay::get_Instance().Get(), relay.Get());
        EXPECT_FALSE((bool)second->TickA);
        SocketClient::HookTicks();  // once per relay
        // A delegate with a single handler holds no invocation list. Null therefore shows that
        // hooking again did not add the handler twice.
        EXPECT_EQ(Cast<System::MulticastDelegate>(relay->TickA.Get())->InvocationList(), nullptr);
        // Once that relay is gone, the next one that wakes takes over.
        Engine().Destroy(relay);
        // A destroyed relay no longer counts as the instance, which leaves the place free for the
        // next Awake.
        EXPECT_EQ(TickRelay::get_Instance().Get(), nullptr);
        Ref<TickRelay> next = AddScript<TickRelay>("Next ticker");
        next->Awake();
        EXPECT_TRUE((bool)next->TickA);
    }

    TEST_F(TickRelayTest, SubscriptionsFromEightThreadsLoseNone)
    {
        Ref<TickRelay> relay = AddScript<TickRelay>("Ticker");
        Ref<relay_test::Counter> counter = New<relay_test::Counter>();
        // Each event must end with 8 * 100 = 800 handlers. Adding one reads the old delegate,
        // combines and stores, so two threads interleaving without protection would lose a
        // handler.
        constexpr int kThreads = 8, kEach = 100;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                // A thread must be known to the runtime before it creates its first managed
                // delegate, and is detached again before it ends.
                QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
                for (int i = 0; i < kEach; ++i)
                {
                    relay->add_TickA(System::Action<>::Bind<&relay_test::Counter::A>(counter));
                    relay->add_TickB(System::Action<>::Bind<&relay_test::Counter::B>(counter));
                }
                ScrubStack();
                QuoraxThreadDetach(attached);
            });
        // The threads use the relay and the counter by reference, so all are joined before the
        // raises and before those locals go.
        for (std::thread& t : threads)
            t.join();
        relay->RaiseA();
        relay->RaiseB();
        EXPECT_EQ(counter->a, kThreads * kEach);
        EXPECT_EQ(counter->b, kThreads * kEach);
    }
}

}  // namespace request_api_tests
