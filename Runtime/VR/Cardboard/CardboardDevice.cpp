/*
 * Connects the engine's VR provider interface to the Google VR library, whose functions are called
 * through a table that the integration class fills. CardboardInitialize makes the single device,
 * which creates the library context and installs callbacks in VRDeviceState that forward to it.
 * Settings and head pose reach CardboardRenderContext through a published copy of a record, while
 * eye size, field of view and image index come back at kVREventRenderThreadSynced. The render
 * context owns the swap chain, the current frame and the viewports. On kVREventShutdown these go
 * before the library context, and the device then deletes itself.
 */
#include "Runtime/VR/Cardboard/CardboardDevice.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Platform/Host/HostGraphics.h"
#include "Platform/Host/HostShell.h"
#include "Platform/VR/PluginClassRegistry.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/PluginInterfaceRegistry.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/VR/VRDevice.h"
#include "Runtime/VR/VRDeviceRegistry.h"
#include "Runtime/VR/VRProvider.h"
#include "Runtime/VR/VRSplashScreen.h"

using namespace viewer;

namespace
{
    const char kIntegrationClass[] = "MorvaGoogleVRCardboardIntegration";
    const char kLoadSelector[] = "loadPlugin:withName:";
    const char kTransitionSelector[] = "setEnableTransitionView:";
    const char kEnableStatusSelector[] = "onVRChangedEnableStatus:";
    // Added to the library's nanosecond clock, so the tracking pose is predicted 50 ms ahead.
    const int64_t kTrackingLead = 50000000;
    // 33 ms ahead, about two frames at the 60 Hz that RefreshDeviceInfo reports.
    const int64_t kRenderLead = 33000000;
    const float kDegreesToRadians = 2.0f * 3.14159274f / 360.0f;
    // A distance in the 0 to 1 coordinates of the distortion grid.
    const float kDistortionTolerance = 0.001f;
    const int kMaxInverseSteps = 100;
    const int32_t kDepthStencilFormat = 255;
    const uint32_t kColorAttachment0 = 0x8CE0;

    // The provider callbacks carry no device pointer and find the device here. While it is null,
    // the forwarding ones do nothing or return false.
    constinit CardboardDevice* s_Device = nullptr;

    bool IsMetal()
    {
        // Without a graphics device this is false, so callers then take the swap chain path.
        return IsGraphicsDeviceCreated() && GetGraphicsDevice().GetRendererCode() == kGfxRendererMetal;
    }

    // Called after library calls that may change graphics state behind the device's back, so that
    // it does not rely on state it remembers.
    void InvalidateRealDevice()
    {
        if (IsGraphicsDeviceCreated())
            GetRealGraphicsDevice().InvalidateState();
    }

    int QualityAntiAliasing()
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    }

    // Skipped (false) when the class is not linked or does not answer the selector.
    bool SendToIntegration(const char* selector, std::initializer_list<vrplugin::BoxedValue> arguments,
                           vrplugin::BoxedValue* result = nullptr)
    {
        const vrplugin::PluginClass* integration = vrplugin::FindClass(kIntegrationClass);
        if (integration == nullptr || !integration->RespondsTo(selector))
            return false;
        const vrplugin::BoxedValue value = integration->Perform(selector, arguments);
        if (result != nullptr)
            *result = value;
        // True means that the message was delivered, not that the method succeeded; a caller that
        // needs the answer must look at the result.
        return true;
    }

    // Matrices are column-major, with row r of column c at c * 4 + r. The product applies b first
    // and then a.
    Matrix Multiply(const Matrix& a, const Matrix& b)
    {
        Matrix out;
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
            {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += a.m[k * 4 + row] * b.m[column * 4 + k];
                out.m[column * 4 + row] = sum;
            }
        return out;
    }

    // Rotation and translation only: the transposed rotation and its translation.
    Matrix InverseRigid(const Matrix& a)
    {
        Matrix out;
        memset(&out, 0, sizeof(out));
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                out.m[column * 4 + row] = a.m[row * 4 + column];
        // Reads the transposed rotation from out, so the loop above has to run first. With no
        // rotation, a translation of (1, 2, 3) becomes (-1, -2, -3).
        for (int row = 0; row < 3; ++row)
            out.m[12 + row] = -(out.m[row] * a.m[12] + out.m[4 + row] * a.m[13] + out.m[8 + row] * a.m[14]);
        out.m[15] = 1.0f;
        return out;
    }

    // Writes x, y, z, w. Each branch takes the root for a component that is large enough to divide
    // by, since s is four times that component; a fixed choice would divide by almost zero for
    // some rotations.
    void RotationToQuaternion(const Matrix& a, float q[4])
    {
        auto at = [&](int row, int column) { return a.m[column * 4 + row]; };
        const float trace = at(0, 0) + at(1, 1) + at(2, 2);
        if (trace > 0.0f)
        {
            // The identity has trace 3, so s is 4 and the result is (0, 0, 0, 1).
            const float s = sqrtf(trace + 1.0f) * 2.0f;
            q[3] = 0.25f * s;
            q[0] = (at(2, 1) - at(1, 2)) / s;
            q[1] = (at(0, 2) - at(2, 0)) / s;
            q[2] = (at(1, 0) - at(0, 1)) / s;
        }
        else if (at(0, 0) > at(1, 1) && at(0, 0) > at(2, 2))
        {
            // A half turn about x has the diagonal (1, -1, -1) and trace -1; s is then 4 and the
            // result (1, 0, 0, 0).
            const float s = sqrtf(1.0f + at(0, 0) - at(1, 1) - at(2, 2)) * 2.0f;
            q[3] = (at(2, 1) - at(1, 2)) / s;
            q[0] = 0.25f * s;
            q[1] = (at(0, 1) + at(1, 0)) / s;
            q[2] = (at(0, 2) + at(2, 0)) / s;
        }
        else if (at(1, 1) > at(2, 2))
        {
            const float s = sqrtf(1.0f + at(1, 1) - at(0, 0) - at(2, 2)) * 2.0f;
            q[3] = (at(0, 2) - at(2, 0)) / s;
            q[0] = (at(0, 1) + at(1, 0)) / s;
            q[1] = 0.25f * s;
            q[2] = (at(1, 2) + at(2, 1)) / s;
        }
        else
        {
            const float s = sqrtf(1.0f + at(2, 2) - at(0, 0) - at(1, 1)) * 2.0f;
            q[3] = (at(1, 0) - at(0, 1)) / s;
            q[0] = (at(0, 2) + at(2, 0)) / s;
            q[1] = (at(1, 2) + at(2, 1)) / s;
            q[2] = 0.25f * s;
        }
    }

    // [SECTION] The provider's entries
    void OnEvent(int code, intptr_t data)
    {
        if (s_Device != nullptr)
            s_Device->HandleEvent(code, data);
    }
    // Render events bypass HandleEvent and go straight to the render context, which works from the
    // published record rather than the one the device is editing.
    void OnRenderEvent(int code, intptr_t data)
    {
        if (s_Device != nullptr)
            s_Device->GetRenderContext().HandleRenderEvent(code, data);
    }
    bool GetNodePose(int index, VRNodePose* pose)
    {
        return s_Device != nullptr && s_Device->GetNodePose(index, pose);
    }
    bool GetProjection(int eye, Matrix4x4f* matrix, float nearPlane, float farPlane)
    {
        return s_Device != nullptr && s_Device->GetProjection(eye, matrix, nearPlane, farPlane);
    }
    void RefreshDeviceInfo(VRDeviceState* state)
    {
        if (s_Device != nullptr)
            s_Device->RefreshDeviceInfo(state);
    }
    bool OnEyeSurfaceCreated(int eye, int set, uintptr_t, int, const EyeSurfaceDesc* desc, intptr_t* surfaceId)
    {
        return s_Device != nullptr && s_Device->OnEyeSurfaceCreated(eye, set, desc, surfaceId);
    }
    bool OnEyeSurfaceReleased(int, int)
    {
        // Nothing is freed for a single eye, because the framebuffers belong to the swap chain and
        // go with it.
        return true;
    }
    void GetDistortionGrid(int eye, int columns, int rows, float* positions, float* texCoords, uint16_t* indices)
    {
        if (s_Device != nullptr)
            s_Device->GetDistortionGrid(eye, columns, rows, positions, texCoords, indices);
    }
    bool DistortionChanged()
    {
        return s_Device != nullptr && s_Device->TakeDistortionChanged();
    }

    // Each call allocates a new splash screen and keeps no pointer to it here.
    VRSplashScreen* MakeCardboardSplash()
    {
        VRSplashParameters parameters;
        parameters.followHead = 0;
        parameters.loadFirstSceneBehind = 1;
        parameters.duration = 4.5f;
        parameters.backgroundColor[0] = parameters.backgroundColor[1] = parameters.backgroundColor[2] = 0.3019608f;
        parameters.backgroundColor[3] = 1.0f;
        parameters.logoDistance = 2.0f;
        parameters.cameraPosition[0] = parameters.cameraPosition[1] = parameters.cameraPosition[2] = 0.0f;
        parameters.fadeTime = 1.5f;
        parameters.escapeKeyQuits = 1;
        return MORVA_NEW(VRSplashScreen, kMemVR)(parameters);
    }
}

// [SECTION] Render context
void CardboardRenderContext::CheckRecommendedSize()
{
    const SizeFn size = EntryOf<SizeFn>(Library(), kGetMaximumEffectiveRenderSize);
    if (size == nullptr)
        return;
    const Size recommended = size(record->context);
    // An unchanged size must end here, or every present would raise sizeChanged and make the
    // engine rebuild its eye textures.
    if (recommended.width == lastSize[0] && recommended.height == lastSize[1])
        return;
    // The recommended size spans both eyes side by side: 2000 x 1000 gives 1000 x 1000 for each
    // eye.
    eyeWidth = recommended.width / 2;
    eyeHeight = recommended.height;
    // Picked up at kVREventRenderThreadSynced, where the device asks the engine to recreate the
    // eye textures.
    sizeChanged = true;
    EnsureViewports();
    UpdateViewports();
    lastSize[0] = recommended.width;
    lastSize[1] = recommended.height;
}

void CardboardRenderContext::EnsureViewports()
{
    // The list and both viewports are made and destroyed together, so the list pointer alone tells
    // whether all three exist.
    if (viewportList != nullptr)
        return;
    viewportList = EntryOf<CreateFromContextFn>(Library(), kCreateViewportList)(record->context);
    for (void*& viewport : viewports)
        viewport = EntryOf<CreateFromContextFn>(Library(), kCreateViewport)(record->context);
}

// Needs the handles from EnsureViewports. Each list item is read into its viewport, changed there
// and written back; without the write at the end of the loop the list would not get the changes.
void CardboardRenderContext::UpdateViewports()
{
    const LibraryBlock& library = Library();
    EntryOf<ContextListFn>(library, kGetRecommendedViewports)(record->context, viewportList);
    for (int eye = 0; eye < 2; ++eye)
    {
        EntryOf<ListItemFn>(library, kGetViewportListItem)(viewportList, eye, viewports[eye]);
        const FieldOfView fov = EntryOf<FovFn>(library, kGetSourceFov)(viewports[eye]);
        // The order left, right, bottom, top is what GetProjection and RefreshDeviceInfo index by;
        // the angles are in degrees.
        eyeFov[eye][0] = fov.left, eyeFov[eye][1] = fov.right, eyeFov[eye][2] = fov.bottom, eyeFov[eye][3] = fov.top;
        // Metal has no swap chain here, so there is no buffer for a viewport to name.
        if (!IsMetal())
        {
            // This has to match CreateSwapChain: multiview has one buffer with a layer for each
            // eye, otherwise each eye has a buffer of its own.
            if (multiview)
            {
                EntryOf<SetIntFn>(library, kSetSourceBufferIndex)(viewports[eye], 0);
                EntryOf<SetIntFn>(library, kSetSourceLayer)(viewports[eye], eye);
            }
            else
            {
                EntryOf<SetIntFn>(library, kSetSourceBufferIndex)(viewports[eye], eye);
            }
        }
        EntryOf<ListItemFn>(library, kSetViewportListItem)(viewportList, eye, viewports[eye]);
    }
}

void CardboardRenderContext::ApplyViewportScale()
{
    // Before the viewports exist there is nothing to scale; CreateSwapChain applies the scale once
    // it has made them.
    if (viewportList == nullptr)
        return;
    const LibraryBlock& library = Library();
    const float s = record->viewportScale;
    for (int eye = 0; eye < 2; ++eye)
    {
        EntryOf<ListItemFn>(library, kGetViewportListItem)(viewportList, eye, viewports[eye]);
        EntryOf<HandleFn>(library, kBeforeSetSourceRect)(viewports[eye]);
        // The source rectangle runs from 0 to s on both axes, so a scale of 0.5 reads a quarter of
        // the buffer's area.
        EntryOf<SetRectFn>(library, kSetSourceRect)(viewports[eye], 0.0f, s, 0.0f, s);
        EntryOf<ListItemFn>(library, kSetViewportListItem)(viewportList, eye, viewports[eye]);
    }
}

void CardboardRenderContext::CreateSwapChain(int width, int height, int sampleCount)
{
    if (IsMetal())
        return;
    const LibraryBlock& library = Library();
    // A new sample count goes through the full release, which also submits a held frame and drops
    // the viewports. With the same count only the swap chain is replaced and the viewports are
    // reused.
    if (sampleCount != samples)
        ReleaseSwapChain();
    samples = sampleCount;
    if (swapChain != nullptr)
        EntryOf<DestroyHandleFn>(library, kDestroySwapChain)(&swapChain);
    void* specs[2] = {nullptr, nullptr};
    const int count = multiview ? 1 : 2;
    for (int i = 0; i < count; ++i)
    {
        specs[i] = EntryOf<CreateFromContextFn>(library, kCreateBufferSpec)(record->context);
        // Packs the width into the low 32 bits and the height into the high ones. The casts
        // through uint32_t keep a sign extension of the width out of the height.
        EntryOf<SetSizeFn>(library, kSetBufferSize)(specs[i], (uint64_t)(uint32_t)width | ((uint64_t)(uint32_t)height << 32));
        EntryOf<SetIntFn>(library, kSetBufferSamples)(specs[i], sampleCount);
        EntryOf<SetIntFn>(library, kSetBufferColorFormat)(specs[i], record->use32BitDisplayBuffer != 0 ? 0 : 1);
        EntryOf<SetIntFn>(library, kSetBufferDepthFormat)(specs[i], kDepthStencilFormat);
        // Two layers, one for each eye, selected by the source layer in UpdateViewports.
        if (multiview)
            EntryOf<SetIntFn>(library, kSetBufferLayers)(specs[i], 2);
    }
    swapChain = EntryOf<CreateSwapChainFn>(library, kCreateSwapChain)(record->context, specs, count);
    // The specs only describe the buffers for the creation call and are not kept after it.
    for (int i = 0; i < count; ++i)
        EntryOf<DestroyHandleFn>(library, kDestroyBufferSpec)(&specs[i]);
    // The order matters: the update reloads the recommended viewports and with them the source
    // rectangles, so the scale has to be applied last.
    EnsureViewports();
    UpdateViewports();
    ApplyViewportScale();
}

void CardboardRenderContext::AcquireFrame(bool bind)
{
    // At most one frame is held at a time; a call while one is held keeps it.
    if (swapChain == nullptr || frame != nullptr)
        return;
    const LibraryBlock& library = Library();
    // Blocks the calling thread until the library hands out a frame, pausing for 0.01 on the host
    // clock between tries.
    while ((frame = EntryOf<AcquireFrameFn>(library, kAcquireFrame)(swapChain)) == nullptr)
        HostWaitUntil(HostGetTime() + 0.01);
    // OnEyeSurfaceCreated passes false because it queries the framebuffer names itself.
    if (!bind)
        return;
    const int32_t name = EntryOf<FramebufferNameFn>(library, kGetFramebufferName)(frame, 0);
    EntryOf<HandleFn>(library, kAfterFramebufferQuery)(frame);
    InvalidateRealDevice();
    // OnEyeSurfaceCreated recorded a framebuffer name for each set; finding this frame's name
    // among them tells which image is current. Without a match the previous index stays.
    for (int i = 0; i < 3; ++i)
        if (imageNames[i] == name)
            imageIndex = i;
}

void CardboardRenderContext::SubmitFrame()
{
    if (frame == nullptr)
        return;
    // The frame goes in by address and has to come back null, since AcquireFrame fetches a new one
    // only then. The pose is the one last published by the device.
    EntryOf<SubmitFrameFn>(Library(), kSubmitFrame)(&frame, viewportList, record->headPose);
    InvalidateRealDevice();
}

void CardboardRenderContext::ReleaseSwapChain()
{
    if (swapChain == nullptr)
        return;
    const LibraryBlock& library = Library();
    // The held frame came from this swap chain, so it is submitted before the chain is destroyed.
    SubmitFrame();
    EntryOf<DestroyHandleFn>(library, kDestroySwapChain)(&swapChain);
    ReleaseViewports();
}

void CardboardRenderContext::ReleaseViewports()
{
    if (viewportList == nullptr)
        return;
    const LibraryBlock& library = Library();
    for (void*& viewport : viewports)
        EntryOf<DestroyHandleFn>(library, kDestroyViewport)(&viewport);
    // Once the list pointer is cleared, EnsureViewports knows that it has to make everything
    // again.
    EntryOf<DestroyHandleFn>(library, kDestroyViewportList)(&viewportList);
}

void CardboardRenderContext::Release()
{
    // Metal never makes a swap chain, and a device may shut down while it still renders
    // (eye surfaces made outside a rendering period), so the viewports cannot wait for one.
    ReleaseSwapChain();
    ReleaseViewports();
}

void CardboardRenderContext::HandleRenderEvent(int code, intptr_t data)
{
    const LibraryBlock& library = Library();
    switch (code)
    {
        case kVRRenderEventFrameBegin:
            // The flag is set in the published copy for one publish only, so a new scale is not
            // applied again on later frames.
            if (!paused && record->viewportScaleChanged != 0)
                ApplyViewportScale();
            break;
        case kVRRenderEventBeforePresent:
            if (!paused)
            {
                // The finished frame has to go out first, because AcquireFrame returns at once
                // while a frame is still held.
                SubmitFrame();
                AcquireFrame(true);
                CheckRecommendedSize();
            }
            break;
        case kVRRenderEventRenderingStarted:
            // Library graphics are initialised once, even if rendering stops and starts again.
            if (!graphicsStarted && !IsMetal())
            {
                graphicsStarted = true;
                EntryOf<ContextFn>(library, kInitializeGraphics)(record->context);
                // Must be settled before CreateSwapChain, which chooses the number of buffers and
                // layers by it. Multiview needs both the player setting and the library's support.
                if (record->stereoPath != 0)
                    multiview = EntryOf<FeatureFn>(library, kIsFeatureSupported)(record->context, kFeatureMultiview);
            }
            CheckRecommendedSize();
            // The size check may just have set this, but the swap chain below is built at that
            // size already, so no recreation request is needed.
            sizeChanged = false;
            CreateSwapChain(eyeWidth, eyeHeight, record->samples);
            break;
        case kVRRenderEventRenderingStopped:
            ReleaseSwapChain();
            break;
        case kVRRenderEventPauseChanged:
            // Only the value 1 pauses. While paused, the frame begin and present events above do
            // nothing.
            paused = data == 1;
            if (paused)
            {
                EntryOf<ContextFn>(library, kPauseTracking)(record->context);
            }
            else
            {
                EntryOf<ContextFn>(library, kResumeTracking)(record->context);
                // The recommended size is not checked during a pause, so a change is picked up
                // here.
                CheckRecommendedSize();
                EntryOf<ContextFn>(library, kAfterResumeTracking)(record->context);
            }
            break;
        default:
            break;
    }
}

// [SECTION] Device
CardboardDevice::CardboardDevice(VRDeviceState* state) : m_State(state)
{
    memset(&m_Library, 0, sizeof(m_Library));
    // Ones on the diagonal make the starting pose the identity, used until the first tracking
    // update.
    m_TrackingPose.m[0] = m_TrackingPose.m[5] = m_TrackingPose.m[10] = m_TrackingPose.m[15] = 1.0f;
    m_RenderRecord.headPose = m_TrackingPose;
    // The render context reads this copy while the device edits m_RenderRecord, so changes become
    // visible only through PublishRecord.
    m_RenderRecordCopy = MORVA_NEW(CardboardRenderRecord, kMemVR)();
    m_Render.record = m_RenderRecordCopy;
}

CardboardDevice::~CardboardDevice()
{
    // Frees only the copy. The render objects and the library context must already be gone, which
    // the shutdown event sees to.
    MORVA_DELETE(m_RenderRecordCopy, kMemVR);
}

// Called at the end of Initialize and at kVREventRenderThreadSynced. A value set in between, such
// as the viewport scale, waits in m_RenderRecord until then.
void CardboardDevice::PublishRecord()
{
    *m_RenderRecordCopy = m_RenderRecord;
}

void CardboardDevice::DestroyContext()
{
    const DestroyHandleFn destroy = EntryOf<DestroyHandleFn>(m_Library, kDestroyContext);
    // After a failed load the destroy entry or the context may be missing, and the library can
    // also forbid the call through destroyAllowed.
    if (m_Library.destroyAllowed != 0 && destroy != nullptr && m_Library.context != nullptr)
        destroy(&m_Library.context);
}

void CardboardDevice::SendEnableStatus(bool enabled) const
{
    SendToIntegration(kEnableStatusSelector, {vrplugin::BoxedValue::WithBool(enabled)});
}

bool CardboardDevice::Initialize()
{
    vrplugin::BoxedValue loaded;
    // The integration fills m_Library through the pointer passed here, so this comes before the
    // first use of an entry. The message must both arrive and answer true.
    if (!SendToIntegration(kLoadSelector,
                           {vrplugin::BoxedValue::WithPointer(&m_Library), vrplugin::BoxedValue::WithPointer("gvr")},
                           &loaded) ||
        !loaded.BoolValue())
        return false;
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    const bool transition = !m_SecondVariant && settings != nullptr && settings->vrSettings.cardboard.enableTransitionView;
    SendToIntegration(kTransitionSelector, {vrplugin::BoxedValue::WithBool(transition)});

    const CreateContextFn create = EntryOf<CreateContextFn>(m_Library, kCreateContext);
    m_Library.context = create != nullptr ? create() : nullptr;
    if (m_Library.context == nullptr)
        return false;

    VRDeviceState& state = *m_State;
    state.providerPresentsThreaded = 0;
    state.providerPresents = m_SecondVariant ? 1 : 0;
    state.frameSync = 2;
    state.useNodeTracking = state.fieldOfViewValid = state.aspectValid = state.eyeSeparationValid = 1;
    // The order is reversed: entry 0 is for the second variant and entry 1 for the first.
    state.renderScaleOffset = m_RenderScaleOffset[m_SecondVariant ? 0 : 1];
    state.userData = m_Library.context;
    state.onEvent = &OnEvent;
    state.onRenderEvent = &OnRenderEvent;
    // The leading colons pick the free functions above; inside this method the plain names would
    // find the members instead.
    state.getNodePose = &::GetNodePose;
    state.getProjection = &::GetProjection;
    state.refreshDeviceInfo = &::RefreshDeviceInfo;
    state.onEyeSurfaceCreated = &::OnEyeSurfaceCreated;
    state.onEyeSurfaceReleased = &OnEyeSurfaceReleased;
    state.getDistortionGrid = &::GetDistortionGrid;
    state.distortionChanged = &DistortionChanged;
    if (IsMetal())
        state.mirrorMode = 4;
    state.supportedLayouts = 1;
    // Up to three sets, which is also how many framebuffer names the render context can remember.
    state.setCount = m_SecondVariant ? 3 : 1;
    const bool use32Bit = settings != nullptr && settings->use32BitDisplayBuffer;
    state.colorFormat = use32Bit ? 0 : 4;
    state.eyeTextureFlags = 0;
    const int depth = settings != nullptr ? settings->vrSettings.cardboard.depthFormat : 0;
    // Reverses the setting: 0, 1 and 2 become 2, 1 and 0, and a value outside that range becomes
    // 3.
    state.depthKey = depth >= 0 && depth <= 2 ? (uint32_t)(2 - depth) : 3u;

    if (VRDevice* device = GetVRDevice())
        device->SetSplashFactory(&MakeCardboardSplash);

    // A temporary list, read only for the fields of view, so that projections can be computed
    // before the render context has made its own viewports.
    void* list = EntryOf<CreateFromContextFn>(m_Library, kCreateViewportList)(m_Library.context);
    EntryOf<ContextListFn>(m_Library, kGetRecommendedViewports)(m_Library.context, list);
    for (int eye = 0; eye < 2; ++eye)
    {
        void* viewport = EntryOf<CreateFromContextFn>(m_Library, kCreateViewport)(m_Library.context);
        EntryOf<ListItemFn>(m_Library, kGetViewportListItem)(list, eye, viewport);
        const FieldOfView fov = EntryOf<FovFn>(m_Library, kGetSourceFov)(viewport);
        m_EyeFov[eye][0] = fov.left, m_EyeFov[eye][1] = fov.right, m_EyeFov[eye][2] = fov.bottom, m_EyeFov[eye][3] = fov.top;
        EntryOf<DestroyHandleFn>(m_Library, kDestroyViewport)(&viewport);
    }
    EntryOf<DestroyHandleFn>(m_Library, kDestroyViewportList)(&list);

    m_RenderRecord.library = &m_Library;
    m_RenderRecord.context = m_Library.context;
    m_RenderRecord.secondHandle = m_Library.secondHandle;
    m_RenderRecord.secondVariant = m_SecondVariant ? 1 : 0;
    m_RenderRecord.samples = QualityAntiAliasing();
    m_RenderRecord.use32BitDisplayBuffer = use32Bit ? 1 : 0;
    m_RenderRecord.stereoPath = settings != nullptr && settings->m_StereoRenderingPath != 0 ? 1 : 0;
    // Published last, when the library table, context and settings are all in the record; render
    // events depend on them.
    PublishRecord();
    return true;
}

Matrix CardboardDevice::PredictedPose(int64_t offset) const
{
    const int64_t now = EntryOf<TimeFn>(m_Library, kGetTimeNanoseconds)();
    const Matrix pose = EntryOf<HeadPoseFn>(m_Library, kGetHeadPose)(m_Library.context, now + offset);
    // The factor 1 applies the neck model in full.
    return EntryOf<NeckModelFn>(m_Library, kApplyNeckModel)(m_Library.context, pose, 1.0f);
}

void CardboardDevice::HandleEvent(int code, intptr_t data)
{
    switch (code)
    {
        case kVREventTrackingUpdate:
            m_TrackingPose = PredictedPose(kTrackingLead);
            break;
        case kVREventRenderThreadSynced:
        {
            // Without quality settings the last known sample count stays, instead of falling to
            // the 0 that QualityAntiAliasing would return.
            if (GetQualitySettingsPtr() != nullptr)
                m_RenderRecord.samples = QualityAntiAliasing();
            const int64_t now = EntryOf<TimeFn>(m_Library, kGetTimeNanoseconds)();
            m_RenderRecord.poseTime = now + kRenderLead;
            const Matrix pose = EntryOf<HeadPoseFn>(m_Library, kGetHeadPose)(m_Library.context, m_RenderRecord.poseTime);
            m_RenderRecord.headPose = EntryOf<NeckModelFn>(m_Library, kApplyNeckModel)(m_Library.context, pose, 1.0f);
            // GetNodePose works from this pose, so the eye cameras use the same one that
            // SubmitFrame later hands over with the image.
            m_TrackingPose = m_RenderRecord.headPose;
            PublishRecord();
            // Cleared only after publishing: the copy keeps the 1 so that the render side sees it,
            // and the next publish sends 0.
            m_RenderRecord.viewportScaleChanged = 0;
            // From here on values flow the other way, from the render context to the device and
            // the engine.
            memcpy(m_EyeFov, m_Render.eyeFov, sizeof(m_EyeFov));
            m_State->eyeWidth = (uint32_t)m_Render.eyeWidth;
            m_State->eyeHeight = (uint32_t)m_Render.eyeHeight;
            m_State->frameCount = (uint32_t)m_Render.imageIndex;
            if (m_Render.multiview)
            {
                // The flags are added to what is already set; this event does not take them out
                // again.
                m_State->eyeTextureFlags |= 4u;
                m_State->supportedLayouts |= 4u;
            }
            if (m_Render.sizeChanged)
            {
                PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
                const VRPluginInterface* vr =
                    registry != nullptr ? static_cast<const VRPluginInterface*>(
                                              registry->GetInterfaceSplit(kVRPluginInterfaceHigh, kVRPluginInterfaceLow))
                                        : nullptr;
                if (vr != nullptr && vr->RequestEyeTextureRecreation != nullptr)
                    vr->RequestEyeTextureRecreation();
                // Reset so that one change of size leads to one request.
                m_Render.sizeChanged = false;
            }
            break;
        }
        case kVREventViewportScale:
        {
            // The scale arrives as the bit pattern of a float, so it is copied, not converted:
            // 0x3F800000 means 1.0, where a conversion would give 1065353216.
            const uint32_t bits = (uint32_t)data;
            memcpy(&m_RenderRecord.viewportScale, &bits, sizeof(bits));
            m_RenderRecord.viewportScaleChanged = 1;
            break;
        }
        case kVREventRenderingStarted:
            SendEnableStatus(true);
            break;
        case kVREventRenderingStopped:
            SendEnableStatus(false);
            break;
        case kVREventShutdown:
            // The viewports and swap chain were made from the context, so they have to go before
            // it.
            m_Render.Release();
            DestroyContext();
            if (s_Device == this)
                s_Device = nullptr;
            MORVA_DELETE(this, kMemVR);
            // The object no longer exists here, so no member may be touched after the delete.
            return;
        case kVREventPauseChanged:
            // On resume the distortion is reported as changed once, through TakeDistortionChanged.
            if (data == 0)
                m_DistortionChanged = true;
            break;
        default:
            break;
    }
}

bool CardboardDevice::GetNodePose(int index, VRNodePose* pose) const
{
    if ((index != 0 && index != 1) || pose == nullptr)
        return false;
    const Matrix eyeFromHead = EntryOf<EyeFromHeadFn>(m_Library, kGetEyeFromHead)(m_Library.context, index);
    // The eye matrix is applied first and the tracking pose second, then the whole is inverted.
    // With no head movement, an eye matrix that shifts x by 0.03 gives a position of x = -0.03.
    Matrix m = InverseRigid(Multiply(m_TrackingPose, eyeFromHead));
    // Right-handed to the engine's left-handed convention: z flips.
    for (int i = 0; i < 4; ++i)
    {
        // Negates row 2 and column 2. Element 10 lies in both, is negated twice and so keeps its
        // sign, while the z position in element 14 flips once.
        m.m[i * 4 + 2] = -m.m[i * 4 + 2];
        m.m[8 + i] = -m.m[8 + i];
    }
    // The zero fill also terminates the name, since strncpy below leaves the last byte alone.
    memset(pose, 0, sizeof(*pose));
    strncpy(pose->name, index == 0 ? "HMD1_LeftEye" : "HMD1_RightEye", sizeof(pose->name) - 1);
    pose->position[0] = m.m[12];
    pose->position[1] = m.m[13];
    pose->position[2] = m.m[14];
    RotationToQuaternion(m, pose->rotation);
    return true;
}

bool CardboardDevice::GetProjection(int eye, Matrix4x4f* matrix, float nearPlane, float farPlane) const
{
    if (matrix == nullptr)
        return false;
    float l, r, b, t;
    // Eye 2 asks for one frustum covering both eyes: the wider angle on the left and right, with
    // the vertical angles of eye 0.
    if (eye == 2)
    {
        l = fmaxf(m_EyeFov[0][0], m_EyeFov[1][0]);
        r = fmaxf(m_EyeFov[0][1], m_EyeFov[1][1]);
        b = m_EyeFov[0][2];
        t = m_EyeFov[0][3];
    }
    else
    {
        const float* fov = GetEyeFov(eye);
        l = fov[0], r = fov[1], b = fov[2], t = fov[3];
    }
    // The angles open outwards from the view axis, so left and bottom are negated. At 45 degrees
    // and a near plane of 0.1 an edge lies 0.1 from the centre.
    matrix->SetFrustum(-tanf(l * kDegreesToRadians) * nearPlane, tanf(r * kDegreesToRadians) * nearPlane,
                       -tanf(b * kDegreesToRadians) * nearPlane, tanf(t * kDegreesToRadians) * nearPlane, nearPlane,
                       farPlane);
    return true;
}

void CardboardDevice::RefreshDeviceInfo(VRDeviceState* state) const
{
    if (state == nullptr)
        return;
    const TextFn vendor = EntryOf<TextFn>(m_Library, kGetViewerVendor);
    const TextFn model = EntryOf<TextFn>(m_Library, kGetViewerModel);
    const char* vendorText = vendor != nullptr ? vendor(m_Library.context) : nullptr;
    const char* modelText = model != nullptr ? model(m_Library.context) : nullptr;
    // A missing vendor or model becomes an empty string, and a long name is cut to fit the buffer.
    snprintf(state->modelName, sizeof(state->modelName), "%s - %s", vendorText != nullptr ? vendorText : "",
             modelText != nullptr ? modelText : "");
    state->refreshRate = 60.0f;
    // Doubles the larger half angle to get a symmetric field: 40 down and 45 up gives 90 degrees.
    const float fov0 = 2.0f * fmaxf(m_EyeFov[0][2], m_EyeFov[0][3]);
    const float fov1 = 2.0f * fmaxf(m_EyeFov[1][2], m_EyeFov[1][3]);
    state->fieldOfView = fmaxf(fov0, fov1);
    const float half = tanf(state->fieldOfView * 0.5f * kDegreesToRadians);
    // The horizontal side uses the mean of the two outer angles, left of eye 0 and right of eye 1.
    // With 45 degrees on each and a vertical field of 90 the aspect is 1. A zero field falls back
    // to 1 instead of dividing by zero.
    state->aspect = half != 0.0f ? tanf((m_EyeFov[0][0] + m_EyeFov[1][1]) * 0.5f * kDegreesToRadians) / half : 1.0f;
}

bool CardboardDevice::OnEyeSurfaceCreated(int eye, int set, const EyeSurfaceDesc* desc, intptr_t* surfaceId)
{
    if (IsMetal())
        return false;
    // Eye 0 starts a new frame for its set; the other eye shares that frame and acquires one only
    // if none is held.
    if (eye == 0 || m_Render.frame == nullptr)
    {
        m_Render.SubmitFrame();
        // Only the first set builds the swap chain. Later sets submit the held frame and acquire
        // the next one from the same chain.
        if (eye == 0 && set == 0 && desc != nullptr)
            m_Render.CreateSwapChain(desc->width, desc->height, desc->samples);
        m_Render.AcquireFrame(false);
    }
    const int32_t name = EntryOf<FramebufferNameFn>(m_Library, kGetFramebufferName)(m_Render.frame, eye);
    EntryOf<HandleFn>(m_Library, kAfterFramebufferQuery)(m_Render.frame);
    InvalidateRealDevice();
    // The eye texture renders into the swap chain's framebuffer.
    if (surfaceId != nullptr)
    {
        const GfxExternalFramebuffer wrapped =
            IsGraphicsDeviceCreated()
                ? GetRealGraphicsDevice().RegisterExternalFramebuffer((uint32_t)name, host::GetCurrentGLContext(),
                                                                      kColorAttachment0)
                : GfxExternalFramebuffer{name, 0};
        *surfaceId = wrapped.surfaceId;
    }
    // Remembered by set so that AcquireFrame can turn a framebuffer name back into an image index;
    // sets outside the array are not recorded.
    if (eye == 0 && set >= 0 && set < 3)
        m_Render.imageNames[set] = name;
    return true;
}

Point CardboardDevice::Distortion(int eye, float u, float v) const
{
    // Preset to the input, so without the library entry the distortion is the identity. The
    // library writes three points, of which the second is used.
    Point out[3] = {{u, v}, {u, v}, {u, v}};
    if (const DistortFn distort = EntryOf<DistortFn>(m_Library, kDistortPoint))
        distort(m_Library.context, eye, u, v, out);
    return out[1];
}

void CardboardDevice::InverseDistortionStart(const float target[2], float out[2])
{
    const float dx = 0.5f - target[0], dy = 0.5f - target[1];
    // The second guess is the target itself, so the first has to differ from it for a slope to
    // exist. For a target at the centre (0.5, 0.5) the start is 0.7, and for a corner such as (0,
    // 0), with a squared distance of 0.5, it is 0.5.
    const float start = dx * dx + dy * dy < 0.1f ? 0.7f : 0.5f;
    out[0] = out[1] = start;
}

// Finds the point that the lens maps onto the target, by a damped secant search on each axis. g0
// and g1 are the last two guesses, d0 and d1 their distorted positions.
void CardboardDevice::InverseDistortion(int eye, const float target[2], float out[2]) const
{
    float g0[2], g1[2] = {target[0], target[1]};
    InverseDistortionStart(target, g0);
    Point p = Distortion(eye, g0[0], g0[1]);
    float d0[2] = {p.x, p.y};
    p = Distortion(eye, g1[0], g1[1]);
    float d1[2] = {p.x, p.y};
    // A lens function without an inverse near the target must not hang the frame.
    for (int step = 0; step < kMaxInverseSteps; ++step)
    {
        const float ex = d1[0] - target[0], ey = d1[1] - target[1];
        // Compares squared distances, which saves the square root.
        if (ex * ex + ey * ey <= kDistortionTolerance * kDistortionTolerance)
            break;
        for (int c = 0; c < 2; ++c)
        {
            float move;
            // Guesses 0.5 and 0.8 that land on 0.5 and 0.9 give 0.3 / 0.4 * 0.7 = 0.525; for a
            // target of 0.8 the next guess is 0.8 + 0.525 * (0.8 - 0.9) = 0.7475.
            const float change = d1[c] - d0[c];
            // When the guesses or their images no longer differ, the slope is useless or would
            // divide by zero, so a small fixed factor keeps the search moving.
            if (fabsf(g1[c] - g0[c]) / g1[c] < 1e-8f || change == 0.0f)
                move = 0.01f;
            else
                move = fminf(fmaxf((g1[c] - g0[c]) / change * 0.7f, -1.0f), 1.0f);
            // The current pair has to be saved before g1 changes, because the next slope is taken
            // between the two.
            g0[c] = g1[c];
            d0[c] = d1[c];
            g1[c] = g1[c] + move * (target[c] - d1[c]);
        }
        p = Distortion(eye, g1[0], g1[1]);
        d1[0] = p.x;
        d1[1] = p.y;
    }
    // If the step limit was reached, this is the last guess, which may lie outside the tolerance.
    out[0] = g1[0];
    out[1] = g1[1];
}

void CardboardDevice::GetDistortionGrid(int eye, int columns, int rows, float* positions, float* texCoords,
                                        uint16_t* indices) const
{
    // At least two columns and rows are needed, as the coordinates divide by one less than each.
    // The caller provides two floats per vertex in positions and texCoords, and six indices per
    // cell.
    if (columns < 2 || rows < 2 || positions == nullptr || texCoords == nullptr || indices == nullptr)
        return;
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < columns; ++k)
        {
            const int n = i * columns + k;
            // Spreads the vertices evenly over 0 to 1: three columns give 0, 0.5 and 1.
            const float uv[2] = {(float)k / (float)(columns - 1), (float)i / (float)(rows - 1)};
            texCoords[n * 2] = uv[0];
            texCoords[n * 2 + 1] = uv[1];
            // The vertex is put where the lens will move it onto its own texture coordinate, which
            // cancels the distortion.
            InverseDistortion(eye, uv, positions + n * 2);
        }
    int out = 0;
    for (int i = 1; i < rows; ++i)
        for (int k = 1; k < columns; ++k)
        {
            // The vertex with the highest row and column of its cell. With three columns the first
            // cell has n = 4 and the triangles 4, 1, 0 and 0, 3, 4.
            const int n = i * columns + k;
            const int quad[6] = {n, n - columns, n - columns - 1, n - columns - 1, n - 1, n};
            // The indices have 16 bits, so the grid may hold at most 65536 vertices.
            for (int index : quad)
                indices[out++] = (uint16_t)index;
        }
}

bool CardboardDevice::TakeDistortionChanged()
{
    // Reading clears the flag, so each change is reported to one caller only.
    const bool changed = m_DistortionChanged;
    m_DistortionChanged = false;
    return changed;
}

// [SECTION] Descriptor and initialize
bool CardboardInitialize(VRDeviceState* state, bool)
{
    if (state == nullptr)
        return false;
    if (s_Device == nullptr)
        s_Device = MORVA_NEW(CardboardDevice, kMemVR)(state);
    if (s_Device->Initialize())
        return true;
    // The destroy entry is only there when the table was filled.
    CardboardDevice* device = s_Device;
    // Cleared first so that the callbacks no longer reach a device that is being torn down.
    s_Device = nullptr;
    // The shutdown event deletes the device, so the pointer must not be used afterwards. It also
    // works after a partial start, because the release steps skip what was not created.
    device->HandleEvent(kVREventShutdown, 0);
    return false;
}

CardboardDevice* GetCardboardDevice()
{
    return s_Device;
}

VRDeviceDescriptor MakeCardboardDescriptor()
{
    VRDeviceDescriptor d;
    // The strncpy calls below copy at most one byte less than each field holds, so the zero fill
    // leaves every string terminated.
    memset(&d, 0, sizeof(d));
    strncpy(d.deviceName, "cardboard", sizeof(d.deviceName) - 1);
    strncpy(d.productName, "Cardboard", sizeof(d.productName) - 1);
    const char* const libraries[] = {"gvr", "libprotobuf-java-nano", "morvagvr"};
    for (int i = 0; i < 3; ++i)
        strncpy(d.libraryNames[i], libraries[i], sizeof(d.libraryNames[i]) - 1);
    d.libraryCount = 3;
    d.providerFlagA = 1;
    d.initialize = &CardboardInitialize;
    d.isPresent = [] { return true; };
    return d;
}

void RegisterCardboardDevice()
{
    const VRDeviceDescriptor descriptor = MakeCardboardDescriptor();
    RegisterDevice(&descriptor);
}
