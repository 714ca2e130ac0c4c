#pragma once
// VideoClipPlayback: the playback that decodes through a VideoClipMedia (the WebM/VP8 media)
// on the engine's decoder threads and presents through a VideoMediaOutput. It keeps its own
// clock, which the playback manager advances every frame; decoder threads fill the output
// ahead of it; the player asks for the frame of the clock's time.
//
// Local sources open at construction; remote ones (URLs other than "file://") are downloaded
// by a request made on the main thread and opened on the background worker, the output made
// when the open ends back on the main thread. A destroy asked while opening is deferred to
// that end; a playback deleted meanwhile (its manager went) cancels the open, whose end then
// frees only the media. A failed open leaves a playback without media (status 2).
//
// Threads: the main thread runs every VideoPlayback operation, presentation, the seek
// callbacks, end detection and the clock update; one decoder thread at a time runs the seek,
// the restart and the decoding step, holding m_Lock. A seek request takes m_Lock as well, so
// it never lands inside a running seek. The flags crossing threads (clock, paused, pending
// seek, restart, callbacks pending, keep clock) are atomics.

#include <stdint.h>

#include <atomic>
#include <deque>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Video/Playback/VideoPlayback.h"

class VideoClipMedia;
class VideoMediaOutput;
class VideoMediaOutputFrame;
struct VideoDecodeThread;

class VideoClipPlayback : public VideoPlayback
{
public:
    VideoClipPlayback(const char* path, const char* assetPath, uint64_t offset, uint64_t size, uint32_t framesToBuffer, int kind,
                      bool gpuOutput, bool hasSplitAlpha, VideoPlaybackCallback readyCallback, VideoPlaybackCallback endCallback,
                      void* userData);
    ~VideoClipPlayback() override;

    void Play() override { m_Paused.store(false, std::memory_order_release); }
    void Pause() override { m_Paused.store(true, std::memory_order_release); }
    void Stop() override;
    bool IsPlaying() override { return !m_Paused.load(std::memory_order_acquire); }
    double GetTime() override;
    void SeekToTime(double seconds, VideoPlaybackCallback completion, void* userData) override;
    void SeekToFrame(int64_t frame, VideoPlaybackCallback completion, void* userData) override;
    bool CanStep() override { return true; }
    void StepForward() override;
    bool GetLoop() override { return m_Loop; }
    void SetLoop(bool loop) override { m_Loop = loop; }
    uint32_t GetWidth() override { return m_Width; }
    uint32_t GetHeight() override { return m_Height; }
    float GetFrameRate() override;
    float GetDuration() override;
    uint64_t GetFrameCount() override;
    int GetPixelFormat() override;
    int GetStatus() override { return m_Status; }
    bool IsReady() override;
    bool UpdateTexture(Texture* texture, int64_t& frameIndex) override { return UpdateTextureAtTime(texture, frameIndex, GetTime()); }
    bool UpdateTextureAtTime(Texture* texture, int64_t& frameIndex, double seconds) override;
    bool UpdateTextureNoSkip(Texture* texture, int64_t& frameIndex) override;
    float GetPlaybackRate() override { return m_PlaybackRate; }
    void SetPlaybackRate(float rate) override { m_PlaybackRate = rate; }
    uint16_t GetAudioTrackCount() override;
    core::string GetAudioLanguageCode(uint16_t track) override;
    uint16_t GetAudioChannelCount(uint16_t track) override;
    bool SupportsDirectAudio() override { return false; }
    float GetDirectAudioVolume(uint16_t) override { return 0.0f; }
    void SetDirectAudioVolume(uint16_t, float) override {}
    bool GetDirectAudioMute(uint16_t) override { return false; }
    void SetDirectAudioMute(uint16_t, bool) override {}
    bool IsPrepared() override { return m_Prepared.load(std::memory_order_acquire); }
    void DeferDestroy() override { m_DestroyAfterOpen = true; }
    void SetupAudioTrack(uint16_t track) override;
    void ResyncToTime(double seconds) override;

    // [SECTION] The decoder threads' side (holding m_Lock)
    void ExecuteSeek();
    bool DecodeStep();
    // A pending restart carried out; false when the media refused (it stays pending).
    bool ExecuteRestart();
    bool HasPendingSeek() const { return m_PendingSeekFrame.load(std::memory_order_acquire) >= 0; }
    bool IsRestartPending() const { return m_RestartPending.load(std::memory_order_acquire); }
    // Prepared and wanting a decoder: a seek, a restart, or room in the output.
    bool NeedsDecoding();
    // Seconds of ready frames (0 with a pending seek or no output).
    double GetBufferedSeconds();
    Mutex& GetLock() { return m_Lock; }
    VideoClipMedia* GetMedia() const { return m_Media; }
    VideoMediaOutput* GetOutput() const { return m_Output; }

    // [SECTION] The manager's side
    void AdvanceClock(double seconds) { m_Clock.store(m_Clock.load() + seconds); }
    double GetClock() const { return m_Clock.load(); }
    bool IsPaused() const { return m_Paused.load(std::memory_order_acquire); }
    float GetSchedulingWeight() const { return m_SchedulingWeight; }

    int32_t m_PickCounter = 0;                      // under the manager's lock
    std::atomic<VideoDecodeThread*> m_ServingThread{nullptr};

private:
    struct SeekCallback
    {
        VideoPlaybackCallback function;
        void* userData;
    };
    struct RemoteOpen;

    void SetupOutputs(bool gpuOutput, uint32_t framesToBuffer);
    void CheckEndOfClip();
    void RunSeekCallbacks();
    void PushFrameAudio(VideoMediaOutputFrame* frame);
    static void OpenRemoteJob(void* record);
    static void OpenRemoteDone(void* record);

    std::atomic<bool> m_Prepared{false};
    Mutex m_Lock;
    std::atomic<int64_t> m_PendingSeekFrame{-1};
    std::atomic<bool> m_RestartPending{false};
    std::atomic<bool> m_KeepClockSeek{false};
    std::deque<SeekCallback> m_CompletedSeekCallbacks;  // under m_Lock
    std::atomic<bool> m_CallbacksPending{false};
    VideoClipMedia* m_Media;
    VideoMediaOutput* m_Output;
    std::atomic<double> m_Clock{0.0};
    std::atomic<bool> m_Paused{false};
    uint32_t m_Width;
    uint32_t m_Height;
    double m_FrameDuration;
    float m_SchedulingWeight;
    bool m_Loop;
    float m_PlaybackRate;
    int32_t m_Status;
    VideoPlaybackCallback m_EndCallback;
    void* m_EndUserData;
    VideoPlaybackCallback m_ReadyCallback;
    void* m_ReadyUserData;
    SeekCallback m_PendingSeekCallback;
    bool m_DestroyAfterOpen;
    double m_LastPresentedTime;
};

// The media of a kind (only WebM/VP8: the engine's own), in kMemVideo; null for others.
VideoClipMedia* CreateVideoMedia(int kind);
