#pragma once
// [SECTION] RenderManager: the registry of cameras and the driver that renders them.
// Enabled cameras sit in two depth-sorted lists: those without a target texture (drawn to
// a display) and the off-screen ones (their target texture resolves). Changes made while
// a render loop runs wait until the loop's end, removals first. It also knows the camera
// being culled or rendered, keeps the active projectors by render queue and the script
// components with an immediate-mode GUI method or a render-object method. One instance, made on first use and
// destroyed by the graphics settings' class clean-up. Main thread.
//
// A render walk groups its list's enabled cameras into camera stacks (CameraStack.h); per
// camera it prepares the renderer scene, makes it current, culls and renders it, then
// empties its intermediate renderers, applies the scene's pending changes and calls the
// per-camera hook. A custom render pipeline, when one is active, takes a display's cameras
// instead. The player operations are counted so tests can see what a frame asked for.
//
// Index: [SECTION] Cameras, Render loops, Projectors, GUI behaviours, Render-object
// behaviours, Player operations.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"

typedef int32_t InstanceID;
class Camera;
class Object;
struct CameraStackRenderingState;

// A script component's entry in the GUI list; the scripting bridge owns it.
struct OnGUIBehaviourNode : public ListElement
{
    explicit OnGUIBehaviourNode(Object* owner) : behaviour(owner) {}
    Object* behaviour;
};

class RenderManager
{
public:
    enum Operation
    {
        kRecordPreviousMatrices = 0,
        kRenderOffscreenCameras,
        kRenderOnscreenCameras,
        kUpdateCamerasWithoutRendering,
        kUpdateRenderersBeforeRendering,
        kRendererSceneFrameUpdate,
        kRendererSceneEndOfFrame,
        kSetupStereoCamera,
        kReleaseShadowResources,
        kResetCamerasRenderingInto,
        kRefreshCameraAspects,
        kOperationCount
    };

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // [SECTION] Cameras
    // Null when none, or when it no longer resolves.
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    void SetCurrentCamera(Camera* camera, CameraStackRenderingState* stack);
    CameraStackRenderingState* GetCurrentCameraStack() const { return m_CurrentCameraStack; }
    // Into the on-screen or off-screen list by depth (after equal depths); deferred while
    // a render loop runs.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    // Instance IDs, ascending by depth.
    const dynamic_array<InstanceID>& GetOnscreenCameras() const { return m_Cameras; }
    const dynamic_array<InstanceID>& GetOffscreenCameras() const { return m_OffScreenCameras; }
    // The on-screen list, then the off-screen one; entries that no longer resolve left out.
    void GetAllCameras(dynamic_array<Camera*>& out) const;
    // The sum of both list lengths.
    int GetAllCameraCount() const { return (int)(m_Cameras.size() + m_OffScreenCameras.size()); }
    bool IsInsideRenderOrCull() const { return m_InsideRenderOrCull; }

    // [SECTION] Render loops
    // Called after each camera; may change the camera lists (the change waits).
    typedef void (*PerCameraHook)(Camera& camera, void* userData);
    void RenderOffscreenCameras();
    void RenderOffscreenCameras(PerCameraHook hook, void* userData);
    // The on-screen cameras that target the display.
    void RenderOnscreenCameras(int display);
    void RenderCameras(int display, PerCameraHook hook, void* userData);
    // Some camera of either list asks for motion vectors (depth-texture mode bit 4).
    bool AnyCameraRequiresMotionVectors() const;
    // Every on-screen, then off-screen camera records its view-projection as the previous.
    void UpdatePreviousViewProjection();
    // Cameras whose aspect follows their pixel rectangle take it again.
    void OnScreenSizeChanged();
    // The intermediate renderers of every off-screen, then every on-screen camera.
    void ClearCameraIntermediateRenderers();
    // After all cameras of the frame: the every-frame probe requests, the probe data, then
    // the refresh requests of the reflection probe manager (when there is one).
    void UpdateReflectionProbes();

    // [SECTION] Projectors: ordered by render queue, equal queues in insertion order.
    void AddProjector(Object& projector, int renderQueue);
    // Every entry naming it.
    void RemoveProjector(Object& projector);
    int GetProjectorCount() const { return (int)m_Projectors.size(); }
    Object* GetProjector(int index, int* renderQueue = nullptr) const;

    // [SECTION] GUI behaviours
    typedef void (*OnGUIInvoker)(Object& behaviour);
    void AddOnGUIBehaviour(OnGUIBehaviourNode& node) { m_OnGUIBehaviours.push_back(node); }
    static void RemoveOnGUIBehaviour(OnGUIBehaviourNode& node) { node.RemoveFromList(); }
    // The scripting bridge's call of a behaviour's GUI method.
    void SetOnGUIInvoker(OnGUIInvoker invoker) { m_OnGUIInvoker = invoker; }
    // Every listed behaviour once; one added or removed during a call never breaks the walk.
    void InvokeOnGUI();

    // [SECTION] Render-object behaviours: script components with OnRenderObject, listed
    // while enabled on an active game object (they unlink themselves), walked in the order
    // they joined; one joining during the walk waits for the next.
    void AddOnRenderObjectBehaviour(BehaviourListNode& node) { m_OnRenderObjectBehaviours.AddBehaviour(node, 0); }
    void InvokeOnRenderObject() { m_OnRenderObjectBehaviours.Update(); }
    int GetOnRenderObjectBehaviourCount() const { return m_OnRenderObjectBehaviours.GetMemberCount(); }

    // [SECTION] Player operations
    // A frame in which some camera wants motion vectors: the renderer updater's motion
    // frame advances and every camera records its view-projection as the previous one.
    void RecordPreviousMatrices();
    // Batch mode: every camera's per-frame work, nothing drawn.
    void UpdateCamerasWithoutRendering();
    // The renderer updater's frame hooks and transform pass over the renderer scene.
    void UpdateRenderersBeforeRendering();
    // The renderer updater's transform pass.
    void RendererSceneFrameUpdate();
    // Empties the renderer scene's own intermediate renderers.
    void RendererSceneEndOfFrame();
    void SetupStereoCamera();
    void ReleaseShadowResources();
    // Every camera whose target colour or depth surface is one of these renders to the back
    // buffer again (before the shell drops the surfaces).
    void ResetCamerasRenderingInto(void* colorSurface, void* depthSurface);
    // Cameras whose aspect follows their target take the target's again (a new back buffer).
    void RefreshCameraAspects();

    // [SECTION] Call counts (tests)
    int GetCallCount(Operation operation) const;
    // The display of the last RenderOnscreenCameras; -1 before any.
    int GetLastOnscreenDisplay() const { return m_LastOnscreenDisplay; }
    void ResetCallCounts();

private:
    struct ProjectorEntry
    {
        int32_t renderQueue;
        Object* projector;
    };

    void AddCameraNow(Camera& camera);
    void RemoveCameraNow(Camera& camera);
    void RenderList(const dynamic_array<InstanceID>& list, int display, PerCameraHook hook, void* userData);
    void ApplyPendingCameraChanges();

    InstanceID m_CurrentCamera = 0;
    CameraStackRenderingState* m_CurrentCameraStack = nullptr;
    dynamic_array<InstanceID> m_Cameras;
    dynamic_array<InstanceID> m_OffScreenCameras;
    dynamic_array<InstanceID> m_CamerasToAdd;
    dynamic_array<InstanceID> m_CamerasToRemove;
    bool m_InsideRenderOrCull = false;
    dynamic_array<ProjectorEntry> m_Projectors;
    List<OnGUIBehaviourNode> m_OnGUIBehaviours;
    OnGUIInvoker m_OnGUIInvoker = nullptr;
    RenderObjectBehaviourManager m_OnRenderObjectBehaviours;

    struct StackLists;
    StackLists* m_Stacks;

    int m_CallCounts[kOperationCount] = {};
    int m_LastOnscreenDisplay = -1;
};

// Made on first use.
RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
// The graphics settings' class hooks: create at start-up, destroy at shut-down (a later
// use makes a new one).
void InitializeRenderManager();
void DestroyRenderManager();
