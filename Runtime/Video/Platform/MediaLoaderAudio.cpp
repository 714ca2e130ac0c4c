// The platform loader's audio routing: the tracks' ends (disabled, tapped, direct) made once
// with the outputs, the four tap callbacks, and the track and direct-audio queries.
#include <thread>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Video/Platform/AVFoundationMediaLoader.h"
#include "Runtime/Video/Platform/AVFoundationVideoPlayback.h"

namespace media_loader_audio
{
    media::AudioTapCallbacks TapCallbacks(PlayerPriv* playerPriv)
    {
        media::AudioTapCallbacks callbacks = {};
        callbacks.clientInfo = playerPriv;
        callbacks.init = &AVFoundationMediaLoader::AudioTapInit;
        callbacks.finalize = &AVFoundationMediaLoader::AudioTapFinalize;
        callbacks.prepare = &AVFoundationMediaLoader::AudioTapPrepare;
        callbacks.process = &AVFoundationMediaLoader::AudioTapProcess;
        return callbacks;
    }

    // Drops the reference each Create returned. The failure paths and the normal end of
    // ConfigureAudioOutput share it, and clearing the list prevents a second release.
    void ReleaseAll(std::vector<media::AudioMixInputParameters*>& parameters)
    {
        for (media::AudioMixInputParameters* p : parameters)
            p->Release();
        parameters.clear();
    }
}  // namespace media_loader_audio

std::vector<media::AssetTrack*> AVFoundationMediaLoader::GetAudioTracks() const
{
    // The player item's asset comes first and m_Asset is the fallback. A track number in this
    // class is an index into the list returned here, so ConfigureAudioOutput and the queries must
    // all use it.
    const media::Asset* asset = m_PlayerItem != nullptr && m_PlayerItem->GetAsset() != nullptr ? m_PlayerItem->GetAsset() : m_Asset;
    return asset != nullptr ? asset->GetTracks(media::kMediaTypeAudio) : std::vector<media::AssetTrack*>();
}

bool AVFoundationMediaLoader::ConfigureAudioOutput()
{
    PlayerPriv* priv = m_PlayerPriv.load();
    const std::vector<media::AssetTrack*> tracks = GetAudioTracks();
    const size_t count = tracks.size();
    // With nothing to route the answer is true; false is kept for a stream or tap that could not
    // be made.
    if (count < 1 || priv == nullptr || m_PlayerItem == nullptr)
        return true;
    VideoPlayback& playback = *priv->m_Playback;
    // One slot per track, so the index is the track number. Disabled and direct tracks keep a null
    // slot, which StopOutput skips.
    m_AudioTaps.resize((size_t)count, nullptr);
    bool direct = false;
    std::vector<media::AudioMixInputParameters*> parameters;
    for (size_t i = 0; i < count; ++i)
    {
        const uint16_t track = (uint16_t)i;
        const bool enabled = playback.IsAudioTrackEnabled(track);
        // The item numbers its tracks separately from the audio list, so the match is by pointer:
        // with video at item track 0, audio track 0 may be item track 1.
        for (size_t t = 0; t < m_PlayerItem->GetTrackCount(); ++t)
        {
            const media::AssetTrack* itemTrack = m_PlayerItem->GetTrackAssetTrack(t);
            if (itemTrack == tracks[i] && itemTrack->GetMediaType() == media::kMediaTypeAudio)
            {
                m_PlayerItem->SetTrackEnabled(t, enabled);
                break;
            }
        }
        // An enabled track with a target is tapped, and one without plays directly. With track 0
        // disabled, 1 targeted and 2 not, only slot 1 gets a tap.
        if (enabled && playback.HasAudioTrackTarget(track))
        {
            const std::vector<media::FormatDescription>& formats = tracks[i]->GetFormatDescriptions();
            const media::AudioFormat format =
                formats.empty() ? media::AudioFormat{0.0, 0} : media::GetRichestDecodableFormat(formats[0]);
            // The stream comes before the tap, so that samples have somewhere to go once the tap
            // starts.
            if (!playback.CreateAudioTrackStream(track, (uint16_t)format.channelsPerFrame, (uint32_t)format.sampleRate))
            {
                media_loader_audio::ReleaseAll(parameters);
                return false;
            }
            media::AudioProcessingTap* tap = nullptr;
            const int32_t status =
                media::AudioProcessingTap::Create(media_loader_audio::TapCallbacks(priv), media::kTapCreationPostEffects, &tap);
            if (status != 0 || tap == nullptr)
            {
                media_loader_audio::ReleaseAll(parameters);
                return false;
            }
            m_AudioTaps[i] = tap;
            // Create has already run AudioTapInit, so the storage exists. The client info is the
            // same for all taps, so the track number is added here, before the mix reaches the
            // item and processing can begin.
            static_cast<AudioTapContext*>(tap->GetStorage())->m_TrackIndex = track;
            media::AudioMixInputParameters* input = media::AudioMixInputParameters::Create(tracks[i]);
            input->SetAudioTapProcessor(tap);
            parameters.push_back(input);
        }
        else if (enabled)
            direct = true;
    }
    // Sized for all tracks, so that the track number indexes it directly. Without a direct track
    // it is not sized here, and on an empty list the setters do nothing and the getters give 0 and
    // false.
    if (direct)
        m_DirectAudioInfos.resize(count, DirectAudioInfo());
    media::AudioMix* mix = media::AudioMix::Create(parameters);
    m_PlayerItem->SetAudioMix(mix);
    mix->Release();
    media_loader_audio::ReleaseAll(parameters);
    return true;
}

// Must not be called from within PushAudioSamples: the wait below would then be for the calling
// thread's own hand-over.
void AVFoundationMediaLoader::StopOutput()
{
    // Cleared first, so that a later ConfigureAudioOutput returns early and makes no tap that
    // would miss the stop flag.
    m_PlayerPriv.store(nullptr);
    // Every tap the loader made, also one whose mix a direct-volume change replaced: a
    // block still on its way to the audio thread may use it.
    for (media::AudioProcessingTap* tap : m_AudioTaps)
    {
        if (tap == nullptr)
            continue;
        AudioTapContext* context = static_cast<AudioTapContext*>(tap->GetStorage());
        context->m_Stopped.store(true);
        // A hand-over that began before the flag was seen ends before the playback goes.
        while (context->m_Handing.load() != 0)
            std::this_thread::yield();
    }
}

core::string AVFoundationMediaLoader::GetAudioLanguageCode(uint16_t track) const
{
    const std::vector<media::AssetTrack*> tracks = GetAudioTracks();
    if (track < tracks.size() && !tracks[track]->GetLanguageCode().empty())
        return core::string(tracks[track]->GetLanguageCode().c_str(), kMemVideo);
    // An unknown track and a track without a language code give the same empty result.
    return core::string(kMemVideo);
}

uint16_t AVFoundationMediaLoader::GetNumAudioChannels(uint16_t track) const
{
    const std::vector<media::AssetTrack*> tracks = GetAudioTracks();
    if (track >= tracks.size() || tracks[track]->GetFormatDescriptions().empty())
        return 0;
    // Same choice of format as in ConfigureAudioOutput, so the number agrees with the channels its
    // stream was made with.
    return (uint16_t)media::GetRichestDecodableFormat(tracks[track]->GetFormatDescriptions()[0]).channelsPerFrame;
}

void AVFoundationMediaLoader::SetDirectAudioVolume(float volume, uint16_t track)
{
    if (track >= m_DirectAudioInfos.size() || volume == m_DirectAudioInfos[track].volume)
        return;
    m_DirectAudioInfos[track].volume = volume;
    // While muted the volume is just remembered: setting 0.5 changes nothing audible until
    // SetDirectAudioMute(false) applies it.
    if (m_DirectAudioInfos[track].mute != 0.0f)
        return;
    ApplyDirectAudio(track, volume);
}

float AVFoundationMediaLoader::GetDirectAudioVolume(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() ? m_DirectAudioInfos[track].volume : 0.0f;
}

void AVFoundationMediaLoader::SetDirectAudioMute(bool mute, uint16_t track)
{
    const float value = mute ? 1.0f : 0.0f;
    if (track >= m_DirectAudioInfos.size() || value == m_DirectAudioInfos[track].mute)
        return;
    m_DirectAudioInfos[track].mute = value;
    // Muting sends volume 0 to the platform but leaves the stored volume alone, so unmuting can
    // restore it.
    ApplyDirectAudio(track, mute ? 0.0f : m_DirectAudioInfos[track].volume);
}

bool AVFoundationMediaLoader::GetDirectAudioMute(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() && m_DirectAudioInfos[track].mute != 0.0f;
}

void AVFoundationMediaLoader::ApplyDirectAudio(uint16_t track, float volume)
{
    const std::vector<media::AssetTrack*> tracks = GetAudioTracks();
    if (track >= tracks.size() || m_PlayerItem == nullptr)
        return;
    media::AudioMixInputParameters* input = media::AudioMixInputParameters::Create(tracks[track]);
    // Time zero makes the volume hold from the start of the item, whatever the present position.
    input->SetVolume(volume, media::kTimeZero);
    media::AudioMix* mix = media::AudioMix::Create({input});
    m_PlayerItem->SetAudioMix(mix);
    mix->Release();
    input->Release();
}

// [SECTION] Tap callbacks (the platform's audio thread, init and finalize where the tap is
// made and let go of)
void AVFoundationMediaLoader::AudioTapInit(media::AudioProcessingTap*, void* clientInfo, void** storageOut)
{
    // The context belongs to the tap: it becomes the tap's storage and lives until
    // AudioTapFinalize deletes it.
    AudioTapContext* context = MORVA_NEW(AudioTapContext, kMemVideo)();
    context->m_PlayerPriv = static_cast<PlayerPriv*>(clientInfo);
    *storageOut = context;
}

void AVFoundationMediaLoader::AudioTapPrepare(media::AudioProcessingTap* tap, int64_t maxFrames, const media::AudioFormat& format)
{
    AudioTapContext* context = static_cast<AudioTapContext*>(tap->GetStorage());
    // A negative frame count becomes 0, as the cast would otherwise make it huge. 4096 frames of 2
    // channels need 8192 floats, reserved here so that AudioTapProcess need not allocate on the
    // audio thread.
    const size_t samples = (size_t)(maxFrames > 0 ? maxFrames : 0) * format.channelsPerFrame;
    context->m_Samples.resize_without_fill(samples);
}

void AVFoundationMediaLoader::AudioTapProcess(media::AudioProcessingTap* tap, int64_t frames, uint32_t, media::AudioBufferList* buffers,
                                              int64_t* framesOut, uint32_t* flagsOut)
{
    AudioTapContext* context = static_cast<AudioTapContext*>(tap->GetStorage());
    if (tap->GetSourceAudio(frames, buffers, flagsOut, framesOut) != 0)
    {
        *framesOut = 0;
        return;
    }
    const uint32_t channels = buffers->numberBuffers;
    // The copy below would run past m_Samples if the block outgrew what was prepared: with room
    // for 8192 floats, 5000 frames of 2 channels need 10000 and take this exit.
    if (frames < 0 || context->m_Samples.size() < (size_t)frames * channels)
        return;  // this block plays through the platform
    float* samples = context->m_Samples.data();
    for (uint32_t c = 0; c < channels; ++c)
    {
        const float* source = static_cast<const float*>(buffers->buffers[c].data);
        // The platform delivers one buffer per channel and the stream takes them interleaved: with
        // 2 channels, frame 3 of channel 1 lands at index 7.
        for (int64_t f = 0; f < frames; ++f)
            samples[(size_t)f * channels + c] = source[f];
        // Emptied, together with the frame count below, so the platform does not also play what
        // the stream receives.
        buffers->buffers[c].dataByteSize = 0;
    }
    *framesOut = 0;
    // The count goes up before the flag is read, while StopOutput sets the flag before reading the
    // count. So either this thread sees the stop or StopOutput sees the hand-over and waits;
    // testing the flag first would open a gap between them.
    context->m_Handing.fetch_add(1);
    if (!context->m_Stopped.load())
        context->m_PlayerPriv->m_Playback->PushAudioSamples(context->m_TrackIndex, samples, (uint32_t)frames);
    context->m_Handing.fetch_sub(1);
}

void AVFoundationMediaLoader::AudioTapFinalize(media::AudioProcessingTap* tap)
{
    AudioTapContext* context = static_cast<AudioTapContext*>(tap->GetStorage());
    // StopOutput reads this context through m_AudioTaps, so the taps listed there must not be
    // finalized before it has run.
    MORVA_DELETE(context, kMemVideo);
}
