// A loaded sound's queries and its float sample access: the conversion of each PCM format
// both ways, lengths cut to the sound, ranges that wrap to the start, the refusals of streams
// and coded data, and sounds that are not loaded.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <string.h>

#include "Tools/SoundBankWriter/SoundBankWriter.h"

namespace sound_sample_access_tests
{
using namespace audiotest;

namespace
{
// Fixture for the sample access tests. RawSound builds a loaded sound from literal bytes, while
// Stored and StoredPcm16 read the sound's memory through the kit. A test of SetData can therefore
// check the exact bytes without relying on GetData, and a test of GetData can start from bytes
// that SetData never touched.
class SampleAccessTest : public SoundLayerTest
{
protected:
    // A sample of raw PCM in memory, loaded at once (the kit copies the bytes).
    SoundHandle RawSound(soundkit::SoundFormat format, int channels, const std::vector<uint8_t>& bytes, SampleClip* clip = nullptr,
                         soundkit::Mode extraMode = 0)
    {
        // Raw bytes carry no header, so kOpenRaw makes the kit take the length, channel count,
        // rate and format from this struct. cbsize has to be set as well, since the kit uses it to
        // tell the struct's layout.
        soundkit::CreateSoundExInfo exinfo = {};
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.length = (unsigned int)bytes.size();
        exinfo.numchannels = channels;
        exinfo.defaultfrequency = 22050;
        exinfo.format = format;
        SoundHandle::Instance* instance = nullptr;
        // EXPECT rather than ASSERT: a fatal assertion returns void, which does not compile in a
        // function that returns a handle. A failed creation is recorded here, and the empty handle
        // below then stops the calling test at its IsNull check.
        EXPECT_EQ(CreateSoundInstance(&instance, reinterpret_cast<const char*>(bytes.data()),
                                      soundkit::kOpenMemory | soundkit::kOpenRaw | soundkit::k2D | extraMode, clip, 0, 0, &exinfo),
                  soundkit::kOk);
        if (instance == nullptr)
            return SoundHandle();
        return m_Manager->IntegrateFMODSound(instance, StreamedResource(), 0, -1, SoundHandle::kLoadStateLoadingContainer);
    }

    // Gives the memory image of the values in the machine's own byte order, so a test can write
    // samples as numbers and compare them with what the sound stores.
    template<class T>
    static std::vector<uint8_t> Bytes(const std::vector<T>& values)
    {
        std::vector<uint8_t> bytes(values.size() * sizeof(T));
        memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    }

    // The sound's stored bytes, read through the kit's own lock.
    static std::vector<uint8_t> Stored(const SoundHandle& handle)
    {
        // Goes around the handle to the kit's own sound object. The lock starts at 0 and covers
        // the whole length, so it does not wrap and the first piece holds all the bytes; the
        // second is passed back to unlock unread.
        soundkit::Sound* sound = handle.GetInstance()->m_Sound;
        unsigned int bytes = 0;
        EXPECT_EQ(sound->getLength(&bytes, soundkit::kTimeUnitPcmBytes), soundkit::kOk);
        void* ptr1 = nullptr;
        void* ptr2 = nullptr;
        unsigned int len1 = 0, len2 = 0;
        EXPECT_EQ(sound->lock(0, bytes, &ptr1, &ptr2, &len1, &len2), soundkit::kOk);
        // The copy is made before the unlock, because the locked pointers are valid only until
        // then.
        std::vector<uint8_t> out(static_cast<uint8_t*>(ptr1), static_cast<uint8_t*>(ptr1) + len1);
        EXPECT_EQ(sound->unlock(ptr1, ptr2, len1, len2), soundkit::kOk);
        return out;
    }

    // Stored bytes as 16-bit values; meant for PCM16 sounds, since the sound's format is not
    // checked.
    static std::vector<int16_t> StoredPcm16(const SoundHandle& handle)
    {
        const std::vector<uint8_t> bytes = Stored(handle);
        std::vector<int16_t> values(bytes.size() / 2);
        memcpy(values.data(), bytes.data(), values.size() * 2);
        return values;
    }

    // Packs the low three bytes of a value, lowest byte first. 4194304 is 0x400000 and becomes 00
    // 00 40; -1 becomes FF FF FF. The top byte is dropped, so values have to lie within -8388608
    // to 8388607.
    static std::vector<uint8_t> Pcm24(std::initializer_list<int32_t> values)
    {
        std::vector<uint8_t> bytes;
        for (int32_t v : values)
        {
            bytes.push_back((uint8_t)v);
            bytes.push_back((uint8_t)(v >> 8));
            bytes.push_back((uint8_t)(v >> 16));
        }
        return bytes;
    }
};

// Integer formats are divided by the size of their negative range, 128, 32768 or 8388608, so the
// lowest value reads as exactly -1 and the highest stays just below 1. In PCM8 the byte 0x40 is 64
// and gives 64 / 128 = 0.5, while 0x80 is taken as signed, -128, and gives -1. Float data passes
// through, 1.5 included.
TEST_F(SampleAccessTest, EachFormatReadsAsFloatsByItsScale)
{
    struct Case
    {
        const char* what;
        soundkit::SoundFormat format;
        std::vector<uint8_t> stored;
        std::vector<float> expected;
    };
    // A third has no exact binary form, so comparing it for equality shows that float data is not
    // rescaled on the way.
    const float third = 1.0f / 3.0f;
    std::vector<uint8_t> floats(3 * sizeof(float));
    const float floatValues[] = {1.5f, -third, 0.0f};
    memcpy(floats.data(), floatValues, floats.size());
    const Case cases[] = {
        {"PCM8", soundkit::kSoundFormatPcm8, {0x80, 0x40, 0x7F}, {-1.0f, 0.5f, 127.0f / 128.0f}},
        {"PCM16", soundkit::kSoundFormatPcm16, Bytes(std::vector<int16_t>{-32768, 16384, 1}), {-1.0f, 0.5f, 1.0f / 32768.0f}},
        {"PCM24", soundkit::kSoundFormatPcm24, Pcm24({-8388608, 4194304, -1}), {-1.0f, 0.5f, -1.0f / 8388608.0f}},
        {"float, unclamped", soundkit::kSoundFormatPcmFloat, floats, {1.5f, -third, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundHandle handle = RawSound(c.format, 1, c.stored);
        ASSERT_FALSE(handle.IsNull());
        // 9.0 is not among the expected values, so a slot that GetData left unwritten would fail
        // the comparison.
        std::vector<float> read(3, 9.0f);
        ASSERT_TRUE(handle->GetData(read.data(), 3, 0));
        EXPECT_EQ(read, c.expected);
    }
}

// Writing multiplies by the same scale, drops the fraction toward zero and clamps to the width. In
// PCM8, 0.999 * 128 = 127.87 is stored as 127, and 1.0 would be 128, one too many, so it is held
// at 127 too. In PCM16, -0.00004 * 32768 = -1.31 is stored as -1, where rounding down would give
// -2.
TEST_F(SampleAccessTest, FloatsAreStoredTruncatedAndSaturatedToTheWidth)
{
    struct Case
    {
        const char* what;
        soundkit::SoundFormat format;
        std::vector<float> written;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"PCM8", soundkit::kSoundFormatPcm8, {-0.25f, 0.999f, 1.0f, 1.5f, -1.5f, 0.0039f},
         {0xE0 /* -32 */, 127, 127, 127, 0x80, 0}},
        {"PCM16", soundkit::kSoundFormatPcm16, {0.5f, -0.5f, 1.0f, 1.5f, -1.5f, -0.00004f},
         Bytes(std::vector<int16_t>{16384, -16384, 32767, 32767, -32768, -1})},
        {"PCM24", soundkit::kSoundFormatPcm24, {0.5f, -1.0f, 1.0f, 2.0f, -2.0f, 0.25f},
         Pcm24({4194304, -8388608, 8388607, 8388607, -8388608, 2097152})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The 0x11 filling makes a byte that SetData skipped stand out. The six values make three
        // stereo frames, and SetData below takes its count in frames, hence 3.
        SoundHandle handle = RawSound(c.format, 2, std::vector<uint8_t>(c.expected.size(), 0x11));
        ASSERT_FALSE(handle.IsNull());
        ASSERT_TRUE(handle->SetData(c.written.data(), 3, 0));
        EXPECT_EQ(Stored(handle), c.expected);
    }
    // Floats go in as they are, and come back the same.
    SoundHandle handle = RawSound(soundkit::kSoundFormatPcmFloat, 1, std::vector<uint8_t>(16, 0));
    // 1.5 and -2.0 lie outside the -1 to 1 range and have to come back unclamped.
    const std::vector<float> written = {1.5f, -2.0f, 0.125f, -0.0f};
    ASSERT_TRUE(handle->SetData(written.data(), 4, 0));
    std::vector<float> read(4);
    ASSERT_TRUE(handle->GetData(read.data(), 4, 0));
    EXPECT_EQ(read, written);
    // PCM24 round trips the values it can hold.
    SoundHandle wide = RawSound(soundkit::kSoundFormatPcm24, 1, std::vector<uint8_t>(9, 0));
    // These are whole multiples of 1 / 8388608, so both the 24-bit sample and the float hold them
    // exactly and equality is a fair test.
    const std::vector<float> exact = {-1.0f, 8388607.0f / 8388608.0f, -3.0f / 8388608.0f};
    ASSERT_TRUE(wide->SetData(exact.data(), 3, 0));
    std::vector<float> back(3);
    ASSERT_TRUE(wide->GetData(back.data(), 3, 0));
    EXPECT_EQ(back, exact);
}

// The count is in frames and is limited to the sound's length; the call still succeeds and logs a
// warning tied to the clip. Reading reports the frames copied, writing the frames discarded.
TEST_F(SampleAccessTest, ACountBeyondTheSoundIsCutToItsLengthWithAWarning)
{
    SampleClip* clip = MakeClip();
    clip->SetName("voice");
    // 4 stereo frames: 1, 2, ..., 8.
    SoundHandle handle = RawSound(soundkit::kSoundFormatPcm16, 2, Bytes(std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8}), clip);
    LogRecorder log;
    // Room for all 10 frames asked for, filled with a marker, so the values beyond the 8 that
    // exist can be seen to stay as they were.
    std::vector<float> read(20, 9.0f);
    ASSERT_TRUE(handle->GetData(read.data(), 10, 0));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(read[(size_t)i], (float)(i + 1) / 32768.0f) << i;
    EXPECT_EQ(read[8], 9.0f) << "nothing past the sound's 8 values";
    // Ten frames were asked for and four exist, so the text says 4, counting frames and not the 8
    // single values.
    ASSERT_EQ(log.Count("Data longer than the AudioClip: voice. 4 sample(s) copied"), 1);
    EXPECT_EQ(log.Entries()[0].instanceID, clip->GetInstanceID());
    EXPECT_EQ(log.Entries()[0].mode, kLogModeScriptingWarning);

    log.Clear();
    std::vector<float> written(12);
    // Division by 32768 is exact for these small numbers, so the stored samples come back as the
    // integers 100, 101 and so on.
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = (float)(100 + (int)i) / 32768.0f;
    // Six frames into four: the values 100 to 107 are stored, 108 to 111 are dropped, and the
    // warning counts 6 - 4 = 2 frames.
    ASSERT_TRUE(handle->SetData(written.data(), 6, 0));
    EXPECT_EQ(StoredPcm16(handle), (std::vector<int16_t>{100, 101, 102, 103, 104, 105, 106, 107})) << "the whole sound, no more";
    EXPECT_EQ(log.Count("Data too long to fit the audioclip: voice. 2 sample(s) discarded"), 1);

    // The clip's name once it has gone.
    DestroyClip(clip);
    // The sound outlives its clip, and the warning has to cope with the missing name. Clearing the
    // log first keeps the earlier messages out of the count.
    log.Clear();
    ASSERT_TRUE(handle->GetData(read.data(), 5, 0));
    EXPECT_EQ(log.Count("Data longer than the AudioClip: [UNLOADED]. 4 sample(s) copied"), 1);
}

TEST_F(SampleAccessTest, ARangeFromAnOffsetWrapsToTheStart)
{
    // 4 mono frames 10, 20, 30, 40.
    SoundHandle handle = RawSound(soundkit::kSoundFormatPcm16, 1, Bytes(std::vector<int16_t>{10, 20, 30, 40}));
    const std::vector<float> written = {1000 / 32768.0f, 2000 / 32768.0f, 3000 / 32768.0f};
    LogRecorder log;
    ASSERT_TRUE(handle->SetData(written.data(), 3, 2));
    EXPECT_EQ(StoredPcm16(handle), (std::vector<int16_t>{3000, 20, 1000, 2000})) << "frames 2, 3, then 0; frame 1 kept";
    std::vector<float> read(3);
    // From frame 3 the read takes frames 3, 0 and 1. After the write above these hold 2000, 3000
    // and the untouched 20.
    ASSERT_TRUE(handle->GetData(read.data(), 3, 3));
    EXPECT_EQ(read, (std::vector<float>{2000 / 32768.0f, 3000 / 32768.0f, 20 / 32768.0f}));
    // 2 + 3 passes the end of a four-frame sound, yet nothing is cut: the count alone, 3, is
    // compared with the length.
    EXPECT_TRUE(log.Entries().empty()) << "the offset is not part of the length test";
}

// A refused call returns false, logs one error under the clip's ID and leaves the caller's buffer
// alone. Streams have their own text; PCM32 gets the text for compressed data although it is raw
// PCM, as it is not among the formats that can be converted.
TEST_F(SampleAccessTest, StreamsAndCodedDataAreRefusedWithTheirOwnTexts)
{
    const std::string streamGet =
        "Cannot get data from streamed samples. If the AudioClip was created via AudioClip.Create and no PCM read callback was "
        "provided, the 'stream' argument must be false. For a disk-based AudioClip changing the load type to DecompressOnLoad on "
        "the AudioClip will allow modification of the data.";
    const std::string streamSet =
        "Cannot set data on streamed samples. If the AudioClip was created via AudioClip.Create and no PCM read callback was "
        "provided, the 'stream' argument must be false. For a disk-based AudioClip changing the load type to DecompressOnLoad on "
        "the AudioClip will allow modification of the data.";
    const std::string codedGet = "Cannot get data on compressed samples. Changing the load type to DecompressOnLoad on the AudioClip will fix this.";
    const std::string codedSet = "Cannot set data on compressed samples. Changing the load type to DecompressOnLoad on the AudioClip will fix this.";

    SampleClip* clip = MakeClip();
    const std::vector<uint8_t> pcm = Bytes(std::vector<int16_t>(64, 5));
    const std::vector<int16_t> ramp = Ramp(256);
    const std::vector<uint8_t> bank = soundbank::WriteBank({soundbank::AdpcmEntry(ramp.data(), 256, 1, 22050)});
    // The texts are held by reference and the makers capture pcm, bank and clip by reference, so
    // those locals have to be declared before the table and outlive it.
    struct Case
    {
        const char* what;
        std::function<SoundHandle()> make;
        const std::string& get;
        const std::string& set;
    };
    const Case cases[] = {
        {"a stream", [&] { return RawSound(soundkit::kSoundFormatPcm16, 1, pcm, clip, soundkit::kCreateStream); }, streamGet, streamSet},
        {"PCM32", [&] { return RawSound(soundkit::kSoundFormatPcm32, 1, pcm, clip); }, codedGet, codedSet},
        {"coded data kept in memory",
         [&] {
             // Only the size and length are filled in: this data is not opened raw, so the kit
             // finds the format in the bank itself.
             soundkit::CreateSoundExInfo exinfo = {};
             exinfo.cbsize = (int)sizeof(exinfo);
             exinfo.length = (unsigned int)bank.size();
             SoundHandle::Instance* instance = nullptr;
             EXPECT_EQ(CreateSoundInstance(&instance, reinterpret_cast<const char*>(bank.data()),
                                           soundkit::kOpenMemory | soundkit::kCreateCompressedSample, clip, 0, 0, &exinfo),
                       soundkit::kOk);
             return m_Manager->IntegrateFMODSound(instance, StreamedResource(), 0, 0, SoundHandle::kLoadStateLoadingContainer);
         },
         codedGet, codedSet},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundHandle handle = c.make();
        ASSERT_FALSE(handle.IsNull());
        // Makes sure that the refusals below come from the kind of sound and not from one still
        // loading.
        ASSERT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoaded);
        LogRecorder log;
        std::vector<float> data(8, 0.25f);
        EXPECT_FALSE(handle->GetData(data.data(), 4, 0));
        EXPECT_FALSE(handle->SetData(data.data(), 4, 0));
        const std::vector<LogRecorder::Entry> entries = log.Entries();
        // Exactly two entries, in the order of the calls: GetData's error first, then SetData's.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].message, c.get);
        EXPECT_EQ(entries[1].message, c.set);
        EXPECT_EQ(entries[0].mode, kLogModeError);
        EXPECT_EQ(entries[1].instanceID, clip->GetInstanceID());
        EXPECT_EQ(data[0], 0.25f);
    }
}

// A sound that is opening or has failed answers 0 to the queries and false to GetData. The loaded
// one is 2205 / 22050 s long, which is 100 ms; its buffer takes four bytes a frame, two channels
// of 16 bits.
TEST_F(SampleAccessTest, TheQueriesAnswerALoadedSoundOnly)
{
    // 2205 stereo frames at 22050 Hz: 100 ms.
    SoundHandle loaded = RawSound(soundkit::kSoundFormatPcm16, 2, std::vector<uint8_t>(2205 * 4, 0));
    EXPECT_EQ(loaded->GetLengthPCM(), 2205u);
    EXPECT_EQ(loaded->GetLengthMS(), 100.0f);
    EXPECT_EQ(loaded->GetNumChannels(), 2);
    EXPECT_EQ(loaded->GetFrequency(), 22050.0f);

    struct Case
    {
        const char* what;
        soundkit::OpenState finish;  // kOpenStateLoading: left opening
    };
    for (const Case& c : {Case{"opening", soundkit::kOpenStateLoading}, Case{"failed", soundkit::kOpenStateError}})
    {
        SCOPED_TRACE(c.what);
        SoundHandle handle = HeldSound(480);
        if (c.finish != soundkit::kOpenStateLoading)
        {
            FinishOpen(handle, c.finish);
            // The kit's failure reaches the instance's load state through this update. The opening
            // case skips it and stays as HeldSound left it.
            handle.GetInstance()->UpdateLoadState();
        }
        ASSERT_NE(handle->GetLoadState(), SoundHandle::kLoadStateLoaded);
        EXPECT_EQ(handle->GetLengthPCM(), 0u);
        EXPECT_EQ(handle->GetLengthMS(), 0.0f);
        EXPECT_EQ(handle->GetNumChannels(), 0);
        EXPECT_EQ(handle->GetFrequency(), 0.0f);
        float data[4] = {};
        EXPECT_FALSE(handle->GetData(data, 4, 0)) << "no playable sound yet";
        // Completes the open that was held back, so the round does not end with a sound still
        // opening.
        if (c.finish == soundkit::kOpenStateLoading)
            FinishOpen(handle, soundkit::kOpenStateReady);
    }

    // A failing kit call answers 0 after its report.
    LogRecorder log;
    // From here the sound is loaded and the kit call itself fails, which is a different way to the
    // answer 0: this one is logged.
    ASSERT_EQ(soundkit::Test_InjectFault("Sound::getDefaults", soundkit::kErrInternal, 1), soundkit::kOk);
    EXPECT_EQ(loaded->GetFrequency(), 0.0f);
    ASSERT_EQ(log.Entries().size(), 1u);
    // The report carries the source file and the text of the failing call; the line number after
    // the bracket is left out of the check.
    EXPECT_NE(log.Entries()[0].message.find("Runtime/Audio/sound/SoundManager("), std::string::npos);
    EXPECT_NE(log.Entries()[0].message.find("instance->m_Sound->getDefaults(&frequency, NULL, NULL, NULL)"), std::string::npos);
}

// Fails one kit call at a time on a loaded sound. GetData has to return false and name that call
// in the log, and the sound has to remain usable afterwards.
TEST_F(SampleAccessTest, FailedKitCallsEndOrLimitTheAccess)
{
    SoundHandle handle = RawSound(soundkit::kSoundFormatPcm16, 1, Bytes(std::vector<int16_t>{1, 2, 3, 4}));
    std::vector<float> data(4, 0.5f);
    struct Case
    {
        const char* call;
        bool result;  // what GetData answers
        const char* report;
    };
    const Case cases[] = {
        {"Sound::lock", false, "result = instance->m_Sound->lock(offsetBytes, lengthBytes, &ptr1, &ptr2, &len1, &len2)"},
        // No format is refused as compressed.
        {"Sound::getFormat", false, "instance->m_Sound->getFormat(NULL, &format, &numChannels, &bitsPerSample)"},
        // No length cuts the count to 0, which the lock refuses.
        {"Sound::getLength", false, "instance->m_Sound->getLength(&clipSampleCount, FMOD_TIMEUNIT_PCM)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(soundkit::Test_InjectFault(c.call, soundkit::kErrInternal, 1), soundkit::kOk);
        LogRecorder log;
        EXPECT_EQ(handle->GetData(data.data(), 4, 0), c.result);
        bool reported = false;
        // Searches all entries, since a failed call can be followed by a second message, such as
        // the refusal as compressed data when the format is unknown.
        for (const LogRecorder::Entry& entry : log.Entries())
            reported = reported || entry.message.find(c.report) != std::string::npos;
        EXPECT_TRUE(reported);
        // Clears the fault so that it cannot reach the next case or the final read.
        soundkit::Test_ClearFaults();
    }
    // The same sound reads in full once the faults are gone: the last sample, 4, comes back as 4 /
    // 32768.
    ASSERT_TRUE(handle->GetData(data.data(), 4, 0));
    EXPECT_EQ(data[3], 4.0f / 32768.0f);
}
}  // namespace
}  // namespace sound_sample_access_tests
