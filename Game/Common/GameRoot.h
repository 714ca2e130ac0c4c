#pragma once
// [SECTION] GameRoot: the root behaviour kept across scenes.
//   - Awake: every root becomes the shared coroutine runner and the screen-loader source;
//     only the first becomes the instance, hands the UI root to the panel registry, survives
//     scene loads, starts the tick (RaiseTick 5 s after waking, then every second) and the
//     voice manager's play loop when the manager was made before any root (startVoiceLoop,
//     which the session's voice manager sets at start-up; unset, logged and skipped).
//   - RunOnMainThread (any thread) queues an action under the root's lock; Update (main
//     thread, once a frame) runs every action queued before it started, oldest first. An
//     action queued meanwhile, or by an action, runs in the next frame. An action that
//     throws ends Update; the ones behind it run first in the next frame.
//   - The state code: 0 nothing to report, 1 a delayed action runs (2 s, then 0 whatever
//     came meanwhile), 2 the connection was lost (replaces any code), 3 the connection ended
//     (only over 0). Written from socket threads; ReportConnectionState shows the lost or
//     ended box 0.5 s later for codes 2 and 3.
//   - LoadScene: mode 0 switches the top-level screen: the one a mode-0 load or the launch
//     hand-over opened (topScreen) is closed first, so its scene goes; other modes open over
//     it. A mode-0 load whose follow-up is the top screen (a loading scene over the screen it
//     waits for) closes nothing and leaves the top screen as it is.
// The delayed calls are invoked by name: EndDelayedAction, SendDelayedMessage, RaiseTick.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class T> class List;
        }
    }
}

namespace MorvaEngine
{
    class Camera;
}

namespace game
{
    class ScreenLoader;

    class GameRoot : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(GameRoot, "", "GameRoot", MorvaEngine::ManagedBehaviour)

    public:
        using ActionList = System::Collections::Generic::List<Ref<System::Action<>>>;
        using StringRef = Ref<System::String>;
        static constexpr int32_t kStateNone = 0;
        static constexpr int32_t kStateDelayed = 1;
        static constexpr int32_t kStateLost = 2;
        static constexpr int32_t kStateEnded = 3;
        static constexpr float kTickDelay = 5.0f;
        static constexpr float kTickPeriod = 1.0f;
        static constexpr float kDelayedActionSeconds = 2.0f;
        static constexpr float kDelayedMessageSeconds = 1.0f;
        static constexpr float kConnectionMessageDelay = 0.5f;
        // The data-table folder and the startup tables, loaded in this order.
        static constexpr const char* kTableFolder = "datatables";
        static constexpr int32_t kStartupTables[3] = { 181, 185, 184 };
        // The first screen's name; also the row key of table 181's version text.
        static constexpr const char* kFirstScreenName = "Main";
        static constexpr const char* kVersionRowKey = "version";

        GameRoot();
        static Ref<GameRoot> get_Instance();
        // Tests: the root a later Awake sees as the instance (null: none yet). Written as Awake
        // writes it: a connection's completion thread may read it meanwhile.
        static void SetInstanceForTests(Ref<GameRoot> root);

        // Engine messages (called by name).
        void Awake();
        void Update();  // runs the queued actions

        void RunOnMainThread(Ref<System::Action<>> action);  // ArgumentNullException for null
        // Without a screen loader: an error at level 2. An empty follow-up is the scene itself.
        static void LoadScene(StringRef sceneName, int32_t mode, StringRef followUpName);
        static void LoadStartupTables();
        static void add_Tick(Ref<System::Action<>> handler) { Tick.Add(handler); }
        static void remove_Tick(Ref<System::Action<>> handler) { Tick.Remove(handler); }
        void RaiseTick();  // nothing without subscribers

        void BeginDelayedAction();
        void EndDelayedAction();  // the state code back to 0
        void MarkConnectionLost();   // any thread
        void MarkConnectionEnded();  // any thread
        int32_t get_ConnectionState();
        void ReportConnectionState();
        void ShowConnectionMessage();
        void SetDelayedMessage(StringRef objectName, StringRef argument);
        void SendDelayedMessageLater();
        void SendDelayedMessage();
        // A coroutine on the root whose one step applies the start-up form's settings.
        void StartApplyLaunchSettings();

        static inline Ref<ScreenLoader> screenLoader;
        // The panel name of the open top-level screen (null: none).
        static inline StringRef topScreen;
        static constexpr int32_t kSwitchMode = 0;
        static inline quorax::Event<System::Action<>> Tick;
        // The voice messages' playback loop, started on the first root (see Awake).
        static inline void (*startVoiceLoop)() = nullptr;

        // Set in the scene.
        Ref<MorvaEngine::Component> screenLoaderRef;
        Ref<MorvaEngine::GameObject> uiRoot;
        Ref<MorvaEngine::Component> startupCover;
        Ref<MorvaEngine::GameObject> mainPrefab;
        Ref<MorvaEngine::Behaviour> busyIndicator;
        Ref<MorvaEngine::GameObject> startupPanel;
        StringRef firstScreenName;
        int32_t registryMode;
        Ref<MorvaEngine::Camera> uiCamera;

    private:
        static Ref<System::Collections::IEnumerator> ApplyLaunchSettingsRoutine();
        Ref<System::Object> actionLock;
        Ref<ActionList> incomingActions;
        Ref<ActionList> runningActions;
        bool actionsPending;  // read and written with full barriers
        StringRef messageTarget;
        StringRef messageArgument;
        int32_t connectionState;  // atomic
        bool connectionLost;
        static inline Ref<GameRoot> s_Instance;
    };
}
