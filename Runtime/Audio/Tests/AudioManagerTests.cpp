// The audio settings: serialized layout and round trips, clamping at load, what re-applying
// settings restarts, the master volume on the groups, disabled audio, the component
// registries with the frame hooks, scheduled starts and the pause-free clock.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <math.h>

#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"

namespace audio_manager_tests
{
using namespace audiotest;

// Stored layouts that name only some fields.
struct StoredVolume
{
    float volume;
    template<class T>
    void Transfer(T& transfer)
    {
        // A converting read pairs stored fields with the manager's own by name, so this string has
        // to match the one in the layout test below exactly. Fields that the struct doesn't name
        // keep the value the manager already had.
        transfer.Transfer(volume, "m_Volume");
    }
    // The root of the manager's type tree carries this same type name, as the dump in
    // LayoutAndDefaults shows.
    static const char* GetTypeString() { return "AudioManager"; }
};

struct StoredRolloff
{
    float rolloff;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(rolloff, "Rolloff Scale");
    }
    static const char* GetTypeString() { return "AudioManager"; }
};

// Serves twice: as the bytes to load and, in the clamping test, as the values expected afterwards.
// The braced initialisers there rely on this member order: speaker mode, sample rate, buffer size,
// virtual voices, real voices.
struct StoredOutput
{
    int32_t speakerMode;
    int32_t sampleRate;
    int32_t dspBufferSize;
    int32_t virtualVoices;
    int32_t realVoices;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(speakerMode, "Default Speaker Mode");
        transfer.Transfer(sampleRate, "m_SampleRate");
        transfer.Transfer(dspBufferSize, "m_DSPBufferSize");
        transfer.Transfer(virtualVoices, "m_VirtualVoiceCount");
        transfer.Transfer(realVoices, "m_RealVoiceCount");
    }
    static const char* GetTypeString() { return "AudioManager"; }
};

struct StoredSwitches
{
    bool disableAudio;
    bool virtualizeEffects;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(disableAudio, "m_DisableAudio");
        transfer.Transfer(virtualizeEffects, "m_VirtualizeEffects");
        // Two bools take two bytes, so the alignment adds two more. In the type tree it shows as
        // flag 0x4000 on the field before it, here m_VirtualizeEffects.
        transfer.Align();
    }
    static const char* GetTypeString() { return "AudioManager"; }
};

// The whole layout, built without the manager's own Transfer, so that the two can be checked
// against each other. Each value differs from the manager's default, so a field that a reader
// skips shows up as a wrong value instead of passing by luck.
struct StoredAll
{
    float volume = 0.25f;
    float rolloff = 2.5f;
    float doppler = 0.5f;
    int32_t speakerMode = 5;
    int32_t sampleRate = 44100;
    int32_t dspBufferSize = 512;
    int32_t virtualVoices = 100;
    int32_t realVoices = 16;
    core::string spatializer{"Room Spatializer"};
    bool disableAudio = true;
    bool virtualizeEffects = false;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(rolloff, "Rolloff Scale");
        transfer.Transfer(doppler, "Doppler Factor");
        transfer.Transfer(speakerMode, "Default Speaker Mode");
        transfer.Transfer(sampleRate, "m_SampleRate");
        transfer.Transfer(dspBufferSize, "m_DSPBufferSize");
        transfer.Transfer(virtualVoices, "m_VirtualVoiceCount");
        transfer.Transfer(realVoices, "m_RealVoiceCount");
        transfer.Transfer(spatializer, "m_SpatializerPlugin");
        // By the sizes in the dump the three floats and five ints fill 32 bytes and the string 4 +
        // 16 more, which makes 52. The two bools with their padding bring the total to 56.
        transfer.Align();
        transfer.Transfer(disableAudio, "m_DisableAudio");
        transfer.Transfer(virtualizeEffects, "m_VirtualizeEffects");
        transfer.Align();
    }
    static const char* GetTypeString() { return "AudioManager"; }
};

class AudioSettingsTest : public AudioManagerTest
{
};

// [SECTION] Settings
TEST_F(AudioSettingsTest, LayoutAndDefaults)
{
    // One string pins the names, order, sizes and alignment flags together, so reordering or
    // renaming a field in the manager fails here before it can make stored settings unreadable. A
    // size of -1 marks a node whose length varies: the string, its array, and the root that holds
    // them.
    const std::string expected =
        "AudioManager Base size=-1 flags=0x8000\n"
        "  float m_Volume size=4 flags=0x0\n"
        "  float Rolloff Scale size=4 flags=0x0\n"
        "  float Doppler Factor size=4 flags=0x0\n"
        "  int Default Speaker Mode size=4 flags=0x0\n"
        "  int m_SampleRate size=4 flags=0x0\n"
        "  int m_DSPBufferSize size=4 flags=0x0\n"
        "  int m_VirtualVoiceCount size=4 flags=0x0\n"
        "  int m_RealVoiceCount size=4 flags=0x0\n"
        "  string m_SpatializerPlugin size=-1 flags=0x4000\n"
        "    Array Array size=-1 array flags=0x1\n"
        "      int size size=4 flags=0x1\n"
        "      char data size=1 flags=0x1\n"
        "  bool m_DisableAudio size=1 flags=0x0\n"
        "  bool m_VirtualizeEffects size=1 flags=0x4000\n";
    EXPECT_EQ(expected, managertest::DumpTreeOf(*m_Manager));
    EXPECT_EQ(m_Manager->GetVolume(), 1.0f);
    EXPECT_EQ(m_Manager->GetRolloffScale(), 1.0f);
    EXPECT_EQ(m_Manager->GetDopplerFactor(), 1.0f);
    EXPECT_EQ(m_Manager->GetDefaultSpeakerMode(), 2);
    // Zero is a legal stored value for the rate and the buffer size: the clamping test below turns
    // negative ones into 0, not into some smallest real rate.
    EXPECT_EQ(m_Manager->GetSampleRate(), 0);
    EXPECT_EQ(m_Manager->GetDSPBufferSize(), 0);
    EXPECT_EQ(m_Manager->GetVirtualVoiceCount(), 512);
    EXPECT_EQ(m_Manager->GetRealVoiceCount(), 32);
    EXPECT_FALSE(m_Manager->HasSpatializerPlugin());
    EXPECT_FALSE(m_Manager->IsAudioDisabled());
    EXPECT_TRUE(m_Manager->GetVirtualizeEffects());
}

TEST_F(AudioSettingsTest, RoundTripsThroughEveryReader)
{
    StoredAll stored;
    // Loads the manager from the independent layout, which already exercises the converting path
    // once before its own output is compared.
    managertest::ConvertingReadFrom(*m_Manager, stored);
    const std::vector<uint8_t> bytes = managertest::WriteObject(*m_Manager);
    // The written bytes are exactly the stored layout's.
    dynamic_array<uint8_t> expected(kMemDefault);
    // Comparing with bytes that the manager did not write itself catches an error made alike in
    // its reading and its writing, which a plain round trip would hide.
    WriteValueToMemory(stored, expected);
    EXPECT_EQ(bytes, serializetest::ToVector(expected));
    // Kind 0 reads the bytes as they are, kind 1 reads them with swapped byte order, and kind 2
    // goes through the type tree and matches fields by name.
    for (int kind = 0; kind < 3; ++kind)
    {
        // A new object for each kind starts from the defaults, so nothing read by the previous
        // kind can stand in for a field that this one missed.
        managertest::ScopedObject<AudioManager> read;
        if (kind == 0)
            ASSERT_TRUE(managertest::ReadObject(*read, bytes));
        else if (kind == 1)
            ASSERT_TRUE(managertest::ReadObject(*read, managertest::SwappedBytesOf(*m_Manager), true));
        else
            managertest::ConvertingRead(*read, managertest::TreeOf(*m_Manager), bytes);
        // Writing again and comparing all bytes covers each field at once. The getters after it
        // check that the values also reach the accessors.
        EXPECT_EQ(bytes, managertest::WriteObject(*read)) << kind;
        EXPECT_EQ(read->GetRolloffScale(), 2.5f) << kind;
        EXPECT_EQ(read->GetDefaultSpeakerMode(), 5) << kind;
        EXPECT_EQ(read->GetSpatializerPluginName(), core::string("Room Spatializer")) << kind;
        EXPECT_TRUE(read->IsAudioDisabled()) << kind;
        EXPECT_FALSE(read->GetVirtualizeEffects()) << kind;
    }
}

TEST_F(AudioSettingsTest, LoadedValuesAreClampedIntoTheirRanges)
{
    struct Case
    {
        float volume;
        StoredOutput output;
        float expectedVolume;
        StoredOutput expected;
    };
    // The first row exceeds each upper limit and the second falls below each lower one. In the
    // third only the volume is out of order: NaN compares false with both limits, so a clamp must
    // choose its result on purpose, and silence (0) is expected, not full volume. The valid output
    // values of that row must come through unchanged.
    const Case cases[] = {
        {1.5f, {9, 192000, 9000, 5000, 300}, 1.0f, {7, 96000, 8192, 4095, 255}},
        {-1.0f, {0, -5, -1, 0, 0}, 0.0f, {1, 0, 0, 1, 1}},
        {NAN, {2, 44100, 512, 64, 8}, 0.0f, {2, 44100, 512, 64, 8}},
    };
    for (const Case& c : cases)
    {
        managertest::ScopedObject<AudioManager> settings;
        StoredVolume volume{c.volume};
        // The row is const while Transfer is a non-const member, so both layouts are copied before
        // they are read from.
        StoredOutput output = c.output;
        managertest::ConvertingReadFrom(*settings, volume);
        // This layout has no volume field, so the one loaded just before has to survive. The
        // second row depends on it: it expects 0, while a manager left at its default would give
        // 1.
        managertest::ConvertingReadFrom(*settings, output);
        settings->CheckConsistency();
        EXPECT_EQ(settings->GetVolume(), c.expectedVolume) << c.volume;
        EXPECT_EQ(settings->GetDefaultSpeakerMode(), c.expected.speakerMode) << c.output.speakerMode;
        EXPECT_EQ(settings->GetSampleRate(), c.expected.sampleRate) << c.output.sampleRate;
        EXPECT_EQ(settings->GetDSPBufferSize(), c.expected.dspBufferSize) << c.output.dspBufferSize;
        EXPECT_EQ(settings->GetVirtualVoiceCount(), c.expected.virtualVoices) << c.output.virtualVoices;
        EXPECT_EQ(settings->GetRealVoiceCount(), c.expected.realVoices) << c.output.realVoices;
    }
}

TEST_F(AudioSettingsTest, OnlyOutputSettingsRestartTheSoundSystem)
{
    Open();
    // The pointer is kept as a mark of identity. If it is still the same after Apply, the sound
    // system was not torn down and rebuilt.
    const soundkit::DSP* master = m_Manager->GetMasterDSP();
    // Recording begins after Open(), so a "close" found later can only come from applying the
    // settings.
    kitfake::StartRecording();
    StoredVolume volume{0.5f};
    Apply(volume);
    StoredRolloff rolloff{3.0f};
    Apply(rolloff);
    EXPECT_TRUE(kitfake::CallsNamed("close").empty()) << "volume and rolloff apply in place";
    EXPECT_EQ(m_Manager->GetMasterDSP(), master);

    // Against the defaults only the sample rate differs, 44100 in place of 0. One changed output
    // field is thus enough to restart, and the restart must close the old system exactly once.
    StoredOutput output{2, 44100, 0, 512, 32};
    Apply(output);
    EXPECT_EQ(kitfake::CallsNamed("close").size(), 1u);
    // The rate is asked of the running system, not of the manager, whose getter would return 44100
    // even if the restart had never happened.
    int rate = 0;
    ASSERT_EQ(System()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr), soundkit::kOk);
    EXPECT_EQ(rate, 44100);
    EXPECT_NE(m_Manager->GetSoundManager(), nullptr) << "the restarted system has its sound layer";
    // The global accessor must follow the manager to the new sound layer. One that kept the old
    // pointer would refer to an object of the closed system.
    EXPECT_EQ(GetSoundManager(), m_Manager->GetSoundManager());
}

TEST_F(AudioSettingsTest, ChangedEffectVirtualisationIsPassedToTheActiveSourcesWithoutARestart)
{
    Open();
    AudioTestSource* source = MakeComponent<AudioTestSource>("a");
    m_Manager->AddActiveSource(source);
    kitfake::StartRecording();
    ComponentCalls().clear();
    // Audio stays enabled, as by default, and only the effect switch changes from true to false.
    // That isolates the one setting that the sources have to hear about.
    StoredSwitches switches{false, false};
    Apply(switches);
    EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{"effects forced a"}));
    ComponentCalls().clear();
    // The same values again are no change, so the sources must not be called a second time.
    Apply(switches);
    EXPECT_TRUE(ComponentCalls().empty()) << "applied once";
    EXPECT_TRUE(kitfake::CallsNamed("close").empty());
}

TEST_F(AudioSettingsTest, MasterVolumeScalesOnlyTheUseVolumeGroups)
{
    StoredVolume volume{0.5f};
    // The volume is loaded before Open(), so this checks that newly created groups take the stored
    // value, not only that a later change reaches them.
    managertest::ConvertingReadFrom(*m_Manager, volume);
    Open();
    struct Case
    {
        soundkit::ChannelGroup* group;
        float gain;
    };
    const Case cases[] = {
        {m_Manager->GetChannelGroup_FX_UseVolume(), 0.5f},
        {m_Manager->GetChannelGroup_NoFX_UseVolume(), 0.5f},
        {m_Manager->GetChannelGroup_FX_IgnoreVolume(), 1.0f},
        {m_Manager->GetChannelGroup_NoFX_IgnoreVolume(), 1.0f},
    };
    const unsigned int block = BlockLength();
    for (const Case& c : cases)
    {
        // The sound is two blocks long, so the one rendered block can't run into its end.
        SoundHandle sound = IntegrateRampSound(*m_Manager->GetSoundManager(), block * 2);
        SoundChannel channel = sound.CreateChannel(true);
        ASSERT_FALSE(channel.IsNull());
        // The group is set while the channel is still held, and only then is the pause lifted.
        // Otherwise the start of the ramp could be mixed through another group.
        channel->setChannelGroup(c.group);
        channel->m_Paused = false;
        channel->UpdatePauseState();
        const std::vector<float> mix = Render(1);
        ASSERT_EQ(mix.size(), (size_t)block * 2);
        // The mix is interleaved stereo, so frame k has its first channel at 2 * k. Exact equality
        // is fair here, since scaling by 0.5 or 1 loses nothing in binary floating point. Every
        // 37th frame is enough to find a wrong gain or offset.
        for (unsigned int k = 0; k < block; k += 37)
            ASSERT_EQ(mix[2 * k], RampValue(k) * c.gain) << k;
        // Without this the channel would still sound in the next case, and its samples would add
        // to that case's mix.
        channel->Stop();
    }
}

TEST_F(AudioSettingsTest, DisabledAudioCreatesNothingAndUpdatesNothing)
{
    StoredSwitches switches{true, true};
    // The switch must be loaded before AwakeAfterLoad(), the first call that could start the sound
    // system. Open() is left out for the same reason.
    managertest::ConvertingReadFrom(*m_Manager, switches);
    AudioTestSource* source = MakeComponent<AudioTestSource>("a");
    m_Manager->AddActiveSource(source);
    m_Manager->AwakeAfterLoad(0);
    m_Manager->Update();
    m_Manager->FixedUpdate();
    EXPECT_EQ(System(), nullptr);
    EXPECT_EQ(m_Manager->GetChannelGroup_FX_UseVolume(), nullptr);
    EXPECT_EQ(m_Manager->GetSoundManager(), nullptr);
    // The source was registered, yet neither frame hook reached it, so disabled audio skips the
    // component walk as well as the system.
    EXPECT_TRUE(ComponentCalls().empty());
    EXPECT_EQ(m_Manager->GetDSPClock(), 0u);
    // GetIAudio() is usable only while the module exists, so the module is made just for this
    // check and destroyed again to leave nothing for later tests.
    CreateAudioModule();
    EXPECT_TRUE(GetIAudio()->IsAudioDisabled());
    DestroyAudioModule();
}

// [SECTION] Registries and the frame
TEST_F(AudioSettingsTest, TheFrameVisitsListenersThenSourcesThenZonesInRegistrationOrder)
{
    Open();
    AudioTestListener* first = MakeComponent<AudioTestListener>("first");
    AudioTestListener* second = MakeComponent<AudioTestListener>("second");
    AudioTestSource* source = MakeComponent<AudioTestSource>("source");
    AudioTestZone* zone = MakeComponent<AudioTestZone>("zone");
    // The kinds are registered in the reverse of the order in which the frame visits them, so a
    // single shared list would fail. Removing and re-adding the second listener puts it behind the
    // first, which makes the first one the answer of GetFirstListener().
    m_Manager->AddReverbZone(zone);
    m_Manager->AddActiveSource(source);
    m_Manager->AddListener(second);
    m_Manager->AddListener(first);
    m_Manager->RemoveListener(second);
    m_Manager->AddListener(second);
    EXPECT_EQ(m_Manager->GetFirstListener(), first);
    m_Manager->Update();
    m_Manager->FixedUpdate();
    // The fixed step calls listeners and sources but has no entry for the zone, which takes part
    // in the normal update only.
    EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{"update first", "update second", "update source", "update zone", "fixed first",
                                                          "fixed second", "fixed source"}));
    const EffectHostRecord& host = GetEffectHostRecord();
    EXPECT_EQ(host.sampleRate.load(), kRate);
    // The flags share one word, so each is masked out before it is compared.
    EXPECT_EQ(host.flags.load() & EffectHostRecord::kFlagUpdated, EffectHostRecord::kFlagUpdated);
    EXPECT_EQ(host.flags.load() & EffectHostRecord::kFlagPlayerPaused, 0u);

    m_Manager->RemoveListener(first);
    m_Manager->RemoveSource(source);
    m_Manager->RemoveReverbZone(zone);
    ComponentCalls().clear();
    m_Manager->Update();
    EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{"update second"}));
    // With the first listener gone the next in line takes its place, without being registered
    // again.
    EXPECT_EQ(m_Manager->GetFirstListener(), second);
}

TEST_F(AudioSettingsTest, ASourceThatLeavesDuringTheFrameDoesNotStopTheWalk)
{
    Open();
    AudioTestSource* a = MakeComponent<AudioTestSource>("a");
    AudioTestSource* b = MakeComponent<AudioTestSource>("b");
    AudioTestSource* c = MakeComponent<AudioTestSource>("c");
    for (AudioTestSource* source : {a, b, c})
        m_Manager->AddActiveSource(source);
    // a's channels end during its update: it leaves, and so does b, which has not run yet.
    a->onUpdate = [this, a, b] {
        m_Manager->RemoveSource(a);
        m_Manager->RemoveSource(b);
    };
    // The walk must step from a to c although both a and its successor b were unlinked inside a's
    // callback. A loop that fetched the next node before calling a would hold b, call it after its
    // removal, or lose c.
    m_Manager->Update();
    EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{"update a", "update c"}));
    ComponentCalls().clear();
    // The second frame shows that the removals lasted and that c is still linked properly.
    m_Manager->Update();
    EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{"update c"}));
}

// [SECTION] Scheduled starts and pauses
class ScheduleTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Open();
        m_Sound = IntegrateRampSound(*m_Manager->GetSoundManager(), 4096);
        m_Source = MakeComponent<AudioTestSource>("s");
        m_Source->m_Channel = m_Sound.CreateChannel(true);
        ASSERT_FALSE(m_Source->m_Channel.IsNull());
    }
    // Undoes SetUp() in reverse: channel, sound, then the base fixture. The null check covers a
    // SetUp() that stopped because no channel was to be had.
    void TearDown() override
    {
        if (!m_Source->m_Channel.IsNull())
            m_Source->m_Channel->Stop();
        m_Sound.Release();
        AudioManagerTest::TearDown();
    }

    uint64_t StartDelay()
    {
        unsigned int high = 0, low = 0;
        EXPECT_EQ(m_Source->m_Channel->getDelay(soundkit::kDelayTypeDspClockStart, &high, &low), soundkit::kOk);
        // The kit keeps the clock as two 32-bit halves. The cast has to come before the shift,
        // because shifting a 32-bit value by 32 is undefined.
        return ((uint64_t)high << 32) | low;
    }
    void SetClock(uint64_t clock)
    {
        // ASSERT_EQ returns from the enclosing function and so needs one that returns void.
        // StartDelay() returns a value and has to use EXPECT_EQ. A failure here ends only this
        // helper, not the test that called it.
        ASSERT_EQ(soundkit::Test_SetDSPClock(System(), (unsigned int)(clock >> 32), (unsigned int)clock), soundkit::kOk);
    }

    SoundHandle m_Sound;
    AudioTestSource* m_Source = nullptr;
};

TEST_F(ScheduleTest, ScheduledTimesBecomeStartClocks)
{
    struct Case
    {
        double time;
        uint64_t now;
        uint64_t pausedTicks;  // a pause that ended before the start
        uint64_t expected;     // for a positive time: plus every paused tick so far
    };
    // At 48000 ticks per second, -0.5 at clock 1000 gives 25000. A positive 2.0 gives 96000 plus
    // all paused ticks, so 144000 once 48000 have been paused, whatever the clock shows now. The
    // last row starts 4096 ticks below 2^32 and ends 43904 above it, which fails if the high half
    // is dropped. Being a delay, it takes no paused ticks.
    const Case cases[] = {
        {-0.5, 1000, 0, 1000 + 24000},                    // a delay from the update that starts it
        {2.0, 500000, 0, 96000},                           // an absolute time on the pause-free clock
        {2.0, 500000, 48000, 96000},                       // pauses move it later
        {-1.0, 0xFFFFF000ull, 4800, 0xFFFFF000ull + 48000},  // across the 32-bit word, pauses or not
    };
    for (const Case& c : cases)
    {
        const uint64_t pausedBefore = m_Manager->GetPausedTicks();
        // A pause is measured as the clock at its end minus the clock at its start, so setting the
        // clock around the two calls makes one of exactly pausedTicks. The total keeps growing
        // over the rows, hence the comparison with the earlier value.
        SetClock(1);
        m_Manager->SetApplicationPause(true);
        SetClock(1 + c.pausedTicks);
        m_Manager->SetApplicationPause(false);
        ASSERT_EQ(m_Manager->GetPausedTicks(), pausedBefore + c.pausedTicks);
        SetClock(c.now);
        m_Manager->ScheduleSource(m_Source, c.time);
        ComponentCalls().clear();
        m_Manager->StartScheduledSources();
        const uint64_t expected = c.expected + (c.time > 0.0 ? m_Manager->GetPausedTicks() : 0);
        EXPECT_EQ(StartDelay(), expected) << c.time << " at " << c.now;
        EXPECT_TRUE(m_Source->m_HasScheduledStartDelay);
        EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{"3d s", "pause s"}));
        m_Manager->Update();
        EXPECT_EQ(ComponentCalls().back(), "update s") << "the started source is active";
        // The started source joined the active list, so it is taken out again before the next row
        // schedules it.
        m_Manager->RemoveSource(m_Source);
    }
}

TEST_F(ScheduleTest, ATimeOfZeroStartsWithoutADelayAndEveryScheduledSourceLeavesTheQueue)
{
    AudioTestSource* other = MakeComponent<AudioTestSource>("other");
    m_Manager->ScheduleSource(m_Source, 0.0);
    m_Manager->ScheduleSource(other, -0.25);
    // Scheduling a source that already waits moves it to the end and leaves no second entry. That
    // is why "other" comes first in the calls below, although it was scheduled later than the
    // first entry for s.
    m_Manager->ScheduleSource(m_Source, 0.0);  // once only, at the end
    m_Manager->StartScheduledSources();
    EXPECT_EQ(StartDelay(), 0u);
    EXPECT_FALSE(m_Source->m_HasScheduledStartDelay);
    EXPECT_TRUE(other->m_HasScheduledStartDelay);
    EXPECT_EQ(ComponentCalls(), (std::vector<std::string>{"3d other", "pause other", "3d s", "pause s"}));
    ComponentCalls().clear();
    m_Manager->StartScheduledSources();
    EXPECT_TRUE(ComponentCalls().empty()) << "the queue is empty";
    m_Manager->UnscheduleSource(other);
}

TEST_F(ScheduleTest, NonFiniteAndHugeTimesSaturateInsteadOfWrapping)
{
    SetClock(100);
    const double times[] = {NAN, -INFINITY, 1e300};
    // NaN counts as no delay and starts at the current clock, 100. The other two must be limited
    // before they are converted, since casting a double beyond the range of uint64_t is undefined.
    // The sum needs the same care: 100 added to UINT64_MAX would wrap to 99.
    const uint64_t expected[] = {100, UINT64_MAX, UINT64_MAX};
    for (size_t i = 0; i < 3; ++i)
    {
        m_Manager->ScheduleSource(m_Source, times[i]);
        m_Manager->StartScheduledSources();
        EXPECT_EQ(StartDelay(), expected[i]) << times[i];
    }
}

TEST_F(ScheduleTest, APauseOfOneSecondAddsOneSecondOfTicksWhicheverFlagsAndOrder)
{
    enum Flag
    {
        kApplication,
        kListener,
    };
    struct Step
    {
        Flag flag;
        bool on;
    };
    const std::vector<std::vector<Step>> orders = {
        {{kApplication, true}, {kApplication, false}},
        {{kListener, true}, {kListener, false}},
        {{kApplication, true}, {kListener, true}, {kApplication, false}, {kListener, false}},
        {{kListener, true}, {kApplication, true}, {kListener, false}, {kApplication, false}},
    };
    uint64_t clock = 10000;
    for (const std::vector<Step>& order : orders)
    {
        const uint64_t before = m_Manager->GetPausedTicks();
        // The second rising step and the first falling one change nothing for the clock.
        for (size_t i = 0; i < order.size(); ++i)
        {
            // Time advances only before the last step, so the whole second lies where just one
            // flag is still set in the longer orders. If the first flag to fall ended the pause,
            // those orders would count 0.
            if (i == order.size() - 1)
                clock += kRate;
            SetClock(clock);
            if (order[i].flag == kApplication)
                m_Manager->SetApplicationPause(order[i].on);
            else
                m_Manager->SetListenerPause(order[i].on);
        }
        EXPECT_EQ(m_Manager->GetPausedTicks() - before, (uint64_t)kRate) << order.size();
        // These ticks pass with no pause on. If they were counted, the next order would find more
        // than one second.
        clock += 777;
    }
}

TEST_F(ScheduleTest, EachPauseChangeIsAppliedToTheActiveSourcesAsTheyAnswerForThemselves)
{
    AudioTestSource* ignoring = MakeComponent<AudioTestSource>("ignoring");
    ignoring->ignoresListenerPause = true;
    m_Manager->AddActiveSource(m_Source);
    m_Manager->AddActiveSource(ignoring);
    struct Case
    {
        bool listener;
        bool application;
        bool sourcePaused;
        bool ignoringPaused;
    };
    // Each row changes exactly one flag from the row before, so the order matters. The source that
    // ignores the listener's pause follows the application flag alone. The other is paused while
    // either flag is on, so it stays paused in the third row when the listener's flag falls first.
    const Case cases[] = {
        {true, false, true, false},
        {true, true, true, true},
        {false, true, true, true},
        {false, false, false, false},
    };
    for (const Case& c : cases)
    {
        ComponentCalls().clear();
        m_Manager->SetListenerPause(c.listener);
        m_Manager->SetApplicationPause(c.application);
        EXPECT_FALSE(ComponentCalls().empty());
        EXPECT_EQ(m_Source->paused, c.sourcePaused) << c.listener << c.application;
        EXPECT_EQ(ignoring->paused, c.ignoringPaused) << c.listener << c.application;
        // The argument tells whether the asker ignores the listener's pause, so the manager must
        // give the same answer that each source worked out for itself.
        EXPECT_EQ(m_Manager->IsPausedFor(false), c.sourcePaused);
        EXPECT_EQ(m_Manager->IsPausedFor(true), c.ignoringPaused);
    }
    ComponentCalls().clear();
    m_Manager->SetApplicationPause(false);
    EXPECT_TRUE(ComponentCalls().empty()) << "an unchanged flag changes nothing";
}

}  // namespace audio_manager_tests
