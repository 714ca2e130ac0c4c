#pragma once
// [SECTION] The video player: loads a video asset asynchronously, tells its delegate when it
// is ready, finished or failed, and either drives a player view or decodes frames itself
// and turns the frame due at the player's time into a texture of the selected rendering
// interface through the video texture cache. Main thread; the asset's load completion hops
// to the main queue.
//
// Index: [SECTION] Delegate, Sampling, Player view, VideoPlayer.

#include <stdint.h>

#include <string>

#include "Platform/Host/HostViews.h"
#include "Platform/Media/Media.h"

namespace host
{
    struct TextureCache;
    struct TextureCacheTexture;
}

// [SECTION] Delegate
class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() {}
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // error: null for errors described by text only.
    virtual void onPlayerError(const media::Error* error) = 0;
};

// [SECTION] Sampling: the texture cache, the cache texture of the last frame and its image.
struct CMVideoSampling
{
    host::TextureCache* cvTextureCache;
    host::TextureCacheTexture* cvTextureCacheTexture;
    media::ImageBuffer* cvImageBuffer;
};
void InitializeVideoSampling(CMVideoSampling* sampling);
void ReleaseVideoSampling(CMVideoSampling* sampling);
// The texture of the sampling's cache texture; 0 when none.
uintptr_t CurrentVideoSamplingTexture(CMVideoSampling* sampling);
uintptr_t TextureFromSampleBuffer(CMVideoSampling* sampling, media::SampleBuffer* sample, int32_t* width, int32_t* height);

// [SECTION] Player view: a view whose layer shows a player.
class VideoPlayerView : public host::View
{
public:
    using host::View::View;
    ~VideoPlayerView() override { m_Player = nullptr; }
    media::Player* player() const { return m_Player; }
    void setPlayer(media::Player* player) { m_Player = player; }

private:
    media::Player* m_Player = nullptr;
};

// [SECTION] VideoPlayer
// In a namespace of its own: the engine's video component has the same name, and a program
// may link both.
namespace shell_movie
{
class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Not owned: the delegate outlives the player or unloads it first.
    VideoPlayerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }
    media::Player* player() const { return m_Player; }
    bool readyToPlay() const { return m_PlayerReady; }
    float videoWidth() const { return m_VideoWidth; }
    float videoHeight() const { return m_VideoHeight; }
    media::Time duration() const { return m_Duration; }
    double durationSeconds() const;

    static bool CanPlayToTexture(const char* url);
    static bool CheckScalingModeAspectFill(float videoWidth, float videoHeight, float screenWidth, float screenHeight);

    // Starts loading "tracks" and "playable"; false when no asset can be made.
    bool loadVideo(const char* url);
    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    bool playVideoPlayer();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    void seekTo(float seconds);
    void seekToTimestamp(const media::Time& time);
    // The texture of the frame due now; 0 when none.
    uintptr_t curFrameTexture();
    bool setAudioVolume(float volume);
    bool prepareReader();
    void unloadPlayer();

    // Set by any player's route-change handler, never cleared.
    static bool audioRouteChangedFlag;

    // Exposed for the steps' tests.
    void prepareAsset();
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();
    void reportError(const media::Error& error, const char* category);
    void reportErrorWithString(const char* text, const char* category);
    void playerItemDidReachEnd();
    static void audioRouteChanged(void* player);

private:
    template<class Block>
    bool playWithPrepareBlock(Block block);
    void becomeReadyWhenBoth();
    static void OnItemStatus(void* player, media::PlayerItem& item);
    static void OnCurrentItem(void* player, media::PlayerItem* item);
    static void OnDidPlayToEnd(void* player);

    VideoPlayerDelegate* m_Delegate = nullptr;
    media::Asset* m_Asset = nullptr;
    media::PlayerItem* m_PlayerItem = nullptr;
    media::Player* m_Player = nullptr;
    media::AssetReader* m_Reader = nullptr;
    media::TrackOutput* m_VideoOut = nullptr;
    media::SampleBuffer* m_CMSampleBuffer = nullptr;
    CMVideoSampling m_VideoSampling = {};
    media::Time m_Duration = media::kTimeZero;
    media::Time m_CurTime = media::kTimeZero;
    media::Time m_CurFrameTimestamp = media::kTimeZero;
    media::Time m_LastFrameTimestamp = media::kTimeZero;
    float m_VideoWidth = 0, m_VideoHeight = 0;
    bool m_PlayerReady = false;
    bool m_AssetReady = false;
    bool m_ItemReady = false;
    // Pending loads and main-queue hops carry this number: a player gone meanwhile is skipped.
    uintptr_t m_Serial;
};
}  // namespace shell_movie
using shell_movie::VideoPlayer;
