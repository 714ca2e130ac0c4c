// The sample queries and the float conversion of a loaded sound's PCM (SoundHandleAPI in
// SoundManager.h). Failures are reported under the sound manager's file, as the rest of the
// sound layer's.
#include <math.h>
#include <string.h>

#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/sound/FMODErrorReport.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/MainThreadCheck.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

// The batched build puts this file beside the sound manager's: its helpers keep their own
// namespace.
namespace sampleaccess
{
    const char kSampleAccessFile[] = "Runtime/Audio/sound/SoundManager";
    // Stands in for the name in the length warnings when the instance has no clip, so the %s there
    // still gets a string.
    const char kUnloadedClipName[] = "[UNLOADED]";

    // An unchecked downcast. It holds only while the SoundHandleAPI object is the base part of a
    // SoundHandle::Instance, which the member functions below rely on when they pass this.
    const SoundHandle::Instance* InstanceOf(const SoundHandleAPI* api) { return static_cast<const SoundHandle::Instance*>(api); }

    // The sound's kit sound when it is loaded; null otherwise.
    soundkit::Sound* LoadedSound(const SoundHandleAPI* api)
    {
        const SoundHandle::Instance* instance = InstanceOf(api);
        // The four queries pass through this test, so a sound in another load state answers them
        // like a missing one. SetData and GetData do not use it; they look at m_Sound alone.
        return instance->m_LoadState == SoundHandle::kLoadStateLoaded ? instance->m_Sound : nullptr;
    }

    const char* ClipName(const SoundHandle::Instance& instance)
    {
        const SampleClip* clip = instance.GetSampleClip();
        return clip != nullptr ? clip->GetName() : kUnloadedClipName;
    }

    // [SECTION] Conversion: the PCM formats floats are read from and written to.
    struct SampleFormat
    {
        soundkit::SoundFormat format;
        // Size of one channel's sample. A frame is this times the channel count, as LockRange
        // computes it.
        unsigned int bytes;
        float scale;     // float = stored × 1 / scale
        int32_t lowest;  // the stored range, for saturation
        int32_t highest;
    };
    // For the integer rows the scale is the magnitude of the lowest value, so 16-bit -32768 reads
    // as exactly -1.0 and 32767 as just under 1.0. The float row's range of 0, 0 is not used,
    // because float samples bypass ToStored.
    const SampleFormat kSampleFormats[] = {
        {soundkit::kSoundFormatPcm8, 1, 128.0f, -128, 127},
        {soundkit::kSoundFormatPcm16, 2, 32768.0f, -32768, 32767},
        {soundkit::kSoundFormatPcm24, 3, 8388608.0f, -8388608, 8388607},
        {soundkit::kSoundFormatPcmFloat, 4, 1.0f, 0, 0},
    };

    // Null for formats whose samples are not stored as plain PCM.
    const SampleFormat* FindSampleFormat(soundkit::SoundFormat format)
    {
        // The result points into the static table, so Access can keep it without owning anything.
        // kSoundFormatNone has no row and gives null like a compressed format.
        for (const SampleFormat& entry : kSampleFormats)
        {
            if (entry.format == format)
                return &entry;
        }
        return nullptr;
    }

    // The pointer needs no alignment, since samples are read bytewise or through memcpy. The
    // 16-bit and float cases take the machine's byte order, while the 24-bit case puts the low
    // byte first. The default branch means float, which holds because the format comes from the
    // table.
    float ReadSample(const uint8_t* p, const SampleFormat& f)
    {
        switch (f.format)
        {
            case soundkit::kSoundFormatPcm8:
                // The cast to int8_t makes the byte signed: 0xC0 becomes -64 and reads as -0.5.
                // Without it the byte would count as 192 and read as 1.5.
                return (float)(int8_t)p[0] / f.scale;
            case soundkit::kSoundFormatPcm16:
            {
                int16_t s;
                memcpy(&s, p, sizeof(s));
                return (float)s / f.scale;
            }
            case soundkit::kSoundFormatPcm24:
            {
                // Sign-extended from the top byte.
                const int32_t s = (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)(int8_t)p[2] << 16));
                // Bytes 00 00 C0 give 0xFFC00000, which is -4194304, and read as -0.5. Every
                // 24-bit integer fits a float exactly, so nothing is lost here.
                return (float)s / f.scale;
            }
            default:
            {
                float s;
                memcpy(&s, p, sizeof(s));
                return s;
            }
        }
    }

    // Truncated toward zero; values that do not fit the width saturate, NaN stores 0.
    int32_t ToStored(float value, const SampleFormat& f)
    {
        const float scaled = value * f.scale;
        // Only NaN differs from itself. It has to be caught here because it fails both range tests
        // below and would reach the integer cast, whose result is then undefined.
        if (!(scaled == scaled))
            return 0;
        // The range tests come before the cast, since converting a float outside the integer's
        // range is undefined. With 16 bits, 1.0 scales to 32768 and stores 32767; infinities end
        // in these two tests as well.
        if (scaled >= (float)f.highest)
            return f.highest;
        if (scaled <= (float)f.lowest)
            return f.lowest;
        // With 8 bits, -0.3 scales to -38.4 and stores -38.
        return (int32_t)scaled;
    }

    // The inverse of ReadSample. The integer scales are powers of two, so an integer sample that
    // is read and written back unchanged keeps its stored value. Float samples are copied as they
    // are, with no saturation and no NaN replacement.
    void WriteSample(uint8_t* p, float value, const SampleFormat& f)
    {
        switch (f.format)
        {
            case soundkit::kSoundFormatPcm8:
                p[0] = (uint8_t)(int8_t)ToStored(value, f);
                break;
            case soundkit::kSoundFormatPcm16:
            {
                const int16_t s = (int16_t)ToStored(value, f);
                memcpy(p, &s, sizeof(s));
                break;
            }
            case soundkit::kSoundFormatPcm24:
            {
                // The unsigned conversion keeps the two's complement bits, and the three low bytes
                // are stored lowest first, matching ReadSample: -4194304 becomes 00 00 C0.
                const uint32_t s = (uint32_t)ToStored(value, f);
                p[0] = (uint8_t)s;
                p[1] = (uint8_t)(s >> 8);
                p[2] = (uint8_t)(s >> 16);
                break;
            }
            default:
                memcpy(p, &value, sizeof(value));
                break;
        }
    }

    // What GetData and SetData have found out before they lock.
    struct Access
    {
        // Points into kSampleFormats; set once PrepareAccess has accepted the sound, and needed by
        // LockRange.
        const SampleFormat* format = nullptr;
        int channels = 0;
        unsigned int count = 0;  // frames, cut to the sound's length
    };

    // Selects the wording of the messages in PrepareAccess; the checks themselves are the same for
    // both values.
    enum class Direction
    {
        kRead,
        kWrite,
    };

    // The refusals and the length cut both directions share; false when refused.
    bool PrepareAccess(const SoundHandle::Instance& instance, Direction direction, unsigned int count, Access& access)
    {
        const int32_t clipID = instance.GetClipInstanceID();
        // Streams are refused first, before the sound is asked for its format or length.
        if ((instance.m_Mode & soundkit::kCreateStream) != 0)
        {
            ErrorStringObject(direction == Direction::kWrite
                                  ? "Cannot set data on streamed samples. If the AudioClip was created via AudioClip.Create and no PCM read "
                                    "callback was provided, the 'stream' argument must be false. For a disk-based AudioClip changing the "
                                    "load type to DecompressOnLoad on the AudioClip will allow modification of the data."
                                  : "Cannot get data from streamed samples. If the AudioClip was created via AudioClip.Create and no PCM "
                                    "read callback was provided, the 'stream' argument must be false. For a disk-based AudioClip changing "
                                    "the load type to DecompressOnLoad on the AudioClip will allow modification of the data.",
                              clipID);
            return false;
        }
        soundkit::SoundFormat format = soundkit::kSoundFormatNone;
        int channels = 0;
        int bits = 0;
        // The result of the call is not tested. If the call fails without writing format, the
        // initial kSoundFormatNone finds no table row and the access is refused just below.
        FMOD_REPORT_IF_FAILED(kSampleAccessFile, instance.m_Sound->getFormat(nullptr, &format, &channels, &bits),
                              "instance->m_Sound->getFormat(NULL, &format, &numChannels, &bitsPerSample)");
        access.format = FindSampleFormat(format);
        if (access.format == nullptr)
        {
            ErrorStringObject(direction == Direction::kWrite
                                  ? "Cannot set data on compressed samples. Changing the load type to DecompressOnLoad on the AudioClip "
                                    "will fix this."
                                  : "Cannot get data on compressed samples. Changing the load type to DecompressOnLoad on the AudioClip "
                                    "will fix this.",
                              clipID);
            return false;
        }
        access.channels = channels;
        unsigned int clipFrames = 0;
        FMOD_REPORT_IF_FAILED(kSampleAccessFile, instance.m_Sound->getLength(&clipFrames, soundkit::kTimeUnitPcm),
                              "instance->m_Sound->getLength(&clipSampleCount, FMOD_TIMEUNIT_PCM)");
        access.count = count;
        // The cut compares the count with the whole sound and knows nothing of the caller's
        // offset. For a sound of 1000 frames and a count of 1200, both directions go on with 1000.
        if (clipFrames < count)
        {
            // The two warnings count different things: writing reports the frames dropped, 200 in
            // that case, while reading reports the frames kept, 1000.
            if (direction == Direction::kWrite)
                WarningStringObject(Format("Data too long to fit the audioclip: %s. %i sample(s) discarded", ClipName(instance),
                                           (int)(count - clipFrames))
                                        .c_str(),
                                    clipID);
            else
                WarningStringObject(
                    Format("Data longer than the AudioClip: %s. %i sample(s) copied", ClipName(instance), (int)clipFrames).c_str(), clipID);
            access.count = clipFrames;
        }
        return true;
    }

    // A lock can come back in two parts, with both lengths in bytes. UnlockRange must return the
    // same four values, so the copying code leaves them unchanged and works through its own
    // pointers.
    struct LockedRange
    {
        void* ptr1 = nullptr;
        void* ptr2 = nullptr;
        unsigned int len1 = 0;
        unsigned int len2 = 0;
    };

    // Turns frames into bytes and locks them. For 16-bit stereo a frame is 4 bytes, so offset 100
    // and count 50 lock 200 bytes from byte 400. True means the range is held and must be given
    // back through UnlockRange; lengthBytes is set even when the lock fails.
    bool LockRange(const SoundHandle::Instance& instance, const Access& access, unsigned int offset, LockedRange& range,
                   unsigned int& lengthBytes)
    {
        const unsigned int frameBytes = (unsigned int)access.channels * access.format->bytes;
        lengthBytes = access.count * frameBytes;
        return FMOD_REPORT_IF_FAILED(kSampleAccessFile,
                                     instance.m_Sound->lock(offset * frameBytes, lengthBytes, &range.ptr1, &range.ptr2, &range.len1,
                                                            &range.len2),
                                     "result = instance->m_Sound->lock(offsetBytes, lengthBytes, &ptr1, &ptr2, &len1, &len2)") ==
               soundkit::kOk;
    }

    // Every path that follows a successful LockRange has to end here. A failed unlock is reported
    // but does not change what SetData or GetData returns.
    void UnlockRange(const SoundHandle::Instance& instance, const LockedRange& range)
    {
        FMOD_REPORT_IF_FAILED(kSampleAccessFile, instance.m_Sound->unlock(range.ptr1, range.ptr2, range.len1, range.len2),
                              "instance->m_Sound->unlock(ptr1, ptr2, len1, len2)");
    }
}  // namespace sampleaccess

// [SECTION] Queries
unsigned int SoundHandleAPI::GetLengthPCM() const
{
    CheckMainThread("unsigned int SoundHandleAPI::GetLengthPCM() const");
    soundkit::Sound* sound = sampleaccess::LoadedSound(this);
    unsigned int length = 0;
    // The null test comes first, so an unloaded sound answers 0 without a report. Only a call that
    // was really made and failed is reported, and it also gives 0. The other queries follow the
    // same pattern.
    if (sound == nullptr || FMOD_REPORT_IF_FAILED(sampleaccess::kSampleAccessFile, sound->getLength(&length, soundkit::kTimeUnitPcm),
                                                  "instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_PCM)") != soundkit::kOk)
        return 0;
    return length;
}

// The length is a whole number of milliseconds turned into a float, exact up to 16777216 ms, about
// 4.6 hours, and rounded beyond that.
float SoundHandleAPI::GetLengthMS() const
{
    CheckMainThread("float SoundHandleAPI::GetLengthMS() const");
    soundkit::Sound* sound = sampleaccess::LoadedSound(this);
    unsigned int length = 0;
    if (sound == nullptr || FMOD_REPORT_IF_FAILED(sampleaccess::kSampleAccessFile, sound->getLength(&length, soundkit::kTimeUnitMs),
                                                  "instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_MS)") != soundkit::kOk)
        return 0.0f;
    return (float)length;
}

int SoundHandleAPI::GetNumChannels() const
{
    CheckMainThread("int SoundHandleAPI::GetNumChannels() const");
    soundkit::Sound* sound = sampleaccess::LoadedSound(this);
    int channels = 0;
    // Only the channel count is asked for; the null arguments skip the other format values.
    if (sound == nullptr || FMOD_REPORT_IF_FAILED(sampleaccess::kSampleAccessFile, sound->getFormat(nullptr, nullptr, &channels, nullptr),
                                                  "instance->m_Sound->getFormat(NULL, NULL, &channels, NULL)") != soundkit::kOk)
        return 0;
    return channels;
}

// The rate comes from the sound's defaults, so it does not describe a particular playing channel.
float SoundHandleAPI::GetFrequency() const
{
    CheckMainThread("float SoundHandleAPI::GetFrequency() const");
    soundkit::Sound* sound = sampleaccess::LoadedSound(this);
    float frequency = 0.0f;
    if (sound == nullptr || FMOD_REPORT_IF_FAILED(sampleaccess::kSampleAccessFile, sound->getDefaults(&frequency, nullptr, nullptr, nullptr),
                                                  "instance->m_Sound->getDefaults(&frequency, NULL, NULL, NULL)") != soundkit::kOk)
        return 0.0f;
    return frequency;
}

// [SECTION] Sample data
bool SoundHandleAPI::SetData(const float* data, unsigned int count, unsigned int offset)
{
    CheckMainThread("bool SoundHandleAPI::SetData(const float *, unsigned int, unsigned int)");
    const SoundHandle::Instance& instance = *sampleaccess::InstanceOf(this);
    // PrepareAccess dereferences m_Sound, so this test must stay ahead of it. Null input fails
    // without a message.
    if (instance.m_Sound == nullptr || data == nullptr)
        return false;
    sampleaccess::Access access;
    if (!sampleaccess::PrepareAccess(instance, sampleaccess::Direction::kWrite, count, access))
        return false;
    sampleaccess::LockedRange range;
    unsigned int lengthBytes = 0;
    if (!sampleaccess::LockRange(instance, access, offset, range, lengthBytes))
        return false;
    // The range may wrap: its second part continues at the sound's start. Neither part takes
    // more values than the caller gave.
    const sampleaccess::SampleFormat& f = *access.format;
    // Count is in frames, but data holds one float per channel and frame, so 10 stereo frames take
    // 20 values.
    const size_t values = (size_t)access.count * (size_t)access.channels;
    // Dividing the byte length by the sample size ignores an incomplete sample at the end. For
    // those 20 values in 16 bits, a first part of 24 bytes takes 12 and a second part of 16 bytes
    // takes the other 8.
    const size_t first = range.len1 / f.bytes < values ? range.len1 / f.bytes : values;
    const size_t rest = values - first;
    const size_t second = range.ptr2 != nullptr ? (range.len2 / f.bytes < rest ? range.len2 / f.bytes : rest) : 0;
    uint8_t* out = static_cast<uint8_t*>(range.ptr1);
    for (size_t i = 0; i < first; ++i)
        sampleaccess::WriteSample(out + i * f.bytes, data[i], f);
    // This may be null; second is then 0 and the loop does not touch it.
    out = static_cast<uint8_t*>(range.ptr2);
    for (size_t i = 0; i < second; ++i)
        sampleaccess::WriteSample(out + i * f.bytes, data[first + i], f);
    sampleaccess::UnlockRange(instance, range);
    // True also covers a write shortened by PrepareAccess, which is announced only by its warning.
    return true;
}

// Uses the same steps as SetData, but the copy loops do not limit themselves to the caller's
// count. The size check after the lock does that for both parts at once.
bool SoundHandleAPI::GetData(float* data, unsigned int count, unsigned int offset) const
{
    CheckMainThread("bool SoundHandleAPI::GetData(float *, unsigned int, unsigned int) const");
    const SoundHandle::Instance& instance = *sampleaccess::InstanceOf(this);
    if (instance.m_Sound == nullptr || data == nullptr)
        return false;
    sampleaccess::Access access;
    if (!sampleaccess::PrepareAccess(instance, sampleaccess::Direction::kRead, count, access))
        return false;
    sampleaccess::LockedRange range;
    unsigned int lengthBytes = 0;
    if (!sampleaccess::LockRange(instance, access, offset, range, lengthBytes))
        return false;
    // Added in 64 bits so that two large 32-bit lengths cannot wrap around and slip under the
    // limit. The second length counts only when there is a second pointer.
    const uint64_t locked = (uint64_t)range.len1 + (range.ptr2 != nullptr ? range.len2 : 0u);
    if (locked > lengthBytes)
    {
        // More than the caller's array holds: nothing is copied.
        WarningStringObject(Format("Array can not hold the number of samples (%d)", (int)(locked - lengthBytes)).c_str(),
                            instance.GetClipInstanceID());
        // This path leaves before the common unlock at the end, so it gives the range back itself.
        sampleaccess::UnlockRange(instance, range);
        return true;
    }
    const sampleaccess::SampleFormat& f = *access.format;
    // No limit is needed here: the locked bytes are at most lengthBytes, so both parts together
    // fit in count times channels floats. If the lock returned less, the remaining floats of data
    // stay as they were.
    const size_t first = range.len1 / f.bytes;
    const uint8_t* in = static_cast<const uint8_t*>(range.ptr1);
    for (size_t i = 0; i < first; ++i)
        data[i] = sampleaccess::ReadSample(in + i * f.bytes, f);
    if (range.ptr2 != nullptr)
    {
        const size_t second = range.len2 / f.bytes;
        in = static_cast<const uint8_t*>(range.ptr2);
        for (size_t i = 0; i < second; ++i)
            data[first + i] = sampleaccess::ReadSample(in + i * f.bytes, f);
    }
    // The locked pointers are used up to this point only; the floats have already been copied out.
    sampleaccess::UnlockRange(instance, range);
    return true;
}
