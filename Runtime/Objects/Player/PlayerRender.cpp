// The render step that draws every display, the present step, and the render-hook
// forwarders that screenshot capture shares with the player loop.
#include "Runtime/Objects/Player/PlayerLoop.h"

#include "Platform/Host/HostShell.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/Screenshot.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/StartupSplash.h"

namespace
{
    enum { kFrameStatsWordCount = 7 };

    // Written by the device when it presents (it is given this address at graphics start).
    constinit unsigned long long s_LastFrameStats[kFrameStatsWordCount] = {};

    void CallPlayerRenderHook(int hook)
    {
        if (PlayerLoopFunction function = GetPlayerLoopSlots().slots[hook])
            function();
    }

    void SetCurrentDisplay(int displayIndex)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetCurrentDisplay(displayIndex);
    }

    // One recovery attempt per pass; false leaves the device as it is.
    bool EnsureDeviceValid(GfxDevice& device)
    {
        if (device.IsValidState())
            return true;
        return device.HandleInvalidState() && device.IsValidState();
    }

}

void PlayerRenderFrame(bool presentNow)
{
    if (!IsGraphicsDeviceCreated())
        return;
    GfxDevice& device = GetGraphicsDevice();
    if (!EnsureDeviceValid(device))
    {
        // The pending-present flag keeps its value: the last rendered frame is still owed.
        LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
        return;
    }

    if (ILighting* lighting = GetILighting())
        lighting->UpdateProxyVolumes();
    RenderManager& renderManager = GetRenderManager();
    renderManager.RenderOffscreenCameras();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    if (!device.IsInsideFrame())
        device.BeginFrame();

    const int displayCount = HostDisplayCount();
    for (int display = 0; display < displayCount; ++display)
    {
        if (!IsDisplayRendered(display))
            continue;
        SetCurrentDisplay(display);
        device.SetActiveDisplay(display);
        renderManager.RenderOnscreenCameras(display);
        if (PlayerLoopDisplayFunction overlay = GetPlayerLoopSlots().displayHooks[115])
            overlay(display);
        if (HasStereoScreenManager())
        {
            RenderDisplayGUI(display);
            SetStereoEye(device, 1);
            RenderDisplayGUI(display);
            SetStereoEye(device, 0);
        }
        else
        {
            RenderDisplayGUI(display);
        }
    }

    renderManager.UpdateReflectionProbes();

    // The start-up splash over everything while the first scene loads.
    if (!StartupSplash::IsDone())
        StartupSplash::Draw(StartupSplash::GetState() < StartupSplash::kFadingOut);

    // Each camera that rendered dropped its draw-once renderers; those of cameras that did
    // not (disabled, on no rendered display) go now. Cleared before the cameras, the canvas
    // batches and script draws made for this frame would never be drawn.
    renderManager.ClearCameraIntermediateRenderers();
    GetRendererScene().NotifyInvisible();
    device.EndOfRenderingBookkeeping();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    SetFrameRenderedNotPresented(true);
    if (presentNow)
    {
        device.EndFrame();
        PlayerPresentFrame();
    }
    SetCurrentDisplay(0);
}

void PlayerPresentFrame()
{
    if (!IsGraphicsDeviceCreated())
        return;
    // A provider that presents the frame itself leaves the present to its device.
    if (IVRDevice* vr = GetIVRDevice(); vr != nullptr && vr->GetProviderPresents())
        return;
    GfxDevice& device = GetGraphicsDevice();
    // The shell's present asks for a pending screenshot first; Metal captures in slot 93.
    if (device.GetRendererCode() != kGfxRendererMetal && IsScreenshotRequested())
        CaptureScreenshotIfRequested();
    device.SetInvertProjectionMatrix(false);
    device.PresentFrame(-1);
    SetFrameRenderedNotPresented(false);
}

void PlayerPresentStep()
{
    if (!IsGraphicsDeviceCreated())
        return;
    GfxDevice& device = GetGraphicsDevice();
    const bool presentsInSameFrame = device.PresentsInSameFrame();
    if (device.IsInsideFrame())
        device.EndFrame();
    // A device that presents later (slot 16 of the next pass) presents now only on request.
    if (presentsInSameFrame || GetPresentRequested())
        PlayerPresentFrame();
    SetPresentRequested(false);
}

void RunEndOfFrameCoroutines(bool runVRHook)
{
    GameManager* manager = GetGameManagerIfExists(kDelayedCallManagerSlot);
    if (manager != nullptr && manager->Is<DelayedCallManager>())
        static_cast<DelayedCallManager*>(manager)->Update(kDelayedCallEndOfFrame);
    if (runVRHook)
        CallPlayerRenderHook(118);
}

void SleepForLoadIntegration()
{
    Thread::Sleep(0.01);
}

void CallCanvasUpdateRenderHooks()
{
    CallPlayerRenderHook(111);
    CallPlayerRenderHook(112);
}

void CallCanvasBatchRenderHooks()
{
    CallPlayerRenderHook(114);
    CallPlayerRenderHook(113);
}

void CallDisplayGUIRenderHook(int displayIndex)
{
    if (PlayerLoopDisplayFunction function = GetPlayerLoopSlots().displayHooks[116])
        function(displayIndex);
}

void RenderDisplayGUI(int displayIndex)
{
    if (!IsGraphicsDeviceCreated())
        return;
    // The GUI draws in gamma space whatever the back buffer's setting.
    GfxDevice& device = GetGraphicsDevice();
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    CallDisplayGUIRenderHook(displayIndex);
    device.SetSRGBWrite(sRGBWrite);
}

unsigned long long* GetLastFrameStats()
{
    return s_LastFrameStats;
}
