#pragma once
// AVFoundationMediaLoader: drives the platform media framework (Platform/Media) for one
// platform playback. It opens a URL (streams over "http" and "https", local files) or a
// byte range of a local file, which it serves to the platform itself through the custom
// scheme "morvavideo" as the asset's resource-loading delegate; loads the asset's keys
// (reopening up to 4 times when "tracks" fails), builds and watches the player item and
// player, reads the first video track once the item is ready, then makes the video output
// and the audio routing; and carries out play, pause, stop, seek, stepping, rate and
// looping. It reports readiness, errors, the end of the item and seek completion to its
// owner through plain callbacks with a target, always on the main thread.
//
// A plain reference-counted object: every step it queues for later (key-load completions,
// seek completions, main-thread steps) holds a reference, so the loader may outlive the
// playback that made it. The playback's destructor terminates it first (StopOutput);
// every deferred step tests that and then does nothing.
//
// Audio (MediaLoaderAudio.cpp): each audio track is disabled, tapped (an audio source
// target: a tap after the platform's effects hands the samples, interleaved, to the
// playback's track buffer and silences the platform's output of it) or direct (the
// platform plays it; volume and mute through the item's audio mix), decided once when the
// outputs are configured. Byte ranges (MediaLoaderResourceLoading.cpp): content
// information "public.mpeg-4" with the range size and byte-range access; data in pooled
// 128 KiB buffers handed over without copying, up to 8 MiB per request while the tracks are
// unknown, one buffer per request after.
//
// Threads: the owner calls everything on the main thread. The platform's key-load,
// observation, notification and seek completions may come on any thread; each does only
// the platform calls it names or queues a main-thread step. The delegate runs on the
// high-priority global queue; the taps on the platform's audio thread.
//
// Messages ("%@" takes a text argument; URLs and platform error texts are only ever
// arguments): "Player failed to load \"%@\"", "Video may not be playable." (warning),
// "Player failed to create playback item for [%@]", "Player failed to initialize with [%@]",
// "Error decoding %@\n%@", "No video tracks found in %@", "Player failed to create video
// output.", "Video playback stalled at %.2fs. Forcing resume.\n\nUnable to maintain
// real-time playback of clip." (warning).

#include <atomic>
#include <stdint.h>

#include <string>
#include <vector>

#include "Platform/Media/Media.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Video/Playback/VideoPlayback.h"

class VideoDataProvider;
struct PlayerPriv;

enum VideoPlatformPixelFormat
{
    kVideoPlatformPixelFormatOpaque = 0,
    kVideoPlatformPixelFormatAlpha = 1,
};

// The volume and mute of a direct track, applied through the item's audio mix.
struct DirectAudioInfo
{
    float volume = 1.0f;
    float mute = 0.0f;  // 0 or 1
};

// One tap's storage, in kMemVideo.
struct AudioTapContext
{
    PlayerPriv* m_PlayerPriv = nullptr;
    dynamic_array<float> m_Samples{kMemVideo};  // interleaved: frame f, channel c at f * channels + c
    uint16_t m_TrackIndex = 0;
    // Set once the playback goes; read by the audio thread before each hand-over.
    std::atomic<bool> m_Stopped{false};
    // Hand-overs in progress: StopOutput waits for them to end.
    std::atomic<int32_t> m_Handing{0};
};

class AVFoundationMediaLoader : public media::ResourceLoaderDelegate
{
public:
    enum : int32_t
    {
        kMaxTrackLoadRetries = 4,
        kDefaultTimeScale = 1000000000,
        kRangeChunkSize = 0x20000,
        kRangeRequestLimit = 0x800000,
    };

    // One reference, for the caller.
    static AVFoundationMediaLoader* Create(PlayerPriv* playerPriv, bool splitAlpha);
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // [SECTION] Opening and closing
    bool OpenWithURL(const core::string& url);
    bool OpenWithFile(const core::string& path, uint64_t offset, uint64_t size);
    bool Open(const std::string& url);
    void Prepare(media::Asset* asset, const std::vector<std::string>& keys);
    void Close();

    // [SECTION] Queries
    bool IsReady() const { return m_Player != nullptr && m_PlayerReady; }
    bool IsPlaying() const;
    bool IsTerminated() const { return m_PlayerPriv.load() == nullptr; }
    int32_t GetStatus() const { return m_Status; }
    void SetStatus(int32_t status) { m_Status = status; }
    bool HasSplitAlpha() const { return m_HasSplitAlpha; }
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    int32_t GetPixelFormat() const;
    double GetFrameRate() const { return m_AssetTracksReady.load(std::memory_order_relaxed) ? m_FrameRate : 0.0; }
    double GetDuration() const { return m_AssetTracksReady.load(std::memory_order_relaxed) ? m_Duration : 0.0; }
    int32_t GetTimeScale() const { return m_AssetTracksReady.load(std::memory_order_relaxed) ? m_TimeScale : kDefaultTimeScale; }
    media::Time GetCurrentCMTime() const;
    double GetCurrentTime() const { return media::GetSeconds(GetCurrentCMTime()); }
    bool GetLoop() const { return m_Looping; }
    float GetPlaybackRate() const { return m_PlaybackRate; }
    media::PlayerItemVideoOutput* GetPlayerOutput() const { return m_VideoOutput; }
    // The platform objects (tests).
    media::Asset* GetAsset() const { return m_Asset; }
    media::PlayerItem* GetPlayerItem() const { return m_PlayerItem; }
    media::Player* GetPlayer() const { return m_Player; }
    VideoDataProvider* GetDataProvider() const { return m_DataProvider; }
    int32_t GetFailedLoadTracksAttempts() const { return m_FailedLoadTracksAttempts; }

    // [SECTION] Control
    void Play();
    void Pause();
    void Stop();
    void SeekTo(double seconds, VideoPlaybackCallback callback, void* target);
    bool CanStep() const;
    void StepForwards();
    void SetPlaybackRate(float rate);
    void SetLoop(bool loop);
    void SetErrorCallback(VideoErrorCallback callback, void* target);
    void SetReadyCallback(VideoPlaybackCallback callback, void* target);
    void SetReachedEndCallback(VideoPlaybackCallback callback, void* target);

    // [SECTION] Handlers of platform events
    enum ObservationContext
    {
        kItemStatusContext = 1,
        kCurrentItemContext = 2,
    };
    // The item's "status" (object: the item) or the player's "currentItem" (newValue: the
    // new item, null for none); any thread.
    void ObserveValueForKeyPath(const char* keyPath, const void* object, const media::PlayerItem* newValue, int context);
    void PlayerReachedEnd();
    void HandleStallNotification();
    void ConfigureOutput();
    // "%@" in format takes the next text argument.
    void ReportError(const char* format, const char* first = nullptr, const char* second = nullptr);

    // [SECTION] Audio (MediaLoaderAudio.cpp)
    bool ConfigureAudioOutput();
    // Terminates the loader and stops the taps handing samples on (waiting for a hand-over
    // in progress).
    void StopOutput();
    uint16_t GetNumAudioTracks() const { return (uint16_t)m_AudioTaps.size(); }
    core::string GetAudioLanguageCode(uint16_t track) const;
    uint16_t GetNumAudioChannels(uint16_t track) const;
    void SetDirectAudioVolume(float volume, uint16_t track);
    float GetDirectAudioVolume(uint16_t track) const;
    void SetDirectAudioMute(bool mute, uint16_t track);
    bool GetDirectAudioMute(uint16_t track) const;
    static void AudioTapInit(media::AudioProcessingTap* tap, void* clientInfo, void** storageOut);
    static void AudioTapPrepare(media::AudioProcessingTap* tap, int64_t maxFrames, const media::AudioFormat& format);
    static void AudioTapProcess(media::AudioProcessingTap* tap, int64_t frames, uint32_t flags, media::AudioBufferList* buffers,
                                int64_t* framesOut, uint32_t* flagsOut);
    static void AudioTapFinalize(media::AudioProcessingTap* tap);

    // [SECTION] Resource loading (MediaLoaderResourceLoading.cpp)
    bool ShouldWaitForLoadingOfRequestedResource(media::ResourceLoader& loader, media::LoadingRequest& request) override;
    void DidCancelLoadingRequest(media::ResourceLoader& loader, media::LoadingRequest& request) override;

private:
    template<class T>
    friend void MorvaDeleteObject(T* object, MemLabelIdentifier label);
    AVFoundationMediaLoader(PlayerPriv* playerPriv, bool splitAlpha);
    ~AVFoundationMediaLoader();
    AVFoundationMediaLoader(const AVFoundationMediaLoader&) = delete;
    AVFoundationMediaLoader& operator=(const AVFoundationMediaLoader&) = delete;

    void CloseKeepingStatus(bool keepStatus);
    void ReadTrackProperties(const media::AssetTrack& track);
    void ApplyDirectAudio(uint16_t track, float volume);
    // The asset's audio tracks (none without an asset).
    std::vector<media::AssetTrack*> GetAudioTracks() const;
    void QueueMainStep(int kind, media::Asset* asset = nullptr, const char* message = nullptr);
    static void RunMainStep(void* step);
    static void OnKeysLoaded(void* context);
    static void OnSeekFinished(void* context, bool finished);
    static void OnItemStatus(void* loader, media::PlayerItem& item);
    static void OnCurrentItem(void* loader, media::PlayerItem* item);
    static void OnReachedEnd(void* loader);
    static void OnStalled(void* loader);
    static void CreateAssetStep(void* step);

    media::Asset* m_Asset = nullptr;
    media::PlayerItem* m_PlayerItem = nullptr;
    media::Player* m_Player = nullptr;
    media::PlayerItemVideoOutput* m_VideoOutput = nullptr;
    VideoDataProvider* m_DataProvider = nullptr;
    dynamic_array<media::AudioProcessingTap*> m_AudioTaps{kMemVideo};
    dynamic_array<DirectAudioInfo> m_DirectAudioInfos{kMemVideo};
    bool m_PlayerReady = false;
    bool m_PlayerItemReady = false;
    // Read by the delegate on its queue; a stale read only changes how many chunks a
    // request gets.
    std::atomic<bool> m_AssetTracksReady{false};
    int32_t m_FailedLoadTracksAttempts = 0;
    bool m_ShouldStartPlaying = false;
    double m_TrackWidth = 0.0, m_TrackHeight = 0.0;
    int32_t m_TimeScale = 0;
    double m_Duration = 0.0;
    float m_PlaybackRate = 0.0f;
    double m_FrameRate = 0.0;
    bool m_SourceHasAlpha = false;
    bool m_HasSplitAlpha = false;
    int32_t m_Status = kVideoStatusOk;
    VideoErrorCallback m_ErrorCallback = nullptr;
    VideoPlaybackCallback m_ReadyCallback = nullptr;
    VideoPlaybackCallback m_ReachedEndCallback = nullptr;
    VideoPlaybackCallback m_SeekCompletedCallback = nullptr;
    void* m_ErrorCallbackTarget = nullptr;
    void* m_ReadyCallbackTarget = nullptr;
    void* m_ReachedEndCallbackTarget = nullptr;
    void* m_SeekCompletedCallbackTarget = nullptr;
    bool m_Looping = false;
    std::atomic<PlayerPriv*> m_PlayerPriv{nullptr};
    std::vector<std::string> m_Keys;
    std::atomic<int> m_References{1};
};
