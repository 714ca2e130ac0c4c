#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <string.h>

#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace audiotest
{
std::vector<int16_t> Ramp(unsigned int frames)
{
    std::vector<int16_t> samples(frames);
    for (unsigned int k = 0; k < frames; ++k)
        samples[k] = (int16_t)((k + 1) * 8);
    return samples;
}

// [SECTION] Log
LogRecorder* LogRecorder::s_Current = nullptr;

LogRecorder::LogRecorder()
{
    m_SavedProvider = GetScriptStackTraceProvider();
    for (int type = 0; type < kLogTypeCount; ++type)
        m_SavedTypes[type] = GetStackTraceLogType(type);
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
    s_Current = nullptr;
}

std::vector<LogRecorder::Entry> LogRecorder::Entries()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Entries;
}

int LogRecorder::Count(const std::string& message)
{
    int count = 0;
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
    s_Now += 1.0;
    return s_Now;
}

void SoundLayerTest::SetUp()
{
    kitfake::Reset();
    soundkit::Test_ClearFaults();
    soundkit::Test_HoldNonBlockingOpens(false);
    ASSERT_EQ(soundkit::System_Create(&m_System), soundkit::kOk);
    ASSERT_EQ(m_System->setOutput(soundkit::kOutputTypeNoSoundNRT), soundkit::kOk);
    ASSERT_EQ(m_System->setSoftwareFormat(kRate, soundkit::kSoundFormatPcmFloat, 2, 8, soundkit::kDspResamplerLinear), soundkit::kOk);
    ASSERT_EQ(m_System->setDSPBufferSize(kBlock, 4), soundkit::kOk);
    ASSERT_EQ(m_System->init(64, soundkit::kInitNormal, nullptr), soundkit::kOk);
    ASSERT_EQ(m_System->setMemorySink(kBlock * 64), soundkit::kOk);
    InstallSoundLayer(nullptr, m_System);
    m_Manager = MORVA_NEW(SoundManager, kMemAudio)(&TestClock);
    InstallSoundLayer(m_Manager, m_System);
}

void SoundLayerTest::DestroyManager()
{
    if (m_Manager == nullptr)
        return;
    MORVA_DELETE(m_Manager, kMemAudio);
    m_Manager = nullptr;
    InstallSoundLayer(nullptr, m_System);
}

void SoundLayerTest::TearDown()
{
    soundkit::Test_ClearFaults();
    // Clips first: their handles go while the manager still takes the disposals.
    for (SampleClip* clip : m_Clips)
        DeleteObjectInternal(clip);
    m_Clips.clear();
    DestroyManager();
    InstallSoundLayer(nullptr, nullptr);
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

SoundHandle SoundLayerTest::MemorySound(unsigned int frames, soundkit::Mode extraMode, SampleClip* clip, uint32_t flags,
                                        int subSoundIndex)
{
    const std::vector<int16_t> samples = Ramp(frames);
    soundkit::CreateSoundExInfo exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.length = frames * (unsigned int)sizeof(int16_t);
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = kRate;
    exinfo.format = soundkit::kSoundFormatPcm16;
    SoundHandle::Instance* instance = nullptr;
    const soundkit::Result result =
        CreateSoundInstance(&instance, reinterpret_cast<const char*>(samples.data()),
                            soundkit::kOpenMemory | soundkit::kOpenRaw | soundkit::k2D | extraMode, clip, 0, 0, &exinfo);
    EXPECT_EQ(result, soundkit::kOk);
    if (instance == nullptr)
        return SoundHandle();
    return m_Manager->IntegrateFMODSound(instance, StreamedResource(), flags, subSoundIndex, SoundHandle::kLoadStateLoadingContainer);
}

SoundHandle SoundLayerTest::HeldSound(unsigned int frames, SampleClip* clip)
{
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
    std::vector<float> frames(kBlock * 2 * (size_t)blocks);
    unsigned int read = 0;
    EXPECT_EQ(m_System->readMemorySink(frames.data(), kBlock * (unsigned int)blocks, &read), soundkit::kOk);
    frames.resize(read * 2);
    return frames;
}

float SoundLayerTest::KitVolume(const SoundChannel& channel)
{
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
}  // namespace audiotest
