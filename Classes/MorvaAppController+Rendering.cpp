// The controller's rendering category: the choice of the rendering interface, the display
// link and the frame it drives, the present and frame-rate callbacks, and the handlers of
// HostShell.h's functions.
#include "Classes/MorvaAppController.h"

#include "Classes/Morva/DeviceFacts.h"
#include "Classes/Morva/DisplayManager.h"
#include "Classes/Morva/MetalSurfaces.h"
#include "Classes/Morva/PlayerPrefs.h"
#include "Classes/Morva/SystemServices.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellEngine/ShellEngineHelpers.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/iPhone_Sensors.h"
#include "Classes/UI/MorvaView.h"
#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostPropertyList.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"

namespace
{
    // Passed with both assertion reports of this file as the place of the failure.
    const char kRenderingFile[] = "MorvaAppController+Rendering.cpp";
    // Sizes the array that selectRenderingAPI has filled and bounds the loop that reads it.
    enum { kMaxRenderingAPIs = 3 };

    // The shape of the function found by name in the Metal framework; TryRenderingAPI takes a null
    // result as no Metal device.
    typedef void* (*CreateSystemDefaultDevice)();

    // [SECTION] Handlers of the host's functions
    MorvaDisplaySurfaceBase* MainSurface();

    // Runs one engine frame. The scope object lives until the function returns, so the pre-frame
    // step and the frame both run inside it.
    void MorvaHostRepaint()
    {
        // The frame draws with the main display's context (a Metal surface switches nothing).
        const EAGLContextScope scope(MainSurface());
        MorvaAppController* controller = MorvaAppController::Current();
        PlayerPreFrame();
        // PlayerFrame turns batch mode off: the batch step keeps it.
        if (controller != nullptr && controller->batchMode())
            PlayerFrameStep(true);
        else
            PlayerFrame();
    }

    // Called back while PlayerStartGraphics runs in startMorva; without a controller the notice is
    // dropped.
    void MorvaNotifyGfxInited()
    {
        if (MorvaAppController* controller = MorvaAppController::Current())
            controller->callbackGfxInited();
    }

    void MorvaPresent(const MorvaFrameStats* stats)
    {
        if (MorvaAppController* controller = MorvaAppController::Current())
            controller->callbackPresent(stats);
    }

    void MorvaSetTargetFrameRate(int32_t framesPerSecond)
    {
        if (MorvaAppController* controller = MorvaAppController::Current())
            controller->callbackFramerateChange(framesPerSecond);
    }


    int32_t MorvaSelectedAPI()
    {
        return SelectedRenderingAPI();
    }

    // Null without a controller or a main display, and also when the display has no surface yet,
    // so the getters below test the result before reading a buffer from it.
    MorvaDisplaySurfaceBase* MainSurface()
    {
        MorvaAppController* controller = MorvaAppController::Current();
        return controller != nullptr && controller->mainDisplay() != nullptr ? controller->mainDisplay()->surface() : nullptr;
    }

    void MorvaInitMainDisplayRendering()
    {
        MorvaAppController* controller = MorvaAppController::Current();
        if (controller != nullptr && controller->mainDisplay() != nullptr)
            controller->mainDisplay()->initRendering();
    }

    void* MorvaGetMetalBundle()
    {
        MorvaAppController* controller = MorvaAppController::Current();
        return controller != nullptr ? controller->metalBundle() : nullptr;
    }

    void* MorvaGetMetalDevice()
    {
        MorvaAppController* controller = MorvaAppController::Current();
        return controller != nullptr ? controller->metalDevice() : nullptr;
    }

    void* MorvaGetEAGLContext()
    {
        MorvaAppController* controller = MorvaAppController::Current();
        return controller != nullptr ? controller->eaglContext() : nullptr;
    }

    // Each link of the chain from controller to display to Metal surface may be null; the first
    // null one makes the whole answer null.
    void* MorvaGetMainCommandQueue()
    {
        MorvaAppController* controller = MorvaAppController::Current();
        DisplayConnection* main = controller != nullptr ? controller->mainDisplay() : nullptr;
        MorvaDisplaySurfaceMTL* surface = main != nullptr ? main->surfaceMTL() : nullptr;
        return surface != nullptr ? surface->commandQueue : nullptr;
    }

    void* MorvaGetMainColorBuffer()
    {
        MorvaDisplaySurfaceBase* surface = MainSurface();
        return surface != nullptr ? surface->engineColorBuffer : nullptr;
    }

    void* MorvaGetMainDepthBuffer()
    {
        MorvaDisplaySurfaceBase* surface = MainSurface();
        return surface != nullptr ? surface->engineDepthBuffer : nullptr;
    }

    void MorvaEndFrameRendering()
    {
        if (DisplayManager* displays = DisplayManager::Instance())
            displays->endFrameRendering();
    }

    // Leaves the current back buffer as it is when there is no main surface.
    void MorvaSetMainBackBuffer()
    {
        if (MorvaDisplaySurfaceBase* surface = MainSurface())
            SetBackBufferSurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
    }

    bool MorvaHasLaunchStoryboard()
    {
        return GetLaunchStoryboardName() != nullptr;
    }

    // [SECTION] The engine's displays are the display manager's.
    void* MorvaMainContextGLES()
    {
        return GetMainDisplayContextGLES();
    }

    // This and the next three handlers use the display manager without a null test, so
    // DisplayManager::Initialize must have run; DidFinishLaunching does that well before
    // startMorva starts the graphics.
    int32_t MorvaDisplayCount()
    {
        return DisplayManager::Instance()->displayCount();
    }

    void* MorvaDisplayHandle(int32_t index)
    {
        return DisplayManager::Instance()->engineDisplayHandle(index);
    }

    DisplaySize* MorvaDisplaySize(void* display)
    {
        return DisplayManager::Instance()->engineDisplaySize(display);
    }

    void MorvaCreateDisplaySurface(void* display)
    {
        DisplayManager::Instance()->createEngineDisplaySurface(display);
    }
}

void InstallMorvaShellHandlers()
{
    // Starts with every entry null, so a handler that nobody fills in below stays null in the
    // installed table.
    HostShellHandlers handlers = {};
    handlers.setTargetFrameRate = &MorvaSetTargetFrameRate;
    handlers.requestQuit = &MorvaRequestQuit;
    handlers.destroyDisplayLink = &MorvaDestroyDisplayLink;
    // The keyboard and sensor code get the same table to add their own entries, so both calls must
    // come before the install at the end.
    InstallKeyboardHandlers(handlers);
    InstallSensorHandlers(handlers);
    handlers.hasLaunchStoryboard = &MorvaHasLaunchStoryboard;
    handlers.playerPrefsSynchronize = &PlayerPrefsSynchronizeHandler;
    handlers.repaint = &MorvaHostRepaint;
    handlers.notifyGfxInited = &MorvaNotifyGfxInited;
    handlers.present = &MorvaPresent;
    handlers.selectedRenderingAPI = &MorvaSelectedAPI;
    handlers.initMainDisplayRendering = &MorvaInitMainDisplayRendering;
    handlers.getMetalBundle = &MorvaGetMetalBundle;
    handlers.getMetalDevice = &MorvaGetMetalDevice;
    handlers.getEAGLContext = &MorvaGetEAGLContext;
    handlers.mainContextGLES = &MorvaMainContextGLES;
    handlers.displayCount = &MorvaDisplayCount;
    handlers.getDisplayHandle = &MorvaDisplayHandle;
    handlers.getDisplaySize = &MorvaDisplaySize;
    handlers.createDisplaySurface = &MorvaCreateDisplaySurface;
    handlers.shutdownDisplays = &HostDestroyDisplayBuffers;
    handlers.getMainCommandQueue = &MorvaGetMainCommandQueue;
    handlers.getMainColorBuffer = &MorvaGetMainColorBuffer;
    handlers.getMainDepthBuffer = &MorvaGetMainDepthBuffer;
    handlers.startFrameRendering = &MorvaStartFrameRendering;
    handlers.endFrameRendering = &MorvaEndFrameRendering;
    handlers.setMainBackBuffer = &MorvaSetMainBackBuffer;
    HostInstallShellHandlers(&handlers);
}

// [SECTION] Rendering interface
bool MorvaAppController::TryRenderingAPI(int32_t api)
{
    // On success the new context or device stays in the controller's members. On false,
    // selectRenderingAPI goes on to the next interface in its list.
    switch (api)
    {
        case apiOpenGLES3:
            // Only version 3 has a system check; version 2 shares the creation code below and is
            // tried on every system.
            if (!osAtLeast7_0)
                return false;
            [[fallthrough]];
        case apiOpenGLES2:
        {
            // The old context is destroyed only after the new one has been asked for, and the
            // member takes the result even when it is null. If version 3 fails and version 2
            // follows, the second pass therefore starts from a null member, not from a dangling
            // one.
            host::GLContext* context = host::CreateGLContext(api == apiOpenGLES3 ? 3 : 2);
            host::DestroyGLContext(m_EAGLContext);
            m_EAGLContext = context;
            return context != nullptr;
        }
        case apiMetal:
        {
            if (!osAtLeast8_0)
                return false;
            m_MetalBundle = host::BundleWithPath(host::kMetalFrameworkPath);
            if (m_MetalBundle == nullptr)
                return false;
            // The bundle has to be loaded before the lookup, which searches loaded symbols. A
            // missing symbol ends as a null device and takes the same way out as a failed
            // creation.
            host::LoadBundle(m_MetalBundle);
            auto create = reinterpret_cast<CreateSystemDefaultDevice>(host::FindLoadedSymbol(host::kMetalCreateDeviceSymbol));
            m_MetalDevice = create != nullptr ? create() : nullptr;
            if (m_MetalDevice != nullptr)
                return true;
            // A framework without a usable device is let go again, so metalBundle() answers null
            // unless Metal was really chosen.
            host::UnloadBundle(m_MetalBundle);
            m_MetalBundle = nullptr;
            return false;
        }
        default:
            return false;
    }
}

// Clears the member as well, because the destructor destroys whatever context it still finds
// there.
void MorvaAppController::releaseRenderingContext()
{
    host::DestroyGLContext(m_EAGLContext);
    m_EAGLContext = nullptr;
}

// Tries the interfaces in the order SelectRenderingApis gives and keeps the first that works. If
// none does, the selection stays apiNone and SetCurrentRenderingApi is not called. Must run before
// renderingAPI() is asked.
void MorvaAppController::selectRenderingAPI()
{
    if (m_SelectedRenderingAPI != apiNone)
        HostHandleAssertionFailure("-[MorvaAppController selectRenderingAPI]", kRenderingFile, 132,
                                   "[MorvaAppController selectRenderingApi] called twice");
    // Reset first, so that a repeated call whose attempts all fail does not keep the earlier
    // choice.
    m_SelectedRenderingAPI = apiNone;
    int32_t apis[kMaxRenderingAPIs];
    const int32_t count = SelectRenderingApis(kMaxRenderingAPIs, apis);
    // Bounded by the array size as well as by the count, so a larger count cannot read past the
    // array.
    for (int32_t i = 0; i < count && i < kMaxRenderingAPIs; ++i)
    {
        if (TryRenderingAPI(apis[i]))
        {
            m_SelectedRenderingAPI = apis[i];
            break;
        }
    }
    if (m_SelectedRenderingAPI != apiNone)
        SetCurrentRenderingApi(m_SelectedRenderingAPI);
}

// Asking before the selection is reported as an assertion; if the handler returns, the caller gets
// apiNone.
int32_t MorvaAppController::renderingAPI()
{
    if (m_SelectedRenderingAPI == apiNone)
        HostHandleAssertionFailure("-[MorvaAppController renderingAPI]", kRenderingFile, 138,
                                   "[MorvaAppController renderingAPI] called before [MorvaAppController selectRenderingApi]");
    return m_SelectedRenderingAPI;
}

bool MorvaAppController::paused() const
{
    return PlayerIsPaused();
}

void MorvaAppController::setPaused(bool pause)
{
    PlayerPause(pause ? 1 : 0);
}

// [SECTION] Display link and frames
void MorvaAppController::createDisplayLink()
{
    // Drops an earlier link first, so the controller drives its frames from one link at a time.
    destroyDisplayLink();
    m_DisplayLink = new host::DisplayLink(&DisplayLinkCallback, this);
    // The link must already be in the member here, since callbackFramerateChange sets the interval
    // through it. It joins the run loop only afterwards, so its first tick already uses the right
    // interval.
    callbackFramerateChange(DisplayLinkTargetFrameRate());
    m_DisplayLink->AddToRunLoop(host::RunLoop::Main());
}

void MorvaAppController::destroyDisplayLink()
{
    if (m_DisplayLink == nullptr)
        return;
    // Stops further ticks at once; only the deletion waits.
    m_DisplayLink->Invalidate();
    // The link may be inside its own callback (a stop request during a frame): it is deleted
    // at the next turn.
    host::DispatchAsyncMain([](void* link) { delete static_cast<host::DisplayLink*>(link); }, m_DisplayLink);
    // Cleared now, not in the queued task: repaintDisplayLink reads the member after its frame to
    // learn whether the link is gone, and a second call returns early.
    m_DisplayLink = nullptr;
}

void MorvaAppController::DisplayLinkCallback(void* controller)
{
    static_cast<MorvaAppController*>(controller)->repaintDisplayLink();
}

// One tick of the display link: the frame, then the touches that queued up during it. Both are
// skipped while the application is inactive or quitting.
void MorvaAppController::repaintDisplayLink()
{
    // Remembered for the comparison at the end, because the frame may destroy the link or put a
    // new one in its place.
    host::DisplayLink* link = m_DisplayLink;
    // Paused for the whole tick, so that turning the run loop in processTouchEvents does not start
    // a second frame inside this one.
    if (link != nullptr)
        link->SetPaused(true);
    if (!didResignActive)
    {
        repaint();
        // A quit during the frame stops the touches too.
        if (!didResignActive)
            processTouchEvents();
    }
    // The frame may have ended the loop (a stop request destroys the link).
    if (m_DisplayLink != nullptr && m_DisplayLink == link)
        m_DisplayLink->SetPaused(false);
}

// Also called directly by WillResignActive for the last frame before a pause. Orientation, surface
// and keyboard updates are applied even while the player is paused; only the engine's frame is
// left out.
void MorvaAppController::repaint()
{
    checkOrientationRequest();
    if (m_MorvaView != nullptr)
        m_MorvaView->recreateGLESSurfaceIfNeeded();
    ApplyPendingKeyboardUpdate();
    if (!PlayerIsPaused())
        HostRepaint();
}

void MorvaAppController::processTouchEvents()
{
    // callbackFramerateChange decides whether the pump is on. While the application ignores
    // interaction, queued touches are left alone.
    if (!m_TouchPumpEnabled || host::Application::Shared().IsIgnoringInteractionEvents())
        return;
    if (m_TouchPumpMode == nullptr)
        m_TouchPumpMode = osAtLeast9_0 ? "NSDefaultRunLoopMode" : "NSRunLoopCommonModes";
    // Handles the touches that queued during the frame, without waiting.
    host::RunLoop::Main().AcceptInput();
}

void MorvaAppController::callbackGfxInited()
{
    // Anything other than Metal takes the GLES way.
    if (m_SelectedRenderingAPI == apiMetal)
        InitRenderingMTL();
    else
        InitRenderingGLES();
    // Set once the rendering helpers are ready and before the render delegate and the display are
    // brought in.
    graphicsReady = true;
    shouldAttachRenderDelegate();
    if (m_MainDisplay != nullptr)
        m_MainDisplay->initRendering();
    // Read after initRendering, and may still be null; the render delegate is then told with a
    // null surface and the screenshot setting is skipped.
    MorvaDisplaySurfaceBase* surface = m_MainDisplay != nullptr ? m_MainDisplay->surface() : nullptr;
    if (m_RenderDelegate != nullptr)
        m_RenderDelegate->mainDisplayInited(surface);
    if (m_MorvaView != nullptr)
        m_MorvaView->recreateGLESSurface();
    if (surface != nullptr)
        surface->screenshotEnabled = 1;
}

void MorvaAppController::callbackPresent(const MorvaFrameStats*)
{
    // After a resign or a quit request nothing more reaches the screen, even if the engine still
    // asks for a present.
    if (skipPresent || didResignActive)
        return;
    if (DisplayManager* displays = DisplayManager::Instance())
        displays->present();
}

void MorvaAppController::callbackFramerateChange(int32_t framesPerSecond)
{
    // Turns a rate into a number of 60 Hz refreshes per frame, cutting off the fraction: 60 gives
    // 1, 30 gives 2, and 25 gives 2 (from 2.4). Zero or a negative rate gives 1.
    int32_t interval = framesPerSecond >= 1 ? (int32_t)(60.0 / (double)framesPerSecond) : 1;
    // Rates above 60 come out as 0, for example 60 / 120 = 0.5, and are raised to 1.
    if (interval < 1)
        interval = 1;
    // Touches are pumped after the frame only at full rate on more than one processor; at 30
    // frames a second the pump is off.
    m_TouchPumpEnabled = interval == 1 && DeviceProcessorCount() > 1;
    // There is no link before createDisplayLink, which calls this method again once it has made
    // one.
    if (m_DisplayLink != nullptr)
        m_DisplayLink->SetFrameInterval(interval);
}
