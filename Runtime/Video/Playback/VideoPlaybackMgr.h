#pragma once
// VideoPlaybackMgr: owns every playback of the process (clip playbacks and native ones),
// runs the decoder threads ("MorvaVideo", the platform's count: 4 by default) that decode
// for the clip playbacks, picks which playback a free thread serves, advances the clocks once
// per frame and destroys playbacks. One manager at most: made with the first playback,
// destroyed (threads joined) with the last.
//
// Picking: candidates are prepared, unserved, playing playbacks that need decoding (all
// paused ones when none plays). Weight w × (M − b) / M with b the buffered seconds and
// M = 2 × max(1, largest b), minus the share of recent picks (a history of at most 60 per
// playback); the highest score wins.
//
// Locks: the manager's lock guards the lists, the history, the pick counters and the
// setting of a serving thread; it is never taken while a playback's lock is held.

#include <stdint.h>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Video/Playback/VideoPlayback.h"

class Thread;
class VideoClipPlayback;
class VideoPlaybackMgr;

// Platform hooks of the decoder threads.
class VideoPlatform
{
public:
    virtual ~VideoPlatform() {}
    virtual int GetDecodeThreadCount() { return 4; }
    virtual void OnDecodeThreadStart(const char* name) { (void)name; }
    virtual void OnDecodeThreadEnd() {}
};
VideoPlatform& GetVideoPlatform();  // the default one while none is set
void SetVideoPlatform(VideoPlatform* platform);

// Playbacks the platform decodes: the platform back end's factory (Platform/), which the video
// module installs at start-up.
class VideoNativePlaybackFactory
{
public:
    virtual ~VideoNativePlaybackFactory() {}
    virtual bool IsSupported(int kind, bool gpuOutput) = 0;
    virtual VideoPlayback* CreatePlayback(const char* path, uint64_t offset, uint64_t size, uint32_t framesToBuffer, bool splitAlpha,
                                          VideoErrorCallback errorCallback, VideoPlaybackCallback readyCallback,
                                          VideoPlaybackCallback endCallback, void* userData) = 0;
};
void SetVideoNativePlaybackFactory(VideoNativePlaybackFactory* factory);
VideoNativePlaybackFactory* GetVideoNativePlaybackFactory();

struct VideoDecodeThread
{
    VideoPlaybackMgr* manager;
    Thread* thread;
};

class VideoPlaybackMgr
{
public:
    enum : uint32_t
    {
        kFramesToBuffer = 16,
        kHistoryPerPlayback = 60,
    };

    VideoPlaybackMgr();
    virtual ~VideoPlaybackMgr();
    VideoPlaybackMgr(const VideoPlaybackMgr&) = delete;
    VideoPlaybackMgr& operator=(const VideoPlaybackMgr&) = delete;

    VideoPlayback* CreatePlayback(const char* path, const char* assetPath, uint64_t offset, uint64_t size, int kind, bool gpuOutput,
                                  bool hasSplitAlpha, VideoErrorCallback errorCallback, VideoPlaybackCallback readyCallback,
                                  VideoPlaybackCallback endCallback, void* userData);
    void RemovePlayback(VideoPlayback* playback);
    void UpdateClocks();
    bool AnyClipPlaying();
    double GetRealTimeDelta();
    VideoClipPlayback* PickPlaybackToDecode(VideoDecodeThread* thread);

    bool IsEmpty();
    size_t GetDecodeThreadCount() const { return m_Threads.size(); }
    size_t GetHistorySize() const { return m_History.size(); }
    void ResetRealTime() { m_LastRealTime = -1.0; }
    bool m_HostPaused = false;
    bool m_StepPending = false;

private:
    void StartDecodeThreads(int count);
    void StopDecodeThreads();
    static void* DecodeThreadMain(void* record);

    dynamic_array<VideoDecodeThread*> m_Threads{kMemVideo};
    dynamic_array<VideoClipPlayback*> m_ClipPlaybacks{kMemVideo};
    dynamic_array<VideoClipPlayback*> m_History{kMemVideo};
    dynamic_array<VideoPlayback*> m_NativePlaybacks{kMemVideo};
    Mutex m_Lock;
    double m_LastRealTime = -1.0;
    uint32_t m_FramesToBuffer = kFramesToBuffer;
    int m_DecodeThreadCount;
};

// [SECTION] Entry points (main thread)
VideoPlayback* CreateVideoPlaybackFromClip(const char* resourcePath, const char* assetPath, uint64_t offset, uint64_t size, int kind,
                                           bool gpuOutput, bool hasSplitAlpha, VideoErrorCallback errorCallback,
                                           VideoPlaybackCallback readyCallback, VideoPlaybackCallback endCallback, void* userData);
VideoPlayback* CreateVideoPlaybackFromURL(const char* url, bool gpuOutput, VideoErrorCallback errorCallback,
                                          VideoPlaybackCallback readyCallback, VideoPlaybackCallback endCallback, void* userData);
void DestroyVideoPlayback(VideoPlayback* playback);
void UpdateVideoPlaybacks();
void PauseVideoPlaybacks();
void ResumeVideoPlaybacks();
// The manager while one exists (tests).
VideoPlaybackMgr* GetVideoPlaybackMgr();
