// The audio manager on the sound kit's device output, through ALSA without a sound card
// (Platform/SoundKit/Tests/AlsaTestConfig.h): a source's tone reaching ALSA's file plug-in
// as the memory output has it, auto-detect without a device, the output choice, and a
// restart closing the device and opening it again.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <math.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>

#include "Platform/SoundKit/Tests/AlsaTestConfig.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace audiotest
{
namespace audio_device_output_tests
{
constexpr double kToneHz = 1000.0;
constexpr float kToneLevel = 0.5f;
constexpr unsigned int kSinkBlocks = 8;  // rendered at a time: the sink holds 16384 frames

// Stands in for the manager's stored data with a single field. The type string and the field name
// are what tie it to the manager's own data when a test passes it to Apply, so both have to stay
// as they are spelled there.
struct StoredSpeakerMode
{
    int32_t speakerMode;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(speakerMode, "Default Speaker Mode");
    }
    static const char* GetTypeString() { return "AudioManager"; }
};

// Reads the file as a run of raw values in the machine's byte order. A tail shorter than one value
// is dropped, and a file that does not open gives an empty vector, so callers compare the size
// before they compare samples.
template<class T>
std::vector<T> ReadSamples(const std::string& path)
{
    std::vector<T> samples;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return samples;
    T value;
    while (fread(&value, sizeof(T), 1, file) == 1)
        samples.push_back(value);
    fclose(file);
    return samples;
}

// Counts this process's descriptors whose link under /proc/self/fd reads exactly as the given
// path. The comparison is by spelling, so the path must be absolute and free of links, as the
// kernel reports it.
int OpenDescriptorsOf(const std::string& path)
{
    int count = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        // The listing includes the descriptor the iterator itself uses, and an entry can vanish
        // before its link is read. The error-code overload turns that into an entry that is not
        // counted instead of an exception.
        std::error_code error;
        count += std::filesystem::read_symlink(entry.path(), error) == path && !error ? 1 : 0;
    }
    return count;
}

// The kernel keeps one directory per live thread of the process under /proc/self/task, so this
// includes threads the test did not start itself. Just the difference between two calls means
// anything.
int Threads()
{
    int count = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc/self/task"))
        count += entry.is_directory() ? 1 : 0;
    return count;
}

class AudioDeviceOutputTest : public AudioManagerTest
{
protected:
    // Goes backwards, so what was made last goes first, and looks each object up by its ID, so one
    // that is already destroyed is skipped. It runs before the base fixture takes its own state
    // down.
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(object);
        m_Objects.clear();
        AudioManagerTest::TearDown();
    }
    // A 2D source playing a clip of one second of the 1 kHz tone at the mix's rate.
    AudioSource* PlayTone()
    {
        AudioClip* clip = AudioClip::Construct();
        m_Components.push_back(clip);
        EXPECT_TRUE(clip->InitFromScript("tone", kRate, 1, kRate, false));
        std::vector<float> tone((size_t)kRate);
        // Sample k lies k / kRate seconds into the clip. A quarter period in, at 0.25 ms, the sine
        // is 1 and the sample is 0.5, which is the peak the tests look for in the mix.
        for (size_t k = 0; k < tone.size(); ++k)
            tone[k] = kToneLevel * (float)sin(2.0 * M_PI * kToneHz * (double)k / kRate);
        EXPECT_TRUE(clip->SetSamples(tone.data(), (unsigned int)tone.size(), 0));
        GameObject* go = CreateGameObjectWithComponents("tone", "Transform", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, ::TypeOf<AudioSource>()));
        EXPECT_NE(source, nullptr);
        source->SetAudioClip(clip);
        // With the pan level at 0 the source is 2D, so the listener's place does not change the
        // level. The key is written in place, behind the curve's back, hence the cache is
        // invalidated by hand.
        source->m_PanLevelCustomCurve.GetKey(0).value = 0.0f;
        source->m_PanLevelCustomCurve.InvalidateCache();
        source->Play(0.0);
        m_Manager->Update();
        GetSoundManager()->Update();
        return source;
    }
    // The blocks that hold frames frames, mixed, as the memory output has them.
    std::vector<float> Mix(unsigned int frames)
    {
        std::vector<float> mixed;
        // Rounds up to whole blocks: with blocks of 1024 frames, 4096 frames take 4 blocks and
        // 4097 take 5. The result can therefore be longer than asked for, and callers go by the
        // size of the vector. Twenty blocks would be rendered as 8, 8 and 4.
        for (unsigned int left = (frames + BlockLength() - 1) / BlockLength(); left > 0;)
        {
            const unsigned int blocks = left < kSinkBlocks ? left : kSinkBlocks;
            const std::vector<float> part = Render((int)blocks);
            mixed.insert(mixed.end(), part.begin(), part.end());
            left -= blocks;
        }
        return mixed;
    }
    // The sound system again with the current configuration and choice, and its sink.
    void Restart()
    {
        // The sink is set after the restart and before the first Render, as the speaker mode test
        // also does after its own restarts. A fatal assertion here ends this helper, not the test
        // that called it.
        m_Manager->RestartSoundSystem();
        ASSERT_NE(System(), nullptr);
        ASSERT_EQ(System()->setMemorySink(16384), soundkit::kOk);
    }

    // Use has to come before Open or Restart, because the device is opened from the configuration
    // in force at that moment.
    soundkit::alsatest::AlsaTestConfig m_Alsa;
    // IDs instead of pointers, so that TearDown can tell an object that is gone from one still to
    // be destroyed.
    std::vector<InstanceID> m_Objects;
};

TEST_F(AudioDeviceOutputTest, ASourcesToneReachesTheFilePluginAsTheMemoryOutputHasIt)
{
    struct Case
    {
        const char* format;
        const char* slave;  // the file plug-in's own device: ALSA's null one takes floats
        bool pcm16;
    };
    const Case cases[] = {{"float", "nullsink", false}, {"16-bit", "clock16", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        const std::string file = std::string("played-") + c.format + ".raw";
        // Both cases get the same two definitions; the slave's name alone decides whether the file
        // plug-in ends in the 16-bit device.
        ASSERT_TRUE(m_Alsa.Use(m_Alsa.FileDevice("!default", file.c_str(), c.slave) +
                               m_Alsa.ClockDevice("clock16", "clock16.raw", "format S16_LE")));
        // The first case wakes the manager through Open. The second finds it awake with its sound
        // system closed by the first, so it restarts. The flag thus also stands for "not the first
        // case", and a further case would have to take the restart too.
        if (c.pcm16)
            Restart();
        else
            Open();
        ASSERT_EQ(m_Manager->GetActiveOutput(), soundkit::kOutputTypeAlsa);
        PlayTone();
        // One second of blocks, mixed and written to the device block by block.
        const std::vector<float> mixed = Mix((unsigned int)kRate);
        m_Manager->CloseSoundSystem();  // the device writes what it holds
        const size_t frames = mixed.size() / 2;
        // The mix is interleaved stereo, hence the halving. Mix rounds up by less than one block,
        // which the tolerance covers as long as a block is no longer than 1024 frames.
        EXPECT_NEAR((double)frames, (double)kRate, 1024.0);
        // Without this check, a silent mix compared with a silent file would pass.
        float peak = 0.0f;
        for (float v : mixed)
            peak = fmaxf(peak, fabsf(v));
        EXPECT_NEAR(peak, kToneLevel, 0.01f) << "the tone is in the mix";
        if (!c.pcm16)
        {
            const std::vector<float> played = ReadSamples<float>(m_Alsa.Path(file.c_str()));
            ASSERT_EQ(played.size(), mixed.size());
            for (size_t i = 0; i < played.size(); ++i)
                ASSERT_NEAR(played[i], mixed[i], 1e-4f) << "sample " << i;
        }
        else
        {
            const std::vector<int16_t> played = ReadSamples<int16_t>(m_Alsa.Path(file.c_str()));
            ASSERT_EQ(played.size(), mixed.size());
            // A sample of 0.5 scales to 16383.5, so both 16383 and 16384 are accepted: the
            // tolerance of one step leaves the rounding open.
            for (size_t i = 0; i < played.size(); ++i)
                ASSERT_NEAR((double)played[i], (double)mixed[i] * 32767.0, 1.0) << "sample " << i;
        }
        // The first case's source must not play on into the second: two tones in phase would peak
        // at 1.0 instead of 0.5.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(object);
        m_Objects.clear();
    }
}

TEST_F(AudioDeviceOutputTest, WithoutADeviceAutoDetectSaysSoOnceAndTheToneGoesToTheNullOutput)
{
    // Relies on the machine having no sound card with index 9. The error text expected below is
    // part of what ALSA answers for a missing card.
    ASSERT_TRUE(m_Alsa.Use("pcm.!default { type hw card 9 }\n"));
    // Made before Open so that it catches what the opening logs. Exactly one entry is accepted, so
    // an unrelated message during Open fails the test as well.
    LogRecorder log;
    Open();
    EXPECT_EQ(m_Manager->GetActiveOutput(), soundkit::kOutputTypeNoSound);
    const std::vector<LogRecorder::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message,
              "Sound: the audio device \"default\" did not open (open: No such file or directory); playing to the null output.");
    EXPECT_EQ(log.Count("FMOD failed to initialize the output device, attempting to initialize the null output."), 0);
    PlayTone();
    float peak = 0.0f;
    for (float v : Mix(4096))
        peak = fmaxf(peak, fabsf(v));
    EXPECT_NEAR(peak, kToneLevel, 0.01f);
}

TEST_F(AudioDeviceOutputTest, TheChoiceOfNoDeviceOrAWavFileKeepsTheDeviceClosed)
{
    // The default device would open if asked to, and the plug-in would then create played.raw. The
    // absence of that file is the proof that no device was touched.
    ASSERT_TRUE(m_Alsa.Use(m_Alsa.FileDevice("!default", "played.raw")));
    const std::string wav = m_Alsa.Path("mix.wav");
    // The choice is static, not part of the manager object, and is read when the sound system
    // starts. It is therefore made before Open and taken back after the close, or it would reach
    // later starts.
    AudioManager::SetOutputChoice(false, wav.c_str());
    Open();
    EXPECT_EQ(m_Manager->GetActiveOutput(), soundkit::kOutputTypeNoSound);
    PlayTone();
    const std::vector<float> mixed = Mix(4096);
    m_Manager->CloseSoundSystem();
    AudioManager::SetOutputChoice(false, nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_Alsa.Path("played.raw"))) << "the device was opened";
    // 16-bit stereo after the 44-byte header, every mixed frame in it.
    const std::vector<uint8_t> bytes = ReadSamples<uint8_t>(wav);
    // Two bytes per sample: exactly 4096 stereo frames are 8192 samples, 16384 bytes, and 16428
    // with the header. The file is read after the close, when it is complete.
    ASSERT_EQ(bytes.size(), 44 + mixed.size() * 2);
    const int16_t* samples = reinterpret_cast<const int16_t*>(bytes.data() + 44);
    for (size_t i = 0; i < mixed.size(); ++i)
        ASSERT_NEAR((double)samples[i], (double)mixed[i] * 32767.0, 1.0) << "sample " << i;
    EXPECT_STREQ(AudioManager::GetOutputWavPath(), "");

    // Devices on again (what the client's "auto" asks): the device plays.
    AudioManager::SetOutputChoice(true, nullptr);
    // A changed choice does nothing to a system already set up; the restart makes it count.
    Restart();
    EXPECT_EQ(m_Manager->GetActiveOutput(), soundkit::kOutputTypeAlsa);
}

TEST_F(AudioDeviceOutputTest, ARestartForAnotherSpeakerModeClosesTheDeviceAndOpensItAgain)
{
    ASSERT_TRUE(m_Alsa.Use(m_Alsa.FileDevice("!default", "played.raw")));
    const std::string played = m_Alsa.Path("played.raw");
    // Taken before Open, so the count holds no thread of the sound system and can be compared
    // after the last close.
    const int threads = Threads();
    Open();
    ASSERT_EQ(m_Manager->GetActiveOutput(), soundkit::kOutputTypeAlsa);
    EXPECT_EQ(OpenDescriptorsOf(played), 1);
    // Neighbouring modes differ, so going from one pass to the next is a real change of channel
    // count.
    for (int32_t mode : {soundkit::kSpeakerModeMono, soundkit::kSpeakerModeStereo, soundkit::kSpeakerModeMono})
    {
        SCOPED_TRACE(mode);
        // Recording starts anew in each pass; otherwise the close at the end of the previous pass
        // could be counted here.
        kitfake::StartRecording();
        StoredSpeakerMode stored{mode};
        Apply(stored);
        EXPECT_EQ(kitfake::CallsNamed("close").size(), 1u) << "a restart";
        ASSERT_EQ(m_Manager->GetActiveOutput(), soundkit::kOutputTypeAlsa);
        EXPECT_EQ(OpenDescriptorsOf(played), 1) << "the old device closed, the new one open";
        int channels = 0;
        ASSERT_EQ(System()->getSoftwareFormat(nullptr, nullptr, &channels, nullptr, nullptr, nullptr), soundkit::kOk);
        EXPECT_EQ(channels, (int)mode);
        ASSERT_EQ(System()->setMemorySink(16384), soundkit::kOk);
        // The size of the file proves the width: for the same two blocks, mono stores one float
        // per frame and stereo two. Leftovers of an earlier opening would make the file too long.
        const std::vector<float> mixed = Render(2);
        ASSERT_FALSE(mixed.empty());
        m_Manager->CloseSoundSystem();
        EXPECT_EQ(OpenDescriptorsOf(played), 0);
        // The file plug-in starts its file afresh: it holds this opening's frames, at its width.
        EXPECT_EQ(ReadSamples<float>(played).size(), mixed.size());
    }
    EXPECT_EQ(Threads(), threads) << "no thread of the sound system is left";
}
}  // namespace audio_device_output_tests
}  // namespace audiotest
