// Recording: the process's record-driver table (set by tests or read once from
// SOUNDKIT_RECORD_DRIVERS), each driver's source, and the recorder that writes a source's
// frames into a sound after every mixed block, resampled and quantised to the sound.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    // Used for a driver whose sourceRate is zero or negative, and as the sourceRate of
    // DefaultRecordDriver.
    constexpr int kDefaultSourceRate = 48000;
    constexpr uint32_t kCallbackChunk = 512;

    constinit Mutex s_RecordDriverLock;
    constinit TestRecordDriver s_RecordDrivers[kMaxTestDrivers] = {};
    constinit int s_RecordDriverCount = 0;
    // Separate from the count, because a test may set a table of no drivers, and that must not be
    // taken for one not yet loaded.
    constinit bool s_RecordDriversSet = false;  // by the variable, the default or a test

    // The text is a slice with no terminator of its own, so it is copied before strtod reads it;
    // 31 characters is the limit. All of it must be used, so "440Hz" fails, and infinities and NaN
    // are refused. An empty slice needs its own test, since strtod would stop at its end and give
    // 0.
    bool ParseNumber(const char* text, size_t length, double* value)
    {
        char buffer[32];
        if (length == 0 || length >= sizeof(buffer))
            return false;
        memcpy(buffer, text, length);
        buffer[length] = '\0';
        char* end = nullptr;
        *value = strtod(buffer, &end);
        return end == buffer + length && isfinite(*value);
    }

    int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Takes 32 hex digits without hyphens, in either case. The guid is written only after every
    // digit has been read, so a bad text leaves the caller's value as it was.
    bool ParseGuid(const char* text, size_t length, Guid* guid)
    {
        if (length != 32)
            return false;
        uint8_t bytes[16];
        for (int i = 0; i < 16; ++i)
        {
            const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
            if (high < 0 || low < 0)
                return false;
            bytes[i] = (uint8_t)(high * 16 + low);
        }
        // The digits read in the order they are written: a text starting with "12345678" gives
        // data1 0x12345678 on any host.
        guid->data1 = ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8) | bytes[3];
        guid->data2 = (uint16_t)((bytes[4] << 8) | bytes[5]);
        guid->data3 = (uint16_t)((bytes[6] << 8) | bytes[7]);
        memcpy(guid->data4, bytes + 8, 8);
        return true;
    }

    // source = silence | sine:<Hz>:<level> | sweep:<from>:<to>:<seconds>:<level> | wav:<path>
    bool ParseSource(const char* text, size_t length, TestRecordDriver* d)
    {
        const char* colon = static_cast<const char*>(memchr(text, ':', length));
        const size_t kindLength = colon != nullptr ? (size_t)(colon - text) : length;
        double values[4] = {};
        int count = 0;
        // A WAV path is left whole, as it may contain colons itself. It cannot contain a semicolon
        // or a bar, which split the list and the entry first.
        if (colon != nullptr && !(kindLength == 3 && memcmp(text, "wav", 3) == 0))
        {
            const char* at = colon + 1;
            const char* end = text + length;
            for (;;)
            {
                const char* next = static_cast<const char*>(memchr(at, ':', (size_t)(end - at)));
                const size_t part = next != nullptr ? (size_t)(next - at) : (size_t)(end - at);
                // The count is tested before it is used, so a fifth value cannot run past the
                // array. An empty part, as after a trailing colon, is not a number and fails too.
                if (count == 4 || !ParseNumber(at, part, &values[count++]))
                    return false;  // too many values, or not a number
                if (next == nullptr)
                    break;
                at = next + 1;
            }
        }
        if (kindLength == 7 && memcmp(text, "silence", 7) == 0 && colon == nullptr)
        {
            d->source = kRecordSourceSilence;
            return true;
        }
        // The number of values must match exactly: "sine:440:0.5" has two and passes, "sine:440"
        // fails.
        if (kindLength == 4 && memcmp(text, "sine", 4) == 0 && count == 2)
        {
            d->source = kRecordSourceSine;
            d->frequency = (float)values[0];
            d->level = (float)values[1];
            return true;
        }
        // The length must be positive because SourceSample divides by it to get the slope.
        if (kindLength == 5 && memcmp(text, "sweep", 5) == 0 && count == 4 && values[2] > 0.0)
        {
            d->source = kRecordSourceSweep;
            d->frequency = (float)values[0];
            d->frequencyEnd = (float)values[1];
            d->sweepSeconds = (float)values[2];
            d->level = (float)values[3];
            return true;
        }
        if (kindLength == 3 && memcmp(text, "wav", 3) == 0 && colon != nullptr)
        {
            // Four characters are the kind and its colon. The path must leave room for its
            // terminator, so a longer one is refused, not cut.
            const size_t pathLength = length - 4;
            if (pathLength == 0 || pathLength >= sizeof(d->wavPath))
                return false;
            d->source = kRecordSourceWav;
            memcpy(d->wavPath, colon + 1, pathLength);
            d->wavPath[pathLength] = '\0';
            return true;
        }
        return false;
    }

    // name|source[|guid]
    bool ParseEntry(const char* text, size_t length, int index, TestRecordDriver* d)
    {
        const char* bar = static_cast<const char*>(memchr(text, '|', length));
        if (bar == nullptr || bar == text || (size_t)(bar - text) >= sizeof(d->name))
            return false;
        char name[64];
        memcpy(name, text, (size_t)(bar - text));
        name[bar - text] = '\0';
        *d = DefaultRecordDriver(name, kRecordSourceSilence);
        // Makes the default guid differ between entries; a guid in the text replaces it below. The
        // index counts accepted entries, so a bad one leaves no gap.
        d->guid.data4[7] = (uint8_t)(index + 1);
        const char* source = bar + 1;
        const char* end = text + length;
        const char* second = static_cast<const char*>(memchr(source, '|', (size_t)(end - source)));
        if (!ParseSource(source, second != nullptr ? (size_t)(second - source) : (size_t)(end - source), d))
            return false;
        return second == nullptr || ParseGuid(second + 1, (size_t)(end - second - 1), &d->guid);
    }

    // s_RecordDriverLock held.
    void LoadDefaultDrivers()
    {
        s_RecordDriverCount = 0;
        const char* text = getenv("SOUNDKIT_RECORD_DRIVERS");
        if (text != nullptr && text[0] != '\0')
        {
            const char* at = text;
            while (*at != '\0' && s_RecordDriverCount < kMaxTestDrivers)
            {
                const char* semicolon = strchr(at, ';');
                const size_t length = semicolon != nullptr ? (size_t)(semicolon - at) : strlen(at);
                TestRecordDriver d;
                if (ParseEntry(at, length, s_RecordDriverCount, &d))
                    s_RecordDrivers[s_RecordDriverCount++] = d;
                if (semicolon == nullptr)
                    break;
                at = semicolon + 1;
            }
            if (s_RecordDriverCount > 0)
            {
                s_RecordDriversSet = true;
                return;
            }
        }
        s_RecordDrivers[0] = DefaultRecordDriver("Default Microphone", kRecordSourceSilence);
        s_RecordDriverCount = 1;
        s_RecordDriversSet = true;
    }

    // Call with s_RecordDriverLock held. The environment is read at the first use of the table,
    // not at program start.
    void EnsureDrivers()
    {
        if (!s_RecordDriversSet)
            LoadDefaultDrivers();
    }
}  // namespace

// Hands out a copy, so the caller can go on using it after the lock is released, even if a test
// changes the table. A negative index is refused here, which recordStart relies on.
bool ReadRecordDriver(int index, TestRecordDriver* driver)
{
    Mutex::AutoLock lock(s_RecordDriverLock);
    EnsureDrivers();
    if (index < 0 || index >= s_RecordDriverCount)
        return false;
    *driver = s_RecordDrivers[index];
    return true;
}

int RecordDriverCount()
{
    Mutex::AutoLock lock(s_RecordDriverLock);
    EnsureDrivers();
    return s_RecordDriverCount;
}

// [SECTION] Sources
struct RecordSourceState
{
    RecordSourceKind kind;
    // Frames per second of the source itself; LoadWav replaces it with the rate of the file.
    int rate;
    double frequency, frequencyEnd, sweepSeconds, level;
    float* samples;               // a WAV source's frames, mono
    uint32_t sampleCount;
    RecordSourceCallback callback;
    void* userdata;
    float* chunk;                 // a callback source's frames [chunkBase, chunkBase + chunkCount)
    uint64_t chunkBase;
    uint32_t chunkCount;
    // Fixed point: 2^32 is one source frame. A 24000 Hz source in a 48000 Hz sound steps by half a
    // frame, so frame 3 of the sound lies at 1.5 and mixes source frames 1 and 2 equally.
    uint64_t step;                // 32.32 source frames per frame of the sound
};

namespace
{
    // Sine, sweep and WAV work from the frame index alone and can be read in any order. Only the
    // callback source has state, and it must be read forwards.
    float SourceSample(RecordSourceState& src, uint64_t i)
    {
        switch (src.kind)
        {
            case kRecordSourceSine:
                return (float)(src.level * sin(2.0 * M_PI * src.frequency * (double)i / (double)src.rate));
            case kRecordSourceSweep:
            {
                // The sweep starts over after this many frames. It is zero for a sweep shorter
                // than one frame; the index is then used as it is, to avoid a remainder by zero.
                const uint64_t period = (uint64_t)(src.sweepSeconds * (double)src.rate);
                const double t = (double)(period != 0 ? i % period : i) / (double)src.rate;
                const double slope = (src.frequencyEnd - src.frequency) / src.sweepSeconds;
                // The phase is the integral of a frequency that rises in a straight line. From 440
                // to 880 Hz in 1 s, the slope is 440; at 0.5 s the phase is 220 + 55 = 275 cycles
                // and the pitch is 660 Hz. Using the current frequency times t instead would rise
                // twice as fast.
                return (float)(src.level * sin(2.0 * M_PI * (src.frequency * t + 0.5 * slope * t * t)));
            }
            // A file plays once, even into a looping recording; silence follows its last frame.
            case kRecordSourceWav: return i < src.sampleCount ? src.samples[i] : 0.0f;
            case kRecordSourceCallback:
            {
                // Frames are asked for in order; the chunk keeps the last ones for the interpolation.
                while (i >= src.chunkBase + src.chunkCount)
                {
                    // The last frame moves to the front because RunRecorder reads i and i + 1, and
                    // when the source is slower than the sound it asks for i again after i + 1 has
                    // loaded a new chunk. The first chunk covers frames 0 to 511, the second 511
                    // to 1022.
                    if (src.chunkCount > 1)
                    {
                        src.chunk[0] = src.chunk[src.chunkCount - 1];
                        src.chunkBase += src.chunkCount - 1;
                        src.chunkCount = 1;
                    }
                    // Cleared first, so frames the callback does not write, or a null callback,
                    // give silence and not old data.
                    memset(src.chunk + src.chunkCount, 0, (kCallbackChunk - src.chunkCount) * sizeof(float));
                    // This runs while RunRecorder holds the sound's shortLock, so whatever else
                    // wants that lock waits for the callback.
                    if (src.callback != nullptr)
                        src.callback(src.chunk + src.chunkCount, kCallbackChunk - src.chunkCount, src.userdata);
                    src.chunkCount = kCallbackChunk;
                }
                return i >= src.chunkBase ? src.chunk[i - src.chunkBase] : 0.0f;
            }
            default: return 0.0f;
        }
    }

    // Frees the source with the buffers it owns. The userdata belongs to whoever set the driver
    // and is left alone.
    void FreeSource(RecordSourceState* src)
    {
        if (src == nullptr)
            return;
        KitFree(src->samples, "System::recordStop");
        KitFree(src->chunk, "System::recordStop");
        KitFree(src, "System::recordStop");
    }

    // A WAV file's frames mixed to mono floats at its own rate.
    Result LoadWav(const char* path, RecordSourceState& src)
    {
        ByteSource source;
        Result r = OpenFileSource(source, nullptr, DefaultFileCallbacks(), path, nullptr, 0, 0, 65536, kNotReadyFails);
        if (r != kOk)
            return r;
        SoundLayout* layouts = nullptr;
        int count = 0;
        bool bank = false;
        r = ParseSound(source, kSoundTypeWav, kMaxInputChannels, &layouts, &count, &bank);
        FrameDecoder decoder;
        if (r == kOk)
            r = OpenDecoder(decoder, layouts[0], &source);
        uint8_t* raw = nullptr;
        float* floats = nullptr;
        if (r == kOk)
        {
            const SoundLayout& l = layouts[0];
            const size_t bytes = (size_t)l.frames * l.channels * BytesPerSample(l.pcmFormat);
            raw = static_cast<uint8_t*>(KitAllocate(bytes, kMemoryNormal, "System::recordStart"));
            floats = KitAllocateArray<float>((size_t)l.frames * l.channels, kMemoryNormal, "System::recordStart");
            src.samples = KitAllocateArray<float>(l.frames, kMemoryNormal, "System::recordStart");
            if (raw == nullptr || floats == nullptr || src.samples == nullptr)
                r = kErrMemory;
            else
            {
                Result status;
                // Only the frames that were really decoded count, so a file that breaks off early
                // is played as far as it goes.
                const uint32_t got = DecodeFrames(decoder, raw, l.frames, &status);
                SamplesToFloat(l.pcmFormat, raw, (size_t)got * l.channels, floats);
                for (uint32_t n = 0; n < got; ++n)
                {
                    float sum = 0.0f;
                    for (int c = 0; c < l.channels; ++c)
                        sum += floats[(size_t)n * l.channels + c];
                    // The average, not the sum, so the mix stays in range: 0.8 and 0.4 give 0.6.
                    src.samples[n] = sum / (float)l.channels;
                }
                src.sampleCount = got;
                src.rate = l.rate;
            }
        }
        KitFree(raw, "System::recordStart");
        KitFree(floats, "System::recordStart");
        CloseDecoder(decoder);
        KitFree(layouts, "System::recordStart");
        // The decoder reads from this source, so it is closed before it.
        CloseSource(source);
        return r;
    }

    // Builds all that a recording needs from a copy of the driver's settings, so later changes to
    // the driver table do not reach a running recording. On failure everything is freed and out
    // stays null. The soundRate must not be zero, as the step divides by it.
    Result MakeSource(const TestRecordDriver& d, int soundRate, RecordSourceState** out)
    {
        *out = nullptr;
        void* memory = KitAllocate(sizeof(RecordSourceState), kMemoryNormal, "System::recordStart");
        if (memory == nullptr)
            return kErrMemory;
        RecordSourceState* src = new (memory) RecordSourceState();
        memset(src, 0, sizeof(*src));
        src->kind = d.source;
        src->rate = d.sourceRate > 0 ? d.sourceRate : kDefaultSourceRate;
        src->frequency = d.frequency;
        src->frequencyEnd = d.frequencyEnd;
        // A driver set by a test can have a length of zero, and SourceSample divides by it.
        src->sweepSeconds = d.sweepSeconds > 0.0f ? d.sweepSeconds : 1.0f;
        src->level = d.level;
        src->callback = d.callback;
        src->userdata = d.userdata;
        Result r = kOk;
        if (d.source == kRecordSourceWav)
            r = LoadWav(d.wavPath, *src);
        else if (d.source == kRecordSourceCallback)
        {
            src->chunk = KitAllocateArray<float>(kCallbackChunk, kMemoryNormal, "System::recordStart");
            if (src->chunk == nullptr)
                r = kErrMemory;
        }
        if (r != kOk)
        {
            FreeSource(src);
            return r;
        }
        // Must come after LoadWav, which may have changed the rate. The division is done in 64
        // bits and rounds down, so the step is off by less than 2^-32 of a source frame.
        src->step = ((uint64_t)src->rate << 32) / (uint64_t)soundRate;
        *out = src;
        return kOk;
    }

    // The mixer's interpolation weight (SoundKitMixer.cpp), so both resample alike.
    inline float RecordFraction(uint64_t p) { return (float)(int32_t)((uint32_t)p >> 1) * (1.0f / 2147483648.0f); }

    // Integer formats get the clamped value, as one out of range would wrap to the other sign. An
    // unlisted format leaves the bytes as they are.
    void StoreSample(SoundFormat format, float v, uint8_t* to)
    {
        const float c = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
        switch (format)
        {
            // 8-bit samples are signed here: -1 is stored as the byte 0x81, which is -127.
            case kSoundFormatPcm8: *to = (uint8_t)(int8_t)lrintf(c * 127.0f); break;
            case kSoundFormatPcm16:
            {
                const int16_t s = (int16_t)lrintf(c * 32767.0f);
                memcpy(to, &s, 2);
                break;
            }
            case kSoundFormatPcm24:
            {
                const int32_t s = (int32_t)lrintf(c * 8388607.0f);
                // Three bytes, low one first; the sign is carried by the top bit of the third.
                to[0] = (uint8_t)s;
                to[1] = (uint8_t)(s >> 8);
                to[2] = (uint8_t)(s >> 16);
                break;
            }
            case kSoundFormatPcm32:
            {
                // Done in double, since a float cannot hold 2147483647: it would round up to
                // 2147483648, and full scale would no longer fit in 32 bits.
                const int32_t s = (int32_t)llrint((double)c * 2147483647.0);
                memcpy(to, &s, 4);
                break;
            }
            // Float keeps the value before the clamp, so levels above 1 survive in the sound.
            case kSoundFormatPcmFloat: memcpy(to, &v, 4); break;
            default: break;
        }
    }
}  // namespace

// Works in three steps for each driver: copy the recording under stateLock, write frames under the
// sound's shortLock, then store the progress under stateLock again. The two locks are not held
// together here. The source is used through the copied pointer with neither protecting it, which
// is why recordStart waits for renderLock before it replaces one.
void SystemImpl::RunRecorder()
{
    for (int id = 0; id < kMaxRecordDrivers; ++id)
    {
        Recording copy;
        uint64_t clock;
        SoundRecord* target;
        {
            Mutex::AutoLock lock(stateLock);
            if (!recordings[id].active)
                continue;
            copy = recordings[id];
            clock = dspClock;
            target = SoundAt(copy.soundIndex);
        }
        // Counted from the start of the recording, so rounding does not add up. With a 48000 Hz
        // mixer, a 44100 Hz sound and blocks of 1024, the totals are 940, 1881 and 2822, so the
        // blocks write 940, 941 and 941 frames.
        const uint64_t due = (clock - copy.startClock) * (uint64_t)copy.rate / (uint64_t)sampleRate;
        // A looping recording has no end. Any other stops at the length of the sound, even if the
        // last block would give more.
        uint64_t end = copy.loop ? due : (due < copy.frames ? due : copy.frames);
        SoundRecord& sound = *target;
        bool gone = false;
        uint64_t written = copy.written;
        {
            Mutex::AutoLock shortLock(sound.shortLock);
            // The slot may have been released, or given to another sound, since the recording
            // began. The generation tells them apart, and holding shortLock for the check and the
            // writes keeps one from going stale during the other.
            gone = sound.generation.load(std::memory_order_relaxed) != copy.soundGeneration || sound.data == nullptr;
            if (!gone)
            {
                const int channels = sound.channels;
                const size_t frameBytes = (size_t)channels * sound.bytesPerSample;
                for (; written < end; ++written)
                {
                    const uint64_t p = written * copy.source->step;
                    const uint64_t i = p >> 32;
                    const float a = SourceSample(*copy.source, i);
                    const float b = SourceSample(*copy.source, i + 1);
                    const float v = a + (b - a) * RecordFraction(p);
                    // In a loop written keeps counting past the end, and the remainder finds the
                    // place: frame 50000 of a 48000-frame sound goes to frame 2000.
                    uint8_t* to = sound.data + (size_t)(written % copy.frames) * frameBytes;
                    // The source is mono, so each channel gets the same value.
                    for (int c = 0; c < channels; ++c)
                        StoreSample(sound.format, v, to + (size_t)c * sound.bytesPerSample);
                }
            }
        }
        Mutex::AutoLock lock(stateLock);
        Recording& r = recordings[id];
        // Both locks were released in between: a recording that was stopped or given a new source
        // must not get the old progress.
        if (!r.active || r.source != copy.source)
            continue;
        r.written = written;
        if (gone || (!r.loop && written >= r.frames))
            r.active = false;  // its source stays until the next start or close
    }
}

// Frees the sources without taking a lock, so no block may be running in RunRecorder and none may
// start meanwhile. The entries are reset, so a second call finds nothing left to free.
void SystemImpl::StopRecordings()
{
    for (Recording& r : recordings)
    {
        FreeSource(r.source);
        r = Recording();
    }
}
}  // namespace detail

using namespace detail;

// The clearing does part of the work: it terminates the name, as strncpy gets one byte less than
// the array, and leaves callback, userdata and wavPath empty.
TestRecordDriver DefaultRecordDriver(const char* name, RecordSourceKind source)
{
    TestRecordDriver d;
    memset(&d, 0, sizeof(d));
    if (name != nullptr)
        strncpy(d.name, name, sizeof(d.name) - 1);
    d.guid = kDefaultRecordGuid;
    d.caps = kCapsOutputFormatPcm16;
    d.minFrequency = 8000;
    d.maxFrequency = 48000;
    d.source = source;
    d.sourceRate = kDefaultSourceRate;
    d.frequency = 440.0f;
    d.frequencyEnd = 880.0f;
    d.sweepSeconds = 1.0f;
    d.level = 0.5f;
    return d;
}

// Takes copies, so the caller's array may go away afterwards. A count of 0 is valid and means a
// machine without record drivers. On a bad argument the table stays as it was.
Result Test_SetRecordDrivers(const TestRecordDriver* drivers, int count)
{
    if (count < 0 || count > kMaxTestDrivers || (count > 0 && drivers == nullptr))
        return kErrInvalidParam;
    Mutex::AutoLock lock(s_RecordDriverLock);
    for (int i = 0; i < count; ++i)
    {
        s_RecordDrivers[i] = drivers[i];
        // The last byte is forced to zero because the name and path are read as strings later, and
        // the caller's arrays may be full.
        s_RecordDrivers[i].name[sizeof(drivers[i].name) - 1] = '\0';
        s_RecordDrivers[i].wavPath[sizeof(drivers[i].wavPath) - 1] = '\0';
    }
    s_RecordDriverCount = count;
    s_RecordDriversSet = true;
    return kOk;
}

// Reads the environment again at once, so a value changed since the first load takes effect.
void Test_RestoreRecordDrivers()
{
    Mutex::AutoLock lock(s_RecordDriverLock);
    LoadDefaultDrivers();
}

namespace
{
    SystemImpl* InitialisedRecorder(const System* handle, Result* result)
    {
        HandleLock lock(handle, kHandleSystem);
        SystemImpl* s = lock.System();
        *result = s == nullptr ? kErrInvalidHandle : (!s->initialised ? kErrUninitialized : kOk);
        return *result == kOk ? s : nullptr;
    }
}  // namespace

Result System::getRecordNumDrivers(int* numDrivers)
{
    SOUNDKIT_FAULT_POINT("System::getRecordNumDrivers");
    Result r;
    if (InitialisedRecorder(this, &r) == nullptr)
        return r;
    if (numDrivers == nullptr)
        return kErrInvalidParam;
    *numDrivers = RecordDriverCount();
    return kOk;
}

// Either output may be null. A name too long for the buffer is cut and still terminated: with 8
// bytes, "Default Microphone" gives "Default". Nothing is written when the call fails.
Result System::getRecordDriverInfo(int id, char* name, int nameLength, Guid* guid)
{
    SOUNDKIT_FAULT_POINT("System::getRecordDriverInfo");
    Result r;
    if (InitialisedRecorder(this, &r) == nullptr)
        return r;
    TestRecordDriver d;
    if (!ReadRecordDriver(id, &d) || (name != nullptr && nameLength <= 0))
        return kErrInvalidParam;
    if (name != nullptr)
    {
        size_t length = strlen(d.name);
        if (length > (size_t)nameLength - 1)
            length = (size_t)nameLength - 1;
        memcpy(name, d.name, length);
        name[length] = '\0';
    }
    if (guid != nullptr)
        *guid = d.guid;
    return kOk;
}

Result System::getRecordDriverCaps(int id, Caps* caps, int* minFrequency, int* maxFrequency)
{
    SOUNDKIT_FAULT_POINT("System::getRecordDriverCaps");
    Result r;
    if (InitialisedRecorder(this, &r) == nullptr)
        return r;
    TestRecordDriver d;
    if (!ReadRecordDriver(id, &d))
        return kErrInvalidParam;
    if (caps != nullptr)
        *caps = d.caps;
    if (minFrequency != nullptr)
        *minFrequency = d.minFrequency;
    if (maxFrequency != nullptr)
        *maxFrequency = d.maxFrequency;
    return kOk;
}

// Checks the sound, builds the source without a lock, then checks the sound again and swaps the
// recording in. Loading a WAV file can take long, and holding renderLock for it would stop the
// mixer. A start on a driver that is already recording replaces that recording.
Result System::recordStart(int id, Sound* sound, bool loop)
{
    SOUNDKIT_FAULT_POINT("System::recordStart");
    Result r;
    SystemImpl* s = InitialisedRecorder(this, &r);
    if (s == nullptr)
        return r;
    TestRecordDriver d;
    // There are two limits: the driver must be in the table, and it must have a place in the
    // recordings array.
    if (id >= kMaxRecordDrivers || !ReadRecordDriver(id, &d))
        return kErrInvalidParam;
    int rate;
    {
        HandleLock lock(sound, kHandleSound);
        SoundRecord* record = lock.System() == s ? s->SoundFor(lock.Bits()) : nullptr;
        if (record == nullptr)
            return kErrInvalidHandle;
        if (record->openState != kOpenStateReady)
            return record->openState == kOpenStateLoading ? kErrNotReady : kErrFormat;
        if (record->kind != kSoundKindPcm)
            return kErrUnsupported;  // frames are written into a sample's PCM
        // Taken once: the step and the frame count both use this value, so a later change of the
        // sound's default frequency does not bend a running recording.
        rate = (int)record->defaultFrequency;
    }
    RecordSourceState* source = nullptr;
    r = MakeSource(d, rate, &source);
    if (r != kOk)
        return r;
    RecordSourceState* old;
    {
        // The recorder runs inside blocks: changes wait for the block in flight.
        Mutex::AutoLock render(s->renderLock);
        HandleLock lock(sound, kHandleSound);
        // The handle lock was released while the source was built, so the sound may be gone by
        // now. The new source belongs to no recording yet and has to be freed here.
        SoundRecord* record = lock.System() == s ? s->SoundFor(lock.Bits()) : nullptr;
        if (record == nullptr)
        {
            FreeSource(source);
            return kErrInvalidHandle;
        }
        Recording& rec = s->recordings[id];
        old = rec.source;
        // Resets the count of written frames as well, so writing starts at the first frame of the
        // sound.
        rec = Recording();
        rec.active = true;
        rec.soundIndex = lock.Bits().index;
        rec.soundGeneration = lock.Bits().generation;
        rec.loop = loop;
        // The clock to count from. Holding renderLock keeps a block from being mixed between this
        // line and the rest of the set-up.
        rec.startClock = s->dspClock;
        rec.frames = record->frames;
        rec.rate = rate;
        rec.source = source;
    }
    // Freed after the locks are released; no recording points to it any more, and no block was
    // running when it was taken out.
    FreeSource(old);
    return kOk;
}

// Waiting for renderLock lets the block in flight finish, so this recording writes no more frames
// once the call returns. The source is kept, and so are the counters, so getRecordPosition still
// tells where it stopped. Stopping an idle driver is no error.
Result System::recordStop(int id)
{
    SOUNDKIT_FAULT_POINT("System::recordStop");
    Result r;
    SystemImpl* s = InitialisedRecorder(this, &r);
    if (s == nullptr)
        return r;
    if (id < 0 || id >= kMaxRecordDrivers || id >= RecordDriverCount())
        return kErrInvalidParam;
    Mutex::AutoLock render(s->renderLock);
    Mutex::AutoLock lock(s->stateLock);
    s->recordings[id].active = false;
    return kOk;
}

// The next frame to be written. A loop wraps, so 50000 written frames in a sound of 48000 give
// 2000. A finished single recording gives the full length, which tells it apart from one that has
// just begun.
Result System::getRecordPosition(int id, unsigned int* position)
{
    SOUNDKIT_FAULT_POINT("System::getRecordPosition");
    Result r;
    SystemImpl* s = InitialisedRecorder(this, &r);
    if (s == nullptr)
        return r;
    if (position == nullptr || id < 0 || id >= kMaxRecordDrivers || id >= RecordDriverCount())
        return kErrInvalidParam;
    Mutex::AutoLock lock(s->stateLock);
    const Recording& rec = s->recordings[id];
    // No recording was started on this driver, or the sound had no frames; the test also guards
    // the remainder below.
    if (rec.frames == 0)
        *position = 0;
    else
        *position = (unsigned int)(rec.loop ? rec.written % rec.frames : (rec.written < rec.frames ? rec.written : rec.frames));
    return kOk;
}

// Turns false by itself when a single recording is full or its sound is gone. RunRecorder notices
// that while handling a block, so the answer can lag behind the release of the sound.
Result System::isRecording(int id, bool* recording)
{
    SOUNDKIT_FAULT_POINT("System::isRecording");
    Result r;
    SystemImpl* s = InitialisedRecorder(this, &r);
    if (s == nullptr)
        return r;
    if (recording == nullptr || id < 0 || id >= kMaxRecordDrivers || id >= RecordDriverCount())
        return kErrInvalidParam;
    Mutex::AutoLock lock(s->stateLock);
    *recording = s->recordings[id].active;
    return kOk;
}
}  // namespace soundkit
