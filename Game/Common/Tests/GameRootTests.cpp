// The root: its start-up, the main-thread action queue, screen loading, the start-up
// tables, the connection state code with its delayed message box, the tick and the delayed
// message.
#include "Game/Tests/GameTestSupport.h"

#include <thread>

#include "Game/Common/AppMain.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/RootReset.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/Tests/Support/TestHost.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/PanelBase.h"
#include "Game/Common/ScreenLoader.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace game_root_tests
{

using namespace game_test;
using game::GameRoot;

namespace root_test
{
    // What the queued actions did, in order.
    class Journal final : public System::Object
    {
        QUORAX_CLASS(Journal, "", "Journal", System::Object)

    public:
        Journal() { entries = New<System::Collections::Generic::List<int32_t>>(); }
        // Only appended to by the queued actions. Those run inside Update on the test's thread, so
        // the list needs no lock even when other threads do the queueing.
        Ref<System::Collections::Generic::List<int32_t>> entries;
    };

    // Notes the delayed message it receives.
    class NoteReceiver final : public game::MessageReceiver
    {
        QUORAX_CLASS(NoteReceiver, "", "RootNoteReceiver", game::MessageReceiver)

    public:
        NoteReceiver() {}
        // Overwritten by each message, so a test can tell from the old value that a later message
        // did not arrive.
        void OnMessage(Ref<System::Object> argument) override { received = As<System::String>(argument); }
        Ref<System::String> received;
    };
}

QUORAX_REGISTER(root_test::NoteReceiver, "GameTests.dll")
{
    QUORAX_FIELD(received);
    QUORAX_CONSTRUCTOR();
}

namespace
{
    using root_test::Journal;
    using Action = System::Action<>;

    class GameRootTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            root = AddScript<GameRoot>("Root");
            journal = New<Journal>();
        }
        // Builds an action without running it. The journal is copied into a local first because a
        // lambda cannot capture a static member; the action then holds its own reference to this
        // test's journal.
        Ref<Action> Note(int32_t value)
        {
            Ref<Journal> j = journal;
            return Action::Create([j, value] { j->entries->Add(value); });
        }
        // Copies the list into a vector so that a whole order can be compared in one expectation.
        std::vector<int32_t> Entries()
        {
            std::vector<int32_t> out;
            for (int32_t i = 0; i < journal->entries->get_Count(); ++i)
                out.push_back(journal->entries->get_Item(i));
            return out;
        }
        static inline Ref<GameRoot> root;  // static storage: the collector sees them
        static inline Ref<Journal> journal;
    };

    TEST_F(GameRootTest, TheFirstRootThatWakesStaysTheInstance)
    {
        // The instance is static, so a test that ran earlier in the process may have set it
        // already. Both outcomes are accepted: with none, this root takes the place; otherwise the
        // earlier one stays. In either case the second root below must not replace it.
        Ref<GameRoot> first = GameRoot::get_Instance();
        root->Awake();
        if (first.Get() == nullptr)
            EXPECT_EQ(GameRoot::get_Instance().Get(), root.Get());
        else
            EXPECT_EQ(GameRoot::get_Instance().Get(), first.Get());
        Ref<GameRoot> second = AddScript<GameRoot>("Second root");
        second->Awake();
        EXPECT_NE(GameRoot::get_Instance().Get(), second.Get());
    }

    TEST_F(GameRootTest, ActionsQueuedFromAnotherThreadRunInOrderInTheNextUpdate)
    {
        Ref<GameRoot> r = root;
        Ref<Action> a = Note(1), b = Note(2);
        RunAttached([&] {
            r->RunOnMainThread(a);
            r->RunOnMainThread(b);
        });
        // Both actions are queued by now, yet neither has run: queueing does not invoke anything
        // on the calling thread.
        EXPECT_TRUE(Entries().empty());
        root->Update();
        EXPECT_EQ(Entries(), (std::vector<int32_t>{ 1, 2 }));
        root->Update();
        EXPECT_EQ(Entries().size(), 2u);  // each runs once
    }

    TEST_F(GameRootTest, AnActionQueuedByAnActionWaitsForTheNextFrame)
    {
        Ref<GameRoot> r = root;
        Ref<Action> later = Note(2);
        Ref<Action> first = Note(1);
        // Update runs only what was waiting when it began, so an action that queues another cannot
        // keep one frame busy for ever. The inner call also shows that an action may queue while
        // Update is running it, without blocking on the queue.
        root->RunOnMainThread(Action::Create([r, first, later] {
            first->Invoke();
            r->RunOnMainThread(later);
        }));
        root->Update();
        EXPECT_EQ(Entries(), (std::vector<int32_t>{ 1 }));
        root->Update();
        EXPECT_EQ(Entries(), (std::vector<int32_t>{ 1, 2 }));
    }

    TEST_F(GameRootTest, AnActionThatThrowsEndsTheUpdateAndTheRestRunNextFrame)
    {
        root->RunOnMainThread(Note(1));
        root->RunOnMainThread(Action::Create([] { ThrowInvalidOperation("failed action"); }));
        root->RunOnMainThread(Note(3));
        // The exception leaves Update, so action 3 is not reached in this frame. The next Update
        // adds 3 and raises nothing, which means the failed action is gone from the queue and the
        // unreached one is still in it.
        EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { root->Update(); }));
        EXPECT_EQ(Entries(), (std::vector<int32_t>{ 1 }));
        root->Update();
        EXPECT_EQ(Entries(), (std::vector<int32_t>{ 1, 3 }));
        // A null action is refused when it is queued, where the caller can be seen, and not later
        // in Update.
        EXPECT_TRUE(Raises<System::ArgumentNullException>([&] { root->RunOnMainThread(nullptr); }));
    }

    TEST_F(GameRootTest, QueueingWhileActionsRunLosesNothing)
    {
        constexpr int32_t kCount = 2000;
        Ref<GameRoot> r = root;
        Ref<Journal> j = journal;
        std::thread producer([&] {
            // The thread creates managed actions of its own, so it stays attached from before the
            // first one until after the last.
            QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
            for (int32_t i = 0; i < kCount; ++i)
                r->RunOnMainThread(Action::Create([j, i] { j->entries->Add(i); }));
            ScrubStack();
            QuoraxThreadDetach(attached);
        });
        // The actions run in this loop while the producer is still adding, so queueing and
        // draining overlap. The count is read on the thread that runs the actions. The loop ends
        // only when all 2000 have run.
        while (journal->entries->get_Count() < kCount)
            root->Update();
        producer.join();
        // One more update after the producer has ended: an action left in the queue or run twice
        // would make the journal longer than kCount and fail the size check.
        root->Update();
        std::vector<int32_t> entries = Entries();
        ASSERT_EQ(entries.size(), (size_t)kCount);
        // With a single producer the order is fixed completely, so entry i must be i.
        for (int32_t i = 0; i < kCount; ++i)
            EXPECT_EQ(entries[i], i);
    }

    TEST_F(GameRootTest, EightProducersActionsRunOnceEachInTheirThreadsOrder)
    {
        constexpr int32_t kThreads = 8, kEach = 10000;
        Ref<GameRoot> r = root;
        Ref<Journal> j = journal;
        std::vector<std::thread> producers;
        // t is captured by value because the loop changes it while the threads run. The other
        // captures are references to locals that outlive the threads, which are joined below.
        for (int32_t t = 0; t < kThreads; ++t)
            producers.emplace_back([&, t] {
                QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
                for (int32_t i = 0; i < kEach; ++i)
                {
                    // Packs thread and index into one number that can be taken apart again: thread
                    // 3 at index 4567 gives 34567, and 34567 / 10000 is 3 with remainder 4567.
                    // Indices stay below kEach, so no two actions share a value.
                    const int32_t value = t * kEach + i;
                    r->RunOnMainThread(Action::Create([j, value] { j->entries->Add(value); }));
                }
                ScrubStack();
                QuoraxThreadDetach(attached);
            });
        while (journal->entries->get_Count() < kThreads * kEach)
            root->Update();
        for (std::thread& p : producers)
            p.join();
        root->Update();
        std::vector<int32_t> entries = Entries();
        ASSERT_EQ(entries.size(), (size_t)(kThreads * kEach));
        // next[t] is the index expected next from thread t. How the threads interleave is left
        // open; only the order within each one is checked.
        std::vector<int32_t> next(kThreads, 0);
        for (int32_t value : entries)
        {
            const int32_t t = value / kEach;
            // A repeated action shows as an index below the expected one, a skipped one as an
            // index above it. Together with the size check this proves that each of the 80000 ran
            // once.
            ASSERT_EQ(value % kEach, next[t]) << "thread " << t;
            ++next[t];
        }
    }

    TEST_F(GameRootTest, TheStateCodeLostReplacesAnyAndEndedOnlyNothing)
    {
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateNone);
        // The numbers of the codes give no ranking: lost is 2 and ended is 3, yet lost replaces
        // ended and ended does not replace lost. Ended is taken only while the code is still none.
        root->MarkConnectionEnded();
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateEnded);
        root->MarkConnectionLost();
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateLost);
        root->MarkConnectionEnded();
        EXPECT_EQ(root->get_ConnectionState(), GameRoot::kStateLost);
    }

    // [SECTION] Start-up, screen loading, tables, state, tick, delayed message
    using fake_engine::Recorder;
    // The recorder is asked for calls by these full signatures, parameter types included, so they
    // have to match the engine's spelling exactly.
    constexpr const char* kInvoke = "MorvaEngine.ManagedBehaviour::Invoke(System.String,System.Single)";
    constexpr const char* kInvokeRepeating = "MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)";
    constexpr const char* kKeep = "MorvaEngine.Object::DontDestroyOnLoad(MorvaEngine.Object)";

    class GameRootServicesTest : public GameRootTest
    {
    protected:
        void SetUp() override
        {
            GameRootTest::SetUp();
            // The lines are static because the sink's lambda captures nothing. They outlive the
            // test, so each one starts by clearing them.
            s_Lines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) { s_Lines.push_back({ level, Utf8(text) }); });
        }
        void TearDown() override
        {
            // These are statics of the game's classes and would carry over into the next test: a
            // sink still writing to s_Lines, a loader from this scene, and subscribers that may
            // refer to a finished test's locals.
            game::LevelLog::sink = nullptr;
            GameRoot::screenLoader = nullptr;
            GameRoot::Tick.Clear();
            GameRootTest::TearDown();
        }
        static inline std::vector<std::pair<int32_t, std::string>> s_Lines;
        GameLogCapture m_Log;
    };

    TEST_F(GameRootServicesTest, TheFirstRootTakesTheUiRootAndStartsTheTickALaterOneOnlyRunsAndLoads)
    {
        // Drops the instance an earlier test may have left, so that this Awake takes the path of a
        // first root.
        ForgetRootInstance();
        Ref<MorvaEngine::GameObject> ui = Engine().CreateGameObject("UI root");
        Ref<MorvaEngine::Canvas> layer = Cast<MorvaEngine::Canvas>(Engine().AddComponent(ui, ClassOf<MorvaEngine::Canvas>()));
        Ref<game::ScreenLoader> loader = AddScript<game::ScreenLoader>("Loader");
        root->uiRoot = ui;
        root->screenLoaderRef = loader;
        EXPECT_EQ(root->registryMode, 1);
        root->Awake();
        EXPECT_EQ(GameRoot::get_Instance().Get(), root.Get());
        EXPECT_EQ(game::BaseFun::coroutineRunner.Get(), root.Get());
        EXPECT_EQ(GameRoot::screenLoader.Get(), loader.Get());
        EXPECT_EQ(game::PanelRegistry::UiRoot.Get(), ui.Get());
        // Only uiRoot was set on the root, so the layer must have been found through the Canvas on
        // that object.
        EXPECT_EQ(game::PanelRegistry::rootLayer.Get(), layer.Get());
        EXPECT_EQ(game::PanelRegistry::RootMode, 1);
        EXPECT_EQ(Recorder().Count(kKeep), 1u);
        ASSERT_EQ(Recorder().Count(kInvokeRepeating), 1u);
        // The tick starts after 5 seconds and then repeats every second. The method is passed by
        // name, so renaming RaiseTick means changing the string as well.
        EXPECT_EQ(Recorder().Last(kInvokeRepeating)->args, "<GameRoot>, \"RaiseTick\", 5, 1");

        // A second root: runner and screen-loader source (not a loader: none), nothing more.
        Ref<GameRoot> second = AddScript<GameRoot>("Second root");
        // A Canvas is no ScreenLoader, so the second Awake stores null over the first root's
        // loader and does not keep the old one.
        second->screenLoaderRef = layer;
        // Any value other than the root's own 1 would do: if the second Awake wrote its mode, the
        // 10 checked below would be gone.
        game::PanelRegistry::RootMode = 10;
        second->Awake();
        EXPECT_EQ(GameRoot::get_Instance().Get(), root.Get());
        EXPECT_EQ(game::BaseFun::coroutineRunner.Get(), second.Get());
        EXPECT_EQ(GameRoot::screenLoader.Get(), nullptr);
        EXPECT_EQ(game::PanelRegistry::RootMode, 10);
        EXPECT_EQ(Recorder().Count(kKeep), 1u);
        EXPECT_EQ(Recorder().Count(kInvokeRepeating), 1u);
        // The fixture's TearDown does not reset these statics, so the test does it itself;
        // otherwise they would still point at this test's objects.
        game::BaseFun::coroutineRunner = nullptr;
        game::PanelRegistry::RootMode = 10;
        game::PanelRegistry::UiRoot = nullptr;
        game::PanelRegistry::rootLayer = nullptr;
    }

    TEST_F(GameRootServicesTest, LoadSceneFillsTheLoaderAndWithoutOneLogsAnError)
    {
        GameRoot::screenLoader = nullptr;
        GameRoot::LoadScene(QUORAX_STR("Hall"), 1, nullptr);
        // Without a loader the call must end with one line of level 2 and open no panel, and must
        // not fail on the missing object.
        ASSERT_EQ(s_Lines.size(), 1u);
        EXPECT_EQ(s_Lines[0].first, 2);
        EXPECT_TRUE(RequestedPanels().empty());

        Ref<game::ScreenLoader> loader = AddScript<game::ScreenLoader>("Loader");
        GameRoot::screenLoader = loader;
        // An empty follow-up name is replaced by the screen's own name, so the loader gets Hall
        // twice. The later call passes a name of its own, and that one is kept in place of Room.
        GameRoot::LoadScene(QUORAX_STR("Hall"), 2, QUORAX_STR(""));
        EXPECT_EQ(Utf8(loader->screenName), "Hall");
        EXPECT_EQ(loader->mode, 2);
        EXPECT_EQ(Utf8(loader->followUpName), "Hall");
        GameRoot::LoadScene(QUORAX_STR("Room"), -1, QUORAX_STR("Hall"));
        EXPECT_EQ(Utf8(loader->followUpName), "Hall");
        // A negative mode opens nothing.
        EXPECT_EQ(RequestedPanels(), (std::vector<std::string>{ "Hall" }));
    }

    TEST_F(GameRootServicesTest, ASwitchClosesTheTopScreenUnlessItIsTheLoadsFollowUp)
    {
        Ref<game::ScreenLoader> loader = AddScript<game::ScreenLoader>("Loader");
        GameRoot::screenLoader = loader;
        // The top screen is static and not reset by the fixture, so the test clears it here and
        // again at its end.
        GameRoot::topScreen = nullptr;
        GameRoot::LoadScene(QUORAX_STR("Clubs"), 0, nullptr);
        EXPECT_EQ(Utf8(GameRoot::topScreen), "Clubs");
        // A loading scene waiting for the top screen comes over it: both stay.
        GameRoot::LoadScene(QUORAX_STR("ClubLoading"), 0, QUORAX_STR("Clubs"));
        EXPECT_EQ(RequestedPanels(), (std::vector<std::string>{ "Clubs", "ClubLoading" }));
        EXPECT_EQ(Utf8(GameRoot::topScreen), "Clubs");
        EXPECT_EQ(Utf8(loader->followUpName), "Clubs");
        // A loading scene with another follow-up switches as any scene does.
        GameRoot::LoadScene(QUORAX_STR("HallLoading"), 0, QUORAX_STR("Hall"));
        EXPECT_EQ(RequestedPanels(), (std::vector<std::string>{ "ClubLoading", "HallLoading" }));
        EXPECT_EQ(Utf8(GameRoot::topScreen), "HallLoading");
        GameRoot::topScreen = nullptr;
    }

    TEST_F(GameRootServicesTest, TheStartupTablesLoadForcedInOrderAndTheVersionLineIsLogged)
    {
        using namespace data_table_builder;
        TestHost host;
        // Builds a table of one row and three columns: the key, a filler text and the value. The
        // code gives the type of the value column, so it has to match the kind of cell passed in.
        auto table = [](const char* key, Cell value, int32_t code) {
            DataTable t;
            t.columns = { { data_table::kText, true }, { data_table::kText }, { code } };
            t.rows = { { std::string(key), std::string("-"), value } };
            return BuildDataTable(t);
        };
        host.Put(DataTablePath(GameRoot::kTableFolder, 181), table(GameRoot::kFirstScreenName, std::string("1.2.3"), data_table::kText));
        host.Put(DataTablePath(GameRoot::kTableFolder, 185), table(GameRoot::kVersionRowKey, int64_t(77), data_table::kInt32));
        host.Put(DataTablePath(GameRoot::kTableFolder, 184), table("x", int64_t(1), data_table::kInt32));
        // The logged line takes its version from table 181 and its build number from table 185.
        // Table 184 adds nothing to the line but counts as the third load.
        GameRoot::LoadStartupTables();
        const int loads = host.Calls();
        EXPECT_EQ(loads, 3);
        ASSERT_FALSE(s_Lines.empty());
        // Only the last line is compared, since loading may log others before it.
        EXPECT_EQ(s_Lines.back(), (std::pair<int32_t, std::string>{ 0, "Version 1.2.3 build 77" }));
        // Forced: loaded again though loaded.
        host.Put(DataTablePath(GameRoot::kTableFolder, 181), table(GameRoot::kFirstScreenName, std::string("2.0"), data_table::kText));
        GameRoot::LoadStartupTables();
        EXPECT_EQ(host.Calls(), 2 * loads);
        EXPECT_EQ(s_Lines.back().second, "Version 2.0 build 77");
    }

    TEST_F(GameRootServicesTest, EndedDuringADelayedActionStaysOneThenNoneAndShowsNothing)
    {
        StartedRoutines started;
        Ref<game::AppMain> app = AddScript<game::AppMain>("App");
        game::AppMain::SetInstance(app);
        // Sets the code to 1 and asks the engine to call EndDelayedAction, by name, in 2 seconds.
        root->BeginDelayedAction();
        EXPECT_EQ(root->get_ConnectionState(), 1);
        ASSERT_EQ(Recorder().Count(kInvoke), 1u);
        EXPECT_EQ(Recorder().Last(kInvoke)->args, "<GameRoot>, \"EndDelayedAction\", 2");
        // Ended replaces only the code none, so during the delayed action the mark has no effect.
        // Once the action is over the code is 0, and reporting then starts no routine.
        root->MarkConnectionEnded();
        EXPECT_EQ(root->get_ConnectionState(), 1);
        root->EndDelayedAction();  // the engine's call 2 s later
        EXPECT_EQ(root->get_ConnectionState(), 0);
        root->ReportConnectionState();
        EXPECT_EQ(started.count, 0);
        EXPECT_TRUE(ShownBoxes().empty());
    }

    TEST_F(GameRootServicesTest, ALostOrEndedConnectionShowsItsTextHalfASecondLater)
    {
        Ref<game::AppMain> app = AddScript<game::AppMain>("App");
        game::AppMain::SetInstance(app);
        std::vector<std::string> texts;
        for (bool lost : { true, false })
        {
            // Created anew in each round, so the count of one belongs to this round's root.
            StartedRoutines started;
            ForgetPanels();
            // Each round needs its own root: the code stays after the report, and a root marked
            // lost would ignore being marked ended.
            Ref<GameRoot> r = AddScript<GameRoot>(lost ? "Lost" : "Ended");
            if (lost)
                r->MarkConnectionLost();
            else
                r->MarkConnectionEnded();
            r->ReportConnectionState();
            ASSERT_EQ(started.count, 1);
            Ref<System::Collections::IEnumerator> routine = started.routine;
            // The test steps the routine by hand in place of the engine. The first step yields the
            // half-second wait and must show nothing yet; the second shows the box and ends, so
            // MoveNext returns false.
            ASSERT_TRUE(routine->MoveNext());
            Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current());
            ASSERT_NE(wait.Get(), nullptr);
            EXPECT_EQ(wait->seconds, 0.5f);
            EXPECT_TRUE(ShownBoxes().empty());
            EXPECT_FALSE(routine->MoveNext());
            ASSERT_EQ(ShownBoxes().size(), 1u);
            // rfind with position 0 can match only at the start, so this checks the prefix.
            EXPECT_EQ(ShownBoxes()[0].rfind("1,-1,", 0), 0u);
            EXPECT_EQ(Utf8(LastBox()->boxId), "connection");
            EXPECT_EQ(RequestedPanels(), (std::vector<std::string>{ game::GameUi::kBoxPanel }));
            texts.push_back(ShownBoxes()[0]);
            EXPECT_EQ(ShownBoxes()[0], std::string("1,-1,") + (lost ? game::lobby_texts::kConnectionLostText : "与游戏服务器的连接已关闭。"));
            EXPECT_EQ(Utf8(LastBox()->title), game::lobby_texts::kBoxTitle);
            // The code stays.
            EXPECT_EQ(r->get_ConnectionState(), lost ? 2 : 3);
        }
        EXPECT_NE(texts[0], texts[1]);
    }

    TEST_F(GameRootServicesTest, TheTickCallsItsSubscribersAndSubscribingFromManyThreadsLosesNone)
    {
        // Subscribers are added from eight threads at once, 50 each. If two adds read the same old
        // list, one of them would be lost and the sum below would fall short of 400.
        root->RaiseTick();  // no subscribers: nothing
        constexpr int kThreads = 8, kEach = 50;
        std::atomic<int> calls{ 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
                for (int i = 0; i < kEach; ++i)
                    GameRoot::add_Tick(System::Action<>::Create([&calls] { calls.fetch_add(1); }));
                ScrubStack();
                QuoraxThreadDetach(attached);
            });
        for (std::thread& t : threads)
            t.join();
        root->RaiseTick();
        EXPECT_EQ(calls.load(), kThreads * kEach);
        // Adds 1000 so that a failed removal stands out: the count would be 1400. Clearing the
        // tick first drops the 400 earlier subscribers, which would otherwise bring it to 800.
        Ref<System::Action<>> one = System::Action<>::Create([&calls] { calls.fetch_add(1000); });
        GameRoot::Tick.Clear();
        GameRoot::add_Tick(one);
        GameRoot::remove_Tick(one);
        root->RaiseTick();
        EXPECT_EQ(calls.load(), kThreads * kEach);
    }

    TEST_F(GameRootServicesTest, TheDelayedMessageReachesTheNamedObjectsReceiverASecondLater)
    {
        Ref<root_test::NoteReceiver> receiver = AddScript<root_test::NoteReceiver>("Target");
        // Only stores the target's name and the text. Sending later is a separate call that
        // schedules SendDelayedMessage by name after 1 second; the test then makes that call
        // itself.
        root->SetDelayedMessage(QUORAX_STR("Target"), QUORAX_STR("open"));
        root->SendDelayedMessageLater();
        EXPECT_EQ(Recorder().Last(kInvoke)->args, "<GameRoot>, \"SendDelayedMessage\", 1");
        root->SendDelayedMessage();
        EXPECT_EQ(Utf8(receiver->received), "open");
        // No object has this name, so sending must pass without an error and leave the receiver's
        // earlier text in place.
        root->SetDelayedMessage(QUORAX_STR("Nobody"), QUORAX_STR("x"));
        root->SendDelayedMessage();
        EXPECT_EQ(Utf8(receiver->received), "open");
    }
}

}  // namespace game_root_tests
