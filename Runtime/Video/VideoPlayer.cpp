/*
 * Plays one video for a game object: it opens a playback from a clip or URL, pulls frames into a
 * texture and shows that texture on a camera plane, in a render texture or through a renderer's
 * material. Play creates the playback; Update, called by the manager, waits until it is ready,
 * then fetches frames, applies settings and raises managed events. Drawing is separate: a camera
 * callback or the manager's render-texture pass calls DrawFrame. A null m_Playback means stopped,
 * and callbacks can make it null, so it has to be tested again after they may have run.
 */
#include "Runtime/Video/VideoPlayer.h"

#include <math.h>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Serialize/SerializedNames.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Video/Decode/VideoDecodePasses.h"
#include "Runtime/Video/Playback/VideoPlayback.h"
#include "Runtime/Video/Playback/VideoPlaybackMgr.h"
#include "Runtime/Video/VideoClip.h"
#include "Runtime/Video/VideoManager.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(VideoPlayer, 328, &VideoPlayer::InitializeClass, nullptr, &VideoPlayer::CleanupClass);

namespace video_player
{
    enum
    {
        kPixelFormatAlpha = 1,
        kPixelFormatAlphaSplit = 3,
        kNoDepthBuffer = 0,
        kDefaultColorFormat = 7,
        kOneSample = 1,
        kReadWriteDefault = 0,
    };
    const float kOrthoNear = -1.0f;
    const float kOrthoFar = 100.0f;

    bool HasAlpha(int pixelFormat) { return pixelFormat == kPixelFormatAlpha || pixelFormat == kPixelFormatAlphaSplit; }

    // The camera event each stage is registered at.
    int CameraEventOf(int stage)
    {
        // The events are named by what comes next: the stage after opaque geometry is the event
        // before alpha geometry, so transparent objects are drawn over the video. An unlisted
        // stage gets the last event.
        switch (stage)
        {
            case kVideoStageBeforeOpaque: return kCameraEventBeforeForwardOpaque;
            case kVideoStageAfterOpaque: return kCameraEventBeforeForwardAlpha;
            default: return kCameraEventAfterForwardAlpha;
        }
    }

    bool IsBlank(char c) { return c == ' ' || c == '\t'; }

    // A managed static of MorvaEngine.Video.VideoPlayer with the player's wrapper first; a
    // thrown exception is logged with the player as context.
    void Raise(VideoPlayer& player, ScriptingMethod VideoManagedClassLookup::* method, const char* text = nullptr,
               const int64_t* frame = nullptr)
    {
        // Without the managed classes, or with this method unbound, the event is dropped silently.
        const VideoManagedClassLookup* lookup = GetVideoManagedClassLookup();
        if (lookup == nullptr || !(lookup->*method))
            return;
        ScriptingInvocation invocation(lookup->*method);
        invocation.logExceptions = true;
        invocation.logContext = player.GetInstanceID();
        // Argument order must match the managed signature: the wrapper, then the text, then the
        // frame number. The frame is passed by pointer so that frame 0 differs from no frame at
        // all.
        invocation.AddObject(GetOrCreateManagedWrapper(&player));
        if (text != nullptr)
            invocation.AddString(text);
        if (frame != nullptr)
            invocation.AddInt64(*frame);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(exception);
    }
}  // namespace video_player

// Centres a pw by ph video in a W by H target and returns the corners as fractions of the target.
// Values below 0 or above 1 are normal when the video is larger than the target.
VideoDrawRect ComputeVideoDrawRect(int aspectRatio, float W, float H, float pw, float ph)
{
    if (pw == 0.0f)
        pw = 1.0f;
    if (ph == 0.0f)
        ph = 1.0f;
    // Only the divisors are replaced when a target side is zero; W and H keep their zero, so a
    // stretched video gets an empty rectangle and not a division by zero.
    const float Wd = W == 0.0f ? 1.0f : W;
    const float Hd = H == 0.0f ? 1.0f : H;
    int rule = aspectRatio;
    if (rule == kVideoAspectFitInside || rule == kVideoAspectFitOutside)
    {
        // Both fit modes reduce to a one-axis rule. For a 640x480 video in 1920x1080, 1.33 is not
        // above 1.78, so wider is false: fitting inside becomes the vertical rule and fitting
        // outside the horizontal one.
        const bool wider = pw / ph > Wd / Hd;
        rule = (rule == kVideoAspectFitInside) == wider ? kVideoAspectFitHorizontally : kVideoAspectFitVertically;
    }
    float w, h;
    switch (rule)
    {
        case kVideoAspectNoScaling: w = pw; h = ph; break;
        // Continuing that example, h is 1080 and w is 1080 / 480 * 640 = 1440, which gives x from
        // 0.125 to 0.875 and y from 0 to 1.
        case kVideoAspectFitVertically: h = H; w = H / ph * pw; break;
        // The same video fitted outside has w 1920 and h 1440, so y runs from about -0.167 to
        // 1.167 and the top and bottom are cut off.
        case kVideoAspectFitHorizontally: w = W; h = W / pw * ph; break;
        // Any other mode stretches the video over the whole target and ignores its proportions.
        default: w = W; h = H; break;
    }
    VideoDrawRect rect;
    rect.x0 = (W / 2.0f - w / 2.0f) / Wd;
    rect.x1 = rect.x0 + w / Wd;
    rect.y0 = (H / 2.0f - h / 2.0f) / Hd;
    rect.y1 = rect.y0 + h / Hd;
    return rect;
}

// No playback, texture or hook exists yet. The hook fields start at their "none" values, which the
// remove functions test before they look anything up.
VideoPlayer::VideoPlayer(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_TargetCameraAlpha(1.0f), m_RenderMode(kVideoRenderUnset), m_AspectRatio(kVideoAspectFitHorizontally),
      m_DataSource(kVideoSourceClip), m_PlaybackSpeed(1.0f), m_AudioOutputMode(kVideoAudioNone), m_TargetAudioSources(kMemVideo),
      m_DirectAudioVolumes(kMemVideo), m_Url(kMemVideo), m_EnabledAudioTracks(kMemVideo), m_DirectAudioMutes(kMemVideo),
      m_ControlledAudioTrackCount(0), m_PlayOnAwake(true), m_SkipOnDrop(true), m_Looping(false), m_WaitForFirstFrame(true),
      m_FrameReadyEventEnabled(false), m_Playback(nullptr), m_FrameTexture(nullptr), m_FrameTextureIsTarget(false),
      m_Prepared(false), m_FirstFrameApplied(false), m_PlayWhenPrepared(false), m_HookedCamera(kInstanceIDNone),
      m_HookedStage(kVideoStageNone), m_HookedRenderer(kInstanceIDNone), m_HookedProperty(FastPropertyName::kNotInitialized)
{
}

VideoPlayer::~VideoPlayer()
{
}

template<class TransferFunction>
void VideoPlayer::Transfer(TransferFunction& transfer)
{
    // The order is the stored layout. An Align follows the property name, the URL and the two flag
    // arrays, whose lengths need not be multiples of four bytes.
    Super::Transfer(transfer);
    transfer.Transfer(m_VideoClip, "m_VideoClip");
    transfer.Transfer(m_TargetCameraAlpha, "m_TargetCameraAlpha");
    transfer.Transfer(m_TargetCamera, "m_TargetCamera");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetMaterialRenderer, "m_TargetMaterialRenderer");
    transfer.Transfer(m_TargetMaterialProperty, "m_TargetMaterialProperty");
    transfer.Align();
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_DataSource, "m_DataSource");
    transfer.Transfer(m_PlaybackSpeed, "m_PlaybackSpeed");
    transfer.Transfer(m_AudioOutputMode, "m_AudioOutputMode");
    transfer.Transfer(m_TargetAudioSources, "m_TargetAudioSources");
    transfer.Transfer(m_DirectAudioVolumes, "m_DirectAudioVolumes");
    transfer.Transfer(m_Url, "m_Url");
    transfer.Align();
    transfer.Transfer(m_EnabledAudioTracks, "m_EnabledAudioTracks");
    transfer.Align();
    transfer.Transfer(m_DirectAudioMutes, "m_DirectAudioMutes");
    transfer.Align();
    transfer.Transfer(m_ControlledAudioTrackCount, "m_ControlledAudioTrackCount");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Transfer(m_SkipOnDrop, "m_SkipOnDrop");
    transfer.Transfer(m_Looping, "m_Looping");
    transfer.Transfer(m_WaitForFirstFrame, "m_WaitForFirstFrame");
    transfer.Transfer(m_FrameReadyEventEnabled, "m_FrameReadyEventEnabled");
}

MORVA_IMPLEMENT_TRANSFERS(VideoPlayer)

// [SECTION] Class hooks
void VideoPlayer::InitializeClass()
{
    CreateVideoManager();
}

void VideoPlayer::CleanupClass()
{
    DestroyVideoManager();
}

// [SECTION] Playback
bool VideoPlayer::IsActiveAndPlaying() const
{
    // The pointer test has to come before GetGameObject, since a player need not be attached to a
    // game object.
    return GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy() && IsWorldPlaying();
}

// Starts, resumes or replays the video. If the playback is not prepared and the player waits for
// the first frame, only a flag is set here, and Update calls Play again once the playback is
// ready.
void VideoPlayer::Play()
{
    if (m_Playback != nullptr && m_Playback->IsPlaying())
        return;
    // A finished video that does not loop restarts from the beginning. With 10 frames at 25 per
    // second, a time of 0.36 s gives 0.36 * 25 + 0.5 = 9.5, so frame 9, the last one, and the
    // playback seeks to 0.
    if (!m_Looping && m_Playback != nullptr)
    {
        const uint64_t count = m_Playback->GetFrameCount();
        const int64_t frame = (int64_t)(m_Playback->GetTime() * m_Playback->GetFrameRate() + 0.5);
        // An unknown count of 0 has to be excluded: count - 1 would be -1 and every position would
        // look like the end.
        if (count != 0 && frame >= (int64_t)count - 1)
            m_Playback->SeekToTime(0.0, &VideoPlayer::OnSeekCompleted, this);
    }
    // Does nothing when a playback is already open, so resuming after a pause keeps its position.
    CreatePlayback();
    if (m_Playback != nullptr)
    {
        // Starting at once is allowed when preparation is over or when the player was told not to
        // wait for it.
        if (m_Prepared || !m_WaitForFirstFrame)
            m_Playback->Play();
        else
            m_PlayWhenPrepared = true;
        video_player::Raise(*this, &VideoManagedClassLookup::videoPlayer_InvokeStartedCallback_Internal);
    }
    ResumeVideoPlaybacks();
}

void VideoPlayer::CreatePlayback()
{
    if (m_Playback != nullptr)
        return;
    VideoClip* clip = m_VideoClip;
    // A player with neither a clip nor a URL is treated as not set up: no playback and no error
    // event.
    if (clip == nullptr && m_Url.empty())
        return;
    // The data source decides between clip and URL. If the chosen one is missing while the other
    // is set, neither branch runs and the error event below is raised.
    if (clip != nullptr && m_DataSource == kVideoSourceClip)
    {
        const StreamedResource& resource = clip->GetExternalResources();
        // The media is read from a byte range of the resource file. The player itself is the user
        // data of the callbacks, so the playback must be destroyed before the player is.
        m_Playback = CreateVideoPlaybackFromClip(resource.m_Source.c_str(), clip->GetOriginalPath().c_str(), resource.m_Offset,
                                                 resource.m_Size, clip->GetFormat(), true, clip->GetHasSplitAlpha(),
                                                 &VideoPlayer::OnPlaybackError, nullptr, &VideoPlayer::OnPlaybackEnd, this);
    }
    else if (!m_Url.empty() && m_DataSource == kVideoSourceURL)
        m_Playback = CreateVideoPlaybackFromURL(m_Url.c_str(), true, &VideoPlayer::OnPlaybackError, nullptr,
                                                &VideoPlayer::OnPlaybackEnd, this);
    if (m_Playback == nullptr)
    {
        const core::string message = Format("Can't play movie [%s]", m_Url.c_str());
        video_player::Raise(*this, &VideoManagedClassLookup::videoPlayer_InvokeErrorReceivedCallback_Internal, message.c_str());
        return;
    }
    SetupAudioTracks();
    // A new playback starts unprepared with no frame shown; flags left from an earlier one would
    // make Update skip its preparation step.
    m_Prepared = false;
    m_FirstFrameApplied = false;
    m_PlayWhenPrepared = false;
    // Registered now so that the camera calls are in place; ApplyPlaybackSettings registers again
    // once the playback is prepared, because the stage depends on its pixel format.
    RegisterCameraHook(m_RenderMode);
}

// Routes each controlled track of the new playback to an audio source, to direct output or to
// nothing. It needs m_Playback to be set, which CreatePlayback has checked.
void VideoPlayer::SetupAudioTracks()
{
    if (m_AudioOutputMode == kVideoAudioNone)
        return;
    const bool direct = m_Playback->SupportsDirectAudio();
    uint32_t enabledCount = 0;
    for (uint16_t i = 0; i < m_ControlledAudioTrackCount; ++i)
    {
        // The arrays can be shorter than the track count, so a missing entry counts as not wanted
        // and a missing source as null.
        const bool wanted = i < m_EnabledAudioTracks.size() && m_EnabledAudioTracks[i];
        AudioSource* source = nullptr;
        if (m_AudioOutputMode == kVideoAudioSource && i < m_TargetAudioSources.size())
            source = m_TargetAudioSources[i];
        // A wanted track still stays off when it has nowhere to go: no source in source mode, or a
        // backend without direct audio in direct mode.
        const bool enabled = wanted && (m_AudioOutputMode == kVideoAudioSource ? source != nullptr : direct);
        m_Playback->SetAudioTrackTarget(i, enabled, m_AudioOutputMode == kVideoAudioSource ? source : nullptr);
        // Counts the wanted tracks, not the enabled ones. Without direct support none is enabled,
        // and the warning below would otherwise never show.
        if (wanted)
            ++enabledCount;
    }
    if (m_AudioOutputMode == kVideoAudioDirect && enabledCount != 0 && !direct)
        WarningStringObject("Direct audio output mode not yet supported for this VideoPlayer backend. Use the AudioSource output mode instead.",
                            GetInstanceID());
}

// Closes the playback but leaves the frame texture and the hooks in place; the camera callback
// then draws nothing because DrawFrame returns without a playback.
void VideoPlayer::Stop()
{
    if (m_Playback == nullptr)
        return;
    VideoPlayback* playback = m_Playback;
    // Cleared before the playback is stopped, so a callback that comes back into this player sees
    // it as stopped and does not destroy the same playback twice.
    m_Playback = nullptr;
    m_Prepared = false;
    m_FirstFrameApplied = false;
    playback->Stop();
    DestroyVideoPlayback(playback);
}

// One step a frame: wait for the playback, fetch a frame, then finish preparation and raise
// events. Each later part relies on the earlier ones having run in this order.
void VideoPlayer::Update()
{
    if (m_Playback == nullptr)
        return;
    bool justPrepared = false;
    if (!m_Prepared)
    {
        // The playbacks are still updated while this one is not ready.
        if (!m_Playback->IsReady())
        {
            UpdateVideoPlaybacks();
            return;
        }
        m_Prepared = true;
        // Done only now, because the texture takes its size from the playback's width and height.
        EnsureFrameTexture();
        justPrepared = true;
    }
    UpdateVideoPlaybacks();
    // The manager's update may have run callbacks that stopped this player.
    if (m_Playback == nullptr || !IsActiveAndPlaying())
        return;
    m_Playback->ReleaseDetachedAudioStreams();
    int64_t frame = -1;
    // With m_SkipOnDrop the playback may leave out late frames; the other call does not skip. The
    // frame number is used only when a frame was presented.
    const bool presented =
        m_SkipOnDrop ? m_Playback->UpdateTexture(m_FrameTexture, frame) : m_Playback->UpdateTextureNoSkip(m_FrameTexture, frame);
    // The material gets the texture again once it holds a first picture.
    if (presented && !m_FirstFrameApplied)
    {
        ApplyMaterialHook(m_RenderMode);
        m_FirstFrameApplied = true;
    }
    if (justPrepared)
    {
        // Rate, loop and volumes are applied before Play, so that a delayed start already uses
        // them.
        ApplyPlaybackSettings();
        if (m_PlayWhenPrepared)
            Play();
        video_player::Raise(*this, &VideoManagedClassLookup::videoPlayer_InvokePrepareCompletedCallback_Internal);
    }
    // The event carries the number of the frame just put into the texture, so it comes after the
    // update.
    if (presented && m_FrameReadyEventEnabled)
        video_player::Raise(*this, &VideoManagedClassLookup::videoPlayer_InvokeFrameReadyCallback_Internal, nullptr, &frame);
}

// Pushes the serialized settings into the hooks and the playback. The hooks are renewed even
// without a playback; the rest needs one.
void VideoPlayer::ApplyPlaybackSettings()
{
    RegisterCameraHook(m_RenderMode);
    ApplyMaterialHook(m_RenderMode);
    if (m_Playback == nullptr)
        return;
    m_Playback->SetPlaybackRate(m_PlaybackSpeed);
    m_Playback->SetLoop(m_Looping);
    for (size_t i = 0; i < m_DirectAudioVolumes.size(); ++i)
    {
        m_Playback->SetDirectAudioVolume((uint16_t)i, m_DirectAudioVolumes[i]);
        // A track with a volume but no mute entry counts as not muted.
        m_Playback->SetDirectAudioMute((uint16_t)i, i < m_DirectAudioMutes.size() && m_DirectAudioMutes[i]);
    }
}

// [SECTION] Frame texture
void VideoPlayer::EnsureFrameTexture()
{
    if (m_Playback == nullptr)
        return;
    const int width = (int)m_Playback->GetWidth();
    const int height = (int)m_Playback->GetHeight();
    RenderTexture* target = m_TargetTexture;
    if (m_RenderMode == kVideoRenderRenderTexture && target != nullptr && target->GetWidth() == width && target->GetHeight() == height)
    {
        // The old buffer goes back to the pool before the pointer is overwritten, or it would be
        // lost.
        ReleaseFrameTexture();
        m_FrameTexture = target;
        m_FrameTextureIsTarget = true;
        return;
    }
    // A pooled buffer of the right size is kept, so repeated calls do not allocate.
    if (!m_FrameTextureIsTarget && m_FrameTexture != nullptr && m_FrameTexture->GetDataWidth() == width &&
        m_FrameTexture->GetDataHeight() == height)
        return;
    ReleaseFrameTexture();
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        m_FrameTexture = pool->GetTempBuffer(width, height, video_player::kNoDepthBuffer, video_player::kDefaultColorFormat, 0,
                                             video_player::kReadWriteDefault, 0, video_player::kOneSample);
    m_FrameTextureIsTarget = false;
}

void VideoPlayer::ReleaseFrameTexture()
{
    // Only a pooled buffer is given back; the user's texture is not owned here and is merely
    // forgotten. The cast holds because a texture that is not the target comes from GetTempBuffer.
    if (m_FrameTexture != nullptr && !m_FrameTextureIsTarget)
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(static_cast<RenderTexture*>(m_FrameTexture));
    m_FrameTexture = nullptr;
    m_FrameTextureIsTarget = false;
}

// [SECTION] Camera and material hooks
int VideoPlayer::CameraStageFor(int renderMode)
{
    // The far plane ignores alpha: it is drawn behind the scene once opaque geometry is done.
    if (renderMode == kVideoRenderCameraFarPlane)
        return kVideoStageAfterOpaque;
    // On the near plane a video that lets the scene show through has to come after everything it
    // blends with. An opaque one can go first; a camera alpha of 0.5 is enough to move it to the
    // late stage.
    const bool alpha = m_Playback != nullptr && video_player::HasAlpha(m_Playback->GetPixelFormat());
    return alpha || m_TargetCameraAlpha < 1.0f ? kVideoStageAfterTransparent : kVideoStageBeforeOpaque;
}

void VideoPlayer::RemoveCameraHook()
{
    // The camera is looked up by instance ID, so one destroyed in the meantime is simply not
    // found. The stored stage is used because the event must be the one registered, even if the
    // mode or alpha has changed since.
    if (m_HookedStage != kVideoStageNone)
        if (Camera* camera = PPtr<Camera>::FromInstanceID(m_HookedCamera).Get())
            camera->RemoveRenderEventCallback(&VideoPlayer::OnCameraEvent, this, video_player::CameraEventOf(m_HookedStage));
    m_HookedCamera = kInstanceIDNone;
    m_HookedStage = kVideoStageNone;
}

void VideoPlayer::RegisterCameraHook(int renderMode)
{
    // Removing the old hook first keeps at most one registration, so the frame is not drawn twice,
    // and also clears the hook when the mode no longer uses a camera.
    RemoveCameraHook();
    if (renderMode != kVideoRenderCameraFarPlane && renderMode != kVideoRenderCameraNearPlane)
        return;
    Camera* camera = m_TargetCamera;
    if (camera == nullptr)
        return;
    const int stage = CameraStageFor(renderMode);
    camera->AddRenderEventCallback(&VideoPlayer::OnCameraEvent, this, video_player::CameraEventOf(stage));
    m_HookedCamera = camera->GetInstanceID();
    m_HookedStage = stage;
}

void VideoPlayer::ClearMaterialHook()
{
    // Uses the renderer and property recorded when the texture was set, since the serialized
    // target may have changed since then.
    if (m_HookedProperty != FastPropertyName::kNotInitialized)
        if (Renderer* renderer = PPtr<Renderer>::FromInstanceID(m_HookedRenderer).Get())
            renderer->GetOrCreatePropertySheet()->SetTexture(m_HookedProperty, nullptr);
    m_HookedRenderer = kInstanceIDNone;
    m_HookedProperty = FastPropertyName::kNotInitialized;
}

void VideoPlayer::ApplyMaterialHook(int renderMode)
{
    // Runs even when nothing new is set, so leaving material mode takes the video off the old
    // renderer.
    ClearMaterialHook();
    if (renderMode != kVideoRenderMaterialOverride || m_FrameTexture == nullptr)
        return;
    Renderer* renderer = m_TargetMaterialRenderer;
    // Without an explicit target, the renderer on the player's own game object is used.
    if (renderer == nullptr && GetGameObjectPtr() != nullptr)
        renderer = GetGameObject().QueryComponent<Renderer>();
    if (renderer == nullptr)
        return;
    const Vector2f texel = m_FrameTexture->GetTexelSize();
    // The sheet gets the texture's ID and size, not a reference to it, so the hook has to be
    // applied again whenever m_FrameTexture changes.
    renderer->GetOrCreatePropertySheet()->SetTextureByID(m_TargetMaterialProperty.index, m_FrameTexture->GetUnscaledTextureID(),
                                                         m_FrameTexture->GetDataWidth(), m_FrameTexture->GetDataHeight(),
                                                         texel.x, texel.y);
    m_HookedRenderer = renderer->GetInstanceID();
    m_HookedProperty = m_TargetMaterialProperty.index;
}

void VideoPlayer::OnCameraEvent(Camera& camera, void* userData)
{
    VideoPlayer& player = *static_cast<VideoPlayer*>(userData);
    // The callback stays registered while the player is disabled or the world is not playing, so
    // the state is tested at each call.
    if (!player.IsActiveAndPlaying())
        return;
    const Rectf rect = camera.GetRenderRectangle();
    player.DrawFrame(0, 0, (int)rect.width, (int)rect.height);
}

// [SECTION] Drawing
void VideoPlayer::DrawFrame(int x, int y, int width, int height)
{
    (void)x;
    (void)y;
    if (m_Playback == nullptr || !IsGraphicsDeviceCreated())
        return;
    RenderTexture* previous = RenderTexture::GetActive();
    RenderTexture* target = m_RenderMode == kVideoRenderRenderTexture ? (RenderTexture*)m_TargetTexture : nullptr;
    if (target != nullptr)
    {
        RenderTexture::SetActive(target);
        width = target->GetWidth();
        height = target->GetHeight();
    }
    // Fractions of the target fit the orthographic matrices set below, so the quad needs no pixel
    // size.
    const VideoDrawRect rect =
        ComputeVideoDrawRect(m_AspectRatio, (float)width, (float)height, (float)m_Playback->GetWidth(), (float)m_Playback->GetHeight());
    GfxDevice& device = GetGraphicsDevice();
    {
        DeviceMatricesScope saved(device);
        SetupOrthoMatrices(device, video_player::kOrthoNear, video_player::kOrthoFar);
        if (m_Prepared && m_FrameTexture != nullptr)
        {
            // Clears the bars that a fitted video leaves at the sides. A camera's picture is not
            // cleared, since the scene is already in it.
            if (m_RenderMode == kVideoRenderRenderTexture)
                device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
            const float depth = m_RenderMode == kVideoRenderCameraFarPlane    ? kFarPlaneDepth
                                : m_RenderMode == kVideoRenderCameraNearPlane ? kNearPlaneDepth
                                                                              : 0.0f;
            // The camera alpha fades the video over a scene; a render texture gets the frame at
            // full strength.
            const float alpha = m_RenderMode == kVideoRenderRenderTexture ? 1.0f : m_TargetCameraAlpha;
            DrawVideoCompositeQuad(m_FrameTexture, rect.x0, rect.y0, rect.x1, rect.y1, depth, 0.0f, 0.0f, 1.0f, 1.0f, alpha);
        }
    }
    if (target != nullptr)
        RenderTexture::SetActive(previous);
}

// [SECTION] Playback callbacks (main thread)
void VideoPlayer::OnPlaybackError(void* userData, const core::string& message)
{
    video_player::Raise(*static_cast<VideoPlayer*>(userData), &VideoManagedClassLookup::videoPlayer_InvokeErrorReceivedCallback_Internal,
                        message.c_str());
}

void VideoPlayer::OnPlaybackEnd(void* userData)
{
    video_player::Raise(*static_cast<VideoPlayer*>(userData), &VideoManagedClassLookup::videoPlayer_InvokeLoopPointReachedCallback_Internal);
}

void VideoPlayer::OnSeekCompleted(void* userData)
{
    video_player::Raise(*static_cast<VideoPlayer*>(userData), &VideoManagedClassLookup::videoPlayer_InvokeSeekCompletedCallback_Internal);
}

// [SECTION] Object operations
void VideoPlayer::CheckConsistency()
{
    Super::CheckConsistency();
    // A URL keeps its stored count up to the limit, as its tracks are not known before opening.
    // For a clip the clip decides, and without a clip the count is 0.
    uint16_t count = 0;
    if (m_DataSource == kVideoSourceURL)
        count = m_ControlledAudioTrackCount < kMaxURLAudioTracks ? m_ControlledAudioTrackCount : (uint16_t)kMaxURLAudioTracks;
    else if (VideoClip* clip = m_VideoClip)
        count = clip->GetAudioTrackCount();
    m_ControlledAudioTrackCount = count;
    // Existing entries are kept and new tracks start enabled, without a source, at full volume and
    // unmuted. Going from three tracks to one drops the settings of the last two.
    m_EnabledAudioTracks.resize(count, true);
    m_TargetAudioSources.resize(count, PPtr<AudioSource>());
    m_DirectAudioVolumes.resize(count, 1.0f);
    m_DirectAudioMutes.resize(count, false);
    size_t begin = 0;
    size_t end = m_Url.size();
    // Blanks at both ends are cut: two spaces, a six-character name and one space give begin 2 and
    // end 8, so 6 characters remain. A URL of blanks alone becomes empty, which counts as no URL.
    while (begin < end && video_player::IsBlank(m_Url[begin]))
        ++begin;
    while (end > begin && video_player::IsBlank(m_Url[end - 1]))
        --end;
    if (begin != 0 || end != m_Url.size())
        m_Url = core::string(m_Url.c_str() + begin, end - begin, kMemVideo);
}

void VideoPlayer::Reset()
{
    Super::Reset();
    // The playback was opened from the settings that are about to be replaced.
    Stop();
    m_VideoClip = PPtr<VideoClip>();
    m_TargetCameraAlpha = 1.0f;
    m_TargetCamera = PPtr<Camera>();
    m_TargetTexture = PPtr<RenderTexture>();
    m_TargetMaterialRenderer = PPtr<Renderer>();
    m_TargetMaterialProperty.Init("_MainTex");
    m_AspectRatio = kVideoAspectFitHorizontally;
    m_DataSource = kVideoSourceClip;
    m_PlaybackSpeed = 1.0f;
    m_Url.clear();
    m_ControlledAudioTrackCount = 1;
    // Resizing keeps an existing first entry, so each array's element 0 is also assigned its
    // default.
    m_TargetAudioSources.resize(1, PPtr<AudioSource>());
    m_TargetAudioSources[0] = PPtr<AudioSource>();
    m_DirectAudioVolumes.resize(1, 1.0f);
    m_DirectAudioVolumes[0] = 1.0f;
    m_EnabledAudioTracks.resize(1, true);
    m_EnabledAudioTracks[0] = true;
    m_DirectAudioMutes.resize(1, false);
    m_DirectAudioMutes[0] = false;
    m_PlayOnAwake = true;
    m_SkipOnDrop = true;
    m_Looping = false;
    m_WaitForFirstFrame = true;
    m_FrameReadyEventEnabled = false;
    ClearMaterialHook();
    GameObject* go = GetGameObjectPtr();
    // Without a game object there are no components to choose an output from.
    if (go == nullptr)
    {
        m_RenderMode = kVideoRenderAPIOnly;
        m_AudioOutputMode = kVideoAudioSource;
        return;
    }
    // The output is guessed from the sibling components: a renderer wins over a camera, and with
    // neither the player draws into a render texture.
    if (go->QueryComponent<Renderer>() != nullptr)
        m_RenderMode = kVideoRenderMaterialOverride;
    else if (Camera* camera = go->QueryComponent<Camera>())
    {
        m_RenderMode = kVideoRenderCameraFarPlane;
        m_TargetCamera = camera;
    }
    else
        m_RenderMode = kVideoRenderRenderTexture;
    // Element 0 exists because the arrays were resized to one track above.
    if (AudioSource* source = go->QueryComponent<AudioSource>())
    {
        m_AudioOutputMode = kVideoAudioSource;
        m_TargetAudioSources[0] = source;
    }
    else
        m_AudioOutputMode = kVideoAudioDirect;
}

void VideoPlayer::AwakeAfterLoad(int mode)
{
    if (GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy())
    {
        // AddToManager passes this value, so resources are loaded and playback may start when the
        // player is enabled, while other modes only apply the settings again.
        if (mode == 3)
        {
            LoadVideoDecodeResources();
            EnsureFrameTexture();
            ApplyMaterialHook(m_RenderMode);
            // Play on awake needs a playing world, so a scene that is merely loaded does not start
            // its videos.
            if (IsWorldPlaying() && m_PlayOnAwake)
                Play();
        }
        ApplyPlaybackSettings();
    }
    Super::AwakeAfterLoad(mode);
}

void VideoPlayer::AddToManager()
{
    // Listed first, because the call below may already start playback, which only the manager's
    // updates carry forward.
    if (VideoManager* manager = GetVideoManager())
        manager->AddVideoPlayer(this);
    AwakeAfterLoad(3);
}

void VideoPlayer::RemoveFromManager()
{
    // The playback ends first and the hooks go last, so neither a camera nor a material keeps
    // using a player that is no longer updated.
    Stop();
    if (VideoManager* manager = GetVideoManager())
        manager->RemoveVideoPlayer(this);
    RemoveCameraHook();
    ClearMaterialHook();
}

void VideoPlayer::CleanupBeforeDestroy()
{
    if (m_Playback != nullptr)
    {
        // Cleared before destruction for the same reason as in Stop.
        VideoPlayback* playback = m_Playback;
        m_Playback = nullptr;
        DestroyVideoPlayback(playback);
    }
    // A player played while outside its manager still has its camera hook: the camera must
    // not call a destroyed player.
    RemoveCameraHook();
    // A buffer from the pool must go back before the object is gone, since Stop does not return
    // it.
    ReleaseFrameTexture();
    Super::CleanupBeforeDestroy();
}
