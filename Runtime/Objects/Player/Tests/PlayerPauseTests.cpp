// Focus, pause and resume as the shell drives them, seen through the broadcasts that reach
// a game object's component, the pause-state callbacks and the console; and the loop's
// delivery of native messages.
#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/IVideo.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Tests/RecordingAudio.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"

namespace player_pause_tests
{

namespace
{
    // PauseRecorder's static callbacks append here in arrival order, so a test can compare the
    // whole sequence. SetUp empties the list, and a test that pauses only as preparation clears it
    // again.
    std::vector<std::string> s_Broadcasts;

    // Records the application messages it receives as "Name(value)".
    class PauseRecorder : public Morva::Component
    {
        MORVA_OBJECT_CLASS(PauseRecorder, Morva::Component)
    public:
        PauseRecorder(MemLabelIdentifier label, CreationMode mode) : Morva::Component(label, mode) {}

        static void InitializeClass()
        {
            // The type given with each callback is bool, matching the GetData<bool>() the
            // callbacks read from the message. Change both together.
            MessageHandler& handler = GetMessageHandler();
            handler.RegisterMessageCallback(*::TypeOf<PauseRecorder>(), EngineMessages::OnApplicationPause, &OnPause,
                                            ::TypeOf<bool>());
            handler.RegisterMessageCallback(*::TypeOf<PauseRecorder>(), EngineMessages::OnApplicationFocus, &OnFocus,
                                            ::TypeOf<bool>());
        }

    private:
        static void OnPause(Object*, int, MessageData& data)
        {
            s_Broadcasts.push_back(data.GetData<bool>() ? "Pause(true)" : "Pause(false)");
        }
        static void OnFocus(Object*, int, MessageData& data)
        {
            s_Broadcasts.push_back(data.GetData<bool>() ? "Focus(true)" : "Focus(false)");
        }
    };

    std::vector<bool> s_PauseCallbacks;
    // Logs each pauseStateChanged call with its argument, apart from the broadcasts, because a
    // soft pause or a call without notify can change the state and add nothing here.
    void OnPauseStateChanged(bool paused) { s_PauseCallbacks.push_back(paused); }

    std::vector<std::string> s_Console;
    // The format is expanded before it is stored, so tests compare the finished text, including
    // its newline. Text beyond 1023 characters is cut by vsnprintf.
    bool CaptureConsole(int, const char* format, va_list args)
    {
        char text[1024];
        vsnprintf(text, sizeof(text), format, args);
        s_Console.push_back(text);
        return false;
    }

    // The shell's state before each test: running, nothing queued, build settings loaded,
    // one active game object that records the broadcasts.
    class PlayerPauseTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Whatever held the slot, possibly nothing, is kept so that TearDown can put it back.
            m_PreviousSettings = GetGameManagerIfExists(kBuildSettingsSlot);
            m_Settings = static_cast<BuildSettings*>(
                Object::CreateInstanceOfType(::TypeOf<BuildSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            // The settings are reset and awoken before they go into the slot, so code that looks
            // them up there finds them initialised.
            m_Settings->Reset();
            m_Settings->AwakeAfterLoad(4);
            SetGameManager(kBuildSettingsSlot, m_Settings);

            // The state is forced to running first, then leftovers of an earlier test are
            // delivered. The queued check comes after the delivery, so PlayerPause(0) is called
            // only if a message still counts as queued.
            SetPlayerPauseState(kPlayerRunning);
            DeliverPlatformNotifications();
            if (IsPauseMessageQueued())
                PlayerPause(0);

            // Created after the flush, so a notification left by an earlier test finds no recorder
            // of this one.
            m_Receiver = CreateGameObjectWithComponents("Receiver", "Transform", "PauseRecorder", nullptr);
            ASSERT_NE(m_Receiver, nullptr);
            ASSERT_NE(m_Receiver->QueryComponent<PauseRecorder>(), nullptr);
            GetEngineCallbacks().pauseStateChanged.Register(&OnPauseStateChanged);
            SetPrintfConsoleHook(&CaptureConsole);
            // The logs are cleared after the hooks are installed and the receiver exists, so
            // nothing the set-up itself caused is counted. The host record is reset last for the
            // same reason.
            s_Broadcasts.clear();
            s_PauseCallbacks.clear();
            s_Console.clear();
            HostResetRecord();
        }

        void TearDown() override
        {
            // Hooks and receiver go before the final delivery and the state reset, so the clean-up
            // traffic is not recorded.
            SetPrintfConsoleHook(nullptr);
            GetEngineCallbacks().pauseStateChanged.Unregister(&OnPauseStateChanged);
            DestroyObjectImmediate(m_Receiver);
            DeliverPlatformNotifications();
            SetPlayerPauseState(kPlayerRunning);
            // The old manager returns to the slot before the test's settings are destroyed, so the
            // slot never points to a destroyed object.
            SetGameManager(kBuildSettingsSlot, m_PreviousSettings);
            DestroyObjectImmediate(m_Settings, true);
        }

        // Takes the settings away, as before the global managers are loaded.
        void UnloadBuildSettings() { SetGameManager(kBuildSettingsSlot, nullptr); }

        // Only the slot is emptied by UnloadBuildSettings; m_Settings keeps the pointer, and
        // TearDown still destroys the object.
        GameManager* m_PreviousSettings = nullptr;
        BuildSettings* m_Settings = nullptr;
        GameObject* m_Receiver = nullptr;
    };

    typedef std::vector<std::string> Lines;
}

// This row ties the name "PauseRecorder", which SetUp passes to CreateGameObjectWithComponents, to
// the class. It also hands over InitializeClass, which nothing else here calls; without it no
// message callback would be registered.
MORVA_ADD_CLASS_ROW_WITH_HOOKS(PauseRecorder, "", 900740, 2, false, &PauseRecorder::InitializeClass, nullptr, nullptr);

TEST_F(PlayerPauseTest, ResignAndActivateSendEachBroadcastOnce)
{
    // Resignation: focus lost, the pause queued for the loop, one repaint, then the pause.
    PlayerSetFocus(0);
    PlayerWillPause();
    EXPECT_TRUE(IsPauseMessageQueued());
    DeliverPlatformNotifications();
    // The queued message has already delivered Pause(true), so this call must change the state
    // without broadcasting a second time.
    PlayerPause(1);
    EXPECT_TRUE(PlayerIsPaused());
    EXPECT_FALSE(IsPauseMessageQueued());

    // Activation: the resume queued, the pause lifted, focus back; the next pass delivers.
    PlayerWillResume();
    // With the resume queued, lifting the pause sends no broadcast itself. That is why Focus(true)
    // comes before Pause(false) in the expected list, although focus is set last.
    PlayerPause(0);
    PlayerSetFocus(1);
    EXPECT_FALSE(PlayerIsPaused());
    DeliverPlatformNotifications();

    EXPECT_EQ(s_Broadcasts, (Lines{"Focus(false)", "Pause(true)", "Focus(true)", "Pause(false)"}));
    EXPECT_EQ(s_PauseCallbacks, (std::vector<bool>{true, false}));
    EXPECT_EQ(HostGetCallCount("PlayerPrefsSynchronize"), 2);
    EXPECT_TRUE(GetApplicationFocus());
}

TEST_F(PlayerPauseTest, PauseRightAfterWillPauseLeavesTheBroadcastToTheLoop)
{
    PlayerWillPause();
    PlayerPause(1);
    EXPECT_TRUE(s_Broadcasts.empty());
    DeliverPlatformNotifications();
    // The second pass shows that the message is consumed by the first: the list still holds one
    // Pause(true).
    DeliverPlatformNotifications();
    EXPECT_EQ(s_Broadcasts, (Lines{"Pause(true)"}));
}

TEST_F(PlayerPauseTest, PauseWithoutWillPauseBroadcastsAtOnce)
{
    PlayerPause(1);
    EXPECT_EQ(s_Broadcasts, (Lines{"Pause(true)"}));
    PlayerPause(0);
    EXPECT_EQ(s_Broadcasts, (Lines{"Pause(true)", "Pause(false)"}));
    // Nothing was queued, so a later pass must not repeat the two broadcasts already sent; the
    // count stays at 2.
    DeliverPlatformNotifications();
    EXPECT_EQ(s_Broadcasts.size(), 2u);
    EXPECT_EQ(s_PauseCallbacks, (std::vector<bool>{true, false}));
}

TEST_F(PlayerPauseTest, WillPauseWhileAResumeIsQueuedQueuesNothing)
{
    PlayerPause(1);
    // The unannounced PlayerPause(1) broadcast at once. Dropping that entry leaves just what the
    // two queued requests produce.
    s_Broadcasts.clear();
    PlayerWillResume();
    PlayerWillPause();
    DeliverPlatformNotifications();
    EXPECT_EQ(s_Broadcasts, (Lines{"Pause(false)"}));
}

TEST_F(PlayerPauseTest, WillPauseAndWillResumeOutsideTheirStateQueueNothing)
{
    // Resume while running, pause while paused: nothing to announce.
    PlayerWillResume();
    EXPECT_FALSE(IsPauseMessageQueued());
    PlayerPause(1);
    s_Broadcasts.clear();
    PlayerWillPause();
    EXPECT_FALSE(IsPauseMessageQueued());
    DeliverPlatformNotifications();
    EXPECT_TRUE(s_Broadcasts.empty());
}

TEST_F(PlayerPauseTest, SetPlayerPauseRefusesWhatChangesNothing)
{
    // Each row gives a start state, a request, the state expected afterwards and the callbacks
    // expected. An empty list means that no callback may run.
    struct Case
    {
        // Plain int, so that a row can also pass 3, which names no pause state.
        int from;
        int to;
        int expectedState;
        std::vector<bool> expectedCallbacks;
    };
    const Case cases[] = {
        {kPlayerRunning, kPlayerPaused, kPlayerPaused, {true}},
        {kPlayerPaused, kPlayerRunning, kPlayerRunning, {false}},
        {kPlayerPaused, kPlayerPausing, kPlayerPaused, {}},    // no soft pause over a pause
        {kPlayerPaused, kPlayerPaused, kPlayerPaused, {}},     // unchanged
        {kPlayerRunning, kPlayerRunning, kPlayerRunning, {}},  // unchanged
        {kPlayerRunning, kPlayerPausing, kPlayerPausing, {}},  // stored, not announced
        {kPlayerPausing, kPlayerPaused, kPlayerPaused, {true}},
        {kPlayerRunning, 3, kPlayerRunning, {}},               // not a pause state
    };
    for (const Case& c : cases)
    {
        // The start state is set directly and the log cleared after it, so only SetPlayerPause is
        // measured. For example, running to pausing stores pausing with no callback, while pausing
        // to paused logs true.
        SetPlayerPauseState(c.from);
        s_PauseCallbacks.clear();
        SetPlayerPause(c.to, true);
        EXPECT_EQ(GetPlayerPauseState(), c.expectedState) << c.from << " -> " << c.to;
        EXPECT_EQ(s_PauseCallbacks, c.expectedCallbacks) << c.from << " -> " << c.to;
    }

    // Without notify the state changes silently.
    SetPlayerPauseState(kPlayerRunning);
    s_PauseCallbacks.clear();
    SetPlayerPause(kPlayerPaused, false);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerPaused);
    EXPECT_TRUE(s_PauseCallbacks.empty());
}

// The video module's pause, recorded in the audio module's form.
class RecordingVideo : public IVideo
{
public:
    // Holds a reference to the caller's list, so that list must outlive this object. Sharing the
    // audio recorder's list puts both modules' calls in one sequence, which lets a test check that
    // audio is told before video.
    explicit RecordingVideo(std::vector<std::string>& calls) : m_Calls(calls) {}
    void UpdateRenderTextureTargets() override {}
    void SetPaused(bool paused) override { m_Calls.push_back(paused ? "Video(true)" : "Video(false)"); }
    void UpdatePlaybackManager() override {}

private:
    std::vector<std::string>& m_Calls;
};

// Every change of the pause state reaches the audio and video modules: paused only in state 2.
TEST_F(PlayerPauseTest, PauseChangesReachTheAudioAndVideoModules)
{
    RecordingAudio audio;
    SetIAudio(&audio);
    RecordingVideo video(audio.calls);
    SetIVideo(&video);
    struct Case
    {
        int from;
        int to;
        std::vector<std::string> expected;
    };
    // A soft pause from running still reaches both modules, but with false. Refused or unchanged
    // requests reach neither, hence the empty lists.
    const Case cases[] = {
        {kPlayerRunning, kPlayerPaused, {"SetApplicationPause(true)", "Video(true)"}},
        {kPlayerPaused, kPlayerRunning, {"SetApplicationPause(false)", "Video(false)"}},
        {kPlayerRunning, kPlayerPausing, {"SetApplicationPause(false)", "Video(false)"}},
        {kPlayerPaused, kPlayerPausing, {}},
        {kPlayerPaused, kPlayerPaused, {}},
    };
    for (const Case& c : cases)
    {
        SetPlayerPauseState(c.from);
        audio.calls.clear();
        // Notify is false here, yet the modules are still expected to be told: the flag governs
        // the pause-state callbacks, not the modules.
        SetPlayerPause(c.to, false);
        EXPECT_EQ(audio.calls, c.expected) << c.from << " -> " << c.to;
    }
    // Both recorders are locals, so the modules are unset before they go out of scope. Otherwise
    // the pause reset in TearDown could reach destroyed objects.
    SetIVideo(nullptr);
    SetIAudio(nullptr);
}

TEST_F(PlayerPauseTest, NothingHappensBeforeTheBuildSettingsAreLoaded)
{
    UnloadBuildSettings();
    SetApplicationFocus(true);
    // With the settings loaded, this same request from running would store paused and log true.
    // Without them the state stays running and neither log grows.
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
    EXPECT_TRUE(s_PauseCallbacks.empty());
    EXPECT_TRUE(s_Broadcasts.empty());
}

TEST_F(PlayerPauseTest, OffTheMainThreadTheConsoleIsWarnedAndTheCallGoesOn)
{
    Thread thread;
    thread.SetName("PauseCaller");
    thread.Run([](void*) -> void* {
        PlayerWillPause();
        return nullptr;
    }, nullptr);
    // The worker appends to s_Console through the hook, so it must have finished before the main
    // thread reads the list.
    thread.WaitForExit(false);

    EXPECT_EQ(s_Console, (Lines{"Warning: Calling MorvaPause functions should be done on the main thread!\n"}));
    // The warning does not stop the call: the pause is queued as usual, and the main thread's next
    // delivery broadcasts it.
    EXPECT_TRUE(IsPauseMessageQueued());
    DeliverPlatformNotifications();
    EXPECT_EQ(s_Broadcasts, (Lines{"Pause(true)"}));

    // On the main thread: no warning.
    s_Console.clear();
    PlayerPause(1);
    EXPECT_TRUE(s_Console.empty());
}

TEST_F(PlayerPauseTest, InactiveGameObjectsReceiveNoBroadcast)
{
    // PlayerPause(1) without a queued message broadcasts at once to an active receiver, so an
    // empty list here comes from the deactivation and not from a pending delivery.
    m_Receiver->Deactivate(kDeactivateNormal);
    PlayerPause(1);
    SetApplicationFocus(false);
    EXPECT_TRUE(s_Broadcasts.empty());
    m_Receiver->Activate();
}

}  // namespace player_pause_tests
