#pragma once
// [SECTION] The application controller: the delegate of the application, which starts the
// engine in two stages (without graphics at launch, with graphics at the first
// activation), reacts to every life-cycle event by pausing, resuming, focusing or shutting
// the engine down, hands notification and URL callbacks on, owns the window, the main
// view, the root view controller and the display link, drives the frames and chooses the
// rendering interface. Everything it does to the engine goes through the player's entry
// points; what the engine asks of it comes back through HostShell.h's functions, whose
// handlers this controller installs. Main thread.
//
// Index: [SECTION] Shell flags, Rendering interface codes, MorvaAppController, C functions.
//
// The methods are split over MorvaAppController.cpp (launch and life cycle),
// MorvaAppController+Rendering.cpp (frames and the rendering interface) and
// UI/MorvaAppController+ViewHandling.cpp (views).

#include <stddef.h>
#include <stdint.h>

#include "Platform/Host/HostApplication.h"

struct MorvaFrameStats;
class MorvaView;
class DisplayConnection;
class RenderPluginDelegate;
class MorvaViewControllerBase;
namespace host { class DisplayLink; class GLContext; class Bundle; class View; class ViewController; class Window; }

// [SECTION] Shell flags (main thread; all false at start)
extern bool osAtLeast7_0, osAtLeast8_0, osAtLeast8_1, osAtLeast8_2, osAtLeast8_3, osAtLeast9_0, osAtLeast9_1,
    osAtLeast10_0;
extern bool graphicsReady;      // the engine reported its graphics device ready
extern bool engineStarted;      // the game view was shown for the first time
extern bool wasPausedAtResign;  // the engine was paused already at the last resign
extern bool skipPresent;        // around the frames the shell renders itself
extern bool didResignActive;    // no frames while set
// Sets the eight version flags from a system version text (numeric comparison).
void SetShellVersionFlags(const char* systemVersion);
// Tests: every flag false again.
void ResetShellFlags();

// [SECTION] Rendering interface codes
enum
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// [SECTION] MorvaAppController
class MorvaAppController : public host::ApplicationDelegate, public host::UserNotificationCenterDelegate
{
public:
    typedef void (*QuitHandler)(void* context);

    MorvaAppController();
    ~MorvaAppController() override;

    // The application's delegate, when it is one of these (null otherwise).
    static MorvaAppController* Current();

    // Life cycle (host::ApplicationDelegate)
    bool WillFinishLaunching(host::Application& application, const host::PropertyList& options) override;
    bool DidFinishLaunching(host::Application& application, const host::PropertyList& options) override;
    void DidBecomeActive(host::Application& application) override;
    void WillResignActive(host::Application& application) override;
    void DidEnterBackground(host::Application& application) override;
    void WillEnterForeground(host::Application& application) override;
    void DidReceiveMemoryWarning(host::Application& application) override;
    void WillTerminate(host::Application& application) override;
    uint32_t SupportedInterfaceOrientations(host::Application& application) override;

    // Notifications and URLs
    void DidReceiveLocalNotification(host::Application& application, const host::PropertyList& notification) override;
    void DidReceiveRemoteNotification(host::Application& application, const host::PropertyList& payload) override;
    void DidReceiveRemoteNotificationWithFetch(host::Application& application, const host::PropertyList& payload,
                                               host::FetchCompletionHandler handler, void* context) override;
    void DidFailToRegisterForRemoteNotifications(host::Application& application, const char* error) override;
    void DidRegisterForRemoteNotifications(host::Application& application, const void* token, size_t size) override;
    bool OpenURL(host::Application& application, const char* url, const char* sourceApplication,
                 const host::PropertyList& annotation) override;
    bool HandleOpenURL(host::Application& application, const char* url) override;
    void WillPresentNotification(const host::UserNotification& notification, host::PresentationCompletionHandler handler,
                                 void* context) override;
    void DidReceiveNotificationResponse(const host::UserNotification& notification, host::CompletionHandler handler,
                                        void* context) override;

    // The second start stage, scheduled by the first activation.
    void startMorva();
    void preStartMorva() {}
    void removeSnapshotView();

    // Rendering category
    void selectRenderingAPI();
    int32_t renderingAPI();
    bool paused() const;
    void setPaused(bool paused);
    void createDisplayLink();
    void destroyDisplayLink();
    void repaintDisplayLink();
    void repaint();
    void processTouchEvents();
    void callbackGfxInited();
    void callbackPresent(const MorvaFrameStats* stats);
    void callbackFramerateChange(int32_t framesPerSecond);
    void shouldAttachRenderDelegate() {}

    // View handling
    MorvaView* createMorvaView();
    MorvaViewControllerBase* createAutorotatingMorvaViewController();
    // A new controller locked to orientation 1..4; null (an assertion failure) otherwise.
    MorvaViewControllerBase* createMorvaViewControllerForOrientation(int32_t orientation);
    // The kept controller of slot o (slot 0: the autorotating one), made on first use.
    MorvaViewControllerBase* createRootViewControllerForOrientation(int32_t orientation);
    MorvaViewControllerBase* createRootViewController();
    void willStartWithViewController(host::ViewController* controller);
    void willTransitionToViewController(host::ViewController*, host::ViewController*) {}
    void updateAppOrientation(int32_t orientation);
    void interfaceWillChangeOrientationTo(int32_t orientation);
    void interfaceDidChangeOrientationFrom(int32_t orientation);
    host::ViewController* topMostController();
    void createUI();
    void showGameUI();
    void transitionToViewController(host::ViewController* controller);
    void orientInterface(int32_t orientation);
    void orientMorva(int32_t orientation) { orientInterface(orientation); }
    // Every repaint and at showGameUI: applies a pending orientation request.
    void checkOrientationRequest();
    // A picture of the root view for the task switcher (from 8.0 on; null before). The
    // caller owns it.
    host::View* createSnapshotView();

    // Properties
    MorvaView* morvaView() const { return m_MorvaView; }
    host::View* rootView() const { return m_RootView; }
    host::ViewController* rootViewController() const { return m_RootViewController; }
    // The kept root controller of slot 0..4 (null when not made yet or out of range).
    MorvaViewControllerBase* viewControllerInSlot(int32_t slot) const;
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    RenderPluginDelegate* renderDelegate() const { return m_RenderDelegate; }
    void setRenderDelegate(RenderPluginDelegate* delegate) { m_RenderDelegate = delegate; }
    void setQuitHandler(QuitHandler handler, void* context);
    bool hasQuitHandler() const { return m_QuitHandler != nullptr; }
    void callQuitHandler() { m_QuitHandler(m_QuitContext); }
    host::Window* window() const { return m_Window; }
    void setWindow(void*) {}  // the window is the controller's own
    int64_t interfaceOrientation() const { return m_InterfaceOrientation; }
    host::DisplayLink* displayLink() const { return m_DisplayLink; }
    host::View* snapshotView() const { return m_SnapshotView; }
    bool isStartMorvaScheduled() const { return m_StartScheduled; }

    // The rendering interface's platform objects (kept by selectRenderingAPI).
    int32_t selectedRenderingAPI() const { return m_SelectedRenderingAPI; }
    host::Bundle* metalBundle() const { return m_MetalBundle; }
    void* metalDevice() const { return m_MetalDevice; }
    host::GLContext* eaglContext() const { return m_EAGLContext; }
    // The OpenGL ES context goes now: it lives in the engine's heaps, which the engine's
    // quit takes down before the controller itself goes.
    void releaseRenderingContext();
    bool touchPumpEnabled() const { return m_TouchPumpEnabled; }
    const char* touchPumpMode() const { return m_TouchPumpMode; }

    // Every frame while the shell is running in batch mode takes the batch step.
    void setBatchMode(bool batchMode) { m_BatchMode = batchMode; }
    bool batchMode() const { return m_BatchMode; }

private:
    static void StartMorvaTask(void* controller);
    static void SnapshotTask(void* controller);
    static void RemoveSnapshotTask(void* controller);
    static void DisplayLinkCallback(void* controller);
    bool TryRenderingAPI(int32_t api);

    MorvaView* m_MorvaView = nullptr;
    host::DisplayLink* m_DisplayLink = nullptr;
    host::Window* m_Window = nullptr;
    host::View* m_RootView = nullptr;
    host::ViewController* m_RootViewController = nullptr;
    host::View* m_SnapshotView = nullptr;
    DisplayConnection* m_MainDisplay = nullptr;
    MorvaViewControllerBase* m_ViewControllers[5] = {};
    int64_t m_InterfaceOrientation = 0;
    RenderPluginDelegate* m_RenderDelegate = nullptr;
    QuitHandler m_QuitHandler = nullptr;
    void* m_QuitContext = nullptr;
    bool m_StartScheduled = false;
    bool m_BatchMode = false;

    int32_t m_SelectedRenderingAPI = apiNone;
    host::Bundle* m_MetalBundle = nullptr;
    void* m_MetalDevice = nullptr;
    host::GLContext* m_EAGLContext = nullptr;
    bool m_TouchPumpEnabled = false;
    const char* m_TouchPumpMode = nullptr;
};

// Makes the controller for ApplicationMain (the delegate class "MorvaAppController"); it
// takes the batch-mode switch the process entry read, and its quit handler terminates the
// application at the run loop's next turn (the normal shut-down, exit code 0).
host::ApplicationDelegate* CreateMorvaAppController();
void SetMorvaShellBatchMode(bool batchMode);
// The handlers of HostShell.h's functions that the controller serves; installed at process
// entry.
void InstallMorvaShellHandlers();

// [SECTION] C functions of the controller (main thread)
void MorvaRequestQuit();            // HostRequestQuit's handler
void MorvaDestroyDisplayLink();     // HostDestroyDisplayLink's handler
