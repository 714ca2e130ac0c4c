/*
 * Keeps a camera's settings, render targets, callbacks and stereo matrices, and registers the
 * camera with the render manager. Projection setters store a value and raise dirty flags, while
 * changes of depth or target can also take the camera out of the manager and put it back. A static
 * list of all cameras, filled by the constructor and emptied by CleanupBeforeDestroy, lets a
 * released or destroyed render texture reach the cameras that still point at it. Field of view and
 * stereo state depend on the VR device whenever one is active for the camera.
 */
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"

#include <initializer_list>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Textures/RenderTexture.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Camera, 20, &Camera::InitializeClass, nullptr, &Camera::CleanupClass);

namespace
{
    // Shared by all cameras and null until set; AwakeAfterLoad calls it for each camera it wakes.
    Camera::ImageFilterScriptHook s_ImageFilterScriptHook = nullptr;

    // Freed when the last camera goes, so nothing is left for process exit.
    dynamic_array<Camera*>& AllCameras()
    {
        static dynamic_array<Camera*> cameras(kMemRenderer);
        return cameras;
    }

    void ForgetSurface(RenderSurfaceBase* surface, RenderTexture* texture)
    {
        Camera::OnRenderTextureReleased(surface, texture);
    }

    void ForgetTexture(RenderTexture* texture)
    {
        Camera::OnRenderTextureDestroyed(texture);
    }

    // Without graphics settings both outputs keep their values, so the constructor and Reset then
    // leave the sort fields as they are.
    void CopyTransparencySort(int32_t& mode, Vector3f& axis)
    {
        if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
        {
            mode = settings->GetTransparencySortMode();
            axis = settings->GetTransparencySortAxis();
        }
    }
}

// [SECTION] Class hooks
void Camera::InitializeClass()
{
    // The second name must stay the one Transfer uses for m_Orthographic, otherwise the renamed
    // data finds no field.
    RegisterRenamedField("Camera", "is ortho graphic", "orthographic");
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<Camera>(), EngineMessages::OnTransformChanged,
                                                &Camera::OnTransformChangedMessage, ::TypeOf<int>());
    RenderTexture::CameraHooks hooks;
    hooks.forgetSurface = &ForgetSurface;
    hooks.forgetTexture = &ForgetTexture;
    // From here on render textures can reach the cameras through the two forwarding functions
    // above. CleanupClass replaces them with an empty set.
    RenderTexture::SetCameraHooks(hooks);
    CreateIntermediateRendererPools();
}

void Camera::CleanupClass()
{
    // The hooks go first, so textures no longer call into the cameras while the shared materials,
    // meshes and pools are torn down.
    RenderTexture::SetCameraHooks(RenderTexture::CameraHooks());
    ForgetBlitCopyMaterials();
    ForgetScreenSpaceShadowMaterial();
    CleanupSkyboxMeshes();
    DestroyIntermediateRendererPools();
}

void Camera::OnTransformChangedMessage(Object* receiver, int, MessageData&)
{
    // The cast relies on the callback being registered for the Camera type alone.
    static_cast<Camera*>(receiver)->OnTransformChanged();
}

void Camera::OnTransformChanged()
{
    // Moving the camera changes the view and, through it, the combined world-to-clip matrix. The
    // projection does not depend on the transform and stays valid.
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

// [SECTION] Construction
Camera::Camera(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_RenderEventCallbacks(label)
{
    for (Matrix4x4f* m : {&m_WorldToCameraMatrix, &m_ProjectionMatrix, &m_WorldToClipMatrix,
                          &m_NonJitteredProjectionMatrix, &m_CullingMatrix, &m_PreviousViewProjectionMatrix,
                          &m_RenderProjectionOverride})
        m->SetIdentity();
    for (int eye = 0; eye < 2; ++eye)
    {
        m_StereoViewMatrices[eye].SetIdentity();
        m_StereoProjectionMatrices[eye].SetIdentity();
        m_StereoWorldToClipMatrices[eye].SetIdentity();
    }
    CopyTransparencySort(m_TransparencySortMode, m_TransparencySortAxis);
    m_RenderLoop = CreateRenderLoop(*this);
    // CleanupBeforeDestroy takes the pointer out again, not the destructor. It must therefore run
    // before the object is freed, or the list would keep a dangling pointer.
    AllCameras().push_back(this);
}

Camera::~Camera()
{
    DeleteRenderLoop(m_RenderLoop);
}

// This is the live list, not a copy: creating or destroying a camera while walking it changes it
// underfoot. Removal moves the last entry into the gap, so the order is not that of creation.
const dynamic_array<Camera*>& Camera::GetAllCameras()
{
    return AllCameras();
}

// [SECTION] Serialized form
template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    // The strings are the field names in the stored form, spaces included, and the calls fix the
    // field order. Changing either affects data that is already saved.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view");
    transfer.Transfer(m_Orthographic, "orthographic");
    // Pads after the flag so that the float after it starts aligned; the second Align does the
    // same after the run of flags.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_AllowMSAA, "m_AllowMSAA");
    transfer.Transfer(m_ForceIntoRT, "m_ForceIntoRT");
    transfer.Transfer(m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
    transfer.Transfer(m_StereoMirrorMode, "m_StereoMirrorMode");
}

MORVA_IMPLEMENT_TRANSFERS(Camera)

// [SECTION] Object overrides
void Camera::Reset()
{
    Super::Reset();
    m_ClearFlags = 1;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f);
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_FieldOfView = 60.0f;
    m_Orthographic = false;
    m_OrthographicSize = 5.0f;
    m_Depth = 0.0f;
    m_RenderingPath = -1;
    m_TargetDisplay = 0;
    // The value GetStereoCullingCombined requires for combined culling; 0 would take the camera
    // out of VR altogether.
    m_TargetEye = 3;
    m_HDR = true;
    m_AllowMSAA = true;
    m_ForceIntoRT = false;
    m_Aspect = 1.0f;
    CopyTransparencySort(m_TransparencySortMode, m_TransparencySortAxis);
    m_ImplicitTransparencySortSettings = true;
    m_OpaqueSortMode = 0;
    // Negative means that no angle is saved, since RestoreFovAfterVR acts on positive values only.
    m_SavedFieldOfView = -1.0f;
    // The fields were assigned directly, not through the setters, so the matrices derived from
    // them are marked stale here.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtyNonJitteredProjection = true;
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_RenderingPath < -1)
        m_RenderingPath = -1;
    if (m_RenderingPath > 3)
        m_RenderingPath = 3;
    // A perspective projection breaks down as the near plane reaches zero. An orthographic one
    // does not, so its near plane may be zero or negative.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    // Runs after the near plane is corrected, because it builds on it: a perspective camera loaded
    // with near 0 and far 0 ends with 0.01 and 0.02.
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // A camera that is already registered is taken out and added again, so that the manager places
    // it by the values just loaded.
    if ((mode & 1) == 0 && IsAddedToManager())
    {
        GetRenderManager().RemoveCamera(*this);
        GetRenderManager().AddCamera(*this);
    }
    if (s_ImageFilterScriptHook != nullptr)
        s_ImageFilterScriptHook(*this);
    if (IVRDevice* device = GetIVRDevice())
        if (GetStereoEnabled())
            device->TrackCamera(*this);
    // Loading writes the fields without the setters, so nothing has marked the matrices yet.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtyNonJitteredProjection = true;
    // An implicit aspect has to be worked out again, as the viewport rectangle or target may have
    // changed with the load.
    if (m_ImplicitAspect)
        ResetAspect();
}

// [SECTION] Image filters
void Camera::AddImageFilter(const ImageFilter& filter)
{
    if (m_RenderLoop == nullptr)
        return;
    // Removing first keeps one entry per component and method. Adding a filter again moves it to
    // the end, and to the other list if opaqueOnly has changed.
    RemoveImageFilter(filter.component, filter.method);
    ImageFilters& filters = RenderLoop::GetImageFilters(*m_RenderLoop);
    (filter.opaqueOnly ? filters.afterOpaque : filters.afterEverything).push_back(filter);
}

void Camera::RemoveImageFilter(Object* component, void* method)
{
    if (m_RenderLoop == nullptr)
        return;
    ImageFilters& filters = RenderLoop::GetImageFilters(*m_RenderLoop);
    for (dynamic_array<ImageFilter>* list : {&filters.afterOpaque, &filters.afterEverything})
        for (size_t i = 0; i < list->size(); ++i)
            if ((*list)[i].component == component && (*list)[i].method == method)
            {
                // Erasing shifts the later entries, so the search returns at once instead of going
                // on with the old index.
                list->erase(list->begin() + i);
                return;
            }
}

void Camera::SetImageFilterScriptHook(ImageFilterScriptHook hook)
{
    s_ImageFilterScriptHook = hook;
}

void Camera::CleanupBeforeDestroy()
{
    // The end-of-render clean-up comes with its own work.
    m_RenderEvents.RemoveAllCommandBuffers();
    m_IntermediateRenderers.Clear(0);
    // The managers are collected first and told afterwards, so removing the camera cannot disturb
    // the collection.
    dynamic_array<LODGroupManager*> managers(kMemTempAlloc);
    CollectLODGroupManagers(this, managers, 0);
    for (LODGroupManager* manager : managers)
        manager->RemoveCamera(this);
    // The camera is still in the list at this point, so a release that calls the surface hook
    // reaches this camera's buffers too.
    if (RenderTexture* target = m_TargetTexture.Get())
        target->Release();
    dynamic_array<Camera*>& all = AllCameras();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == this)
        {
            // The last entry fills the gap, which avoids shifting the rest. If this camera is the
            // last entry, it is copied onto itself and then popped.
            all[i] = all.back();
            all.pop_back();
            break;
        }
    if (all.empty())
        all.free_memory();
    Super::CleanupBeforeDestroy();
}

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(*this);
    // The pixel rectangle may have changed while the camera was out of the manager, so an implicit
    // aspect is renewed on entry.
    if (m_ImplicitAspect)
        ResetAspect();
    // Motion starts afresh: any move made while the camera was out of the manager is not counted
    // as velocity.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0, 0, 0);
    UpdatePreviousViewProjection();
}

void Camera::RemoveFromManager()
{
    m_IntermediateRenderers.Clear(0);
    GetRenderManager().RemoveCamera(*this);
}

// [SECTION] Settings
void Camera::MarkProjectionDirty()
{
    // World-to-clip includes the projection, so it becomes stale as well. The view matrix does
    // not, and OnTransformChanged looks after that one.
    m_DirtyProjection = true;
    m_DirtyWorldToClip = true;
    m_DirtyNonJitteredProjection = true;
}

bool Camera::IsFovControlledByVR() const
{
    const IVRDevice* device = GetIVRDevice();
    if (device == nullptr || !device->HasFieldOfView() || !GetStereoEnabled())
        return false;
    // Camera type 1 follows the device only while the world is playing; type 8 follows it in
    // either case.
    return (IsWorldPlaying() && m_CameraType == 1) || m_CameraType == 8;
}

float Camera::GetFov() const
{
    // This getter has a side effect, hence the const_cast. With a field of 60 and a device angle
    // of 90 it saves 60, stores 90 in the field and returns 90. The next call finds them equal and
    // leaves the saved 60 alone.
    if (IsFovControlledByVR())
    {
        const float fov = GetIVRDevice()->GetFieldOfView();
        if (fov != m_FieldOfView)
        {
            m_SavedFieldOfView = m_FieldOfView;
            const_cast<Camera*>(this)->m_FieldOfView = fov;
        }
        return fov;
    }
    return m_FieldOfView;
}

void Camera::SetFov(float fieldOfView)
{
    // While the device decides the angle, a new value is refused with a warning and not remembered
    // for later.
    if (IsFovControlledByVR())
    {
        WarningStringObject("Cannot set field of view on this camera while VR is enabled.", GetInstanceID());
        return;
    }
    m_FieldOfView = fieldOfView;
    MarkProjectionDirty();
}

void Camera::RestoreFovAfterVR()
{
    // Call this once VR has let go of the angle: SetFov refuses the value before that, and the
    // saved angle is cleared either way.
    if (m_SavedFieldOfView > 0.0f)
    {
        SetFov(m_SavedFieldOfView);
        m_SavedFieldOfView = -1.0f;
    }
}

void Camera::SetNear(float nearClip)
{
    // Stored as given; the lower limit is applied in CheckConsistency, not here.
    m_NearClip = nearClip;
    MarkProjectionDirty();
}

void Camera::SetFar(float farClip)
{
    m_FarClip = farClip;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    MarkProjectionDirty();
    // From now on changes of viewport, target or manager leave the aspect alone, until ResetAspect
    // makes it implicit again.
    m_ImplicitAspect = false;
}

void Camera::ResetAspect()
{
    const Rectf rect = GetPixelRect();
    // A 1920 by 1080 rectangle gives about 1.78. An empty height gives 1 and avoids a division by
    // zero.
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    MarkProjectionDirty();
    m_ImplicitAspect = true;
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    // Must be stored before ResetAspect, which works from the camera's pixel rectangle.
    m_NormalizedViewPortRect = rect;
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    GameObject* gameObject = GetGameObjectPtr();
    // An active camera is registered again so that the manager orders it by the new depth; this
    // also restarts its velocity through AddToManager. An inactive one only stores the value and
    // is placed when it is next added.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetStereoTargetEye(int eye)
{
    if (eye == m_TargetEye)
        return;
    m_TargetEye = eye;
    if (IVRDevice* device = GetIVRDevice())
    {
        // Zero means no eye, so the device stops tracking the camera; any other value has it
        // tracked.
        if (eye != 0)
            device->TrackCamera(*this);
        else
            device->UntrackCamera(*this);
    }
}

// [SECTION] Targets
RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture.Get();
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    if (texture != nullptr)
    {
        // The surfaces are fetched right after this, so the texture has to be created first.
        texture->Create();
        RenderSurfaceBase* color = texture->GetColorSurface();
        RenderTexture* owner = texture;
        SetTargetBuffers(texture, 1, &color, texture->GetDepthSurface(), &owner);
    }
    else
    {
        // Without a device both surfaces are null, and the camera still switches to having no
        // texture.
        GfxDevice* device = GetUncheckedGraphicsDevice();
        RenderSurfaceBase* color = device != nullptr ? device->GetBackBufferColorSurface() : nullptr;
        RenderSurfaceBase* depth = device != nullptr ? device->GetBackBufferDepthSurface() : nullptr;
        RenderTexture* owner = nullptr;
        SetTargetBuffers(nullptr, 1, &color, depth, &owner);
    }
    // Cleared after the call because the target came as a texture or the screen, even when
    // SetTargetBuffers found nothing to change.
    m_ExplicitTargetBuffers = false;
}

void Camera::SetTargetBuffers(RenderTexture* texture, int count, RenderSurfaceBase* const* colorSurfaces,
                              RenderSurfaceBase* depthSurface, RenderTexture* const* owners)
{
    // The count is held between 0 and kMaxColorTargets, because it bounds the reads of the
    // caller's arrays and of the camera's own.
    if (count < 0)
        count = 0;
    if (count > kMaxColorTargets)
        count = kMaxColorTargets;
    const InstanceID textureID = texture != nullptr ? texture->GetInstanceID() : kInstanceIDNone;
    // The same texture again means nothing to do. Two missing textures also compare equal, so in
    // that case the buffers themselves decide whether anything changed.
    if (textureID == m_TargetTexture.GetInstanceID())
    {
        if (texture != nullptr)
            return;
        bool same = count == m_TargetColorBufferCount && depthSurface == m_TargetDepthBuffer;
        for (int i = 0; same && i < count; ++i)
            same = colorSurfaces[i] == m_TargetColorBuffers[i];
        if (same)
            return;
    }

    // These three describe the old target, so they must be read before the fields below are
    // overwritten.
    const bool inManager = IsAddedToManager();
    const bool wasCurrent = GetRenderManager().GetCurrentCamera() == this;
    const bool renderedToScreen = m_TargetTexture.Get() == nullptr && m_TargetBuffersOriginatedFrom[0] == nullptr;

    m_TargetTexture.SetInstanceID(textureID);
    m_CurrentTargetTexture = texture;
    for (int i = 0; i < kMaxColorTargets; ++i)
    {
        // Slots beyond the count are set to null, so no surface of an earlier, larger set stays
        // behind.
        m_TargetColorBuffers[i] = i < count ? colorSurfaces[i] : nullptr;
        m_TargetBuffersOriginatedFrom[i] = i < count && owners != nullptr ? owners[i] : nullptr;
    }
    m_TargetColorBufferCount = count;
    m_TargetDepthBuffer = depthSurface;
    if (m_ImplicitAspect)
        ResetAspect();

    // The stack state that would take the texture otherwise comes with camera stacks.
    if (inManager && (renderedToScreen || !wasCurrent || (texture == nullptr && m_TargetBuffersOriginatedFrom[0] == nullptr)))
    {
        // Skipped in one case for a registered camera: it is the current one, was rendering off
        // screen and goes on to another off-screen target. Any change from or to the screen
        // registers it again.
        GetRenderManager().RemoveCamera(*this);
        GetRenderManager().AddCamera(*this);
    }
}

void Camera::ResetTargetBuffers()
{
    for (int i = 0; i < kMaxColorTargets; ++i)
    {
        m_TargetColorBuffers[i] = nullptr;
        m_TargetBuffersOriginatedFrom[i] = nullptr;
    }
    // The count goes back to one with an empty slot, not to zero. m_TargetTexture is left as it
    // is.
    m_TargetColorBufferCount = 1;
    m_TargetDepthBuffer = nullptr;
}

void Camera::OnRenderTextureReleased(RenderSurfaceBase* surface, RenderTexture* texture)
{
    for (Camera* camera : AllCameras())
    {
        // A null surface must not match, since unused depth and colour slots are null as well.
        bool explicitTarget = surface != nullptr && camera->m_TargetDepthBuffer == surface;
        for (int i = 0; i < camera->m_TargetColorBufferCount; ++i)
            explicitTarget |= surface != nullptr && camera->m_TargetColorBuffers[i] == surface;
        const bool isTarget = texture != nullptr && camera->m_TargetTexture.GetInstanceID() == texture->GetInstanceID();
        if (isTarget || explicitTarget)
            camera->ResetTargetBuffers();
        // This plain pointer would outlive the texture's surfaces, so it is dropped even where the
        // buffers did not match.
        if (texture != nullptr && camera->m_CurrentTargetTexture == texture)
            camera->m_CurrentTargetTexture = nullptr;
        // The match was recorded before the buffers were reset, so it can still be tested here.
        // Only an enabled camera whose buffers were set without a texture is reported; others are
        // reset silently.
        if (explicitTarget && camera->m_TargetTexture.GetInstanceID() == kInstanceIDNone && camera->GetEnabled())
            ErrorStringObject("Releasing render texture whose render buffer is set as Camera's target buffer with "
                              "Camera.SetTargetBuffers!",
                              camera->GetInstanceID());
    }
}

void Camera::OnRenderTextureDestroyed(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // SetTargetTexture may re-sort cameras, never the list of all cameras.
    for (Camera* camera : AllCameras())
    {
        // Compares IDs, so the object being destroyed does not have to be looked up.
        if (camera->m_TargetTexture.GetInstanceID() != texture->GetInstanceID())
            continue;
        // Sends the camera back to the screen, enabled or not; only an enabled one is reported.
        camera->SetTargetTexture(nullptr);
        if (camera->GetEnabled())
            ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", camera->GetInstanceID());
    }
}

// [SECTION] Render events
void Camera::AddRenderEventCallback(CameraRenderEventCallback function, void* userData, int eventType)
{
    if (function == nullptr)
        return;
    // The same function, user data and event type register once, so a single removal is enough to
    // undo repeated adds.
    for (const RenderEventCallbackEntry& entry : m_RenderEventCallbacks)
        if (entry.function == function && entry.userData == userData && entry.eventType == eventType)
            return;
    m_RenderEventCallbacks.push_back(RenderEventCallbackEntry{function, userData, eventType});
}

void Camera::RemoveRenderEventCallback(CameraRenderEventCallback function, void* userData, int eventType)
{
    for (RenderEventCallbackEntry* it = m_RenderEventCallbacks.begin(); it != m_RenderEventCallbacks.end(); ++it)
        if (it->function == function && it->userData == userData && it->eventType == eventType)
        {
            m_RenderEventCallbacks.erase(it);
            // Erasing invalidates the iterator, so the loop must not continue.
            return;
        }
}

void Camera::InvokeRenderEventCallbacks(int eventType)
{
    // Goes by index and reads the size again each turn, because a callback may add another one and
    // make the array move. An entry added for the same event is then still called in this pass.
    for (size_t i = 0; i < m_RenderEventCallbacks.size(); ++i)
        if (m_RenderEventCallbacks[i].eventType == eventType)
            m_RenderEventCallbacks[i].function(*this, m_RenderEventCallbacks[i].userData);
}

// [SECTION] VR
bool Camera::GetStereoEnabled() const
{
    const IVRDevice* device = GetIVRDevice();
    const bool vr = device != nullptr && device->GetActive() && m_TargetEye != 0;
    // An ordinary camera with a target texture is not stereo unless its eyes are being rendered
    // right now. Type 8 follows the device whatever its target.
    if (m_CameraType == 8 || m_TargetTexture.Get() == nullptr || m_IsRenderingEyes)
        return vr;  // no stereoscopic screen manager in this build
    return false;
}

bool Camera::GetSinglePassStereo() const
{
    const IVRDevice* device = GetIVRDevice();
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    // The device and the player settings must both ask for it, and each has its own numbering: 2
    // on the device, 1 in the settings.
    return device != nullptr && device->GetStereoRenderingPath() == 2 && GetStereoEnabled() && settings != nullptr &&
           settings->m_StereoRenderingPath == 1;
}

bool Camera::GetStereoCullingCombined() const
{
    if (m_StereoMirrorMode)
        return true;
    // One shared culling pass needs both eyes' matrices to come from the device; a matrix set by
    // hand for either view or projection rules it out.
    return GetStereoEnabled() && m_ImplicitStereoView && m_ImplicitStereoProjection && m_TargetEye == 3;
}

float Camera::GetStereoSeparation() const
{
    const IVRDevice* device = GetIVRDevice();
    // The device's eye distance applies only while the view matrices are implicit; otherwise the
    // camera's own setting counts.
    if (m_ImplicitStereoView && device != nullptr && device->HasEyeSeparation())
        return device->GetEyeSeparation();
    return m_StereoSeparation;
}

const Matrix4x4f& Camera::GetStereoViewMatrix(int eye) const
{
    eye = eye != 0 ? 1 : 0;
    // An implicit matrix is fetched from the device on every call and overwrites the stored one.
    // In other cases the last stored matrix is returned, identity if none was ever set.
    if (m_ImplicitStereoView && GetStereoEnabled())
        m_StereoViewMatrices[eye] = GetIVRDevice()->GetEyeViewMatrix(*this, eye);
    return m_StereoViewMatrices[eye];
}

const Matrix4x4f& Camera::GetStereoProjectionMatrix(int eye) const
{
    eye = eye != 0 ? 1 : 0;
    if (m_ImplicitStereoProjection && GetStereoEnabled())
        m_StereoProjectionMatrices[eye] = GetIVRDevice()->GetEyeProjectionMatrix(*this, eye);
    return m_StereoProjectionMatrices[eye];
}

const Matrix4x4f& Camera::GetStereoWorldToClipMatrix(int eye) const
{
    // Any eye other than 0 counts as 1, which keeps the index inside the two-element arrays.
    eye = eye != 0 ? 1 : 0;
    // Copied because the multiplication works in place and would otherwise change the stored
    // projection. The product is projection times view, rebuilt on each call, and the returned
    // reference shows the latest result for that eye.
    Matrix4x4f product = GetStereoProjectionMatrix(eye);
    product *= GetStereoViewMatrix(eye);
    m_StereoWorldToClipMatrices[eye] = product;
    return m_StereoWorldToClipMatrices[eye];
}

// [SECTION] Main camera
Camera* FindMainCameraComponent()
{
    // Casting a null result gives null, so callers have to expect that there is no main camera.
    return static_cast<Camera*>(FindMainCamera());
}
