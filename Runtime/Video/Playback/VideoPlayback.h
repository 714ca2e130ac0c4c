#pragma once
// VideoPlayback: the abstract back end below the video player. One playback plays one
// source (a clip's resource byte range or a URL). The clip playback decodes WebM/VP8 on the
// engine's decoder threads; a platform playback (Platform/AVFoundationVideoPlayback.h) comes
// from the native factory.
//
// The base keeps the audio track table for every back end: per track the target AudioSource
// (an instance ID), the VideoAudioChannel it created for the track, the channel count and the
// enabled flag. Samples go into the channel's ring (one writer: the playback; one reader: the
// mixer; no lock between them). A ring that is full drops what does not fit and warns;
// nothing waits.
//
// Threads: the table changes on the main thread only; pushes come from the main thread
// (memory output), a decoder thread or the platform's audio tap. Every push and free-space
// query holds the table's lock from its lookup to the end of its copy, and the main thread
// takes a channel out of the table under that lock before it gives it back or frees it, so
// no ring is freed while a thread may still write to it. A channel whose source went first
// (orphaned) is freed by ReleaseDetachedAudioStreams on the main thread.
// Every allocation of the playback layer is in kMemVideo.

#include <stdint.h>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class AudioSource;
class Texture;
class VideoAudioChannel;

// Callbacks across the playback layer: a plain function and a user-data pointer.
typedef void (*VideoErrorCallback)(void* userData, const core::string& message);
typedef void (*VideoPlaybackCallback)(void* userData);

// What GetStatus answers; creation discards a playback that is not kVideoStatusOk.
enum VideoPlaybackStatus
{
    kVideoStatusOk = 0,
    kVideoStatusCannotOpen = 2,         // the media cannot be created or opened
    kVideoStatusMissingMaterial = 8,    // no video decode material: frames cannot be converted
};

// Channel counts and rates the rings are made for; others get no channel (the ring's size
// would come straight from the file).
enum : uint32_t
{
    kVideoAudioMaxChannels = 8,
    kVideoAudioMaxSampleRate = 192000,
};

struct VideoAudioTrack
{
    int32_t target = 0;  // the AudioSource's instance ID; 0: none
    VideoAudioChannel* stream = nullptr;
    uint16_t channelCount = 0;
    bool enabled = false;
};

class VideoPlayback
{
public:
    VideoPlayback();
    virtual ~VideoPlayback();
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool CanPlay() { return true; }
    // Looping: the clock modulo the duration; otherwise at most the duration − DBL_EPSILON.
    virtual double GetTime() = 0;
    virtual void SeekToTime(double seconds, VideoPlaybackCallback completion, void* userData) = 0;
    virtual void SeekToFrame(int64_t frame, VideoPlaybackCallback completion, void* userData) = 0;
    virtual bool CanStep() = 0;
    virtual void StepForward() = 0;
    virtual bool GetLoop() = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual uint32_t GetWidth() = 0;
    virtual uint32_t GetHeight() = 0;
    virtual float GetFrameRate() = 0;
    virtual float GetDuration() = 0;
    virtual uint64_t GetFrameCount() = 0;
    virtual int GetPixelFormat() = 0;
    virtual int GetStatus() = 0;
    virtual bool IsReady() = 0;
    // Presents the frame for GetTime into texture; false when nothing was presented.
    virtual bool UpdateTexture(Texture* texture, int64_t& frameIndex) = 0;
    virtual bool UpdateTextureAtTime(Texture* texture, int64_t& frameIndex, double seconds) = 0;
    virtual bool CanUpdateAtTime() { return true; }
    // The oldest prepared frame whose time has come, never skipping one.
    virtual bool UpdateTextureNoSkip(Texture* texture, int64_t& frameIndex) { return UpdateTexture(texture, frameIndex); }
    virtual float GetPlaybackRate() = 0;
    virtual void SetPlaybackRate(float rate) = 0;
    virtual uint16_t GetAudioTrackCount() = 0;
    virtual core::string GetAudioLanguageCode(uint16_t track) = 0;
    virtual uint16_t GetAudioChannelCount(uint16_t track) = 0;
    virtual bool SupportsDirectAudio() = 0;
    virtual float GetDirectAudioVolume(uint16_t track) = 0;
    virtual void SetDirectAudioVolume(uint16_t track, float volume) = 0;
    virtual bool GetDirectAudioMute(uint16_t track) = 0;
    virtual void SetDirectAudioMute(uint16_t track, bool mute) = 0;
    // Frees every channel whose AudioSource let go of it (orphaned), once no push can still
    // reach it. Every frame, before presenting (main thread).
    virtual void ReleaseDetachedAudioStreams();
    // Whether the playback may be destroyed now; otherwise it only gets DeferDestroy.
    virtual bool IsPrepared() { return true; }
    virtual void DeferDestroy() {}
    virtual void SetupAudioTrack(uint16_t track) { (void)track; }
    // A seek that keeps the clock, asked for by the outputs when presentation fell behind;
    // the clip playback's.
    virtual void ResyncToTime(double seconds) { (void)seconds; }

    // [SECTION] The audio track table
    // Grows the table to track + 1 (new entries empty), stores the target and flag, then
    // SetupAudioTrack.
    void SetAudioTrackTarget(uint16_t track, bool enabled, AudioSource* target);
    bool HasAudioTrackTarget(uint16_t track) const;
    bool IsAudioTrackEnabled(uint16_t track) const;
    // Records channels and asks the target for a channel; nothing for 0 channels or rate, or
    // beyond the ring limits. Always true; the caller keeps track inside the table.
    bool CreateAudioTrackStream(uint16_t track, uint16_t channels, uint32_t sampleRate);
    // Interleaved float frames into the track's ring; false without a live channel, true
    // also when frames were dropped (then "VideoPlayback audio buffer overflow." warns).
    bool PushAudioSamples(uint16_t track, const float* samples, uint32_t frameCount);
    // Whole free frames of the track's ring; 0 without a live channel.
    uint32_t GetAudioTrackFreeFrames(uint16_t track) const;
    // Gives every channel back (to its source, or frees an orphaned one). Back ends call it
    // from their destructors.
    void ReleaseAudioTrackStreams();
    // Any thread: the main thread is the table's only writer, and grows it under the lock
    // (the decode thread asks while it fills a frame).
    uint16_t GetAudioTrackTableSize() const
    {
        Mutex::AutoLock lock(m_AudioTracksLock);
        return (uint16_t)m_AudioTracks.size();
    }
    const VideoAudioTrack& GetAudioTrackEntry(uint16_t track) const { return m_AudioTracks[track]; }

private:
    dynamic_array<VideoAudioTrack> m_AudioTracks;
    // Pushes and queries from other threads against the main thread's changes of the table.
    mutable Mutex m_AudioTracksLock;
};
