// The audio source playing through the kit: scheduled starts, one-shots, stopping and
// pausing, its channel groups, the 3D update and its attenuation, the listener, and what
// reaches the memory sink.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <math.h>

#include <complex>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioEffect.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/Tests/AudioTestPlugin.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Transform/Transform.h"

// A stand-in body: a subclass of Rigidbody's row, which is all the audio components look for.
class AudioTestBody : public Morva::Component
{
    MORVA_OBJECT_CLASS(AudioTestBody, Morva::Component)
public:
    AudioTestBody(MemLabelIdentifier label, CreationMode mode) : Morva::Component(label, mode) {}
};
MORVA_ADD_CLASS_ROW(AudioTestBody, "", 902310, 54, false);

namespace audiotest
{
namespace audiosourceplaybacktests
{
// 8000 Hz: a step of 1.5 × 8000 / 48000 = 0.25 source frames per output frame.
constexpr int kClipRate = 8000;
// A power-of-two denominator alone isn't enough for exact comparisons; the tests also pick pitches
// whose steps are exact. At pitch 1 the step is 1/6, so those tests compare with a tolerance of
// 1e-6.
constexpr unsigned int kClipFrames = 100;

// Multiples of 1/64 below 1: every interpolation at quarter steps and every halving is exact.
float ClipValue(unsigned int k)
{
    // The remainder is cast to int before 25 is taken off, because an unsigned subtraction would
    // wrap for the first half of each period. Frame 0 gives -25/64, frame 25 gives exactly 0 and
    // frame 49 gives 24/64; the pattern repeats every 50 frames, so a clip of 100 holds it twice.
    return (float)((int)(k % 50) - 25) / 64.0f;
}

// The audio settings by name, a field at a time.
struct StoredSetting
{
    // The name is passed on at run time, so one struct can stand for "m_Volume" in one test and
    // "Rolloff Scale" in another.
    const char* name;
    float value;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(value, name);
    }
    // Reports the manager's type name rather than this struct's own, since the field is meant as
    // one of the manager's.
    static const char* GetTypeString() { return "AudioManager"; }
};

// A separate struct because this setting is a string, while StoredSetting carries a float.
struct StoredSpatializer
{
    core::string name;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_SpatializerPlugin");
    }
    static const char* GetTypeString() { return "AudioManager"; }
};

class AudioSourcePlaybackTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the time manager goes into its slot before a test can
        // make a source or a listener, because their velocities depend on the frame length it
        // gives.
        AudioManagerTest::SetUp();
        Open();
        m_Time = CreateTestObject<TimeManager>();
        SetGameManager(kTimeManagerSlot, m_Time);
        // A nominal frame of 0.02 s: velocities are displacement × 50.
        m_Time->ResetClocks(true);
        // Tests count output frames from the first one they render, so nothing from the set-up may
        // be left in front of it.
        Drain();
    }
    void TearDown() override
    {
        // Objects go in reverse order of creation, so a child made after its parent goes first.
        // IDs are looked up again because an object may already be gone by now; such an ID gives
        // null and is skipped. This runs before the managers are taken down, so components still
        // find them while being destroyed.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(object);
        m_Objects.clear();
        // The slot is emptied before the time manager is deleted, so it doesn't point at a dead
        // object in between.
        SetGameManager(kTimeManagerSlot, nullptr);
        DeleteObjectInternal(m_Time);
        AudioManagerTest::TearDown();
    }

    GameObject* MakeObject(const char* name, Vector3f position = Vector3f(0.0f, 0.0f, 0.0f), GameObject* parent = nullptr)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        // Recorded straight away, so TearDown destroys the object even if the test ends early at a
        // failed ASSERT.
        m_Objects.push_back(go->GetInstanceID());
        Transform* transform = go->QueryTransform();
        if (parent != nullptr)
            transform->SetParent(parent->QueryTransform(), true);
        // Set after the attachment to the parent, so this call has the last word on where the
        // object ends up.
        transform->SetPosition(position);
        return go;
    }
    // Added as components are, with the reset settings: a 2D source unless asked for 3D.
    AudioSource* MakeSource(AudioClip* clip, Vector3f position = Vector3f(0.0f, 0.0f, 0.0f), bool is3D = false)
    {
        GameObject* go = MakeObject("source", position);
        AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, ::TypeOf<AudioSource>()));
        EXPECT_NE(source, nullptr);
        // The component is added without a clip and gets one here, so adding it has nothing to
        // play and each test decides when playback begins.
        source->SetAudioClip(clip);
        // Key 0 of the spatial blend curve is written in place: 1 is fully 3D, 0 fully 2D. The
        // curve can't notice such a write, so its cache has to be invalidated afterwards, or an
        // evaluation could still return the earlier value.
        source->m_PanLevelCustomCurve.GetKey(0).value = is3D ? 1.0f : 0.0f;
        source->m_PanLevelCustomCurve.InvalidateCache();
        return source;
    }
    // A source of a new clip, spatialized, playing.
    AudioSource* PlaySpatialized(Vector3f position = Vector3f(0.0f, 0.0f, 0.0f), bool is3D = false)
    {
        AudioSource* source = MakeSource(MakeClip(), position, is3D);
        // Spatializing is switched on before Play, so the source already wants its spatializer
        // when playback is set up.
        source->SetSpatialize(true);
        source->Play(0.0);
        return source;
    }
    AudioListener* MakeListener(Vector3f position = Vector3f(0.0f, 0.0f, 0.0f), GameObject* parent = nullptr)
    {
        GameObject* go = MakeObject("listener", position, parent);
        return static_cast<AudioListener*>(AddComponent(*go, ::TypeOf<AudioListener>()));
    }
    // A script clip of kClipFrames mono frames at kClipRate holding ClipValue.
    AudioClip* MakeClip(unsigned int frames = kClipFrames, int rate = kClipRate)
    {
        AudioClip* clip = AudioClip::Construct();
        // Clips go into the inherited list and not into m_Objects, so the loop in TearDown leaves
        // them alone and they outlast the sources that play them.
        m_Components.push_back(clip);
        EXPECT_TRUE(clip->InitFromScript("clip", (int32_t)frames, 1, rate, false));
        std::vector<float> data(frames);
        for (unsigned int k = 0; k < frames; ++k)
            data[k] = ClipValue(k);
        EXPECT_TRUE(clip->SetSamples(data.data(), frames, 0));
        return clip;
    }
    // One player frame of the audio module: the manager's update, then the sound layer's.
    void Frame()
    {
        // A scheduled Play begins in this update, and the end of a finished one-shot has been
        // delivered once both calls are done. Tests therefore call Frame between Play and the
        // render they want to measure.
        m_Manager->Update();
        GetSoundManager()->Update();
    }
    void Drain() { Render(0); }
    // The left channel of the next frames frames of the mix.
    std::vector<float> RenderLeft(unsigned int frames)
    {
        std::vector<float> left;
        // A block at a time: the sink holds fewer frames than a second.
        while (left.size() < frames)
        {
            // Render gives interleaved stereo, so every second sample is the left channel. If the
            // requested count isn't a whole number of blocks, the rest of the last block is
            // dropped and the next call begins at the following block. Tests that need exact
            // timing across several calls read the clock instead of adding up counts.
            const std::vector<float> stereo = Render(1);
            for (size_t i = 0; i < stereo.size() && left.size() < frames; i += 2)
                left.push_back(stereo[i]);
        }
        return left;
    }
    static void Move(AudioBehaviour* component, Vector3f position)
    {
        component->GetGameObject().QueryTransform()->SetPosition(position);
    }
    // Counted in output frames: kRate of them make a second.
    uint64_t Clock() const { return m_Manager->GetDSPClock(); }
    static float KitFrequencyOf(const SoundChannel& channel)
    {
        // Starts at -1, which is no valid frequency, so a read that writes nothing can't pass for
        // a result.
        float frequency = -1.0f;
        EXPECT_EQ(channel->GetFMODChannel()->getFrequency(&frequency), soundkit::kOk);
        return frequency;
    }
    static size_t OneShotCount(const AudioSource& source)
    {
        // Walks the intrusive list from its front until next returns null; an empty list gives 0.
        size_t count = 0;
        for (const ListNode<AudioSource::OneShot>* node = source.m_OneShots.front(); node != nullptr;
             node = source.m_OneShots.next(*node))
            ++count;
        return count;
    }
    static size_t FirstSound(const std::vector<float>& samples)
    {
        // Compares with exact zero. A fully silent buffer gives its size, which is how the tests
        // check for silence. Sound is found at its very first frame because the clip opens on
        // -25/64 and not on one of its zero values.
        for (size_t i = 0; i < samples.size(); ++i)
            if (samples[i] != 0.0f)
                return i;
        return samples.size();
    }

    TimeManager* m_Time = nullptr;
    // Holds IDs and not pointers, so an object destroyed during a test leaves no dangling entry.
    std::vector<InstanceID> m_Objects;
};

// The clip at a source position in frames, the frame after the last being next.
float Lerp(double position, bool loop)
{
    // The position must lie in [0, kClipFrames). Past the last frame a looping clip blends towards
    // frame 0 and a one-time clip towards silence. At 99.25 the loop gives (24 - 49 × 0.25)/64 =
    // 11.75/64, and without a loop it is 24 × 0.75/64 = 18/64.
    const unsigned int k = (unsigned int)position;
    const float f = (float)(position - (double)k);
    const float x0 = ClipValue(k);
    const float x1 = k + 1 < kClipFrames ? ClipValue(k + 1) : (loop ? ClipValue(0) : 0.0f);
    return x0 + (x1 - x0) * f;
}

// [SECTION] Playing
TEST_F(AudioSourcePlaybackTest, APlayedClipStartsAtTheNextUpdateAtItsVolumeAndPitch)
{
    for (bool loop : {false, true})
    {
        SCOPED_TRACE(loop);
        AudioSource* source = MakeSource(MakeClip());
        source->SetVolume(0.5f);
        source->SetPitch(1.5f);
        source->SetLoop(loop);
        source->Play(0.0);
        // A source counts as playing from Play on, although no sound comes out before the update.
        EXPECT_TRUE(source->IsPlaying()) << "waiting for the manager's update";
        EXPECT_EQ(RenderLeft(BlockLength()), std::vector<float>(BlockLength(), 0.0f)) << "nothing before the update";
        Frame();
        // At 0.25 clip frames per output frame the clip lasts 400 output frames. The 800 rendered
        // here cover two full rounds of the loop, or the whole clip followed by 400 frames of
        // silence.
        const unsigned int frames = kClipFrames * 6;
        const std::vector<float> left = RenderLeft(frames + 200);
        ASSERT_EQ(left.size(), (size_t)frames + 200);
        for (unsigned int n = 0; n < left.size(); ++n)
        {
            // n × 0.25 is exact in a double, and so are the interpolation and the halving by the
            // volume, which is why the samples can be compared for equality. Without a loop,
            // output frame 399 lies at 99.75 and is the last that sounds; frame 400 must be 0.
            const double position = n * 1.5 * kClipRate / kRate;
            const float expected = !loop && position >= kClipFrames ? 0.0f : 0.5f * Lerp(fmod(position, kClipFrames), loop);
            ASSERT_EQ(left[n], expected) << n;
        }
        // Silences this pass and clears the mix, so the next one begins at a clean frame 0.
        source->Stop(true);
        Frame();
        Drain();
    }
}

TEST_F(AudioSourcePlaybackTest, ADelayedPlayStartsThatManySecondsOfClockAfterTheUpdate)
{
    AudioSource* source = MakeSource(MakeClip());
    source->SetLoop(true);
    // A negative argument is a delay in seconds, so -1.0 asks for a start one second on.
    source->Play(-1.0);
    Frame();
    // The two extra blocks let a start that comes slightly late show up as a wrong index, instead
    // of looking like no start at all.
    const std::vector<float> left = RenderLeft(kRate + 2 * BlockLength());
    // The clip's first frame is -25/64: it sounds from its first frame on.
    EXPECT_EQ(FirstSound(left), (size_t)kRate);
}

TEST_F(AudioSourcePlaybackTest, AGlobalPauseDelaysAPendingStartByItsLength)
{
    AudioSource* source = MakeSource(MakeClip());
    source->SetLoop(true);
    source->Play(-1.0);
    Frame();
    // Taken right after the update, because the delay counts from there: without a pause the sound
    // would begin at updateClock + kRate.
    const uint64_t updateClock = Clock();
    // Half a second, then a 2 s pause, then the rest.
    std::vector<float> left = RenderLeft(kRate / 2);
    m_Manager->SetApplicationPause(true);
    // The pause is measured on the clock at both ends, since RenderLeft works in whole blocks and
    // may advance further than asked.
    const uint64_t pauseClock = Clock();
    const std::vector<float> paused = RenderLeft(2 * kRate);
    const uint64_t resumeClock = Clock();
    m_Manager->SetApplicationPause(false);
    const std::vector<float> after = RenderLeft(2 * kRate);
    EXPECT_EQ(FirstSound(left), left.size());
    EXPECT_EQ(FirstSound(paused), paused.size());
    // The clock runs on while paused, which is what makes moving the pending start necessary.
    EXPECT_GE(resumeClock - pauseClock, (uint64_t)(2 * kRate));
    // Leaving aside block rounding, with the update at 0 the pause runs from 24000 to 120000. The
    // start moves from 48000 to 48000 + 96000 = 144000, so it falls 24000 frames after the resume,
    // within the two seconds rendered.
    EXPECT_EQ(resumeClock + FirstSound(after), updateClock + kRate + (resumeClock - pauseClock))
        << "1 s after Play in unpaused time";
}

TEST_F(AudioSourcePlaybackTest, TwoPlaysInOneFrameMakeOneChannelAndAPlayWhilePlayingRestarts)
{
    AudioSource* source = MakeSource(MakeClip());
    source->SetLoop(true);
    source->Play(0.0);
    // A copy of the handle, which later turns null when its channel ends; that's how the test
    // tells the old channel from the new one.
    const SoundChannel first = source->m_Channel;
    source->Play(0.0);
    // Compares the channels behind the handles: the second Play reuses the one still waiting for
    // the update.
    EXPECT_EQ(source->m_Channel.operator->(), first.operator->());
    Frame();
    // Moves the first channel past its beginning, so that a position of 0 further down can mean
    // only a new start.
    RenderLeft(BlockLength() * 2);

    // 10000 clip frames last 60000 output frames, so the one-shot can't run out by itself before
    // it is checked.
    source->PlayOneShot(*MakeClip(kClipFrames * 100), 1.0f);
    const SoundChannel shot = source->m_OneShots.front()->GetData()->channel;
    source->Play(0.0);
    EXPECT_TRUE(first.IsNull() && !source->m_Channel.IsNull()) << "the first channel ended, a new one plays";
    EXPECT_FALSE(shot.IsNull()) << "the one-shot plays on";
    // Set to something other than the expected 0, so a call that leaves it untouched fails the
    // test.
    unsigned int position = 1;
    ASSERT_NE(source->m_Channel->GetFMODChannel(), nullptr);
    EXPECT_EQ(source->m_Channel->GetFMODChannel()->getPosition(&position, soundkit::kTimeUnitPcm), soundkit::kOk);
    EXPECT_EQ(position, 0u);
}

TEST_F(AudioSourcePlaybackTest, StopEndsTheMainChannelAndTheOneShotsOnlyWhenAsked)
{
    // Both clips last 1.25 s, far longer than what is rendered, so whatever ends here was ended by
    // Stop.
    AudioSource* source = MakeSource(MakeClip(kClipFrames * 100));
    AudioClip* shotClip = MakeClip(kClipFrames * 100);
    source->Play(0.0);
    Frame();
    source->PlayOneShot(*shotClip, 1.0f);
    source->PlayOneShot(*shotClip, 1.0f);
    RenderLeft(BlockLength());
    source->Stop(false);
    EXPECT_TRUE(source->m_Channel.IsNull());
    EXPECT_EQ(OneShotCount(*source), 2u);
    // One-shots alone keep the source playing, and so keep it in the manager's lists until
    // Stop(true).
    EXPECT_TRUE(source->IsPlaying());
    source->Stop(true);
    EXPECT_TRUE(source->m_OneShots.empty());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->m_Node.IsInList()) << "an idle source leaves the manager's lists";
    const std::vector<float> left = RenderLeft(BlockLength());
    EXPECT_EQ(FirstSound(left), left.size());
}

TEST_F(AudioSourcePlaybackTest, AOneShotPlaysAtItsScaleTimesTheSourceVolumeAndEndsByItself)
{
    // Without a clip of its own the source has no main channel, so everything heard and every
    // state checked comes from the one-shot.
    AudioSource* source = MakeSource(nullptr);
    source->SetVolume(0.8f);
    source->PlayOneShot(*MakeClip(), 0.5f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->m_Node.IsInList());
    // Rendered without a Frame first: a one-shot starts at once and doesn't wait for the manager's
    // update as Play does. The extra block carries the mix past the end of the clip, so there is
    // an end to deliver.
    const std::vector<float> left = RenderLeft(kClipFrames * 6 + BlockLength());
    // The gain is 0.8 × 0.5 = 0.4 and the step 8000 / 48000 = 1/6. Neither is exact in binary,
    // hence the tolerance.
    for (unsigned int n = 0; n < kClipFrames * 6; ++n)
        ASSERT_NEAR(left[n], 0.4f * Lerp(n / 6.0, false), 1e-6f) << n;
    Frame();  // delivers the end
    EXPECT_TRUE(source->m_OneShots.empty());
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourcePlaybackTest, TheSettingsVolumeScalesEverySource)
{
    StoredSetting stored{"m_Volume", 0.5f};
    Apply(stored);
    AudioSource* source = MakeSource(MakeClip());
    source->SetLoop(true);
    // With whole steps nothing is interpolated, so each output frame is one clip value times the
    // settings volume and can be compared for equality.
    source->SetPitch(6.0f);  // one clip frame per output frame
    source->Play(0.0);
    Frame();
    const std::vector<float> left = RenderLeft(kClipFrames);
    for (unsigned int n = 0; n < kClipFrames; ++n)
        ASSERT_EQ(left[n], 0.5f * ClipValue(n)) << n;
}

TEST_F(AudioSourcePlaybackTest, AOneShotResumesAMainChannelThatTheSourceHeldPaused)
{
    AudioSource* source = MakeSource(MakeClip(kClipFrames * 100));
    source->Play(0.0);
    Frame();
    // The flag on the source does nothing to the channel until UpdatePauseState carries it over.
    source->m_Paused = true;
    source->UpdatePauseState();
    EXPECT_TRUE(source->m_Channel->m_Paused);
    // Starting a one-shot clears the pause for the main channel too, without another call to
    // UpdatePauseState.
    source->PlayOneShot(*MakeClip(), 1.0f);
    EXPECT_FALSE(source->m_Channel->m_Paused);
}

TEST_F(AudioSourcePlaybackTest, AnEnabledSourcePlaysOnAwakeWhenAsked)
{
    for (bool playOnAwake : {true, false})
    {
        SCOPED_TRACE(playOnAwake);
        AudioSource* source = MakeSource(nullptr);
        // Disabled while the clip and the flag are set, so that enabling it again is the moment at
        // which the source decides whether to play.
        source->SetEnabled(false);
        source->SetAudioClip(MakeClip());
        source->SetPlayOnAwake(playOnAwake);
        source->SetEnabled(true);
        EXPECT_EQ(source->IsPlaying(), playOnAwake);
        // Playing on awake goes through the same schedule as Play: the source waits in the list
        // for the next manager update.
        EXPECT_EQ(source->m_ScheduledNode.IsInList(), playOnAwake);
    }
}

TEST_F(AudioSourcePlaybackTest, AnInactiveSourceWarnsAndPlaysNothing)
{
    LogRecorder log;
    AudioSource* source = MakeSource(MakeClip());
    source->SetEnabled(false);
    source->Play(0.0);
    source->PlayOneShot(*MakeClip(), 1.0f);
    // One warning each from Play and PlayOneShot.
    EXPECT_EQ(log.Count("Can not play a disabled audio source"), 2);
    EXPECT_TRUE(source->m_Channel.IsNull());
    EXPECT_TRUE(source->m_OneShots.empty());
    // The refusal comes before the channel groups are made, so a refused play leaves nothing to
    // release.
    EXPECT_EQ(source->GetDryGroup(), nullptr);
}

TEST_F(AudioSourcePlaybackTest, AnApplicationPauseSilencesAndResumesInPlace)
{
    AudioSource* source = MakeSource(MakeClip());
    source->SetLoop(true);
    source->Play(0.0);
    Frame();
    const std::vector<float> before = RenderLeft(BlockLength());
    m_Manager->SetApplicationPause(true);
    const std::vector<float> paused = RenderLeft(2 * kRate);
    m_Manager->SetApplicationPause(false);
    const std::vector<float> after = RenderLeft(BlockLength());
    EXPECT_EQ(FirstSound(paused), paused.size());
    // The loop is 600 output frames: the next block goes on from where the first ended.
    for (unsigned int n = 0; n < BlockLength(); ++n)
        ASSERT_NEAR(after[n], Lerp(fmod((BlockLength() + n) / 6.0, kClipFrames), true), 1e-6f) << n;
    // Confirms that the clip began exactly at output frame 0, which the position formula above
    // relies on.
    EXPECT_EQ(before[0], ClipValue(0));
}

// [SECTION] Channel groups
TEST_F(AudioSourcePlaybackTest, TheGroupsHangUnderTheOutputGroupOfTheBypassSwitches)
{
    // The two switches act independently. Bypassing effects takes the dry group out from under the
    // wet group and puts it directly under the output group; bypassing listener effects picks the
    // output group without effects.
    struct Case
    {
        bool bypassEffects;
        bool bypassListenerEffects;
        bool dryUnderOutput;
        bool noFX;
    };
    for (const Case& c : {Case{false, false, false, false}, Case{true, false, true, false}, Case{false, true, false, true},
                          Case{true, true, true, true}})
    {
        SCOPED_TRACE(testing::Message() << c.bypassEffects << c.bypassListenerEffects);
        AudioSource* source = MakeSource(MakeClip());
        // The fields are written directly, so they must be in place before Play, which builds the
        // groups and gives them their parents.
        source->m_BypassEffects = c.bypassEffects;
        source->m_BypassListenerEffects = c.bypassListenerEffects;
        source->Play(0.0);
        soundkit::ChannelGroup* output =
            c.noFX ? m_Manager->GetChannelGroup_NoFX_UseVolume() : m_Manager->GetChannelGroup_FX_UseVolume();
        soundkit::ChannelGroup* dryParent = nullptr;
        soundkit::ChannelGroup* wetParent = nullptr;
        ASSERT_EQ(source->GetDryGroup()->getParentGroup(&dryParent), soundkit::kOk);
        ASSERT_EQ(source->GetWetGroup()->getParentGroup(&wetParent), soundkit::kOk);
        // In the normal chain the dry group feeds the wet group; both hang side by side under the
        // output when effects are bypassed.
        EXPECT_EQ(dryParent, c.dryUnderOutput ? output : source->GetWetGroup());
        EXPECT_EQ(wetParent, output);
        soundkit::ChannelGroup* channelGroup = nullptr;
        Frame();
        ASSERT_EQ(source->m_Channel->GetFMODChannel()->getChannelGroup(&channelGroup), soundkit::kOk);
        EXPECT_EQ(channelGroup, source->GetDryGroup());
        char name[32] = {};
        source->GetDryGroup()->getName(name, sizeof(name));
        EXPECT_STREQ(name, "ASrcDryGroup");
        source->GetWetGroup()->getName(name, sizeof(name));
        EXPECT_STREQ(name, "ASrcWetGroup");
    }
}

TEST_F(AudioSourcePlaybackTest, SpatializeWithoutAPlugInMakesNothingAndSaysNothing)
{
    // Created before the source, so a message from any step of setting it up would be caught.
    LogRecorder log;
    AudioSource* source = PlaySpatialized();
    Frame();
    EXPECT_EQ(source->m_SpatializerDSP, nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AudioSourcePlaybackTest, ASpatializerThatIsNotRegisteredIsReportedAtEachTry)
{
    StoredSpatializer stored{core::string("Missing Spatializer")};
    Apply(stored);
    LogRecorder log;
    AudioSource* source = PlaySpatialized();
    EXPECT_EQ(source->m_SpatializerDSP, nullptr);
    // No Frame has run yet, so both messages come from within PlaySpatialized: switching
    // spatializing on and playing each try to make the spatializer.
    EXPECT_GE(log.Count("Audio source failed to initialize audio spatializer. An audio spatializer is specified in the audio "
                        "project settings, but the associated plugin was not found or initialized properly. Please make "
                        "sure that the selected spatializer is compatible with the target."),
              2);
    Frame();
    EXPECT_TRUE(source->IsPlaying()) << "the source plays without it";
}

// The test plug-in's record in the plug-in list for one test.
struct RegisteredTestPlugin
{
    // Tied to scope, so the plug-in is unregistered even when a failed ASSERT leaves the test
    // early. That happens at the end of the test body, before TearDown destroys the sources.
    RegisteredTestPlugin() { audiotestplugin::Register(); }
    ~RegisteredTestPlugin() { audiotestplugin::Unregister(); }
};

// Used when the plug-in was found but its unit didn't start; a name that isn't registered gets a
// different text.
constexpr char kSpatializerFailedWarning[] =
    "Audio source failed to initialize audio spatializer. Please check that the project audio settings and make sure that "
    "the selected spatializer is compatible with the target.";

TEST_F(AudioSourcePlaybackTest, ARegisteredSpatializerTakesThePanningAndTheDistanceGain)
{
    RegisteredTestPlugin plugin;
    StoredSpatializer stored{core::string(audiotestplugin::kSpatializerName)};
    Apply(stored);
    LogRecorder log;
    AudioListener* listener = MakeListener();
    // A 3-4-5 triangle: the source lies exactly 5 units from the listener at the origin, which is
    // the distance used for the rolloff below.
    AudioSource* source = PlaySpatialized(Vector3f(3.0f, 0.0f, 4.0f), true);
    Frame();
    ASSERT_NE(source->m_SpatializerDSP, nullptr);
    ASSERT_NE(source->m_SpatializerData, nullptr);
    EXPECT_TRUE(log.Entries().empty());
    // Several steps ask for the spatializer, but the source must keep the one it has and not stack
    // a second.
    ASSERT_EQ(audiotestplugin::GetNotes().spatializerMatrices.size(), 1u) << "one unit for the source";

    // Refers to data the source holds; it must not be used after SetSpatialize(false) below, which
    // drops that data.
    const AudioSpatializerData& data = *source->m_SpatializerData;
    // Elements 12 to 14 hold the translation of the matrix, so these are the x and z of the
    // source.
    EXPECT_EQ(data.sourcematrix[12], 3.0f);
    EXPECT_EQ(data.sourcematrix[14], 4.0f);
    EXPECT_EQ(memcmp(data.listenermatrix, listener->GetWorldToLocalMatrix().m_Data, sizeof(data.listenermatrix)), 0);
    EXPECT_EQ(data.spatialblend, 1.0f);
    EXPECT_EQ(data.stereopan, 0.0f);

    // The plug-in's distance attenuation replaces the rolloff; with the spatializer before
    // the filters it scales the channel.
    const float rolloff = source->GetRolloffAttenuation(5.0f);
    EXPECT_FLOAT_EQ(source->GetDistanceAttenuation(), rolloff * audiotestplugin::kAttenuationShare);
    EXPECT_FLOAT_EQ(source->m_Channel->m_Volume, source->GetVolume() * rolloff * audiotestplugin::kAttenuationShare);
    // Recording starts after the first frame, so the calls looked at come from an ordinary update
    // and not from the start of the channel.
    kitfake::StartRecording();
    Frame();
    const std::vector<KitCall> panLevels = kitfake::CallsNamed("set3DPanLevel");
    ASSERT_FALSE(panLevels.empty());
    EXPECT_EQ(panLevels.back().args, std::vector<double>{0.0}) << "the plug-in pans";

    source->SetSpatialize(false);
    EXPECT_EQ(source->m_SpatializerDSP, nullptr);
    EXPECT_EQ(source->m_SpatializerData, nullptr);
    EXPECT_EQ(audiotestplugin::GetNotes().releases, 1);
    // With the spatializer gone the distance gain leaves the channel's volume, which falls back to
    // the source's own.
    EXPECT_FLOAT_EQ(source->m_Channel->m_Volume, source->GetVolume());
}

TEST_F(AudioSourcePlaybackTest, ASpatializerThatFailsToStartIsReportedAndTheSourcePlaysWithoutIt)
{
    RegisteredTestPlugin plugin;
    // A non-zero answer makes the plug-in's create call fail, so the plug-in is found but yields
    // no unit.
    audiotestplugin::SetSpatializerCreateAnswer(1);
    StoredSpatializer stored{core::string(audiotestplugin::kSpatializerName)};
    Apply(stored);
    LogRecorder log;
    AudioSource* source = PlaySpatialized();
    Frame();
    EXPECT_EQ(source->m_SpatializerDSP, nullptr);
    EXPECT_EQ(source->m_SpatializerData, nullptr);
    EXPECT_GE(log.Count(kSpatializerFailedWarning), 1);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourcePlaybackTest, DeactivationReleasesTheGroupsAndAnotherPlayMakesThemAgain)
{
    AudioSource* source = MakeSource(MakeClip());
    source->Play(0.0);
    Frame();
    source->SetEnabled(false);
    EXPECT_EQ(source->GetDryGroup(), nullptr);
    EXPECT_EQ(source->GetWetGroup(), nullptr);
    EXPECT_TRUE(source->m_Channel.IsNull());
    // Enabling alone isn't what the test relies on for the groups; they are checked after the
    // explicit Play.
    source->SetEnabled(true);
    source->Play(0.0);
    EXPECT_NE(source->GetDryGroup(), nullptr);
}

// [SECTION] Attenuation
TEST_F(AudioSourcePlaybackTest, TheRolloffModesAttenuateByDistance)
{
    struct Case
    {
        int mode;
        float minDistance;
        float maxDistance;
        float distance;
        float expected;
    };
    AudioSource* source = MakeSource(nullptr);
    // Logarithmic gives 1 within the minimum and 1/(1 + 9) = 0.1 at 10 units, but 0 for a zero
    // minimum. Linear gives (500 - 250.5)/499 = 0.5, then 0 beyond the maximum, and 1 when both
    // limits are equal and the range would be a division by zero. Custom reads the curve at
    // 250/500, or gives 1 for a zero maximum. An unknown mode doesn't attenuate.
    for (const Case& c : {Case{AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 0.5f, 1.0f},
                          Case{AudioSource::kRolloffLogarithmic, 1.0f, 500.0f, 10.0f, 0.1f},
                          Case{AudioSource::kRolloffLogarithmic, 0.0f, 500.0f, 3.0f, 0.0f},
                          Case{AudioSource::kRolloffLinear, 1.0f, 500.0f, 250.5f, 0.5f},
                          Case{AudioSource::kRolloffLinear, 1.0f, 500.0f, 600.0f, 0.0f},
                          Case{AudioSource::kRolloffLinear, 7.0f, 7.0f, 30.0f, 1.0f},
                          Case{AudioSource::kRolloffCustom, 1.0f, 500.0f, 250.0f, 0.5f},
                          Case{AudioSource::kRolloffCustom, 0.0f, 0.0f, 250.0f, 1.0f},
                          Case{7, 1.0f, 500.0f, 250.0f, 1.0f}})
    {
        SCOPED_TRACE(testing::Message() << c.mode << " at " << c.distance);
        source->m_RolloffMode = c.mode;
        source->m_MinDistance = c.minDistance;
        source->m_MaxDistance = c.maxDistance;
        EXPECT_FLOAT_EQ(source->GetRolloffAttenuation(c.distance), c.expected);
    }
}

TEST_F(AudioSourcePlaybackTest, TheRolloffScaleStretchesTheLogarithmicRolloffBeyondTheMinimum)
{
    StoredSetting stored{"Rolloff Scale", 2.0f};
    Apply(stored);
    AudioSource* source = MakeSource(nullptr);
    // The scale multiplies the distance beyond the minimum of 1: 1/(1 + 2 × (6 - 1)) = 1/11. At
    // 0.5 the source is still inside the minimum, so the scale has no effect.
    EXPECT_FLOAT_EQ(source->GetRolloffAttenuation(6.0f), 1.0f / 11.0f);
    EXPECT_FLOAT_EQ(source->GetRolloffAttenuation(0.5f), 1.0f);
}

TEST(AudioSourceMath, TheReverbSendInMillibelsFollowsTheMixLevel)
{
    struct Case
    {
        float mix;
        int room;
    };
    // Up to 1 the level is 2000 × log10(mix): 0.5 gives -602, and 0 or less gives the floor of
    // -10000. Above 1 it rises linearly by 10000 per unit, so 1.0625 gives 625, and it stops at
    // 1000, which 1.1 already reaches.
    for (const Case& c : {Case{1.0625f, 625}, Case{0.5f, -602}, Case{2.0f, 1000}, Case{1.1f, 1000}, Case{1.0f, 0},
                          Case{0.0f, -10000}, Case{-1.0f, -10000}})
        EXPECT_EQ(AudioSource::ReverbRoomForMix(c.mix), c.room) << c.mix;
}

TEST_F(AudioSourcePlaybackTest, TheReverbSendIsOffWithBypassReverbZones)
{
    for (bool bypass : {false, true})
    {
        AudioSource* source = MakeSource(MakeClip());
        source->m_ReverbZoneMixCustomCurve.GetKey(0).value = 0.5f;
        source->m_ReverbZoneMixCustomCurve.InvalidateCache();
        source->m_BypassReverbZones = bypass;
        source->Play(0.0);
        Frame();
        soundkit::ReverbChannelProperties properties = {};
        ASSERT_EQ(source->m_Channel->GetFMODChannel()->getReverbProperties(&properties), soundkit::kOk);
        // Bypassing sends the same floor as a mix of 0, whatever the curve says; otherwise the 0.5
        // set above comes out as -602.
        EXPECT_EQ(properties.Room, bypass ? -10000 : -602);
    }
}

TEST_F(AudioSourcePlaybackTest, A3DSourceTenUnitsAheadPlaysAtATenthOfTheCentredGains)
{
    MakeListener();
    AudioSource* source = MakeSource(MakeClip(), Vector3f(0.0f, 0.0f, 10.0f), true);
    source->SetLoop(true);
    source->SetPitch(6.0f);  // one clip frame per output frame
    EXPECT_FLOAT_EQ(source->GetDistanceAttenuation(), 0.1f);
    source->Play(0.0);
    Frame();
    // Takes the block as it is, because RenderLeft would drop the right channel that is checked
    // here too.
    const std::vector<float> stereo = Render(1);
    for (unsigned int n = 0; n < kClipFrames; ++n)
    {
        // A source straight ahead is panned to the centre with equal power, sqrt(0.5) to each
        // side, on top of the rolloff of 1/10. The first sample is 0.1 × 0.7071 × -25/64, about
        // -0.0276.
        ASSERT_NEAR(stereo[2 * n], 0.1f * sqrtf(0.5f) * ClipValue(n), 1e-6f) << n;
        ASSERT_NEAR(stereo[2 * n + 1], 0.1f * sqrtf(0.5f) * ClipValue(n), 1e-6f) << n;
    }
}

TEST_F(AudioSourcePlaybackTest, ASourceMovingAwayAtATenthOfTheSpeedOfSoundPlaysAtNineTenths)
{
    MakeListener();
    struct Case
    {
        bool is3D;
        float factor;
    };
    for (const Case& c : {Case{true, 0.9f}, Case{false, 1.0f}})
    {
        SCOPED_TRACE(c.is3D);
        AudioSource* source = MakeSource(MakeClip(), Vector3f(0.0f, 0.0f, 10.0f), c.is3D);
        source->SetLoop(true);
        source->Play(0.0);
        // This first frame fixes the position from which the next displacement is measured.
        Frame();
        // 0.68 units per 0.02 s frame: 34 units per second away from the listener.
        Move(source, Vector3f(0.0f, 0.0f, 10.68f));
        Frame();
        // The 3D pass gives 1 - 34/340 = 0.9, so the kit plays at 7200 Hz. The 2D pass makes the
        // same move and must stay at 8000 Hz.
        EXPECT_NEAR(source->m_Channel->m_DopplerPitch, c.factor, 1e-5f);
        EXPECT_NEAR(KitFrequencyOf(source->m_Channel), c.factor * kClipRate, 0.05f);
        source->Stop(true);
    }
}

TEST(AudioSourceMath, TheDopplerFactorBlendsThePitchShiftByTheSpatialBlend)
{
    // The first argument is the spatial blend and the last the speed of moving apart, negative
    // when closing in. Half a blend at -34 gives 1 + 0.5 × 0.1 = 1.05. At 1000 the unclamped
    // result would be about -1.94, so the small positive floor takes over.
    EXPECT_FLOAT_EQ(AudioSource::DopplerFactor(1.0f, 1.0f, 1.0f, 34.0f), 0.9f);
    EXPECT_FLOAT_EQ(AudioSource::DopplerFactor(0.0f, 1.0f, 1.0f, 34.0f), 1.0f);
    EXPECT_FLOAT_EQ(AudioSource::DopplerFactor(0.5f, 1.0f, 1.0f, -34.0f), 1.05f);
    EXPECT_FLOAT_EQ(AudioSource::DopplerFactor(1.0f, 1.0f, 1.0f, 1000.0f), 0.000001f) << "never 0 or below";
}

TEST_F(AudioSourcePlaybackTest, WithoutAListenerEveryDistanceIsZeroAndThereIsNoDoppler)
{
    AudioSource* source = MakeSource(MakeClip(), Vector3f(0.0f, 0.0f, 50.0f), true);
    // With a listener at the origin, 50 units would give 1/50; without one the distance counts as
    // 0, which is inside the minimum.
    EXPECT_FLOAT_EQ(source->GetDistanceAttenuation(), 1.0f);
    source->Play(0.0);
    Frame();
    // 10 units in 0.02 s are 500 units per second, enough to drive the Doppler factor to its floor
    // if it were applied.
    Move(source, Vector3f(0.0f, 0.0f, 60.0f));
    Frame();
    EXPECT_EQ(source->m_Channel->m_DopplerPitch, 1.0f);
}

// [SECTION] Listener
TEST_F(AudioSourcePlaybackTest, TheListenersVelocityIsItsDisplacementPerStepAndZeroAtFirst)
{
    AudioListener* listener = MakeListener();
    EXPECT_EQ(listener->GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    Move(listener, Vector3f(2.0f, 0.0f, 0.0f));
    Frame();
    // 2 units × 50 frames per second.
    EXPECT_EQ(listener->GetVelocity(), Vector3f(100.0f, 0.0f, 0.0f));
    EXPECT_EQ(listener->GetPosition(), Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(listener->GetVelocityUpdateModeState(), AudioBehaviour::kVelocityUpdateDynamic);
    listener->SetEnabled(false);
    // The 5 units moved while disabled would read as 250 units per second if the old position were
    // kept as the starting point.
    Move(listener, Vector3f(7.0f, 0.0f, 0.0f));
    listener->SetEnabled(true);
    EXPECT_EQ(listener->GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f)) << "enabling again starts from rest";
}

TEST_F(AudioSourcePlaybackTest, AListenerUnderABodyUpdatesInFixedStepsAndKeepsItsFirstMode)
{
    GameObject* parent = MakeObject("body");
    // Has to be there before the listener's first update, since that is when the listener settles
    // on its mode; a body on the parent is enough.
    AddComponent(*parent, ::TypeOf<AudioTestBody>());
    AudioListener* moved = MakeListener(Vector3f(0.0f, 0.0f, 0.0f), parent);
    Move(moved, Vector3f(1.0f, 0.0f, 0.0f));
    Frame();
    EXPECT_EQ(moved->GetVelocityUpdateModeState(), AudioBehaviour::kVelocityUpdateFixed);
    EXPECT_EQ(moved->GetPosition(), Vector3f(0.0f, 0.0f, 0.0f)) << "no frame update";
    m_Manager->FixedUpdate();
    EXPECT_EQ(moved->GetPosition(), Vector3f(1.0f, 0.0f, 0.0f));

    AudioListener* free = MakeListener();
    // Settles the mode as dynamic while there is no body yet. The one added next no longer changes
    // it, so the listener goes on following its transform in Frame.
    Frame();
    AddComponent(free->GetGameObject(), ::TypeOf<AudioTestBody>());
    Move(free, Vector3f(0.0f, 3.0f, 0.0f));
    Frame();
    EXPECT_EQ(free->GetVelocityUpdateModeState(), AudioBehaviour::kVelocityUpdateDynamic);
    EXPECT_EQ(free->GetPosition(), Vector3f(0.0f, 3.0f, 0.0f));
}

TEST_F(AudioSourcePlaybackTest, SourcesHearTheListenerEnabledFirst)
{
    AudioListener* first = MakeListener();
    MakeListener(Vector3f(0.0f, 0.0f, 100.0f));
    AudioSource* source = MakeSource(nullptr, Vector3f(0.0f, 0.0f, 10.0f), true);
    EXPECT_EQ(m_Manager->GetFirstListener(), first);
    // 10 units from the first listener give 0.1; the second is 90 units away and would give about
    // 0.011.
    EXPECT_FLOAT_EQ(source->GetDistanceAttenuation(), 0.1f);
}

// [SECTION] Filters in the chain
// The gain of the resonant low-pass biquad at a frequency.
double LowPassGain(double cutoff, double q, double frequency, double rate)
{
    // Coefficients of the common second-order low-pass, each divided by a0; the third numerator
    // term equals the first, so b0 is used twice. The gain is 1 at 0 Hz and equals q at the
    // cutoff.
    const double w0 = 2.0 * M_PI * cutoff / rate;
    const double alpha = sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b0 = (1.0 - cos(w0)) * 0.5 / a0, b1 = (1.0 - cos(w0)) / a0;
    const double a1 = -2.0 * cos(w0) / a0, a2 = (1.0 - alpha) / a0;
    // One sample of delay on the unit circle at the measured frequency; the size of the transfer
    // function there is the gain for a steady sine.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * frequency / rate);
    return std::abs((b0 + b1 * z1 + b0 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1));
}

// Below, at and above the cutoff: at 18 kHz the gain is about a seventh.
TEST_F(AudioSourcePlaybackTest, ALowPassFilterAtLevelHalfCutsAt11005HzWithTheBiquadsGain)
{
    for (double frequency : {1000.0, 11005.0, 18000.0})
    {
        SCOPED_TRACE(frequency);
        const unsigned int frames = kRate;
        AudioClip* clip = AudioClip::Construct();
        m_Components.push_back(clip);
        // The tone is made at the output rate, so it plays one frame per output frame and
        // interpolation doesn't colour the measurement. It lasts a second, while about a fifth of
        // that is used.
        ASSERT_TRUE(clip->InitFromScript("tone", (int32_t)frames, 1, kRate, false));
        std::vector<float> tone(frames);
        for (unsigned int k = 0; k < frames; ++k)
            tone[k] = 0.5f * (float)sin(2.0 * M_PI * frequency * k / kRate);
        ASSERT_TRUE(clip->SetSamples(tone.data(), frames, 0));
        AudioSource* source = MakeSource(clip);
        AudioLowPassFilter* filter =
            static_cast<AudioLowPassFilter*>(AddComponent(source->GetGameObject(), ::TypeOf<AudioLowPassFilter>()));
        ASSERT_NE(filter, nullptr);
        filter->m_LowpassLevelCustomCurve.GetKey(0).value = 0.5f;
        filter->m_LowpassLevelCustomCurve.InvalidateCache();
        source->Play(0.0);
        Frame();
        // Runs the 3D update once more before the parameter is read, so the cutoff compared is the
        // one belonging to the level written into the curve.
        source->Update3DAllChannels();
        ASSERT_NE(filter->GetDSP(), nullptr);
        float cutoff = 0.0f;
        ASSERT_EQ(filter->GetDSP()->getParameter(soundkit::kDSPLowpassCutoff, &cutoff, nullptr, 0), soundkit::kOk);
        EXPECT_EQ(cutoff, 11005.0f);

        // The filter's response to the sudden start must die away first, because the formula
        // describes the steady state.
        RenderLeft(kRate / 10);  // settling
        const std::vector<float> left = RenderLeft(kRate / 10);
        double power = 0.0;
        for (float x : left)
            power += (double)x * x;
        // The mean square of a sine is half its squared amplitude, so the amplitude is the root of
        // twice the mean. The 4800 frames hold 100 whole cycles at 1000 Hz and 1100.5 at 11005 Hz,
        // so cutting the window there adds next to no error.
        const double amplitude = sqrt(2.0 * power / left.size());
        // With q = 1 the gain at the cutoff is 1, so the tone at 11005 Hz keeps its amplitude of
        // 0.5; at 18 kHz about 0.07 remains.
        EXPECT_NEAR(amplitude, 0.5 * LowPassGain(11005.0, 1.0, frequency, kRate), 0.005);
        source->Stop(true);
        Frame();
        Drain();
    }
}
}  // namespace audiosourceplaybacktests
}  // namespace audiotest
