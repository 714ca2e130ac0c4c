// The mixer's operations over a woken audio manager: the runtime made on first need, mute
// and solo, sources played into mixer groups, exposed values and snapshots, output chains
// between mixers, and what destroying or closing leaves behind.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <math.h>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioMixerTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/mixer/AudioMixerSnapshot.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace audiotest
{
namespace audiomixeroperationstests
{
using namespace audiomixer;
using mixertest::ConstantBuilder;

// The clip is constant, so a rendered level depends on gain and routing, not on where in the loop
// the render happens to stop. That lets tests compare single samples.
constexpr float kClipLevel = 0.5f;
constexpr unsigned int kClipFrames = 4800;

class AudioMixerOperationsTest : public AudioManagerTest
{
protected:
    // The base sets up and the system opens first; the time manager then goes into its slot before
    // a test can run a frame, because transitions take their delta time from it.
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Open();
        m_Time = CreateTestObject<TimeManager>();
        SetGameManager(kTimeManagerSlot, m_Time);
        m_Time->ResetClocks(true);
    }
    void TearDown() override
    {
        // Objects are kept as instance IDs and looked up again here, so one that a test has
        // already destroyed gives null and is passed over. Game objects go before assets, since
        // their sources still refer to mixer groups. Within each list the newest goes first.
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(object);
        for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DeleteObjectInternal(object);
        // The slot is emptied before the object is deleted, so the base teardown does not find a
        // dangling time manager.
        SetGameManager(kTimeManagerSlot, nullptr);
        DeleteObjectInternal(m_Time);
        AudioManagerTest::TearDown();
    }

    template<class T>
    T* Asset(const char* name)
    {
        // The ID is recorded rather than the pointer, which leaves a test free to delete the asset
        // itself with DeleteObjectInternal.
        T* object = CreateTestObject<T>();
        object->SetName(name);
        m_Assets.push_back(object->GetInstanceID());
        return object;
    }
    // A loaded mixer with a snapshot object per name (the first the start snapshot); the
    // constant is the builder's (its snapshots named alike), none when builder is null.
    AudioMixer* Mixer(const char* name, const ConstantBuilder* builder, std::vector<const char*> snapshots = {"A"})
    {
        AudioMixer* mixer = Asset<AudioMixer>(name);
        // Suspension is off unless a test turns it on; otherwise a silent mixer could go inactive
        // in tests that are about something else.
        mixer->m_EnableSuspend = false;
        for (const char* snapshotName : snapshots)
        {
            AudioMixerSnapshot* snapshot = Asset<AudioMixerSnapshot>(snapshotName);
            snapshot->m_AudioMixer = mixer;
            mixer->m_Snapshots.push_back(snapshot);
        }
        // No line here assigns m_StartSnapshot. Tests count on a mixer made by this helper
        // starting on its first snapshot, and set the member themselves before the runtime exists
        // when they want another.
        mixer->CheckConsistency();
        if (builder != nullptr)
        {
            EXPECT_TRUE(mixer->AdoptConstant(builder->Build()));
        }
        mixer->AwakeAfterLoad(0);
        return mixer;
    }
    // The group object of the builder's group index in mixer.
    AudioMixerGroup* GroupOf(AudioMixer* mixer, uint32_t index)
    {
        // Every call makes a new group object. What ties it to a channel group is the mixer
        // pointer and the GUID derived from index, so two objects for one index mean the same
        // group. Neither is checked: a null mixer or an index the constant lacks gives a group
        // that resolves to nothing, which the lost output test uses.
        AudioMixerGroup* group = Asset<AudioMixerGroup>("group");
        group->m_AudioMixer = mixer;
        group->m_GroupID = ConstantBuilder::GroupGUID(index);
        return group;
    }
    static soundkit::ChannelGroup* Own(const AudioMixer* mixer, uint32_t index)
    {
        // Reads the runtime's table directly, so a muted group still gives its own channel group
        // here, where FindGroupChannelGroup would give the mute group. The runtime must exist and
        // index must be within the constant's groups, as nothing is checked.
        return mixer->GetRuntime()->groupChannelGroups[index];
    }
    static soundkit::ChannelGroup* ParentOf(soundkit::ChannelGroup* group)
    {
        soundkit::ChannelGroup* parent = nullptr;
        EXPECT_EQ(group->getParentGroup(&parent), soundkit::kOk);
        return parent;
    }
    static bool Suspended(const AudioMixer* mixer)
    {
        // A mixer counts as suspended when the head DSP of its master group, index 0, is inactive.
        // Like Own, this needs a runtime.
        soundkit::DSP* head = nullptr;
        EXPECT_EQ(Own(mixer, 0)->getDSPHead(&head), soundkit::kOk);
        bool active = false;
        EXPECT_EQ(head->getActive(&active), soundkit::kOk);
        return !active;
    }

    // A looping 2D source of a constant clip at the output rate, playing after one frame.
    AudioSource* PlayingSource(AudioMixerGroup* output)
    {
        GameObject* go = CreateGameObjectWithComponents("source", "Transform", nullptr);
        m_GameObjects.push_back(go->GetInstanceID());
        AudioSource* source = static_cast<AudioSource*>(AddComponent(*go, ::TypeOf<AudioSource>()));
        EXPECT_NE(source, nullptr);
        AudioClip* clip = AudioClip::Construct();
        m_Components.push_back(clip);
        // Mono and at kRate, the output rate, so no resampling alters the constant level.
        EXPECT_TRUE(clip->InitFromScript("clip", (int32_t)kClipFrames, 1, kRate, false));
        const std::vector<float> data(kClipFrames, kClipLevel);
        EXPECT_TRUE(clip->SetSamples(data.data(), kClipFrames, 0));
        source->SetAudioClip(clip);
        source->SetLoop(true);
        // A pan level of 0 makes the source fully 2D, so distance and listener position do not
        // affect the level. The key is changed in place, so the curve's cache has to be
        // invalidated or the old value could still be evaluated.
        source->m_PanLevelCustomCurve.GetKey(0).value = 0.0f;
        source->m_PanLevelCustomCurve.InvalidateCache();
        // The output is set before Play, so the first frame already routes the source into its
        // mixer, making that mixer's runtime if needed.
        source->m_OutputAudioMixerGroup = output;
        source->Play(0.0);
        Frame();
        return source;
    }
    void Frame()
    {
        // One frame is the audio manager's update, which covers sources and mixers, followed by
        // the sound manager's. Tests that only need mixers updated call m_Manager->Update() alone.
        m_Manager->Update();
        GetSoundManager()->Update();
    }
    // The left channel's last frame after blocks blocks.
    float LeftLevel(int blocks = 4)
    {
        const std::vector<float> frames = Render(blocks);
        EXPECT_GE(frames.size(), 2u);
        // Samples are interleaved left and right, so the last frame's left sample is second from
        // the end: with 8 samples, index 6. The size check keeps a failed render from indexing
        // before the start.
        return frames.size() >= 2 ? frames[frames.size() - 2] : 0.0f;
    }

    TimeManager* m_Time = nullptr;
    std::vector<InstanceID> m_Assets;
    std::vector<InstanceID> m_GameObjects;
    LogRecorder m_Log;
};

// [SECTION] The runtime on first need
TEST_F(AudioMixerOperationsTest, WithAudioDisabledNothingIsMadeOrLogged)
{
    ConstantBuilder b;
    b.Snapshot("A");
    b.Expose("Volume", b.GroupAt(0).volumeIndex);
    // The mixer gets a valid constant and a real exposed name while audio is still on, so the
    // refusals below can come only from audio being disabled.
    AudioMixer* mixer = Mixer("Mixer", &b);
    StoredDisabled stored;
    Apply(stored);
    ASSERT_TRUE(m_Manager->IsAudioDisabled());
    // Drops whatever applying the settings logged; the final check is about the mixer calls alone.
    m_Log.Clear();

    EXPECT_FALSE(mixer->EnsureRuntime());
    EXPECT_EQ(mixer->FindGroupChannelGroup(ConstantBuilder::GroupGUID(0)), nullptr);
    EXPECT_FALSE(mixer->SetExposedValue("Volume", -10.0f));
    EXPECT_FALSE(mixer->ClearExposedValue("Volume"));
    mixer->WakeUp();
    mixer->ResetToStartSnapshot();
    m_Manager->UpdateMixer(mixer, 0.02f);
    m_Manager->RouteMixerOutput(mixer);
    m_Manager->Update();
    EXPECT_EQ(mixer->GetRuntime(), nullptr);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(AudioMixerOperationsTest, AMixerWithoutValidConstantIsNotInitializedForEveryOperation)
{
    ConstantBuilder broken;
    broken.Snapshot("A");
    broken.Group("Child", 0);
    // The constant has two groups, 0 and 1, so a parent index of 7 points outside it and
    // AdoptConstant must refuse the whole constant.
    broken.GroupAt(1).parentConstantIndex = 7;
    AudioMixer* refused = Mixer("Refused", nullptr);
    EXPECT_FALSE(refused->AdoptConstant(broken.Build()));
    // This mixer was offered no constant at all. After the refusal the other one must behave
    // exactly the same, which is why both go through one loop.
    AudioMixer* empty = Mixer("Empty", nullptr);
    for (AudioMixer* mixer : {refused, empty})
    {
        m_Log.Clear();
        EXPECT_FALSE(mixer->EnsureRuntime());
        EXPECT_EQ(mixer->FindGroupChannelGroup(ConstantBuilder::GroupGUID(0)), nullptr);
        EXPECT_FALSE(mixer->SetExposedValue("Volume", 0.0f));
        EXPECT_FALSE(mixer->ClearExposedValue("Volume"));
        mixer->WakeUp();
        mixer->TransitionToSnapshotNow(mixer->m_StartSnapshot);
        m_Manager->UpdateMixer(mixer, 0.02f);
        m_Manager->RouteMixerOutput(mixer);
        // Eight calls are made above and seven messages are expected, so not every call adds one.
        // Recount when adding or removing an operation here.
        EXPECT_EQ(m_Log.Count("Mixer is not initialized"), 7) << mixer->GetName();
        EXPECT_EQ(mixer->GetRuntime(), nullptr);
    }
    // The manager's frame reports both.
    m_Log.Clear();
    m_Manager->Update();
    // One message per mixer and frame, as both are still without a runtime.
    EXPECT_EQ(m_Log.Count("Mixer is not initialized"), 2);
}

TEST_F(AudioMixerOperationsTest, TheRuntimeStartsOnTheStartSnapshotAndLivesUntilTheSystemCloses)
{
    ConstantBuilder b;
    b.Snapshot("Calm");
    b.Snapshot("Loud");
    b.SetValue(1, b.GroupAt(0).volumeIndex, -12.0f);
    AudioMixer* mixer = Mixer("Mixer", &b, {"Calm", "Loud"});
    // Must be set before EnsureRuntime, which takes the start snapshot when it makes the runtime.
    mixer->m_StartSnapshot = static_cast<AudioMixerSnapshot*>(mixer->m_Snapshots[1]);
    ASSERT_TRUE(mixer->EnsureRuntime());
    AudioMixerRuntime* runtime = mixer->GetRuntime();
    EXPECT_EQ(runtime->targetSnapshot, 1);
    // No update has run yet: the start snapshot's values are in place as soon as the runtime is
    // made, with no transition from the first snapshot.
    EXPECT_EQ(runtime->currentValues[b.GroupAt(0).volumeIndex], -12.0f);
    EXPECT_TRUE(mixer->EnsureRuntime());
    // A second call keeps the existing runtime instead of rebuilding it, so running state is not
    // lost.
    EXPECT_EQ(mixer->GetRuntime(), runtime);
    // The master goes to the device output.
    EXPECT_EQ(ParentOf(Own(mixer, 0)), m_Manager->GetChannelGroup_FX_UseVolume());

    // Closing the system releases the runtime; the kept constant makes the next one.
    m_Manager->RestartSoundSystem();
    ASSERT_NE(System(), nullptr);
    // From here the runtime pointer taken above is stale and must not be used.
    EXPECT_EQ(mixer->GetRuntime(), nullptr);
    EXPECT_NE(mixer->GetConstant(), nullptr);
    m_Log.Clear();
    m_Manager->Update();
    ASSERT_NE(mixer->GetRuntime(), nullptr);
    EXPECT_EQ(ParentOf(Own(mixer, 0)), m_Manager->GetChannelGroup_FX_UseVolume());
    EXPECT_TRUE(m_Log.Entries().empty());
}

// [SECTION] Mute and solo
TEST_F(AudioMixerOperationsTest, MuteMutesABranchAndSoloMutesEverythingOutsideItsBranches)
{
    // Master(0) { A(1) { A1(2) }, B(3) }
    struct Case
    {
        const char* what;
        std::vector<uint32_t> muted;
        std::vector<uint32_t> soloed;
        std::vector<bool> expected;  // per group
    };
    // The flag says whether sources of that group go to the mute group. With A1 (2) soloed,
    // master, A and B become muted and only A1 keeps its own channel group, giving {true, true,
    // false, true}. With A (1) soloed, A1 below it is kept as well, so only 0 and 3 are muted. In
    // the sixth row group 2 is both muted and soloed and comes out unmuted.
    const Case cases[] = {
        {"nothing", {}, {}, {false, false, false, false}},
        {"a muted group mutes its branch", {1}, {}, {false, true, true, false}},
        {"a muted master mutes everything", {0}, {}, {true, true, true, true}},
        {"a soloed child mutes its parent and what is outside", {}, {2}, {true, true, false, true}},
        {"a soloed branch keeps its descendants", {}, {1}, {true, false, false, true}},
        {"solo wins over mute", {2}, {2}, {true, true, false, true}},
        {"two soloed branches", {}, {2, 3}, {true, true, false, false}},
    };
    for (const Case& c : cases)
    {
        ConstantBuilder b;
        b.Snapshot("A");
        // Indices follow the order of creation, the master being 0: A is 1, A1 is 2 and B is 3.
        // The case table depends on this order.
        const uint32_t a = b.Group("A", 0);
        b.Group("A1", (int32_t)a);
        b.Group("B", 0);
        for (uint32_t g : c.muted)
            b.GroupAt(g).mute = true;
        for (uint32_t g : c.soloed)
            b.GroupAt(g).solo = true;
        AudioMixer* mixer = Mixer(c.what, &b);
        for (uint32_t g = 0; g < 4; ++g)
        {
            soundkit::ChannelGroup* found = mixer->FindGroupChannelGroup(ConstantBuilder::GroupGUID(g));
            ASSERT_NE(found, nullptr) << c.what;
            // A muted group resolves to the runtime's one shared mute group; any other resolves to
            // its own channel group, which the next check confirms.
            EXPECT_EQ(found == mixer->GetRuntime()->muteGroup, (bool)c.expected[g]) << c.what << ", group " << g;
            if (!c.expected[g])
            {
                EXPECT_EQ(found, Own(mixer, g)) << c.what << ", group " << g;
            }
        }
        DeleteObjectInternal(mixer);
    }
    EXPECT_TRUE(m_Log.Entries().empty());
}

// [SECTION] Sources
TEST_F(AudioMixerOperationsTest, ASourcePlaysAtItsGroupsGainAndMutedKeepsPlayingSilently)
{
    ConstantBuilder b;
    b.Snapshot("A");
    const uint32_t child = b.Group("Child", 0, -6.0f);
    AudioMixer* mixer = Mixer("Mixer", &b);
    mixer->m_EnableSuspend = true;

    // Unrouted first: the level the default output gives.
    AudioSource* source = PlayingSource(nullptr);
    const float direct = LeftLevel();
    // The direct level is the divisor below, so a silent render has to stop the test here.
    ASSERT_GT(direct, 0.1f);

    // Into the child: the mixer is made, and woken from its first suspension.
    source->m_OutputAudioMixerGroup = GroupOf(mixer, child);
    // Called directly rather than through a frame, to show that routing a source is enough to make
    // the mixer and wake it.
    source->EnsureChannelGroups();
    ASSERT_NE(mixer->GetRuntime(), nullptr);
    EXPECT_FALSE(Suspended(mixer));
    Frame();
    // Dividing by the direct level leaves only the child's gain. As a formula, -6 dB is 10^(-6/20)
    // = 0.50119, about 0.00013 from this literal and so outside the tolerance; the literal is not
    // interchangeable with it.
    EXPECT_NEAR(LeftLevel() / direct, 0.50106f, 1e-4f);

    // A constant with the child muted: the next frame's runtime hands its sources the mute group.
    b.GroupAt(child).mute = true;
    ASSERT_TRUE(mixer->AdoptConstant(b.Build()));
    // Adopting a constant drops the runtime at once; the new one comes with the next frame, not
    // with the call.
    EXPECT_EQ(mixer->GetRuntime(), nullptr);
    Frame();
    ASSERT_NE(mixer->GetRuntime(), nullptr);
    const std::vector<float> frames = Render(4);
    // The mute group must give exact zeros, not merely a low level. ASSERT stops at the first bad
    // sample instead of reporting thousands.
    for (float sample : frames)
        ASSERT_EQ(sample, 0.0f);
    EXPECT_TRUE(source->IsPlaying());
    Frame();
    EXPECT_TRUE(source->IsPlaying());

    // A group made at run time is in no constant: the default output again.
    AudioMixerGroup* made = GroupOf(mixer, child);
    // GroupOf gave this object the child's GUID. Without this awake call it would resolve to the
    // muted child and the source would stay silent.
    made->AwakeAfterLoad(AudioMixerGroup::kRuntimeCreatedAwakeMode);
    source->m_OutputAudioMixerGroup = made;
    // Reroutes the playing source straight away, with no frame before the level is measured.
    // Unlike a mixer's lost output, this fallback logs nothing.
    source->RouteChannelGroups();
    EXPECT_NEAR(LeftLevel(), direct, 1e-6f);
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(AudioMixerOperationsTest, TheFrameSuspendsASilentMixerOnlyWithSuspendOn)
{
    ConstantBuilder b;
    b.Snapshot("A");
    for (bool suspend : {true, false})
    {
        AudioMixer* mixer = Mixer(suspend ? "Suspending" : "Awake", &b);
        mixer->m_EnableSuspend = suspend;
        AudioSource* source = PlayingSource(GroupOf(mixer, 0));
        ASSERT_NE(mixer->GetRuntime(), nullptr);
        EXPECT_FALSE(Suspended(mixer));
        Frame();
        Frame();  // the countdown starts from an awake frame
        source->Stop(true);
        Render(2);
        Frame();
        EXPECT_FALSE(Suspended(mixer)) << "a second has not passed";
        // A second of silence at -80 dB (a power ratio of 1e-8).
        Render(kRate / (int)kBlock + 8);
        Frame();
        EXPECT_EQ(Suspended(mixer), suspend);
        // The source goes before the mixer it plays into, and both go before the next round so
        // that it starts with its own pair only.
        DestroyObjectImmediate(&source->GetGameObject());
        DeleteObjectInternal(mixer);
    }
}

TEST_F(AudioMixerOperationsTest, TransitionsAdvanceWithScaledOrUnscaledTimeByUpdateMode)
{
    ConstantBuilder b;
    b.Snapshot("A");
    b.Snapshot("B");
    const uint32_t volume = b.GroupAt(0).volumeIndex;
    b.SetValue(1, volume, -10.0f);
    AudioMixer* scaled = Mixer("Scaled", &b, {"A", "B"});
    AudioMixer* unscaled = Mixer("Unscaled", &b, {"A", "B"});
    unscaled->m_UpdateMode = AudioMixer::kUpdateModeUnscaledTime;
    m_Time->SetTimeScale(0.0f);
    m_Time->Update();
    m_Time->Update();
    // Both preconditions matter: scaled time must stand still while real time moves, or the two
    // mixers could not be told apart.
    ASSERT_EQ(m_Time->GetDeltaTime(), 0.0f);
    ASSERT_GT(m_Time->GetUnscaledDeltaTime(), 0.0f);
    for (AudioMixer* mixer : {scaled, unscaled})
    {
        ASSERT_TRUE(mixer->EnsureRuntime());
        // With a length of 1000 seconds, one frame covers only a sliver of the way from 0 to -10
        // dB. Real elapsed time varies, so the unscaled mixer is only checked for having moved
        // below 0.
        AudioMixerRuntime::BeginTransition(*mixer->GetRuntime(), 1, 1000.0f);
    }
    Frame();
    EXPECT_EQ(scaled->GetRuntime()->currentValues[volume], 0.0f);
    EXPECT_LT(unscaled->GetRuntime()->currentValues[volume], 0.0f);
}

// [SECTION] Exposed values and snapshots
TEST_F(AudioMixerOperationsTest, ExposedValuesOverrideUntilClearedOrReset)
{
    ConstantBuilder b;
    b.Snapshot("Calm");
    b.Snapshot("Loud");
    const uint32_t child = b.Group("Child", 0, -6.0f);
    const uint32_t volume = b.GroupAt(child).volumeIndex;
    b.SetValue(1, volume, -1.0f);
    b.Expose("ChildVolume", volume);
    AudioMixer* mixer = Mixer("Mixer", &b, {"Calm", "Loud"});

    // An unknown name: false, one warning per call with the mixer as context, nothing set.
    EXPECT_FALSE(mixer->SetExposedValue("childvolume", -20.0f));
    EXPECT_FALSE(mixer->ClearExposedValue("Missing"));
    const std::vector<LogRecorder::Entry> entries = m_Log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "Exposed name does not exist: childvolume");
    EXPECT_EQ(entries[1].message, "Exposed name does not exist: Missing");
    for (const LogRecorder::Entry& entry : entries)
    {
        EXPECT_EQ(entry.mode, kLogModeScriptingWarning);
        EXPECT_EQ(entry.instanceID, mixer->GetInstanceID());
    }
    Frame();
    EXPECT_EQ(mixer->GetRuntime()->currentValues[volume], -6.0f);

    // Setting or clearing a value reaches currentValues with the next update, hence the Frame
    // before each check. Clearing gives back the current snapshot's value, -6 here.
    EXPECT_TRUE(mixer->SetExposedValue("ChildVolume", -20.0f));
    Frame();
    EXPECT_EQ(mixer->GetRuntime()->currentValues[volume], -20.0f);
    EXPECT_TRUE(mixer->ClearExposedValue("ChildVolume"));
    Frame();
    EXPECT_EQ(mixer->GetRuntime()->currentValues[volume], -6.0f);

    // Reset: overrides dropped, the start snapshot reached in the next update.
    mixer->TransitionToSnapshotNow(mixer->m_Snapshots[1]);
    EXPECT_TRUE(mixer->SetExposedValue("ChildVolume", -30.0f));
    Frame();
    EXPECT_EQ(mixer->GetRuntime()->currentValues[volume], -30.0f);
    mixer->ResetToStartSnapshot();
    Frame();
    EXPECT_EQ(mixer->GetRuntime()->targetSnapshot, 0);
    EXPECT_EQ(mixer->GetRuntime()->currentValues[volume], -6.0f);
    // Still the two warnings from the unknown names: known names, transitions and the reset log
    // nothing.
    EXPECT_EQ(m_Log.Entries().size(), 2u);
}

TEST_F(AudioMixerOperationsTest, SnapshotsAreAppliedAtOnceByNameAndAnUnknownNameFallsBackToTheFirst)
{
    ConstantBuilder b;
    b.Snapshot("Calm");
    b.Snapshot("Loud");
    const uint32_t volume = b.GroupAt(0).volumeIndex;
    // The first snapshot gets a value other than Loud's 0, so falling back to it is visible in the
    // volume.
    b.SetValue(0, volume, -10.0f);
    b.SetValue(1, volume, 0.0f);
    AudioMixer* mixer = Mixer("Mixer", &b, {"Calm", "Loud"});
    AudioMixerSnapshot* loud = mixer->m_Snapshots[1];
    EXPECT_EQ(mixer->FindSnapshotIndex(loud), 1);

    mixer->TransitionToSnapshotNow(loud);
    Frame();
    EXPECT_EQ(mixer->GetRuntime()->currentValues[volume], 0.0f);
    EXPECT_TRUE(m_Log.Entries().empty());

    // Renamed after the constant was built.
    loud->SetName("Louder");
    EXPECT_EQ(mixer->FindSnapshotIndex(loud), 0);
    EXPECT_EQ(m_Log.Count("Snapshot name does not exist: Louder"), 1);
    mixer->TransitionToSnapshotNow(loud);
    Frame();
    EXPECT_EQ(mixer->GetRuntime()->currentValues[volume], -10.0f);
    // The transition looks the name up again and warns again; the warning is not limited to once
    // per snapshot.
    EXPECT_EQ(m_Log.Count("Snapshot name does not exist: Louder"), 2);
}

// [SECTION] Output chains
TEST_F(AudioMixerOperationsTest, AMixerIsRoutedIntoTheGroupOfTheMixerItFeedsWhichIsMadeFirst)
{
    ConstantBuilder outer;
    outer.Snapshot("A");
    const uint32_t bus = outer.Group("Bus", 0);
    AudioMixer* main = Mixer("Main", &outer);
    main->m_EnableSuspend = true;
    ConstantBuilder inner;
    inner.Snapshot("A");
    AudioMixer* feeder = Mixer("Feeder", &inner);
    feeder->m_EnableSuspend = true;
    feeder->m_OutputGroup = GroupOf(main, bus);

    // Only the feeder is asked for a runtime. Main must be made on the way, because the feeder's
    // master needs the Bus channel group as its parent.
    ASSERT_TRUE(feeder->EnsureRuntime());
    ASSERT_NE(main->GetRuntime(), nullptr);
    EXPECT_EQ(ParentOf(Own(feeder, 0)), Own(main, bus));
    EXPECT_EQ(ParentOf(Own(main, 0)), m_Manager->GetChannelGroup_FX_UseVolume());
    // Both suspend at once while silent; waking the feeder wakes what it feeds.
    EXPECT_TRUE(Suspended(feeder));
    EXPECT_TRUE(Suspended(main));
    feeder->WakeUp();
    EXPECT_FALSE(Suspended(feeder));
    EXPECT_FALSE(Suspended(main));
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(AudioMixerOperationsTest, AnOutputThatFindsNoChannelGroupGoesToTheDeviceOutput)
{
    ConstantBuilder b;
    b.Snapshot("A");
    AudioMixer* target = Mixer("Target", &b);
    struct Case
    {
        const char* what;
        AudioMixer* owner;
        uint32_t groupIndex;
    };
    const Case cases[] = {
        {"a GUID the target does not have", target, 9},
        {"a group without a mixer", nullptr, 0},
    };
    for (const Case& c : cases)
    {
        AudioMixer* mixer = Mixer("Lost", &b);
        // Both cases end at the same place: the target has only group 0, so GUID 9 matches
        // nothing, and the second group names no mixer to ask.
        mixer->m_OutputGroup = GroupOf(c.owner, c.groupIndex);
        m_Log.Clear();
        ASSERT_TRUE(mixer->EnsureRuntime()) << c.what;
        EXPECT_EQ(ParentOf(Own(mixer, 0)), m_Manager->GetChannelGroup_FX_UseVolume()) << c.what;
        // At least one, not exactly one: the warning may come again whenever the output is routed,
        // unlike the loop report, which is counted exactly.
        EXPECT_GE(m_Log.Count("Invalid AudioMixerGroup output for mixer: Lost, routing directly to device output."), 1) << c.what;
        DeleteObjectInternal(mixer);
    }
}

TEST_F(AudioMixerOperationsTest, AnOutputLoopIsReportedOncePerMixerAndBrokenAtTheDeviceOutput)
{
    ConstantBuilder b;
    b.Snapshot("A");
    AudioMixer* first = Mixer("First", &b);
    AudioMixer* second = Mixer("Second", &b);
    AudioMixer* self = Mixer("Self", &b);
    // First and Second feed each other, a loop of two; Self feeds its own master, the shortest
    // loop possible.
    first->m_OutputGroup = GroupOf(second, 0);
    second->m_OutputGroup = GroupOf(first, 0);
    self->m_OutputGroup = GroupOf(self, 0);

    for (AudioMixer* mixer : {first, self})
    {
        mixer->m_EnableSuspend = true;
        ASSERT_TRUE(mixer->EnsureRuntime());
        // Waking twice and routing again walks the loop repeatedly. The walk has to end each time,
        // and the report must still be counted once per mixer below.
        mixer->WakeUp();
        mixer->WakeUp();
        m_Manager->RouteMixerOutput(mixer);
        EXPECT_EQ(ParentOf(Own(mixer, 0)), m_Manager->GetChannelGroup_FX_UseVolume()) << mixer->GetName();
    }
    EXPECT_FALSE(Suspended(first));
    // Second is made when First wakes what it feeds.
    for (const char* name : {"First", "Second", "Self"})
        EXPECT_EQ(m_Log.Count(std::string("AudioMixer ") + name +
                              " feeds back into itself through its output; it is routed to the device output."),
                  1)
            << name;
    EXPECT_EQ(m_Log.Count("Mixer is not initialized"), 0);

    // Destroying a mixer of the loop ends too.
    DeleteObjectInternal(first);
    EXPECT_EQ(second->GetConstant(), nullptr);
}

TEST_F(AudioMixerOperationsTest, DestroyingAMixerLeavesEveryMixerFeedingItWithoutRuntimeAndConstant)
{
    ConstantBuilder b;
    b.Snapshot("A");
    AudioMixer* main = Mixer("Main", &b);
    AudioMixer* feeder = Mixer("Feeder", &b);
    AudioMixer* far = Mixer("Far", &b);
    AudioMixer* apart = Mixer("Apart", &b);
    feeder->m_OutputGroup = GroupOf(main, 0);
    far->m_OutputGroup = GroupOf(feeder, 0);
    // Making Far makes the chain it feeds, Far into Feeder into Main, so Feeder has a runtime to
    // lose. Apart feeds none of them and is the control.
    ASSERT_TRUE(far->EnsureRuntime());
    ASSERT_TRUE(apart->EnsureRuntime());
    ASSERT_NE(feeder->GetRuntime(), nullptr);

    DeleteObjectInternal(main);
    // Far does not feed Main directly; it loses its runtime and constant through Feeder, so the
    // effect follows the whole chain.
    for (AudioMixer* mixer : {feeder, far})
    {
        EXPECT_EQ(mixer->GetRuntime(), nullptr) << mixer->GetName();
        EXPECT_EQ(mixer->GetConstant(), nullptr) << mixer->GetName();
    }
    EXPECT_NE(apart->GetRuntime(), nullptr);
    m_Log.Clear();
    EXPECT_EQ(feeder->FindGroupChannelGroup(ConstantBuilder::GroupGUID(0)), nullptr);
    m_Manager->Update();
    // One message from the lookup on Feeder, then one each for Feeder and Far in the manager's
    // update. Apart still has its runtime and adds none.
    EXPECT_EQ(m_Log.Count("Mixer is not initialized"), 3);
}
}  // namespace audiomixeroperationstests
}  // namespace audiotest
