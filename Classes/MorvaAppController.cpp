// The controller's launch, life cycle, notification and URL entry points, and the C
// functions of the application shell.
#include "Classes/MorvaAppController.h"

#include <stdio.h>
#include <stdlib.h>

#include "Classes/Morva/DeviceFacts.h"
#include "Classes/Morva/DisplayManager.h"
#include "Classes/Notifications.h"
#include "Classes/ShellApi.h"
#include "Classes/ShellDiagnostics.h"
#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Classes/ShellSettings.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/MorvaView.h"
#include "Classes/UI/MorvaViewControllerBaseiOS.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/PlatformBridge/WXApiManager.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostPaths.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/MessagingService/WXApi.h"
#include "Platform/PushService/PushService.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"

// [SECTION] Shell flags
bool osAtLeast7_0, osAtLeast8_0, osAtLeast8_1, osAtLeast8_2, osAtLeast8_3, osAtLeast9_0, osAtLeast9_1, osAtLeast10_0;
// Shared by the controller's two source files. didResignActive holds back frames, touches and
// presents, and MorvaRequestQuit sets it as well; wasPausedAtResign separates a pause the game
// made from one the shell made.
bool graphicsReady, engineStarted, wasPausedAtResign, skipPresent, didResignActive;

namespace
{
    const char kControllerFile[] = "MorvaAppController.cpp";

    // Alert, badge and sound.
    const uint32_t kUserNotificationTypes = 7;
    // Every kind of content the messaging service can share.
    const uint64_t kMessagingSupportedContent = 8191;

    // Flushes after every line, so the life cycle log is complete up to the last event even if the
    // process ends abruptly.
    void PrintLine(const char* line)
    {
        fputs(line, stdout);
        fputc('\n', stdout);
        fflush(stdout);
    }

    // Passed to AddAlias at launch, where the outcome of the registration changes nothing.
    void IgnorePushCompletion(void*, int32_t, const char*) {}

    // Read once, by CreateMorvaAppController; a later change does not reach a controller that
    // already exists.
    bool s_BatchMode = false;
}

void SetMorvaShellBatchMode(bool batchMode)
{
    s_BatchMode = batchMode;
}

// Sets each flag whose version is not newer than the given one: "9.0" turns on everything up to
// osAtLeast9_0 and leaves 9.1 and 10.0 off. Null clears them all. TryRenderingAPI reads these
// flags, so they must be set before launch selects an interface.
void SetShellVersionFlags(const char* systemVersion)
{
    // Pairs a flag with the lowest system version that turns it on.
    struct Gate
    {
        bool* flag;
        const char* version;
    };
    const Gate gates[] = {
        {&osAtLeast7_0, "7.0"}, {&osAtLeast8_0, "8.0"}, {&osAtLeast8_1, "8.1"}, {&osAtLeast8_2, "8.2"},
        {&osAtLeast8_3, "8.3"}, {&osAtLeast9_0, "9.0"}, {&osAtLeast9_1, "9.1"}, {&osAtLeast10_0, "10.0"},
    };
    for (const Gate& gate : gates)
        *gate.flag = systemVersion != nullptr && CompareVersionStrings(systemVersion, gate.version) >= 0;
}

void ResetShellFlags()
{
    // A null version is the way to clear every version flag.
    SetShellVersionFlags(nullptr);
    graphicsReady = engineStarted = wasPausedAtResign = skipPresent = didResignActive = false;
}

// [SECTION] MorvaAppController: launch
MorvaAppController::MorvaAppController() = default;

MorvaAppController::~MorvaAppController()
{
    // Deleted directly, not through destroyDisplayLink, which would leave the deletion to a queued
    // task.
    delete m_DisplayLink;
    // Withdraws only its own registration; a delegate that somebody else has set since then stays
    // in place.
    if (host::UserNotificationCenter::Current().GetDelegate() == this)
        host::UserNotificationCenter::Current().SetDelegate(nullptr);
    HideActivityIndicator();
    HideSplashScreen();
    // The window first: it lets the views and controllers go.
    delete m_Window;
    delete m_SnapshotView;
    // The slot is a reference, so clearing it changes the array itself and no deleted controller
    // stays reachable through it.
    for (MorvaViewControllerBase*& slot : m_ViewControllers)
    {
        delete slot;
        slot = nullptr;
    }
    // The touch code must let go of the view before the next line deletes it.
    SetTouchMainView(nullptr);
    delete m_MorvaView;
    host::DestroyGLContext(m_EAGLContext);
}

// Null when the application has no delegate or one of another class, which is why the handlers and
// C functions test the result.
MorvaAppController* MorvaAppController::Current()
{
    return dynamic_cast<MorvaAppController*>(host::Application::Shared().GetDelegate());
}

namespace
{
    // The process's quit (HostRequestQuit, from the game's platform bridge or after the
    // engine's own quit): the application terminates at the run loop's next turn, so the
    // engine shuts down as at any other termination and the process entry answers 0.
    void TerminateMorvaApplication(void*) { host::Application::Shared().RequestTerminate(); }
}

host::ApplicationDelegate* CreateMorvaAppController()
{
    MorvaAppController* controller = new MorvaAppController();
    controller->setBatchMode(s_BatchMode);
    // With this handler set, MorvaRequestQuit ends the application through its normal termination
    // instead of calling exit itself.
    controller->setQuitHandler(&TerminateMorvaApplication, nullptr);
    return controller;
}

bool MorvaAppController::WillFinishLaunching(host::Application&, const host::PropertyList&)
{
    return true;
}

// Prepares everything up to the user interface but starts no graphics and no scene; that waits for
// startMorva, which the first DidBecomeActive schedules.
bool MorvaAppController::DidFinishLaunching(host::Application& application, const host::PropertyList& options)
{
    PrintLine("-> applicationDidFinishLaunching()");

    // A launch caused by a local notification finds its content in the options, and it is handled
    // here like one that arrives while running.
    if (const host::PropertyList* notification = options.Find(host::kLaunchOptionsLocalNotificationKey))
        OnLocalNotificationReceived(*notification);

    if (!application.IsGeneratingDeviceOrientationNotifications())
        application.BeginGeneratingDeviceOrientationNotifications();

    // Prints its failure and ends the process with exit code 1 when the engine cannot start.
    PlayerLaunch(HostGetBundlePath());

    selectRenderingAPI();
    // The view class is told the interface before createMorvaView makes an instance, and
    // renderingAPI() is valid only after the selection above.
    MorvaRenderingView::InitializeForAPI(renderingAPI());

    m_Window = new host::Window(host::Screen::Main().GetBounds());
    m_MorvaView = createMorvaView();
    SetTouchMainView(m_MorvaView);

    // The display manager must exist before the main display can be fetched from it and tied to
    // the window and view made above.
    DisplayManager* displays = DisplayManager::Initialize();
    m_MainDisplay = displays->mainDisplay();
    m_MainDisplay->createWithWindow(m_Window, m_MorvaView);

    createUI();
    preStartMorva();
    KeyboardDelegate::Initialize();

    // Loaded once; the messaging and push registrations below take their identifiers from this
    // same copy.
    const ShellSettings settings = LoadShellSettings();
    ApplyShellSettings(settings);
    WXApi::RegisterApp(settings.messagingAppId.c_str(), true);
    WXApi::RegisterAppSupportContentFlag(kMessagingSupportedContent);

    application.RegisterUserNotificationSettings(kUserNotificationTypes);
    application.RegisterForRemoteNotifications();

    PushService::SetLogEnabled(true);
    PushService::Setup(options, settings.pushAppKey.c_str(), settings.pushChannel.c_str(), false);
    // From here on, WillPresentNotification and DidReceiveNotificationResponse arrive at this
    // object; the destructor takes the registration back.
    host::UserNotificationCenter::Current().SetDelegate(this);
    PushService::RegisterForRemoteNotificationConfig(kUserNotificationTypes, this);
    PushService::AddAlias(settings.pushAlias.c_str(), settings.pushAliasType.c_str(), IgnorePushCompletion, nullptr);
    return true;
}

// [SECTION] Life cycle
void MorvaAppController::DidBecomeActive(host::Application&)
{
    PrintLine("-> applicationDidBecomeActive()");
    removeSnapshotView();
    // Before the engine has started, the first activation only schedules the start; later ones
    // give back focus and undo the shell's own pause. A game that was already paused when it
    // resigned has wasPausedAtResign set and stays paused.
    if (engineStarted)
    {
        // Resumes only what the shell paused itself at resign.
        if (PlayerIsPaused() && !wasPausedAtResign)
        {
            PlayerWillResume();
            PlayerPause(0);
        }
        PlayerSetFocus(1);
    }
    else if (!m_StartScheduled)
    {
        // Keeps a second activation that comes before the task has run from scheduling another
        // start.
        m_StartScheduled = true;
        // Run from the run loop with no delay, so this callback returns before the long start
        // begins.
        host::RunLoop::Main().Perform(&StartMorvaTask, this, 0.0);
    }
    didResignActive = false;
}

void MorvaAppController::StartMorvaTask(void* controller)
{
    static_cast<MorvaAppController*>(controller)->startMorva();
}

// The order matters: graphics first, then the display list and the first scene, and the display
// link near the end, so that no tick draws before there is a scene.
void MorvaAppController::startMorva()
{
    if (engineStarted)
    {
        // Starting twice would initialise the engine's graphics a second time.
        HostHandleAssertionFailure("-[MorvaAppController startMorva:]", kControllerFile, 142,
                                   "[MorvaAppController startMorva:] called after Morva has been initialized");
        return;
    }
    // Creates the device (which calls HostNotifyGfxInited back); prints its failure and ends
    // the process with exit code 1 when graphics cannot start.
    PlayerStartGraphics(false);
    if (DisplayManager* displays = DisplayManager::Instance())
        displays->updateDisplayListInMorva();
    PlayerStartFirstScene();
    showGameUI();
    createDisplayLink();
    PlayerSetFocus(1);
}

void MorvaAppController::WillResignActive(host::Application&)
{
    PrintLine("-> applicationWillResignActive()");
    if (engineStarted)
    {
        // Focus goes first, so the engine knows of the loss before the last frame and the pause.
        PlayerSetFocus(0);
        // Read before PlayerPause below; afterwards it would always say paused and DidBecomeActive
        // would never resume the game.
        wasPausedAtResign = PlayerIsPaused();
        // A negative background behaviour keeps the game running.
        if (!wasPausedAtResign && (uint32_t)PlayerSettingAppInBackgroundBehavior() <= 1u)
        {
            // Reached for behaviours 0 and 1 only: the unsigned cast turns -1 into 4294967295,
            // which fails the test just as 2 does.
            PlayerWillPause();
            // The scripts hear of the pause in this frame.
            repaint();
            // Has to follow the repaint, which leaves out the engine's frame once the player is
            // paused.
            PlayerPause(1);
            // The snapshot is queued, so it is made after this callback has finished, with
            // didResignActive already set.
            host::DispatchAsyncMain(&SnapshotTask, this);
        }
    }
    // Set last, because callbackPresent drops presents while it is on and the frame drawn above
    // would not be shown.
    didResignActive = true;
}

void MorvaAppController::SnapshotTask(void* data)
{
    MorvaAppController& controller = *static_cast<MorvaAppController*>(data);
    // If the application became active again before this task ran, no snapshot may be laid over
    // the running game.
    if (!didResignActive)
        return;
    // When no new snapshot can be made, the one already held is kept; otherwise the old one is
    // deleted before its pointer is replaced.
    if (host::View* snapshot = controller.createSnapshotView())
    {
        delete controller.m_SnapshotView;
        controller.m_SnapshotView = snapshot;
    }
}

// Queued on the main thread in the same way as the making of the snapshot, so the view outlives
// the activation callback for a moment.
void MorvaAppController::removeSnapshotView()
{
    host::DispatchAsyncMain(&RemoveSnapshotTask, this);
}

void MorvaAppController::RemoveSnapshotTask(void* data)
{
    MorvaAppController* controller = static_cast<MorvaAppController*>(data);
    // Deleting null does nothing, so this also serves an activation that had no snapshot before
    // it.
    delete controller->m_SnapshotView;
    controller->m_SnapshotView = nullptr;
}

void MorvaAppController::DidEnterBackground(host::Application&)
{
    PrintLine("-> applicationDidEnterBackground()");
}

void MorvaAppController::WillEnterForeground(host::Application& application)
{
    PrintLine("-> applicationWillEnterForeground()");
    // Before the start there is no engine surface to renew. The badge below is cleared in either
    // case.
    if (engineStarted && m_MorvaView != nullptr)
        m_MorvaView->recreateGLESSurfaceIfNeeded();
    application.SetIconBadgeNumber(0);
}

void MorvaAppController::DidReceiveMemoryWarning(host::Application&)
{
    PrintLine("WARNING -> applicationDidReceiveMemoryWarning()");
    PlayerLowMemory();
}

void MorvaAppController::WillTerminate(host::Application&)
{
    PrintLine("-> applicationWillTerminate()");
    // The engine shuts down first, while motion and location are still there; those two stop
    // afterwards.
    PlayerQuit();
    SensorsStopMotion();
    ReleaseLocationService();
}

uint32_t MorvaAppController::SupportedInterfaceOrientations(host::Application&)
{
    return 30;
}

// The context is kept beside the handler; MorvaRequestQuit asks hasQuitHandler before it calls.
void MorvaAppController::setQuitHandler(QuitHandler handler, void* context)
{
    m_QuitHandler = handler;
    m_QuitContext = context;
}

// [SECTION] Notifications and URLs
void MorvaAppController::DidReceiveLocalNotification(host::Application&, const host::PropertyList& notification)
{
    // Listeners inside the application hear of it first, then the notification handler; the remote
    // and failed registration cases keep the same order.
    HostPostAppNotification("kMorvaDidReceiveLocalNotification", &notification);
    OnLocalNotificationReceived(notification);
}

void MorvaAppController::DidReceiveRemoteNotification(host::Application&, const host::PropertyList& payload)
{
    HostPostAppNotification("kMorvaDidReceiveRemoteNotification", &payload);
    OnRemoteNotificationReceived(payload);
}

void MorvaAppController::DidFailToRegisterForRemoteNotifications(host::Application&, const char* error)
{
    // The error text travels as a plain string property list, not as a dictionary, so a listener
    // must read it as a string.
    const host::PropertyList info = host::PropertyList::String(error);
    HostPostAppNotification("kMorvaDidFailToRegisterForRemoteNotificationsWithError", &info);
    OnRemoteRegistrationFailed(error);
}

void MorvaAppController::DidRegisterForRemoteNotifications(host::Application&, const void* token, size_t size)
{
    // The token addresses this device: its size is logged, never its bytes.
    ShellSystemLog("=======<token, %zu bytes>", token != nullptr ? size : (size_t)0);
    PushService::RegisterDeviceToken(token, size);
}

void MorvaAppController::DidReceiveRemoteNotificationWithFetch(host::Application&, const host::PropertyList& payload,
                                                               host::FetchCompletionHandler handler, void* context)
{
    PushService::SetAutoAlertEnabled(false);
    const char* version = DeviceSystemVersion();
    // atoi stops at the first dot: "9.3" gives 9 and is handed to the push service, "10.2" gives
    // 10 and is not. An unknown version counts as an older system.
    const bool handOver = version == nullptr || atoi(version) <= 9;
    if (handOver)
        PushService::HandleRemoteNotification(payload);
    // Called once in every case: 0 new data, 1 no data (later systems deliver through the
    // notification centre).
    if (handler != nullptr)
        handler(context, handOver ? 0 : 1);
}

void MorvaAppController::WillPresentNotification(const host::UserNotification& notification,
                                                 host::PresentationCompletionHandler handler, void* context)
{
    // Only pushed notifications go to the push service; a local one goes straight to the handler
    // and is still presented.
    if (notification.pushTrigger)
    {
        PushService::SetAutoAlertEnabled(false);
        // The push service takes a reference, so missing user information is replaced by an empty
        // dictionary.
        PushService::HandleRemoteNotification(notification.userInfo != nullptr ? *notification.userInfo
                                                                                : host::PropertyList::Dictionary());
    }
    // Alert, badge and sound.
    if (handler != nullptr)
        handler(context, 7);
}

void MorvaAppController::DidReceiveNotificationResponse(const host::UserNotification& notification,
                                                        host::CompletionHandler handler, void* context)
{
    // Unlike WillPresentNotification this leaves the automatic alert setting as it is. The
    // completion handler is called for local and pushed notifications alike.
    if (notification.pushTrigger)
        PushService::HandleRemoteNotification(notification.userInfo != nullptr ? *notification.userInfo
                                                                               : host::PropertyList::Dictionary());
    if (handler != nullptr)
        handler(context);
}

bool MorvaAppController::OpenURL(host::Application&, const char* url, const char* sourceApplication,
                                 const host::PropertyList& annotation)
{
    // Holds only the parts that were given, so a listener must expect any of the three keys to be
    // absent.
    host::PropertyList info = host::PropertyList::Dictionary();
    if (url != nullptr)
        info.Set("url", host::PropertyList::String(url));
    if (sourceApplication != nullptr)
        info.Set("sourceApplication", host::PropertyList::String(sourceApplication));
    if (!annotation.IsNull())
        info.Set("annotation", annotation);
    HostPostAppNotification("kMorvaOnOpenURL", &info);
    // The answer comes from the messaging service alone; what listeners of the notification do
    // with the URL does not change it.
    return WXApi::HandleOpenURL(url, &WXApiManager::sharedManager());
}

bool MorvaAppController::HandleOpenURL(host::Application&, const char* url)
{
    // This shorter entry point posts no notification, so listeners for kMorvaOnOpenURL do not hear
    // of URLs that arrive here.
    return WXApi::HandleOpenURL(url, &WXApiManager::sharedManager());
}

// [SECTION] C functions
void MorvaRequestQuit()
{
    // No more frames.
    didResignActive = true;
    MorvaAppController* controller = MorvaAppController::Current();
    if (controller != nullptr && controller->hasQuitHandler())
    {
        // With the handler set at creation this only requests termination and returns, so the
        // caller goes on running until the run loop's next turn.
        controller->callQuitHandler();
        return;
    }
    // Without a controller or handler the process ends right here with code 0, and the function
    // does not return.
    fflush(nullptr);
    exit(0);
}

// May be called in the middle of a frame, since destroyDisplayLink puts off the deletion of the
// link.
void MorvaDestroyDisplayLink()
{
    if (MorvaAppController* controller = MorvaAppController::Current())
        controller->destroyDisplayLink();
}

// userInfo must point to a host::PropertyList or be null: the cast from void checks nothing. The
// application's delegate is given as the sender.
extern "C" void HostPostAppNotification(const char* name, const void* userInfo)
{
    host::NotificationCenter::Default().Post(name, host::Application::Shared().GetDelegate(),
                                             static_cast<const host::PropertyList*>(userInfo));
}

extern "C" void* HostGetRootViewController()
{
    MorvaAppController* controller = MorvaAppController::Current();
    return controller != nullptr ? controller->rootViewController() : nullptr;
}

extern "C" void* HostGetMainView()
{
    MorvaAppController* controller = MorvaAppController::Current();
    return controller != nullptr ? controller->morvaView() : nullptr;
}

extern "C" int32_t HostGetContentOrientation()
{
    MorvaAppController* controller = MorvaAppController::Current();
    // Zero also stands for a missing controller or view, so a caller cannot tell that case from a
    // view that answers 0.
    return controller != nullptr && controller->morvaView() != nullptr ? controller->morvaView()->contentOrientation() : 0;
}
