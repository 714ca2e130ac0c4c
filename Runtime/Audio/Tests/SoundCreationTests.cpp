// Opening sounds for resources and starting their channels: the sound-bank retry, failed
// creation, kit channels refused at the start, and sounds that play once per instance.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

namespace audiotest
{
namespace
{
class SoundCreationTest : public SoundLayerTest
{
protected:
    // The resource is registered with the kit's fake files, so each test can open byte ranges of
    // it without touching the disk.
    void SetUp() override
    {
        SoundLayerTest::SetUp();
        kitfake::AddFile("Sounds/effects.resource", Ramp(9600));
    }
    // Offset and size are in bytes of the resource file.
    static StreamedResource Resource(const char* path, uint64_t offset, uint64_t size)
    {
        StreamedResource resource;
        resource.m_Source = path;
        resource.m_Offset = offset;
        resource.m_Size = size;
        return resource;
    }
};

TEST_F(SoundCreationTest, ABlockingOpenRefusedAsAFormatErrorIsRetriedWithoutTheSoundBankType)
{
    kitfake::RefuseSuggestedBankType(true);
    SoundHandle blocking = m_Manager->GetHandle(Resource("Sounds/effects.resource", 0, 2400), -1, soundkit::k2D, 0, nullptr);
    ASSERT_FALSE(blocking.IsNull());
    EXPECT_EQ(blocking->GetLoadState(), SoundHandle::kLoadStateLoaded);
    // The order matters: the bank type is suggested first, and only after the format error does a
    // second open go out with no suggestion.
    EXPECT_EQ(kitfake::SuggestedTypes(), (std::vector<int>{soundkit::kSoundTypeFsb, soundkit::kSoundTypeUnknown}));
    unsigned int frames = 0;
    ASSERT_EQ(blocking.GetInstance()->m_Sound->getLength(&frames, soundkit::kTimeUnitPcm), soundkit::kOk);
    // The range of 2400 bytes holds 1200 samples of 2 bytes, fewer than the whole file, so the
    // retry must have kept the offset and size.
    EXPECT_EQ(frames, 1200u) << "the resource's byte range";

    SoundHandle nonBlocking = m_Manager->GetHandle(Resource("Sounds/effects.resource", 0, 2400), -1, soundkit::kNonBlocking, 0, nullptr);
    ASSERT_FALSE(nonBlocking.IsNull());
    // Only the last suggestion is checked, because the list still holds the two from the blocking
    // open.
    EXPECT_EQ(kitfake::SuggestedTypes().back(), soundkit::kSoundTypeUnknown) << "non-blocking opens suggest nothing";
    EXPECT_EQ(nonBlocking->GetLoadState(), SoundHandle::kLoadStateLoadingContainer);
    // A non-blocking open changes to loaded only in the manager's update, which polls it.
    m_Manager->Update();
    EXPECT_EQ(nonBlocking->GetLoadState(), SoundHandle::kLoadStateLoaded);
}

TEST_F(SoundCreationTest, AFailedCreationLogsTheResourceAndGivesAnEmptyHandle)
{
    LogRecorder log;
    SoundHandle handle = m_Manager->GetHandle(Resource("Sounds/missing.resource", 0, 100), -1, soundkit::k2D, 0, nullptr);
    EXPECT_TRUE(handle.IsNull());
    const std::string expected =
        std::string("Error: Cannot create FMOD::Sound instance for resource Sounds/missing.resource, (") +
        (soundkit::ErrorString)(soundkit::kErrFileNotFound) + ")";
    EXPECT_EQ(log.Count(expected), 1);

    // Data in memory is not printed as a name.
    log.Clear();
    const char data[4] = {1, 2, 3, 4};
    // Channel count, rate and format stay zero, so the raw data can't be interpreted and the open
    // fails with a format error.
    soundkit::CreateSoundExInfo exinfo = {};
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.length = sizeof(data);
    // The pointer starts as a non-null dummy, which is never dereferenced, so the null checked
    // below shows that a failed call clears its result.
    SoundHandle::Instance* instance = reinterpret_cast<SoundHandle::Instance*>(1);
    EXPECT_EQ(CreateSoundInstance(&instance, data, soundkit::kOpenMemory | soundkit::kOpenRaw, nullptr, 0, 0, &exinfo),
              soundkit::kErrFormat);
    EXPECT_EQ(instance, nullptr);
    // The place of the name stays blank, since with kOpenMemory the first argument is a pointer to
    // sample bytes and not a terminated string.
    EXPECT_EQ(log.Count(std::string("Error: Cannot create FMOD::Sound instance for resource , (") +
                        (soundkit::ErrorString)(soundkit::kErrFormat) + ")"),
              1);
    // Without a place for the result the call is turned down before anything is opened.
    EXPECT_EQ(CreateSoundInstance(nullptr, data, 0, nullptr, 0, 0, nullptr), soundkit::kErrInvalidParam);
}

TEST_F(SoundCreationTest, AKitChannelRefusedAtTheStart)
{
    struct Case
    {
        const char* what;
        soundkit::Result refusal;
        const char* message;
        int mode;
        bool waits;
    };
    // These strings must outlive the table below, which keeps only their c_str pointers.
    const std::string notReady =
        std::string("Streaming system overload -- deferring playback. FMOD Error: ") + (soundkit::ErrorString)(soundkit::kErrNotReady);
    const std::string internal = std::string("Sound could not be played. FMOD Error: ") + (soundkit::ErrorString)(soundkit::kErrInternal);
    const Case cases[] = {
        {"out of channels", soundkit::kErrChannelAlloc, "Ran out of virtual channels. Sound will not be played.",
         kLogModeScriptingWarning, false},
        {"not ready", soundkit::kErrNotReady, notReady.c_str(), kLogModeScriptingWarning, true},
        {"any other failure", soundkit::kErrInternal, internal.c_str(), kLogModeError, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SampleClip* clip = MakeClip();
        SoundHandle handle = MemorySound(4800, 0, clip);
        ASSERT_EQ(soundkit::Test_InjectFault("System::playSound", c.refusal, 1), soundkit::kOk);
        LogRecorder log;
        SoundChannel channel = handle.CreateChannel(false);
        const std::vector<LogRecorder::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, c.message);
        EXPECT_EQ(entries[0].mode, c.mode);
        EXPECT_EQ(entries[0].instanceID, clip->GetInstanceID()) << "names the clip";
        EXPECT_NE(clip->GetInstanceID(), 0);
        // Only not ready leaves a channel behind, to be started later. The other refusals give the
        // caller an empty handle, and nothing is tried again.
        EXPECT_EQ(channel.IsNull(), !c.waits);
        if (!c.waits)
            continue;
        bool isVirtual = false;
        // While deferred, the channel has no kit channel to ask, so it answers by itself and
        // reports being virtual.
        EXPECT_EQ(channel->isVirtual(&isVirtual), soundkit::kOk);
        EXPECT_TRUE(isVirtual);
        // Set while there is no kit channel, so the value is buffered until the start succeeds.
        EXPECT_EQ(channel->setPan(-1.0f), soundkit::kOk);
        // The next update tries it again, and only once per frame.
        ASSERT_EQ(soundkit::Test_InjectFault("System::playSound", soundkit::kErrNotReady, 1), soundkit::kOk);
        log.Clear();
        m_Manager->Update();
        // The fault covers one call only. A second try within the same update would have succeeded
        // and left a kit channel, which the next check rules out.
        EXPECT_EQ(log.Count(c.message), 1);
        EXPECT_EQ(channel->GetFMODChannel(), nullptr);
        // Recording starts before the update that succeeds, so the buffered pan is seen on its way
        // to the new kit channel.
        kitfake::StartRecording();
        m_Manager->Update();
        ASSERT_NE(channel->GetFMODChannel(), nullptr);
        EXPECT_FALSE(channel->IsWaiting());
        ASSERT_FALSE(kitfake::CallsNamed("setPan").empty());
        EXPECT_EQ(kitfake::CallsNamed("setPan")[0].args, std::vector<double>{-1.0}) << "its buffer was applied";
        channel->Stop();
    }
    // A clip that has gone is named as 0.
    SampleClip* clip = MakeClip();
    SoundHandle handle = MemorySound(4800, 0, clip);
    // The clip goes after the sound was made for it, so the sound still refers to it when the
    // start is refused. The log must then carry 0 and not the ID of an object that no longer
    // exists.
    DestroyClip(clip);
    ASSERT_EQ(soundkit::Test_InjectFault("System::playSound", soundkit::kErrChannelAlloc, 1), soundkit::kOk);
    LogRecorder log;
    EXPECT_TRUE(handle.CreateChannel(false).IsNull());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].instanceID, 0);
}

TEST_F(SoundCreationTest, ASecondPlaybackOfAOncePerInstanceSoundOpensASecondInstance)
{
    SampleClip* clip = MakeClip("Sounds/effects.resource", 0, 4800);
    SoundHandle handle = m_Manager->GetHandle(clip->GetResource(), -1, soundkit::k2D, SoundHandle::kFlagOneChannelPerInstance, clip);
    ASSERT_FALSE(handle.IsNull());
    SoundHandle::Instance* first = handle.GetInstance();
    // Kept as a raw pointer because the handle moves on to the second instance below, and the end
    // of the test asks whether this one is still alive.
    soundkit::Sound* firstSound = KitSoundOf(handle);

    SoundChannel one = handle.CreateChannel(false);
    ASSERT_FALSE(one.IsNull());
    EXPECT_EQ(handle.GetInstance(), first) << "the first playback keeps the instance";

    // Starting a channel can change the handle it is called on: the instance is in use, so a
    // second one is opened from the same resource and put into the handle. Instance pointers taken
    // earlier may then differ from what the handle holds.
    SoundChannel two = handle.CreateChannel(false);
    ASSERT_FALSE(two.IsNull());
    SoundHandle::Instance* second = handle.GetInstance();
    ASSERT_NE(second, first) << "the caller's handle points at the new instance";
    EXPECT_TRUE(second->m_Resource == first->m_Resource);
    EXPECT_EQ(second->GetSampleClip(), clip);
    EXPECT_EQ(two->GetSound().GetInstance(), second);
    // The first channel keeps its own reference to the old instance, so swapping the caller's
    // handle does not disturb it.
    EXPECT_EQ(one->GetSound().GetInstance(), first);

    m_Manager->Update();
    bool playing = false;
    EXPECT_EQ(one->isPlaying(&playing), soundkit::kOk);
    EXPECT_TRUE(playing) << "the first keeps playing";
    EXPECT_EQ(two->isPlaying(&playing), soundkit::kOk);
    EXPECT_TRUE(playing);

    // The first instance is only held by its channel: it goes when the channel ends.
    one->Stop();
    // The instance is destroyed in the manager's update, not in Stop. The caller's handle is
    // unaffected, as it holds the second instance.
    m_Manager->Update();
    EXPECT_FALSE(KitSoundAlive(firstSound));
    EXPECT_FALSE(handle.IsNull());
}

TEST_F(SoundCreationTest, TheLoopOfAFormatWithAnEncoderDelaySkipsTheDelay)
{
    struct Case
    {
        int32_t compression;
        bool setsLoop;
    };
    // The same clip data is opened with two compression formats; only the one with an encoder
    // delay may touch the loop points.
    for (const Case& c : {Case{SampleClip::kCompressionWithEncoderDelay, true}, Case{SampleClip::kCompressionPCM, false}})
    {
        SCOPED_TRACE(c.compression);
        SampleClip* clip = MakeClip("Sounds/effects.resource", 0, 0);
        clip->m_CompressionFormat = c.compression;
        // Length and frequency are set by hand because the loop's end is computed from them, and
        // they are chosen to give a fractional frame count.
        clip->m_Length = 0.0333f;
        clip->m_Frequency = 44100;
        kitfake::StartRecording();
        SoundHandle handle = m_Manager->GetHandle(clip->GetResource(), -1, soundkit::k2D, 0, clip);
        ASSERT_FALSE(handle.IsNull());
        const std::vector<KitCall> loops = kitfake::CallsNamed("setLoopPoints");
        ASSERT_EQ(loops.size(), c.setsLoop ? 1u : 0u);
        if (!c.setsLoop)
            continue;
        // 0.0333 s at 44100 Hz is 1468.53 frames, truncated after the delay is added.
        const double end = (double)(unsigned int)(0.0333f * 44100.0f + 2112.0f);
        // Start and end are both given in PCM frames: the loop runs from 2112 to 3580, so the end
        // is moved by the delay as well as the start.
        EXPECT_EQ(loops[0].args, (std::vector<double>{2112.0, (double)soundkit::kTimeUnitPcm, end, (double)soundkit::kTimeUnitPcm}));
        EXPECT_EQ(end, 3580.0);
    }
}

TEST_F(SoundCreationTest, ASoundFromScriptDataIsLoadedAtOnce)
{
    const std::vector<int16_t> samples = Ramp(480);
    soundkit::CreateSoundExInfo exinfo = {};
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.length = (unsigned int)(samples.size() * sizeof(int16_t));
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = kRate;
    exinfo.format = soundkit::kSoundFormatPcm16;
    // The handle already holds another sound, so the call has to replace its content and not just
    // fill an empty handle.
    SoundHandle handle = MemorySound(64);
    ASSERT_EQ(m_Manager->CreateSoundInternal(reinterpret_cast<const char*>(samples.data()), soundkit::kOpenMemory | soundkit::kOpenRaw,
                                             &exinfo, handle, 0, nullptr),
              soundkit::kOk);
    ASSERT_FALSE(handle.IsNull());
    EXPECT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoaded);
    // The call writes into the caller's exinfo. The pointer leads into the new instance, so it is
    // valid only as long as that instance lives.
    EXPECT_EQ(exinfo.userdata, &handle.GetInstance()->m_UserData);

    // The handle still holds the sound made above, so finding it empty afterwards shows that a
    // failure drops the old sound too.
    ASSERT_EQ(soundkit::Test_InjectFault("System::createSound", soundkit::kErrMemory, 1), soundkit::kOk);
    LogRecorder log;
    EXPECT_EQ(m_Manager->CreateSoundInternal(reinterpret_cast<const char*>(samples.data()), soundkit::kOpenMemory | soundkit::kOpenRaw,
                                             &exinfo, handle, 0, nullptr),
              soundkit::kErrMemory);
    EXPECT_TRUE(handle.IsNull()) << "a failure empties the handle";
}
}  // namespace
}  // namespace audiotest
