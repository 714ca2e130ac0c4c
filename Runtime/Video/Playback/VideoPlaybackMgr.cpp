/*
 * Creates, schedules and destroys playbacks behind free functions that share one global manager.
 * Decode threads claim a clip playback from the list through m_ServingThread, do a pending seek or
 * restart and one decode step, then give it up; a native playback is only listed, stepped and
 * deleted here. The main thread drives the clocks through UpdateVideoPlaybacks. m_Lock covers the
 * choice of a playback and the playback's own lock covers the decoding, so slow decoding does not
 * stop other threads from picking.
 */
#include "Runtime/Video/Playback/VideoPlaybackMgr.h"

#include <float.h>
#include <string.h>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Video/Output/VideoMediaOutput.h"
#include "Runtime/Video/Playback/VideoClipPlayback.h"
#include "Runtime/Video/Playback/VideoMediaKind.h"

namespace
{
    const char kVideoDecodeThreadName[] = "MorvaVideo";
    constexpr double kVideoIdleSleepBusy = 0.001;
    constexpr double kVideoIdleSleepQuiet = 0.1;

    VideoPlatform s_DefaultVideoPlatform;
    VideoPlatform* s_VideoPlatform = nullptr;
    VideoNativePlaybackFactory* s_VideoNativeFactory = nullptr;
    VideoPlaybackMgr* s_VideoPlaybackMgr = nullptr;

    // Drops every occurrence and keeps the order of the rest, since m_History may hold a playback
    // many times: [A, B, A] without A becomes [B].
    template<class T>
    void EraseVideoEntries(dynamic_array<T*>& list, T* value)
    {
        size_t kept = 0;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] != value)
                list[kept++] = list[i];
        list.resize_without_fill(kept);
    }

    double VideoRealTime()
    {
        TimeManager* time = GetTimeManagerIfExists();
        return time != nullptr ? time->GetRealtime() : GetTimeSinceStartup();
    }
}  // namespace

VideoPlatform& GetVideoPlatform()
{
    return s_VideoPlatform != nullptr ? *s_VideoPlatform : s_DefaultVideoPlatform;
}

void SetVideoPlatform(VideoPlatform* platform)
{
    s_VideoPlatform = platform;
}

void SetVideoNativePlaybackFactory(VideoNativePlaybackFactory* factory)
{
    s_VideoNativeFactory = factory;
}

VideoNativePlaybackFactory* GetVideoNativePlaybackFactory()
{
    return s_VideoNativeFactory;
}

VideoPlaybackMgr::VideoPlaybackMgr() : m_DecodeThreadCount(GetVideoPlatform().GetDecodeThreadCount())
{
    m_Threads.reserve((size_t)(m_DecodeThreadCount > 0 ? m_DecodeThreadCount : 0));
}

VideoPlaybackMgr::~VideoPlaybackMgr()
{
    // Joined first, because a decode thread may still be using a playback from the list.
    StopDecodeThreads();
    for (VideoClipPlayback* playback : m_ClipPlaybacks)
        MORVA_DELETE(playback, kMemVideo);
    for (VideoPlayback* playback : m_NativePlaybacks)
        MORVA_DELETE(playback, kMemVideo);
}

VideoPlayback* VideoPlaybackMgr::CreatePlayback(const char* path, const char* assetPath, uint64_t offset, uint64_t size, int kind,
                                                bool gpuOutput, bool hasSplitAlpha, VideoErrorCallback errorCallback,
                                                VideoPlaybackCallback readyCallback, VideoPlaybackCallback endCallback,
                                                void* userData)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    Mutex::AutoLock lock(m_Lock);
    // A platform kind with GPU output is left to the native factory alone: if that fails the
    // result is null, with no attempt by the clip decoder. Without GPU output the same kind goes
    // on to the clip playback below.
    if (kind == kVideoMediaPlatform && gpuOutput)
    {
        VideoPlayback* playback = s_VideoNativeFactory != nullptr && s_VideoNativeFactory->IsSupported(kind, gpuOutput)
                                      ? s_VideoNativeFactory->CreatePlayback(path, offset, size, m_FramesToBuffer, hasSplitAlpha,
                                                                             errorCallback, readyCallback, endCallback, userData)
                                      : nullptr;
        if (playback != nullptr && playback->GetStatus() != kVideoStatusOk)
        {
            MORVA_DELETE(playback, kMemVideo);
            playback = nullptr;
        }
        if (playback != nullptr)
            m_NativePlaybacks.push_back(playback);
        return playback;
    }
    VideoClipPlayback* playback = MORVA_NEW(VideoClipPlayback, kMemVideo)(path, assetPath != nullptr ? assetPath : "", offset, size,
                                                                          m_FramesToBuffer, kind, gpuOutput, hasSplitAlpha,
                                                                          readyCallback, endCallback, userData);
    if (playback->GetMedia() == nullptr || playback->GetStatus() != kVideoStatusOk)
    {
        MORVA_DELETE(playback, kMemVideo);
        return nullptr;
    }
    // Started with the first clip playback, so a manager of native ones runs no threads. m_Lock is
    // still held, so the new threads cannot pick before the playback is in the list.
    if (m_Threads.empty())
        StartDecodeThreads(m_DecodeThreadCount);
    m_ClipPlaybacks.push_back(playback);
    return playback;
}

void VideoPlaybackMgr::RemovePlayback(VideoPlayback* playback)
{
    playback->Stop();
    Mutex::AutoLock lock(m_Lock);
    for (VideoClipPlayback* clip : m_ClipPlaybacks)
        if (clip == playback)
        {
            // A pick sets m_ServingThread under m_Lock, so once null is read here with the lock
            // held, no thread can claim the clip before it is out of the list. The lock is let go
            // during each sleep so that other threads can go on picking.
            while (clip->m_ServingThread.load(std::memory_order_acquire) != nullptr)
            {
                m_Lock.Unlock();
                Thread::Sleep(kVideoIdleSleepBusy);
                m_Lock.Lock();
            }
            EraseVideoEntries(m_ClipPlaybacks, clip);
            EraseVideoEntries(m_History, clip);
            MORVA_DELETE(clip, kMemVideo);
            return;
        }
    for (VideoPlayback* native : m_NativePlaybacks)
        if (native == playback)
        {
            EraseVideoEntries(m_NativePlaybacks, native);
            break;
        }
    MORVA_DELETE(playback, kMemVideo);
}

bool VideoPlaybackMgr::IsEmpty()
{
    Mutex::AutoLock lock(m_Lock);
    return m_ClipPlaybacks.empty() && m_NativePlaybacks.empty();
}

// Takes no lock: a decode thread must hold m_Lock around the call, while the main thread may read
// the list without it because it alone changes the list.
bool VideoPlaybackMgr::AnyClipPlaying()
{
    for (VideoClipPlayback* playback : m_ClipPlaybacks)
        if (playback->IsPrepared() && playback->IsPlaying())
            return true;
    return false;
}

double VideoPlaybackMgr::GetRealTimeDelta()
{
    const double now = VideoRealTime();
    // A negative m_LastRealTime means no earlier reading, so the first delta is 0: from -1,
    // readings of 12.50 and 12.75 give 0 and 0.25.
    if (m_LastRealTime < 0.0)
        m_LastRealTime = now;
    const double delta = now - m_LastRealTime;
    m_LastRealTime = now;
    return delta;
}

void VideoPlaybackMgr::UpdateClocks()
{
    if (m_ClipPlaybacks.empty())
        m_LastRealTime = -1.0;
    else
    {
        const double dt = GetRealTimeDelta();
        for (VideoClipPlayback* playback : m_ClipPlaybacks)
        {
            // A step takes the place of this frame's clock advance. Otherwise real time is scaled
            // by the rate: 0.02 s at rate 1.5 moves the clock by 0.03 s.
            if (m_StepPending)
            {
                if (playback->CanStep())
                    playback->StepForward();
            }
            else if (!playback->IsPaused())
                playback->AdvanceClock(dt * playback->GetPlaybackRate());
        }
    }
    if (m_StepPending)
        for (VideoPlayback* playback : m_NativePlaybacks)
            if (playback->CanStep())
                playback->StepForward();
    m_StepPending = false;
}

VideoClipPlayback* VideoPlaybackMgr::PickPlaybackToDecode(VideoDecodeThread* thread)
{
    Mutex::AutoLock lock(m_Lock);
    struct Candidate
    {
        VideoClipPlayback* playback;
        float weight, buffered, picks;
    };
    dynamic_array<Candidate> candidates(kMemVideo);
    // The second pass runs only if the first found nothing, and drops the demand that the clip is
    // playing, so paused clips can fill their buffers when no playing one needs work.
    for (int pass = 0; pass < 2 && candidates.empty(); ++pass)
        for (VideoClipPlayback* playback : m_ClipPlaybacks)
            if (playback->IsPrepared() && playback->m_ServingThread.load() == nullptr && (pass == 1 || playback->IsPlaying()) &&
                playback->NeedsDecoding())
                candidates.push_back({playback, playback->GetSchedulingWeight(), (float)playback->GetBufferedSeconds(),
                                      (float)playback->m_PickCounter});
    if (candidates.empty())
        return nullptr;
    // Starting at 1 keeps m at 2 or more, so the division by it is defined, and even the clip with
    // the fullest buffer keeps half of its weight.
    float largest = 1.0f, picks = 0.0f;
    for (const Candidate& c : candidates)
    {
        largest = c.buffered > largest ? c.buffered : largest;
        picks += c.picks;
    }
    const float m = 2.0f * largest;
    picks = picks > 1.0f ? picks : 1.0f;
    float total = 0.0f;
    // Two clips of weight 1 with 0 and 2 s buffered give m = 4 and weights 1 and 0.5, shares of
    // 0.67 and 0.33. With 30 and 10 recent picks the scores are 0.67 - 0.75 = -0.08 and 0.33 -
    // 0.25 = 0.08, so the second wins although its buffer is fuller.
    for (Candidate& c : candidates)
    {
        c.picks /= picks;
        c.weight *= (m - c.buffered) / m;
        total += c.weight;
    }
    VideoClipPlayback* winner = nullptr;
    float best = -1.0f;
    for (const Candidate& c : candidates)
    {
        const float score = (total > 0.0f ? c.weight / total : 0.0f) - c.picks;
        if (score > best)
        {
            best = score;
            winner = c.playback;
        }
    }
    if (winner == nullptr)
        return nullptr;
    winner->m_ServingThread.store(thread, std::memory_order_release);
    if (m_ClipPlaybacks.size() < 2)
        return winner;
    m_History.insert(m_History.begin(), winner);
    winner->m_PickCounter += 1;
    // With 2 clips the limit is 120. Each entry dropped lowers its clip's counter, so that old
    // picks stop counting against it; after a removal several may go at once.
    while (m_History.size() > kHistoryPerPlayback * m_ClipPlaybacks.size())
    {
        m_History.back()->m_PickCounter -= 1;
        m_History.pop_back();
    }
    return winner;
}

void VideoPlaybackMgr::StartDecodeThreads(int count)
{
    for (int i = 0; i < count; ++i)
    {
        VideoDecodeThread* record = MORVA_NEW(VideoDecodeThread, kMemVideo)();
        record->manager = this;
        record->thread = MORVA_NEW(Thread, kMemVideo)();
        record->thread->SetName(kVideoDecodeThreadName);
        // The new thread reads manager and thread from the record at once, so both are set before
        // Run.
        record->thread->Run(DecodeThreadMain, record);
        m_Threads.push_back(record);
    }
}

// Must not be called with m_Lock held: a thread takes that lock to pick, and the join would never
// end. Quit is tested once per loop, so a join can last for a decode step or an idle sleep.
void VideoPlaybackMgr::StopDecodeThreads()
{
    for (VideoDecodeThread* record : m_Threads)
    {
        record->thread->SignalQuit();
        record->thread->WaitForExit(true);
        MORVA_DELETE(record->thread, kMemVideo);
        MORVA_DELETE(record, kMemVideo);
    }
    m_Threads.clear();
}

void* VideoPlaybackMgr::DecodeThreadMain(void* data)
{
    VideoDecodeThread* record = static_cast<VideoDecodeThread*>(data);
    VideoPlatform& platform = GetVideoPlatform();
    platform.OnDecodeThreadStart(kVideoDecodeThreadName);
    while (!record->thread->IsQuitSignaled())
    {
        VideoClipPlayback* playback = record->manager->PickPlaybackToDecode(record);
        if (playback == nullptr)
        {
            bool playing;
            {
                Mutex::AutoLock lock(record->manager->m_Lock);
                playing = record->manager->AnyClipPlaying();
            }
            Thread::Sleep(playing ? kVideoIdleSleepBusy : kVideoIdleSleepQuiet);
            continue;
        }
        // m_Lock was released inside PickPlaybackToDecode, so the two locks are not nested. Seek
        // and restart come before the decode step, so that the step follows the new position.
        Mutex::AutoLock lock(playback->GetLock());
        if (playback->HasPendingSeek())
            playback->ExecuteSeek();
        if (playback->IsRestartPending())
            playback->ExecuteRestart();
        if (!playback->DecodeStep())
            Thread::Sleep(kVideoIdleSleepBusy);
        playback->m_ServingThread.store(nullptr, std::memory_order_release);
    }
    platform.OnDecodeThreadEnd();
    return nullptr;
}

// [SECTION] Entry points
VideoPlaybackMgr* GetVideoPlaybackMgr()
{
    return s_VideoPlaybackMgr;
}

VideoPlayback* CreateVideoPlaybackFromClip(const char* resourcePath, const char* assetPath, uint64_t offset, uint64_t size, int kind,
                                           bool gpuOutput, bool hasSplitAlpha, VideoErrorCallback errorCallback,
                                           VideoPlaybackCallback readyCallback, VideoPlaybackCallback endCallback, void* userData)
{
    if (s_VideoPlaybackMgr == nullptr)
        s_VideoPlaybackMgr = MORVA_NEW(VideoPlaybackMgr, kMemVideo)();
    VideoPlayback* playback = s_VideoPlaybackMgr->CreatePlayback(resourcePath, assetPath, offset, size, kind, gpuOutput, hasSplitAlpha,
                                                                 errorCallback, readyCallback, endCallback, userData);
    if (playback != nullptr)
        playback->Pause();
    else if (s_VideoPlaybackMgr->IsEmpty())
    {
        // A failed creation leaves no manager (and no decoder threads) behind.
        MORVA_DELETE(s_VideoPlaybackMgr, kMemVideo);
        s_VideoPlaybackMgr = nullptr;
    }
    return playback;
}

VideoPlayback* CreateVideoPlaybackFromURL(const char* url, bool gpuOutput, VideoErrorCallback errorCallback,
                                          VideoPlaybackCallback readyCallback, VideoPlaybackCallback endCallback, void* userData)
{
    return CreateVideoPlaybackFromClip(url, "", 0, 0, url != nullptr ? GetVideoMediaKind(url) : kVideoMediaUndetermined, gpuOutput,
                                       false, errorCallback, readyCallback, endCallback, userData);
}

void DestroyVideoPlayback(VideoPlayback* playback)
{
    if (playback == nullptr)
        return;
    // An unprepared playback stays in the manager's list, which also keeps the manager alive.
    // Otherwise the last playback to go takes the manager with it, and its destructor joins the
    // decode threads.
    if (!playback->IsPrepared())
    {
        playback->DeferDestroy();
        return;
    }
    if (s_VideoPlaybackMgr == nullptr)
        return;
    s_VideoPlaybackMgr->RemovePlayback(playback);
    if (s_VideoPlaybackMgr->IsEmpty())
    {
        MORVA_DELETE(s_VideoPlaybackMgr, kMemVideo);
        s_VideoPlaybackMgr = nullptr;
    }
}

void UpdateVideoPlaybacks()
{
    // Runs while the host is paused too, so a step asked for then is carried out even if no clip
    // plays.
    if (s_VideoPlaybackMgr != nullptr && (s_VideoPlaybackMgr->AnyClipPlaying() || s_VideoPlaybackMgr->m_HostPaused))
        s_VideoPlaybackMgr->UpdateClocks();
}

void PauseVideoPlaybacks()
{
    if (s_VideoPlaybackMgr == nullptr)
        return;
    // The first call only pauses; a further call while paused asks for one step, done at the next
    // update.
    if (s_VideoPlaybackMgr->m_HostPaused)
        s_VideoPlaybackMgr->m_StepPending = true;
    s_VideoPlaybackMgr->m_HostPaused = true;
}

void ResumeVideoPlaybacks()
{
    if (s_VideoPlaybackMgr == nullptr || !s_VideoPlaybackMgr->AnyClipPlaying())
        return;
    // The next delta is then 0, so the time since the last update is not added to the clocks.
    s_VideoPlaybackMgr->ResetRealTime();
    s_VideoPlaybackMgr->m_HostPaused = false;
    s_VideoPlaybackMgr->m_StepPending = false;
}
