// The connection against the loopback game server: framing both ways, the heartbeat and the
// idle close, the hand-over to the main thread, receive errors and reconnecting.
// Engine time is the fake engine's ("MorvaEngine.Time::get_time()"), wall time the test
// clock; a test handler stands in for the message router and stamps LastReceiveTime.
#include "Game/Tests/GameTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Game/Session/Wire/WireSettings.h"
#include "Managed/Api/Core/Time.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"
#include "Tools/LoopbackGameServer/PackBodies.h"

namespace socket_client_tests
{

using namespace game_test;
using game::GameRoot;
using game::LocationInfo;
using game::PackUtil;
using game::ReqG5013;
using game::RoomInfo;
using game::MsgHead;
using game::NoticeService;
using game::RequestApi;
using game::SocketClient;
using game::WireSettings;
using loopback::FrameSpec;
using loopback::LoopbackGameServer;
using loopback::Script;
using loopback::ServerOptions;
using loopback::Step;

namespace session_test
{
    // True only while the test itself is inside root->Update(). It is atomic so that
    // OnDisconnected could read it correctly even if the event were raised on another thread.
    std::atomic<bool> g_InRootUpdate{ false };

    // Stands in for the message router: records, stamps, starts the session and runs the
    // pending callback on the session reply of type 1.
    class Inbox final : public System::Object
    {
        QUORAX_CLASS(Inbox, "", "Inbox", System::Object)

    public:
        Inbox()
        {
            ids = New<System::Collections::Generic::List<int32_t>>();
            bodies = New<System::Collections::Generic::List<Ref<System::String>>>();
            // Tests that need a silent link set this to false, so that messages still arrive but
            // LastReceiveTime does not move.
            stamp = true;
        }
        // Each message is recorded before any answer goes out. The two session ids then drive the
        // sign-in: a check is answered with a start request, and a start reply of type 1 runs the
        // callback left by a reconnect.
        void OnMessage(Ref<MsgHead> header, Ref<System::String> body)
        {
            ids->Add(header->MsgId);
            bodies->Add(body);
            // The stamp is engine time, the same time that Tick measures silence against.
            if (stamp)
                SocketClient::LastReceiveTime = MorvaEngine::Time::get_time();
            if (header->MsgId == wire::kSessionCheckId)
                SocketClient::get_Instance()->SendMessage(New<MsgHead>(wire::kSessionStartId), nullptr);
            if (header->MsgId == wire::kSessionStartId && body->Contains(QUORAX_STR("\"Type\":1")))
                SocketClient::get_Instance()->RunPendingCallback();
        }
        void OnDisconnected()
        {
            ++disconnects;
            // Both conditions are needed: being on the main thread does not yet prove that the
            // event came through the root's queue.
            onMainThreadInUpdate = ::Thread::CurrentThreadIsMainThread() && g_InRootUpdate.load();
            Ref<SocketClient> client = SocketClient::get_Instance();
            // A live connection or a waiting callback at this moment would mean that the reconnect
            // had started ahead of the event.
            restartedBeforeDisconnect = client->get_IsConnected() || client->PendingCallback.Get() != nullptr;
        }
        int32_t Count(int32_t id)
        {
            int32_t n = 0;
            for (int32_t i = 0; i < ids->get_Count(); ++i)
                n += ids->get_Item(i) == id ? 1 : 0;
            return n;
        }

        // ids and bodies grow together, so the same index in both belongs to one message.
        Ref<System::Collections::Generic::List<int32_t>> ids;
        Ref<System::Collections::Generic::List<Ref<System::String>>> bodies;
        bool stamp;
        // The constructor does not set this counter or the two flags below, while the tests count
        // from 0; they rely on New handing out zeroed storage.
        int32_t disconnects;
        bool onMainThreadInUpdate;
        bool restartedBeforeDisconnect;
    };

    // A small request body with one number and one reference. Note stays null in the sending test,
    // which shows that a null field is left out of the JSON.
    class Body final : public System::Object
    {
        QUORAX_CLASS(Body, "", "Body", System::Object)

    public:
        int32_t Seat;
        Ref<System::String> Note;
    };
}

QUORAX_REGISTER(session_test::Body, "GameSessionTests.dll")
{
    QUORAX_FIELD(Seat);
    QUORAX_FIELD(Note);
    QUORAX_CONSTRUCTOR();
}

namespace
{
    using session_test::Inbox;
    // An upper bound and not a delay: Pump returns as soon as its condition holds, so only a
    // failing test waits this long.
    constexpr int kWaitMs = 5000;
    // SetUp hands this text to RequestApi. The tests then look for it in each sent frame and make
    // sure that no log line holds it.
    constexpr const char* kSession = "SESSION-SECRET-1";

    // Real monotonic time, independent of the test clock and of engine time, so timeouts still run
    // out while those two stand still. For example, 2 s and 500000000 ns give 2500.
    int64_t NowMs()
    {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
    }

    // Fixture for the real client singleton against a loopback server. The test thread plays the
    // main thread: nothing queued for it runs until Pump, DrainRoot or DispatchReceived is called.
    class ConnectionTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            clock = std::make_unique<TestClock>();
            SetTime(0.0f);
            // The root is a singleton that can remain from an earlier test, so it is created and
            // woken only when there is none.
            if (GameRoot::get_Instance().Get() == nullptr)
                AddScript<GameRoot>("Root")->Awake();
            root = GameRoot::get_Instance();
            client = SocketClient::get_Instance();
            // Leftovers are cleared before the new inbox is attached: Close may queue an event,
            // DrainRoot runs it and DispatchReceived drops old messages. In another order this
            // test's inbox could count events of the test before it.
            client->Close(false);
            DrainRoot();
            client->DispatchReceived();  // nothing connected: whatever was left is dropped
            client->BinaryFrames = true;
            client->PendingCallback = nullptr;
            client->HeartbeatEnabled = true;
            client->ConnectionLost = false;
            client->ReconnectRequested = false;
            // MinValue stands for "no activity yet", and several tests compare against it to prove
            // that a send did not stamp.
            client->LastActivity = System::DateTime::MinValue;
            SocketClient::LastSendTime = 0.0f;
            SocketClient::LastReceiveTime = 0.0f;
            root->EndDelayedAction();
            inbox = New<Inbox>();
            // The delegates are kept in fields so that TearDown can remove the very ones that were
            // added.
            onMessage = SocketClient::MessageHandler::Bind<&Inbox::OnMessage>(inbox);
            onDisconnected = System::Action<>::Bind<&Inbox::OnDisconnected>(inbox);
            client->add_MessageReceived(onMessage);
            client->add_Disconnected(onDisconnected);
            // RequestApi is shared between tests too, so the session text is set afresh and
            // player, scene, room server and waiting messages are cleared.
            Ref<RequestApi> api = RequestApi::get_Instance();
            api->sessionText = Str(kSession);
            api->myPlayer = nullptr;
            api->sceneIndex = 0;
            api->roomServer = nullptr;
            api->pendingMessages->Clear();
            NoticeService::get_ShownTexts()->Clear();
        }

        void TearDown() override
        {
            // The client is closed and the root drained while the inbox is still attached and the
            // server still lives; only then are the handlers removed and the server destroyed.
            client->Close(false);
            DrainRoot();
            client->remove_MessageReceived(onMessage);
            client->remove_Disconnected(onDisconnected);
            Ref<RequestApi> api = RequestApi::get_Instance();
            api->servers = nullptr;
            api->currentServer = nullptr;
            api->serverIndex = -1;
            server.reset();
            clock.reset();
            GameTest::TearDown();
        }

        // A loopback server with the scripts, and the client's server list pointing at it.
        void Serve(const std::vector<Script>& scripts, bool text = false, int entries = 2)
        {
            ServerOptions options;
            options.textFrames = text;
            options.maxSeconds = 120;
            server = std::make_unique<LoopbackGameServer>(options);
            server->AddScripts(scripts);
            // A failed ASSERT here returns from Serve only. The calling test goes on and then
            // fails at its own check.
            ASSERT_TRUE(server->Start());
            UseServers(server->Port(), entries);
            // The client's framing must match the server's, or neither side could cut the other's
            // frames.
            client->BinaryFrames = !text;
        }
        // With two or more entries there is a next server to move to, which the failure tests see
        // as serverIndex 1.
        void UseServers(int port, int entries) { UseLoopbackServers(port, entries); }

        void SetTime(float t) { Engine().time = t; }
        // Runs eight updates so that actions queued by other actions get their turn as well. It
        // never calls DispatchReceived, so received messages stay in the queue.
        void DrainRoot()
        {
            for (int i = 0; i < 8; ++i)
            {
                session_test::g_InRootUpdate = true;
                root->Update();
                session_test::g_InRootUpdate = false;
            }
        }
        // Runs the main thread's steps until done() holds or the time is up.
        template<class F>
        bool Pump(F done, int timeoutMs = kWaitMs)
        {
            // One pass updates the root, hands over messages, tests the condition and only then
            // looks at the time. The condition is therefore tested at least once, even with a
            // timeout of 0.
            const int64_t end = NowMs() + timeoutMs;
            for (;;)
            {
                session_test::g_InRootUpdate = true;
                root->Update();
                session_test::g_InRootUpdate = false;
                client->DispatchReceived();
                if (done())
                    return true;
                if (NowMs() > end)
                    return false;
                ::Thread::Sleep(0.001);
            }
        }
        bool Received(int32_t id, int32_t times = 1)
        {
            // The count runs from the start of the test and not from this call, so a second reply
            // is awaited with times set to 2.
            return Pump([&] { return inbox->Count(id) >= times; });
        }
        bool Connected()
        {
            // Connect finishes its attempt before it returns, so the state can be read straight
            // away.
            client->Connect();
            return client->get_IsConnected();
        }
        std::string Body(int32_t index) { return Utf8(inbox->bodies->get_Item(index)); }

        std::unique_ptr<TestClock> clock;
        std::unique_ptr<LoopbackGameServer> server;
        // Static storage: the collector sees these.
        static inline Ref<GameRoot> root;
        // Being static also lets the lambdas without captures below use client and inbox.
        static inline Ref<SocketClient> client;
        static inline Ref<Inbox> inbox;
        static inline Ref<SocketClient::MessageHandler> onMessage;
        static inline Ref<System::Action<>> onDisconnected;
    };

    // [SECTION] Sending
    TEST_F(ConnectionTest, ConnectingUsesTheBinaryPortAndClearsTheWaitingTableMessages)
    {
        Serve({});
        Ref<RequestApi> api = RequestApi::get_Instance();
        // A message left from before the connection; connecting must empty this list.
        api->pendingMessages->Add(New<game::ReceivedMessage>(New<MsgHead>(5004), Str("old")));
        SetTime(3.5f);
        ASSERT_TRUE(Connected());
        EXPECT_TRUE(server->WaitForAccepted(1, kWaitMs));
        EXPECT_EQ(api->pendingMessages->get_Count(), 0);
        // Connecting counts as a sign of life: the silence is measured from 3.5 and not from 0.
        EXPECT_EQ(SocketClient::LastReceiveTime, 3.5f);
        client->Connect();  // connected already: nothing
        EXPECT_EQ(server->Accepted(), 1);
    }

    TEST_F(ConnectionTest, FramesCarryVersionNineTheSessionAndTheUserId)
    {
        Serve({});
        ASSERT_TRUE(Connected());
        Ref<session_test::Body> body = New<session_test::Body>();
        body->Seat = 3;
        // Sent while myPlayer is null, so the header has no UserId at all and the server reads 0.
        // The second frame goes out after the player is set and carries 8801.
        client->SendMessage(New<MsgHead>(125013), body);
        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
        me->UserId = 8801;
        RequestApi::get_Instance()->myPlayer = me;
        client->SendText(New<MsgHead>(125014), Str("plain text"));
        ASSERT_TRUE(server->WaitForFrames(2, kWaitMs));
        const std::vector<loopback::Frame> frames = server->Frames();
        for (const loopback::Frame& f : frames)
        {
            // Two different versions are checked: frameVersion 1 belongs to the frame, and version
            // 9 to the message header inside it.
            EXPECT_EQ(f.frameVersion, 1);
            EXPECT_FALSE(f.compressed);
            EXPECT_FALSE(f.encrypted);
            EXPECT_EQ(f.sequence, 0);
            EXPECT_FALSE(f.requestFlag);
            EXPECT_TRUE(f.checksumValid);
            EXPECT_EQ(f.version, 9);
            EXPECT_EQ(f.session, kSession);
        }
        EXPECT_EQ(frames[0].msgId, 125013);
        EXPECT_EQ(frames[0].userId, 0);
        EXPECT_EQ(frames[0].headerJson.find("UserId"), std::string::npos);
        // Note was null and is missing from the JSON instead of being written as null.
        EXPECT_EQ(frames[0].body, "{\"Seat\":3}");
        EXPECT_EQ(frames[1].userId, 8801);
        EXPECT_EQ(frames[1].body, "plain text");
    }

    TEST_F(ConnectionTest, LongFramesAreCompressedAndTextFramesEndWithTheTerminator)
    {
        Serve({}, true);
        ASSERT_TRUE(Connected());
        // In text framing the server can find the end of a frame only by its terminator, so a
        // complete body of 3000 characters with a valid checksum shows that it was sent.
        client->SendText(New<MsgHead>(9), Str(std::string(3000, 'q').c_str()));
        ASSERT_TRUE(server->WaitForFrames(1, kWaitMs));
        EXPECT_EQ(server->Frames()[0].body.size(), 3000u);
        EXPECT_TRUE(server->Frames()[0].checksumValid);
        // The old link is closed and its event drained before Serve replaces the server object
        // that it was connected to.
        client->Close(false);
        DrainRoot();
        Serve({});  // binary again
        ASSERT_TRUE(Connected());
        client->SendText(New<MsgHead>(9), Str(std::string(3000, 'q').c_str()));
        ASSERT_TRUE(server->WaitForFrames(1, kWaitMs));
        // 3000 equal characters are long enough to be compressed, while the short frames of the
        // test before went out uncompressed.
        EXPECT_TRUE(server->Frames()[0].compressed);
        EXPECT_EQ(server->Frames()[0].body.size(), 3000u);
    }

    TEST_F(ConnectionTest, WithoutASocketTheSendersShowANoticeAndWriteNothing)
    {
        Serve({});
        // The server is listening, but Connect was never called. Each sender shows one notice,
        // which makes two, and neither opens a connection by itself.
        client->SendMessage(New<MsgHead>(1), nullptr);
        client->SendText(New<MsgHead>(2), nullptr);
        EXPECT_EQ(NoticeService::get_ShownTexts()->get_Count(), 2);
        EXPECT_EQ(client->LastActivity, System::DateTime::MinValue);
        EXPECT_EQ(server->Accepted(), 0);
    }

    TEST_F(ConnectionTest, TheHeartbeatAndCode5037LeaveTheActivityStamp)
    {
        Serve({});
        ASSERT_TRUE(Connected());
        client->SendMessage(New<MsgHead>(125037), nullptr);
        client->SendMessage(New<MsgHead>(wire::kHeartbeatId), nullptr);
        // Neither message counts as activity, so the stamp is still MinValue and the client is
        // idle.
        EXPECT_EQ(client->LastActivity, System::DateTime::MinValue);
        EXPECT_TRUE(client->IsIdle());
        client->SendMessage(New<MsgHead>(125036), nullptr);
        EXPECT_FALSE(client->IsIdle());
        // The limit is thirty seconds and includes its end: after 29.9 s the client is still
        // active, and at 29.9 + 0.1 = 30 s it is idle. This is wall time, so the test clock moves
        // and not SetTime.
        clock->Advance(29.9);
        EXPECT_FALSE(client->IsIdle());
        clock->Advance(0.1);
        EXPECT_TRUE(client->IsIdle());
    }

    // [SECTION] Timing
    TEST_F(ConnectionTest, HeartbeatsFollowSilenceAndThirtySecondsWithoutAStampCloseAsLost)
    {
        Serve({});
        // Without stamps LastReceiveTime stays at 0.0, the time of the connect, so the thirty
        // seconds run from there although the server answers.
        inbox->stamp = false;
        ASSERT_TRUE(Connected());
        // The first heartbeat is due at 5.0 and not at 4.9. The next is due five seconds after
        // that one, at 10.0 and not at 9.9.
        SetTime(4.9f);
        client->Tick();
        SetTime(5.0f);
        client->Tick();
        ASSERT_TRUE(server->WaitForFrames(1, kWaitMs));
        EXPECT_EQ(server->Frames()[0].msgId, wire::kHeartbeatId);
        EXPECT_EQ(server->Frames()[0].body, "");
        EXPECT_EQ(client->LastActivity, System::DateTime::MinValue);
        ASSERT_TRUE(Received(wire::kHeartbeatId));  // answered, but not stamped
        EXPECT_EQ(SocketClient::LastReceiveTime, 0.0f);
        SetTime(9.9f);
        client->Tick();
        SetTime(10.0f);
        client->Tick();
        ASSERT_TRUE(server->WaitForFrames(2, kWaitMs));
        // Exactly two frames show that the ticks at 4.9 and 9.9 sent nothing.
        EXPECT_EQ(server->Frames().size(), 2u);
        // Half-second ticks from 10.5 to 29.5 keep the heartbeats going while the limit is not yet
        // reached. The pump with timeout 0 makes a single pass per tick.
        for (float t = 10.5f; t < 30.0f; t += 0.5f)
        {
            SetTime(t);
            client->Tick();
            ASSERT_TRUE(Pump([] { return true; }, 0));  // replies are handed over but not stamped
        }
        EXPECT_TRUE(client->get_IsConnected());
        // 30.0 - 0.0 reaches the limit, so this tick closes the link by itself; the state is
        // already lost when Tick returns.
        SetTime(30.0f);
        client->Tick();
        EXPECT_FALSE(client->get_IsConnected());
        EXPECT_TRUE(client->ConnectionLost);
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateLost);
        EXPECT_EQ(inbox->disconnects, 0);  // not raised here: it waits for the root
        DrainRoot();
        EXPECT_EQ(inbox->disconnects, 1);
        EXPECT_TRUE(inbox->onMainThreadInUpdate);
        client->Tick();  // no socket: nothing
        // With no socket left Close returns false and queues no second event, so the count stays
        // at 1.
        EXPECT_FALSE(client->Close(true));
        DrainRoot();
        EXPECT_EQ(inbox->disconnects, 1);
    }

    TEST_F(ConnectionTest, AnsweredAndStampedTheLinkLasts)
    {
        Serve({});
        ASSERT_TRUE(Connected());
        // 240 steps of half a second make 120 s, four times the silence that would close the link.
        for (int step = 1; step <= 240; ++step)
        {
            const float t = step * 0.5f;
            SetTime(t);
            // Counted before Tick so that the wait below asks for exactly one more answer than
            // there was.
            const int32_t answered = inbox->Count(wire::kHeartbeatId);
            client->Tick();
            ASSERT_TRUE(client->get_IsConnected()) << "at " << t << " s";
            // Ten steps are five seconds, one heartbeat interval. Waiting here lets the answer be
            // stamped with the current engine time before it moves on; 240 / 10 gives the 24
            // answers expected below.
            if (step % 10 == 0)  // a heartbeat went out: wait for its answer
            {
                ASSERT_TRUE(Received(wire::kHeartbeatId, answered + 1)) << "at " << t << " s";
            }
        }
        EXPECT_EQ(inbox->Count(wire::kHeartbeatId), 24);
        EXPECT_FALSE(client->ConnectionLost);
    }

    // [SECTION] Receiving
    TEST_F(ConnectionTest, FiveMessagesInOneWriteArriveThreeThenTwo)
    {
        // Ids 301 to 305 and bodies 0 to 4 make a changed order or a mixed-up body visible.
        std::vector<FrameSpec> five;
        for (int i = 0; i < 5; ++i)
            five.push_back({ 301 + i, "{\"N\":" + std::to_string(i) + "}" });
        Serve({ Script::OnAccept({ Step::SendAll(five) }) });
        ASSERT_TRUE(Connected());
        ::Thread::Sleep(0.3);  // all five are queued by now
        // One call hands over at most three messages, so five need two calls. Pump is not used for
        // waiting here because it would dispatch on its own.
        client->DispatchReceived();
        EXPECT_EQ(inbox->ids->get_Count(), 3);
        client->DispatchReceived();
        ASSERT_EQ(inbox->ids->get_Count(), 5);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(inbox->ids->get_Item(i), 301 + i);
            EXPECT_EQ(Body(i), "{\"N\":" + std::to_string(i) + "}");
        }
    }

    // The parameter is true for text framing and false for binary framing.
    class CutFrameTest : public ConnectionTest, public ::testing::WithParamInterface<bool> {};
    TEST_P(CutFrameTest, AFrameCutAtEveryOffsetArrivesOnce)
    {
        const bool text = GetParam();
        ServerOptions options;
        options.textFrames = text;
        // The placeholder 0000 is as wide as the %04zu used below, so each frame has this length
        // and the cut offsets fit all of them.
        const size_t length = loopback::EncodeFrame({ 700, "{\"Cut\":0000}" }, options).size();
        std::vector<Step> steps;
        for (size_t cut = 1; cut < length; ++cut)
        {
            char body[32];
            snprintf(body, sizeof(body), "{\"Cut\":%04zu}", cut);
            // One frame for each offset from 1 to length - 1. A length of 60, for example, would
            // give 59 frames, each split at a different byte.
            steps.push_back(Step::Cut({ 700, body }, { cut }, 1));
        }
        Serve({ Script::OnAccept(steps) }, text);
        ASSERT_TRUE(Connected());
        ASSERT_TRUE(Received(700, (int32_t)length - 1));
        ::Thread::Sleep(0.05);
        // One more dispatch after a short wait would bring in a frame that was delivered twice,
        // and the exact count below would then fail.
        client->DispatchReceived();
        ASSERT_EQ(inbox->ids->get_Count(), (int32_t)length - 1);
        for (size_t cut = 1; cut < length; ++cut)
        {
            char body[32];
            snprintf(body, sizeof(body), "{\"Cut\":%04zu}", cut);
            // The body holds its own offset, so index cut - 1 must hold cut; this checks order and
            // content together.
            EXPECT_EQ(Body((int32_t)cut - 1), body);
        }
    }
    INSTANTIATE_TEST_SUITE_P(Framings, CutFrameTest, ::testing::Values(false, true),
                             [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Text" : "Binary"; });

    TEST_F(ConnectionTest, APeerThatClosesClosesTheConnectionAsLost)
    {
        Serve({ Script::OnAccept({ Step::Send({ 11, "last" }), Step::Close() }) });
        // The peer may close before Connect returns, so the connection may already be gone
        // by then; a lost connection shows that it was made.
        client->Connect();
        // The root must run for the event to arrive, so the closed state and the single event are
        // awaited together.
        ASSERT_TRUE(Pump([] { return !client->get_IsConnected() && inbox->disconnects == 1; }));
        EXPECT_EQ(server->Accepted(), 1);
        EXPECT_TRUE(client->ConnectionLost);
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateLost);
        EXPECT_TRUE(inbox->onMainThreadInUpdate);
    }

    TEST_F(ConnectionTest, MessagesThatReachTheMainThreadAfterTheDropAreDiscarded)
    {
        Serve({ Script::OnAccept({ Step::Send({ 12, "" }), Step::Send({ 13, "" }) }) });
        ASSERT_TRUE(Connected());
        ::Thread::Sleep(0.2);
        // The wait gives both messages time to reach the queue. Closing then makes them stale, and
        // the dispatch after it must drop them instead of handing them over.
        client->Close(false);
        client->DispatchReceived();
        EXPECT_EQ(inbox->ids->get_Count(), 0);
        EXPECT_FALSE(client->ConnectionLost);
    }

    TEST_F(ConnectionTest, MessagesOfAClosedConnectionNeverReachTheNextOne)
    {
        // The first connection's message is cut and queued, then the link is closed and
        // opened again before the main thread's step runs.
        Serve({ Script::OnAccept({ Step::Send({ 12, "first" }) }).OnConnection(1),
                Script::OnAccept({ Step::Send({ 13, "second" }) }).OnConnection(2) });
        ASSERT_TRUE(Connected());
        ::Thread::Sleep(0.2);
        client->Close(false);
        // The new connection opens with no dispatch in between, so the old message may still be
        // waiting. The client has to tell the two connections apart, not just check that it is
        // connected.
        ASSERT_TRUE(Connected());
        ASSERT_TRUE(Received(13));
        EXPECT_EQ(inbox->Count(12), 0);
        // Only message 13 was handed over. A total of 1 also rules out any other leftover.
        EXPECT_EQ(inbox->ids->get_Count(), 1);
    }

    // One kind of broken input. bytes is a function so that the data is built only when its case
    // runs, and text chooses the framing of both sides.
    struct ReceiveError
    {
        const char* name;
        std::vector<uint8_t> (*bytes)();
        bool text;
    };

    // Builds a 16-byte binary frame header: version in byte 0, compressed flag in byte 1, length
    // in bytes 3 to 6 and sequence in bytes 7 to 10, both with the high byte first. The other
    // bytes stay zero. A length of 16 MiB + 1 is written as 01 00 00 01.
    std::vector<uint8_t> Header(uint8_t version, uint8_t compressed, uint32_t length, uint32_t sequence)
    {
        std::vector<uint8_t> h(16, 0);
        h[0] = version;
        h[1] = compressed;
        for (int i = 0; i < 4; ++i)
        {
            h[3 + i] = (uint8_t)(length >> (24 - 8 * i));
            h[7 + i] = (uint8_t)(sequence >> (24 - 8 * i));
        }
        return h;
    }
    // Appends the payload without touching the length in the header, so the caller must pass a
    // matching length, such as 4 for "AAAA".
    std::vector<uint8_t> WithPayload(std::vector<uint8_t> header, const std::string& payload)
    {
        header.insert(header.end(), payload.begin(), payload.end());
        return header;
    }

    // Each case breaks one rule and keeps the rest as correct as it can, so that the failure comes
    // from that rule. Cases without a payload, such as OverTheCap, must be refused from the header
    // alone.
    const ReceiveError kReceiveErrors[] = {
        { "Version2", [] { return WithPayload(Header(2, 0, 4, 0), "AAAA"); }, false },
        { "LengthZero", [] { return Header(1, 0, 0, 0); }, false },
        { "NegativeSequence", [] { return WithPayload(Header(1, 0, 4, 0x80000000u), "AAAA"); }, false },
        { "OverTheCap", [] { return Header(1, 0, 16 * 1024 * 1024 + 1, 0); }, false },
        { "BadBase64", [] { return WithPayload(Header(1, 0, 4, 0), "!!!!"); }, false },
        { "NonHexLength", [] {
              // The Base64 and the outer length are correct here, so decoding succeeds and the
              // failure comes from the z characters where a hexadecimal length belongs.
              const std::string wire = loopback::Base64("zzzzzzzz00000000{}");
              return WithPayload(Header(1, 0, (uint32_t)wire.size(), 0), wire);
          }, false },
        { "LengthPastTheEnd", [] {
              // The inner length is valid hexadecimal, but ffff means 65535 while only the two
              // characters {} follow.
              const std::string wire = loopback::Base64("0000ffff00000000{}");
              return WithPayload(Header(1, 0, (uint32_t)wire.size(), 0), wire);
          }, false },
        { "BadHeaderJson", [] {
              // The inner length 3 matches {x} exactly, so the text is cut correctly and only
              // parsing the JSON can fail.
              const std::string wire = loopback::Base64("0000000300000000{x}");
              return WithPayload(Header(1, 0, (uint32_t)wire.size(), 0), wire);
          }, false },
        { "ZeroBomb", [] {
              // Past the test's inflate cap (below): the default cap costs minutes under the thread sanitizer.
              std::vector<uint8_t> packed = loopback::Gzip(std::string(4u << 20, '\0'));
              // The header carries the small packed size, so the length check passes. Only
              // inflating shows the 4 MiB of zeros, which exceeds the 1 MiB cap set by the test.
              std::vector<uint8_t> frame = Header(1, 1, (uint32_t)packed.size(), 0);
              frame.insert(frame.end(), packed.begin(), packed.end());
              return frame;
          }, false },
        { "TextBadBase64", [] {
              // The terminator is present, so the line is cut correctly and then fails to decode.
              const std::string text = "@@@@\r\n";
              return std::vector<uint8_t>(text.begin(), text.end());
          }, true },
        { "TextWithoutTerminator", [] { return std::vector<uint8_t>(4096, 'A'); }, true },
    };

    class ReceiveErrorTest : public ConnectionTest, public ::testing::WithParamInterface<ReceiveError> {};
    TEST_P(ReceiveErrorTest, ClosesAsLostAndMovesToTheNextServerOnTheMainThread)
    {
        // These limits are shared settings, so the old values are kept and put back at the end for
        // the tests that follow.
        const int32_t savedText = WireSettings::get_MaxTextFrameBytes();
        const int32_t savedInflated = WireSettings::get_MaxInflatedBytes();
        // A limit of 1000 lies below the 4096 bytes of TextWithoutTerminator, so that input fails
        // by its size and not by waiting for an end that never comes.
        WireSettings::set_MaxTextFrameBytes(1000);
        WireSettings::set_MaxInflatedBytes(1 << 20);
        Serve({ Script::OnAccept({ Step::Raw(GetParam().bytes()) }) }, GetParam().text);
        GameLogCapture log;
        ASSERT_TRUE(Connected());
        Ref<RequestApi> api = RequestApi::get_Instance();
        ASSERT_TRUE(Pump([] { return !client->get_IsConnected(); }, 60000));  // a bomb inflates for a while
        // The index moves from the first entry to the second, and currentServer is cleared.
        EXPECT_EQ(api->serverIndex, 1);  // NextServer ran
        EXPECT_EQ(api->currentServer.Get(), nullptr);
        EXPECT_TRUE(client->ConnectionLost);
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateLost);
        EXPECT_TRUE(log.Contains("Receive from the game server failed")) << GetParam().name;
        // The event may come a little later than the closed state, so it is awaited separately.
        ASSERT_TRUE(Pump([] { return inbox->disconnects == 1; }));
        WireSettings::set_MaxTextFrameBytes(savedText);
        WireSettings::set_MaxInflatedBytes(savedInflated);
    }
    INSTANTIATE_TEST_SUITE_P(Errors, ReceiveErrorTest, ::testing::ValuesIn(kReceiveErrors),
                             [](const ::testing::TestParamInfo<ReceiveError>& info) { return std::string(info.param.name); });

    // A server that sends far faster than the client handles (10 000 frames a second, nothing
    // dispatched meanwhile): the waiting messages are bounded by count or by bytes, and past
    // the bound the connection closes as lost with one line saying why.
    struct FloodCase
    {
        // The name labels the test, bodyBytes sets the padding in each message, and writes times
        // framesPerWrite gives the total number of messages.
        const char* name;
        size_t bodyBytes;
        int writes;
        int framesPerWrite;
    };

    class FloodTest : public ConnectionTest, public ::testing::WithParamInterface<FloodCase> {};
    TEST_P(FloodTest, AServerThatSendsFasterThanTheClientHandlesIsClosedAsLost)
    {
        const FloodCase& c = GetParam();
        std::vector<FrameSpec> burst;
        // The wrapper adds 10 characters to the padding, so the bodies are 18 bytes for a padding
        // of 8 and 4106 bytes for 4096.
        for (int i = 0; i < c.framesPerWrite; ++i)
            burst.push_back({ 900, "{\"Pad\":\"" + std::string(c.bodyBytes, 'p') + "\"}" });
        std::vector<Step> steps;
        for (int i = 0; i < c.writes; ++i)
        {
            steps.push_back(Step::SendAll(burst));
            // The pause in milliseconds holds the rate at 10000 frames a second: 1000 frames give
            // 100 ms, and 500 frames give 50 ms.
            steps.push_back(Step::Pause(1000 * c.framesPerWrite / 10000));
        }
        Serve({ Script::OnAccept(steps) });
        GameLogCapture log;
        ASSERT_TRUE(Connected());
        // The main thread's actions run, but no message is handed over.
        const int64_t end = NowMs() + 60000;
        while (client->get_IsConnected() && NowMs() < end)
        {
            // DrainRoot and not Pump, because Pump would call DispatchReceived and empty the queue
            // that has to overflow.
            DrainRoot();
            ::Thread::Sleep(0.005);
        }
        ASSERT_FALSE(client->get_IsConnected()) << "the queue grew without a bound";
        EXPECT_TRUE(client->ConnectionLost);
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateLost);
        EXPECT_TRUE(log.Contains("The game server sends faster than the client handles its messages")) << c.name;
        ASSERT_TRUE(Pump([] { return inbox->disconnects == 1; }));
        // The Pump just above did call DispatchReceived, so a count of 0 proves that the waiting
        // messages were dropped and not merely left unread.
        EXPECT_EQ(inbox->ids->get_Count(), 0) << "what waited is dropped with the connection";
    }
    // The first case sends many messages with little data, 20 x 1000 = 20000. The second sends
    // fewer, 10 x 500 = 5000, but about 20 MB in all, so that both kinds of bound are tried.
    INSTANTIATE_TEST_SUITE_P(Floods, FloodTest,
                             ::testing::Values(FloodCase{ "TwentyThousandSmallFrames", 8, 20, 1000 },
                                               FloodCase{ "FiveThousandFourKilobyteFrames", 4096, 10, 500 }),
                             [](const ::testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.name); });

    TEST_F(ConnectionTest, MessagesHandedOverFreeTheirRoomInTheQueue)
    {
        // More than the bound in all, never more than a few hundred waiting at once.
        std::vector<FrameSpec> burst;
        for (int i = 0; i < 300; ++i)
            burst.push_back({ 901, "{}" });
        std::vector<Step> steps;
        // The division rounds down, and the five extra writes more than make up for it. With a
        // bound of 1000, for example, 3 + 5 = 8 writes send 2400 messages.
        const int kWrites = SocketClient::kMaxQueuedMessages / 300 + 5;
        for (int i = 0; i < kWrites; ++i)
        {
            steps.push_back(Step::SendAll(burst));
            steps.push_back(Step::Pause(100));
        }
        Serve({ Script::OnAccept(steps) });
        ASSERT_TRUE(Connected());
        // A pass can hand over up to 200 x 3 = 600 messages, twice what one write brings, so the
        // queue drains faster than it fills. The condition also ends on a lost link, so a failure
        // shows at once instead of after a minute.
        ASSERT_TRUE(Pump([&] {
            for (int i = 0; i < 200; ++i)
                client->DispatchReceived();
            return inbox->Count(901) == kWrites * 300 || !client->get_IsConnected();
        }, 60000));
        EXPECT_TRUE(client->get_IsConnected());
        EXPECT_FALSE(client->ConnectionLost);
    }

    TEST_F(ConnectionTest, AResetOutsideTheRoomScreensClosesWithoutLostAndSignsInAgain)
    {
        std::vector<Script> scripts = loopback::SessionStartScripts();
        // Only the first connection is reset: a reset of the second would move the server on again.
        scripts.push_back(Script::OnMessage(wire::kSessionStartId, { Step::Pause(20), Step::Reset() }).OnConnection(1));
        Serve(scripts);
        // Scene 2 is outside the room screens, so a reset leads to a reconnect here. The next test
        // uses scene 5, where the same reset closes the connection as lost.
        RequestApi::get_Instance()->sceneIndex = 2;
        ASSERT_TRUE(Connected());
        const int32_t firstServer = 41;  // the id of servers[0]
        // The reply that runs the pending callback can arrive while the server thread has yet
        // to count the accept, so the callback is looked at when the new connection shows.
        bool reconnected = false;
        bool pendingAtConnect = false;
        // Runs in each pass of Pump and notes the first moment when the link is up again. Asking
        // for a disconnect first keeps the original connection from being taken for the new one.
        auto watchReconnect = [&] {
            if (!reconnected && inbox->disconnects >= 1 && client->get_IsConnected())
            {
                reconnected = true;
                pendingAtConnect = client->PendingCallback.Get() != nullptr;
                EXPECT_FALSE(client->ReconnectRequested);
            }
        };
        ASSERT_TRUE(Pump([&] { watchReconnect(); return inbox->disconnects == 1; }));
        EXPECT_FALSE(client->ConnectionLost);
        EXPECT_FALSE(inbox->restartedBeforeDisconnect);  // the restart waits behind Disconnected
        ASSERT_TRUE(Pump([&] { watchReconnect(); return reconnected; }));
        // The callback must still wait at this point: it belongs to the session reply and not to
        // the connect itself.
        EXPECT_TRUE(pendingAtConnect);  // not run at connect
        ASSERT_TRUE(Pump([&] { return server->Accepted() == 2; }));
        // The count covers the whole test, so two means one start reply from each connection.
        ASSERT_TRUE(Received(wire::kSessionStartId, 2));
        EXPECT_EQ(client->PendingCallback.Get(), nullptr);  // run by the reply of type 1
        // The list gives the next server the next id, so 41 + 1 shows a move by exactly one entry.
        EXPECT_EQ(RequestApi::get_Instance()->currentServer->id, firstServer + 1);  // NextServer moved on
    }

    TEST_F(ConnectionTest, AResetOnARoomScreenClosesAsLost)
    {
        Serve({ Script::OnAccept({ Step::Pause(20), Step::Reset() }) });
        RequestApi::get_Instance()->sceneIndex = 5;
        ASSERT_TRUE(Connected());
        ASSERT_TRUE(Pump([] { return inbox->disconnects == 1; }));
        EXPECT_TRUE(client->ConnectionLost);
        ::Thread::Sleep(0.1);
        // The wait and the drain give a reconnect the chance to happen, so that an accept count
        // still at 1 means something.
        DrainRoot();
        EXPECT_EQ(server->Accepted(), 1);  // nobody signs in again
    }

    // [SECTION] Connect failures and closing
    TEST_F(ConnectionTest, ARefusedConnectMovesToTheNextServerAndShowsANotice)
    {
        int port;
        {
            // The server lives only inside this block. Once it is destroyed nobody listens on its
            // port, and a connect there is refused at once.
            LoopbackGameServer gone;
            ASSERT_TRUE(gone.Start());
            port = gone.Port();
        }
        UseServers(port, 3);
        GameLogCapture log;
        client->Connect();
        EXPECT_FALSE(client->get_IsConnected());
        // With three entries the move goes to index 1, so one failed attempt advances by one entry
        // and does not run through the list.
        EXPECT_EQ(RequestApi::get_Instance()->serverIndex, 1);
        EXPECT_EQ(NoticeService::get_ShownTexts()->get_Count(), 1);
        EXPECT_TRUE(log.Contains("Could not connect to the game server"));
        EXPECT_FALSE(client->Close(false));  // no socket was kept
        DrainRoot();
        // There never was a connection, so no Disconnected event is due; the user hears of the
        // failure through the notice.
        EXPECT_EQ(inbox->disconnects, 0);
    }

    TEST_F(ConnectionTest, AFullAcceptQueueFailsAfterTheTimeOut)
    {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is left at 0, so the system picks a free one, and getsockname below reads back
        // which it was.
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        // The smallest backlog, and nothing ever calls accept, so a few connections are enough to
        // fill the queue.
        listen(listener, 0);
        socklen_t length = sizeof(a);
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
        int fill[4];
        for (int& fd : fill)
        {
            // These sockets do not block, because some of the connects cannot finish and would
            // otherwise hold up the test.
            fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        }
        ::Thread::Sleep(0.05);
        UseServers(ntohs(a.sin_port), 2);
        const int32_t saved = WireSettings::get_ConnectTimeoutMilliseconds();
        WireSettings::set_ConnectTimeoutMilliseconds(200);
        const int64_t start = NowMs();
        client->Connect();
        // The limit is 200 ms; 195 leaves a little room for timer and rounding differences. The
        // lower bound proves that the client waited and was not refused at once.
        EXPECT_GE(NowMs() - start, 195);
        EXPECT_FALSE(client->get_IsConnected());
        EXPECT_EQ(RequestApi::get_Instance()->serverIndex, 1);
        WireSettings::set_ConnectTimeoutMilliseconds(saved);
        for (int fd : fill)
            close(fd);
        close(listener);
    }

    TEST_F(ConnectionTest, ClosingTwiceRaisesOneEvent)
    {
        Serve({});
        ASSERT_TRUE(Connected());
        // The first call closes the socket and returns true. The second finds none and returns
        // false, so only one event is queued.
        EXPECT_TRUE(client->Close(false));
        EXPECT_FALSE(client->Close(false));
        EXPECT_FALSE(client->ConnectionLost);
        DrainRoot();
        EXPECT_EQ(inbox->disconnects, 1);
        // A deliberate close leaves the state at none, which tells it apart from a lost
        // connection.
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateNone);
    }

    TEST_F(ConnectionTest, NeitherTheSaltNorTheSessionNorFramesAreLogged)
    {
        Serve(loopback::SessionStartScripts());
        // The capture starts before the connect so that the lines written while connecting and
        // signing in are checked too.
        GameLogCapture log;
        ASSERT_TRUE(Connected());
        ASSERT_TRUE(Received(wire::kSessionStartId));
        client->SendText(New<MsgHead>(77), Str("{\"secret\":1}"));
        // The two frames are the session start sent by the inbox and the text sent just above.
        ASSERT_TRUE(server->WaitForFrames(2, kWaitMs));
        client->Close(true);
        DrainRoot();
        for (const std::string& m : log.Messages())
        {
            EXPECT_EQ(m.find(kSession), std::string::npos) << m;
            EXPECT_EQ(m.find(wire::kDefaultSalt), std::string::npos) << m;
            EXPECT_EQ(m.find("secret"), std::string::npos) << m;
            // MsgId is a name from the message header, so finding it would mean that a header had
            // been written to the log.
            EXPECT_EQ(m.find("MsgId"), std::string::npos) << m;
        }
        // Without this check the loop above would also pass on an empty log and prove nothing.
        EXPECT_FALSE(log.Messages().empty());
    }

    // [SECTION] Records end to end
    TEST_F(ConnectionTest, ARoomTheServerBuildsReadsFieldForField)
    {
        loopback::RoomSample room;
        room.roomKey = "key-9";
        room.roomNumber = "246810";
        room.state = 2;
        room.ownerId = 8801;
        room.totalRounds = 8;
        room.optionText = "1011";
        // The middle member has id 0 and stands for an empty seat. It arrives as a null entry, so
        // the array keeps its length of 3 while CountMembers gives 2.
        room.members = { { 8801, "Ann" }, { 0, "" }, { 8803, "Cy" } };
        room.roundScores = { { 5, -5, 0 }, { -2, 1, 1 } };
        room.voteOpen = true;
        room.startTime = "2024-03-01T12:00:00.0000000Z";
        Serve({ Script::OnAccept({ Step::Send({ 125016, loopback::RoomInfoBody(room) }) }) });
        ASSERT_TRUE(Connected());
        ASSERT_TRUE(Received(125016));
        // The script sends a single message, so its body is at index 0.
        Ref<RoomInfo> got = PackUtil::FromJson<RoomInfo>(Str(Body(0).c_str()));
        ASSERT_NE(got.Get(), nullptr);
        EXPECT_EQ(Utf8(got->RoomKey), room.roomKey);
        EXPECT_EQ(Utf8(got->RoomNumber), room.roomNumber);
        EXPECT_EQ(got->State, room.state);
        EXPECT_EQ(got->OwnerId, room.ownerId);
        ASSERT_NE(got->Rules.Get(), nullptr);
        EXPECT_EQ(got->Rules->TotalRounds, room.totalRounds);
        EXPECT_EQ(Utf8(got->Rules->OptionText), room.optionText);
        ASSERT_EQ(got->Members->get_Length(), 3);
        EXPECT_EQ(got->Members->at(1).Get(), nullptr);
        EXPECT_EQ(got->Members->at(2)->UserId, 8803);
        EXPECT_EQ(Utf8(got->Members->at(0)->Name), "Ann");
        EXPECT_EQ(got->CountMembers(), 2);
        EXPECT_TRUE(got->VoteOpen);
        ASSERT_EQ(got->Rounds->get_Count(), 2);
        // Round numbers start at 1, so the entry at index 1 is round 2, whose first score is -2.
        EXPECT_EQ(got->Rounds->get_Item(1)->RoundNumber, 2);
        EXPECT_EQ(got->Rounds->get_Item(1)->Scores->at(0), -2);
        EXPECT_EQ(got->StartTime, System::DateTime(2024, 3, 1, 12, 0, 0, System::DateTimeKind::Utc));
        // DateTime equality compares the time only and ignores the kind, so the kind needs its own
        // check.
        EXPECT_EQ(got->StartTime.get_Kind(), System::DateTimeKind::Utc);
    }

    TEST_F(ConnectionTest, TheServerReadsTheRoomEntryRequestTheClientSends)
    {
        Serve({});
        ASSERT_TRUE(Connected());
        Ref<ReqG5013> enter = New<ReqG5013>();
        enter->Text1 = Str("135790");
        // An empty text must arrive as an empty text, which the check of second below confirms.
        enter->Text2 = Str("");
        enter->LocationInfo = New<LocationInfo>();
        enter->LocationInfo->Kind = 2;
        client->SendMessage(New<MsgHead>(465013), enter);
        ASSERT_TRUE(server->WaitForFrames(1, kWaitMs));
        loopback::EnterRoomRequest request;
        // The server's own reader parses the body, so this fails when the field names of the two
        // sides no longer agree.
        ASSERT_TRUE(loopback::ReadEnterRoom(server->Frames()[0].body, &request));
        EXPECT_EQ(request.roomNumber, "135790");
        EXPECT_EQ(request.second, "");
        EXPECT_TRUE(request.hasLocation);
        EXPECT_EQ(request.locationKind, 2);
    }
}

}  // namespace socket_client_tests
