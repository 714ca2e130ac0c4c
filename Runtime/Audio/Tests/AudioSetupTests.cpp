// The sound system's set-up: the group tree and the master unit, the global reverb's place,
// the output's fallbacks, failed set-up steps, close and restart of the audio components,
// output drivers by identifier, device-list changes and the configuration-changed
// notification.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"

namespace audio_setup_tests
{
using namespace audiotest;

// Takes the audio manager's sound system through set-up, failing steps, close, restart and driver
// changes, and checks what the kit and the manager report afterwards. Small helpers wrap the kit's
// getters and expect success, so a test can compare names, parents and inputs directly. Drivers,
// stored settings and injected faults have to be in place before the system is opened, since the
// set-up consults them. Some tests put a manager of their own in the global manager slot and must
// put the fixture's manager back at the end. The driver tests use a derived fixture that opens
// with three drivers and counts configuration notifications.
struct StoredOutput
{
    int32_t speakerMode;
    int32_t sampleRate;
    int32_t dspBufferSize;
    template<class T>
    void Transfer(T& transfer)
    {
        // These strings, not the member names, identify the fields in the stored data, so they
        // have to match the manager's own. The first one contains spaces.
        transfer.Transfer(speakerMode, "Default Speaker Mode");
        transfer.Transfer(sampleRate, "m_SampleRate");
        transfer.Transfer(dspBufferSize, "m_DSPBufferSize");
    }
    static const char* GetTypeString() { return "AudioManager"; }
};

const char* KitText(soundkit::Result result) { return (soundkit::ErrorString)(result); }

std::string GroupName(soundkit::ChannelGroup* group)
{
    // The buffer starts zeroed, so a failed getName yields an empty string and not stray bytes.
    char name[64] = {};
    EXPECT_EQ(group->getName(name, sizeof(name)), soundkit::kOk);
    return name;
}

soundkit::ChannelGroup* Parent(soundkit::ChannelGroup* group)
{
    // Null is a valid answer: the master group has no parent.
    soundkit::ChannelGroup* parent = nullptr;
    EXPECT_EQ(group->getParentGroup(&parent), soundkit::kOk);
    return parent;
}

std::string UnitName(soundkit::DSP* dsp)
{
    // getInfo takes no buffer size, so the array itself has to be large enough for the kit's unit
    // names.
    char name[32] = {};
    EXPECT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), soundkit::kOk);
    return name;
}

std::vector<std::string> InputNames(soundkit::DSP* dsp)
{
    int count = 0;
    EXPECT_EQ(dsp->getNumInputs(&count), soundkit::kOk);
    // Names are kept in the kit's input order, and duplicates stay in, so the size of the result
    // is the number of inputs.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
    {
        soundkit::DSP* input = nullptr;
        EXPECT_EQ(dsp->getInput(i, &input, nullptr), soundkit::kOk);
        names.push_back(UnitName(input));
    }
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& n : names)
        if (n == name)
            return true;
    return false;
}

// The getters below need an open system, because they call through System() without a check. Each
// starts from a placeholder (raw mode, rate 0, driver -1), so a call that writes nothing is not
// taken for a real answer.
class AudioSetupTest : public AudioManagerTest
{
protected:
    soundkit::SpeakerMode KitSpeakerMode()
    {
        soundkit::SpeakerMode mode = soundkit::kSpeakerModeRaw;
        EXPECT_EQ(System()->getSpeakerMode(&mode), soundkit::kOk);
        return mode;
    }
    int KitRate()
    {
        int rate = 0;
        EXPECT_EQ(System()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr), soundkit::kOk);
        return rate;
    }
    int KitDriver()
    {
        int driver = -1;
        EXPECT_EQ(System()->getDriver(&driver), soundkit::kOk);
        return driver;
    }
};

// [SECTION] Groups and units
TEST_F(AudioSetupTest, TheFourGroupsHangUnderTheMasterInPairs)
{
    Open();
    soundkit::ChannelGroup* master = m_Manager->GetChannelGroup_FMODMaster();
    ASSERT_NE(master, nullptr);
    struct Case
    {
        soundkit::ChannelGroup* group;
        const char* name;
        soundkit::ChannelGroup* parent;
    };
    // The pairs are nested: each UseVol group hangs under its IgnoreVol partner, and only the
    // IgnoreVol groups hang directly under the master.
    const Case cases[] = {
        {m_Manager->GetChannelGroup_FX_IgnoreVolume(), "FX_IgnoreVol", master},
        {m_Manager->GetChannelGroup_FX_UseVolume(), "FX_UseVol", m_Manager->GetChannelGroup_FX_IgnoreVolume()},
        {m_Manager->GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_IgnoreVol", master},
        {m_Manager->GetChannelGroup_NoFX_UseVolume(), "NoFX_UseVol", m_Manager->GetChannelGroup_NoFX_IgnoreVolume()},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.group, nullptr) << c.name;
        EXPECT_EQ(GroupName(c.group), c.name);
        EXPECT_EQ(Parent(c.group), c.parent) << c.name;
    }
    EXPECT_EQ(Parent(master), nullptr);
    // The master unit sits right below the master group's head.
    soundkit::DSP* head = nullptr;
    // Input 0 of the head is the unit right before it in the signal path, so the whole mix of the
    // master group passes through the master unit last.
    ASSERT_EQ(master->getDSPHead(&head), soundkit::kOk);
    soundkit::DSP* below = nullptr;
    ASSERT_EQ(head->getInput(0, &below, nullptr), soundkit::kOk);
    EXPECT_EQ(below, m_Manager->GetMasterDSP());
    EXPECT_EQ(UnitName(below), "MasterDSP");
}

TEST_F(AudioSetupTest, TheMasterUnitCountsEveryRenderedFrameAndPassesTheMixOn)
{
    Open();
    const EffectHostRecord& host = GetEffectHostRecord();
    const unsigned int block = BlockLength();
    EXPECT_EQ(host.dspBufferLength.load(), block);
    // The clock is read first and only the difference is checked, since it may have moved before
    // this point. With blocks of 1024 frames, three blocks must add 3072.
    const uint64_t before = host.dspClock.load();
    // The sound is as long as the three rendered blocks, so there is a ramp value to compare for
    // every frame.
    SoundHandle sound = IntegrateRampSound(*m_Manager->GetSoundManager(), block * 3);
    SoundChannel channel = sound.CreateChannel(false);
    const std::vector<float> mix = Render(3);
    EXPECT_EQ(host.dspClock.load() - before, (uint64_t)block * 3);
    ASSERT_EQ(mix.size(), (size_t)block * 3 * 2);
    // The mix is interleaved stereo, so frame k has its right sample at 2k + 1. Every 101st frame
    // is compared, which spreads the checks over all three blocks. Equality is exact: the master
    // unit must not change the samples.
    for (unsigned int k = 0; k < block * 3; k += 101)
        ASSERT_EQ(mix[2 * k + 1], RampValue(k)) << k;
    channel->Stop();
}

TEST_F(AudioSetupTest, TheGlobalReverbMovesFromTheOutputUnderTheMasterUnit)
{
    Open();
    soundkit::Reverb* reverb = nullptr;
    ASSERT_EQ(System()->createReverb(&reverb), soundkit::kOk);
    soundkit::DSP* head = nullptr;
    ASSERT_EQ(m_Manager->GetChannelGroup_FMODMaster()->getDSPHead(&head), soundkit::kOk);
    // Three units matter here: the output that the head feeds, where the kit attaches the new
    // reverb; the master unit at the head's input 0; and the target at the master unit's own input
    // 0. Once moved to the target, the reverb's signal passes through the master unit like the
    // rest of the mix.
    soundkit::DSP* output = nullptr;
    ASSERT_EQ(head->getOutput(0, &output, nullptr), soundkit::kOk);
    soundkit::DSP* masterUnit = nullptr;
    ASSERT_EQ(head->getInput(0, &masterUnit, nullptr), soundkit::kOk);
    soundkit::DSP* target = nullptr;
    ASSERT_EQ(masterUnit->getInput(0, &target, nullptr), soundkit::kOk);
    ASSERT_TRUE(Contains(InputNames(output), "SFX Reverb")) << "the kit makes it an input of its output";
    ASSERT_FALSE(Contains(InputNames(target), "SFX Reverb"));

    m_Manager->RerouteGlobalReverb();
    EXPECT_FALSE(Contains(InputNames(output), "SFX Reverb"));
    EXPECT_TRUE(Contains(InputNames(target), "SFX Reverb"));
    EXPECT_EQ(InputNames(output).size(), 1u) << "only the master group's head is left";
    // The call must be repeatable. The reverb is no longer an input of the output, so the second
    // call has to leave it under the target.
    m_Manager->RerouteGlobalReverb();
    EXPECT_TRUE(Contains(InputNames(target), "SFX Reverb")) << "a second walk finds nothing to move";
    EXPECT_EQ(reverb->release(), soundkit::kOk);
}

// [SECTION] Output
TEST_F(AudioSetupTest, WithoutDriversTheNoSoundOutputRunsAndTheDriversDefaultsStay)
{
    // The recorder is created before Open so that it also catches messages logged during the
    // set-up.
    LogRecorder log;
    Open();
    // The variable starts as auto-detect, so the check below can pass only if the kit reports the
    // no-sound output.
    soundkit::OutputType output = soundkit::kOutputTypeAutoDetect;
    ASSERT_EQ(System()->getOutput(&output), soundkit::kOk);
    EXPECT_EQ(output, soundkit::kOutputTypeNoSound);
    EXPECT_EQ(KitRate(), kRate);
    EXPECT_EQ(BlockLength(), 1024u) << "the kit's own length";
    EXPECT_NE(m_Manager->GetSoundManager(), nullptr);
    EXPECT_EQ(GetSoundManager(), m_Manager->GetSoundManager());
    EXPECT_EQ(GetSoundKitSystem(), System());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AudioSetupTest, OutputSettingsReachTheKitWithTheirFallbacks)
{
    struct Case
    {
        StoredOutput stored;
        soundkit::SpeakerMode driverMode;
        const char* faultCall;  // refused once with kErrInvalidParam
        soundkit::SpeakerMode speakerMode;
        int rate;
        unsigned int bufferLength;
        const char* warning;
    };
    const char* const kStereoFallback =
        "FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.";
    // The stored values are speaker mode, rate and buffer length. A rate or length of 0 leaves the
    // kit's own, kRate and 1024, and a refused rate of 7000 ends the same way without a warning.
    // Stored mode 5 gives stereo on a stereo driver but 5.1 on a 7.1 driver, while mode 7 gives
    // the matrix mode even on a stereo driver. In the last row the driver could do 5.1, but the
    // kit refuses the call, so stereo is used and a warning is logged.
    const Case cases[] = {
        {{2, 7000, 0}, soundkit::kSpeakerModeStereo, nullptr, soundkit::kSpeakerModeStereo, kRate, 1024, nullptr},  // rate refused
        {{2, 44100, 512}, soundkit::kSpeakerModeStereo, nullptr, soundkit::kSpeakerModeStereo, 44100, 512, nullptr},
        {{7, 0, 0}, soundkit::kSpeakerModeStereo, nullptr, soundkit::kSpeakerModeMatrix5Point1, kRate, 1024, nullptr},
        {{5, 0, 0}, soundkit::kSpeakerModeStereo, nullptr, soundkit::kSpeakerModeStereo, kRate, 1024, nullptr},
        {{5, 0, 0}, soundkit::kSpeakerMode7Point1, nullptr, soundkit::kSpeakerMode5Point1, kRate, 1024, nullptr},
        {{4, 0, 0}, soundkit::kSpeakerMode5Point1, "System::setSpeakerMode", soundkit::kSpeakerModeStereo, kRate, 1024, kStereoFallback},
    };
    for (const Case& c : cases)
    {
        // Each case starts with a manager of its own, so no system or setting carries over from
        // the case before. It goes into the global slot before it is loaded.
        managertest::ScopedObject<AudioManager> settings;
        settings->Reset();
        SetGameManager(kAudioManagerSlot, settings.get());
        // The driver's mode must be set before AwakeAfterLoad, which opens the system and limits
        // the stored mode by it.
        SetDrivers(1, c.driverMode);
        StoredOutput stored = c.stored;
        // Only the three stored fields are read; Reset has given the others their defaults.
        managertest::ConvertingReadFrom(*settings, stored);
        if (c.faultCall != nullptr)
            ASSERT_EQ(soundkit::Test_InjectFault(c.faultCall, soundkit::kErrInvalidParam, 1), soundkit::kOk);
        LogRecorder log;
        settings->AwakeAfterLoad(0);
        soundkit::System* system = settings->GetFMODSystem();
        ASSERT_NE(system, nullptr);
        soundkit::SpeakerMode mode = soundkit::kSpeakerModeRaw;
        int rate = 0;
        unsigned int length = 0;
        ASSERT_EQ(system->getSpeakerMode(&mode), soundkit::kOk);
        ASSERT_EQ(system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr), soundkit::kOk);
        ASSERT_EQ(system->getDSPBufferSize(&length, nullptr), soundkit::kOk);
        EXPECT_EQ(mode, c.speakerMode) << c.stored.speakerMode;
        EXPECT_EQ(rate, c.rate) << c.stored.sampleRate;
        EXPECT_EQ(length, c.bufferLength) << c.stored.dspBufferSize;
        const std::vector<LogRecorder::Entry> entries = log.Entries();
        // The count is exact, so an unexpected message fails a case as much as a missing warning
        // does.
        ASSERT_EQ(entries.size(), c.warning != nullptr ? 1u : 0u) << c.stored.speakerMode;
        if (c.warning != nullptr)
        {
            EXPECT_EQ(entries[0].message, c.warning);
            EXPECT_EQ(entries[0].mode, kLogModeScriptingWarning);
        }
        // Re-applied settings are what the output was asked: no restart.
        kitfake::StartRecording();
        // The manager has to compare with the settings it asked for, not with those in effect. In
        // the row that stores mode 5 on a stereo driver the kit runs in stereo, so a comparison
        // with the running mode would find a difference and close the system at each load.
        settings->AwakeAfterLoad(0);
        EXPECT_TRUE(kitfake::CallsNamed("close").empty()) << c.stored.speakerMode;
        soundkit::Test_ClearFaults();
    }
    // The managers of the loop are gone by now, so the slot gets the fixture's manager back before
    // TearDown.
    SetGameManager(kAudioManagerSlot, m_Manager);
}

TEST_F(AudioSetupTest, AFailedInitFallsBackToTheNullOutputOnceThenDisablesAudio)
{
    SetDrivers(1);
    // The fault hits only the first init. The retry with the null output succeeds, and the set-up
    // goes on to the sound manager.
    ASSERT_EQ(soundkit::Test_InjectFault("System::init", soundkit::kErrOutputInit, 1), soundkit::kOk);
    {
        LogRecorder log;
        Open();
        EXPECT_EQ(log.Count("FMOD failed to initialize the output device, attempting to initialize the null output."), 1);
        soundkit::OutputType output = soundkit::kOutputTypeAutoDetect;
        ASSERT_EQ(System()->getOutput(&output), soundkit::kOk);
        EXPECT_EQ(output, soundkit::kOutputTypeNoSound);
        EXPECT_NE(m_Manager->GetSoundManager(), nullptr) << "the rest of the set-up ran";
    }
    // A restart whose init fails twice leaves no system and audio disabled for good.
    ASSERT_EQ(soundkit::Test_InjectFault("System::init", soundkit::kErrOutputInit, 1), soundkit::kOk);
    // Together the two faults cover the restart's first init and its retry with the null output,
    // so no output is left to try.
    ASSERT_EQ(soundkit::Test_InjectFault("System::init", soundkit::kErrOutputInit, 2), soundkit::kOk);
    LogRecorder log;
    m_Manager->RestartSoundSystem();
    EXPECT_EQ(System(), nullptr);
    EXPECT_TRUE(m_Manager->IsAudioDisabled());
    EXPECT_EQ(GetSoundManager(), nullptr);
    // The kit's error text is logged once for the whole failed start and stays readable through
    // GetLastErrorText.
    EXPECT_EQ(log.Count(std::string("FMOD failed to initialize ... ") + KitText(soundkit::kErrOutputInit)), 1);
    EXPECT_EQ(m_Manager->GetLastErrorText(), KitText(soundkit::kErrOutputInit));
    // The faults are cleared first, so it is the disabled state and not a leftover fault that
    // keeps the next load from starting a system.
    soundkit::Test_ClearFaults();
    m_Manager->AwakeAfterLoad(0);
    EXPECT_EQ(System(), nullptr) << "nothing starts while audio is disabled";
}

TEST_F(AudioSetupTest, AFailedSetUpStepIsReportedWithTheKitsText)
{
    struct Case
    {
        const char* call;
        const char* message;
        bool systemKept;    // the kit object exists afterwards
        bool disablesAudio;  // the output failed
    };
    // The failures fall into three groups. If the kit object can't be created there is nothing to
    // keep, but audio is not disabled. A failed driver, buffer or channel-count step counts as a
    // failed output: the system is dropped and audio is disabled. The other steps keep the kit
    // object and leave audio enabled. No row ends with a sound manager.
    const Case cases[] = {
        {"System_Create", "FMOD failed to initialize ... ", false, false},
        {"System::setStreamBufferSize", "FMOD failed to initialize ... ", true, false},
        {"System::setCallback", "FMOD failed to setup system callbacks ... ", true, false},
        {"System::set3DRolloffCallback", "FMOD failed to setup channel callbacks ... ", true, false},
        {"System::getDriverCaps", "FMOD failed to get driver capabilities ... ", false, true},
        {"System::setDSPBufferSize", "FMOD failed to set DSP Buffer size ... ", false, true},
        {"System::setSoftwareChannels", "FMOD failed to set software channel count ... ", false, true},
        {"System::getMasterChannelGroup", "FMOD failed to setup channel groups ... ", true, false},
        {"System::createChannelGroup", "FMOD failed to setup channel groups ... ", true, false},
    };
    for (const Case& c : cases)
    {
        managertest::ScopedObject<AudioManager> settings;
        settings->Reset();
        SetGameManager(kAudioManagerSlot, settings.get());
        ASSERT_EQ(soundkit::Test_InjectFault(c.call, soundkit::kErrInternal, 1), soundkit::kOk);
        LogRecorder log;
        // The system is opened directly and not through a load, so the return value can be checked
        // as well.
        EXPECT_FALSE(settings->OpenSoundSystem()) << c.call;
        EXPECT_EQ(log.Count(std::string(c.message) + KitText(soundkit::kErrInternal)), 1) << c.call;
        EXPECT_EQ(settings->GetLastErrorText(), KitText(soundkit::kErrInternal)) << c.call;
        EXPECT_EQ(settings->GetFMODSystem() != nullptr, c.systemKept) << c.call;
        EXPECT_EQ(settings->IsAudioDisabled(), c.disablesAudio) << c.call;
        EXPECT_EQ(settings->GetSoundManager(), nullptr) << c.call;
        // A fault that is still waiting would otherwise fail a step of the next case.
        soundkit::Test_ClearFaults();
    }
    SetGameManager(kAudioManagerSlot, m_Manager);
}

TEST_F(AudioSetupTest, AKitWithoutDebugOutputIsReportedAndTheSetUpGoesOn)
{
    // The level is zeroed so that the value read at the end can only come from the restart. This
    // has to happen before the fault is injected, or this call would use it up.
    ASSERT_EQ(soundkit::Debug_SetLevel(0), soundkit::kOk);
    ASSERT_EQ(soundkit::Test_InjectFault("Debug_SetLevel", soundkit::kErrUnsupported, 1), soundkit::kOk);
    LogRecorder log;
    Open();
    EXPECT_EQ(log.Count("This version of FMOD does not support debug output. Please rebuild Morva with the Debug (-D postfixed) "
                        "version of the FMOD libraries, or turn off the FMOD logging switches."),
              1);
    EXPECT_NE(m_Manager->GetSoundManager(), nullptr);
    // Taken at the next start.
    unsigned int level = 0;
    // With the fault cleared, the restart's own Debug_SetLevel call gets through.
    soundkit::Test_ClearFaults();
    m_Manager->RestartSoundSystem();
    ASSERT_EQ(soundkit::Debug_GetLevel(&level), soundkit::kOk);
    EXPECT_EQ(level, 0x09000000u);
}

// [SECTION] Close and restart
TEST_F(AudioSetupTest, CloseReachesEveryLoadedComponentAndRestartTheRegisteredOnes)
{
    Open();
    AudioTestSource* source = MakeComponent<AudioTestSource>("source");
    AudioTestListener* listening = MakeComponent<AudioTestListener>("listening");
    // This listener and the zone called "idle zone" are loaded but not added to the manager. They
    // must be released on close but not attached or activated by the restart.
    MakeComponent<AudioTestListener>("idle");
    AudioTestZone* zone = MakeComponent<AudioTestZone>("zone");
    MakeComponent<AudioTestZone>("idle zone");
    m_Manager->AddListener(listening);
    m_Manager->AddReverbZone(zone);
    (void)source;
    int notifications = 0;
    auto count = [](void* userData) { ++*static_cast<int*>(userData); };
    GetEngineCallbacks().audioConfigurationReset.Register(nullptr, count, &notifications);

    m_Manager->RestartSoundSystem();
    std::vector<std::string> calls = ComponentCalls();
    // Close makes five release calls, one for each component, and only these are sorted. The three
    // calls after them keep their order, since the restart is expected to wake the source, then
    // attach the listener's filters, then activate the zone.
    std::sort(calls.begin(), calls.begin() + 5);  // the loaded objects come in no set order
    EXPECT_EQ(calls, (std::vector<std::string>{"release filters idle", "release filters listening", "release groups source",
                                               "release reverb idle zone", "release reverb zone", "awake source",
                                               "attach filters listening", "activate zone"}));
    EXPECT_EQ(notifications, 1);
    EXPECT_NE(m_Manager->GetChannelGroup_FX_UseVolume(), nullptr);
    // The callback list is global and holds the address of a local counter, so the entry has to go
    // before the test returns. It is found by the same function and user data it was registered
    // with.
    GetEngineCallbacks().audioConfigurationReset.Unregister(count, &notifications);
}

TEST_F(AudioSetupTest, CloseLeavesTheSystemWithoutGroupsAndTheSoundLayerUninstalled)
{
    Open();
    soundkit::System* system = System();
    m_Manager->CloseSoundSystem();
    EXPECT_EQ(System(), system) << "the kit object stays for a later start";
    EXPECT_EQ(m_Manager->GetChannelGroup_FX_UseVolume(), nullptr);
    EXPECT_EQ(m_Manager->GetChannelGroup_FMODMaster(), nullptr);
    EXPECT_EQ(m_Manager->GetMasterDSP(), nullptr);
    EXPECT_EQ(m_Manager->GetSoundManager(), nullptr);
    EXPECT_EQ(GetSoundManager(), nullptr);
    EXPECT_EQ(GetSoundKitSystem(), nullptr);
    // The handle still answers, but as an uninitialized system: it was closed, not released. A
    // released one answers with an invalid handle, as the test of destroying the settings shows.
    EXPECT_EQ(system->getDSPClock(nullptr, nullptr), soundkit::kErrUninitialized);
    // Opening again works on the kept kit object and builds new groups.
    EXPECT_TRUE(m_Manager->OpenSoundSystem());
    EXPECT_NE(m_Manager->GetChannelGroup_FX_UseVolume(), nullptr);
}

TEST_F(AudioSetupTest, DestroyingTheSettingsReleasesTheSystem)
{
    // The pointer is declared outside the block so that the handle can still be tried after its
    // manager has been destroyed.
    soundkit::System* system = nullptr;
    {
        managertest::ScopedObject<AudioManager> settings;
        settings->Reset();
        SetGameManager(kAudioManagerSlot, settings.get());
        settings->AwakeAfterLoad(0);
        system = settings->GetFMODSystem();
        ASSERT_NE(system, nullptr);
    }
    unsigned int version = 0;
    // An invalid handle means the system was released and not just closed.
    EXPECT_EQ(system->getVersion(&version), soundkit::kErrInvalidHandle);
    // Destroying the manager also has to empty the global slot; the fixture's manager goes back in
    // afterwards.
    EXPECT_EQ(GetAudioManagerIfExists(), nullptr);
    EXPECT_EQ(GetSoundManager(), nullptr);
    SetGameManager(kAudioManagerSlot, m_Manager);
}

// [SECTION] Output drivers
class AudioDriverTest : public AudioSetupTest
{
protected:
    void SetUp() override
    {
        AudioSetupTest::SetUp();
        // The drivers have to exist before Open, so that the system starts on driver 0 of three.
        // The counter is zeroed and the recording started last, which leaves only the test's own
        // notifications and kit calls to be counted.
        SetDrivers(3);
        Open();
        GetEngineCallbacks().audioConfigurationReset.Register(nullptr, &CountNotification, &m_Notifications);
        m_Notifications = 0;
        kitfake::StartRecording();
    }
    void TearDown() override
    {
        // Unregistering comes before the base TearDown, so nothing that runs there can reach this
        // fixture's counter.
        GetEngineCallbacks().audioConfigurationReset.Unregister(&CountNotification, &m_Notifications);
        AudioSetupTest::TearDown();
    }
    static void CountNotification(void* userData) { ++*static_cast<int*>(userData); }
    std::vector<double> SetDriverCalls()
    {
        // The list holds the driver index of each attempt in call order, refused calls included.
        std::vector<double> drivers;
        for (const KitCall& call : kitfake::CallsNamed("setDriver"))
            drivers.push_back(call.args[0]);
        return drivers;
    }

    int m_Notifications = 0;
};

TEST_F(AudioDriverTest, DriversAreSelectedByIdentifier)
{
    EXPECT_EQ(m_Manager->GetOutputDriverCount(), 3);
    const soundkit::Guid second = DriverGuid(1);
    ASSERT_TRUE(m_Manager->SelectOutputDriver(&second));
    EXPECT_EQ(KitDriver(), 1);
    EXPECT_EQ(SetDriverCalls(), (std::vector<double>{1}));
    EXPECT_EQ(memcmp(&m_Manager->GetOutputDeviceGUID(), &second, sizeof(second)), 0);
    // The count is read after a manager update, as in the other tests that check for an announced
    // change.
    m_Manager->Update();
    EXPECT_EQ(m_Notifications, 1) << "a device change is announced";

    // The current driver's identifier: already selected.
    EXPECT_TRUE(m_Manager->SelectOutputDriver(&second));
    EXPECT_EQ(SetDriverCalls().size(), 1u);

    soundkit::Guid unknown = DriverGuid(7);
    // An identifier that matches no driver fails before any setDriver call, so the current driver
    // keeps running.
    EXPECT_FALSE(m_Manager->SelectOutputDriver(&unknown));
    EXPECT_EQ(SetDriverCalls().size(), 1u);
    EXPECT_EQ(KitDriver(), 1);

    // Null and all zero: driver 0, no stored identifier.
    soundkit::Guid zero;
    memset(&zero, 0, sizeof(zero));
    for (const soundkit::Guid* none : {(const soundkit::Guid*)nullptr, (const soundkit::Guid*)&zero})
    {
        // Each pass first selects the second driver. Without this the second pass would already
        // start on driver 0 and could not show a change.
        ASSERT_TRUE(m_Manager->SelectOutputDriver(&second));
        EXPECT_TRUE(m_Manager->SelectOutputDriver(none));
        EXPECT_EQ(KitDriver(), 0);
        EXPECT_EQ(memcmp(&m_Manager->GetOutputDeviceGUID(), &zero, sizeof(zero)), 0);
    }
}

TEST_F(AudioDriverTest, ADriverThatCannotStartLeavesThePreviousOneSelected)
{
    const soundkit::Guid third = DriverGuid(2);
    ASSERT_EQ(soundkit::Test_InjectFault("System::setDriver", soundkit::kErrOutputInit, 1), soundkit::kOk);
    EXPECT_FALSE(m_Manager->SelectOutputDriver(&third));
    // The attempt on driver 2 fails to start the output, so driver 0 is set again. Both calls are
    // recorded.
    EXPECT_EQ(SetDriverCalls(), (std::vector<double>{2, 0})) << "the old driver is set again";
    EXPECT_EQ(KitDriver(), 0);
    soundkit::Guid zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&m_Manager->GetOutputDeviceGUID(), &zero, sizeof(zero)), 0);
    m_Manager->Update();
    // The selection ended where it began, so there is no change to announce.
    EXPECT_EQ(m_Notifications, 0);
    // Any other refusal goes on to the next driver with that identifier (there is none).
    ASSERT_EQ(soundkit::Test_InjectFault("System::setDriver", soundkit::kErrInternal, 1), soundkit::kOk);
    EXPECT_FALSE(m_Manager->SelectOutputDriver(&third));
    // Only one call is added to the two from before: after this kind of refusal the old driver is
    // not set again.
    EXPECT_EQ(SetDriverCalls().size(), 3u);
}

TEST_F(AudioDriverTest, ADeviceListChangeSelectsTheStoredDriverAgainOrRestarts)
{
    // The stored driver is still there: it is selected again and the change announced.
    const soundkit::Guid second = DriverGuid(1);
    ASSERT_TRUE(m_Manager->SelectOutputDriver(&second));
    // This update delivers the notification for the selection itself, and the counter is then
    // zeroed, so that only the list change is counted below.
    m_Manager->Update();
    m_Notifications = 0;
    // The same three drivers are set again. That still counts as a changed list, although the
    // stored driver keeps its place.
    SetDrivers(3);
    LogRecorder log;
    m_Manager->Update();
    EXPECT_EQ(m_Notifications, 1);
    EXPECT_TRUE(kitfake::CallsNamed("close").empty());
    EXPECT_TRUE(log.Entries().empty());

    // It went away: the next update restarts the sound system.
    SetDrivers(1);
    m_Manager->Update();
    // The text in brackets is the kit's text for kOk, because the stored driver is missing from
    // the list and was not refused by the kit.
    EXPECT_EQ(log.Count(std::string("Default audio device was changed, but the audio system failed to initialize it (") +
                        KitText(soundkit::kOk) + "). Attempting to reset sound system."),
              1);
    EXPECT_EQ(kitfake::CallsNamed("close").size(), 1u);
    // The counter was not zeroed in between: one notification came from selecting the driver
    // again, the other from the restart.
    EXPECT_EQ(m_Notifications, 2);
    EXPECT_NE(m_Manager->GetSoundManager(), nullptr);
    // With no drivers left there is nothing to follow.
    log.Clear();
    soundkit::Test_SetDrivers(nullptr, 0);
    m_Manager->Update();
    EXPECT_TRUE(log.Entries().empty());
    // The recording runs on from the fixture's set-up, so the single close is still the one from
    // the restart above.
    EXPECT_EQ(kitfake::CallsNamed("close").size(), 1u);
}

TEST_F(AudioDriverTest, TheRecordingDeviceIsStoredAsGiven)
{
    const soundkit::Guid second = DriverGuid(1);
    m_Manager->SetRecordDeviceGUID(&second);
    EXPECT_EQ(memcmp(&m_Manager->GetRecordDeviceGUID(), &second, sizeof(second)), 0);
    // Null clears the stored identifier to all zero bytes, so a reader always gets a valid
    // reference.
    m_Manager->SetRecordDeviceGUID(nullptr);
    soundkit::Guid zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&m_Manager->GetRecordDeviceGUID(), &zero, sizeof(zero)), 0);
}

TEST_F(AudioSetupTest, WithoutASystemNoDriverIsSelectedOrCounted)
{
    const soundkit::Guid first = DriverGuid(0);
    EXPECT_FALSE(m_Manager->SelectOutputDriver(&first));
    // With an open system null means driver 0 and succeeds; without one it must fail like any
    // other identifier. This test uses the base fixture because the driver fixture opens the
    // system in its SetUp.
    EXPECT_FALSE(m_Manager->SelectOutputDriver(nullptr));
    EXPECT_EQ(m_Manager->GetOutputDriverCount(), 0);
}

// [SECTION] The configuration-changed notification
TEST_F(AudioSetupTest, AHandlerThatRestartsFromTheNotificationRunsTwiceThenTheRecursionIsStopped)
{
    Open();
    int calls = 0;
    // The handler restarts the system from inside the notification, and each restart notifies
    // again. Unlimited, this would never end.
    auto restart = [](void* userData) {
        ++*static_cast<int*>(userData);
        GetAudioManager().RestartSoundSystem();
    };
    GetEngineCallbacks().audioConfigurationReset.Register(nullptr, restart, &calls);
    LogRecorder log;
    // This restart notifies once, the handler's restart notifies a second time, and the third,
    // nested notification is stopped and logged. The handler has therefore run twice when the call
    // returns.
    m_Manager->RestartSoundSystem();
    // The handler must be gone before the next restart, or it would start the recursion again and
    // raise its count past 2.
    GetEngineCallbacks().audioConfigurationReset.Unregister(restart, &calls);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(log.Count("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been "
                        "aborted after two recursions. Use the deviceWasChanged argument to only call "
                        "AudioSettings.SetConfiguration in response to device changes."),
              1);
    // The depth is back to 0: the next notification reaches its listeners.
    int later = 0;
    auto count = [](void* userData) { ++*static_cast<int*>(userData); };
    GetEngineCallbacks().audioConfigurationReset.Register(nullptr, count, &later);
    m_Manager->RestartSoundSystem();
    GetEngineCallbacks().audioConfigurationReset.Unregister(count, &later);
    EXPECT_EQ(later, 1);
    // The first handler's count has not moved, so the later notification reached only the new
    // listener.
    EXPECT_EQ(calls, 2);
    EXPECT_NE(m_Manager->GetSoundManager(), nullptr);
}

TEST_F(AudioSetupTest, TheKitsSystemCallbackAnswersItsOtherTypes)
{
    Open();
    int word = 0;
    // Type 7 is accepted with a null last argument and refused when that argument points to
    // something. Type 3 gets the same pointer and is accepted, so the refusal depends on the type
    // and the pointer together.
    EXPECT_EQ(AudioManager::SystemCallback(System(), (soundkit::SystemCallbackType)7, nullptr, nullptr), soundkit::kOk);
    EXPECT_EQ(AudioManager::SystemCallback(System(), (soundkit::SystemCallbackType)7, nullptr, &word), soundkit::kErrInvalidParam);
    EXPECT_EQ(AudioManager::SystemCallback(System(), (soundkit::SystemCallbackType)3, nullptr, &word), soundkit::kOk);
}
}  // namespace audio_setup_tests
