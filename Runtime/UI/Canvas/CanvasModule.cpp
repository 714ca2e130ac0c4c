/*
 * Plugs the canvases into the frame by writing plain functions into the player loop's slot table
 * and joining the on-request camera and device release callbacks; shutdown takes them out again.
 * The rect, placement and will-render functions walk the canvas manager's live root list, while
 * emission and overlay drawing are handed on to other canvas functions. Those walks return early
 * when there is no manager, so they tolerate being called after shutdown. Start-up makes the
 * manager and the batch renderer pool before it installs anything that could reach them.
 */
#include "Runtime/UI/Canvas/CanvasModule.h"

#include <stddef.h>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceResourceHooks.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasBatchIntermediateRenderer.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"
#include "Runtime/UI/Canvas/CanvasManager.h"
#include "Runtime/UI/Canvas/CanvasUpdate.h"

namespace UI
{
namespace
{
    // The values are indices into the player loop's table. All but the last index its slots array;
    // kOverlayHook indexes displayHooks, so it must not be used with slots.
    enum
    {
        kEarlyRectSlot = 23,
        kLateRectSlot = 70,
        kCameraPlacementHook = 111,
        kWillRenderHook = 112,
        kOnscreenEmissionHook = 113,
        kOffscreenEmissionHook = 114,
        kOverlayHook = 115,
    };

    // Slots hold functions without arguments, so each wrapper fixes the camera list for its hook.
    void EmitToOffscreenCameras() { EmitCanvasesForCameraLists(kOffscreenCameraList); }
    void EmitToOnscreenCameras() { EmitCanvasesForCameraLists(kOnscreenCameraList); }
    void EmitToCameraOnRequest(Camera& camera) { EmitCanvasesForCamera(camera); }

    void SendWillRenderCanvases()
    {
        // Without a ready runtime or a resolved managed method the call is skipped, and the native
        // updates in WillRenderCanvases still run.
        if (!IsScriptingRuntimeReady())
            return;
        const CanvasManagedClassLookup* lookup = GetCanvasManagedClassLookup();
        if (lookup == nullptr || !lookup->canvas_SendWillRenderCanvases)
            return;
        ScriptingInvocation invocation(lookup->canvas_SendWillRenderCanvases);
        // The exception ends up in this local and is not passed on, so a failing managed handler
        // does not keep the roots from being updated.
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(exception);
    }
}

void InitializeCanvasModule()
{
    CreateCanvasManager();
    CreateCanvasBatchRendererPool();
    SetCanvasBatchEmitter(&CanvasBatchIntermediateRenderer::Emit);
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    table.slots[kEarlyRectSlot] = &UpdateCanvasRectTransforms;
    table.slots[kLateRectSlot] = &UpdateCanvasRectTransforms;
    table.slots[kCameraPlacementHook] = &PlaceCameraCanvases;
    table.slots[kWillRenderHook] = &WillRenderCanvases;
    table.slots[kOffscreenEmissionHook] = &EmitToOffscreenCameras;
    table.slots[kOnscreenEmissionHook] = &EmitToOnscreenCameras;
    table.displayHooks[kOverlayHook] = &DrawOverlayCanvases;
    GetGlobalCallbacks().cameraRenderOnRequest.Register(&EmitToCameraOnRequest);
    // The registration check keeps a repeated start-up from adding the release callback a second
    // time.
    CallbackArray<>& release = GetGfxDeviceResourceHooks().releaseResources;
    if (!release.IsRegistered(&ReleaseAllCanvasBatches))
        release.Register(&ReleaseAllCanvasBatches);
}

// The slots are nulled before the manager is destroyed, and the batch renderer pool goes last
// because renderers from it may still be listed until both clears below have run.
void ShutdownCanvasModule()
{
    GetGfxDeviceResourceHooks().releaseResources.Unregister(&ReleaseAllCanvasBatches);
    PlayerLoopSlots& table = GetPlayerLoopSlots();
    table.slots[kEarlyRectSlot] = nullptr;
    table.slots[kLateRectSlot] = nullptr;
    table.slots[kCameraPlacementHook] = nullptr;
    table.slots[kWillRenderHook] = nullptr;
    table.slots[kOffscreenEmissionHook] = nullptr;
    table.slots[kOnscreenEmissionHook] = nullptr;
    table.displayHooks[kOverlayHook] = nullptr;
    DestroyCanvasManager();
    GetGlobalCallbacks().cameraRenderOnRequest.Unregister(&EmitToCameraOnRequest);
    ForgetDefaultCanvasMaterials();
    // An emitter that someone else installed in the meantime is left in place.
    if (GetCanvasBatchEmitter() == &CanvasBatchIntermediateRenderer::Emit)
        SetCanvasBatchEmitter(nullptr);
    // The batch renderers still listed go before their pool.
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->ClearCameraIntermediateRenderers();
    if (RendererScene* scene = GetRendererScenePtr())
        scene->ClearIntermediateRenderers();
    DestroyCanvasBatchRendererPool();
}

void ReleaseAllCanvasBatches()
{
    dynamic_array<Object*> canvases(kMemTempAlloc);
    // Searches the loaded objects instead of the manager's roots, so nested canvases and canvases
    // that are not registered release their batches too.
    Object::FindObjectsOfType(::TypeOf<Canvas>(), canvases);
    for (Object* object : canvases)
        static_cast<Canvas*>(object)->ReleaseBatchResources();
}

void UpdateCanvasRectTransforms()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager == nullptr)
        return;
    const dynamic_array<Canvas*>& roots = manager->GetRoots();
    for (size_t i = 0; i < roots.size(); ++i)
        roots[i]->UpdateCanvasRectTransform(false);
}

void PlaceCameraCanvases()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager == nullptr)
        return;
    const dynamic_array<Canvas*>& roots = manager->GetRoots();
    for (size_t i = 0; i < roots.size(); ++i)
    {
        Canvas& canvas = *roots[i];
        if (canvas.GetRenderMode() != kRenderModeScreenCamera)
            continue;
        // Zero flags mean that nothing changed, so no transform change is raised and the renderers
        // below get no needless dirty marks.
        const int flags = canvas.PlaceInFrontOfCamera();
        if (flags == 0)
            continue;
        if (Transform* transform = canvas.GetGameObject().QueryComponent<Transform>())
            transform->MarkChanged(flags);
    }
}

void WillRenderCanvases()
{
    // Managed code goes first: renderers it marks dirty are then already in the dirty lists when
    // their canvas is updated in this same frame.
    SendWillRenderCanvases();
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager == nullptr)
        return;
    // By index: the managed pass may have added roots, and an update never removes one.
    const dynamic_array<Canvas*>& roots = manager->GetRoots();
    for (size_t i = 0; i < roots.size(); ++i)
        UpdateCanvas(*roots[i], false);
}
}  // namespace UI
