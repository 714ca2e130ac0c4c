// Asset clips: the serialized form, the open mode from the clip's fields, opening on the
// loading thread, channels with start times, the getters, sample access, the modified-clip
// list and disabled audio.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <math.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Core/Threads/Thread.h"

namespace audio_clip_tests
{
using namespace audiotest;

namespace
{
// SetUp stores the ramp under this path and MakeAudioClip puts it in m_Source. The two have to
// match, or opening a clip would find no file.
const char kClipPath[] = "Sounds/clips.resource";
// Ramp values fit 16 bits up to 4095 frames.
constexpr unsigned int kClipFrames = 2400;  // 0.05 s at kRate

// Clips made here are held by raw pointer in m_Components. A test that deletes a clip itself takes
// it out of that list first, so that no dangling pointer stays behind.
class AudioClipTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because Open and the fake file work on what it sets up. The
        // file has to be there before a test opens a clip.
        AudioManagerTest::SetUp();
        Open();
        kitfake::AddFile(kClipPath, Ramp(kClipFrames));
    }

    // An asset clip over the ramp file: decoded on load, preloaded, mono at kRate.
    AudioClip* MakeAudioClip()
    {
        // Sets fields and opens nothing: m_Sound stays null until a test wakes, loads or plays the
        // clip. The load type, the preload flag and the background flag keep their constructed
        // values, so tests that depend on others set them.
        AudioClip* clip = CreateTestObject<AudioClip>();
        m_Components.push_back(clip);
        clip->SetName("effect");
        clip->m_Resource.m_Source = kClipPath;
        // In bytes, not frames: 2400 frames of 16-bit mono are 4800 bytes.
        clip->m_Resource.m_Size = kClipFrames * sizeof(int16_t);
        clip->m_Frequency = kRate;
        clip->m_Channels = 1;
        clip->m_BitsPerSample = 16;
        // Both operands are cast before the division, since dividing the integers would give 0 for
        // a clip shorter than a second.
        clip->m_Length = (float)kClipFrames / (float)kRate;
        return clip;
    }

    // Counts sounds the kit has created, not clips that hold one. Tests with several clips compare
    // it with an earlier count instead of expecting a fixed number.
    static size_t CreatedCount() { return kitfake::CreatedSounds().size(); }
    static kitfake::CreatedSound LastCreated()
    {
        // One copy of the list serves both the check and the result. ASSERT cannot be used in a
        // function that returns a value, so an empty list is recorded as a failure and an empty
        // record is returned; calling back() on an empty vector would be undefined.
        const std::vector<kitfake::CreatedSound> created = kitfake::CreatedSounds();
        EXPECT_FALSE(created.empty());
        return created.empty() ? kitfake::CreatedSound{} : created.back();
    }

    void DisableAudio()
    {
        // Audio is turned off by reading stored settings into the manager, the way a project's
        // settings arrive. The ASSERT below leaves only this helper when it fails; the calling
        // test goes on.
        StoredDisabled stored;
        managertest::ConvertingReadFrom(*m_Manager, stored);
        ASSERT_TRUE(m_Manager->IsAudioDisabled());
    }

    // The left side of blocks of a channel played 2D at full gain.
    std::vector<float> Left(int blocks)
    {
        const std::vector<float> samples = Render(blocks);
        std::vector<float> left;
        // Rendered samples are interleaved left, right, left, right, so the even indices are the
        // left side. A block of n frames gives 2n floats and n values here.
        for (size_t i = 0; i < samples.size(); i += 2)
            left.push_back(samples[i]);
        return left;
    }
    static void PlayFlat(SoundChannel& channel)
    {
        // Expects a channel that was created paused. The pan level is set while it is still
        // silent, so that the first block heard is already 2D, and UpdatePauseState then applies
        // the cleared m_Paused.
        ASSERT_FALSE(channel.IsNull());
        EXPECT_EQ(channel->set3DPanLevel(0.0f), soundkit::kOk);
        channel->m_Paused = false;
        channel->UpdatePauseState();
    }
};

// [SECTION] Serialized form
TEST_F(AudioClipTest, TheSerializedFieldsFollowTheName)
{
    AudioClip* clip = MakeAudioClip();
    // The dump pins name, type, order, size and flags of the fields in one string, so adding,
    // renaming or moving a field fails here. Indentation is nesting. Size -1 stands on nodes
    // without a fixed length: strings, arrays and the structures that contain them.
    const std::string expected =
        "AudioClip Base size=-1 flags=0x8000\n"
        "  string m_Name size=-1 flags=0x4000\n"
        "    Array Array size=-1 array flags=0x1\n"
        "      int size size=4 flags=0x1\n"
        "      char data size=1 flags=0x1\n"
        "  int m_LoadType size=4 flags=0x0\n"
        "  int m_Channels size=4 flags=0x0\n"
        "  int m_Frequency size=4 flags=0x0\n"
        "  int m_BitsPerSample size=4 flags=0x0\n"
        "  float m_Length size=4 flags=0x0\n"
        "  bool m_IsTrackerFormat size=1 flags=0x4000\n"
        "  int m_SubsoundIndex size=4 flags=0x0\n"
        "  bool m_PreloadAudioData size=1 flags=0x0\n"
        "  bool m_LoadInBackground size=1 flags=0x0\n"
        "  bool m_Legacy3D size=1 flags=0x4000\n"
        "  StreamedResource m_Resource size=-1 flags=0x8000\n"
        "    string m_Source size=-1 flags=0x4001\n"
        "      Array Array size=-1 array flags=0x1\n"
        "        int size size=4 flags=0x1\n"
        "        char data size=1 flags=0x1\n"
        "    UInt64 m_Offset size=8 flags=0x1\n"
        "    UInt64 m_Size size=8 flags=0x1\n"
        "  int m_CompressionFormat size=4 flags=0x4000\n";
    EXPECT_EQ(expected, managertest::DumpTreeOf(*clip));
}

TEST_F(AudioClipTest, AClipWrittenAndReadBackKeepsEveryField)
{
    // The values differ from those MakeAudioClip sets, so a field that is skipped or read into its
    // neighbour shows up.
    AudioClip* clip = MakeAudioClip();
    clip->SetName("horn");
    clip->m_LoadType = SampleClip::kCompressedInMemory;
    clip->m_Channels = 6;
    clip->m_Frequency = 22050;
    clip->m_BitsPerSample = 24;
    clip->m_Length = 3.25f;
    clip->m_IsTrackerFormat = true;
    clip->m_SubsoundIndex = 3;
    clip->m_PreloadAudioData = false;
    clip->m_LoadInBackground = true;
    clip->m_Legacy3D = true;
    clip->m_Resource.m_Source = "sharedassets1.resource";
    // Above 32 bits on purpose: an offset cut to its low half would come back as 16.
    clip->m_Resource.m_Offset = 0x100000010ull;
    clip->m_Resource.m_Size = 77;
    clip->m_CompressionFormat = 2;
    const std::vector<uint8_t> bytes = managertest::WriteObject(*clip);
    // Three ways in for the same clip: 0 reads the bytes as written, 1 reads a byte-swapped copy,
    // and 2 goes through the type tree with the converting reader.
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        managertest::ScopedObject<AudioClip> read;
        if (kind == 0)
            ASSERT_TRUE(managertest::ReadObject(*read, bytes));
        else if (kind == 1)
            ASSERT_TRUE(managertest::ReadObject(*read, managertest::SwappedBytesOf(*clip), true));
        else
            managertest::ConvertingRead(*read, managertest::TreeOf(*clip), bytes);
        // Writing the object again has to give the original bytes whichever way it was read, so
        // the swapped input must end up in native order in memory.
        EXPECT_EQ(bytes, managertest::WriteObject(*read));
        EXPECT_STREQ(read->GetName(), "horn");
        EXPECT_EQ(read->m_LoadType, SampleClip::kCompressedInMemory);
        EXPECT_EQ(read->m_Channels, 6);
        EXPECT_EQ(read->m_Frequency, 22050);
        EXPECT_EQ(read->m_BitsPerSample, 24);
        EXPECT_EQ(read->m_Length, 3.25f);
        EXPECT_TRUE(read->m_IsTrackerFormat);
        EXPECT_EQ(read->m_SubsoundIndex, 3);
        EXPECT_FALSE(read->m_PreloadAudioData);
        EXPECT_TRUE(read->m_LoadInBackground);
        EXPECT_TRUE(read->m_Legacy3D);
        EXPECT_TRUE(read->m_Resource == clip->m_Resource);
        EXPECT_EQ(read->m_CompressionFormat, 2);
    }
}

// [SECTION] Open mode
TEST_F(AudioClipTest, TheOpenModeFollowsTheClipsFields)
{
    // The bits shared by the rows that decode in software. The hardware codec row spells its mode
    // out because it has kHardware in place of kSoftware.
    constexpr soundkit::Mode kBase = soundkit::kLoopNormal | soundkit::k3D | soundkit::kSoftware;
    // Expected where a sound can feed just one channel at a time: on the rows that open as a
    // stream and on the tracker kept compressed in memory.
    constexpr uint32_t kOnce = SoundHandle::kFlagOneChannelPerInstance;
    struct Case
    {
        const char* what;
        int32_t loadType;
        int32_t channels;
        float length;
        int32_t compression;
        bool tracker;
        bool background;
        soundkit::Mode mode;
        uint32_t flags;
    };
    // The load type is a wish that other fields can override. A mono stream of 0.4 s opens as a
    // compressed sample and one of 0.5 s as a stream, yet six channels stream even at 0.4 s. Six
    // coded channels in memory also become a stream, while six PCM channels stay a compressed
    // sample. A tracker in the background loses kNonBlocking, and load type 7 gets no creation bit
    // at all.
    const Case cases[] = {
        {"decoded on load", 0, 1, 1.0f, 0, false, false, kBase | soundkit::kCreateSample, 0},
        {"a mono stream of 0.4 s", 2, 1, 0.4f, 1, false, false, kBase | soundkit::kCreateCompressedSample, 0},
        {"a stereo stream of 0.4 s", 2, 2, 0.4f, 1, false, false, kBase | soundkit::kCreateCompressedSample, 0},
        {"a mono stream of 0.5 s", 2, 1, 0.5f, 1, false, false, kBase | soundkit::kCreateStream, kOnce},
        {"six coded channels in memory", 1, 6, 1.0f, 1, false, false, kBase | soundkit::kCreateStream, kOnce},
        {"six PCM channels in memory", 1, 6, 1.0f, 0, false, false, kBase | soundkit::kCreateCompressedSample, 0},
        {"a short stream of six channels", 2, 6, 0.4f, 1, false, false, kBase | soundkit::kCreateStream, kOnce},
        {"a hardware codec",
         0, 1, 1.0f, 4, false, false, soundkit::kLoopNormal | soundkit::k3D | soundkit::kHardware | soundkit::kCreateSample, 0},
        {"in the background", 0, 1, 1.0f, 0, false, true, kBase | soundkit::kCreateSample | soundkit::kNonBlocking, 0},
        {"a tracker in memory", 1, 1, 1.0f, 0, true, false, kBase | soundkit::kAccurateTime | soundkit::kCreateCompressedSample, kOnce},
        {"a tracker in the background", 0, 1, 1.0f, 0, true, true, kBase | soundkit::kAccurateTime | soundkit::kCreateSample, 0},
        {"an unknown load type", 7, 1, 1.0f, 0, false, false, kBase, 0},
    };
    // Matched as a whole, so rewording the message in the clip means changing it here too.
    const std::string backgroundTracker =
        "At present background loading of tracked music files is not supported and will therefore block the system. Consider "
        "changing the load type of the AudioClip such that it is loaded when the scene is initialized.";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioClip* clip = MakeAudioClip();
        clip->m_LoadType = c.loadType;
        clip->m_Channels = c.channels;
        clip->m_Length = c.length;
        clip->m_CompressionFormat = c.compression;
        clip->m_IsTrackerFormat = c.tracker;
        clip->m_LoadInBackground = c.background;
        // Made anew for the row and before LoadSound, so that the count below covers this clip's
        // messages and not those of earlier rows.
        LogRecorder log;
        clip->LoadSound();
        ASSERT_FALSE(clip->m_Sound.IsNull());
        // The mode the kit was really given. GetOpenMode is asked separately below, so the
        // calculation and its use cannot drift apart unnoticed.
        EXPECT_EQ(LastCreated().mode, c.mode);
        EXPECT_EQ(LastCreated().name, kClipPath);
        EXPECT_EQ(clip->m_Sound.GetInstance()->m_Flags, c.flags);
        EXPECT_EQ(clip->GetOpenMode(false), c.mode);
        const bool reported = c.tracker && c.background;
        // Counted after both LoadSound and GetOpenMode(false), so the two together may report the
        // problem once. It is an ASSERT because the lines below index the first entry.
        ASSERT_EQ(log.Count(backgroundTracker), reported ? 1 : 0);
        if (reported)
        {
            EXPECT_EQ(log.Entries()[0].instanceID, clip->GetInstanceID());
            EXPECT_EQ(log.Entries()[0].mode, kLogModeError);
        }
    }
    // Format 4 goes through the table above; these two are checked on the predicate alone.
    for (int32_t format : {5, 8})
        EXPECT_TRUE(SampleClip::IsHardwareCompression(format)) << format;
}

// [SECTION] Loading
TEST_F(AudioClipTest, APreloadedClipOpensOnTheLoadingThreadAndJoinsTheSoundLayerWhenWoken)
{
    // Opening takes two steps. AwakeAfterLoadThreaded creates the kit sound on the worker and
    // leaves it pending in the clip; AwakeAfterLoad then takes it over into m_Sound. The test
    // checks the state after each step.
    AudioClip* clip = MakeAudioClip();
    Thread loader;
    loader.Run(
        [](void* data) -> void* {
            // The clip comes in through the void pointer because the lambda captures nothing,
            // which lets it convert to a plain function pointer.
            static_cast<AudioClip*>(data)->AwakeAfterLoadThreaded();
            return nullptr;
        },
        clip);
    // The clip and the kit's list are read without a lock below, so the worker has to be finished
    // first.
    loader.WaitForExit(false);
    ASSERT_EQ(CreatedCount(), 1u);
    EXPECT_FALSE(LastCreated().mainThread);
    EXPECT_EQ(LastCreated().mode, soundkit::kLoopNormal | soundkit::k3D | soundkit::kSoftware | soundkit::kCreateSample);
    EXPECT_TRUE(clip->m_Sound.IsNull()) << "nothing of the sound layer's on the loading thread";

    clip->AwakeAfterLoad(3);
    ASSERT_FALSE(clip->m_Sound.IsNull());
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_EQ(CreatedCount(), 1u) << "the pending sound itself";
    SoundChannel channel = clip->CreateChannel(true);
    PlayFlat(channel);
    // Comparing with the ramp shows that the pending sound carries the file's samples and starts
    // at frame 0. The length is checked first because the loop takes its bound from it.
    const std::vector<float> left = Left(1);
    ASSERT_EQ(left.size(), BlockLength());
    for (unsigned int k = 0; k < left.size(); ++k)
        ASSERT_EQ(left[k], RampValue(k)) << k;

    // Woken again as loaded, with no pending sound: the sound stays.
    SoundHandle::Instance* instance = clip->m_Sound.GetInstance();
    // The instance pointer is compared, since a sound that was closed and opened again would also
    // be non-null.
    clip->AwakeAfterLoad(3);
    EXPECT_EQ(clip->m_Sound.GetInstance(), instance);
}

TEST_F(AudioClipTest, WhatIsOpenedWhenTheClipWakes)
{
    struct Case
    {
        const char* what;
        bool preload;
        int32_t loadType;
        int mode;             // of AwakeAfterLoad
        bool threaded;        // AwakeAfterLoadThreaded ran before
        bool openedOnWake;
    };
    // A preloaded stream is the odd row: preloading does not open it, neither on the loading
    // thread nor on waking. It waits for its first playback, just like a clip that is not
    // preloaded.
    const Case cases[] = {
        {"preloaded, loaded", true, 0, 3, true, true},
        {"preloaded, made on the main thread", true, 0, 0, false, true},
        {"not preloaded", false, 0, 3, true, false},
        {"not preloaded, made on the main thread", false, 0, 0, false, false},
        {"a preloaded stream", true, 2, 3, true, false},
        {"a preloaded stream made on the main thread", true, 2, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioClip* clip = MakeAudioClip();
        clip->m_PreloadAudioData = c.preload;
        clip->m_LoadType = c.loadType;
        // Long enough to stay a stream. With the 0.05 s that MakeAudioClip sets, load type 2 would
        // open as a compressed sample and the kCreateStream check below would fail.
        clip->m_Length = 1.0f;
        // Taken before both wake calls, so a sound opened by either counts. Clips from earlier
        // rows are still around, hence the difference.
        const size_t before = CreatedCount();
        if (c.threaded)
            clip->AwakeAfterLoadThreaded();
        clip->AwakeAfterLoad(c.mode);
        EXPECT_EQ(!clip->m_Sound.IsNull(), c.openedOnWake);
        // One even where both wake calls ran: the second uses the pending sound and does not open
        // another.
        EXPECT_EQ(CreatedCount() - before, c.openedOnWake ? 1u : 0u);
        // The first playback opens what waking left closed.
        SoundChannel channel = clip->CreateChannel(true);
        EXPECT_FALSE(channel.IsNull());
        // The total after the first playback is one in each row. Rows opened on waking add nothing
        // here, the others open now.
        EXPECT_EQ(CreatedCount() - before, 1u);
        if (c.loadType == SampleClip::kStreaming)
        {
            EXPECT_NE(LastCreated().mode & soundkit::kCreateStream, 0u);
        }
        channel->Stop();
    }
}

TEST_F(AudioClipTest, ASoundOpenedButNeverWokenGoesWithTheClip)
{
    // The kit keeps the tables its first sounds grew: measured after one went.
    AudioClip* first = MakeAudioClip();
    first->AwakeAfterLoadThreaded();
    // Taken off the list before it is deleted, so the fixture is not left with a pointer to a dead
    // object.
    m_Components.pop_back();
    DeleteObjectInternal(first);
    soundkit::MemoryStats before;
    soundkit::Memory_GetStats(&before);
    AudioClip* clip = MakeAudioClip();
    clip->AwakeAfterLoadThreaded();
    // One sound for the warm-up clip and one for this one.
    ASSERT_EQ(CreatedCount(), 2u);
    soundkit::MemoryStats opened;
    soundkit::Memory_GetStats(&opened);
    // Without this the final comparison would also hold if no sound had been opened.
    ASSERT_GT(opened.currentBytes, before.currentBytes) << "the decoded samples";
    m_Components.pop_back();
    DeleteObjectInternal(clip);
    soundkit::MemoryStats after;
    soundkit::Memory_GetStats(&after);
    // The clip was never woken on the main thread, so m_Sound did not own the sound and the clip's
    // destruction had to release the pending one. The match is to the byte, which is why the
    // warm-up clip came first.
    EXPECT_EQ(after.currentBytes, before.currentBytes);
}

// [SECTION] Channels
TEST_F(AudioClipTest, AStartTimeSchedulesTheChannelOnTheDSPClockAndZeroLeavesItAlone)
{
    AudioClip* clip = MakeAudioClip();
    clip->LoadSound();
    struct Case
    {
        uint64_t startTime;
        std::vector<std::vector<double>> delays;  // the setDelay calls: type, high, low
    };
    // The 64-bit time is split into two 32-bit words. (5 << 32) | 7 must arrive as 5 and 7.
    // 0xFFFFFFFF must arrive as 0 and 4294967295; a low word treated as signed would show as -1.
    // Zero means no schedule, so no call is expected rather than a call with zeros.
    const Case cases[] = {
        {0, {}},
        {(5ull << 32) | 7u, {{(double)soundkit::kDelayTypeDspClockStart, 5.0, 7.0}}},
        {0xFFFFFFFFull, {{(double)soundkit::kDelayTypeDspClockStart, 0.0, 4294967295.0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.startTime);
        // Started before the channel is made, because the delay is set inside CreateChannel.
        kitfake::StartRecording();
        SoundChannel channel = clip->CreateChannel(true, c.startTime);
        ASSERT_FALSE(channel.IsNull());
        std::vector<std::vector<double>> delays;
        for (const KitCall& call : kitfake::CallsNamed("setDelay"))
            delays.push_back(call.args);
        EXPECT_EQ(delays, c.delays);
        channel->Stop();
    }
}

TEST_F(AudioClipTest, AFailedScheduleIsReportedAndTheChannelStillPlays)
{
    AudioClip* clip = MakeAudioClip();
    clip->LoadSound();
    // Set after loading and right before the channel is created, so the failure falls on the
    // scheduling step.
    ASSERT_EQ(soundkit::Test_InjectFault("Channel::setDelay", soundkit::kErrInternal, 1), soundkit::kOk);
    LogRecorder log;
    // The start time has to be nonzero: with zero setDelay is not called and the fault would not
    // be met.
    SoundChannel channel = clip->CreateChannel(true, 100);
    ASSERT_FALSE(channel.IsNull());
    // The channel reports its kit call, the clip its own.
    ASSERT_EQ(log.Entries().size(), 2u);
    const std::string message = log.Entries()[1].message;
    // find() returning 0 means the message starts with this text. What stands between this piece
    // and the next, and the error text at the end, is left open.
    EXPECT_EQ(message.find("Runtime/Audio/AudioClip("), 0u) << message;
    EXPECT_NE(message.find(") : Error executing channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Morva_HiWord(startTime), "
                           "Morva_LoWord(startTime)) ("),
              std::string::npos)
        << message;
    channel->Stop();
}

// [SECTION] Properties
TEST_F(AudioClipTest, AnAssetClipAnswersItsSerializedFields)
{
    struct Case
    {
        float length;
        int32_t frequency;
        int32_t samples;
    };
    // 1.9999 * 44100 is about 88195.6 and gives 88195. A negative length would give -44100 and has
    // to come out as 0. NaN needs its own handling, as converting it to an integer is undefined in
    // C++.
    const Case cases[] = {
        {1.9999f, 44100, 88195},  // truncated, not rounded
        {0.05f, kRate, 2400},
        {-1.0f, 44100, 0},
        {NAN, 44100, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        AudioClip* clip = MakeAudioClip();
        clip->m_Length = c.length;
        clip->m_Frequency = c.frequency;
        clip->m_Channels = 2;
        // The loaded sound (mono at kRate) does not change what the fields say.
        clip->LoadSound();
        ASSERT_FALSE(clip->m_Sound.IsNull());
        EXPECT_EQ(clip->get_samples(), c.samples);
        EXPECT_EQ(clip->get_channels(), 2);
        EXPECT_EQ(clip->get_frequency(), c.frequency);
        // False for NaN alone, which is unequal to itself; EXPECT_EQ would fail there even if the
        // getter returned the field unchanged.
        if (c.length == c.length)
        {
            EXPECT_EQ(clip->get_length(), c.length);
        }
    }
}

// [SECTION] Samples
TEST_F(AudioClipTest, SamplesAreReadAndWrittenFromAFrameOffset)
{
    AudioClip* clip = MakeAudioClip();
    clip->LoadSound();
    // The last valid frame, 2399. Writing there checks the upper end of the range.
    const int32_t last = clip->get_samples() - 1;
    ASSERT_EQ(last, (int32_t)kClipFrames - 1);
    // Loading alone must not register the clip, otherwise the check after the write would prove
    // nothing.
    EXPECT_FALSE(clip->m_ModifiedClipNode.IsInList());
    const float value = 0.5f;
    ASSERT_TRUE(clip->SetSamples(&value, 1, last));
    EXPECT_TRUE(clip->m_ModifiedClipNode.IsInList()) << "a write registers the clip";
    float read[2] = {};
    // Reads frames 2398 and 2399 across the edge of the write: the first still holds the ramp, the
    // second the new value. An offset wrong by one frame would show in one of them.
    ASSERT_TRUE(clip->GetSamples(read, 2, last - 1));
    EXPECT_EQ(read[0], RampValue(kClipFrames - 2)) << "the frame before is the file's";
    EXPECT_EQ(read[1], 0.5f);

    EXPECT_FALSE(clip->GetSamples(read, 1, -1)) << "negative offsets are the binding's to refuse";
    EXPECT_FALSE(clip->SetSamples(read, 1, -1));
    AudioClip* empty = MakeAudioClip();
    EXPECT_FALSE(empty->GetSamples(read, 1, 0)) << "no sound";
    EXPECT_FALSE(empty->SetSamples(read, 1, 0));
    // A refused write changes nothing, so it must not register the clip either.
    EXPECT_FALSE(empty->m_ModifiedClipNode.IsInList());
}

// [SECTION] Playing and the end of play mode
TEST_F(AudioClipTest, AClipLoadedForPlayIsUnloadedWhenPlayModeEnds)
{
    AudioClip* onDemand = MakeAudioClip();
    onDemand->m_PreloadAudioData = false;
    // Unloading goes by resource: the other clip's range differs.
    AudioClip* preloaded = MakeAudioClip();
    // Two bytes are one 16-bit frame. The range starts one frame later and is one frame shorter,
    // 4798 bytes, so it still ends where the file does.
    preloaded->m_Resource.m_Offset = 2;
    preloaded->m_Resource.m_Size -= 2;
    preloaded->AwakeAfterLoad(0);
    ASSERT_FALSE(preloaded->m_Sound.IsNull());
    const size_t before = CreatedCount();
    // The first call opens the sound and the second finds it open. The third clip was opened on
    // waking, so three calls add one sound.
    EXPECT_TRUE(onDemand->PrepareForPlay());
    EXPECT_TRUE(onDemand->PrepareForPlay());
    EXPECT_TRUE(preloaded->PrepareForPlay());
    EXPECT_EQ(CreatedCount() - before, 1u) << "opened by its first play only";
    // Being on the list is what separates a clip opened for play from one that was loaded
    // beforehand, and it decides which of them is unloaded below.
    EXPECT_TRUE(onDemand->m_ModifiedClipNode.IsInList());
    EXPECT_FALSE(preloaded->m_ModifiedClipNode.IsInList());
    // Fetched while m_Sound still holds it, since the handle is null afterwards. Past the exit the
    // pointer serves just to ask whether the sound lives.
    soundkit::Sound* sound = KitSoundOf(onDemand->m_Sound);
    ASSERT_TRUE(KitSoundAlive(sound));

    GetEngineCallbacks().exitPlayMode.Invoke();
    EXPECT_TRUE(onDemand->m_Sound.IsNull());
    EXPECT_FALSE(KitSoundAlive(sound));
    EXPECT_FALSE(onDemand->m_ModifiedClipNode.IsInList());
    EXPECT_FALSE(preloaded->m_Sound.IsNull());
}

TEST_F(AudioClipTest, ReleasingUnloadsTheResourceAndReloadingOpensItAgain)
{
    AudioClip* clip = MakeAudioClip();
    clip->LoadSound();
    soundkit::Sound* first = KitSoundOf(clip->m_Sound);
    SoundChannel channel = clip->CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    // Releasing unloads the resource itself and does not wait for other holders. The channel's
    // handle therefore turns null without anyone calling Stop.
    clip->ReleaseSound();
    EXPECT_TRUE(clip->m_Sound.IsNull());
    EXPECT_FALSE(KitSoundAlive(first)) << "unloaded, though a channel still held it";
    EXPECT_TRUE(channel.IsNull());

    EXPECT_TRUE(clip->Reload());
    ASSERT_FALSE(clip->m_Sound.IsNull());
    EXPECT_NE(KitSoundOf(clip->m_Sound), first);
    // Reload has to report failure when the source cannot be opened, even though the clip had a
    // working sound just before.
    clip->m_Resource.m_Source = "Sounds/missing.resource";
    LogRecorder log;
    EXPECT_FALSE(clip->Reload());
}

// [SECTION] Disabled audio
TEST_F(AudioClipTest, WithAudioDisabledNothingIsOpenedAndTheFieldsAnswer)
{
    // Opened while audio still works; the end of the test needs a clip that holds a sound when
    // audio goes off.
    AudioClip* loaded = MakeAudioClip();
    loaded->LoadSound();
    ASSERT_FALSE(loaded->m_Sound.IsNull());
    DisableAudio();
    // Counted after that sound was made. Of the calls below that could open one, none may raise
    // it.
    const size_t before = CreatedCount();
    AudioClip* clip = MakeAudioClip();
    clip->m_Length = 1.9999f;
    clip->m_Frequency = 44100;
    clip->AwakeAfterLoadThreaded();
    clip->AwakeAfterLoad(3);
    clip->AwakeAfterLoad(0);
    clip->LoadSound();
    // Reports success although nothing was opened, whereas Reload below reports failure. Callers
    // cannot take true here to mean that a sound exists.
    EXPECT_TRUE(clip->PrepareForPlay());
    EXPECT_TRUE(clip->CreateChannel(false).IsNull());
    EXPECT_FALSE(clip->Reload());
    EXPECT_TRUE(clip->CreateSound().IsNull());
    EXPECT_TRUE(clip->m_Sound.IsNull());
    EXPECT_EQ(CreatedCount(), before);
    // Calculated from length and frequency, 1.9999 * 44100 cut to 88195, so no open sound is
    // needed.
    EXPECT_EQ(clip->get_samples(), 88195);
    EXPECT_EQ(clip->get_frequency(), 44100);
    EXPECT_FALSE(clip->InitFromScript("voice", 100, 1, 8000, false));
    EXPECT_FALSE(clip->IsLegacy());

    // A sound opened before is left alone, and neither read nor written.
    float value = 0.25f;
    EXPECT_FALSE(loaded->GetSamples(&value, 1, 0));
    EXPECT_FALSE(loaded->SetSamples(&value, 1, 0));
    // The state reads as none even though m_Sound still holds the sound, as the last check shows.
    // With audio off, the load state says nothing about the handle.
    EXPECT_EQ(loaded->GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_TRUE(loaded->CreateChannel(false).IsNull());
    loaded->ReleaseSound();
    EXPECT_FALSE(loaded->m_Sound.IsNull());
}

}  // namespace
}  // namespace audio_clip_tests
