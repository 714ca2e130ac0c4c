// The microphone of the audio settings over the kit's record drivers: device names made
// unique, devices found by name, by the preferred identifier or as the first, recordings into
// "Microphone" clips of the device's sample format, the write position on the kit's clock,
// looping, the refused and failed starts, and what answers without a sound system.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <string.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

namespace microphone_tests
{
using namespace audiotest;

namespace
{
// A callback source's frames: before switchAt frames `value`, from then on `later`.
struct Level
{
    // The value of the frames before switchAt. With the defaults a source makes silence.
    float value = 0.0f;
    float later = 0.0f;
    // The largest 64-bit count by default, so a source given only a value keeps to it and later is
    // not reached in practice.
    uint64_t switchAt = ~0ull;
    // Counts frames across callbacks and is not set back by a new recording, so a Level used for
    // several starts goes on from where it was. A test that relies on switchAt needs a fresh
    // Level.
    uint64_t made = 0;
};

// userdata must point to a Level that is alive for as long as the driver may be pulled. The count
// advances with each frame written, so the switch can fall in the middle of a callback's buffer.
void WriteLevel(float* frames, unsigned int count, void* userdata)
{
    Level& level = *static_cast<Level*>(userdata);
    for (unsigned int i = 0; i < count; ++i, ++level.made)
        frames[i] = level.made < level.switchAt ? level.value : level.later;
}

// Equal tags give equal identifiers and different tags different ones, which lets a test name a
// device by its tag or, with an unused tag, name one that is not there.
soundkit::Guid TaggedGuid(uint8_t tag)
{
    soundkit::Guid guid;
    // Clears the fields that are not set below, so that two identifiers of one tag agree
    // throughout.
    memset(&guid, 0, sizeof(guid));
    guid.data1 = 0x5EC0DE00u + tag;
    guid.data4[7] = tag;
    return guid;
}

// A driver whose source is the level, made at rate Hz (the rate of the clips recorded, so
// that each recorded frame is one source frame).
soundkit::TestRecordDriver LevelDriver(const char* name, Level* level, int rate = 8000, uint8_t tag = 1,
                                       soundkit::Caps caps = soundkit::kCapsOutputFormatPcm16)
{
    soundkit::TestRecordDriver driver = soundkit::DefaultRecordDriver(name, soundkit::kRecordSourceCallback);
    driver.guid = TaggedGuid(tag);
    driver.caps = caps;
    // Wide enough for the valid frequencies recorded here (8000, 32768 and 48000), so a start at
    // one of them is not outside the device's range.
    driver.minFrequency = 4000;
    driver.maxFrequency = 96000;
    driver.sourceRate = rate;
    driver.callback = &WriteLevel;
    driver.userdata = level;
    return driver;
}

// Counts the AudioClip objects that exist now. Taken before and after a start, equal counts show
// that no clip was left behind.
size_t ClipObjectCount()
{
    dynamic_array<Object*> clips(kMemTempAlloc);
    Object::FindObjectsOfType(::TypeOf<AudioClip>(), clips);
    return clips.size();
}

class MicrophoneTest : public AudioManagerTest
{
protected:
    // Open comes after the base set-up and is what gives these tests a sound system; the fixture
    // at the end of the file leaves it out and finds System() null.
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Open();
    }
    // The record drivers belong to the kit, not to the fixture, so they are put back for the tests
    // that follow, and only after the base has torn down.
    void TearDown() override
    {
        AudioManagerTest::TearDown();
        soundkit::Test_RestoreRecordDrivers();
    }

    // An ASSERT in a helper returns from the helper alone: if the kit refuses the drivers the
    // failure is recorded, but the calling test goes on.
    void SetRecordDrivers(const std::vector<soundkit::TestRecordDriver>& drivers)
    {
        ASSERT_EQ(soundkit::Test_SetRecordDrivers(drivers.data(), (int)drivers.size()), soundkit::kOk);
        // The manager lists the devices anew.
        m_Manager->GetRecordDevices();
    }

    // The clip a start answered, destroyed with the fixture.
    AudioClip* Started(int32_t instanceID)
    {
        // An identifier that leads to no object, or to one that is not an AudioClip, gives null
        // here, and only a real clip is handed to m_Components.
        AudioClip* clip = dynamic_cast<AudioClip*>(Object::IDToPointer(instanceID));
        if (clip != nullptr)
            m_Components.push_back(clip);
        return clip;
    }
    AudioClip* Start(int32_t device, bool loop, int32_t lengthSec, int32_t frequency)
    {
        return Started(m_Manager->StartRecording(device, loop, lengthSec, frequency));
    }

    // One float for each of get_samples(), which is enough because the recorded clips have one
    // channel. The read starts at the clip's first frame, not at the write position.
    static std::vector<float> Samples(AudioClip* clip)
    {
        std::vector<float> samples((size_t)clip->get_samples());
        EXPECT_TRUE(clip->GetSamples(samples.data(), (unsigned int)samples.size(), 0));
        return samples;
    }
    // The frames the kit's clock has brought a recording at rate Hz after blocks blocks.
    uint32_t FramesAfter(int blocks, int rate)
    {
        int outputRate = 0;
        EXPECT_EQ(System()->getSoftwareFormat(&outputRate, nullptr, nullptr, nullptr, nullptr, nullptr), soundkit::kOk);
        // Multiplied in 64 bits and divided once over all blocks, so the rounding down does not
        // add up. With blocks of 1024 at 48000 Hz, for example, 5 blocks at 8000 Hz give 853
        // frames, while five times the 170 of one block would give 850.
        return (uint32_t)((uint64_t)blocks * BlockLength() * (uint64_t)rate / (uint64_t)outputRate);
    }
};

// [SECTION] Devices
TEST_F(MicrophoneTest, DevicesOfOneNameAreNumberedInTurn)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> reported;
        std::vector<const char*> listed;
    };
    // A repeated name gets the first number that makes a name not yet listed, and only devices
    // before it count. For N, N, N 1 the second device takes "N 1" though the third reports it,
    // and the third then becomes "N 1 1". For N, N 1, N the last finds "N 1" taken and becomes "N
    // 2".
    const Case cases[] = {
        {"no device", {}, {}},
        {"one", {"N"}, {"N"}},
        {"three of one name", {"N", "N", "N"}, {"N", "N 1", "N 2"}},
        {"a numbered name is taken", {"N", "N 1", "N"}, {"N", "N 1", "N 2"}},
        {"a numbered name numbered again", {"N", "N", "N 1"}, {"N", "N 1", "N 1 1"}},
        {"others between", {"Mic", "Line", "Mic"}, {"Mic", "Line", "Mic 1"}},
    };
    // One level for each driver of the longest row. The drivers keep pointers to the elements, so
    // the vector must not grow after this, and a row of four devices needs a larger one.
    std::vector<Level> levels(3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<soundkit::TestRecordDriver> drivers;
        for (size_t i = 0; i < c.reported.size(); ++i)
            drivers.push_back(LevelDriver(c.reported[i], &levels[i], 8000, (uint8_t)(i + 1)));
        SetRecordDrivers(drivers);
        const std::vector<core::string> listed = m_Manager->GetRecordDevices();
        // Must stop the test on a mismatch, since the loop below indexes both lists by one
        // counter.
        ASSERT_EQ(listed.size(), c.listed.size());
        for (size_t i = 0; i < listed.size(); ++i)
        {
            EXPECT_STREQ(listed[i].c_str(), c.listed[i]);
            // The listed name, number included, must lead back to its own device; with the
            // reported name the second N could not be told from the first.
            EXPECT_EQ(m_Manager->GetRecordDeviceIndex(listed[i]), (int32_t)i) << listed[i].c_str();
        }
        // With no device there is no first one to fall back to, so both the empty and an unknown
        // name give -1 instead of 0.
        if (c.listed.empty())
        {
            EXPECT_EQ(m_Manager->GetRecordDeviceIndex(core::string()), -1);
            EXPECT_EQ(m_Manager->GetRecordDeviceIndex(core::string("N")), -1);
        }
    }
}

TEST_F(MicrophoneTest, ANameOfNoDeviceFindsThePreferredDeviceElseTheFirst)
{
    // Three different levels, so that the recorded samples tell which device was used. Each is a
    // whole number at a scale of 32768 (0.25 is 8192), which allows exact comparison after 16-bit
    // storage.
    Level a{0.125f}, b{0.25f}, c{0.375f};
    SetRecordDrivers({LevelDriver("A", &a, 8000, 1), LevelDriver("B", &b, 8000, 2), LevelDriver("C", &c, 8000, 3)});
    struct Case
    {
        const char* what;
        bool prefer;
        uint8_t preferredTag;
        const char* name;
        int32_t device;
    };
    // A listed name decides first, then the preferred identifier, then index 0. Tag 9 belongs to
    // none of the three devices, so that row ends at the first device as if nothing were
    // preferred.
    const Case cases[] = {
        {"listed", false, 0, "C", 2},
        {"the default, none preferred", false, 0, "", 0},
        {"unknown, none preferred", false, 0, "Headset", 0},
        {"the default, B preferred", true, 2, "", 1},
        {"unknown, B preferred", true, 2, "Headset", 1},
        {"listed wins over the preferred", true, 2, "C", 2},
        {"a preferred device not present", true, 9, "Headset", 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const soundkit::Guid guid = TaggedGuid(k.preferredTag);
        // Set in each row, with null for no preference, so that no row depends on the one before
        // it.
        m_Manager->SetRecordDeviceGUID(k.prefer ? &guid : nullptr);
        EXPECT_EQ(m_Manager->GetRecordDeviceIndex(core::string(k.name)), k.device);
    }

    // The recording comes from the device found.
    const soundkit::Guid preferred = TaggedGuid(2);
    m_Manager->SetRecordDeviceGUID(&preferred);
    AudioClip* clip = Start(m_Manager->GetRecordDeviceIndex(core::string()), false, 1, 8000);
    ASSERT_NE(clip, nullptr);
    Render(4);
    const uint32_t written = m_Manager->GetRecordPosition(1);
    // Without this a position of 0 would let the loop below pass without comparing a sample.
    ASSERT_GT(written, 0u);
    const std::vector<float> samples = Samples(clip);
    for (uint32_t k = 0; k < written; ++k)
        ASSERT_EQ(samples[k], 0.25f) << k;
}

TEST_F(MicrophoneTest, TheCapsOfADeviceAreItsFrequencyRange)
{
    Level level;
    soundkit::TestRecordDriver driver = LevelDriver("Mic", &level);
    driver.minFrequency = 11025;
    driver.maxFrequency = 44100;
    SetRecordDrivers({driver});
    // -1 is no frequency a driver here reports, so it shows whether the call wrote its results.
    int32_t minFrequency = -1, maxFrequency = -1;
    m_Manager->GetRecordDeviceCaps(0, &minFrequency, &maxFrequency);
    EXPECT_EQ(minFrequency, 11025);
    EXPECT_EQ(maxFrequency, 44100);

    LogRecorder log;
    minFrequency = maxFrequency = -1;
    // Only device 0 exists. The failed query is logged with the kit's result, and the minimum
    // keeps the -1 it was given.
    m_Manager->GetRecordDeviceCaps(4, &minFrequency, &maxFrequency);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message,
              std::string("Failed to get record driver caps. result=37 (") + (soundkit::ErrorString)(soundkit::kErrInvalidParam) + ")");
    EXPECT_EQ(minFrequency, -1);
}

// [SECTION] Recording
TEST_F(MicrophoneTest, ARecordingClipIsOneChannelOfTheDevicesFormat)
{
    struct Case
    {
        const char* what;
        soundkit::Caps caps;
        soundkit::SoundFormat format;
        unsigned int bytes;  // of 10 s at 8000 Hz
    };
    // The bytes are 80000 frames times the sample size: 2 bytes for PCM16 give 160000, 3 for PCM24
    // give 240000. When a device offers both PCM8 and PCM16 the latter is taken, and PCM16 also
    // serves a device that names no format.
    const Case cases[] = {
        {"PCM16", soundkit::kCapsOutputFormatPcm16, soundkit::kSoundFormatPcm16, 160000},
        {"PCM8", soundkit::kCapsOutputFormatPcm8, soundkit::kSoundFormatPcm8, 80000},
        {"PCM24", soundkit::kCapsOutputFormatPcm24, soundkit::kSoundFormatPcm24, 240000},
        {"PCM32", soundkit::kCapsOutputFormatPcm32, soundkit::kSoundFormatPcm32, 320000},
        {"float", soundkit::kCapsOutputFormatPcmFloat, soundkit::kSoundFormatPcmFloat, 320000},
        {"PCM8 and PCM16: the first row", soundkit::kCapsOutputFormatPcm8 | soundkit::kCapsOutputFormatPcm16,
         soundkit::kSoundFormatPcm16, 160000},
        {"no format", soundkit::kCapsHardware, soundkit::kSoundFormatPcm16, 160000},
    };
    Level level{0.25f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetRecordDrivers({LevelDriver("Mic", &level, 8000, 1, c.caps)});
        // Forgets the sounds of earlier rows, so that exactly one created sound can be expected
        // below.
        kitfake::Reset();
        // Microphone.Start(null, false, 10, 8000).
        AudioClip* clip = Start(m_Manager->GetRecordDeviceIndex(core::string()), false, 10, 8000);
        ASSERT_NE(clip, nullptr);
        EXPECT_STREQ(clip->GetName(), "Microphone");
        EXPECT_TRUE(clip->IsLegacy());
        EXPECT_EQ(clip->get_samples(), 80000);
        EXPECT_EQ(clip->get_channels(), 1);
        EXPECT_EQ(clip->get_frequency(), 8000);
        EXPECT_FLOAT_EQ(clip->get_length(), 10.0f);
        const std::vector<kitfake::CreatedSound> created = kitfake::CreatedSounds();
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].mode, soundkit::k3D | soundkit::kSoftware | soundkit::kOpenUser);
        EXPECT_EQ(created[0].length, c.bytes);
        EXPECT_EQ(created[0].format, (int)c.format);
        EXPECT_EQ(created[0].channels, 1);
        EXPECT_EQ(created[0].frequency, 8000);
        EXPECT_TRUE(m_Manager->IsRecording(0));
        // Ended within the row, so that the next row does not replace the drivers during a
        // recording.
        EXPECT_TRUE(m_Manager->EndRecording(0));
        EXPECT_FALSE(m_Manager->IsRecording(0));
    }
}

TEST_F(MicrophoneTest, ThePositionFollowsTheKitsClockAndTheRecordingEndsWithItsClip)
{
    Level level{0.25f};
    SetRecordDrivers({LevelDriver("Mic", &level)});
    AudioClip* clip = Start(0, false, 1, 8000);
    ASSERT_NE(clip, nullptr);
    // Starting alone writes nothing; the position moves only once blocks are rendered.
    EXPECT_EQ(m_Manager->GetRecordPosition(0), 0u);
    int rendered = 0;
    for (int blocks : {1, 2, 5})
    {
        SCOPED_TRACE(blocks);
        // The loop's counts are totals since the start, so only the difference is rendered: 1,
        // then 1, then 3 blocks.
        Render(blocks - rendered);
        rendered = blocks;
        const uint32_t position = m_Manager->GetRecordPosition(0);
        EXPECT_EQ(position, FramesAfter(blocks, 8000));
        // What the device made so far, and silence after it.
        const std::vector<float> samples = Samples(clip);
        // The position is the first frame not yet written, so the frame at that index must still
        // be silent.
        for (uint32_t k = 0; k < samples.size(); ++k)
            ASSERT_EQ(samples[k], k < position ? 0.25f : 0.0f) << k;
        EXPECT_TRUE(m_Manager->IsRecording(0));
    }

    // Without loop the recording stops at the clip's end.
    int blocks = rendered;
    // The limit of 1000 blocks keeps a recording that never stops from hanging the test.
    while (m_Manager->IsRecording(0) && blocks < 1000)
    {
        Render(1);
        ++blocks;
    }
    EXPECT_FALSE(m_Manager->IsRecording(0));
    // Together with the next check this pins the stop to one block. With blocks of 1024 at 48000
    // Hz, 46 blocks give 7850 frames and 47 give 8021, so it would stop at the 47th.
    EXPECT_GE(FramesAfter(blocks, 8000), 8000u);
    EXPECT_LT(FramesAfter(blocks - 1, 8000), 8000u) << "it stopped with the block that filled the clip";
    // Held at the clip's length, although the clock has usually passed it within the last block.
    EXPECT_EQ(m_Manager->GetRecordPosition(0), 8000u);
    for (float sample : Samples(clip))
        ASSERT_EQ(sample, 0.25f);
}

TEST_F(MicrophoneTest, ALoopingRecordingWrapsToTheClipsStart)
{
    // The device's first second is 0.25, then 0.5.
    Level level{0.25f, 0.5f, 8000};
    SetRecordDrivers({LevelDriver("Mic", &level)});
    AudioClip* clip = Start(0, true, 1, 8000);
    ASSERT_NE(clip, nullptr);
    int blocks = 0;
    // Goes at least 1000 frames past the wrap, so that both passes leave samples to compare. With
    // blocks of 1024 at 48000 Hz that takes 53 blocks, 9045 frames, and the position is 1045.
    while (FramesAfter(blocks, 8000) < 8000 + 1000)
        ++blocks;
    Render(blocks);
    const uint32_t frames = FramesAfter(blocks, 8000);
    EXPECT_TRUE(m_Manager->IsRecording(0));
    const uint32_t position = m_Manager->GetRecordPosition(0);
    EXPECT_EQ(position, frames - 8000);
    const std::vector<float> samples = Samples(clip);
    // The second pass has overwritten the frames before the position with 0.5; those from it on
    // still hold 0.25 from the first pass.
    for (uint32_t k = 0; k < samples.size(); ++k)
        ASSERT_EQ(samples[k], k < position ? 0.5f : 0.25f) << k;

    EXPECT_TRUE(m_Manager->EndRecording(0));
    EXPECT_FALSE(m_Manager->IsRecording(0));
    Render(2);
    EXPECT_EQ(m_Manager->GetRecordPosition(0), position) << "nothing is written after the end";
}

TEST_F(MicrophoneTest, ARefusedOrFailedStartLeavesNoClip)
{
    Level level{0.25f};
    SetRecordDrivers({LevelDriver("Mic", &level)});
    // One start and end first, so that the kit's tables have grown.
    ASSERT_NE(Start(0, false, 1, 8000), nullptr);
    EXPECT_TRUE(m_Manager->EndRecording(0));
    // Deleted here and taken off the list at once, as the fixture would otherwise destroy the same
    // clip again.
    DeleteObjectInternal(m_Components.back());
    m_Components.pop_back();

    const std::string invalid = std::string(" result=37 (") + (soundkit::ErrorString)(soundkit::kErrInvalidParam) + ")";
    const std::string internal = std::string(" result=33 (") + (soundkit::ErrorString)(soundkit::kErrInternal) + ")";
    struct Case
    {
        const char* what;
        const char* fault;  // the kit call that fails with kErrInternal, or null
        int32_t lengthSec;
        int32_t frequency;
        std::string error;
        // True where the sound layer logs an entry of its own before the manager's, which makes
        // two.
        bool layerReport = false;
    };
    // PCM16 takes 2 bytes a frame. 0x7FFFFFFF / 96000 + 1 is 22370 seconds, or 2147520000 bytes at
    // 48000 Hz, just above the limit of 2147483647; one second less would fit. 65536 seconds at
    // 32768 Hz are 2^32 bytes, which is 0 in 32 bits, so the size has to be computed in a wider
    // type before it is tested.
    const Case cases[] = {
        {"no length", nullptr, 0, 8000, "Length of the recording must be greater than zero (0)"},
        {"a negative length", nullptr, -3, 8000, "Length of the recording must be greater than zero (0)"},
        {"a negative frequency", nullptr, 10, -1, "Frequency must be greater than zero (0)"},
        {"no frequency", nullptr, 10, 0, "Frequency must be greater than zero (0)"},
        {"the length is tested first", nullptr, 0, 0, "Length of the recording must be greater than zero (0)"},
        // 2^31 bytes and more do not fit the kit's length; in 32 bits they would wrap.
        {"more bytes than the kit's length holds", nullptr, 0x7FFFFFFF / 96000 + 1, 48000,
         "Failed to create sound clip for recording." + invalid},
        {"wrapping to a small length in 32 bits", nullptr, 65536, 32768, "Failed to create sound clip for recording." + invalid},
        {"the caps", "System::getRecordDriverCaps", 1, 8000, "Failed to get record driver caps." + internal},
        {"the sound", "System::createSound", 1, 8000, "Failed to create sound clip for recording." + internal, true},
        {"the start", "System::recordStart", 1, 8000, "Starting Microphone failed." + internal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.fault != nullptr)
        {
            ASSERT_EQ(soundkit::Test_InjectFault(c.fault, soundkit::kErrInternal, 1), soundkit::kOk);
        }
        const size_t clips = ClipObjectCount();
        soundkit::MemoryStats before;
        // Taken before the start, to be compared with the kit's memory after it: a start that
        // fails late, such as at recordStart, must also give back the sound it had created.
        soundkit::Memory_GetStats(&before);
        kitfake::Reset();
        LogRecorder log;
        EXPECT_EQ(m_Manager->StartRecording(0, false, c.lengthSec, c.frequency), 0);
        const std::vector<LogRecorder::Entry> entries = log.Entries();
        // A failed open is also reported by the sound layer, first.
        ASSERT_EQ(entries.size(), c.layerReport ? 2u : 1u);
        // The manager's message is the last entry whether or not the sound layer wrote one first.
        EXPECT_EQ(entries.back().message, c.error);
        EXPECT_EQ(ClipObjectCount(), clips);
        soundkit::MemoryStats after;
        soundkit::Memory_GetStats(&after);
        EXPECT_EQ(after.currentBytes, before.currentBytes) << "the kit holds nothing more";
        EXPECT_FALSE(m_Manager->IsRecording(0));
        // Picks the two rows of oversized lengths: they are refused before a sound is created. The
        // row with the createSound fault has the same message but does reach the kit.
        if (c.fault == nullptr && c.error.find("Failed to create") != std::string::npos)
        {
            EXPECT_TRUE(kitfake::CreatedSounds().empty()) << "the kit is not asked";
        }
        // Removes a fault that the start did not use up, so that it cannot fail the next row.
        soundkit::Test_ClearFaults();
    }
}

// [SECTION] Without a sound system
class MicrophoneWithoutSystemTest : public AudioManagerTest
{
};

TEST_F(MicrophoneWithoutSystemTest, EverythingAnswersNothing)
{
    // The rest of the test rests on this: the base set-up alone opens no sound system.
    ASSERT_EQ(System(), nullptr);
    LogRecorder log;
    EXPECT_TRUE(m_Manager->GetRecordDevices().empty());
    EXPECT_EQ(m_Manager->GetRecordDeviceIndex(core::string()), -1);
    const size_t clips = ClipObjectCount();
    EXPECT_EQ(m_Manager->StartRecording(0, false, 10, 8000), 0);
    // With a system a length of 0 logs an error; here the start returns earlier, which the empty
    // log at the end confirms.
    EXPECT_EQ(m_Manager->StartRecording(0, false, 0, 8000), 0) << "not even the length is checked";
    EXPECT_EQ(ClipObjectCount(), clips);
    EXPECT_FALSE(m_Manager->IsRecording(0));
    EXPECT_FALSE(m_Manager->EndRecording(0));
    EXPECT_EQ(m_Manager->GetRecordPosition(0), 0u);
    int32_t minFrequency = -1, maxFrequency = -1;
    m_Manager->GetRecordDeviceCaps(0, &minFrequency, &maxFrequency);
    EXPECT_EQ(minFrequency, -1);
    EXPECT_EQ(maxFrequency, -1);
    // Covers all calls above: without a system they answer quietly and do not report an error.
    EXPECT_TRUE(log.Entries().empty());
}
}  // namespace
}  // namespace microphone_tests
