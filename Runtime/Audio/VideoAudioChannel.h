#pragma once
// VideoAudioChannel: one audio track of a playing video, heard through an audio source. The
// video side writes the track's interleaved float samples into the record's ring; the
// "Video Audio" unit, played by a kit channel wrapped in a SoundChannel of the source, empties
// it on the mixer thread. The channel takes the source's volume, mute, priority, doppler
// level, distances and 3D update, never its pitch, loop or pause.
//
// Life (main thread): AudioSource::CreateVideoChannel → plays at once → muted while the
// source is inactive → AudioSource::DestroyVideoChannel by the video side. A source that dies
// first releases the unit and channel and marks the record orphaned; the video side then
// frees it with FreeOrphanedVideoChannel, never calling the source.
//
// AudioSampleRing: one producer and one consumer, no lock. Positions are free-running byte
// counters (they wrap at 2^32; available = write - read); each side advances only its own,
// with an atomic add and a full barrier, after its copy, so the other side sees the bytes
// behind it.

#include <stdint.h>

#include <atomic>

#include "Platform/SoundKit/SoundKit.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class AudioSource;

class AudioSampleRing
{
public:
    // The largest power of two below channels × rate × 8 bytes (about a second of floats).
    static uint32_t SizeFor(int channels, int sampleRate);

    explicit AudioSampleRing(uint32_t size);
    ~AudioSampleRing();
    AudioSampleRing(const AudioSampleRing&) = delete;
    AudioSampleRing& operator=(const AudioSampleRing&) = delete;

    // Consumer: up to floats floats in whole frames of frameFloats, continuing at the buffer's
    // start; the floats copied.
    uint32_t Read(float* out, uint32_t floats, uint32_t frameFloats);
    // Producer: the mirror of Read into the free space; the floats that fitted.
    uint32_t Write(const float* in, uint32_t floats, uint32_t frameFloats);

    uint32_t GetSize() const { return m_Size; }
    uint32_t GetAvailableBytes() const { return m_WritePosition.load() - m_ReadPosition.load(); }
    uint32_t GetReadPosition() const { return m_ReadPosition.load(); }
    uint32_t GetWritePosition() const { return m_WritePosition.load(); }
    // Tests start the counters anywhere, the wrap at 2^32 included.
    void SetPositions(uint32_t read, uint32_t write);

private:
    // Whole frames between outside and the ring at position, within room bytes; the
    // position advances after each piece.
    uint32_t Copy(uint8_t* outside, uint32_t floats, uint32_t frameFloats, std::atomic<uint32_t>& position, uint32_t room,
                  bool intoRing);

    uint8_t* m_Data;
    uint32_t m_Size;
    std::atomic<uint32_t> m_ReadPosition;
    std::atomic<uint32_t> m_WritePosition;
};

class VideoAudioChannel
{
public:
    VideoAudioChannel(int channels, int sampleRate);
    ~VideoAudioChannel();

    // The unit and its kit channel, started at once under source's ownership; false (nothing
    // kept) on failure.
    bool CreateDSP(AudioSource& source);
    // Stops the channel and releases the unit.
    void Release();

    static soundkit::Result ReadCallback(soundkit::DSPState* state, float* in, float* out, unsigned int length,
                                         int inChannels, int outChannels);

    ListNode<VideoAudioChannel> m_Node;  // in the source's video channels
    soundkit::DSP* m_DSP;
    SoundChannel m_Channel;
    AudioSampleRing m_Ring;
    int32_t m_Channels;
    int32_t m_SampleRate;
    // The source went first: the video side frees the record. Set on the main thread, read
    // by the video side's pushes on other threads.
    std::atomic<bool> m_Orphaned;
};

// What the video side calls: the frames that did not fit are its to report.
uint32_t WriteVideoAudioFrames(VideoAudioChannel& channel, const float* samples, uint32_t frames);
// The video side's end of an orphaned record.
void FreeOrphanedVideoChannel(VideoAudioChannel* channel);
