// The sound kit's openers: the input opened from memory with every suggested type (none,
// our bank, Ogg Vorbis, RIFF WAVE, and raw PCM of a shape the first byte picks), as a
// sample, a coded sample or a stream (the second byte), and a block of each sound (or of
// each sub-sound) played. What opens must describe itself consistently.
#include <string.h>

#include <vector>

#include "Platform/SoundKit/SoundKit.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    // One system serves the whole process, so a sound or channel left over from one input would
    // still be there for the next.
    soundkit::System* s_System = nullptr;

    // Needs an open sound and leaves it unlocked and stopped, so the caller can release it or its
    // parent straight afterwards.
    void Check(soundkit::Sound* sound)
    {
        using namespace soundkit;
        unsigned int frames = 0, pcmBytes = 0;
        int channels = 0, bits = 0;
        SoundFormat format = kSoundFormatNone;
        if (sound->getLength(&frames, kTimeUnitPcm) != kOk || sound->getLength(&pcmBytes, kTimeUnitPcmBytes) != kOk ||
            sound->getFormat(nullptr, &format, &channels, &bits) != kOk)
            fuzz::Fail("sound kit: an opened sound does not describe itself");
        // The product is taken in 64 bits because a 32-bit one could wrap and agree with a wrong
        // byte count. For example, 1000 frames of 16-bit stereo must report 4000 bytes.
        if (channels < 1 || channels > kMaxInputChannels || frames == 0 ||
            (uint64_t)pcmBytes != (uint64_t)frames * (uint64_t)channels * (uint64_t)(bits / 8))
            fuzz::Fail("sound kit: an opened sound's shape does not add up");
        void *p1 = nullptr, *p2 = nullptr;
        unsigned int l1 = 0, l2 = 0;
        // A refused lock is accepted; only one that succeeds has to cover the whole sound in its
        // first part.
        if (sound->lock(0, pcmBytes, &p1, &p2, &l1, &l2) == kOk)
        {
            if (l1 != pcmBytes || l2 != 0)
                fuzz::Fail("sound kit: lock of the whole sound is not one part of its length");
            // Touching the last byte exposes a buffer shorter than the lock claims, and volatile
            // keeps the compiler from dropping the read.
            volatile uint8_t sink = static_cast<uint8_t*>(p1)[l1 - 1];
            (void)sink;
            sound->unlock(p1, p2, l1, l2);
        }
        Channel* channel = nullptr;
        if (s_System->playSound(kChannelFree, sound, false, &channel) == kOk)
        {
            channel->setFrequency(96000.0f);  // reads further than one block's frames
            s_System->renderBlocks(1);
            // Stopped here so that the channel, one of the 16 given to init, does not play on
            // after the sound is released.
            channel->stop();
        }
    }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    using namespace soundkit;
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    if (System_Create(&s_System) != kOk || s_System->setOutput(kOutputTypeNoSoundNRT) != kOk ||
        s_System->setDSPBufferSize(256, 2) != kOk || s_System->init(16, kInitNormal, nullptr) != kOk)
        fuzz::Fail("sound kit: the system did not start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace soundkit;
    fuzz::Input input(data, size);
    const uint8_t shape = input.Byte();
    const uint8_t modeByte = input.Byte();
    // A heap copy of just the remaining bytes, so the sanitizer can catch a read past the end. It
    // outlives every sound opened below.
    std::vector<uint8_t> bytes(input.Rest(), input.Rest() + input.Left());
    if (bytes.empty())
        return 0;
    static const Mode kCodings[] = {kCreateSample, kCreateCompressedSample, kCreateStream};
    // A mode byte of 5 gives 5 % 3 = 2, a stream, and its bit 4 turns looping on.
    const Mode mode = kOpenMemory | kCodings[modeByte % 3] | ((modeByte & 4) != 0 ? kLoopNormal : kLoopOff);
    static const SoundType kTypes[] = {kSoundTypeUnknown, kSoundTypeFsb, kSoundTypeOggVorbis, kSoundTypeWav, kSoundTypeRaw};
    for (SoundType type : kTypes)
    {
        CreateSoundExInfo exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = sizeof(exinfo);
        exinfo.length = (unsigned int)bytes.size();
        exinfo.suggestedsoundtype = type;
        Mode open = mode;
        if (type == kSoundTypeRaw)
        {
            open |= kOpenRaw;
            // Shape 201 gives format 2, two channels and 11000 Hz. The ranges are formats 1 to 5,
            // 1 to 8 channels and 8000 to 11000 Hz.
            exinfo.format = (SoundFormat)(1 + shape % 5);
            exinfo.numchannels = 1 + (shape >> 3) % 8;
            exinfo.defaultfrequency = 8000 + 1000 * (shape >> 6);
        }
        Sound* sound = nullptr;
        // Refusing the bytes is a normal result, so the next type is tried.
        if (s_System->createSound(reinterpret_cast<const char*>(bytes.data()), open, &exinfo, &sound) != kOk)
            continue;
        int subSounds = 0;
        if (sound->getNumSubSounds(&subSounds) != kOk || subSounds < 0 || subSounds > kMaxSubSounds)
            fuzz::Fail("sound kit: a container's sub-sound count is out of range");
        if (subSounds == 0)
            Check(sound);
        // Only the first four are played, which bounds the time a container with many entries can
        // take.
        for (int i = 0; i < subSounds && i < 4; ++i)
        {
            Sound* sub = nullptr;
            if (sound->getSubSound(i, &sub) != kOk)
                fuzz::Fail("sound kit: a listed sub-sound is missing");
            Check(sub);
        }
        if (sound->release() != kOk)
            fuzz::Fail("sound kit: an opened sound did not release");
    }
    fuzz::ReleaseFreedShadow();
    return 0;
}
