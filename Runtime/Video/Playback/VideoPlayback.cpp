/*
 * Keeps the table that ties each audio track to a target source and to the channel that source
 * made, and moves samples from a back end into that channel. SetAudioTrackTarget stores a target
 * and calls the SetupAudioTrack hook; CreateAudioTrackStream fills in the channel,
 * PushAudioSamples writes to it, and one of the two release methods takes it out. Making and
 * freeing channels is done outside the table's lock, so a push need not wait for it.
 */
#include "Runtime/Video/Playback/VideoPlayback.h"

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/VideoAudioChannel.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

namespace
{
    // The ID is resolved again on each use rather than a pointer being kept, so callers must
    // expect null even for a track whose target was set.
    AudioSource* ResolveVideoAudioTarget(int32_t instanceID)
    {
        if (instanceID == 0)
            return nullptr;
        return PPtr<AudioSource>::FromInstanceID(instanceID).Get();
    }

    // The track's channel while its source holds it.
    VideoAudioChannel* LiveVideoAudioChannel(const dynamic_array<VideoAudioTrack>& tracks, uint16_t track)
    {
        if (track >= tracks.size())
            return nullptr;
        VideoAudioChannel* channel = tracks[track].stream;
        return channel != nullptr && !channel->m_Orphaned ? channel : nullptr;
    }
}  // namespace

VideoPlayback::VideoPlayback() : m_AudioTracks(kMemVideo)
{
}

VideoPlayback::~VideoPlayback()
{
}

void VideoPlayback::ReleaseDetachedAudioStreams()
{
    // Only this thread changes the table, so it may look without the lock; a channel leaves
    // the table under it, and once out no push can reach it.
    bool orphans = false;
    for (const VideoAudioTrack& entry : m_AudioTracks)
        orphans = orphans || (entry.stream != nullptr && entry.stream->m_Orphaned);
    if (!orphans)
        return;
    dynamic_array<VideoAudioChannel*> detached(kMemVideo);
    {
        Mutex::AutoLock lock(m_AudioTracksLock);
        for (VideoAudioTrack& entry : m_AudioTracks)
            if (entry.stream != nullptr && entry.stream->m_Orphaned)
            {
                detached.push_back(entry.stream);
                entry.stream = nullptr;
            }
    }
    for (VideoAudioChannel* channel : detached)
        FreeOrphanedVideoChannel(channel);
}

void VideoPlayback::SetAudioTrackTarget(uint16_t track, bool enabled, AudioSource* target)
{
    {
        // Only grows: entries past track keep their channels.
        Mutex::AutoLock lock(m_AudioTracksLock);
        if (track >= m_AudioTracks.size())
            m_AudioTracks.resize((size_t)track + 1, VideoAudioTrack());
        m_AudioTracks[track].target = target != nullptr ? target->GetInstanceID() : 0;
        m_AudioTracks[track].enabled = enabled;
    }
    // Called after the lock is released: an override may go on to CreateAudioTrackStream, which
    // takes the same lock.
    SetupAudioTrack(track);
}

bool VideoPlayback::HasAudioTrackTarget(uint16_t track) const
{
    return track < m_AudioTracks.size() && ResolveVideoAudioTarget(m_AudioTracks[track].target) != nullptr;
}

bool VideoPlayback::IsAudioTrackEnabled(uint16_t track) const
{
    Mutex::AutoLock lock(m_AudioTracksLock);
    return track < m_AudioTracks.size() && m_AudioTracks[track].enabled;
}

bool VideoPlayback::CreateAudioTrackStream(uint16_t track, uint16_t channels, uint32_t sampleRate)
{
    if (channels == 0 || sampleRate == 0)
        return true;
    // The channel is made outside the lock: no push waits on the audio side.
    AudioSource* source = nullptr;
    // Beyond the limits, or with no target, source stays null: the entry keeps the channel it had
    // and only its channelCount changes.
    if (channels <= kVideoAudioMaxChannels && sampleRate <= kVideoAudioMaxSampleRate)
        source = ResolveVideoAudioTarget(m_AudioTracks[track].target);
    VideoAudioChannel* stream = source != nullptr ? source->CreateVideoChannel(channels, (int)sampleRate) : nullptr;
    Mutex::AutoLock lock(m_AudioTracksLock);
    VideoAudioTrack& entry = m_AudioTracks[track];
    entry.channelCount = channels;
    if (source != nullptr)
        entry.stream = stream;
    return true;
}

bool VideoPlayback::PushAudioSamples(uint16_t track, const float* samples, uint32_t frameCount)
{
    // Starts at frameCount so that a push of 0 frames neither writes nor warns, yet still tells
    // whether the channel is live.
    uint32_t written = frameCount;
    {
        Mutex::AutoLock lock(m_AudioTracksLock);
        VideoAudioChannel* channel = LiveVideoAudioChannel(m_AudioTracks, track);
        if (channel == nullptr)
            return false;
        if (frameCount != 0)
            written = WriteVideoAudioFrames(*channel, samples, frameCount);
    }
    // Outside the lock's scope, so building and logging the message holds up no other push.
    if (written < frameCount)
        WarningString(Format("VideoPlayback audio buffer overflow.  %u sample frames discarded.", frameCount - written).c_str());
    return true;
}

uint32_t VideoPlayback::GetAudioTrackFreeFrames(uint16_t track) const
{
    Mutex::AutoLock lock(m_AudioTracksLock);
    VideoAudioChannel* channel = LiveVideoAudioChannel(m_AudioTracks, track);
    if (channel == nullptr || m_AudioTracks[track].channelCount == 0)
        return 0;
    const AudioSampleRing& ring = channel->m_Ring;
    // A sample is a 4-byte float: a ring of 4096 bytes with 1024 in use and 2 channels gives 3072
    // / 8 = 384 frames, and a partial frame is rounded away.
    return (ring.GetSize() - ring.GetAvailableBytes()) / ((uint32_t)m_AudioTracks[track].channelCount * 4);
}

void VideoPlayback::ReleaseAudioTrackStreams()
{
    struct Held
    {
        VideoAudioChannel* stream;
        int32_t target;
    };
    // The target is copied with the channel because both are needed after the lock is released.
    // The table keeps its targets and flags, so a track can be given a new channel later.
    dynamic_array<Held> held(kMemVideo);
    {
        Mutex::AutoLock lock(m_AudioTracksLock);
        for (VideoAudioTrack& entry : m_AudioTracks)
            if (entry.stream != nullptr)
            {
                held.push_back({entry.stream, entry.target});
                entry.stream = nullptr;
            }
    }
    for (const Held& h : held)
    {
        AudioSource* source = ResolveVideoAudioTarget(h.target);
        // An orphaned channel no longer belongs to its source, so it is freed here directly, as is
        // one whose source cannot be resolved.
        if (!h.stream->m_Orphaned && source != nullptr)
            source->DestroyVideoChannel(h.stream);
        else
            FreeOrphanedVideoChannel(h.stream);
    }
}
