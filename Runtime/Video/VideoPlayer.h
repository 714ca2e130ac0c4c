#pragma once
// VideoPlayer (class 328): the component that plays a video clip or a URL on its game object.
// It owns one playback of the playback layer (created on Play, dropped on Stop or when the
// player leaves its manager), renders the frames into a frame texture (the user's target when
// it has the video's size, else a temporary render texture of the pool) and shows them:
// drawn over the target camera (mode 0 far plane, 1 near plane), into m_TargetTexture (2),
// as a texture property of a renderer (3), or kept (4; 5, the constructed value, alike).
// Audio tracks go to audio sources (output mode 1) or the playback's own output (2).
//
// Managed code hears of it through the seven static methods of MorvaEngine.Video.VideoPlayer
// (the video lookup table); the frame-dropped one is never raised. Everything runs on the
// main thread; the playback's callbacks arrive there as well.
//
// Serialized after Behaviour, in declaration order below (PPtrs as file/path IDs, the
// property name as its text, the bool arrays padded to 4, the track count and the five flags
// unpadded).

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"

class AudioSource;
class Camera;
class RenderTexture;
class Renderer;
class Texture;
class VideoClip;
class VideoPlayback;

enum VideoRenderMode
{
    kVideoRenderCameraFarPlane = 0,
    kVideoRenderCameraNearPlane = 1,
    kVideoRenderRenderTexture = 2,
    kVideoRenderMaterialOverride = 3,
    kVideoRenderAPIOnly = 4,
    kVideoRenderUnset = 5,  // a constructed player: as 4
};

enum VideoAspectRatio
{
    kVideoAspectNoScaling = 0,
    kVideoAspectFitVertically = 1,
    kVideoAspectFitHorizontally = 2,
    kVideoAspectFitInside = 3,
    kVideoAspectFitOutside = 4,
    kVideoAspectStretch = 5,
};

enum VideoDataSource
{
    kVideoSourceClip = 0,
    kVideoSourceURL = 1,
};

enum VideoAudioOutputMode
{
    kVideoAudioNone = 0,
    kVideoAudioSource = 1,
    kVideoAudioDirect = 2,
};

// The camera stages the draw callback is registered at; 3: not registered.
enum VideoCameraStage
{
    kVideoStageAfterOpaque = 0,
    kVideoStageBeforeOpaque = 1,
    kVideoStageAfterTransparent = 2,
    kVideoStageNone = 3,
};

// The drawn rectangle in 0..1 of a W x H target for a pw x ph picture under the aspect rule.
struct VideoDrawRect
{
    float x0, y0, x1, y1;
};
VideoDrawRect ComputeVideoDrawRect(int aspectRatio, float targetWidth, float targetHeight, float pictureWidth, float pictureHeight);

class VideoPlayer : public Behaviour
{
    MORVA_OBJECT_CLASS(VideoPlayer, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 328, kMaxURLAudioTracks = 64 };
    // The quad depth of the near-plane mode, as a 32-bit float.
    static constexpr float kNearPlaneDepth = 0.99999899f;
    static constexpr float kFarPlaneDepth = -100.0f;

    VideoPlayer(MemLabelIdentifier label, CreationMode mode);

    void Play();
    void Stop();
    void Update() override;
    // Draws the frame texture into the current target of width x height (x and y unused).
    void DrawFrame(int x, int y, int width, int height);

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The class hooks: the manager lives while the class is initialised.
    static void InitializeClass();
    static void CleanupClass();

    // [SECTION] Fields
    PPtr<VideoClip> m_VideoClip;
    float m_TargetCameraAlpha;
    PPtr<Camera> m_TargetCamera;
    PPtr<RenderTexture> m_TargetTexture;
    PPtr<Renderer> m_TargetMaterialRenderer;
    FastPropertyName m_TargetMaterialProperty;
    int32_t m_RenderMode;
    int32_t m_AspectRatio;
    int32_t m_DataSource;
    float m_PlaybackSpeed;
    int32_t m_AudioOutputMode;
    dynamic_array<PPtr<AudioSource>> m_TargetAudioSources;
    dynamic_array<float> m_DirectAudioVolumes;
    core::string m_Url;
    dynamic_array<bool> m_EnabledAudioTracks;
    dynamic_array<bool> m_DirectAudioMutes;
    uint16_t m_ControlledAudioTrackCount;
    bool m_PlayOnAwake;
    bool m_SkipOnDrop;
    bool m_Looping;
    bool m_WaitForFirstFrame;
    bool m_FrameReadyEventEnabled;

    // [SECTION] Run-time state (tests read it)
    VideoPlayback* GetPlayback() const { return m_Playback; }
    Texture* GetFrameTexture() const { return m_FrameTexture; }
    bool IsFrameTextureTheTarget() const { return m_FrameTextureIsTarget; }
    bool IsPrepared() const { return m_Prepared; }
    bool GetPlayWhenPrepared() const { return m_PlayWhenPrepared; }
    void ClearPlayWhenPrepared() { m_PlayWhenPrepared = false; }
    int32_t GetHookedCamera() const { return m_HookedCamera; }
    int GetHookedStage() const { return m_HookedStage; }
    int32_t GetHookedRenderer() const { return m_HookedRenderer; }
    int32_t GetHookedProperty() const { return m_HookedProperty; }

protected:
    ~VideoPlayer() override;

private:
    void CreatePlayback();
    void SetupAudioTracks();
    void EnsureFrameTexture();
    void ReleaseFrameTexture();
    void RegisterCameraHook(int renderMode);
    void RemoveCameraHook();
    void ApplyMaterialHook(int renderMode);
    void ClearMaterialHook();
    void ApplyPlaybackSettings();
    bool IsActiveAndPlaying() const;
    int CameraStageFor(int renderMode);

    static void OnCameraEvent(Camera& camera, void* userData);
    static void OnPlaybackError(void* userData, const core::string& message);
    static void OnPlaybackEnd(void* userData);
    static void OnSeekCompleted(void* userData);

    VideoPlayback* m_Playback;
    Texture* m_FrameTexture;
    bool m_FrameTextureIsTarget;
    bool m_Prepared;
    bool m_FirstFrameApplied;
    bool m_PlayWhenPrepared;
    int32_t m_HookedCamera;
    int m_HookedStage;
    int32_t m_HookedRenderer;
    int32_t m_HookedProperty;
};
