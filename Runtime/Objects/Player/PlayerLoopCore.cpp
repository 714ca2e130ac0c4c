// The engine core's own player-loop slot functions, written into the table by
// RegisterCorePlayerLoopSlots. Each one tests what its phase depends on (world playing,
// rendering enabled, batch mode, device state); the loop itself tests nothing.
#include "Runtime/Objects/Player/PlayerLoop.h"

#include "Platform/Host/HostPlatformQueues.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Jobs/BackgroundWorker.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Objects/Player/Screenshot.h"
#include "Runtime/Objects/Scenes/ProceduralMaterialSystem.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Scripting/ManagedEngineEvents.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/CustomRenderTexture.h"
#include "Runtime/Textures/RenderTarget.h"

namespace
{
    enum
    {
        kRenderBufferFramesUnused = 15,
        kRendererCodeMetal = 16,
    };

    // Whether text-field input was active when slot 49 ran this pass.
    constinit bool s_TextFieldInputAtFrameStart = false;
    // The device's present-in-frame answer of slot 17, reused by slot 106, so that each
    // pass resets the frame statistics exactly once.
    constinit bool s_StatsResetAtFrameEnd = false;

    // Looks the manager up by slot and checks Is<T>() before the cast. An empty slot and a slot
    // holding another type both give null, so callers need only one test.
    template<class T>
    T* ManagerIfExists(int slot)
    {
        GameManager* manager = GetGameManagerIfExists(slot);
        return manager != nullptr && manager->Is<T>() ? static_cast<T*>(manager) : nullptr;
    }

    // GetGraphicsDevice returns a reference and cannot report absence, so the existence question
    // comes first and callers get a pointer they can test.
    GfxDevice* DeviceIfCreated()
    {
        return IsGraphicsDeviceCreated() ? &GetGraphicsDevice() : nullptr;
    }

    // False both without a device and with a device whose state is not valid, so one test covers
    // either case.
    bool IsDeviceValid()
    {
        GfxDevice* device = DeviceIfCreated();
        return device != nullptr && device->IsValidState();
    }

    // The mask picks which group of delayed calls is due. kDelayedCallFrame is used by two slots,
    // 58 and 75, so that group gets two chances in each pass.
    void RunDelayedCalls(int mask)
    {
        if (DelayedCallManager* calls = ManagerIfExists<DelayedCallManager>(kDelayedCallManagerSlot))
            calls->Update(mask);
    }

    // Hooks such as 117 and 119 share the table with the phase slots but stand in none of the
    // loop's order lists. They run only when a slot function calls them, and an empty hook is
    // skipped.
    void CallRenderHook(int hook)
    {
        if (PlayerLoopFunction function = GetPlayerLoopSlots().slots[hook])
            function();
    }

    // [SECTION] Frame start
    void DoNothing() {}

    // As the first slot of the pass, it records the matrices while they still hold what the
    // previous pass left. The work is skipped when no camera needs motion vectors. The clock is
    // updated here too, before the loop first asks whether a fixed step is due.
    void TimeUpdate()  // slot 0
    {
        RenderManager& renderManager = GetRenderManager();
        if (renderManager.AnyCameraRequiresMotionVectors())
            renderManager.RecordPreviousMatrices();
        if (TimeManager* time = GetTimeManagerIfExists())
            time->Update();
    }

    void AsyncUploadSettingsUpdate()  // slot 1
    {
        AsyncUploadFrameStep();
    }

    void ExecuteMainThreadJobs()  // slot 12
    {
        if (BackgroundWorker* worker = GetBackgroundWorker())
            worker->ExecuteMainThreadJobs();
    }

    // Both edges count as inside: with a width of 1920, x = 0 and x = 1920 are inside, while -1
    // and 1921 are outside. If the screen or input manager is missing, the last stored answer
    // stays.
    void UpdatePointerInsideScreen()  // slot 13
    {
        if (IsBatchMode())
            return;
        ScreenManager* screen = GetScreenManagerPtr();
        InputManager* input = GetInputManagerIfExists();
        if (screen == nullptr || input == nullptr)
            return;
        const Vector2f& position = input->GetMousePosition();
        const bool inside = position.x >= 0 && position.x <= (float)screen->GetWidth() && position.y >= 0 &&
                            position.y <= (float)screen->GetHeight();
        screen->SetPointerInside(inside);
    }

    // For devices that do not present in the frame they render: a picture drawn at slot 90 of one
    // pass reaches the screen here, in the next. The flag test keeps a pass that drew nothing from
    // presenting, and slot 97 clears that flag to drop a frame of the old size.
    void DeferredPresent()  // slot 16
    {
        if (IsBatchMode())
            return;
        GfxDevice* device = DeviceIfCreated();
        if (device != nullptr && !device->PresentsInSameFrame() && GetFrameRenderedNotPresented())
            PlayerPresentFrame();
    }

    // Runs right after slot 16, so a deferred present comes before the reset. If the device
    // presents in the same frame, the reset waits for slot 106, after the present at slot 94;
    // otherwise it happens here.
    void FrameStatsResetAtFrameStart()  // slot 17
    {
        GfxDevice* device = DeviceIfCreated();
        if (device == nullptr)
        {
            // Without this, an old true could make slot 106 reset a device that was created later
            // in the pass.
            s_StatsResetAtFrameEnd = false;
            return;
        }
        s_StatsResetAtFrameEnd = device->PresentsInSameFrame();
        if (!s_StatsResetAtFrameEnd)
            device->ResetFrameStats();
    }

    void DeliverPlatformEvents()  // slot 18
    {
        PlatformEventQueueDeliver();
    }

    // Integration comes before the fixed steps and the update slots, so these run after this
    // pass's share of loading is done.
    void IntegrateLoads()  // slot 19
    {
        GetPreloadManager().IntegrateFrame();
    }

    void RendererSceneFrameUpdate()  // slot 20
    {
        if (IsFrameRenderingEnabled())
            GetRenderManager().RendererSceneFrameUpdate();
    }

    // Hook 119 is called even when there is no render buffer manager; the two steps do not depend
    // on each other.
    void ReleaseUnusedRenderBuffers()  // slot 21
    {
        if (RenderBufferManager* buffers = GetRenderBufferManagerPtr())
            buffers->ReleaseTemporaryBuffers(kRenderBufferFramesUnused);
        CallRenderHook(119);
    }

    // Tests the copy taken at the start of the pass, so a change of play state in the middle of it
    // does not split input handling from the later gated slots.
    void InputUpdate()  // slot 24
    {
        if (!IsWorldPlayingThisFrame())
            return;
        if (InputManager* input = GetInputManagerIfExists())
            input->AdvanceInputFrame();
    }

    void EarlyFrameDelayedCalls() { RunDelayedCalls(kDelayedCallEarlyFrame); }  // slot 27

    void PlatformNotifications() { DeliverPlatformNotifications(); }  // slot 29

    // [SECTION] Fixed step
    void FixedBehaviourUpdate()  // slot 37
    {
        // This slot may run zero, one or several times in a pass. With two steps due, the loop
        // goes through slots 34 to 45 twice, so each step's behaviours run before that step's
        // delayed calls in slot 44.
        if (!IsWorldPlayingThisFrame())
            return;
        if (FixedBehaviourManager* behaviours = GetFixedBehaviourManager())
            behaviours->Update();
    }

    void FixedStepDelayedCalls()  // slot 44
    {
        if (IsWorldPlayingThisFrame())
            RunDelayedCalls(kDelayedCallFixedStep);
    }

    // [SECTION] Update and late update
    void RememberTextFieldInput()  // slot 49
    {
        InputManager* input = GetInputManagerIfExists();
        s_TextFieldInputAtFrameStart = input != nullptr && input->GetTextFieldInput();
    }

    // Comes before BehaviourUpdate in slot 56, so mouse handlers run ahead of the same frame's
    // updates. Missing build settings count as no mouse events.
    void SendMouseEvents()  // slot 51
    {
        if (!IsWorldPlayingThisFrame())
            return;
        BuildSettings* build = GetBuildSettingsPtr();
        if (build == nullptr || !build->usesOnMouseEvents)
            return;
        SendManagedMouseEvents();
    }

    // Unlike the fixed-step slot, this one does not test whether the world is playing: the manager
    // is called in each pass in which it exists.
    void BehaviourUpdate()  // slot 56
    {
        if (BehaviourManager* behaviours = GetBehaviourManager())
            behaviours->Update();
    }

    // Although listed first here, slot 75 runs after slot 58. Frame calls that become due during
    // late update (slot 68) can therefore still run in the same pass, before rendering.
    void FrameDelayedCalls() { RunDelayedCalls(kDelayedCallFrame); }  // slot 75

    void AfterUpdateDelayedCalls()  // slot 58
    {
        // Releases that managed finalizers posted (coroutine records) run here, on the main
        // thread, before the calls that may resume what they release.
        GetScriptingHooks().DrainMainThreadReleases();
        RunDelayedCalls(kDelayedCallFrame);
    }

    // NetworkFrameUpdate belongs to GameManager itself, so the slot lookup is enough and no type
    // check or cast is needed.
    void NetworkManagerUpdate()  // slot 63
    {
        if (!IsWorldPlayingThisFrame())
            return;
        if (GameManager* manager = GetGameManagerIfExists(kNetworkManagerSlot))
            manager->NetworkFrameUpdate();
    }

    void MasterServerInterfaceUpdate()  // slot 64
    {
        if (!IsWorldPlayingThisFrame())
            return;
        if (GameManager* manager = GetGameManagerIfExists(kMasterServerInterfaceSlot))
            manager->NetworkFrameUpdate();
    }

    void LateBehaviourUpdate()  // slot 68
    {
        if (LateBehaviourManager* behaviours = GetLateBehaviourManager())
            behaviours->Update();
    }

    void VRLateUpdate() { CallRenderHook(117); }  // slot 69

    // [SECTION] Before rendering
    void CanvasUpdateRenderHooks() { CallCanvasUpdateRenderHooks(); }  // slot 71

    void ProceduralTextureUpdate()  // slot 79
    {
        if (ProceduralMaterialSystem* procedural = GetProceduralMaterialSystem())
            procedural->Update(false);
    }

    // The device is tested before the manager is fetched, so no custom texture is updated while
    // the device is missing or in an invalid state.
    void TextureManagerUpdate()  // slot 80
    {
        if (IsFrameRenderingEnabled() && IsDeviceValid())
            if (CustomRenderTextureManager* manager = GetCustomRenderTextureManager())
                manager->UpdateAll(false);
    }

    // Has no rendering or batch-mode test, so the renderers are also brought up to date in passes
    // that draw nothing.
    void RendererBookkeeping()  // slot 81
    {
        GetRenderManager().UpdateRenderersBeforeRendering();
    }

    void NativeMessages() { DeliverNativeMessages(); }  // slot 84

    void CanvasBatchRenderHooks() { CallCanvasBatchRenderHooks(); }  // slot 89

    // [SECTION] Rendering and present
    // Batch mode and a skipped pass draw nothing; their cameras are updated instead.
    bool DrawsThisPass() { return !IsBatchMode() && !IsFrameDrawingSkipped(); }

    // Passing false leaves the present to slot 94. Slots 92 and 93 rely on that gap: end-of-frame
    // calls and the Metal capture run while the frame is drawn but not yet presented.
    void RenderStep()  // slot 90
    {
        if (IsFrameRenderingEnabled() && DrawsThisPass())
            PlayerRenderFrame(false);
    }

    // The counterpart of slot 90, with the opposite DrawsThisPass test. In batch mode slot 90
    // draws nothing, this slot updates the cameras and slot 94 presents nothing. With frame
    // rendering disabled, none of the three acts.
    void BatchModeCameraUpdate()  // slot 91
    {
        if (IsFrameRenderingEnabled() && !DrawsThisPass())
            GetRenderManager().UpdateCamerasWithoutRendering();
    }

    // Does not ask DrawsThisPass, so code waiting for the end of the frame also continues in batch
    // mode and in skipped passes.
    void EndOfFrameCoroutines()  // slot 92
    {
        if (IsFrameRenderingEnabled())
            RunEndOfFrameCoroutines(true);
    }

    // Its place after slot 92 lets a capture requested by an end-of-frame call be taken in the
    // same pass, before slot 94 presents.
    void CaptureScreenshot()  // slot 93
    {
        if (!IsFrameRenderingEnabled())
            return;
        GfxDevice* device = DeviceIfCreated();
        if (device == nullptr || device->GetRendererCode() != kRendererCodeMetal)
            return;
        // On Metal the frame is captured here; other devices capture before they present.
        CaptureScreenshotIfRequested();
    }

    void PresentStep()  // slot 94
    {
        if (IsFrameRenderingEnabled() && DrawsThisPass())
            PlayerPresentStep();
    }

    void CoreRendererSceneEndOfFrame()  // slot 95
    {
        GetRenderManager().RendererSceneEndOfFrame();
    }

    // Slot 96 is missing from the loop's order lists because it is called from here. This adds the
    // rendering test that the loop itself does not make; listing 96 there as well would run it
    // twice.
    void AfterPresent()  // slot 107
    {
        if (!IsFrameRenderingEnabled())
            return;
        if (PlayerLoopFunction function = GetPlayerLoopSlots().slots[96])
            function();
    }

    // [SECTION] End of frame
    void ApplyPendingResolution()  // slot 97
    {
        // A false answer leaves both present flags untouched. After a change, slot 16 of the next
        // pass finds no frame waiting and so does not present the one of the old size.
        ScreenManager* screen = GetScreenManagerPtr();
        if (screen == nullptr || !screen->ApplyPendingResolution())
            return;
        // The frame rendered at the old size is dropped; the next one must reach the screen.
        SetFrameRenderedNotPresented(false);
        SetPresentRequested(true);
    }

    // Stands after the update, rendering and end-of-frame slots, so all of them still see this
    // frame's input. Clearing it sooner would hide that input from whatever runs later.
    void ClearFrameInput()  // slot 98
    {
        if (InputManager* input = GetInputManagerIfExists())
            input->ClearFrameInput();
    }

    void GUIEndOfFrame()  // slot 99
    {
        // GUI events the immediate-mode GUI did not take this frame are dropped.
        GetGUIEventManager().Clear();
    }

    void QueuedShaderChanges()  // slot 100
    {
        ProcessQueuedShaderChanges();
    }

    // Acts only on the change from off to on. If slot 49 saw false and the field is active now,
    // the input state is cleared, so keys held at that moment do not carry over. In the next pass
    // slot 49 sees true and nothing is cleared. Focus taken before slot 49, for example in a fixed
    // step, does not count as a change.
    void ResetInputAfterTextFieldTookFocus()  // slot 101
    {
        InputManager* input = GetInputManagerIfExists();
        if (input != nullptr && input->GetTextFieldInput() && !s_TextFieldInputAtFrameStart)
            input->ClearInputState();
    }

    void MemoryFrameMaintenance()  // slot 104
    {
        GetMemoryManager().OnFrameEnd(false);
    }

    void GameCenterDelivery()  // slot 105
    {
        GameCenterResultQueueDeliverOne();
    }

    void FrameStatsResetAtFrameEnd()  // slot 106
    {
        if (!s_StatsResetAtFrameEnd)
            return;
        // Cleared before the device is looked up, so the request does not outlive this pass even
        // if the device has gone since slot 17.
        s_StatsResetAtFrameEnd = false;
        if (GfxDevice* device = DeviceIfCreated())
            device->ResetFrameStats();
    }

    struct CoreSlot
    {
        unsigned char slot;
        PlayerLoopFunction function;
    };

    // Row order has no effect on the frame: each row is stored under its slot number, and the
    // order lists in PlayerLoop.cpp decide when it runs. Keep slot numbers unique, since a later
    // row with the same number replaces the earlier one.
    constexpr CoreSlot kCoreSlots[] = {
        {0, TimeUpdate},
        {1, AsyncUploadSettingsUpdate},
        {7, DoNothing},
        {12, ExecuteMainThreadJobs},
        {13, UpdatePointerInsideScreen},
        {15, DoNothing},
        {16, DeferredPresent},
        {17, FrameStatsResetAtFrameStart},
        {18, DeliverPlatformEvents},
        {19, IntegrateLoads},
        {20, RendererSceneFrameUpdate},
        {21, ReleaseUnusedRenderBuffers},
        {24, InputUpdate},
        {27, EarlyFrameDelayedCalls},
        {29, PlatformNotifications},
        {34, DoNothing},
        {37, FixedBehaviourUpdate},
        {44, FixedStepDelayedCalls},
        {49, RememberTextFieldInput},
        {51, SendMouseEvents},
        {56, BehaviourUpdate},
        {58, AfterUpdateDelayedCalls},
        {63, NetworkManagerUpdate},
        {64, MasterServerInterfaceUpdate},
        {68, LateBehaviourUpdate},
        {69, VRLateUpdate},
        {71, CanvasUpdateRenderHooks},
        {75, FrameDelayedCalls},
        {79, ProceduralTextureUpdate},
        {80, TextureManagerUpdate},
        {81, RendererBookkeeping},
        {84, NativeMessages},
        {89, CanvasBatchRenderHooks},
        {90, RenderStep},
        {91, BatchModeCameraUpdate},
        {92, EndOfFrameCoroutines},
        {93, CaptureScreenshot},
        {94, PresentStep},
        {95, CoreRendererSceneEndOfFrame},
        {97, ApplyPendingResolution},
        {98, ClearFrameInput},
        {99, GUIEndOfFrame},
        {100, QueuedShaderChanges},
        {101, ResetInputAfterTextFieldTookFocus},
        {104, MemoryFrameMaintenance},
        {105, GameCenterDelivery},
        {106, FrameStatsResetAtFrameEnd},
        {107, AfterPresent},
    };
    // Counts rows, not distinct slots. Adding or removing a row means changing
    // kCorePlayerLoopSlotCount with it.
    static_assert(sizeof(kCoreSlots) / sizeof(kCoreSlots[0]) == kCorePlayerLoopSlotCount);
}

// Replaces whatever the listed slots held and leaves the others alone, so modules can fill their
// own slots before or after this call. Repeating it gives the same table.
void RegisterCorePlayerLoopSlots()
{
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    for (const CoreSlot& entry : kCoreSlots)
        slots[entry.slot] = entry.function;
}

// Nulls the listed slots whoever wrote them last; slots and hooks outside the list keep their
// functions. The loop reads each entry just before calling it, so a slot nulled during a pass is
// skipped if its turn has not yet come.
void UnregisterCorePlayerLoopSlots()
{
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    for (const CoreSlot& entry : kCoreSlots)
        slots[entry.slot] = nullptr;
}
