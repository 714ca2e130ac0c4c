// The application start-up behaviour on the fake engine: what the first Awake sets up (the
// start-up settings file among it), later copies, the tick and its slots, the frame-rate
// window, the press-release watcher, the delayed call, the quit, the static events, the
// instance made on demand and the counter thread. The engine's own tick and scenes are the
// game scenario's.
#include "Game/Tests/GameTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/Common/AppMain.h"
#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/Tests/Support/FileHost.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/RootReset.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/GameDiagnostics.h"
#include "Game/Lobby/Tests/Support/ShellStandIn.h"
#include "Game/Requests/ClientConfig.h"
#include "Game/UI/Tests/LeftRaycaster.h"
#include "Game/Common/ConfigLoader.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Threading/Thread.h"

// The tap test adds this raycaster as a script component, so the managed type is registered at
// file scope with a constructor the runtime can call.
QUORAX_REGISTER(ui_test::LeftRaycaster, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace app_main_tests
{

using namespace game_test;
using game::AppMain;

namespace
{
    using fake_engine::Recorder;
    // The recorder looks calls up by this text, so the type, method and parameter list must match
    // the engine signature character for character.
    constexpr const char* kSleepTimeout = "MorvaEngine.Screen::set_sleepTimeout(System.Int32)";
    constexpr const char* kInvokeRepeating = "MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)";

    // Awake writes to static state in several classes, so the fixture resets AppMain on both sides
    // of a test and puts the run mode, start-up level, log level and diagnostics instance back
    // afterwards.
    class AppMainTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();
            // Drops any earlier instance. Without this the first Awake of a test would be treated
            // as a later copy and would skip the set-up.
            AppMain::ResetForTests();
            // The UI service exists already: Awake finds it and sets nothing more up.
            game::GameUi::Instance = New<game::GameUi>();
            game::PanelRegistry::Host = game::GameUi::Instance;
            // The GUI scale checks calculate with this screen size, so a change here has to be
            // repeated there.
            Engine().screenWidth = 1920;
            Engine().screenHeight = 1080;
            // Created before any test wakes the application, because Awake already reads and
            // writes the settings file.
            m_Files = std::make_unique<FileHost>();
        }
        void TearDown() override
        {
            m_Files.reset();
            AppMain::ResetForTests();
            game::GameDiagnostics::Instance = nullptr;
            game::BundleManager::logLevel = 0;
            game::BaseFun::runMode = 0;
            game::BaseFun::startupLevel = 0;
            fake_engine::SettingsFakes::Get().Reset();
            GameTest::TearDown();
        }
        // Adds the component and calls Awake by hand. StartMode has to be set in between, because
        // the first Awake copies it into the run mode.
        Ref<AppMain> Woken(const char* name, int32_t startMode = 0)
        {
            Ref<AppMain> app = AddScript<AppMain>(name);
            app->StartMode = startMode;
            app->Awake();
            return app;
        }
        std::unique_ptr<FileHost> m_Files;
    };

    TEST_F(AppMainTest, TheFirstAwakeIsTheInstanceAndSetsTheApplicationUp)
    {
        Ref<AppMain> app = Woken("App", 3);
        EXPECT_EQ(AppMain::get_Instance().Get(), app.Get());
        EXPECT_EQ(game::BaseFun::runMode, 3);
        EXPECT_EQ(game::BundleManager::logLevel, AppMain::kBundleLogLevel);
        EXPECT_EQ(Recorder().Last(kSleepTimeout)->args, "-1");
        // The factor is the default GuiScale of 2 times the screen size over the design size. A
        // design width of 960, for example, would give 2 * 1920 / 960 = 4.
        EXPECT_FLOAT_EQ(app->GuiScaleX, 2.0f * 1920.0f / game::BaseFun::designWidth);
        EXPECT_FLOAT_EQ(app->GuiScaleY, 2.0f * 1080.0f / game::BaseFun::designHeight);
        EXPECT_FALSE(AppMain::StartupPending);
        // The tick: first after 0.001 s, then every 0.1 s.
        ASSERT_EQ(Recorder().Count(kInvokeRepeating), 1u);
        // The expected floats go through ArgumentText so that they are written the way the
        // recorder writes them, rather than with digits typed by hand.
        EXPECT_EQ(Recorder().Last(kInvokeRepeating)->args, "<AppMain>, \"Tick\", " + fake_engine::ArgumentText(0.001f) + ", " + fake_engine::ArgumentText(0.1f));
        // The defaults of a new behaviour.
        EXPECT_EQ(app->FpsInterval, 0.5f);
        EXPECT_EQ(app->GuiScale, 2.0f);
        EXPECT_EQ(app->ActionsA->get_Length(), AppMain::kSlotCount);
        EXPECT_EQ(app->ActionsB->get_Length(), AppMain::kSlotCount);
        // Still true after Awake; it is Start that clears it, as the test of the later copy shows.
        EXPECT_TRUE(app->Starting);
    }

    TEST_F(AppMainTest, TheStartUpSettingsFileIsReadOrWrittenWithTheDefault)
    {
        struct Case
        {
            const char* content;  // null: no file
            const char* after;
            int32_t level;
        };
        // An empty file is treated like an absent one: the default text is written and the default
        // level applies. Any other text is left as it is, so "tuned" stays on disk and selects the
        // changed level.
        const Case cases[] = {
            { nullptr, AppMain::kDefaultSettingsText, AppMain::kDefaultStartupLevel },
            { "", AppMain::kDefaultSettingsText, AppMain::kDefaultStartupLevel },
            { AppMain::kDefaultSettingsText, AppMain::kDefaultSettingsText, AppMain::kDefaultStartupLevel },
            { "tuned", "tuned", AppMain::kChangedStartupLevel },
        };
        for (const Case& c : cases)
        {
            // Each round needs a first Awake again, since a later copy does not touch the file.
            AppMain::ResetForTests();
            // Removes what the previous round left, so the null row really starts without a file.
            std::remove(m_Files->Path(AppMain::kSettingsFileName).c_str());
            if (c.content != nullptr)
                m_Files->Write(AppMain::kSettingsFileName, c.content);
            // Zeroed so that the level checked below has to come from this round's Awake.
            game::BaseFun::startupLevel = 0;
            Woken("App");
            EXPECT_EQ(m_Files->Read(AppMain::kSettingsFileName), c.after) << (c.content != nullptr ? c.content : "no file");
            EXPECT_EQ(game::BaseFun::startupLevel, c.level) << (c.content != nullptr ? c.content : "no file");
        }
    }

    TEST_F(AppMainTest, TheDiagnosticsSwitchIsTurnedOnAndSetsTheRunMode)
    {
        Ref<game::GameDiagnostics> diagnostics = AddScript<game::GameDiagnostics>("Diagnostics");
        // The diagnostics wake first so that they are in place when the application looks for
        // them. Their run mode then wins over the StartMode of 2 passed below.
        diagnostics->Awake();
        Woken("App", 2);
        EXPECT_TRUE(diagnostics->verbose);
        EXPECT_EQ(game::BaseFun::runMode, AppMain::kDiagnosticRunMode);
    }

    TEST_F(AppMainTest, ALaterCopyLeavesTheInstanceTheTickAndTheCounterAlone)
    {
        Ref<AppMain> first = Woken("First");
        // The read count is taken after the first Awake; if it stays the same, the later copy did
        // not open the settings file again.
        const int reads = m_Files->Reads();
        // The copy carries a different StartMode, so a copy that applied its own would leave run
        // mode 4 instead of 0.
        Ref<AppMain> later = Woken("Later", 4);
        EXPECT_EQ(AppMain::get_Instance().Get(), first.Get());
        EXPECT_EQ(Recorder().Count(kInvokeRepeating), 1u);
        EXPECT_EQ(m_Files->Reads(), reads);
        EXPECT_EQ(game::BaseFun::runMode, 0);
        // Start opens the frame-rate window at 1.0 s and the update comes at 1.1 s. That is inside
        // the 0.5 s interval, so the count still reads 1 and has not been reset.
        Engine().realtimeSinceStartup = 1.0f;
        later->Start();
        EXPECT_EQ(later->get_CounterThread().Get(), nullptr);
        EXPECT_FALSE(later->Starting);
        // Its frame rate is still measured.
        Engine().realtimeSinceStartup = 1.1f;
        later->Update();
        EXPECT_EQ(later->FrameCount, 1);
        EXPECT_FLOAT_EQ(later->RealTime, 1.1f);
    }

    TEST_F(AppMainTest, TheTickRunsTheIndexRoundAndTheTickedSlotsInSlotOrder)
    {
        Ref<AppMain> app = Woken("App");
        static std::vector<int> s_Ran;
        s_Ran.clear();
        // Filled out of order on purpose: the run order must follow the slot number, not the order
        // of assignment.
        for (int slot : { 19, 3, 12 })
            app->ActionsB->at(slot) = System::Action<>::Create([slot] { s_Ran.push_back(slot); });
        // A slot may hold a combined delegate, and both parts run in the order they were combined,
        // which puts 120 right after 12. Combine returns the base delegate type, hence the cast.
        app->ActionsB->at(12) = Cast<System::Action<>>(
            System::Delegate::Combine(app->ActionsB->at(12), System::Action<>::Create([] { s_Ran.push_back(120); })));
        std::vector<int32_t> indices;
        // The index goes up before it is recorded and wraps at 100: the first tick gives 1, the
        // 99th gives 99, the 100th gives 0 and the 101st gives 1 again.
        for (int i = 0; i < 101; ++i)
        {
            app->Tick();
            indices.push_back(app->TickIndex);
        }
        EXPECT_EQ(indices[0], 1);
        EXPECT_EQ(indices[98], 99);
        EXPECT_EQ(indices[99], 0);
        EXPECT_EQ(indices[100], 1);
        // Four handlers on 101 ticks make 404 runs, so no tick skips the slots, not even the one
        // where the index wraps.
        ASSERT_EQ(s_Ran.size(), 4u * 101u);
        EXPECT_EQ(std::vector<int>(s_Ran.begin(), s_Ran.begin() + 4), (std::vector<int>{ 3, 12, 120, 19 }));
        // The launch handlers are not ticked.
        static int s_Launch = 0;
        app->ActionsA->at(0) = game::LaunchHandler::Create([](int32_t, Ref<System::Object>, Ref<System::Object>) { return ++s_Launch; });
        app->Tick();
        EXPECT_EQ(s_Launch, 0);
    }

    TEST_F(AppMainTest, ThirtyFramesInAHalfSecondWindowAreSixtyFramesASecond)
    {
        Ref<AppMain> app = Woken("App");
        Engine().realtimeSinceStartup = 10.0f;
        app->Start();
        for (int frame = 1; frame <= 30; ++frame)
        {
            // Each time is calculated from the base instead of being added up, so rounding does
            // not build up and frame 30 falls on exactly 10.5 s.
            Engine().realtimeSinceStartup = 10.0f + (float)frame / 60.0f;
            app->Update();
        }
        // The window is not over yet at exactly half a second.
        EXPECT_EQ(app->Fps, 0.0f);
        EXPECT_EQ(app->FrameCount, 30);
        // Half a frame past the limit closes the window. The 31st frame counts too, so the rate is
        // 31 / 0.50833, about 60.98, and the next window opens at this very time.
        Engine().realtimeSinceStartup = 10.0f + 30.5f / 60.0f;
        app->Update();
        EXPECT_NEAR(app->Fps, 31.0f / (30.5f / 60.0f), 1e-3f);
        EXPECT_EQ(app->FrameCount, 0);
        EXPECT_FLOAT_EQ((float)app->FpsWindowStart, 10.0f + 30.5f / 60.0f);
        EXPECT_FLOAT_EQ(app->RealTime, 10.0f + 30.5f / 60.0f);
        // The next window of 30 frames at 60 a second.
        const float start = Engine().realtimeSinceStartup;
        // 31 frames go past the half second even if the 30th lands just on it. Closing on either
        // one gives the same rate, 30 / 0.5 or 31 / 0.51667, both 60.
        for (int frame = 1; frame <= 31; ++frame)
        {
            Engine().realtimeSinceStartup = start + (float)frame / 60.0f;
            app->Update();
        }
        EXPECT_NEAR(app->Fps, 60.0f, 1e-2f);
        // Start gave the instance its counter thread. OnDestroy tells it to end, and the join
        // keeps it from running on into the next test.
        app->OnDestroy();
        app->get_CounterThread()->Join();
    }

    // TouchState is the watcher's whole memory: 0 is idle, 1 is pressed and 2 is released. The
    // panels close one update after the release, when the state goes from 2 back to 0.
    TEST_F(AppMainTest, APressAndReleaseHidesEveryPanelOnce)
    {
        Ref<AppMain> app = Woken("App");
        PanelProbe probe;
        constexpr size_t kPrimaryUp = 323;  // the primary button's key
        // Released after a press: the next frame closes every panel.
        app->TouchState = 1;
        app->Update();
        EXPECT_EQ(app->TouchState, 1);
        Engine().keysUp.set(kPrimaryUp);
        app->Update();
        EXPECT_EQ(app->TouchState, 2);
        // The fake key bits stay set until they are cleared, so a release meant for one frame is
        // taken back by hand before the next update.
        Engine().keysUp.reset();
        EXPECT_FALSE(probe.Closed());
        app->Update();
        EXPECT_EQ(app->TouchState, 0);
        EXPECT_TRUE(probe.Closed());
        // While the overlay pauses it, the watcher stands still.
        AppMain::OverlayPaused = true;
        app->TouchState = 1;
        Engine().keysUp.set(kPrimaryUp);
        app->Update();
        EXPECT_EQ(app->TouchState, 1);
    }

    // A tap hides the panels open when it went down; a box its own click opened (on the
    // release) stays for the person to read.
    TEST_F(AppMainTest, ATapHidesThePanelsOpenAtItsPressButNotABoxItOpened)
    {
        using MorvaEngine::EventSystems::EventSystem;
        Ref<AppMain> app = Woken("App");
        Ref<EventSystem> system = AddScript<EventSystem>("EventSystem");
        // The current event system is static, so it is set here for the raycaster to be found and
        // cleared again at the end of the test.
        EventSystem::set_current(system);
        Ref<ui_test::LeftRaycaster> raycaster = AddScript<ui_test::LeftRaycaster>("Canvas");
        raycaster->Enable();
        constexpr size_t kPrimary = 323;  // the primary button's key
        Engine().mousePosition[0] = 50;   // over the UI
        // This probe exists before the press and the other is made between press and release. That
        // order decides which of them the first tap may close.
        PanelProbe before;
        Engine().keysDown.set(kPrimary);
        app->Update();
        Engine().keysDown.reset();
        EXPECT_EQ(app->TouchState, 1);
        PanelProbe opened;  // the click of the release opens it
        Engine().keysUp.set(kPrimary);
        app->Update();
        Engine().keysUp.reset();
        EXPECT_EQ(app->TouchState, 2);
        app->Update();
        EXPECT_EQ(app->TouchState, 0);
        EXPECT_TRUE(before.Closed());
        // The box appeared after the press, so it was not among the panels this tap may hide.
        EXPECT_FALSE(opened.Closed());
        // The next tap hides it.
        Engine().keysDown.set(kPrimary);
        // A full tap takes three updates: one sees the press, one the release, and the third does
        // the hiding.
        app->Update();
        Engine().keysDown.reset();
        Engine().keysUp.set(kPrimary);
        app->Update();
        Engine().keysUp.reset();
        app->Update();
        EXPECT_TRUE(opened.Closed());
        raycaster->Disable();
        EventSystem::set_current(nullptr);
    }

    TEST_F(AppMainTest, ADelayedCallWaitsItsSecondsThenCallsOnce)
    {
        Ref<AppMain> app = Woken("App");
        // Catches the routine that DelayCall starts, so the test can step through it by hand
        // without any time passing.
        StartedRoutines started;
        static int s_Called = 0;
        s_Called = 0;
        app->DelayCall(System::Action<>::Create([] { ++s_Called; }), 0.25f);
        ASSERT_EQ(started.count, 1);
        // The first step only yields the wait of 0.25 s. The second makes the call and returns
        // false, which ends the routine, so the handler cannot run again.
        ASSERT_TRUE(started.routine->MoveNext());
        EXPECT_EQ(As<MorvaEngine::WaitForSeconds>(started.routine->get_Current())->seconds, 0.25f);
        EXPECT_EQ(s_Called, 0);
        EXPECT_FALSE(started.routine->MoveNext());
        EXPECT_EQ(s_Called, 1);
        // A null action starts no routine at all; the count stays at the 1 from the call above.
        app->DelayCall(nullptr, 1.0f);
        EXPECT_EQ(started.count, 1);
    }

    TEST_F(AppMainTest, TheQuitGoesToTheShellAndTheStaticEventsAreRaised)
    {
        Ref<AppMain> app = Woken("App");
        lobby_test::ShellStandIn shell;
        app->QuitApp();
        EXPECT_EQ(shell.Count("requestQuit"), 1u);
        static std::vector<int32_t> s_Events;
        s_Events.clear();
        AppMain::RaiseAppEvent();  // nobody listens: nothing
        AppMain::AppEvent = System::Action<int32_t>::Create([](int32_t code) { s_Events.push_back(code); });
        AppMain::RaiseAppEvent();
        EXPECT_EQ(s_Events, (std::vector<int32_t>{ AppMain::kAppEventCode }));
        // Raising the event does not set this flag. That is left to MarkEvent, so the two can be
        // told apart.
        EXPECT_FALSE(AppMain::AppEventRaised);
        AppMain::MarkEvent();
        EXPECT_TRUE(AppMain::AppEventRaised);
    }

    // The start-up names no layer above it: with the hooks they lend taken away, the quit
    // and the start-up interface's load are logged and skipped, and the overlay stays hidden.
    TEST_F(AppMainTest, WithNoHooksRegisteredTheStartUpLogsAndSkips)
    {
        // The hooks are static and shared with the other tests, so they are saved here and
        // restored at the end. The checks below make sure there was something to take away.
        const AppMain::Hooks saved = AppMain::hooks;
        ASSERT_NE(saved.startInterface, nullptr);
        ASSERT_NE(saved.quit, nullptr);
        ASSERT_NE(saved.overlayShown, nullptr);
        ASSERT_NE(saved.clientTag, nullptr);
        static std::vector<std::pair<int32_t, std::string>> s_Lines;
        s_Lines.clear();
        Ref<game::LevelLogSink> before = game::LevelLog::sink;
        // The errors only (the start-up's information lines are no part of this).
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
            if (level == 2)
                s_Lines.emplace_back(level, Utf8(text));
        });
        // A default Hooks has null entries. It is put in after the log sink, so the errors that
        // follow are captured.
        AppMain::hooks = AppMain::Hooks{};

        Ref<AppMain> app = Woken("App");
        lobby_test::ShellStandIn shell;
        app->QuitApp();
        EXPECT_EQ(shell.Count("requestQuit"), 0u);
        // EnsureInstance builds something only when there is neither an instance nor a root, so
        // both are forgotten first.
        ForgetRootInstance();
        AppMain::ResetForTests();
        game::ClientConfig::LoadMode = 0;
        AppMain::EnsureInstance(7);
        ASSERT_NE(AppMain::get_Instance().Get(), nullptr);
        EXPECT_EQ(game::ClientConfig::LoadMode, 0);  // nothing loaded the start-up interface
        // Drawn with no overlay hook in place: the call has to return quietly, and the expected
        // lines below leave no room for an error from it.
        AppMain::get_Instance()->DrawDebugOverlay();

        AppMain::hooks = saved;
        game::LevelLog::sink = before;
        // The order matters too: the quit is logged first, then the interface load that
        // EnsureInstance skipped.
        const std::vector<std::pair<int32_t, std::string>> expected = {
            { 2, AppMain::kNoQuitLog },
            { 2, AppMain::kNoStartInterfaceLog },
        };
        EXPECT_EQ(s_Lines, expected);
        game::BaseFun::runMode = 0;
    }

    TEST_F(AppMainTest, AnInstanceIsMadeOnDemandOnlyWhenThereIsNone)
    {
        Ref<AppMain> existing = Woken("App");
        // With an instance present the argument is ignored, so the run mode stays 0 instead of
        // becoming 7.
        AppMain::EnsureInstance(7);
        EXPECT_EQ(AppMain::get_Instance().Get(), existing.Get());
        EXPECT_EQ(game::BaseFun::runMode, 0);
        // None, and no root: the object, the run mode, and the start-up interface's load.
        ForgetRootInstance();
        AppMain::ResetForTests();
        game::ClientConfig::LoadMode = 0;
        AppMain::EnsureInstance(7);
        Ref<AppMain> made = AppMain::get_Instance();
        ASSERT_NE(made.Get(), nullptr);
        EXPECT_NE(made.Get(), existing.Get());
        EXPECT_EQ(Utf8(made->get_gameObject()->get_name()), AppMain::kInstanceObjectName);
        EXPECT_EQ(game::BaseFun::runMode, 7);
        // The changed load mode shows that the start-up interface was really loaded; without the
        // hook it stays 0.
        EXPECT_EQ(game::ClientConfig::LoadMode, 1);
        game::ClientConfig::LoadMode = 0;
        // Loading the interface leaves static state behind in the bundle, asset and configuration
        // loaders. The fixture's TearDown does not cover it, so it is put back here.
        game::BundleManager::loadMode = 0;
        game::BundleManager::useResourceLoader = true;
        game::BundleManager::statusCallback = nullptr;
        game::BundleManager::resourceLoader = nullptr;
        game::BundleManager::SharedPackageName = nullptr;
        game::AssetLoader::ResetForTests();
        game::ConfigLoader::ResetForTests();
    }

    // The thread reference is taken while the instance is alive, so the test can still join the
    // thread and query it after OnDestroy.
    TEST_F(AppMainTest, TheInstanceCountsTicksOnItsThreadUntilItIsDestroyed)
    {
        Ref<AppMain> app = Woken("App");
        app->Start();
        Ref<System::Threading::Thread> thread = app->get_CounterThread();
        ASSERT_NE(thread.Get(), nullptr);
        EXPECT_EQ(thread->get_Priority(), System::Threading::ThreadPriority::Highest);
        // A background thread does not keep the process alive by itself.
        EXPECT_TRUE(thread->get_IsBackground());
        // The first tick is counted as the thread starts.
        for (int waited = 0; app->get_Ticks() < 2 && waited < 5000; waited += 10)
            System::Threading::Thread::Sleep(10);
        // The loop above sleeps in 10 ms steps for at most 5 s, so a slow machine gets time while
        // a thread that does not count still fails here.
        ASSERT_GE(app->get_Ticks(), 2);
        // Start again: still the one thread.
        app->Start();
        EXPECT_EQ(app->get_CounterThread().Get(), thread.Get());
        app->OnDestroy();
        // The join has no time limit, so a thread that ignored OnDestroy would hang the test here
        // rather than fail it.
        thread->Join();
        EXPECT_FALSE(thread->get_IsAlive());
    }
}

}  // namespace app_main_tests
