/*
 * Runs a clip from opening to presentation around one clock. A local source gets its output in the
 * constructor; a remote one goes through OpenRemoteJob on the worker and OpenRemoteDone on the
 * main thread, and m_Prepared is what tells the other methods that media and output may be used.
 * Decoder threads then call ExecuteSeek, ExecuteRestart and DecodeStep to fill the output, while
 * the main thread calls UpdateTextureAtTime to detect the end, deliver seek callbacks, push audio
 * and present. Requests cross between the two sides as atomic flags: m_PendingSeekFrame is -1 when
 * no seek is wanted, and m_RestartPending asks for a jump back to the beginning.
 */
#include "Runtime/Video/Playback/VideoClipPlayback.h"

#include <float.h>
#include <math.h>
#include <strings.h>

#include "Runtime/Core/Jobs/BackgroundWorker.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Network/WWW/WWW.h"
#include "Runtime/Video/Media/VideoDataProvider.h"
#include "Runtime/Video/Media/MediaAttributes.h"
#include "Runtime/Video/Media/VP8VideoMedia.h"
#include "Runtime/Video/Output/VideoMediaOutput.h"
#include "Runtime/Video/Playback/VideoMediaKind.h"
#include "Runtime/Video/Playback/VideoPlaybackMgr.h"

namespace
{
    constexpr float kVideoRateWithoutMedia = 30.0f;

    bool IsRemoteVideoSource(const char* path)
    {
        return IsVideoURL(path) && strncasecmp(path, "file://", 7) != 0;
    }

    int RequestedPixelFormat(bool hasSplitAlpha, bool gpuOutput)
    {
        // Split alpha wins over the output kind; gpuOutput only matters for clips without it.
        if (hasSplitAlpha)
            return kVideoPixelSplitAlpha;
        return gpuOutput ? kVideoPixelRequestNoSplitAlpha : kVideoPixelOpaque;
    }
}  // namespace

VideoClipMedia* CreateVideoMedia(int kind)
{
    if (kind == kVideoMediaWebM)
        return MORVA_NEW(VP8VideoMedia, kMemVideo)();
    return nullptr;
}

// The media of a path's own kind, opened; null when that fails.
static VideoClipMedia* CreateVideoMediaForPath(const char* path)
{
    VideoClipMedia* media = CreateVideoMedia(GetVideoMediaKind(path));
    if (media != nullptr && !media->Open(path, VideoClipMedia::kOpenForReading, nullptr))
    {
        MORVA_DELETE(media, kMemVideo);
        media = nullptr;
    }
    return media;
}

// Everything the background open needs, copied out of the playback so that the job never has to
// read it. The playback pointer may dangle by the time the open ends; it may be followed only
// after the media says the open was not cancelled.
struct VideoClipPlayback::RemoteOpen
{
    core::string path{kMemVideo};
    VideoClipPlayback* playback;
    VideoClipMedia* media;
    WWW* request;  // made and released on the main thread; the job only waits for it
    bool gpuOutput;
    uint32_t framesToBuffer;
    bool splitAlpha;
    bool opened = false;
};

VideoClipPlayback::VideoClipPlayback(const char* path, const char* assetPath, uint64_t offset, uint64_t size,
                                     uint32_t framesToBuffer, int kind, bool gpuOutput, bool hasSplitAlpha,
                                     VideoPlaybackCallback readyCallback, VideoPlaybackCallback endCallback, void* userData)
    : m_Media(nullptr), m_Output(nullptr), m_Width(0), m_Height(0), m_FrameDuration(0.0), m_SchedulingWeight(1.0f), m_Loop(false),
      m_PlaybackRate(1.0f), m_Status(kVideoStatusOk), m_EndCallback(endCallback), m_EndUserData(userData),
      m_ReadyCallback(readyCallback), m_ReadyUserData(userData), m_PendingSeekCallback{nullptr, nullptr}, m_DestroyAfterOpen(false),
      m_LastPresentedTime(-1.0)
{
    const bool remote = IsRemoteVideoSource(path);
    if (kind == kVideoMediaUndetermined)
        m_Media = CreateVideoMediaForPath(path);
    else
    {
        m_Media = CreateVideoMedia(kind);
        if (m_Media == nullptr)
        {
            m_Status = kVideoStatusCannotOpen;
            return;
        }
        if (remote && GetBackgroundWorker() == nullptr)
        {
            // Nothing could open it: no playback rather than one that never gets ready.
            MORVA_DELETE(m_Media, kMemVideo);
            m_Media = nullptr;
        }
        else if (remote)
        {
            // The download object is a main-thread one: made here, waited for in the job.
            WWW* request = WWW::Create(path, nullptr, -1, WWWHeaderMap(), false, Hash128(), 0);
            if (request == nullptr)
            {
                MORVA_DELETE(m_Media, kMemVideo);
                m_Media = nullptr;
                m_Status = kVideoStatusCannotOpen;
                return;
            }
            RemoteOpen* record = MORVA_NEW(RemoteOpen, kMemVideo)();
            record->request = request;
            record->path = path;
            record->playback = this;
            record->media = m_Media;
            record->gpuOutput = gpuOutput;
            record->framesToBuffer = framesToBuffer;
            record->splitAlpha = hasSplitAlpha;
            // Scheduled last, when the record is complete, since the job may start at once. The
            // constructor returns with m_Prepared still false, and OpenRemoteDone finishes the
            // setup.
            GetBackgroundWorker()->ScheduleJob(OpenRemoteJob, record);
            return;
        }
        else
        {
            SimpleMediaAttributes attributes;
            attributes.SetPixelFormat(hasSplitAlpha ? kVideoPixelSplitAlpha : kVideoPixelRequestNoSplitAlpha);
            if (!m_Media->OpenRange(path, assetPath, offset, size, VideoClipMedia::kOpenForReading, &attributes))
            {
                MORVA_DELETE(m_Media, kMemVideo);
                m_Media = nullptr;
            }
        }
    }
    if (m_Media == nullptr)
        m_Status = kVideoStatusCannotOpen;
    else if (!remote)
        SetupOutputs(gpuOutput, framesToBuffer);
}

VideoClipPlayback::~VideoClipPlayback()
{
    {
        // Waits for a decoder thread that is still inside a seek, restart or decode step, all of
        // which use the media and the output freed below.
        Mutex::AutoLock lock(m_Lock);
        if (m_Media != nullptr)
        {
            // Before the open has ended, the job still works on the media, so ownership passes to
            // OpenRemoteDone, which finds the cancellation and deletes it.
            if (IsPrepared())
                MORVA_DELETE(m_Media, kMemVideo);
            else
                m_Media->CancelOpen();  // the background open deletes it
        }
        if (m_Output != nullptr)
            MORVA_DELETE(m_Output, kMemVideo);
        ReleaseAudioTrackStreams();
    }
    m_CompletedSeekCallbacks.clear();
}

void VideoClipPlayback::SetupOutputs(bool gpuOutput, uint32_t framesToBuffer)
{
    if (m_Media == nullptr)
    {
        m_Status = kVideoStatusCannotOpen;
        m_Prepared.store(false);
        return;
    }
    MediaAttributes& attributes = m_Media->GetAttributes();
    attributes.GetSize(m_Width, m_Height);
    const float rate = attributes.GetFrameRate();
    // The length of one frame in seconds: 25 frames per second give 0.04. An unknown or zero rate
    // gives 0, so StepForward then leaves the clock in place.
    m_FrameDuration = rate > 0.0f ? 1.0 / rate : 0.0;
    int status = kVideoStatusOk;
    if (m_Media->SupportsTextureOutput())
        m_Output = MORVA_NEW(VideoMediaTextureOutput, kMemVideo)(*m_Media, m_FrameDuration);
    else
        m_Output = MORVA_NEW(VideoMediaMemoryOutput, kMemVideo)(*m_Media, gpuOutput, framesToBuffer, status, m_FrameDuration);
    m_Status = status;
    // Must stay the last store: its release pairs with the acquire in IsPrepared, so a decoder
    // thread that sees true also sees the output, size and status written above.
    m_Prepared.store(true, std::memory_order_release);
}

// The job touches only its record and the media: the playback may be gone by now (its
// destructor cancels the open, on the main thread), so the outcome is handed back there.
void VideoClipPlayback::OpenRemoteJob(void* data)
{
    RemoteOpen* record = static_cast<RemoteOpen*>(data);
    SimpleMediaAttributes attributes;
    attributes.SetPixelFormat(RequestedPixelFormat(record->splitAlpha, record->gpuOutput));
    VideoDataWebProvider* provider = MORVA_NEW(VideoDataWebProvider, kMemVideo)();
    // The finished open is reported through the record alone; success or failure travels in its
    // opened field, and the playback's own state is changed only in OpenRemoteDone.
    provider->OpenRequest(*record->request, 0, 0);
    record->opened = record->media->OpenProvider(provider, record->path.c_str(), &attributes);
    GetBackgroundWorker()->PostToMainThread(OpenRemoteDone, record);
}

void VideoClipPlayback::OpenRemoteDone(void* data)
{
    RemoteOpen* record = static_cast<RemoteOpen*>(data);
    record->request->Release();
    // Checked before record->playback is followed, because a cancelled open means the playback has
    // already been destroyed.
    if (record->media->IsOpenCancelled())
    {
        // The playback was deleted while opening (by its manager): nothing of it is left.
        MORVA_DELETE(record->media, kMemVideo);
        MORVA_DELETE(record, kMemVideo);
        return;
    }
    VideoClipPlayback* playback = record->playback;
    if (!record->opened)
    {
        // No media: the playback stays without output, reports it, and may be destroyed.
        MORVA_DELETE(record->media, kMemVideo);
        playback->m_Media = nullptr;
        playback->m_Status = kVideoStatusCannotOpen;
        // Prepared even though the open failed: the null media and output make decoding and
        // presentation return early, while a waiting destroy can go ahead.
        playback->m_Prepared.store(true, std::memory_order_release);
    }
    else if (!playback->m_DestroyAfterOpen)
    {
        playback->SetupOutputs(record->gpuOutput, record->framesToBuffer);
        // Calls to SetupAudioTrack made during the open returned without effect, as the playback
        // was not prepared yet, so each track is set up now.
        for (uint16_t track = 0; track < playback->GetAudioTrackCount(); ++track)
            playback->SetupAudioTrack(track);
    }
    MORVA_DELETE(record, kMemVideo);
    if (playback->m_DestroyAfterOpen)
    {
        // Marks the open as over, so that the destructor deletes the media itself instead of
        // cancelling an open that has nobody left to clean up after it.
        playback->m_Prepared.store(true, std::memory_order_release);
        DestroyVideoPlayback(playback);
    }
}

// Only the output is emptied; the clock and the paused flag stay as they are.
void VideoClipPlayback::Stop()
{
    if (m_Output != nullptr)
        m_Output->Reset();
}

// The clock itself runs on past the end; only the reading is folded or capped. For a 10 second
// clip, a clock of 12.5 reads 2.5 when looping and stays at about 10 otherwise.
double VideoClipPlayback::GetTime()
{
    const double duration = GetDuration();
    const double clock = m_Clock.load();
    if (m_Loop)
        return duration > 0.0 ? fmod(clock, duration) : 0.0;
    return fmin(clock, duration - DBL_EPSILON);
}

void VideoClipPlayback::SeekToTime(double seconds, VideoPlaybackCallback completion, void* userData)
{
    const int64_t frame = m_Media != nullptr ? m_Media->GetFrameForTime(seconds) : 0;
    SeekToFrame(frame, completion, userData);
}

// Under the lock: a seek running on a decoder thread reads the pending frame at its start and
// clears it with the callback at its end, so a request in between would be dropped and its
// callback delivered for the running seek. This one waits for that seek instead.
void VideoClipPlayback::SeekToFrame(int64_t frame, VideoPlaybackCallback completion, void* userData)
{
    Mutex::AutoLock lock(m_Lock);
    // A request that has not run yet is replaced together with its callback, so only the latest
    // one is carried out and reported.
    m_PendingSeekCallback = {completion, userData};
    const int64_t last = (int64_t)GetFrameCount() - 1;
    const int64_t clamped = frame > last ? last : frame;
    // Clamped into the clip, since a negative value would mean that no seek is pending: with 100
    // frames, 150 becomes 99 and -5 becomes 0. An empty clip has a last frame of -1 and also ends
    // at 0. Stored after the callback, so whoever sees the request finds its callback in place.
    m_PendingSeekFrame.store(clamped < 0 ? 0 : clamped, std::memory_order_release);
}

void VideoClipPlayback::ResyncToTime(double seconds)
{
    // The flag belongs to this seek, not to one running now (which clears it as it ends).
    Mutex::AutoLock lock(m_Lock);
    m_KeepClockSeek.store(true, std::memory_order_release);
    SeekToTime(seconds, nullptr, nullptr);
}

void VideoClipPlayback::StepForward()
{
    if (!IsPrepared() || m_Output == nullptr)
        return;
    const double t0 = GetTime();
    // One frame at the current rate: 0.04 seconds per frame at rate 2 moves the clock by 0.08. The
    // output gets the times before and after, both as GetTime folds or caps them.
    AdvanceClock(m_FrameDuration * m_PlaybackRate);
    m_Output->Step(*this, t0, GetTime());
}

float VideoClipPlayback::GetFrameRate()
{
    return m_Media != nullptr ? m_Media->GetAttributes().GetFrameRate() : kVideoRateWithoutMedia;
}

float VideoClipPlayback::GetDuration()
{
    return m_Media != nullptr ? (float)m_Media->GetDuration() : 0.0f;
}

uint64_t VideoClipPlayback::GetFrameCount()
{
    if (m_Media == nullptr)
        return 0;
    const int64_t count = m_Media->GetFrameCount();
    // A negative count from the media becomes 0, as the unsigned conversion would otherwise make
    // it enormous.
    return count > 0 ? (uint64_t)count : 0;
}

int VideoClipPlayback::GetPixelFormat()
{
    return m_Media != nullptr ? m_Media->GetAttributes().GetPixelFormat() : kVideoPixelOpaque;
}

bool VideoClipPlayback::IsReady()
{
    return IsPrepared() && m_Output != nullptr && m_Output->IsReady();
}

uint16_t VideoClipPlayback::GetAudioTrackCount()
{
    return m_Media != nullptr ? m_Media->GetAttributes().GetAudioTrackCount() : 0;
}

core::string VideoClipPlayback::GetAudioLanguageCode(uint16_t track)
{
    return m_Media != nullptr ? m_Media->GetAttributes().GetAudioLanguage(track) : core::string();
}

uint16_t VideoClipPlayback::GetAudioChannelCount(uint16_t track)
{
    return m_Media != nullptr ? m_Media->GetAttributes().GetAudioChannelCount(track) : 0;
}

// Tells the media to decode the track only if it has a usable format, is enabled and has somewhere
// to go. The media is told in the negative case as well, so calling this again after a change also
// switches a track off.
void VideoClipPlayback::SetupAudioTrack(uint16_t track)
{
    if (m_Media == nullptr || !IsPrepared())
        return;
    MediaAttributes& attributes = m_Media->GetAttributes();
    const uint16_t channels = attributes.GetAudioChannelCount(track);
    const uint32_t rate = attributes.GetAudioSampleRate(track);
    const bool enable = channels != 0 && rate != 0 && IsAudioTrackEnabled(track) && HasAudioTrackTarget(track);
    m_Media->EnableAudioTrack(track, enable);
    if (enable)
        CreateAudioTrackStream(track, channels, rate);
}

// [SECTION] Decoder threads
void VideoClipPlayback::ExecuteSeek()
{
    // The request is left in place, so a seek asked during a remote open runs once the open has
    // ended.
    if (!IsPrepared())
        return;
    if (m_Output == nullptr || m_Media == nullptr)
    {
        // With nothing to seek in, the request is dropped; left pending, it would keep
        // NeedsDecoding true for good.
        m_PendingSeekFrame.store(-1, std::memory_order_release);
        return;
    }
    // The earlier state is remembered so that a playback paused before the seek is still paused
    // after it.
    const bool wasPaused = m_Paused.exchange(true);
    m_Output->Reset();
    const int64_t frame = m_PendingSeekFrame.load(std::memory_order_acquire);
    // A failed seek and a resync both leave the clock alone; the callback is queued in either
    // case.
    if (m_Media->SeekToFrame(frame) && !m_KeepClockSeek.load(std::memory_order_acquire))
    {
        // Makes CheckEndOfClip forget the old position. After a jump from 8 seconds to 2 in a
        // looping clip, the smaller time would otherwise pass for a wrap and fire the end
        // callback.
        m_LastPresentedTime = -1.0;
        m_Clock.store(m_Media->GetFrameTime(frame));
    }
    m_CompletedSeekCallbacks.push_back(m_PendingSeekCallback);
    if (!wasPaused)
        m_Paused.store(false, std::memory_order_release);
    m_PendingSeekCallback = {nullptr, nullptr};
    m_KeepClockSeek.store(false, std::memory_order_release);
    m_CallbacksPending.store(true, std::memory_order_release);
    // Cleared last: while it is set, UpdateTextureAtTime presents nothing, so the main thread
    // cannot show a frame against a half-updated clock or miss the queued callback.
    m_PendingSeekFrame.store(-1, std::memory_order_release);
}

bool VideoClipPlayback::ExecuteRestart()
{
    if (m_Media == nullptr || !m_Media->RestartAtBeginning())
        return false;
    m_RestartPending.store(false, std::memory_order_release);
    return true;
}

bool VideoClipPlayback::DecodeStep()
{
    if (m_ReadyCallback != nullptr)
    {
        VideoPlaybackCallback callback = m_ReadyCallback;
        // Cleared before the call, so the callback runs once, on the first decoding step, even if
        // it leads back here.
        m_ReadyCallback = nullptr;
        callback(m_ReadyUserData);
    }
    if (!IsPrepared() || m_Output == nullptr)
        return false;
    int64_t frameIndex = -1;
    if (!m_Output->DecodeNextFrame(*this, frameIndex))
        return false;
    if (IsPlaying())
        PushFrameAudio(nullptr);
    // Outputs that do not buffer have no restart decided here; CheckEndOfClip asks for it when the
    // clock wraps.
    if (!m_Output->BuffersFrames())
        return true;
    const uint64_t count = GetFrameCount();
    // Asks for the restart as soon as the last frame is decoded, ahead of the clock: with 100
    // frames, index 99 gives 99 + 1 >= 100. Clips of a single frame are left out, as they would
    // restart after every decode.
    if (frameIndex >= 0 && (uint64_t)frameIndex + 1 >= count && m_Loop && frameIndex != 0 && count > 1)
        m_RestartPending.store(true, std::memory_order_release);
    return true;
}

bool VideoClipPlayback::NeedsDecoding()
{
    return HasPendingSeek() || IsRestartPending() || (m_Output != nullptr && m_Output->NeedsFrames());
}

double VideoClipPlayback::GetBufferedSeconds()
{
    // Frames still held during a pending seek count for nothing, because ExecuteSeek is about to
    // discard them. Otherwise 12 ready frames at 24 per second make 0.5 seconds.
    if (HasPendingSeek() || m_Output == nullptr)
        return 0.0;
    const float rate = GetFrameRate();
    return rate > 0.0f ? m_Output->GetReadyFrameCount() / rate : 0.0;
}

// [SECTION] Presentation (main thread)
bool VideoClipPlayback::UpdateTextureAtTime(Texture* texture, int64_t& frameIndex, double seconds)
{
    if (HasPendingSeek() || !IsPrepared() || m_Output == nullptr)
        return false;
    // Judged by the clock, not by the seconds passed in, and done before fetching a frame, so the
    // end is noticed even when none is available.
    CheckEndOfClip();
    VideoMediaOutputFrame* frame = nullptr;
    if (!m_Output->GetFrameForTime(*this, frame, seconds))
        return false;
    // Reached only once the output has a frame for the time, so a seek is reported when there is
    // something to show for it. No lock is held here.
    RunSeekCallbacks();
    if (IsPlaying())
        PushFrameAudio(frame);
    int64_t presented = -1;
    if (!m_Output->PresentFrame(texture, frame, *this, IsRestartPending(), presented))
        return false;
    frameIndex = presented;
    return true;
}

bool VideoClipPlayback::UpdateTextureNoSkip(Texture* texture, int64_t& frameIndex)
{
    if (!IsPrepared() || m_Output == nullptr)
        return false;
    double first = 0.0;
    if (!m_Output->GetFirstReadyFrameTime(first) && !(m_Output->IsReady() && m_Output->GetFirstReadyFrameTime(first)))
        return false;
    // Never asks for a time later than the oldest ready frame: with the clock at 2.0 and that
    // frame at 1.5 it asks for 1.5, so a late presentation does not jump over it.
    return UpdateTextureAtTime(texture, frameIndex, fmin(m_Clock.load(), first));
}

void VideoClipPlayback::CheckEndOfClip()
{
    double now = GetTime();
    if (m_Loop)
    {
        // Time running backwards is how a wrap shows: in a 10 second clip, 9.98 followed by a
        // clock of 10.02 reads 0.02.
        if (now < m_LastPresentedTime)
        {
            if (m_Output->BuffersFrames())
            {
                // The clock restarts: so does the time the next presentation compares with,
                // or the wrap would be seen a second time.
                m_Clock.store(0.0);
                now = 0.0;
            }
            else
                m_RestartPending.store(true, std::memory_order_release);
            if (m_EndCallback != nullptr)
                m_EndCallback(m_EndUserData);
        }
    }
    else if (now >= GetDuration() - DBL_EPSILON && now != m_LastPresentedTime)
    {
        Pause();
        if (m_EndCallback != nullptr)
            m_EndCallback(m_EndUserData);
    }
    m_LastPresentedTime = now;
}

void VideoClipPlayback::RunSeekCallbacks()
{
    // Spares the common case the lock, which a decoder thread may be holding for a whole decoding
    // step.
    if (!m_CallbacksPending.load(std::memory_order_acquire))
        return;
    std::deque<SeekCallback> done;
    {
        // Cleared with the swap: a seek that completes after it sets the flag again and is
        // delivered at the next presentation.
        Mutex::AutoLock lock(m_Lock);
        m_CallbacksPending.store(false, std::memory_order_release);
        done.swap(m_CompletedSeekCallbacks);
    }
    // Run from the local copy after the lock is released, in order of completion, so a slow
    // callback does not hold up decoding. Seeks made without a callback are queued too and skipped
    // here.
    for (const SeekCallback& callback : done)
        if (callback.function != nullptr)
            callback.function(callback.userData);
}

// Called with null from the decoding step and with the chosen frame from presentation; the output
// decides what it hands over in each case, and null or empty samples skip the track.
void VideoClipPlayback::PushFrameAudio(VideoMediaOutputFrame* frame)
{
    const uint16_t tracks = GetAudioTrackCount();
    for (uint16_t track = 0; track < tracks; ++track)
    {
        if (!IsAudioTrackEnabled(track))
            continue;
        // The free room is passed along so that the output knows how much the track's stream can
        // take.
        const uint32_t free = GetAudioTrackFreeFrames(track);
        dynamic_array<float>* samples = m_Output->GetFrameAudio(frame, track, free);
        const uint16_t channels = GetAudioChannelCount(track);
        if (samples == nullptr || samples->empty() || channels == 0)
            continue;
        // The buffer counts values over all channels: 2048 values in 2 channels are 1024 frames,
        // of which 512 are pushed at rate 2. Rates of 1 and below push them all.
        uint32_t frames = (uint32_t)(samples->size() / channels);
        // Faster than 1: the tail of each frame's audio goes rather than being resampled.
        if (m_PlaybackRate > 1.0f)
            frames = (uint32_t)(frames / m_PlaybackRate);
        PushAudioSamples(track, samples->data(), frames);
    }
}
