#include "Runtime/Video/Playback/VideoPlayback.h"

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/VideoAudioChannel.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

namespace
{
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
    for (VideoAudioTrack& entry : m_AudioTracks)
        if (entry.stream != nullptr && entry.stream->m_Orphaned)
        {
            FreeOrphanedVideoChannel(entry.stream);
            entry.stream = nullptr;
        }
}

void VideoPlayback::SetAudioTrackTarget(uint16_t track, bool enabled, AudioSource* target)
{
    // Only grows: entries past track keep their channels.
    if (track >= m_AudioTracks.size())
        m_AudioTracks.resize((size_t)track + 1, VideoAudioTrack());
    m_AudioTracks[track].target = target != nullptr ? target->GetInstanceID() : 0;
    m_AudioTracks[track].enabled = enabled;
    SetupAudioTrack(track);
}

bool VideoPlayback::HasAudioTrackTarget(uint16_t track) const
{
    return track < m_AudioTracks.size() && ResolveVideoAudioTarget(m_AudioTracks[track].target) != nullptr;
}

bool VideoPlayback::IsAudioTrackEnabled(uint16_t track) const
{
    return track < m_AudioTracks.size() && m_AudioTracks[track].enabled;
}

bool VideoPlayback::CreateAudioTrackStream(uint16_t track, uint16_t channels, uint32_t sampleRate)
{
    if (channels == 0 || sampleRate == 0)
        return true;
    VideoAudioTrack& entry = m_AudioTracks[track];
    entry.channelCount = channels;
    if (channels > kVideoAudioMaxChannels || sampleRate > kVideoAudioMaxSampleRate)
        return true;
    if (AudioSource* source = ResolveVideoAudioTarget(entry.target))
        entry.stream = source->CreateVideoChannel(channels, (int)sampleRate);
    return true;
}

bool VideoPlayback::PushAudioSamples(uint16_t track, const float* samples, uint32_t frameCount)
{
    VideoAudioChannel* channel = LiveVideoAudioChannel(m_AudioTracks, track);
    if (channel == nullptr)
        return false;
    if (frameCount == 0)
        return true;
    const uint32_t written = WriteVideoAudioFrames(*channel, samples, frameCount);
    if (written < frameCount)
        WarningString(Format("VideoPlayback audio buffer overflow.  %u sample frames discarded.", frameCount - written).c_str());
    return true;
}

uint32_t VideoPlayback::GetAudioTrackFreeFrames(uint16_t track) const
{
    VideoAudioChannel* channel = LiveVideoAudioChannel(m_AudioTracks, track);
    if (channel == nullptr || m_AudioTracks[track].channelCount == 0)
        return 0;
    const AudioSampleRing& ring = channel->m_Ring;
    return (ring.GetSize() - ring.GetAvailableBytes()) / ((uint32_t)m_AudioTracks[track].channelCount * 4);
}

void VideoPlayback::ReleaseAudioTrackStreams()
{
    for (VideoAudioTrack& entry : m_AudioTracks)
    {
        if (entry.stream == nullptr)
            continue;
        AudioSource* source = ResolveVideoAudioTarget(entry.target);
        if (!entry.stream->m_Orphaned && source != nullptr)
            source->DestroyVideoChannel(entry.stream);
        else
            FreeOrphanedVideoChannel(entry.stream);
        entry.stream = nullptr;
    }
}
