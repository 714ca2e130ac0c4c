/*
 * Builds and tears down the audio tests' two fixtures, one around a bare SoundManager and one
 * around a whole AudioManager, and supplies the test components, the ramp signal and the log
 * capture they use. Sounds go from Ramp through the kit into a manager and come back from Render
 * as floats drained from the memory sink. Component overrides append to one process-wide list,
 * which shows the order of calls across components. The fake, the kit's test switches and the log
 * hooks are global, so the order of set-up and tear-down matters.
 */
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <string.h>

#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

MORVA_ADD_CLASS_ROW(AudioTestSource, "", 902300, 82, false);
MORVA_ADD_CLASS_ROW(AudioTestListener, "", 902301, 81, false);
MORVA_ADD_CLASS_ROW(AudioTestZone, "", 902302, 167, false);

// [SECTION] Test components
namespace
{
    void NoteCall(const char* call, const std::string& tag) { audiotest::ComponentCalls().push_back(std::string(call) + " " + tag); }
}

void AudioTestSource::UpdatePauseState()
{
    NoteCall("pause", tag);
    // The manager decides, given this source's own ignore flag; the answer is kept for the test
    // and passed to the main channel if there is one.
    paused = GetAudioManager().IsPausedFor(ignoresListenerPause);
    if (!m_Channel.IsNull())
    {
        m_Channel->m_Paused = paused;
        m_Channel->UpdatePauseState();
    }
}
void AudioTestSource::Update3DAllChannels() { NoteCall("3d", tag); }
void AudioTestSource::UpdateEffectsActive(bool force) { NoteCall(force ? "effects forced" : "effects", tag); }
void AudioTestSource::ReleaseChannelGroups() { NoteCall("release groups", tag); }
void AudioTestSource::Update()
{
    NoteCall("update", tag);
    if (onUpdate)
        onUpdate();
}
void AudioTestSource::FixedUpdate() { NoteCall("fixed", tag); }
void AudioTestSource::AwakeAfterLoad(int mode) { NoteCall(mode == 0 ? "awake" : "awake other", tag); }

void AudioTestListener::AttachFilterDSPs() { NoteCall("attach filters", tag); }
void AudioTestListener::ReleaseFilterDSPs() { NoteCall("release filters", tag); }
void AudioTestListener::Update() { NoteCall("update", tag); }
void AudioTestListener::FixedUpdate() { NoteCall("fixed", tag); }

void AudioTestZone::ActivateReverb() { NoteCall("activate", tag); }
void AudioTestZone::ReleaseReverb() { NoteCall("release reverb", tag); }
void AudioTestZone::Update() { NoteCall("update", tag); }

namespace audiotest
{
std::vector<int16_t> Ramp(unsigned int frames)
{
    std::vector<int16_t> samples(frames);
    // Matches RampValue for up to 4095 frames: the last of those is 4095 * 8 = 32760, while a
    // 4096th would need 32768, which int16_t cannot hold.
    for (unsigned int k = 0; k < frames; ++k)
        samples[k] = (int16_t)((k + 1) * 8);
    return samples;
}

// [SECTION] Log
LogRecorder* LogRecorder::s_Current = nullptr;

LogRecorder::LogRecorder()
{
    // The old provider and trace settings are read before they are replaced, so the destructor can
    // put them back. Only one recorder may live at a time, because the static callback finds it
    // through s_Current.
    m_SavedProvider = GetScriptStackTraceProvider();
    for (int type = 0; type < kLogTypeCount; ++type)
        m_SavedTypes[type] = GetStackTraceLogType(type);
    // Set before the provider is installed, because Record drops what arrives while this is null.
    s_Current = this;
    // The provider sees every entry with its file, line, mode and object.
    SetScriptStackTraceProvider(&Record);
    SetAllStackTraceLogTypes(kStackTraceScriptOnly);
    SetPrintfConsoleHook(&Silence);
}

LogRecorder::~LogRecorder()
{
    SetPrintfConsoleHook(nullptr);
    for (int type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogType(type, m_SavedTypes[type]);
    SetScriptStackTraceProvider(m_SavedProvider);
    // Cleared last: until the old provider is back, Record can still be called and needs the
    // pointer.
    s_Current = nullptr;
}

std::vector<LogRecorder::Entry> LogRecorder::Entries()
{
    // Returns a copy made under the lock, so a caller can walk the entries while other threads go
    // on logging.
    Mutex::AutoLock lock(m_Mutex);
    return m_Entries;
}

int LogRecorder::Count(const std::string& message)
{
    int count = 0;
    // Compares whole messages; a message that merely contains the text is not counted.
    for (const Entry& entry : Entries())
        count += entry.message == message ? 1 : 0;
    return count;
}

void LogRecorder::Clear()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Entries.clear();
}

void LogRecorder::Record(const core::string& message, core::string&, core::string&, int, core::string& file, int* line, int mode,
                         int instanceID)
{
    if (s_Current == nullptr)
        return;
    Mutex::AutoLock lock(s_Current->m_Mutex);
    s_Current->m_Entries.push_back({message.c_str(), file.c_str(), *line, mode, instanceID});
}

// [SECTION] Fixture
double SoundLayerTest::s_Now = 0.0;

double SoundLayerTest::TestClock()
{
    // Time advances by being read, so a wait that polls this clock runs out after a fixed number
    // of readings. SetUp does not rewind it, so only differences between readings mean anything.
    s_Now += 1.0;
    return s_Now;
}

void SoundLayerTest::SetUp()
{
    // The fake's record, armed faults and held opens are process-wide and could be left over from
    // an earlier test.
    kitfake::Reset();
    soundkit::Test_ClearFaults();
    soundkit::Test_HoldNonBlockingOpens(false);
    ASSERT_EQ(soundkit::System_Create(&m_System), soundkit::kOk);
    // Output, format and block size are configured before init starts the system with them.
    ASSERT_EQ(m_System->setOutput(soundkit::kOutputTypeNoSoundNRT), soundkit::kOk);
    ASSERT_EQ(m_System->setSoftwareFormat(kRate, soundkit::kSoundFormatPcmFloat, 2, 8, soundkit::kDspResamplerLinear), soundkit::kOk);
    ASSERT_EQ(m_System->setDSPBufferSize(kBlock, 4), soundkit::kOk);
    ASSERT_EQ(m_System->init(64, soundkit::kInitNormal, nullptr), soundkit::kOk);
    ASSERT_EQ(m_System->setMemorySink(kBlock * 64), soundkit::kOk);
    // The system is installed alone first, so that it is in place while the manager is
    // constructed; the second call adds the manager.
    InstallSoundLayer(nullptr, m_System);
    m_Manager = MORVA_NEW(SoundManager, kMemAudio)(&TestClock);
    InstallSoundLayer(m_Manager, m_System);
}

void SoundLayerTest::DestroyManager()
{
    // Makes a second call harmless: a test may destroy the manager itself and TearDown calls this
    // again.
    if (m_Manager == nullptr)
        return;
    MORVA_DELETE(m_Manager, kMemAudio);
    m_Manager = nullptr;
    InstallSoundLayer(nullptr, m_System);
}

void SoundLayerTest::TearDown()
{
    // Armed faults go first, so that they do not hit the clean-up calls below.
    soundkit::Test_ClearFaults();
    // Clips first: their handles go while the manager still takes the disposals.
    for (SampleClip* clip : m_Clips)
        DeleteObjectInternal(clip);
    m_Clips.clear();
    DestroyManager();
    InstallSoundLayer(nullptr, nullptr);
    // Null when SetUp failed to create the system; googletest runs TearDown even then.
    if (m_System != nullptr)
    {
        EXPECT_EQ(m_System->release(), soundkit::kOk);
    }
    m_System = nullptr;
    soundkit::Test_HoldNonBlockingOpens(false);
    kitfake::Reset();
}

SampleClip* SoundLayerTest::MakeClip(const char* path, uint64_t offset, uint64_t size)
{
    // Only describes where the data lies; nothing is loaded here. TearDown deletes the clip unless
    // DestroyClip took it out of the list before.
    SampleClip* clip = CreateTestObject<SampleClip>();
    clip->m_Resource.m_Source = path;
    clip->m_Resource.m_Offset = offset;
    clip->m_Resource.m_Size = size;
    clip->m_Frequency = kRate;
    m_Clips.push_back(clip);
    return clip;
}

void SoundLayerTest::DestroyClip(SampleClip* clip)
{
    // The clip leaves the list before it is deleted, or TearDown would delete it a second time.
    for (size_t i = 0; i < m_Clips.size(); ++i)
    {
        if (m_Clips[i] == clip)
        {
            m_Clips.erase(m_Clips.begin() + (long)i);
            break;
        }
    }
    DeleteObjectInternal(clip);
}

SoundHandle IntegrateRampSound(SoundManager& manager, unsigned int frames, soundkit::Mode extraMode, SampleClip* clip, uint32_t flags,
                               int subSoundIndex)
{
    const std::vector<int16_t> samples = Ramp(frames);
    soundkit::CreateSoundExInfo exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    // The length is in bytes: 300 mono frames are 600.
    exinfo.length = frames * (unsigned int)sizeof(int16_t);
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = kRate;
    exinfo.format = soundkit::kSoundFormatPcm16;
    SoundHandle::Instance* instance = nullptr;
    const soundkit::Result result =
        CreateSoundInstance(&instance, reinterpret_cast<const char*>(samples.data()),
                            soundkit::kOpenMemory | soundkit::kOpenRaw | soundkit::k2D | extraMode, clip, 0, 0, &exinfo);
    EXPECT_EQ(result, soundkit::kOk);
    // A failed open is reported by the expectation above and ends as an empty handle, so the
    // manager is not given a null instance.
    if (instance == nullptr)
        return SoundHandle();
    return manager.IntegrateFMODSound(instance, StreamedResource(), flags, subSoundIndex, SoundHandle::kLoadStateLoadingContainer);
}

SoundHandle SoundLayerTest::MemorySound(unsigned int frames, soundkit::Mode extraMode, SampleClip* clip, uint32_t flags,
                                        int subSoundIndex)
{
    return IntegrateRampSound(*m_Manager, frames, extraMode, clip, flags, subSoundIndex);
}

SoundHandle SoundLayerTest::HeldSound(unsigned int frames, SampleClip* clip)
{
    // The hold is on just for this one open, so later non-blocking opens are not caught by it.
    soundkit::Test_HoldNonBlockingOpens(true);
    SoundHandle handle = MemorySound(frames, soundkit::kNonBlocking, clip);
    soundkit::Test_HoldNonBlockingOpens(false);
    return handle;
}

void SoundLayerTest::FinishOpen(const SoundHandle& handle, soundkit::OpenState state)
{
    ASSERT_NE(handle.GetInstance(), nullptr);
    FinishOpen(KitSoundOf(handle), state);
}

void SoundLayerTest::FinishOpen(soundkit::Sound* sound, soundkit::OpenState state)
{
    ASSERT_EQ(soundkit::Test_FinishOpen(sound, state), soundkit::kOk);
}

std::vector<float> SoundLayerTest::Render(int blocks)
{
    EXPECT_EQ(m_System->renderBlocks(blocks), soundkit::kOk);
    // Room for interleaved stereo: 2 blocks are 256 * 2 * 2 = 1024 floats. The vector is then cut
    // to the frames the sink really held.
    std::vector<float> frames(kBlock * 2 * (size_t)blocks);
    unsigned int read = 0;
    EXPECT_EQ(m_System->readMemorySink(frames.data(), kBlock * (unsigned int)blocks, &read), soundkit::kOk);
    frames.resize(read * 2);
    return frames;
}

float SoundLayerTest::KitVolume(const SoundChannel& channel)
{
    // No real volume is -1, so a failed getter also shows in the returned value.
    float volume = -1.0f;
    EXPECT_EQ(channel->GetFMODChannel()->getVolume(&volume), soundkit::kOk);
    return volume;
}

float SoundLayerTest::KitFrequency(const SoundChannel& channel)
{
    float frequency = -1.0f;
    EXPECT_EQ(channel->GetFMODChannel()->getFrequency(&frequency), soundkit::kOk);
    return frequency;
}

// [SECTION] Audio manager fixture
std::vector<std::string>& ComponentCalls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

void AudioManagerTest::SetUp()
{
    kitfake::Reset();
    ComponentCalls().clear();
    soundkit::Test_ClearFaults();
    soundkit::Test_SetDrivers(nullptr, 0);
    // Chosen before Open starts the sound system, together with the empty driver list.
    soundkit::Test_RenderOnCallingThread(true);
    m_Manager = CreateTestObject<AudioManager>();
    // The manager is left unwoken, so a test can still change drivers or stored settings before it
    // calls Open or Apply.
    m_Manager->Reset();
    SetGameManager(kAudioManagerSlot, m_Manager);
}

void AudioManagerTest::TearDown()
{
    // Components are deleted while the manager still exists, the manager after them.
    for (Object* component : m_Components)
        DeleteObjectInternal(component);
    m_Components.clear();
    // Its clean-up closes and releases the system and empties slot 3.
    DeleteObjectInternal(m_Manager);
    m_Manager = nullptr;
    EXPECT_EQ(GetAudioManagerIfExists(), nullptr);
    EXPECT_EQ(GetSoundManager(), nullptr);
    soundkit::Test_RenderOnCallingThread(false);
    soundkit::Test_SetDrivers(nullptr, 0);
    soundkit::Test_ClearFaults();
    kitfake::Reset();
    ComponentCalls().clear();
}

void AudioManagerTest::Open()
{
    m_Manager->AwakeAfterLoad(0);
    // Only a woken manager has a system to give the sink to.
    ASSERT_NE(System(), nullptr);
    ASSERT_EQ(System()->setMemorySink(16384), soundkit::kOk);
}

soundkit::Guid AudioManagerTest::DriverGuid(int index)
{
    soundkit::Guid guid;
    memset(&guid, 0, sizeof(guid));
    // Counting from 1 gives each driver its own GUID: driver 0 has data1 = 1, driver 1 has 2.
    guid.data1 = (uint32_t)index + 1;
    guid.data4[7] = 0xA5;
    return guid;
}

void AudioManagerTest::SetDrivers(int count, soundkit::SpeakerMode mode)
{
    std::vector<soundkit::TestDriver> drivers((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        soundkit::TestDriver& driver = drivers[(size_t)i];
        memset(&driver, 0, sizeof(driver));
        snprintf(driver.name, sizeof(driver.name), "Driver %d", i);
        driver.guid = DriverGuid(i);
        driver.caps = soundkit::kCapsNone;
        driver.rate = 44100;
        driver.speakerMode = mode;
    }
    ASSERT_EQ(soundkit::Test_SetDrivers(drivers.data(), count), soundkit::kOk);
}

unsigned int AudioManagerTest::BlockLength() const
{
    unsigned int length = 0;
    EXPECT_EQ(System()->getDSPBufferSize(&length, nullptr), soundkit::kOk);
    return length;
}

std::vector<float> AudioManagerTest::Render(int blocks)
{
    EXPECT_EQ(System()->renderBlocks(blocks), soundkit::kOk);
    // The channel count is asked for, not assumed, because the speaker mode can vary between
    // tests. With 6 channels, 2 blocks of 256 frames need 3072 floats.
    int channels = 0;
    EXPECT_EQ(System()->getSoftwareFormat(nullptr, nullptr, &channels, nullptr, nullptr, nullptr), soundkit::kOk);
    const unsigned int frames = BlockLength() * (unsigned int)blocks;
    std::vector<float> samples((size_t)frames * (size_t)channels);
    unsigned int read = 0;
    EXPECT_EQ(System()->readMemorySink(samples.data(), frames, &read), soundkit::kOk);
    samples.resize((size_t)read * (size_t)channels);
    return samples;
}
}  // namespace audiotest
