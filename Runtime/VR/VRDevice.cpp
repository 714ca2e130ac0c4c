/*
 * Connects the player loop to a VR provider, which supplies a descriptor of callbacks and shares a
 * state block that the methods here read. Initialize comes first, StartRendering then makes the
 * device active, and Shutdown undoes both. An active frame runs FrameBegin, SetupEye and EndEye
 * for the eyes, BeforePresent and AfterPresent; the frame number rises at the very end, so the
 * notices of one frame carry the same number. Plain events call the provider directly, while
 * render events are queued on the graphics device and reach it through HandleRenderEvent.
 */
#include "Runtime/VR/VRDevice.h"

#include <math.h>
#include <string.h>

#include "Platform/Host/HostShell.h"
#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Startup/IAudio.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/VR/VRDeviceManager.h"
#include "Runtime/VR/VREyeTextures.h"
#include "Runtime/VR/VRNodeTracker.h"
#include "Runtime/VR/VRSplashScreen.h"

namespace
{
    // Both scale setters treat a difference up to this size as no change, so float noise causes
    // neither a provider event nor new eye textures.
    const float kScaleTolerance = 1e-6f;
    // Answer of GetEyeSeparation while there is no node tracker to ask.
    const float kDefaultEyeSeparation = 0.064f;
    // Reported by GetDepthBufferFormat unless the device is active and has eye textures.
    const int kFallbackDepthFormat = 2;
    const int kVROrientation = 3;

    constinit VRPlayerPauseFunction s_PlayerPause = nullptr;

    // Event data is an integer, so a float travels as its bit pattern, not as a rounded value:
    // 1.0f becomes 0x3F800000, that is 1065353216. The receiver has to copy the bits back into a
    // float.
    intptr_t FloatBits(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        return (intptr_t)bits;
    }

    // Null until the graphics device exists. Callers test the pointer, which lets start-up and
    // shut-down paths run without graphics.
    GfxDevice* Device()
    {
        return IsGraphicsDeviceCreated() ? &GetGraphicsDevice() : nullptr;
    }

    Transform* CameraTransform(const Camera& camera)
    {
        GameObject* object = camera.GetGameObjectPtr();
        return object != nullptr ? object->QueryComponent<Transform>() : nullptr;
    }

    // The key under which the node tracker knows a camera. A camera without a game object or
    // Transform yields 0.
    int TransformID(const Camera& camera)
    {
        Transform* transform = CameraTransform(camera);
        return transform != nullptr ? transform->GetInstanceID() : 0;
    }

    // Without a registered function the request is dropped.
    void PausePlayer(int state)
    {
        if (s_PlayerPause != nullptr)
            s_PlayerPause(state);
    }
}

void SetVRPlayerPauseFunction(VRPlayerPauseFunction function)
{
    s_PlayerPause = function;
}

VRDevice::VRDevice(const VRDeviceDescriptor* descriptor) : m_Descriptor(descriptor)
{
    // The provider's callbacks and flags live in this block. Zeroing it makes each callback null
    // and each option off until the provider's initialize fills it in, which is why callbacks are
    // tested before use.
    memset(&m_State, 0, sizeof(m_State));
    if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        const int requested = screen->GetRequestedOrientation();
        // Remembers what Shutdown has to restore. An explicit request wins; if it is unknown, the
        // orientation the screen has now is used.
        m_SavedOrientation = requested != ScreenManager::kOrientationUnknown ? requested : screen->GetScreenOrientation();
    }
}

// Does not delete the splash or the node tracker explicitly; Shutdown does that and has to run
// first.
VRDevice::~VRDevice() = default;

// [SECTION] Events
void VRDevice::SendEvent(int code, intptr_t data)
{
    if (m_State.onEvent != nullptr)
        m_State.onEvent(code, data);
}

// Queued behind the rendering commands already issued, so the provider sees it at the matching
// point of the command stream and possibly later than a SendEvent made after it. Dropped when
// there is no graphics device.
void VRDevice::SendRenderEvent(int code, intptr_t data)
{
    if (GfxDevice* device = Device())
        device->IssueVRDeviceEvent(code, data);
}

// Far end of SendRenderEvent. With a threaded graphics device it runs on the render thread, so the
// provider's callback must not assume the main thread.
void VRDevice::HandleRenderEvent(int code, intptr_t data)
{
    if (m_State.onRenderEvent != nullptr)
        m_State.onRenderEvent(code, data);
}

// Blocks until the render thread has passed everything queued so far, including earlier render
// events. The synced event is sent even without a device, as there is then nothing to wait for.
void VRDevice::SyncRenderThread()
{
    if (GfxDevice* device = Device())
        device->WaitOnCPUFence(device->InsertCPUFence());
    SendEvent(kVREventRenderThreadSynced, 0);
}

// [SECTION] Start-up and shut-down
bool VRDevice::Initialize(bool enable)
{
    // Must come before the reads of m_State below, since the provider fills the block here. A
    // refusal returns before any hook, tracker or orientation change is made, so nothing needs
    // undoing.
    if (m_Descriptor->initialize != nullptr && !m_Descriptor->initialize(&m_State, enable))
        return false;
    m_EnableRequested = enable;
    // The provider gives its scale as an offset from 1, so an offset of 0.2 asks for 1.2 and an
    // untouched 0 for the plain size.
    SetRenderScale(1.0f + m_State.renderScaleOffset);
    // The tracker keeps a pointer to m_State and lives until Shutdown, across any number of
    // rendering periods. The null test keeps a repeated Initialize from creating a second one.
    if (m_State.useNodeTracking != 0 && m_NodeTracker == nullptr)
        m_NodeTracker = MORVA_NEW(VRNodeTracker, kMemVR)(&m_State);
    RegisterVRDevicePlayerLoopHooks();
    ApplyAudioDrivers();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        if (screen->GetRequestedOrientation() != kVROrientation || screen->GetScreenOrientation() != kVROrientation)
            screen->RequestOrientation(kVROrientation);
    }
    return true;
}

void VRDevice::Shutdown()
{
    // The hooks go first so that the player loop no longer calls into a device being taken apart.
    UnregisterVRDevicePlayerLoopHooks();
    if (m_Splash != nullptr)
    {
        MORVA_DELETE(m_Splash, kMemVR);
        m_Splash = nullptr;
    }
    // Needs the tracker and the provider's callbacks still in place, so it precedes their teardown
    // below.
    StopRendering();
    if (Device() != nullptr)
    {
        // Pooled textures may be sized for the eyes.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTemporaryBuffers(0);
        if (m_State.onRenderEvent != nullptr)
            SendRenderEvent(kVRRenderEventShutdown, 0);
        // Waits until the render thread has consumed the shutdown event, because the main-thread
        // shutdown event further down tells the provider that it is over.
        SyncRenderThread();
    }
    if (m_NodeTracker != nullptr)
    {
        MORVA_DELETE(m_NodeTracker, kMemVR);
        m_NodeTracker = nullptr;
    }
    ReleaseEyeTextures(*this);
    SendEvent(kVREventShutdown, 0);
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        // Asks for the orientation saved by the constructor, but only when the requested or the
        // actual one differs from it.
        if (screen->GetRequestedOrientation() != m_SavedOrientation || screen->GetScreenOrientation() != m_SavedOrientation)
            screen->RequestOrientation(m_SavedOrientation);
    }
    IAudio* audio = GetIAudio();
    // A null driver returns the output to the default. It is done only for providers that name an
    // output, since otherwise this class never changed it.
    if (m_Descriptor->getAudioOutputId != nullptr && audio != nullptr)
        audio->SelectOutputDriver(nullptr);
}

// Returns the provider's non-zero result, or 0 when it has none. A missing callback also sets
// m_PrepareFailed, so StartRendering tests for the callback before it warns.
int VRDevice::PrepareGraphics(void* arguments)
{
    m_PrepareFailed = false;
    const int result = m_Descriptor->prepareGraphics != nullptr ? m_Descriptor->prepareGraphics(arguments) : 0;
    if (result != 0)
        return result;
    m_PrepareFailed = true;
    return 0;
}

// [SECTION] Audio drivers
namespace
{
    // The provider names a driver by 16 bytes, the audio module by the kit's identifier
    // made of the same bytes; null stays null.
    const soundkit::Guid* AudioDriverGuid(const uint8_t* identifier, soundkit::Guid& guid)
    {
        // The bytes are copied blindly between the two types, so a change of size has to stop the
        // build.
        static_assert(sizeof(soundkit::Guid) == 16, "a driver identifier is 16 bytes");
        if (identifier == nullptr)
            return nullptr;
        // The storage belongs to the caller, because the returned pointer has to outlive this
        // call.
        memcpy(&guid, identifier, sizeof(guid));
        return &guid;
    }
}

// Hands the provider's drivers to the audio module and remembers which were applied, so that
// AudioIdentifiersChanged can spot a later change. Null is passed on as null and remembered as 16
// zero bytes.
void VRDevice::ApplyAudioDrivers()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr || audio->IsAudioDisabled())
        return;
    if (m_Descriptor->getAudioOutputId != nullptr)
    {
        const uint8_t* output = m_Descriptor->getAudioOutputId();
        soundkit::Guid guid;
        // The identifier is remembered only on success. After a failure the old one stays, so a
        // differing identifier still counts as changed and UpdateTracking tries again.
        if (audio->SelectOutputDriver(AudioDriverGuid(output, guid)))
        {
            if (output != nullptr)
                memcpy(m_AudioOutputId, output, sizeof(m_AudioOutputId));
            else
                memset(m_AudioOutputId, 0, sizeof(m_AudioOutputId));
        }
        else
        {
            WarningString("VR: Error setting active audio output driver.  Falling back to default.");
        }
    }
    if (m_Descriptor->getAudioInputId != nullptr)
    {
        const uint8_t* input = m_Descriptor->getAudioInputId();
        soundkit::Guid guid;
        audio->SetRecordDeviceGUID(AudioDriverGuid(input, guid));
        if (input != nullptr)
            memcpy(m_AudioInputId, input, sizeof(m_AudioInputId));
        else
            memset(m_AudioInputId, 0, sizeof(m_AudioInputId));
    }
}

// Polled from UpdateTracking while active. Needs both callbacks: a provider that names just an
// output or just an input has it applied at Initialize and is not watched afterwards.
bool VRDevice::AudioIdentifiersChanged() const
{
    if (m_Descriptor->getAudioOutputId == nullptr || m_Descriptor->getAudioInputId == nullptr)
        return false;
    static const uint8_t kZero[16] = {};
    const uint8_t* output = m_Descriptor->getAudioOutputId();
    const uint8_t* input = m_Descriptor->getAudioInputId();
    // Null is compared as zeros, matching what ApplyAudioDrivers stores for it; otherwise a
    // provider without a preference would look changed on each poll.
    return memcmp(output != nullptr ? output : kZero, m_AudioOutputId, 16) != 0 ||
           memcmp(input != nullptr ? input : kZero, m_AudioInputId, 16) != 0;
}

// [SECTION] Scales
void VRDevice::SetRenderScale(float scale)
{
    if (fabsf(m_RenderScale - scale) <= kScaleTolerance)
        return;
    const VREyeTextureSet* set = m_EyeTextures != nullptr ? m_EyeTextures->GetCurrentSet() : nullptr;
    // No set may be current yet, for instance before the first frame. The first set then serves
    // for the memory estimate.
    if (set == nullptr && m_EyeTextures != nullptr && m_EyeTextures->GetSetCount() > 0)
        set = &m_EyeTextures->GetSet(0);
    // An estimate of 0 means the textures would not fit at the new scale, and the old scale stays
    // in force. Without an existing eye texture there is nothing to estimate from and the scale is
    // accepted.
    if (set != nullptr && set->m_Texture[0] != nullptr && m_EyeTextures->EstimateMemory(set->m_Texture[0], scale) == 0)
    {
        WarningString(Format("The Requested Render Scale: %f, is too large. Not enough memory to allocate Eye Textures. "
                             "VRSettings.renderScale reverted to %f.",
                             (double)scale, (double)m_RenderScale)
                          .c_str());
        return;
    }
    m_RenderScale = scale;
    // An inactive device just stores the scale, which CreateEyeTextures can pick up at the next
    // start. While active, the textures are replaced in the next FrameBegin and not here, where
    // cameras may still be using them.
    if (m_Active)
    {
        SendEvent(kVREventRenderScale, FloatBits(scale));
        m_RecreateEyeTextures = true;
    }
}

// Changes how much of the eye textures is drawn to, without reallocating them. Refused between the
// first SetupEye of a frame and BeforePresent, because both eyes have to use the same scale.
void VRDevice::SetRenderViewportScale(float scale)
{
    if (!m_CamerasIdle)
    {
        ErrorString("Cannot change renderViewportScale while cameras are rendering!");
        return;
    }
    // Clamped to 0..1, as the viewport cannot exceed the texture: 1.3 becomes 1 and is ignored if
    // the scale was already 1.
    scale = scale < 0.0f ? 0.0f : (scale > 1.0f ? 1.0f : scale);
    if (fabsf(scale - m_RenderViewportScale) <= kScaleTolerance)
        return;
    m_RenderViewportScale = scale;
    SendEvent(kVREventViewportScale, FloatBits(scale));
}

namespace
{
    // The provider's size at the render scale, rounded; 0 stands for the screen's, unscaled.
    int ScaledEyeSize(uint32_t size, float scale, bool width)
    {
        if (size == 0)
        {
            const ScreenManager* screen = GetScreenManagerPtr();
            return screen == nullptr ? 0 : (width ? screen->GetWidth() : screen->GetHeight());
        }
        // Adding a half before truncation rounds to nearest: 1001 at scale 0.5 gives 500.5, then
        // 501.0, so 501. The correction below does the same for negative values, where the cast
        // truncates towards zero.
        float value = (float)size * scale + 0.5f;
        if (value < 0.0f)
            value -= 1.0f;
        return (int)value;
    }
}

int VRDevice::GetEyeTextureWidth() const
{
    return ScaledEyeSize(m_State.eyeWidth, m_RenderScale, true);
}

int VRDevice::GetEyeTextureHeight() const
{
    return ScaledEyeSize(m_State.eyeHeight, m_RenderScale, false);
}

int VRDevice::GetDepthBufferFormat() const
{
    if (m_Active && m_EyeTextures != nullptr)
        return m_EyeTextures->GetDepthFormat();
    return kFallbackDepthFormat;
}

int VRDevice::GetStereoRenderingPath() const
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr ? settings->m_StereoRenderingPath : 0;
}

// [SECTION] Eye textures (VREyeTextures.cpp)
RenderTexture* VRDevice::GetEyeTexture(int eye) const
{
    // Null until a set has been selected for the frame, which FrameBegin does.
    const VREyeTextureSet* set = m_EyeTextures != nullptr ? m_EyeTextures->GetCurrentSet() : nullptr;
    if (set == nullptr)
        return nullptr;
    // Only the per-eye layout has a second texture; in the others both eyes share texture 0. An
    // eye other than 1 counts as the left one.
    return set->m_Layout == kVRLayoutPerEye ? set->m_Texture[eye == 1 ? 1 : 0] : set->m_Texture[0];
}

// The result tells whether out describes real eye textures. On false it is a default description
// with just the size filled in, the size they would get at the current render scale.
bool VRDevice::GetEyeTextureDesc(RenderTextureDesc& out) const
{
    if (m_EyeTextures != nullptr)
    {
        out = m_EyeTextures->GetDesc();
        return true;
    }
    out = RenderTextureDesc();
    out.width = GetEyeTextureWidth();
    out.height = GetEyeTextureHeight();
    return false;
}

bool VRDevice::UsesSinglePassLayout() const
{
    const VREyeTextureSet* set = m_EyeTextures != nullptr ? m_EyeTextures->GetCurrentSet() : nullptr;
    return set != nullptr && (set->m_Layout == kVRLayoutDoubleWide || set->m_Layout == kVRLayoutArray);
}

int VRDevice::GetEyeTextureDimension() const
{
    const VREyeTextureSet* set = m_EyeTextures != nullptr ? m_EyeTextures->GetCurrentSet() : nullptr;
    return set != nullptr && set->m_Layout == kVRLayoutArray ? kTexDim2DArray : kTexDim2D;
}

bool VRDevice::OnEyeSurfaceCreated(uintptr_t nativeTexture, RenderSurfaceBase* surface, bool& providerOwned,
                                   intptr_t& surfaceId)
{
    // Written before the early return, so the caller can rely on it even when the result is false.
    providerOwned = (m_State.eyeTextureFlags & 1u) == 0;
    int set = 0, eye = 0;
    // False for surfaces that are not eye textures, and surfaceId is then left as the caller set
    // it.
    if (m_EyeTextures == nullptr || !m_EyeTextures->FindSurfaceByTexture(surface, set, eye) ||
        m_State.onEyeSurfaceCreated == nullptr)
        return false;
    EyeSurfaceDesc desc;
    memset(&desc, 0, sizeof(desc));
    desc.width = surface->width;
    desc.height = surface->height;
    desc.volumeDepth = surface->depth;
    desc.samples = surface->samples;
    desc.flagBit2 = (uint8_t)((surface->flags >> 2) & 1u);
    return m_State.onEyeSurfaceCreated(eye, set, nativeTexture, m_EyeTextures->GetSet(set).m_Layout, &desc, &surfaceId);
}

bool VRDevice::OnEyeSurfaceReleased(RenderSurfaceBase* surface)
{
    int set = 0, eye = 0;
    if (m_EyeTextures == nullptr || !m_EyeTextures->FindSurface(surface, set, eye) ||
        m_State.onEyeSurfaceReleased == nullptr)
        return false;
    return m_State.onEyeSurfaceReleased(eye, set);
}

void VRDevice::DrawOcclusionMesh(const Rectf& viewport)
{
    ::DrawOcclusionMesh(*this, viewport);
}

void VRDevice::RenderMirror()
{
    ::RenderMirror(*this);
}

// [SECTION] Rendering periods
void VRDevice::StartRendering()
{
    // Tracking from an earlier period must not carry over into this one.
    if (m_NodeTracker != nullptr)
        m_NodeTracker->ResetTrackedTransforms();
    m_Present = m_Descriptor->isPresent != nullptr && m_Descriptor->isPresent();
    m_State.frameCount = 0;
    // m_Present has been updated even when rendering does not start, which gives UpdatePresence a
    // state to compare with later.
    if (!m_EnableRequested || !m_Present)
        return;
    if (m_Descriptor->prepareGraphics != nullptr && m_PrepareFailed)
        WarningString("If your machine has multiple graphics adapters, Morva may have created a WindowContext on the wrong "
                      "adapter. If you experience a black screen when playing, please restart the Editor.");
    SendRenderEvent(kVRRenderEventRenderingStarted, 0);
    // The render thread has to finish its start before the provider is asked for device details
    // and told on the main thread that rendering began.
    SyncRenderThread();
    if (m_State.refreshDeviceInfo != nullptr)
    {
        m_State.refreshDeviceInfo(&m_State);
        // Has to follow the refresh, which may rewrite the state, and precede CreateEyeTextures.
        // The same bit makes OnEyeSurfaceCreated report the textures as not provider-owned.
        if (GetStereoRenderingPath() == 2 && GetVRStereoSupport().instancing)
            m_State.eyeTextureFlags |= 1u;
    }
    SendEvent(kVREventRenderingStarted, 0);
    const bool created = CreateEyeTextures(*this);
    // Set before the failure check on purpose: StopRendering sends its stop events only while
    // active, so the provider gets the stop that matches the start it was just told about.
    m_Active = true;
    if (!created)
        StopRendering();
}

// May be called repeatedly. Eye textures are released each time, but the stop events and the
// camera reset happen only if rendering was active.
void VRDevice::StopRendering()
{
    if (m_NodeTracker != nullptr)
        m_NodeTracker->ResetTrackedTransforms();
    ReleaseEyeTextures(*this);
    if (Device() != nullptr && m_Active)
    {
        SendRenderEvent(kVRRenderEventRenderingStopped, 0);
        // The provider's main-thread stop event may follow only when the render thread has handled
        // its own.
        SyncRenderThread();
        SendEvent(kVREventRenderingStopped, 0);
        m_Active = false;
        dynamic_array<Object*> cameras(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<Camera>(), cameras);
        // Cameras may have taken their field of view from the device; they get their own back once
        // it stops.
        for (Object* camera : cameras)
            static_cast<Camera*>(camera)->RestoreFovAfterVR();
    }
    // A stop during user absence would otherwise leave the flag off and keep the next period from
    // recreating its textures.
    m_EyeTexturesAllowed = true;
}

void VRDevice::OnPlayerQuit()
{
    if (m_Active)
        StopRendering();
}

// Follows the display being connected and removed. Removal stops rendering and, if VR was enabled,
// sets m_ReloadWhenPresent; when the display returns, the manager is asked to switch to this
// device again, which starts it anew.
void VRDevice::UpdatePresence()
{
    if (m_State.restartRequested != nullptr && m_State.restartRequested())
    {
        StopRendering();
        StartRendering();
    }
    // Read after the restart above, since StartRendering updates m_Present itself and an older
    // value would report a false change.
    const bool wasPresent = m_Present;
    m_Present = m_Descriptor->isPresent != nullptr && m_Descriptor->isPresent();
    if (m_Present && !wasPresent && m_State.refreshDeviceInfo != nullptr)
        m_State.refreshDeviceInfo(&m_State);
    if (!m_Present && wasPresent)
        memset(m_State.modelName, 0, sizeof(m_State.modelName));
    if (m_Present && m_ReloadWhenPresent)
    {
        m_ReloadWhenPresent = false;
        if (VRDeviceManager* manager = GetVRDeviceManager())
            manager->RequestDeviceSwitch({core::string(GetDeviceName())}, m_EnableRequested);
    }
    if (!m_Present)
    {
        if (m_Active)
            StopRendering();
        if (m_EnableRequested)
            m_ReloadWhenPresent = true;
    }
}

// Reacts to the user taking the display off. A player that runs in the background keeps running
// and gives up its eye textures, unless the provider insists on pausing; otherwise the player is
// paused and resumed.
void VRDevice::UpdateUserPresence()
{
    if (!CanPauseForUserAbsence())
        return;
    // While a splash is up the user counts as present, so start-up is neither paused nor deprived
    // of textures.
    const bool absent = m_Splash == nullptr && m_State.isUserAbsent();
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    const bool runInBackground = settings != nullptr && settings->runInBackground;
    if (runInBackground && m_State.pauseWhenAbsent == 0)
    {
        if (absent && m_EyeTexturesAllowed)
        {
            if (GfxDevice* device = Device())
                device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
            // Keeps FrameBegin from recreating the textures while the user is away. The flag also
            // makes the release happen once per absence and not on each call.
            m_EyeTexturesAllowed = false;
            ReleaseEyeTextures(*this);
        }
        else if (!absent && !m_EyeTexturesAllowed)
        {
            CreateEyeTextures(*this);
            m_EyeTexturesAllowed = true;
        }
        return;
    }
    if (absent && !m_PausedByDevice)
    {
        // Records that this pause is the device's own. A pause from elsewhere leaves the flag off,
        // so the user's return does not end it.
        m_PausedByDevice = true;
        PausePlayer(kPlayerPausing);
    }
    if (!m_PausedByDevice)
        return;
    if (absent)
    {
        // The provider may do its own waiting; failing that, a wait of 0.1 on the host clock keeps
        // the paused loop from spinning.
        if (m_State.idleWhilePaused != nullptr)
            m_State.idleWhilePaused();
        else
            HostWaitUntil(HostGetTime() + 0.1);
    }
    else
    {
        // Cleared before the resume request, because AllowPauseChange holds back a resume only
        // while this flag is set.
        m_PausedByDevice = false;
        PausePlayer(kPlayerRunning);
    }
}

// Refuses one case: resuming a player that this device paused while the user is still absent.
// Pausing is let through, as is any change while a splash is showing.
bool VRDevice::AllowPauseChange(int pauseState)
{
    if (!m_Active || !CanPauseForUserAbsence() || pauseState != kPlayerRunning || !m_PausedByDevice || m_Splash != nullptr)
        return true;
    return !m_State.isUserAbsent();
}

void VRDevice::OnPauseChanged(bool deep)
{
    if (!m_Active)
        return;
    GfxDevice* device = Device();
    // An invalid graphics device is only logged; both events still go out.
    if (!deep && device != nullptr && !device->IsValidState())
        LogString("Could not recreate VR window because GfxDevice is in an invalid state (device lost)");
    SendEvent(kVREventPauseChanged, deep ? 1 : 0);
    SendRenderEvent(kVRRenderEventPauseChanged, deep ? 1 : 0);
}

// [SECTION] Splash
bool VRDevice::ShouldShowSplash() const
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    if (settings == nullptr)
        return false;
    return settings->m_SplashScreen.m_ShowMorvaSplashScreen || settings->m_SplashScreen.m_VirtualRealitySplashScreen.Get() != nullptr;
}

void VRDevice::CreateSplash()
{
    if (m_Splash != nullptr)
        return;
    if (m_SplashFactory != nullptr)
    {
        // UpdateSplash and Shutdown delete the splash with kMemVR, so a factory has to allocate it
        // the same way.
        m_Splash = m_SplashFactory();
        return;
    }
    VRSplashParameters parameters;
    parameters.followHead = m_Descriptor->noSplashFollow != 0 ? 0 : 1;
    m_Splash = MORVA_NEW(VRSplashScreen, kMemVR)(parameters);
}

void VRDevice::UpdateSplash()
{
    // A false result from Update means the splash has finished. Deleting it also lets
    // UpdateUserPresence take absence into account again.
    if (m_Splash != nullptr && !m_Splash->Update())
    {
        MORVA_DELETE(m_Splash, kMemVR);
        m_Splash = nullptr;
    }
}

bool VRDevice::ShowSplash(void* texture, const float* position, float scale, void* arguments)
{
    return m_Active && m_State.showSplash != nullptr && m_State.showSplash(texture, position, scale, arguments);
}

void VRDevice::HideSplash()
{
    if (m_Active && m_State.hideSplash != nullptr)
        m_State.hideSplash();
}

// [SECTION] Frame entries
void VRDevice::UpdateTrackedCameras()
{
    if (m_NodeTracker == nullptr || !IsWorldPlayingThisFrame())
        return;
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    manager->GetAllCameras(cameras);
    for (Camera* camera : cameras)
    {
        // Cameras that target no eye or have stereo turned off keep the pose the scene gave them.
        if (camera != nullptr && camera->GetStereoTargetEye() != 0 && camera->GetStereoEnabled())
            m_NodeTracker->UpdateTrackedCamera(*camera);
    }
}

void VRDevice::UpdateTracking()
{
    // Sent before the nodes are read, so the provider can sample fresh poses. A tracker is served
    // even while nothing is rendered.
    if (m_Active || m_NodeTracker != nullptr)
        SendEvent(kVREventTrackingUpdate, m_State.frameCount);
    if (m_NodeTracker != nullptr)
    {
        m_NodeTracker->UpdateNodes();
        m_NodeTracker->UpdateControllers();
    }
    if (!m_Active)
        return;
    // Cameras follow the nodes, so the nodes have to be updated first.
    UpdateTrackedCameras();
    if (AudioIdentifiersChanged())
        ApplyAudioDrivers();
}

void VRDevice::FixedUpdate()
{
    if (m_Active)
        SendEvent(kVREventFixedUpdate, 0);
}

void VRDevice::FrameBegin()
{
    if (!m_Active)
        return;
    // In this mode the main thread may run one frame ahead: AfterPresent leaves a fence and the
    // wait for it happens here, at the next start. Mode 1 waits within the same frame, in
    // BeforePresent.
    if (m_State.frameSync == 2)
    {
        if (m_PendingFence != 0)
        {
            if (GfxDevice* device = Device())
                device->WaitOnCPUFence(m_PendingFence);
            m_PendingFence = 0;
        }
        SendEvent(kVREventRenderThreadSynced, 0);
    }
    SendRenderEvent(kVRRenderEventFrameBegin, m_State.frameCount);
    SendEvent(kVREventFrameBegin, m_State.frameCount);
    // The one place where changed scale or sample counts take effect, since no camera of this
    // frame has touched the textures yet. They are released before the new ones are created, so
    // both never take memory together.
    if (m_RecreateEyeTextures)
    {
        if (m_EyeTexturesAllowed)
        {
            ReleaseEyeTextures(*this);
            if (!CreateEyeTextures(*this))
                StopRendering();
        }
        // Cleared even while textures are disallowed, as the user's return creates new ones with
        // the current settings anyway.
        m_RecreateEyeTextures = false;
    }
    // Picks the set by frame number, after any recreation, so that it cannot point into released
    // textures.
    SelectEyeTextureSet(*this, m_State.frameCount);
    // Poses are read again here, later than in UpdateTracking, so that rendering uses the newest
    // ones.
    if (m_NodeTracker != nullptr)
        m_NodeTracker->UpdateNodes();
    UpdateTrackedCameras();
    SendEvent(kVREventFrameBeginEnd, 0);
}

void VRDevice::BeforePresent()
{
    if (!m_Active)
        return;
    // Queued ahead of the before-present event, so the provider has the finished images when that
    // event arrives.
    CopyEyeTexturesToProvider(*this);
    SendRenderEvent(kVRRenderEventBeforePresent, m_State.frameCount);
    if (m_State.frameSync == 1)
        SyncRenderThread();
    SendEvent(kVREventBeforePresent, m_State.frameCount);
    // Ends the span opened by the first SetupEye: the viewport scale may change again, and the
    // next SetupEye counts as the first of a frame.
    m_CamerasIdle = true;
}

void VRDevice::AfterPresent()
{
    if (!m_Active)
        return;
    SendRenderEvent(kVRRenderEventAfterPresent, m_State.frameCount);
    SendEvent(kVREventAfterPresent, m_State.frameCount);
    if (m_State.frameSync == 2)
    {
        if (GfxDevice* device = Device())
            m_PendingFence = device->InsertCPUFence();
    }
    // Last step, so the after-present events still carry the number of the frame they close.
    m_State.frameCount += 1;
}

// [SECTION] Stereo cameras
void VRDevice::BeginStereoCamera(Camera&, bool singlePass)
{
    if (m_Active)
        SendEvent(kVREventStereoCamera, singlePass ? 1 : 0);
}

// Prepares the graphics device and the camera for one eye. The camera may be null, which limits
// the call to the device and the provider's notices.
void VRDevice::SetupEye(Camera* camera, int eye, int fullViewport)
{
    if (!m_Active)
        return;
    // Once per frame, at its first eye. The scale is sent on both paths so that the render thread
    // gets it in step with the drawing it applies to.
    if (m_CamerasIdle)
    {
        SendEvent(kVREventViewportScale, FloatBits(m_RenderViewportScale));
        SendEvent(kVREventFirstEye, m_State.frameCount);
        SendRenderEvent(kVRRenderEventViewportScale, FloatBits(m_RenderViewportScale));
        SendRenderEvent(kVRRenderEventFirstEye, m_State.frameCount);
        m_CamerasIdle = false;
    }
    m_CurrentEye = eye;
    GfxDevice* device = Device();
    if (device != nullptr)
        SetStereoEye(*device, eye);
    // With texture sets the camera stack chooses the eye's target. Without a camera or sets, the
    // device is pointed at the eye directly if the provider renders to the back buffer.
    if (camera != nullptr && m_State.setCount >= 1)
    {
        const RenderManager* manager = GetRenderManagerPtr();
        if (CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr)
            stack->SetEye(eye);
    }
    else if (GetRendersToBackBuffer() && device != nullptr)
    {
        device->SetStereoTarget(eye);
    }
    if (camera == nullptr)
        return;
    const VREyeTextureSet* set = m_EyeTextures != nullptr ? m_EyeTextures->GetCurrentSet() : nullptr;
    const Rectf viewport =
        GetEyeViewport(camera->GetNormalizedViewportRect(), eye, fullViewport, set != nullptr ? set->m_Layout : 0);
    if (device != nullptr)
        device->SetStereoScaleOffset(Vector2f(viewport.width, viewport.height), Vector2f(viewport.x, viewport.y));
    // Overwrites the camera's own rectangle, so the next eye's viewport derives from whatever the
    // camera holds by then.
    camera->SetNormalizedViewportRect(viewport);
}

void VRDevice::EndEye(Camera&, int eye)
{
    if (!m_Active)
        return;
    m_CurrentEye = -1;
    if (GfxDevice* device = Device())
    {
        device->ResolveStereoTarget(eye);
        // Later drawing outside an eye finds the device back on eye 0.
        SetStereoEye(*device, 0);
    }
    SendRenderEvent(kVRRenderEventEyeDone, eye);
}

void VRDevice::EndStereoCameraStack(Camera* camera)
{
    if (!m_Active || camera == nullptr)
        return;
    const VREyeTextureSet* set = m_EyeTextures != nullptr ? m_EyeTextures->GetCurrentSet() : nullptr;
    // A mirror-mode camera rendered the left eye only.
    if (camera->GetStereoMirrorMode())
    {
        // In the per-eye layout the left image is copied whole to the right texture, so that both
        // eyes show something.
        if (set != nullptr && set->m_Layout == kVRLayoutPerEye && set->m_Texture[0] != nullptr && set->m_Texture[1] != nullptr)
            DrawTextureRect(set->m_Texture[0], Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f), set->m_Texture[1],
                            Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f), false, false);
        // The right eye was never rendered, but its target still has to be resolved and the
        // provider told that it is done.
        EndEye(*camera, 1);
    }
    const RenderManager* manager = GetRenderManagerPtr();
    const CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
    if (m_EyeTextures != nullptr && camera->GetAllowMSAA() && stack != nullptr &&
        stack->ChooseTargetType() == kCameraTargetStereoEyeTextures)
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        int samples = quality != nullptr ? quality->GetCurrent().antiAliasing : 1;
        // A setting of 0 means no antialiasing, which textures express as one sample. Without
        // this, 0 against 1 would ask for new textures each frame.
        if (samples < 1)
            samples = 1;
        if (samples != m_EyeTextures->GetSamples())
            m_RecreateEyeTextures = true;
    }
}

Rectf VRDevice::GetEyeViewport(const Rectf& rect, int eye, int fullViewport, int layout) const
{
    // A viewport given by the provider replaces both the camera's rectangle and the viewport
    // scale.
    Rectf base = m_State.eyeViewportValid != 0
                     ? Rectf(m_State.eyeViewport[0], m_State.eyeViewport[1], m_State.eyeViewport[2], m_State.eyeViewport[3])
                     : Rectf(rect.x * m_RenderViewportScale, rect.y * m_RenderViewportScale, rect.width * m_RenderViewportScale,
                             rect.height * m_RenderViewportScale);
    // Both eyes share one wide target here, so each gets half the width. For a full rectangle at
    // viewport scale 0.8, eye 1 gets x 0.5 and width 0.4. With fullViewport at 1 the rectangle
    // stays as it is.
    if (layout == 2 || (m_Descriptor->rendersToBackBuffer == 0 && m_State.setCount == 0))
    {
        const float factor = fullViewport == 1 ? 1.0f : 0.5f;
        const float offset = fullViewport == 1 ? 0.0f : (float)eye * 0.5f;
        base.x = offset + factor * base.x;
        base.width = factor * base.width;
    }
    return base;
}

bool VRDevice::GetDoubleWideViewport(int eye, const Rectf& in, Rectf& out) const
{
    if (GetVRStereoMethod() != 1)
        return false;
    out = in;
    // Squeezes the rectangle into the eye's half: for eye 1, x 0.2 and width 0.6 become 0.6 and
    // 0.3. When the stereo method is not 1, out is left untouched.
    out.x = ((float)eye + in.x) * 0.5f;
    out.width = in.width * 0.5f;
    return true;
}

float VRDevice::GetEyeAspect(const Rectf& rect, int eye, int fullViewport) const
{
    if (m_Active && m_State.aspectValid != 0)
        return m_State.aspect;
    const Rectf v = GetEyeViewport(rect, eye, fullViewport, 0);
    const float height = v.height * (float)GetEyeTextureHeight();
    // Pixel width over pixel height of the part drawn to, so a half-width viewport halves the
    // aspect. A zero height gives 1 and not a division by zero.
    return height != 0.0f ? (v.width * (float)GetEyeTextureWidth()) / height : 1.0f;
}

float VRDevice::GetEyeSeparation() const
{
    return m_NodeTracker != nullptr ? m_NodeTracker->GetEyeSeparation() : kDefaultEyeSeparation;
}

Matrix4x4f VRDevice::GetEyeViewMatrix(const Camera& camera, int eye) const
{
    if (m_NodeTracker != nullptr)
        return m_NodeTracker->GetNodeViewMatrix(GetVRNodeNameForEye(eye), TransformID(camera));
    Matrix4x4f view = camera.GetWorldToCameraMatrix();
    // Eye 2 is the centre view used for culling and takes no sideways offset.
    if (eye == 2)
        return view;
    float s = eye == 0 ? -0.5f : 0.5f;
    if (m_State.invertEyeOffset != 0)
        s = -s;
    // Each eye sits half the separation from the centre and the world shifts the opposite way: at
    // 0.064, eye 0 shifts it by +0.032 and eye 1 by -0.032. The provider's flag swaps the two.
    view.Translate(Vector3f(-(camera.GetStereoSeparation() * s), 0.0f, 0.0f));
    return view;
}

Matrix4x4f VRDevice::ComputeProjection(const Camera& camera, int eye, float nearOffset, float farOffset) const
{
    const float nearPlane = camera.GetNear() + nearOffset;
    const float farPlane = camera.GetFar() + farOffset;
    Matrix4x4f result;
    // The provider's own matrix wins if it can give one. It receives the planes with the offsets
    // already added; what follows is the fallback.
    if (m_State.getProjection != nullptr && m_State.getProjection(eye, &result, nearPlane, farPlane))
        return result;
    const float fov = HasFieldOfView() ? GetFieldOfView() : camera.GetFov();
    const float aspect = GetEyeAspect(camera.GetNormalizedViewportRect(), eye, 0);
    // Half the vertical angle turned from degrees into radians: a field of view of 90 with the
    // near plane at 0.1 gives a top of 0.1.
    const float top = nearPlane * tanf(fov * 0.5f / 360.0f * 2.0f * 3.14159274f);
    float right = aspect * top;
    float left = -right;
    if (eye != 2)
    {
        // Skews the frustum so that both eyes meet at the convergence distance. With near 0.1,
        // separation 0.064 and convergence 10, eye 0 gets -0.00032, which moves left and right by
        // +0.00032. Eye 2 stays symmetric.
        const float shift = nearPlane * ((eye == 0 ? -0.5f : 0.5f) * camera.GetStereoSeparation()) / camera.GetStereoConvergence();
        left -= shift;
        right -= shift;
    }
    result.SetFrustum(left, right, -top, top, nearPlane, farPlane);
    return result;
}

Matrix4x4f VRDevice::GetEyeProjectionMatrix(const Camera& camera, int eye) const
{
    return ComputeProjection(camera, eye, 0.0f, 0.0f);
}

// Builds one view and projection for culling both eyes at once: the centre view is moved along its
// depth axis until its frustum spans the two eye positions.
void VRDevice::GetCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection, float& separation) const
{
    view = GetEyeViewMatrix(camera, 2);
    separation = m_NodeTracker != nullptr ? m_NodeTracker->GetEyeSeparation() : camera.GetStereoSeparation();
    const float t = tanf(camera.GetFov() * 0.5f * 3.14159274f / 180.0f);
    // Distance at which the frustum is half the separation wide to each side: for a separation of
    // 0.064 and a field of view of 90 the tangent is 1 and k is 0.032.
    const float k = separation * 0.5f / t;
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (Transform* transform = CameraTransform(camera))
        scale = transform->GetLossyScale();
    const Vector3f offset(k * scale.x, k * scale.y, k * scale.z);
    view.Translate(Vector3f(-(view[2] * offset.x), -(view[6] * offset.y), -(view[10] * offset.z)));
    const float length = sqrtf(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
    projection = ComputeProjection(camera, 2, length, length);
}

void VRDevice::TrackCamera(Camera& camera)
{
    if (m_NodeTracker != nullptr)
        m_NodeTracker->TrackTransform(TransformID(camera));
}

// Has to find the same Transform ID that TrackCamera used, so call it while the camera still has
// its Transform.
void VRDevice::UntrackCamera(Camera& camera)
{
    if (m_NodeTracker != nullptr)
        m_NodeTracker->UntrackTransform(TransformID(camera));
}
