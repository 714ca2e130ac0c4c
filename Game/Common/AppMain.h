#pragma once
// [SECTION] AppMain: the application start-up behaviour of the first scene.
//   - Awake (the first that wakes is the instance; later copies do nothing here): the run
//     mode, the bundle manager's log level 5, the diagnostics switch, the screen never sleeps,
//     the start-up settings file (read, or written with kDefaultSettingsText when missing,
//     empty or unreadable; the text decides BaseFun's start-up setting: 20 for the default
//     text, else 10), screen adaptation and the GUI scale, the UI service, and the tick every
//     0.1 s from 0.001 s on.
//   - Start: only the instance starts the counter thread (Ticks += 1 every 100 ms, a relaxed
//     atomic); OnDestroy asks it to stop, which it does within one step. Every copy measures
//     its frame rate in windows of FpsInterval seconds.
//   - Tick: TickIndex 0..99, then 0; the non-empty slots of ActionsB in slot order.
//   - ActionsA: handlers other subsystems combine into slots by number (the start-up form's
//     launch handler in 0, the room screen's in 11); ActionsB: the ticked callbacks.
//   - Update: the press-release watcher (press over UI, release, then every panel that was
//     registered at the press hidden: a box the tap itself opened stays) unless OverlayPaused, the launch (the instance only), and the frame-rate window.
//   - The launch: once the start-up form has put its handler in ActionsA slot 0, the root
//     applies the form's launch settings (once); when they leave the bundle manager ready in
//     its resources mode (load mode 0 through the resource loader), the start-up tables are
//     read again (the UI service asked for them before the loader was set) and the handler
//     gets launch event 3, loading complete, once: the form hands over to the first screen.
//   - DelayCall: the action after that many seconds, as a coroutine on this behaviour.
//   - QuitApp: the platform's quit, under a lock on ExitLock.
//   - Hooks: what the layers above lend the start-up, each set by its own layer at start-up
//     (the UI's resource service loads the start-up interface, the lobby's platform bridge
//     quits, the lobby's alternate-server switch shows the debug overlay, the request layer's
//     client config gives the tag it shows). One left unset is logged and skipped (an unset
//     overlay switch hides the overlay).
// Main thread, except the counter thread's Ticks.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
    namespace Threading
    {
        class Thread;
    }
}

namespace game
{
    class PanelRecord;

    // (event code, argument 1, argument 2) -> result.
    class LaunchHandler final : public System::MulticastDelegate,
                                public quorax::DelegateType<LaunchHandler, int32_t(int32_t, Ref<System::Object>, Ref<System::Object>)>
    {
        QUORAX_CLASS(LaunchHandler, "", "LaunchHandler", System::MulticastDelegate)
    };

    class AppMain : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(AppMain, "", "AppMain", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kSlotCount = 20;
        static constexpr int32_t kTickCount = 100;  // TickIndex runs 0 .. kTickCount - 1
        static constexpr float kFirstTickSeconds = 0.001f;
        static constexpr float kTickSeconds = 0.1f;
        static constexpr int32_t kCountStepMilliseconds = 100;
        static constexpr int32_t kDefaultStartupLevel = 20;  // the settings file holds the default text
        static constexpr int32_t kChangedStartupLevel = 10;
        static constexpr int32_t kBundleLogLevel = 5;  // missing assets are logged from 4 up
        static constexpr int32_t kDiagnosticRunMode = 5;
        static constexpr int32_t kAppEventCode = 2;
        static constexpr int32_t kHidePanelsAction = 2;
        static constexpr int32_t kWindowsEditorPlatform = 7;
        static constexpr const char* kTickMethod = "Tick";
        static constexpr const char* kSettingsFileName = "/startup_settings.txt";
        static constexpr const char* kDefaultSettingsText = "standard";
        static constexpr const char* kInstanceObjectName = "AppMain";
        static constexpr const char* kReservedDefaultText = "main";
        static constexpr const char* kScreenLogA = "AppMain: screen ";
        static constexpr const char* kScreenLogB = " x ";
        static constexpr const char* kOverlayTitle = "Debug";
        static constexpr const char* kOverlayConfigLabel = "config ";
        static constexpr const char* kOverlayFpsLabel = " fps ";
        static constexpr const char* kOverlayFpsFormat = "F1";
        static constexpr const char* kOverlayTicksLabel = " ticks ";
        static constexpr int32_t kResourcesLoadMode = 0;
        static constexpr int32_t kLaunchCompleteEvent = 3;
        static constexpr const char* kLaunchLog = "AppMain: the assets are ready; handing over";
        static constexpr const char* kNoStartInterfaceLog = "AppMain: nothing registered loads the start-up interface";
        static constexpr const char* kNoQuitLog = "AppMain: nothing registered quits the application";

        struct Hooks
        {
            void (*startInterface)();
            void (*quit)();
            bool (*overlayShown)();
            Ref<System::String> (*clientTag)();
        };
        static inline Hooks hooks{};  // all null until the layers above register

        AppMain();
        static Ref<AppMain> get_Instance();
        static void set_Instance(Ref<AppMain> value) { s_Instance = value; }
        static void SetInstance(Ref<AppMain> value) { s_Instance = value; }
        // Creates the application object when there is none (mode becomes the run mode) and,
        // without a root yet, has the start-up interface loaded.
        static void EnsureInstance(int32_t mode);
        static void RaiseAppEvent();
        static void MarkEvent() { AppEventRaised = true; }

        void Awake();
        void Start();
        void Update();
        void OnDestroy();
        void Tick();
        void OnGUI();  // the GUI matrix, then the debug overlay
        void ApplyGuiMatrix();
        void DrawDebugOverlay();
        // The action after that many seconds (a coroutine on this behaviour); null does nothing.
        void DelayCall(Ref<System::Action<>> action, float seconds);
        // The delayed call's coroutine: it keeps the seconds and the action.
        static Ref<System::Collections::IEnumerator> CreateDelay(Ref<System::Action<>> action, float seconds);
        void QuitApp();

        // What the counter thread has counted (any thread may read it).
        int32_t get_Ticks() const { return __atomic_load_n(&Ticks, __ATOMIC_RELAXED); }
        // Tests: the counter thread this behaviour started, or null.
        Ref<System::Threading::Thread> get_CounterThread() { return m_CounterThread; }
        // Tests: a later test starts from no instance and no raised event.
        static void ResetForTests();

        int32_t StartMode;
        int32_t Ticks;  // written by the counter thread only, relaxed
        float RealTime;
        float FpsInterval;
        double FpsWindowStart;
        int32_t FrameCount;
        float Fps;
        float GuiScaleX;
        float GuiScaleY;
        float GuiScale;
        Ref<Array<Ref<LaunchHandler>>> ActionsA;
        Ref<Array<Ref<System::Action<>>>> ActionsB;
        Ref<System::Object> ExitLock;
        int32_t TickIndex;
        bool Starting;  // true until Start
        bool ReservedFlag;
        bool NotWindowsEditor;
        Ref<System::String> ReservedText;
        int32_t ReservedNumber;
        int32_t TouchState;
        Ref<Array<Ref<PanelRecord>>> PressedPanels;  // registered at the press; null: every panel
        int32_t logSetting;  // 1 or more: the package launch logs its size sums

        static inline Ref<System::Action<int32_t>> AppEvent;
        static inline bool OverlayPaused = false;
        static inline bool AppEventRaised = false;
        static inline bool StartupPending = true;  // cleared by the instance's Awake

    private:
        void CountTicks();
        void DriveLaunch();

        Ref<System::Threading::Thread> m_CounterThread;
        bool m_StopCounting;  // set by OnDestroy, read by the counter thread
        bool m_LaunchSettingsApplied;
        bool m_LaunchRaised;
        static inline Ref<AppMain> s_Instance;
    };
}
