// The audio internal calls as managed code reaches them: the managed API's clip, source and
// microphone classes over the engine's own objects.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <math.h>

#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Audio/Microphone.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace audiotest
{
namespace audiobindingstests
{
using quorax::Array;
using quorax::Ref;
using quorax_test::Raised;
using quorax_test::RaisedMessage;

// Runs the managed API against a live audio manager, so that a test can call a managed class and
// then look at the native object behind it. Clips are entered in the base class's m_Components and
// game objects in m_Objects, which TearDown works through before the base class shuts down.
class AudioBindingsTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Open();
        // The managed classes reach the engine through these calls, so they must be registered
        // before a test uses one.
        RegisterAllInternalCalls();
    }
    void TearDown() override
    {
        // An object that a test has already destroyed is no longer found by its ID and is skipped.
        for (InstanceID id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        AudioManagerTest::TearDown();
        // The record drivers are set in the kit, not in the fixture, so replacing them would
        // otherwise outlast the test.
        soundkit::Test_RestoreRecordDrivers();
    }
    template<class T>
    static Ref<T> Managed(Object* object)
    {
        // One native object keeps one wrapper, so two calls for the same object give references
        // that can be compared.
        return Ref<T>::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(object)));
    }
    AudioClip* Clip(int32_t frames, int16_t channels)
    {
        AudioClip* clip = AudioClip::Construct();
        m_Components.push_back(clip);
        // An ASSERT macro returns without a value on failure and cannot stand in a function that
        // returns a pointer.
        EXPECT_TRUE(clip->InitFromScript("clip", frames, channels, kRate, false));
        return clip;
    }
    AudioSource* Source()
    {
        GameObject* go = CreateGameObjectWithComponents("source", "Transform", nullptr);
        // The game object is recorded rather than the source, because destroying it takes its
        // components along.
        m_Objects.push_back(go->GetInstanceID());
        return static_cast<AudioSource*>(AddComponent(*go, ::TypeOf<AudioSource>()));
    }
    static Ref<Array<float>> Floats(std::initializer_list<float> values)
    {
        Ref<Array<float>> array = Array<float>::New((int32_t)values.size());
        int32_t i = 0;
        for (float v : values)
            array->at(i++) = v;
        return array;
    }

    // Instance IDs of the game objects made by Source.
    std::vector<InstanceID> m_Objects;
};

TEST_F(AudioBindingsTest, GetDataOfAClipWithoutDataFailsOnceAndLeavesTheArray)
{
    LogRecorder log;
    // Constructed but never initialised, so the clip has no channels and the call must stop before
    // it reads.
    AudioClip* clip = AudioClip::Construct();
    m_Components.push_back(clip);
    clip->SetName("empty");
    // Values that a clip without data could not supply, so a write to the array would show.
    Ref<Array<float>> data = Floats({7.0f, 7.0f});
    EXPECT_FALSE(Managed<MorvaEngine::AudioClip>(clip)->GetData(data, 0));
    EXPECT_EQ(log.Count("AudioClip.GetData failed; AudioClip empty contains no data"), 1);
    EXPECT_EQ(data->at(0), 7.0f);
    EXPECT_EQ(data->at(1), 7.0f);
}

TEST_F(AudioBindingsTest, AnArrayMovesWholeFramesAndNeverMoreThanTheFramesAfterTheOffset)
{
    AudioClip* clip = Clip(8, 2);
    Ref<MorvaEngine::AudioClip> managed = Managed<MorvaEngine::AudioClip>(clip);
    // 11 floats on a stereo clip: 5 frames.
    ASSERT_TRUE(managed->SetData(Floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 0));
    // The filler of -1 tells samples that were read as silence from samples that were not read at
    // all.
    std::vector<float> all(16, -1.0f);
    ASSERT_TRUE(clip->GetSamples(all.data(), 8, 0));
    // The 11th value would have been half of frame 5. It is dropped, so the clip stays silent from
    // there on.
    EXPECT_EQ(all, std::vector<float>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0}));

    // Ten floats from frame 1 cover frames 1 to 5, which are the clip's floats 2 to 11. The first
    // is therefore 3, and the last is the untouched second channel of frame 5.
    Ref<Array<float>> read = Floats({-1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    EXPECT_TRUE(managed->GetData(read, 1));
    EXPECT_EQ(read->at(0), 3.0f);
    EXPECT_EQ(read->at(9), 0.0f) << "5 frames from frame 1";
    // Six floats ask for frames 6 to 8, but the clip ends with frame 7. Four floats are written
    // and the fifth keeps its -1; a read that wrapped would have put 1 there.
    EXPECT_TRUE(managed->GetData(read = Floats({-1, -1, -1, -1, -1, -1}), 6));
    EXPECT_EQ(read->at(0), 0.0f);
    EXPECT_EQ(read->at(3), 0.0f);
    EXPECT_EQ(read->at(4), -1.0f) << "the two frames after the offset, not a wrap to the start";
    // A negative offset is refused by the return value, where SetData raises.
    EXPECT_FALSE(managed->GetData(read, -1));
}

TEST_F(AudioBindingsTest, SetDataRefusesAnOffsetOutsideTheClipAndAnEmptyArray)
{
    AudioClip* clip = Clip(8, 1);
    Ref<MorvaEngine::AudioClip> managed = Managed<MorvaEngine::AudioClip>(clip);
    // 8 is the first offset past a clip of 8 frames, whose last valid one is 7.
    EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { managed->SetData(Floats({1}), 8); }),
              "AudioClip.SetData failed; invalid offsetSamples");
    EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { managed->SetData(Floats({1}), -1); }),
              "AudioClip.SetData failed; invalid offsetSamples");
    // The offset is valid this time, so the check of the array's length is reached.
    EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { managed->SetData(Array<float>::New(0), 0); }),
              "AudioClip.SetData failed; invalid data");
}

TEST_F(AudioBindingsTest, AScriptMadeClipHasTheShapeItAskedFor)
{
    Ref<MorvaEngine::AudioClip> clip = MorvaEngine::AudioClip::Create(QUORAX_STR("made"), 800, 2, 8000, false);
    ASSERT_TRUE(clip.Get() != nullptr);
    // Create makes the native clip itself, so the test gets it back from the wrapper in order to
    // register it.
    AudioClip* native = static_cast<AudioClip*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(clip.Get())));
    ASSERT_NE(native, nullptr);
    m_Components.push_back(native);
    EXPECT_STREQ(native->GetName(), "made");
    // Samples are counted per channel: 800, not the 1600 floats of both channels. At 8000 Hz they
    // last 800 / 8000 = 0.1 seconds.
    EXPECT_EQ(clip->get_samples(), 800);
    EXPECT_EQ(clip->get_channels(), 2);
    EXPECT_EQ(clip->get_frequency(), 8000);
    EXPECT_FLOAT_EQ(clip->get_length(), 0.1f);
}

TEST_F(AudioBindingsTest, TheSourcesCallsReachTheComponent)
{
    LogRecorder log;
    AudioSource* source = Source();
    Ref<MorvaEngine::AudioSource> managed = Managed<MorvaEngine::AudioSource>(source);
    // Four seconds of sound, longer than the one-second delay used below.
    AudioClip* clip = Clip(kRate * 4, 1);
    managed->set_clip(Managed<MorvaEngine::AudioClip>(clip));
    EXPECT_EQ(source->GetAudioClip(), clip);
    EXPECT_EQ(managed->get_clip().Get(), Managed<MorvaEngine::AudioClip>(clip).Get());
    // Above the range, so the volume reads back as 1.
    managed->set_volume(1.5f);
    EXPECT_EQ(managed->get_volume(), 1.0f);
    // The infinite pitch is refused with one warning, and the next, finite value is still
    // accepted.
    managed->set_pitch(INFINITY);
    managed->set_pitch(2.0f);
    EXPECT_EQ(managed->get_pitch(), 2.0f);
    EXPECT_EQ(log.Count("Attempt to set pitch to infinite value from script ignored!"), 1);
    managed->set_mute(true);
    EXPECT_TRUE(source->GetMute());
    managed->set_playOnAwake(false);
    EXPECT_FALSE(source->GetPlayOnAwake());

    // One second in the units of the old argument, which counts 44100 samples per second whatever
    // the clip's rate.
    managed->Play(44100);
    EXPECT_EQ(log.Count("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"), 1);
    EXPECT_TRUE(managed->get_isPlaying());
    EXPECT_EQ(source->m_ScheduledTime, -1.0) << "one second after the next update";
    // The delay counts from this update, which turns the relative time into a start on the DSP
    // clock.
    m_Manager->Update();
    unsigned int high = 0, low = 0;
    ASSERT_EQ(source->m_Channel->GetFMODChannel()->getDelay(soundkit::kDelayTypeDspClockStart, &high, &low), soundkit::kOk);
    // The kit returns the 64-bit clock in two halves; joined, they lie one second, or kRate ticks,
    // after the current clock.
    EXPECT_EQ(((uint64_t)high << 32 | low), m_Manager->GetDSPClock() + kRate);
    managed->PlayOneShot(Managed<MorvaEngine::AudioClip>(clip), 0.5f);
    // The scale is kept on the one-shot's own channel, apart from the source's volume.
    EXPECT_EQ(source->m_OneShots.front()->GetData()->channel->m_VolumeScale, 0.5f);
}

TEST_F(AudioBindingsTest, APlayOneShotWithoutAClipIgnoresEvenADestroyedSource)
{
    AudioSource* source = Source();
    Ref<MorvaEngine::AudioSource> managed = Managed<MorvaEngine::AudioSource>(source);
    // The native source goes with its game object while the managed reference stays, as when a
    // script holds on to a destroyed component.
    DestroyObjectImmediate(&source->GetGameObject());
    m_Objects.clear();
    EXPECT_NO_THROW(managed->PlayOneShot(nullptr, 1.0f));
    // With the same source, a call that has to convert it does raise, which shows that the silence
    // above comes from the missing clip.
    Raised<System::NullReferenceException>([&] { managed->Play(); });
}

TEST_F(AudioBindingsTest, TheMicrophoneListsItsDevicesAndLeavesTheCapsWithoutOne)
{
    // An empty driver list stands for a machine without a microphone.
    ASSERT_EQ(soundkit::Test_SetRecordDrivers(nullptr, 0), soundkit::kOk);
    EXPECT_EQ(MorvaEngine::Microphone::get_devices()->get_Length(), 0);
    EXPECT_EQ(MorvaEngine::Microphone::Start(nullptr, false, 1, 8000).Get(), nullptr);
    // Unlikely frequencies, so that a write to either value would be noticed.
    int32_t minFrequency = -7, maxFrequency = -8;
    MorvaEngine::Microphone::GetDeviceCaps(nullptr, minFrequency, maxFrequency);
    EXPECT_EQ(minFrequency, -7);
    EXPECT_EQ(maxFrequency, -8);
    EXPECT_FALSE(MorvaEngine::Microphone::IsRecording(nullptr));
    EXPECT_EQ(MorvaEngine::Microphone::GetPosition(nullptr), 0);

    // Two devices with the same name: the second is listed as "Mic 1", so a script can address
    // each of them by name.
    const soundkit::TestRecordDriver drivers[] = {soundkit::DefaultRecordDriver("Mic", soundkit::kRecordSourceSilence),
                                                  soundkit::DefaultRecordDriver("Mic", soundkit::kRecordSourceSilence)};
    ASSERT_EQ(soundkit::Test_SetRecordDrivers(drivers, 2), soundkit::kOk);
    Ref<Array<Ref<System::String>>> names = MorvaEngine::Microphone::get_devices();
    ASSERT_EQ(names->get_Length(), 2);
    EXPECT_EQ(quorax_test::Utf8(names->at(0)), "Mic");
    EXPECT_EQ(quorax_test::Utf8(names->at(1)), "Mic 1");
    MorvaEngine::Microphone::GetDeviceCaps(QUORAX_STR("Mic 1"), minFrequency, maxFrequency);
    // Still -8 from the calls above unless the named device was found.
    EXPECT_GT(maxFrequency, 0);
    // A looping recording does not end by itself after its one second, so it is still running when
    // it is checked and End is what stops it.
    Ref<MorvaEngine::AudioClip> recording = MorvaEngine::Microphone::Start(QUORAX_STR("Mic"), true, 1, 8000);
    ASSERT_TRUE(recording.Get() != nullptr);
    m_Components.push_back(static_cast<Object*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(recording.Get()))));
    EXPECT_TRUE(MorvaEngine::Microphone::IsRecording(QUORAX_STR("Mic")));
    MorvaEngine::Microphone::End(QUORAX_STR("Mic"));
    EXPECT_FALSE(MorvaEngine::Microphone::IsRecording(QUORAX_STR("Mic")));
}
}  // namespace audiobindingstests
}  // namespace audiotest
