#include "Runtime/Camera/RenderManager.h"

#include <initializer_list>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/Halos.h"
#include "Runtime/Camera/LensFlares.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Mesh/Renderers/ScriptableRenderContext.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/GrabPasses.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    constinit RegisteredStatic<RenderManager> s_RenderManager(kMemRenderer, 16, "RenderManager", "Camera");

    Camera* ResolveCamera(InstanceID instanceID)
    {
        return PPtr<Camera>::FromInstanceID(instanceID).Get();
    }

    void RemoveAll(dynamic_array<InstanceID>& list, InstanceID instanceID)
    {
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] != instanceID)
                list[kept++] = list[i];
        list.resize_without_fill(kept);
    }

    bool IsOnDisplay(const Camera& camera, int display)
    {
        // Only display 0 is active on this platform.
        return display == 0 && camera.GetTargetDisplay() == display;
    }

    // Before every object is destroyed: no draw-once renderer outlives what it draws.
    void ClearAllIntermediateRenderers()
    {
        if (RendererScene* scene = GetRendererScenePtr())
            scene->ClearIntermediateRenderers();
        if (RenderManager* manager = s_RenderManager.GetIfExists())
            manager->ClearCameraIntermediateRenderers();
    }
}

RenderManager& GetRenderManager()
{
    return *s_RenderManager.Get();
}

RenderManager* GetRenderManagerPtr()
{
    return s_RenderManager.GetIfExists();
}

void InitializeRenderManager()
{
    s_RenderManager.Get();
    CreateHaloManager();
    CallbackArray<>& cleanup = GetEngineCallbacks().cleanupAllObjectsBegin;
    if (!cleanup.IsRegistered(&ClearAllIntermediateRenderers))
        cleanup.Register(&ClearAllIntermediateRenderers);
}

void DestroyRenderManager()
{
    GetEngineCallbacks().cleanupAllObjectsBegin.Unregister(&ClearAllIntermediateRenderers);
    s_RenderManager.Destroy();
    DestroyHaloManager();
    FlareManager::Destroy();
}

// The stacks of each list, kept from walk to walk so their arrays keep their storage.
struct RenderManager::StackLists
{
    std::vector<CameraStack> onscreen;
    std::vector<CameraStack> offscreen;
};

RenderManager::~RenderManager()
{
    MORVA_DELETE(m_Stacks, kMemRenderer);
}

RenderManager::RenderManager()
    : m_Cameras(kMemRenderer), m_OffScreenCameras(kMemRenderer), m_CamerasToAdd(kMemRenderer),
      m_CamerasToRemove(kMemRenderer), m_Projectors(kMemRenderer), m_Stacks(MORVA_NEW(StackLists, kMemRenderer)())
{
}

// [SECTION] Cameras
Camera* RenderManager::GetCurrentCamera() const
{
    return m_CurrentCamera != 0 ? ResolveCamera(m_CurrentCamera) : nullptr;
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

void RenderManager::SetCurrentCamera(Camera* camera, CameraStackRenderingState* stack)
{
    SetCurrentCamera(camera);
    m_CurrentCameraStack = stack;
}

void RenderManager::AddCamera(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    if (m_InsideRenderOrCull)
    {
        RemoveAll(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    RemoveAll(m_CamerasToAdd, id);
    RemoveAll(m_CamerasToRemove, id);
    AddCameraNow(camera);
}

void RenderManager::AddCameraNow(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    RemoveAll(m_Cameras, id);
    RemoveAll(m_OffScreenCameras, id);
    dynamic_array<InstanceID>& list = camera.GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras;
    const float depth = camera.GetDepth();
    for (InstanceID* it = list.begin(); it != list.end(); ++it)
    {
        const Camera* listed = ResolveCamera(*it);
        if (listed != nullptr && listed->GetDepth() > depth)
        {
            list.insert(it, id);
            return;
        }
    }
    list.push_back(id);
}

void RenderManager::RemoveCamera(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    RemoveAll(m_CamerasToAdd, id);
    RemoveAll(m_CamerasToRemove, id);
    if (m_InsideRenderOrCull)
    {
        m_CamerasToRemove.push_back(id);
        return;
    }
    RemoveCameraNow(camera);
}

void RenderManager::RemoveCameraNow(Camera& camera)
{
    const InstanceID id = camera.GetInstanceID();
    RemoveAll(m_Cameras, id);
    RemoveAll(m_OffScreenCameras, id);
    if (m_CurrentCamera == id)
        m_CurrentCamera = m_Cameras.empty() ? 0 : m_Cameras[0];
}

void RenderManager::ApplyPendingCameraChanges()
{
    // Taken out first: a removal or addition may not queue again, but the lists must not
    // change under the walk.
    dynamic_array<InstanceID> removals(kMemTempAlloc);
    removals.swap(m_CamerasToRemove);
    for (InstanceID id : removals)
    {
        RemoveAll(m_CamerasToAdd, id);
        RemoveAll(m_Cameras, id);
        RemoveAll(m_OffScreenCameras, id);
        if (m_CurrentCamera == id)
            m_CurrentCamera = m_Cameras.empty() ? 0 : m_Cameras[0];
    }
    dynamic_array<InstanceID> additions(kMemTempAlloc);
    additions.swap(m_CamerasToAdd);
    for (InstanceID id : additions)
        if (Camera* camera = ResolveCamera(id))
            AddCameraNow(*camera);
}

void RenderManager::GetAllCameras(dynamic_array<Camera*>& out) const
{
    out.clear();
    for (const dynamic_array<InstanceID>* list : {&m_Cameras, &m_OffScreenCameras})
        for (InstanceID id : *list)
            if (Camera* camera = ResolveCamera(id))
                out.push_back(camera);
}

// [SECTION] Render loops
void RenderManager::RenderList(const dynamic_array<InstanceID>& list, int display, PerCameraHook hook,
                               void* userData)
{
    RendererScene& scene = GetRendererScene();
    if (display >= 0 && IsScriptableRenderPipelineActive())
    {
        dynamic_array<Camera*> cameras(kMemTempAlloc);
        for (InstanceID id : list)
            if (Camera* camera = ResolveCamera(id))
                if (IsOnDisplay(*camera, display))
                    cameras.push_back(camera);
        scene.PrepareForRender();
        RenderWithScriptableRenderPipeline(cameras.data(), cameras.size());
        for (Camera* camera : cameras)
            camera->ClearIntermediateRenderers();
        scene.ApplyPendingAddRemove();
        return;
    }

    m_InsideRenderOrCull = true;
    std::vector<CameraStack>& stacks = display >= 0 ? m_Stacks->onscreen : m_Stacks->offscreen;
    BuildCameraStacks(list, stacks);
    ShaderPassContext* context = GetGlobalShaderState();
    // The lists do not change while the loop runs: changes wait in the pending lists.
    for (size_t s = 0; s < stacks.size(); ++s)
    {
        const CameraStack& stack = stacks[s];
        CameraStackRenderingState state;
        m_CurrentCameraStack = &state;
        state.InitForStack(stack, s == 0);
        for (InstanceID id : stack.cameras)
        {
            Camera* camera = ResolveCamera(id);
            if (camera == nullptr || !camera->GetEnabled())
                continue;
            if (display >= 0 && !IsOnDisplay(*camera, display))
                continue;
            scene.PrepareForRender();
            state.SetCurrentCamera(camera);
            m_CurrentCamera = camera->GetInstanceID();
            if (camera->GetStereoEnabled())
            {
                // Eyes are drawn only while the VR device renders in stereo.
                const IVRDevice* vr = GetIVRDevice();
                if (vr != nullptr && vr->GetActive() && camera->GetEnabled() && context != nullptr)
                    camera->StereoRender(*context, kCullLightsAndShadowCasters, &Camera::GetDefaultPerformEyeRenderFunction());
            }
            else
            {
                CullResults results;
                camera->CustomCull(results, 0);
                if (camera->GetEnabled() && context != nullptr)
                {
                    camera->UpdateVelocity();
                    camera->Render(results, *context, nullptr, kCameraRenderSetTargets,
                                   &Camera::GetDefaultPerformRenderFunction());
                }
            }
            camera->ClearIntermediateRenderers();
            scene.ApplyPendingAddRemove();
            if (hook != nullptr)
                hook(*camera, userData);
            // The camera's grab copies are its own.
            ReleaseGrabTextures();
        }
        state.EndStack();
        state.ReleaseTemporaryTextures();
        m_CurrentCameraStack = nullptr;
    }
    m_InsideRenderOrCull = false;
    ApplyPendingCameraChanges();
}

void RenderManager::RenderOffscreenCameras()
{
    RenderOffscreenCameras(nullptr, nullptr);
}

void RenderManager::RenderOffscreenCameras(PerCameraHook hook, void* userData)
{
    ++m_CallCounts[kRenderOffscreenCameras];
    RenderList(m_OffScreenCameras, -1, hook, userData);
}

void RenderManager::RenderOnscreenCameras(int display)
{
    RenderCameras(display, nullptr, nullptr);
}

void RenderManager::RenderCameras(int display, PerCameraHook hook, void* userData)
{
    ++m_CallCounts[kRenderOnscreenCameras];
    m_LastOnscreenDisplay = display;
    RenderList(m_Cameras, display, hook, userData);
}

bool RenderManager::AnyCameraRequiresMotionVectors() const
{
    for (const dynamic_array<InstanceID>* list : {&m_Cameras, &m_OffScreenCameras})
        for (InstanceID id : *list)
        {
            const Camera* camera = ResolveCamera(id);
            if (camera != nullptr && camera->GetEnabled() && (camera->GetDepthTextureMode() & 4) != 0)
                return true;
        }
    return false;
}

void RenderManager::UpdatePreviousViewProjection()
{
    for (const dynamic_array<InstanceID>* list : {&m_Cameras, &m_OffScreenCameras})
        for (InstanceID id : *list)
            if (Camera* camera = ResolveCamera(id))
                camera->UpdatePreviousViewProjection();
}

void RenderManager::OnScreenSizeChanged()
{
    for (InstanceID id : m_Cameras)
        if (Camera* camera = ResolveCamera(id))
            camera->WindowSizeHasChanged();
}

void RenderManager::ClearCameraIntermediateRenderers()
{
    for (const dynamic_array<InstanceID>* list : {&m_OffScreenCameras, &m_Cameras})
        for (InstanceID id : *list)
            if (Camera* camera = ResolveCamera(id))
                camera->ClearIntermediateRenderers();
}

void RenderManager::UpdateReflectionProbes()
{
    ReflectionProbeManager* probes = GetReflectionProbeManagerPtr();
    if (probes == nullptr)
        return;
    probes->RequestEveryFrameUpdates();
    probes->RebuildProbeData();
    probes->ProcessRefreshRequests();
}

// [SECTION] Projectors
void RenderManager::AddProjector(Object& projector, int renderQueue)
{
    ProjectorEntry* it = m_Projectors.begin();
    while (it != m_Projectors.end() && it->renderQueue <= renderQueue)
        ++it;
    m_Projectors.insert(it, ProjectorEntry{renderQueue, &projector});
}

void RenderManager::RemoveProjector(Object& projector)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Projectors.size(); ++i)
        if (m_Projectors[i].projector != &projector)
            m_Projectors[kept++] = m_Projectors[i];
    m_Projectors.resize_without_fill(kept);
}

Object* RenderManager::GetProjector(int index, int* renderQueue) const
{
    if ((unsigned)index >= m_Projectors.size())
        return nullptr;
    if (renderQueue != nullptr)
        *renderQueue = m_Projectors[index].renderQueue;
    return m_Projectors[index].projector;
}

// [SECTION] GUI behaviours
void RenderManager::InvokeOnGUI()
{
    SafeListIterator<OnGUIBehaviourNode> it(m_OnGUIBehaviours);
    while (OnGUIBehaviourNode* node = it.Next())
        if (m_OnGUIInvoker != nullptr)
            m_OnGUIInvoker(*node->behaviour);
}

// [SECTION] Player operations
void RenderManager::RecordPreviousMatrices()
{
    ++m_CallCounts[kRecordPreviousMatrices];
    GetRendererUpdater().AdvanceMotionFrame();
    UpdatePreviousViewProjection();
}

void RenderManager::UpdateCamerasWithoutRendering()
{
    ++m_CallCounts[kUpdateCamerasWithoutRendering];
    RendererScene& scene = GetRendererScene();
    m_InsideRenderOrCull = true;
    for (const dynamic_array<InstanceID>* list : {&m_Cameras, &m_OffScreenCameras})
        for (size_t i = 0; i < list->size(); ++i)
        {
            Camera* camera = ResolveCamera((*list)[i]);
            if (camera == nullptr || !camera->GetEnabled())
                continue;
            scene.PrepareForRender();
            camera->UpdateVelocity();
            camera->ClearIntermediateRenderers();
            scene.ApplyPendingAddRemove();
        }
    m_InsideRenderOrCull = false;
    ApplyPendingCameraChanges();
}

void RenderManager::UpdateRenderersBeforeRendering()
{
    ++m_CallCounts[kUpdateRenderersBeforeRendering];
    // The particle systems' pre-render step and the light-probe proxy volumes come with
    // their modules.
    RendererScene& scene = GetRendererScene();
    RendererUpdater& updater = GetRendererUpdater();
    updater.InvokeFrameHooks(scene);
    updater.UpdateAll(scene);
}

void RenderManager::RendererSceneFrameUpdate()
{
    ++m_CallCounts[kRendererSceneFrameUpdate];
    GetRendererUpdater().UpdateAll(GetRendererScene());
}

void RenderManager::RendererSceneEndOfFrame()
{
    ++m_CallCounts[kRendererSceneEndOfFrame];
    GetRendererScene().ClearIntermediateRenderers();
}

void RenderManager::SetupStereoCamera()
{
    ++m_CallCounts[kSetupStereoCamera];
}

void RenderManager::ReleaseShadowResources()
{
    ++m_CallCounts[kReleaseShadowResources];
    for (Camera* camera : Camera::GetAllCameras())
        camera->GetShadowMapCache().ReleaseAll();
}

void RenderManager::ResetCamerasRenderingInto(void* colorSurface, void* depthSurface)
{
    ++m_CallCounts[kResetCamerasRenderingInto];
    for (Camera* camera : Camera::GetAllCameras())
    {
        bool uses = camera->GetTargetDepthBuffer() == depthSurface && depthSurface != nullptr;
        for (int i = 0; i < camera->GetTargetColorBufferCount(); ++i)
            uses |= colorSurface != nullptr && camera->GetTargetColorBuffer(i) == colorSurface;
        // The surfaces are about to go: the camera takes whatever back buffer comes next.
        if (uses)
            camera->ResetTargetBuffers();
    }
}

void RenderManager::RefreshCameraAspects()
{
    ++m_CallCounts[kRefreshCameraAspects];
    OnScreenSizeChanged();
}

int RenderManager::GetCallCount(Operation operation) const
{
    return (unsigned)operation < (unsigned)kOperationCount ? m_CallCounts[operation] : 0;
}

void RenderManager::ResetCallCounts()
{
    for (int& count : m_CallCounts)
        count = 0;
    m_LastOnscreenDisplay = -1;
}
