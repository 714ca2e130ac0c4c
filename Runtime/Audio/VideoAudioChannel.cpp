/*
 * Carries a video's decoded sound to the mixer through a ring with one writer and one reader.
 * WriteVideoAudioFrames puts frames in on the video side, and ReadCallback takes them out when the
 * mixer asks, filling any shortage with zeros. The two sides share the ring's buffer and its two
 * atomic positions, and each moves only its own position. CreateDSP connects a record to the sound
 * system and Release undoes that; an orphaned record is deleted through FreeOrphanedVideoChannel.
 */
#include "Runtime/Audio/VideoAudioChannel.h"

#include <string.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
const char kVideoAudioChannelFile[] = "Runtime/Audio/VideoAudioChannel";
constexpr uint32_t kBytesPerFloat = 4;
// Loop normal, software, 3D: the unit plays until stopped and is placed like any source.
constexpr soundkit::Mode kVideoChannelMode = soundkit::kLoopNormal | soundkit::kSoftware | soundkit::k3D;
// A change in one of the kit's flag values stops the build here.
static_assert(kVideoChannelMode == 0x52, "the video channel's mode");

uint32_t MinOf(uint32_t a, uint32_t b) { return a < b ? a : b; }
}  // namespace

// [SECTION] AudioSampleRing

uint32_t AudioSampleRing::SizeFor(int channels, int sampleRate)
{
    // Two seconds of four-byte floats, in 64 bits so that the product does not overflow. Six
    // channels at 48000 Hz make 2304000 bytes, which gives a ring of 2097152.
    const uint64_t bytes = (uint64_t)channels * (uint64_t)sampleRate * 8u;
    if (bytes < 2)
        return 1;
    uint32_t size = 1;
    while ((uint64_t)size * 2 <= bytes - 1 && size < 0x80000000u)
        size *= 2;
    return size;
}

// The size has to be a power of two, because Copy finds its place in the buffer with the mask
// m_Size - 1.
AudioSampleRing::AudioSampleRing(uint32_t size)
    : m_Data(static_cast<uint8_t*>(MORVA_MALLOC(kMemAudio, size))), m_Size(size), m_ReadPosition(0), m_WritePosition(0)
{
    memset(m_Data, 0, size);
}

AudioSampleRing::~AudioSampleRing()
{
    MORVA_FREE(kMemAudio, m_Data);
}

// Two separate stores, so neither side may be reading or writing meanwhile.
void AudioSampleRing::SetPositions(uint32_t read, uint32_t write)
{
    m_ReadPosition.store(read);
    m_WritePosition.store(write);
}

// The unsigned difference stays right when the counters pass 2^32. A write that lands after these
// loads can only add data, so the amount is never too high for the one reader.
uint32_t AudioSampleRing::Read(float* out, uint32_t floats, uint32_t frameFloats)
{
    const uint32_t available = m_WritePosition.load() - m_ReadPosition.load();
    return Copy(reinterpret_cast<uint8_t*>(out), floats, frameFloats, m_ReadPosition, available, false);
}

// The const is cast away for the shared Copy, which only reads from the caller's buffer when
// intoRing is true.
uint32_t AudioSampleRing::Write(const float* in, uint32_t floats, uint32_t frameFloats)
{
    const uint32_t space = m_Size - (m_WritePosition.load() - m_ReadPosition.load());
    return Copy(reinterpret_cast<uint8_t*>(const_cast<float*>(in)), floats, frameFloats, m_WritePosition, space, true);
}

// Moves whole frames between the caller's memory and the ring, advances the given position and
// returns the floats copied. The room is measured once by the caller and bounds both pieces
// together.
uint32_t AudioSampleRing::Copy(uint8_t* outside, uint32_t floats, uint32_t frameFloats, std::atomic<uint32_t>& position,
                               uint32_t room, bool intoRing)
{
    const uint32_t frameBytes = frameFloats * kBytesPerFloat;
    if (frameBytes == 0)
        return 0;
    uint32_t requested = floats * kBytesPerFloat;
    uint32_t copied = 0;
    // At most two pieces: to the buffer's end, then from its start.
    for (int piece = 0; piece < 2 && requested > 0; ++piece)
    {
        const uint32_t index = position.load() & (m_Size - 1);
        const uint32_t span = MinOf(MinOf(m_Size - index, room), requested);
        // With six channels a frame is 24 bytes, and 8 bytes are left at the end of a 2097152-byte
        // ring. There the span is 8 and the bytes copied are 0, yet the position moves by 8, so
        // the next piece starts at index 0.
        const uint32_t bytes = span - span % frameBytes;
        if (intoRing)
            memcpy(m_Data + index, outside + copied, bytes);
        else
            memcpy(outside + copied, m_Data + index, bytes);
        copied += bytes;
        requested -= bytes;
        // A frame straddling the end is skipped by both sides alike.
        const uint32_t advance = requested == 0 ? bytes : span;
        // The position moves after the copy: the other thread may use the bytes, or overwrite
        // them, as soon as it sees the new value.
        position.fetch_add(advance);
        room -= advance;
        if (advance == 0)
            break;
    }
    return copied / kBytesPerFloat;
}

// [SECTION] VideoAudioChannel

VideoAudioChannel::VideoAudioChannel(int channels, int sampleRate)
    : m_Node(this), m_DSP(nullptr), m_Ring(AudioSampleRing::SizeFor(channels, sampleRate)), m_Channels(channels),
      m_SampleRate(sampleRate), m_Orphaned(false)
{
}

VideoAudioChannel::~VideoAudioChannel()
{
    Release();
}

bool VideoAudioChannel::CreateDSP(AudioSource& source)
{
    AudioManager* manager = GetAudioManagerIfExists();
    soundkit::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    if (system == nullptr)
        return false;
    soundkit::DSPDescription description;
    memset(&description, 0, sizeof(description));
    strcpy(description.name, "Video Audio");
    description.channels = m_Channels;
    description.read = &VideoAudioChannel::ReadCallback;
    // The mixer hands this pointer back in ReadCallback, so the record has to stay at its address
    // for as long as the DSP lives.
    description.userdata = this;
    soundkit::DSP* dsp = nullptr;
    FMOD_REPORT_IF_FAILED(kVideoAudioChannelFile, system->createDSP(&description, &dsp), "system->createDSP(&dspDesc, &customdsp)");
    if (dsp == nullptr)
        return false;
    soundkit::Channel* channel = nullptr;
    // Started paused, so that no sound is mixed before the mode and the track's rate are set;
    // UpdatePauseState below lets it run.
    FMOD_REPORT_IF_FAILED(kVideoAudioChannelFile, system->playDSP(soundkit::kChannelFree, dsp, true, &channel),
                          "system->playDSP(FMOD_CHANNEL_FREE, customdsp, true, &customchannel)");
    if (channel == nullptr)
    {
        // The members are still unset here, so Release would not find this DSP; it has to be
        // released on the spot.
        FMOD_REPORT_IF_FAILED(kVideoAudioChannelFile, dsp->release(), "customdsp->release()");
        return false;
    }
    FMOD_REPORT_IF_FAILED(kVideoAudioChannelFile, channel->setMode(kVideoChannelMode), "customchannel->setMode(mode)");
    FMOD_REPORT_IF_FAILED(kVideoAudioChannelFile, channel->setFrequency((float)m_SampleRate),
                          "customchannel->setFrequency(sampleRate)");
    m_DSP = dsp;
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    if (!m_Channel.IsNull())
    {
        m_Channel->SetFMODChannel(channel);
        m_Channel->m_AudioSource = &source;
        m_Channel->m_Paused = false;
        m_Channel->UpdatePauseState();
    }
    return true;
}

// Stops the channel before releasing the DSP that it plays. Both members are cleared, so a second
// call, such as the destructor's, does nothing.
void VideoAudioChannel::Release()
{
    if (!m_Channel.IsNull())
    {
        m_Channel->m_AudioSource = nullptr;
        m_Channel->Stop();
        m_Channel = SoundChannel();
    }
    if (m_DSP != nullptr)
    {
        FMOD_REPORT_IF_FAILED(kVideoAudioChannelFile, m_DSP->release(), "dsp->release()");
        m_DSP = nullptr;
    }
}

soundkit::Result VideoAudioChannel::ReadCallback(soundkit::DSPState* state, float*, float* out, unsigned int length, int inChannels,
                                                 int)
{
    void* userData = nullptr;
    FMOD_REPORT_IF_FAILED(kVideoAudioChannelFile, state->instance->getUserData(&userData), "dsp->getUserData((void**)&data)");
    VideoAudioChannel* record = static_cast<VideoAudioChannel*>(userData);
    if (record == nullptr || inChannels <= 0)
        return soundkit::kOk;
    // Counted in floats: 1024 stereo frames want 2048. If the ring holds 976 frames, 1952 are read
    // and the last 96 are set to zero.
    const uint32_t wanted = length * (uint32_t)inChannels;
    const uint32_t read = record->m_Ring.Read(out, wanted, (uint32_t)inChannels);
    // The video side lags: silence, never stale samples.
    memset(out + read, 0, (wanted - read) * sizeof(float));
    return soundkit::kOk;
}

// Returns the frames taken, which is fewer than offered when the ring is full; the caller has to
// offer the rest again. m_Channels must not be 0, as it is the divisor.
uint32_t WriteVideoAudioFrames(VideoAudioChannel& channel, const float* samples, uint32_t frames)
{
    const uint32_t frameFloats = (uint32_t)channel.m_Channels;
    return channel.m_Ring.Write(samples, frames * frameFloats, frameFloats) / frameFloats;
}

// Does nothing for null or for a record that is not orphaned, so a record still tied to its source
// is not deleted here.
void FreeOrphanedVideoChannel(VideoAudioChannel* channel)
{
    if (channel != nullptr && channel->m_Orphaned)
        MORVA_DELETE(channel, kMemVideo);
}
