/*
 * Runs the application's main object: start-up settings, the launch sequence, a periodic tick,
 * press handling and a debug overlay. Awake claims the single instance and prepares run mode,
 * settings file and resolution; Start launches a counter thread that OnDestroy tells to stop.
 * Update then polls the launch conditions through DriveLaunch until the handler in the first
 * ActionsA slot has been invoked once. Other parts plug in through the hooks, the ActionsA and
 * ActionsB slots and AppEvent. Apart from CountTicks, which runs on its own thread, the work is
 * driven by engine messages or direct calls.
 */
#include "Game/Common/AppMain.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/StartupForm.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/GameDiagnostics.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/GUI/GUILayout.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Matrix4x4.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/Threading/Thread.h"

namespace game
{
    using System::String;

    namespace
    {
        // The phone build's platform text: other platforms adapt the screen (and take the
        // second snapshot target).
        constexpr const char* kPhonePlatformText = deployment::kAppleFolder;

        Ref<String> ReadOrCreateSettings(Ref<String> path)
        {
            try
            {
                Ref<LoadResult> read = BaseFun::ReadFile(path, 1);
                // An empty file is treated like a missing one and falls through to the rewrite, so
                // the caller gets non-empty text from a file or the default.
                if (read.Get() != nullptr && !String::IsNullOrEmpty(read->text))
                    return read->text;
            }
            catch (const QuoraxExceptionWrapper&)
            {
                // An unreadable file is written again below.
            }
            const Ref<String> text = Text(AppMain::kDefaultSettingsText);
            BaseFun::WriteFile(path, text);
            return text;
        }
    }

    AppMain::AppMain()
    {
        FpsInterval = 0.5f;
        GuiScale = 2.0f;
        // Both arrays exist from construction on, so DriveLaunch and Tick only have to test their
        // entries for null.
        ActionsA = Array<Ref<LaunchHandler>>::New(kSlotCount);
        ActionsB = Array<Ref<System::Action<>>>::New(kSlotCount);
        ExitLock = New<System::Object>();
        Starting = true;
        ReservedFlag = true;
        ReservedText = Text(kReservedDefaultText);
        ReservedNumber = -1;
    }

    Ref<AppMain> AppMain::get_Instance()
    {
        Ref<AppMain> instance = s_Instance;
        // A destroyed instance still leaves a non-null reference in s_Instance. Returning an empty
        // one lets callers use a plain null test and lets EnsureInstance create a replacement.
        return MorvaEngine::Object::op_Implicit(instance) ? instance : Ref<AppMain>();
    }

    void AppMain::ResetForTests()
    {
        s_Instance = nullptr;
        AppEvent = nullptr;
        OverlayPaused = false;
        AppEventRaised = false;
        StartupPending = true;
    }

    void AppMain::EnsureInstance(int32_t mode)
    {
        if (get_Instance().Get() != nullptr)
            return;
        Ref<MorvaEngine::GameObject> holder = New<MorvaEngine::GameObject>(Text(kInstanceObjectName));
        s_Instance = holder->AddComponent<AppMain>();
        // Awake also writes runMode, from StartMode, so the requested mode is set after the
        // component has been added.
        BaseFun::runMode = mode;
        if (!MorvaEngine::Object::op_Implicit(GameRoot::get_Instance()))
        {
            if (hooks.startInterface != nullptr)
                hooks.startInterface();
            else
                LevelLog::Error(Text(kNoStartInterfaceLog));
        }
    }

    // [SECTION] The launch
    void AppMain::DriveLaunch()
    {
        // Polled every frame until it succeeds. Each early return means that a condition is not
        // met yet and is tried again in the next Update.
        if (m_LaunchRaised)
            return;
        const Ref<LaunchHandler> handler = ActionsA->at(0);
        if (handler.Get() == nullptr)
            return;
        // The start-up form's settings decide the loader's mode: applied once, through the
        // root as its settings button would.
        if (!m_LaunchSettingsApplied)
        {
            const Ref<GameRoot> root = GameRoot::get_Instance();
            if (!MorvaEngine::Object::op_Implicit(root) || !MorvaEngine::Object::op_Implicit(StartupForm::get_Instance()))
                return;
            // Set before the call so that the settings are requested once, even though the loader
            // may need many more frames to become ready.
            m_LaunchSettingsApplied = true;
            root->StartApplyLaunchSettings();
        }
        // In the resources mode nothing is downloaded: loading is complete once it is set.
        if (BundleManager::loadMode != kResourcesLoadMode || !BundleManager::IsLoaderReady() || BundleManager::resourceLoader.Get() == nullptr)
            return;
        // Set before the tables and the handler run, so neither an exception nor a nested call can
        // raise the launch a second time.
        m_LaunchRaised = true;
        LevelLog::Info(Text(kLaunchLog));
        // The tables the UI service asked for before the loader was set, read now.
        GameRoot::LoadStartupTables();
        handler->Invoke(kLaunchCompleteEvent, nullptr, nullptr);
    }

    void AppMain::RaiseAppEvent()
    {
        // The delegate is copied first, so the null test and the call see the same value even if
        // AppEvent is changed in between.
        if (Ref<System::Action<int32_t>> handler = AppEvent; handler.Get() != nullptr)
            handler->Invoke(kAppEventCode);
    }

    // [SECTION] Engine messages
    void AppMain::Awake()
    {
        // A second copy stops here and leaves the first one's settings, resolution and tick
        // untouched.
        if (get_Instance().Get() != nullptr)
            return;
        s_Instance = Ref<AppMain>(this);
        BaseFun::runMode = StartMode;
        BundleManager::logLevel = kBundleLogLevel;
        NotWindowsEditor = (int32_t)MorvaEngine::Application::get_platform() != kWindowsEditorPlatform;
        // With live diagnostics the diagnostic run mode wins over StartMode, which is why this
        // follows the assignment above.
        if (Ref<GameDiagnostics> diagnostics = GameDiagnostics::Instance; MorvaEngine::Object::op_Implicit(diagnostics))
        {
            diagnostics->verbose = true;
            if (MorvaEngine::Object::op_Implicit(diagnostics) && diagnostics->verbose)
                BaseFun::runMode = kDiagnosticRunMode;
        }
        const int32_t width = MorvaEngine::Screen::get_width();
        const int32_t height = MorvaEngine::Screen::get_height();
        LevelLog::Info(String::Concat(Text(kScreenLogA), System::ToString(width), Text(kScreenLogB), System::ToString(height)));
        MorvaEngine::Screen::set_sleepTimeout(-1);

        const Ref<String> settings =
            ReadOrCreateSettings(String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kSettingsFileName)));
        // A file just created holds the default text and so gives the default level; only a file
        // whose text was changed selects the other one.
        BaseFun::startupLevel = String::op_Equality(settings, Text(kDefaultSettingsText)) ? kDefaultStartupLevel : kChangedStartupLevel;

        bool adapt = false;
        // Desktop platforms keep adapt false, and so does the phone build; the remaining platforms
        // pass true to ApplyResolution.
        if (!BaseFun::IsDesktopPlatform())
            adapt = !String::op_Equality(BaseFun::platformTag, Text(kPhonePlatformText));
        BaseFun::ApplyResolution(width, height, true, adapt);
        // Scales the overlay with the screen. With GuiScale 2, a screen 1500 wide and a design
        // width of 1000, the horizontal factor is 3.
        GuiScaleX = GuiScale * (float)width / BaseFun::designWidth;
        GuiScaleY = GuiScale * (float)height / BaseFun::designHeight;

        StartupPending = false;
        GameUi::get_Instance();
        // The method is found by its text name, so kTickMethod must stay in step with the method
        // it names.
        InvokeRepeating(Text(kTickMethod), kFirstTickSeconds, kTickSeconds);
    }

    void AppMain::Start()
    {
        // Only the instance counts: a later copy would start a thread nobody stops.
        if (get_Instance().Get() == this && m_CounterThread.Get() == nullptr)
        {
            // Cleared before the thread exists; a stop flag left set would end CountTicks on its
            // first check.
            __atomic_store_n(&m_StopCounting, false, __ATOMIC_RELEASE);
            Ref<System::Threading::Thread> thread =
                New<System::Threading::Thread>(System::Threading::ThreadStart::Bind<&AppMain::CountTicks>(Ref<AppMain>(this)));
            thread->set_Priority(System::Threading::ThreadPriority::Highest);
            // A background thread does not keep the process alive when the application ends.
            thread->set_IsBackground(true);
            m_CounterThread = thread;
            thread->Start();
        }
        Starting = false;
        FpsWindowStart = MorvaEngine::Time::get_realtimeSinceStartup();
    }

    // Only signals and does not wait: the thread may sleep through one more step before it sees
    // the flag.
    void AppMain::OnDestroy() { __atomic_store_n(&m_StopCounting, true, __ATOMIC_RELEASE); }

    void AppMain::CountTicks()
    {
        while (!__atomic_load_n(&m_StopCounting, __ATOMIC_ACQUIRE))
        {
            // Atomic because the overlay reads the count from another thread. Relaxed order is
            // enough, as no other data depends on the number.
            __atomic_fetch_add(&Ticks, 1, __ATOMIC_RELAXED);
            System::Threading::Thread::Sleep(kCountStepMilliseconds);
        }
    }

    void AppMain::Tick()
    {
        // Counts from 0 to kTickCount - 1 and wraps; with a count of 4 the sequence is 0, 1, 2, 3,
        // 0.
        TickIndex = TickIndex == kTickCount - 1 ? 0 : TickIndex + 1;
        // The array is held for the whole pass, so a callback that assigns a new ActionsB takes
        // effect from the next tick. A slot changed in the same array is seen at once if its turn
        // is still to come.
        Ref<Array<Ref<System::Action<>>>> slots = ActionsB;
        for (int32_t i = 0; i < slots->get_Length(); ++i)
            if (Ref<System::Action<>> action = slots->at(i); action.Get() != nullptr)
                action->Invoke();
    }

    void AppMain::Update()
    {
        const float now = MorvaEngine::Time::get_realtimeSinceStartup();
        RealTime = now;
        // While the overlay pauses input, TouchState keeps its value and the sequence continues
        // from there afterwards.
        if (!OverlayPaused)
        {
            if (TouchState == 0)
            {
                if (PanelRegistry::PollMouse(false))
                {
                    TouchState = 1;
                    // Remembers the panels present at the press. A panel opened between press and
                    // release is not in this copy and so is not hidden by the same click.
                    PressedPanels = PanelRegistry::GetPanels()->ToArray();
                }
            }
            else if (TouchState == 1)
            {
                if (PanelRegistry::PollMouse(true))
                    TouchState = 2;
            }
            else
            {
                // Runs one frame after the second poll succeeded, so code reacting to the release
                // in that frame still finds the panels shown.
                if (PressedPanels.Get() != nullptr)
                    GameUi::ApplyPanelActionTo(PressedPanels, kHidePanelsAction, nullptr);
                else
                    GameUi::ApplyPanelAction(nullptr, kHidePanelsAction, nullptr);
                PressedPanels = nullptr;
                TouchState = 0;
            }
        }
        // Without this test a second copy would run its own launch, as the launch flags belong to
        // each object.
        if (get_Instance().Get() == this)
            DriveLaunch();
        ++FrameCount;
        // The rate is an average over the window: 30 frames in 0.6 seconds give 50. Since the
        // window must be longer than FpsInterval, the divisor cannot be zero with a positive
        // interval.
        if (FpsWindowStart + FpsInterval < now)
        {
            Fps = (float)((double)FrameCount / ((double)now - FpsWindowStart));
            FrameCount = 0;
            FpsWindowStart = now;
        }
    }

    void AppMain::OnGUI()
    {
        // The matrix has to be set first, because it applies to the labels drawn after it.
        ApplyGuiMatrix();
        DrawDebugOverlay();
    }

    void AppMain::ApplyGuiMatrix()
    {
        using namespace MorvaEngine;
        GUI::set_matrix(Matrix4x4::TRS(Vector3(0.0f, 0.0f, 0.0f), Quaternion::get_identity(), Vector3(GuiScaleX, GuiScaleY, 1.0f)));
    }

    void AppMain::DrawDebugOverlay()
    {
        // The overlay needs a live root and a hook that answers true. The hook is tested for null
        // before it is called.
        if (!MorvaEngine::Object::op_Implicit(GameRoot::get_Instance()) || hooks.overlayShown == nullptr || !hooks.overlayShown())
            return;
        using MorvaEngine::GUIAutoLayout;
        GUIAutoLayout::Label(Text(kOverlayTitle), nullptr);
        GUIAutoLayout::Label(String::Empty(), nullptr);
        GUIAutoLayout::Label(String::Empty(), nullptr);
        // The size must match the entries filled below: three labels, each followed by its value,
        // joined into one line.
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(6);
        parts->at(0) = Text(kOverlayConfigLabel);
        parts->at(1) = hooks.clientTag != nullptr ? hooks.clientTag() : String::Empty();
        parts->at(2) = Text(kOverlayFpsLabel);
        parts->at(3) = System::ToString(Fps, Text(kOverlayFpsFormat));
        parts->at(4) = Text(kOverlayTicksLabel);
        parts->at(5) = System::ToString(get_Ticks());
        GUIAutoLayout::Label(String::Concat(parts), nullptr);
    }

    // [SECTION] Services
    void AppMain::DelayCall(Ref<System::Action<>> action, float seconds)
    {
        // A null action is dropped here because CreateDelay invokes it without a test.
        if (action.Get() != nullptr)
            StartCoroutine(CreateDelay(action, seconds));
    }

    Ref<System::Collections::IEnumerator> AppMain::CreateDelay(Ref<System::Action<>> action, float seconds)
    {
        co_yield New<MorvaEngine::WaitForSeconds>(seconds);
        action->Invoke();
    }

    void AppMain::QuitApp()
    {
        // Held until the method returns, so calls from two threads run the quit hook one after the
        // other.
        Lock lock(ExitLock);
        if (hooks.quit != nullptr)
            hooks.quit();
        else
            LevelLog::Error(Text(kNoQuitLog));
    }
}

QUORAX_REGISTER(game::LaunchHandler, game::kGameImage) {}

QUORAX_REGISTER(game::AppMain, game::kGameImage)
{
    QUORAX_FIELD(StartMode);
    QUORAX_FIELD(Ticks);
    QUORAX_FIELD(RealTime);
    QUORAX_FIELD(FpsInterval);
    QUORAX_FIELD(FpsWindowStart);
    QUORAX_FIELD(FrameCount);
    QUORAX_FIELD(Fps);
    QUORAX_FIELD(GuiScaleX);
    QUORAX_FIELD(GuiScaleY);
    QUORAX_FIELD(GuiScale);
    QUORAX_FIELD(ActionsA);
    QUORAX_FIELD(ActionsB);
    QUORAX_FIELD(ExitLock);
    QUORAX_FIELD(TickIndex);
    QUORAX_FIELD(Starting);
    QUORAX_FIELD(ReservedFlag);
    QUORAX_FIELD(NotWindowsEditor);
    QUORAX_FIELD(ReservedText);
    QUORAX_FIELD(ReservedNumber);
    QUORAX_FIELD(TouchState);
    QUORAX_FIELD(PressedPanels);
    QUORAX_FIELD(logSetting);
    // These four hold the progress of the running object, its thread and its launch steps, and are
    // kept out of serialization so that a new object begins with its own.
    QUORAX_FIELD(m_CounterThread, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_StopCounting, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_LaunchSettingsApplied, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_LaunchRaised, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(AppEvent);
    QUORAX_FIELD(OverlayPaused);
    QUORAX_FIELD(AppEventRaised);
    QUORAX_FIELD(StartupPending);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(set_Instance);
    QUORAX_METHOD(SetInstance);
    QUORAX_METHOD(EnsureInstance);
    QUORAX_METHOD(RaiseAppEvent);
    QUORAX_METHOD(MarkEvent);
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDestroy, QUORAX_PRIVATE);
    QUORAX_METHOD(Tick, QUORAX_PRIVATE);
    QUORAX_METHOD(OnGUI, QUORAX_PRIVATE);
    QUORAX_METHOD(ApplyGuiMatrix);
    QUORAX_METHOD(DrawDebugOverlay);
    QUORAX_METHOD(DelayCall);
    QUORAX_METHOD(CreateDelay);
    QUORAX_METHOD(QuitApp);
    QUORAX_METHOD(CountTicks, QUORAX_PRIVATE);
}
