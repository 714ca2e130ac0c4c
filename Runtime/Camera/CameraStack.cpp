/*
 * Groups neighbouring enabled cameras that share a render target into stacks and decides whether
 * each stack draws straight to its destination or through an intermediate texture.
 * BuildCameraStacks merges the cameras' settings, and InitForStack or InitForCamera copies them
 * into a rendering state and picks a target type. That type then steers target lookup, the lazy
 * allocation of the intermediate and the work at the end of the stack. The state also holds pooled
 * builtin textures, which cameras look up through the render manager's current stack. EndStack has
 * to run before ReleaseTemporaryTextures, because it may still read the intermediate.
 */
#include "Runtime/Camera/CameraStack.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    bool TierAllowsHDR()
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        return settings != nullptr && settings->GetCurrentTierSettings().useHDR;
    }

    bool FormatSupported(int format)
    {
        // The range test must come first, since format indexes the capability array directly.
        return format >= 0 && format < kGraphicsCapsRenderTextureFormatCount &&
               GetGraphicsCaps().supportsRenderTextureFormat[format];
    }

    int RoundScaled(int size, float scale)
    {
        // Adding 0.5 before the floor rounds to the nearest pixel: 1001 scaled by 0.5 gives 500.5
        // and becomes 501, where truncation would give 500.
        return (int)floorf((float)size * scale + 0.5f);
    }

    bool IsFullViewport(const Rectf& r)
    {
        // The tolerance absorbs float error, so a width of 0.9999999 still counts as full while
        // 0.999 does not.
        const float kEpsilon = 1e-6f;
        return fabsf(r.x) <= kEpsilon && fabsf(r.y) <= kEpsilon && fabsf(r.width - 1.0f) <= kEpsilon &&
               fabsf(r.height - 1.0f) <= kEpsilon;
    }

    RenderTexture* EyeTexture(int eye)
    {
        IVRDevice* vr = GetIVRDevice();
        return vr != nullptr ? vr->GetEyeTexture(eye) : nullptr;
    }

    Camera* CameraFromID(InstanceID id)
    {
        // The result can be null when the ID resolves to no camera, so callers test it before use.
        return PPtr<Camera>::FromInstanceID(id).Get();
    }
}

// [SECTION] Target description
bool CameraTargetDesc::operator==(const CameraTargetDesc& o) const
{
    // The viewport is compared exactly, without the tolerance of IsFullViewport, so even a tiny
    // difference in rectangles puts two cameras into separate stacks. The colour targets are
    // compared as raw pointers, by identity and slot order.
    return viewport.x == o.viewport.x && viewport.y == o.viewport.y && viewport.width == o.viewport.width &&
           viewport.height == o.viewport.height && targetTexture == o.targetTexture &&
           memcmp(colorTargets, o.colorTargets, sizeof(colorTargets)) == 0 && depthTarget == o.depthTarget &&
           targetDisplay == o.targetDisplay && explicitColorTargetCount == o.explicitColorTargetCount &&
           stereo == o.stereo;
}

void Camera::GetTargetDesc(CameraTargetDesc& out) const
{
    out.viewport = m_NormalizedViewPortRect;
    out.targetTexture = m_TargetTexture.Get();
    out.explicitColorTargetCount = 0;
    for (int i = 0; i < kMaxColorTargets; ++i)
    {
        RenderSurfaceBase* surface = m_TargetColorBuffers[i];
        out.colorTargets[i] = surface;
        // Back buffer surfaces stay in the array and take part in comparison but are not counted.
        // With one back buffer surface and one texture surface the count is 1, and a count above
        // zero lets ChooseTargetType pick the direct path.
        if (surface != nullptr && surface->backBuffer == 0)
            ++out.explicitColorTargetCount;
    }
    out.depthTarget = m_TargetDepthBuffer;
    out.targetDisplay = m_TargetDisplay;
    out.stereo = GetStereoEnabled();
}

bool Camera::HasImageFilters() const
{
    return m_RenderLoop != nullptr &&
           (!m_RenderLoop->filters.afterOpaque.empty() || !m_RenderLoop->filters.afterEverything.empty());
}

// The result stays within 1 to 8 and 1 means no multisampling: a quality value of 0 gives 1, and
// 16 gives 8. Missing quality settings or hardware support also give 1, so callers can simply test
// for more than 1.
int Camera::GetQualityAntiAliasing()
{
    if (!GetGraphicsCaps().hasMultiSampleRenderTargets)
        return 1;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int samples = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    return samples < 1 ? 1 : samples > 8 ? 8 : samples;
}

// Tries the HDR formats first and falls through to the ordinary ones when HDR is off, disallowed
// by the tier or unsupported. Setting bit 0 of flags skips format 8, so the eye texture's format
// is used if there is one, and 7 otherwise.
int Camera::GetCameraTargetColorFormat(bool hdr, bool deferred, uint32_t flags)
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    const GfxDevice* device = GetUncheckedGraphicsDevice();
    const bool es2Deferred = deferred && device != nullptr && device->GetRendererCode() == kGfxRendererOpenGLES20;
    if (hdr && settings != nullptr && settings->GetCurrentTierSettings().useHDR && !es2Deferred)
    {
        const int mode = settings->GetCurrentTierSettings().hdrMode;
        if (mode == 1 && FormatSupported(2))
            return 2;
        if (mode == 2 && FormatSupported(22))
            return 22;
        // Catches other modes as well as a preferred format that is unsupported: mode 2 without
        // support for 22 ends up with 2 if that is available.
        if (FormatSupported(2))
            return 2;
    }
    if ((flags & 1u) == 0 && FormatSupported(8))
        return 8;
    if (RenderTexture* eye = EyeTexture(0))
        return eye->GetColorFormat();
    return 7;
}

// [SECTION] Stacks
CameraStack::CameraStack() : cameras(kMemRenderer) {}

// Only neighbours in the input are merged, so cameras with targets A, B, A give three stacks and
// drawing order is kept. Cameras that are missing or disabled are skipped and do not split a
// stack.
void BuildCameraStacks(const dynamic_array<InstanceID>& cameras, std::vector<CameraStack>& out)
{
    size_t count = 0;
    CameraTargetDesc previous;
    for (InstanceID id : cameras)
    {
        Camera* camera = CameraFromID(id);
        if (camera == nullptr || !camera->GetEnabled())
            continue;
        CameraTargetDesc desc;
        camera->GetTargetDesc(desc);
        if (count == 0 || desc != previous)
        {
            // Entries left from an earlier call are reused before the vector grows, which is why
            // the camera list and all flags have to be reset here. The reference is taken after
            // emplace_back because growth can move the elements.
            if (count == out.size())
                out.emplace_back();
            CameraStack& fresh = out[count++];
            fresh.cameras.clear();
            fresh.needsIntermediate = fresh.hdr = fresh.deferred = fresh.msaa = fresh.hasCommandBuffers = false;
        }
        CameraStack& stack = out[count - 1];
        stack.cameras.push_back(id);
        // Flags accumulate by OR, so one camera that needs a feature turns it on for the whole
        // stack.
        stack.needsIntermediate |= camera->HasImageFilters() || camera->GetForceIntoRT();
        stack.hdr |= camera->GetHDR();
        stack.msaa |= camera->GetAllowMSAA();
        stack.hasCommandBuffers |= camera->GetRenderEvents().GetCommandBufferCount() > 0;
        stack.deferred |= camera->IsDeferred();
        stack.desc = desc;
        previous = desc;
    }
    // Drops surplus entries from an earlier call that had more stacks.
    out.resize(count);
    const bool tierHDR = TierAllowsHDR();
    const int antiAliasing = Camera::GetQualityAntiAliasing();
    for (CameraStack& stack : out)
    {
        // This waits until all cameras are merged, because a later camera can still make the stack
        // deferred. A multisampled forward camera followed by a deferred one therefore leaves msaa
        // false for both.
        if (stack.deferred || antiAliasing < 2)
            stack.msaa = false;
        stack.hdr = stack.hdr && tierHDR;
    }
}

// [SECTION] Rendering state
CameraStackRenderingState::~CameraStackRenderingState()
{
    ReleaseTemporaryTextures();
}

void CameraStackRenderingState::InitForStack(const CameraStack& stack, bool firstStackOfFrame)
{
    m_NeedsIntermediate = stack.needsIntermediate;
    m_HDR = stack.hdr;
    m_Deferred = stack.deferred;
    m_MSAA = stack.msaa;
    m_HasCommandBuffers = stack.hasCommandBuffers;
    m_Desc = stack.desc;
    m_FirstStackOfFrame = firstStackOfFrame;
    m_CurrentEye = 0;
    m_LeftEyeCamera = m_RightEyeCamera = nullptr;
    const size_t n = stack.cameras.size();
    // An empty stack leaves the first, last and current camera null, and so does an ID that no
    // longer resolves.
    m_FirstCamera = n != 0 ? CameraFromID(stack.cameras[0]) : nullptr;
    m_LastCamera = n != 0 ? CameraFromID(stack.cameras[n - 1]) : nullptr;
    m_CurrentCamera = m_FirstCamera;
    if (m_LastCamera != nullptr)
    {
        const int eye = m_LastCamera->GetStereoTargetEye();
        if (eye == 1)
            m_LeftEyeCamera = m_LastCamera;
        else if (eye == 2)
            m_RightEyeCamera = m_LastCamera;
        // When the last camera serves a single eye, the stereo camera just before it is taken as
        // its partner for the other eye. GetStereoTarget then lets both of them reach the eye
        // textures, although only one is last in the stack.
        if (n >= 2 && (eye == 1 || eye == 2))
        {
            Camera* before = CameraFromID(stack.cameras[n - 2]);
            if (before != nullptr && before->GetStereoEnabled())
                (eye == 1 ? m_RightEyeCamera : m_LeftEyeCamera) = before;
        }
    }
    // Must come last, since the choice reads the flags and description set above.
    m_TargetType = ChooseTargetType();
}

// Sets up the state for one camera outside a stack, applying the tier and quality limits here that
// BuildCameraStacks applies to whole stacks.
void CameraStackRenderingState::InitForCamera(Camera& camera)
{
    m_NeedsIntermediate = camera.HasImageFilters() || camera.GetForceIntoRT();
    m_HDR = camera.GetHDR() && TierAllowsHDR();
    m_Deferred = camera.IsDeferred();
    m_MSAA = !m_Deferred && camera.GetAllowMSAA() && Camera::GetQualityAntiAliasing() > 1;
    m_HasCommandBuffers = false;
    camera.GetTargetDesc(m_Desc);
    m_CurrentCamera = m_FirstCamera = m_LastCamera = &camera;
    m_LeftEyeCamera = m_RightEyeCamera = nullptr;
    m_CurrentEye = 0;
    // For a stereo camera this alone makes ChooseTargetType return the stereo intermediate type,
    // so a single camera set up here does not draw directly into the eye textures.
    m_FirstStackOfFrame = false;
    m_TargetType = ChooseTargetType();
    // Depends on everything above: the call may allocate the intermediate, whose format, size and
    // sample count come from these fields.
    camera.SetCurrentTargetTexture(camera.GetStackTargetForCamera(*this));
}

int CameraStackRenderingState::ChooseTargetType() const
{
    if (!m_Desc.stereo)
    {
        // With a target texture, only HDR into an unsuitable format or deferred into a
        // multisampled texture forces an intermediate. Image filters alone leave the type direct.
        if (RenderTexture* target = m_Desc.targetTexture)
        {
            const int format = target->GetColorFormat();
            if (m_HDR && !IsHDRRTFormat(format) && format != 9 && !IsDepthRTFormat(format))
                return kCameraTargetIntermediate;
            if (m_Deferred && target->GetAntiAliasing() > 1)
                return kCameraTargetIntermediate;
            return kCameraTargetDirect;
        }
        if (!m_Deferred && m_Desc.explicitColorTargetCount > 0)
            return kCameraTargetDirect;
        if (m_NeedsIntermediate || m_HDR || m_Deferred)
            return kCameraTargetIntermediate;
        return kCameraTargetScreen;
    }
    // Drawing directly into the eye textures requires a full viewport, the first stack of the
    // frame and no feature that needs an intermediate. One failed condition is enough to choose
    // the intermediate.
    if (!IsFullViewport(m_Desc.viewport) || m_NeedsIntermediate || m_HDR || m_Deferred || m_HasCommandBuffers ||
        !m_FirstStackOfFrame)
        return kCameraTargetStereoIntermediate;
    if (m_MSAA)
    {
        const IVRDevice* vr = GetIVRDevice();
        const int path = vr != nullptr ? vr->GetStereoRenderingPath() : 0;
        const GraphicsCaps& caps = GetGraphicsCaps();
        // These two stereo paths each need their own multisampling capability. Without it the
        // stack renders to a multisampled intermediate, which EndStack resolves into the eye
        // texture.
        if ((path == 5 && !caps.hasMultisampled2DArrays) || (path == 2 && !caps.hasMultiviewMSRTT))
            return kCameraTargetStereoResolved;
    }
    return kCameraTargetStereoEyeTextures;
}

RenderTexture* Camera::GetStackTargetForCamera(CameraStackRenderingState& state)
{
    switch (state.GetTargetType())
    {
        case kCameraTargetDirect:
            return state.GetDesc().targetTexture;
        case kCameraTargetScreen:
            return nullptr;
        case kCameraTargetStereoEyeTextures:
            return EyeTexture(state.GetEye());
        default:
            // Covers the mono intermediate and both stereo types that use one; the argument is
            // true only for the stereo types.
            return state.GetOrAllocateIntermediate(state.GetTargetType() != kCameraTargetIntermediate);
    }
}

RenderTexture* CameraStackRenderingState::GetOrAllocateIntermediate(bool stereo)
{
    // The first request fixes the description. Later calls ignore the stereo argument until
    // ReleaseTemporaryTextures frees the texture.
    if (!m_Intermediate.IsAllocated())
    {
        RenderTextureDesc desc;
        GetIntermediateTargetDesc(stereo, desc);
        m_Intermediate.Allocate(desc);
    }
    return m_Intermediate.GetEye(m_CurrentEye);
}

RenderTexture* CameraStackRenderingState::GetIntermediate() const
{
    return m_Intermediate.GetEye(m_CurrentEye);
}

RenderTexture* CameraStackRenderingState::GetTarget(bool allowFinal) const
{
    switch (m_TargetType)
    {
        case kCameraTargetScreen:
            return nullptr;
        case kCameraTargetDirect:
            if (m_Desc.targetTexture != nullptr)
                return m_Desc.targetTexture;
            // Reached when the direct type came from explicit colour buffers, with no target
            // texture set.
            if (IsLastCamera() || m_CurrentCamera == nullptr)
                return nullptr;
            return m_CurrentCamera->GetFirstTargetBufferOwner();
        case kCameraTargetStereoIntermediate:
        case kCameraTargetStereoEyeTextures:
        case kCameraTargetStereoResolved:
            return GetStereoTarget(allowFinal);
        default:
            // Passing false sends the last camera to its own target texture, while true keeps it
            // on the intermediate; earlier cameras get the intermediate either way.
            if (!allowFinal && IsLastCamera())
                return m_CurrentCamera->GetTargetTexture();
            return GetIntermediate();
    }
}

RenderTexture* CameraStackRenderingState::GetStereoTarget(bool allowFinal) const
{
    const bool eyeCamera = m_CurrentCamera != nullptr &&
                           (m_CurrentCamera == m_LeftEyeCamera || m_CurrentCamera == m_RightEyeCamera);
    const bool notLast = !eyeCamera && !IsLastCamera();
    switch (m_TargetType)
    {
        case kCameraTargetStereoResolved:
            return GetIntermediate();
        case kCameraTargetStereoEyeTextures:
            return EyeTexture(m_CurrentEye);
        case kCameraTargetStereoIntermediate:
            // With allowFinal false, the last camera and both cameras of an eye pair get the eye
            // texture, and the others stay on the intermediate.
            return notLast || allowFinal ? GetIntermediate() : EyeTexture(m_CurrentEye);
        default:
        {
            char message[64];
            snprintf(message, sizeof(message), "Unknown camera stack stereo target type: %d.", m_TargetType);
            ErrorString(message);
            return nullptr;
        }
    }
}

RenderTexture* CameraStackRenderingState::GetFinalTarget() const
{
    if (m_TargetType == kCameraTargetScreen)
        return nullptr;
    // This comparison, like the one in EndStack, relies on the stereo target types being numbered
    // from kCameraTargetStereoIntermediate upwards, after the mono ones.
    if (m_TargetType >= kCameraTargetStereoIntermediate)
        return EyeTexture(m_CurrentEye);
    return m_CurrentCamera != nullptr ? m_CurrentCamera->GetTargetTexture() : nullptr;
}

void CameraStackRenderingState::GetIntermediateTargetDesc(bool stereo, RenderTextureDesc& out) const
{
    out = RenderTextureDesc();
    out.flags = 0x86;
    RenderTextureDesc eye;
    const IVRDevice* vr = GetIVRDevice();
    if (stereo && vr != nullptr && vr->GetEyeTextureDesc(eye))
    {
        // The intermediate covers just the viewport's share of the eye texture: an eye 2000 wide
        // with a viewport width of 0.5 gives 1000.
        out.width = RoundScaled(eye.width, m_Desc.viewport.width);
        out.height = RoundScaled(eye.height, m_Desc.viewport.height);
        out.volumeDepth = eye.volumeDepth;
        out.dimension = eye.dimension;
        out.vrUsage = eye.vrUsage;
        // The two values differ only in bit 0x80, which is left out only when the device does not
        // report renderTexturesNeedNoFlip and the eye texture lacks that bit too.
        if (m_TargetType == kCameraTargetStereoResolved)
            out.flags = !GetGraphicsCaps().renderTexturesNeedNoFlip && (eye.flags & 0x80u) == 0 ? 0x106 : 0x186;
    }
    else
    {
        out.width = -1;
        out.height = -1;
    }
    out.colorFormat = Camera::GetCameraTargetColorFormat(m_HDR, m_Deferred, 1);
    out.antiAliasing = m_MSAA ? Camera::GetQualityAntiAliasing() : 1;
}

// Creates each builtin texture at most once between releases. Later requests for the same type
// return the first result, whatever size or format they ask for.
RenderTexture* CameraStackRenderingState::GetTemporaryBuiltinRenderTexture(int type, int width, int height,
                                                                           int depthFormat, int colorFormat,
                                                                           uint32_t createFlags, int readWrite,
                                                                           int sampleCount, int surfaceUsage)
{
    // Type 1 is looked up from the device's active surfaces on each call and never cached, because
    // the active target can change between calls. Depth is used when no colour surface is bound.
    if (type == 1)
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        if (device == nullptr)
            return nullptr;
        RenderSurfaceBase* surface = device->GetActiveRenderColorSurface(0);
        return RenderTexture::FindBySurface(surface != nullptr ? surface : device->GetActiveRenderDepthSurface());
    }
    if (type < 0 || type >= kBuiltinTextureCount)
        return nullptr;
    // The request bit, not the pointer, marks a type as handled. A failed allocation thus returns
    // null again without a retry or a second warning.
    if ((m_BuiltinRequested & (1u << type)) != 0)
        return m_BuiltinTextures[type];
    int w = width, h = height, volumeDepth = 1;
    RenderTextureDesc eye;
    const IVRDevice* vr = GetIVRDevice();
    if (m_TargetType == kCameraTargetStereoIntermediate && vr != nullptr && vr->GetEyeTextureDesc(eye))
    {
        // Only a size of -1 is replaced by the scaled eye size; explicit sizes pass through
        // unchanged.
        if (w == -1)
            w = RoundScaled(eye.width, m_Desc.viewport.width);
        if (h == -1)
            h = RoundScaled(eye.height, m_Desc.viewport.height);
        if (eye.dimension == kTexDim2DArray)
        {
            createFlags |= RenderBufferManager::kCreate2DArray;
            volumeDepth = 2;
        }
    }
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBufferWithVolumeDepth(w, h, depthFormat, colorFormat,
                                                                                createFlags, volumeDepth, readWrite,
                                                                                surfaceUsage, sampleCount)
                                             : nullptr;
    if (texture == nullptr)
    {
        char message[160];
        // Prints the size the caller asked for, so a replaced -1 still shows as -1.
        snprintf(message, sizeof(message),
                 "Failed to create temporary builtin render texture (type %i size %ix%i color format %i depth format %i)",
                 type, width, height, colorFormat, depthFormat);
        WarningString(message);
    }
    m_BuiltinTextures[type] = texture;
    m_BuiltinRequested |= 1u << type;
    return texture;
}

// Never allocates; a type outside the range gives null.
RenderTexture* CameraStackRenderingState::PeekBuiltinTexture(int type) const
{
    return type >= 0 && type < kBuiltinTextureCount ? m_BuiltinTextures[type] : nullptr;
}

// Can be called repeatedly, which matters because CameraStackScope calls it and the state's
// destructor then calls it again.
void CameraStackRenderingState::ReleaseTemporaryTextures()
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    // Iterating by reference to the pointer lets the loop clear the member slots themselves.
    for (RenderTexture*& texture : m_BuiltinTextures)
    {
        if (texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(texture);
        texture = nullptr;
    }
    // Has to be cleared together with the slots, otherwise the next request would return the
    // emptied slot instead of a new texture.
    m_BuiltinRequested = 0;
    if (m_Intermediate.IsAllocated())
        m_Intermediate.Release();
}

void CameraStackRenderingState::EndStack()
{
    if (m_TargetType < kCameraTargetStereoIntermediate)
        return;
    IVRDevice* vr = GetIVRDevice();
    if (vr == nullptr)
        return;
    // Only this type needs a copy here, and it reads the intermediate, which must still be
    // allocated. If a texture or the device is missing the copy is skipped, but the VR device is
    // still told that the stack has ended.
    if (m_TargetType == kCameraTargetStereoResolved)
    {
        RenderTexture* source = GetIntermediate();
        RenderTexture* eye = vr->GetEyeTexture(m_CurrentEye);
        GfxDevice* device = GetUncheckedGraphicsDevice();
        if (source != nullptr && eye != nullptr && eye->GetColorSurface() != nullptr && device != nullptr)
        {
            RenderTexture::SetActive(source);
            device->ResolveColorSurface(source->GetColorSurface(), eye->GetColorSurface());
        }
    }
    vr->EndStereoCameraStack(m_CurrentCamera);
}

RenderTexture* Camera::GetBuiltinTextureForType(int type) const
{
    // Answered from the camera itself, so it works even when no stack is current.
    if (type == 2)
        return m_CurrentTargetTexture;
    const RenderManager* manager = GetRenderManagerPtr();
    CameraStackRenderingState* state = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
    if (state == nullptr)
        return nullptr;
    if (type == 1)
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        return device != nullptr ? RenderTexture::FindBySurface(device->GetActiveRenderColorSurface(0)) : nullptr;
    }
    // Returns only what the current stack has already created; asking here does not create a
    // texture.
    return state->PeekBuiltinTexture(type);
}

// [SECTION] Scope
CameraStackScope::CameraStackScope(Camera& camera)
{
    RenderManager& manager = GetRenderManager();
    m_PreviousCamera = manager.GetCurrentCamera();
    m_PreviousState = manager.GetCurrentCameraStack();
    manager.SetCurrentCamera(&camera, &m_State);
    m_State.InitForCamera(camera);
}

CameraStackScope::~CameraStackScope()
{
    m_State.ReleaseTemporaryTextures();
    // The manager holds a pointer to m_State, which dies with this object, so the earlier state
    // must be put back before destruction finishes.
    GetRenderManager().SetCurrentCamera(m_PreviousCamera, m_PreviousState);
}
