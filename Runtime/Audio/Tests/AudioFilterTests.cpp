// The built-in audio filters: serialized forms, clamps, defaults, what reaches their units,
// the reverb presets, the low-pass curve and its conversion, and how the units join a chain.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <math.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace audiotest
{
namespace audiofiltertests
{
// A low-pass filter's data at version 2: the curve over world units.
struct StoredLowPassVersion2
{
    // Differs from the filter's default of 1, so the test can tell a value that was read from one
    // left alone.
    float q = 2.0f;
    AudioLowPassFilter::Curve curve;
    template<class T>
    void Transfer(T& transfer)
    {
        // Marks the data as version 2, which is what makes the filter treat the curve as one over
        // world units. The filter's own layout is at version 3.
        transfer.SetVersion(2);
        transfer.Transfer(q, "m_LowpassResonanceQ");
        transfer.Transfer(curve, "lowpassLevelCustomCurve");
    }
    static const char* GetTypeString() { return "AudioLowPassFilter"; }
};

// The lines of the fields after the behaviour's own.
std::string OwnFieldLines(Object& object)
{
    // Works on the printed type tree. Everything up to and including the line of m_Enabled is
    // skipped; a tree without that field gives an empty string, which no case expects.
    const std::string tree = DumpTypeTree(serializetest::TreeOf(object)).c_str();
    std::string fields;
    size_t at = tree.find("m_Enabled");
    at = at == std::string::npos ? tree.size() : tree.find('\n', at) + 1;
    while (at < tree.size())
    {
        // A last line without a line break is handled too: the search then finds nothing, substr
        // takes the rest, and the position jumps to the end so that the loop stops.
        const size_t end = tree.find('\n', at);
        const std::string line = tree.substr(at, end - at);
        // Keeps the fields at the first level, which are indented by two spaces. In "  float
        // m_Delay" the third character is a letter; a line nested deeper, such as one inside a
        // curve, has another space there and is dropped.
        if (line.size() > 2 && line[2] != ' ')
            fields += line + "\n";
        at = end == std::string::npos ? tree.size() : end + 1;
    }
    return fields;
}

float Parameter(soundkit::DSP* dsp, int index)
{
    // Starts as NaN, which equals nothing, so a failed read cannot match an expected value by
    // chance.
    float value = NAN;
    EXPECT_EQ(dsp->getParameter(index, &value, nullptr, 0), soundkit::kOk);
    return value;
}

// Filters come in two forms here: loose ones from MakeFilter, without a game object, for fields
// and units, and components from Add, for what depends on the object's listener, source or order
// of components.
class AudioFilterTest : public AudioManagerTest
{
protected:
    // Opens the sound system for each test of this fixture, since units can be made only with one.
    // The test that needs none uses the base fixture instead.
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Open();
    }
    // Destroys in reverse order and by ID, so an object that has gone in the meantime is skipped.
    // This comes before the base teardown, so filters still holding a unit go while the fixture's
    // sound system is up.
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(object);
        m_Objects.clear();
        AudioManagerTest::TearDown();
    }
    template<class T>
    T* MakeFilter()
    {
        T* filter = CreateTestObject<T>();
        m_Objects.push_back(filter->GetInstanceID());
        return filter;
    }
    GameObject* MakeObject()
    {
        GameObject* go = CreateGameObjectWithComponents("filtered", "Transform", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        return go;
    }
    // The component is not recorded in m_Objects: it goes with its game object, which is. Null
    // from AddComponent stays null through the cast, and the tests assert on it.
    template<class T>
    T* Add(GameObject& go)
    {
        return static_cast<T*>(AddComponent(go, ::TypeOf<T>()));
    }

    std::vector<InstanceID> m_Objects;
};

// [SECTION] Serialized forms
TEST_F(AudioFilterTest, EveryFilterHasItsSerializedFieldsInOrder)
{
    // The expected text is compared whole, so a field that is renamed, moved, added or given
    // another type fails its case. Stored data depends on this layout.
    struct Case
    {
        const char* name;
        Object* filter;
        const char* fields;
    };
    const Case cases[] = {
        {"chorus", MakeFilter<AudioChorusFilter>(),
         "  float m_DryMix size=4 flags=0x0\n"
         "  float m_WetMix1 size=4 flags=0x0\n"
         "  float m_WetMix2 size=4 flags=0x0\n"
         "  float m_WetMix3 size=4 flags=0x0\n"
         "  float m_Delay size=4 flags=0x0\n"
         "  float m_Rate size=4 flags=0x0\n"
         "  float m_Depth size=4 flags=0x0\n"},
        {"distortion", MakeFilter<AudioDistortionFilter>(),
         "  float m_DistortionLevel size=4 flags=0x0\n"},
        {"echo", MakeFilter<AudioEchoFilter>(),
         "  unsigned int m_Delay size=4 flags=0x0\n"
         "  float m_DecayRatio size=4 flags=0x0\n"
         "  float m_WetMix size=4 flags=0x0\n"
         "  float m_DryMix size=4 flags=0x0\n"},
        {"high-pass", MakeFilter<AudioHighPassFilter>(),
         "  float m_CutoffFrequency size=4 flags=0x0\n"
         "  float m_HighpassResonanceQ size=4 flags=0x0\n"},
        {"low-pass", MakeFilter<AudioLowPassFilter>(),
         "  float m_LowpassResonanceQ size=4 flags=0x0\n"
         "  AnimationCurve lowpassLevelCustomCurve size=-1 version=2 flags=0x0\n"},
        {"reverb", MakeFilter<AudioReverbFilter>(),
         "  float m_DryLevel size=4 flags=0x0\n"
         "  float m_Room size=4 flags=0x0\n"
         "  float m_RoomHF size=4 flags=0x0\n"
         "  float m_DecayTime size=4 flags=0x0\n"
         "  float m_DecayHFRatio size=4 flags=0x0\n"
         "  float m_ReflectionsLevel size=4 flags=0x0\n"
         "  float m_ReverbLevel size=4 flags=0x0\n"
         "  float m_ReverbDelay size=4 flags=0x0\n"
         "  float m_Diffusion size=4 flags=0x0\n"
         "  float m_Density size=4 flags=0x0\n"
         "  float m_HFReference size=4 flags=0x0\n"
         "  float m_RoomLF size=4 flags=0x0\n"
         "  float m_LFReference size=4 flags=0x0\n"
         "  float m_ReflectionsDelay size=4 flags=0x0\n"
         "  int m_ReverbPreset size=4 flags=0x0\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OwnFieldLines(*c.filter), c.fields);
    }
    // Only the first line, the root's, is searched, because the curve below it carries a version
    // of its own. The space after the 3 keeps a number such as 30 from matching.
    const std::string lowpass = DumpTypeTree(serializetest::TreeOf(*MakeFilter<AudioLowPassFilter>())).c_str();
    EXPECT_NE(lowpass.substr(0, lowpass.find('\n')).find(" version=3 "), std::string::npos) << lowpass;
}

// [SECTION] Clamps and defaults
TEST_F(AudioFilterTest, TheConsistencyCheckClampsEveryParameterAndLetsNaNPass)
{
    AudioEchoFilter* echo = MakeFilter<AudioEchoFilter>();
    // The kept range is 10 to 5000. The third row shows that the unsigned field is clamped as a
    // signed number: 0xFFFFFFFF counts as -1 and ends at 10, where an unsigned clamp would give
    // 5000.
    const struct
    {
        uint32_t stored;
        uint32_t kept;
    } delays[] = {{3, 10}, {70000, 5000}, {0xFFFFFFFFu, 10}, {250, 250}};
    for (const auto& d : delays)
    {
        echo->m_Delay = d.stored;
        echo->CheckConsistency();
        EXPECT_EQ(echo->m_Delay, d.kept) << d.stored;
    }
    echo->m_DecayRatio = -1.0f;
    echo->m_DryMix = 2.0f;
    // Comparisons with NaN are false, so neither bound of the clamp takes hold and the value
    // stays.
    echo->m_WetMix = NAN;
    echo->CheckConsistency();
    EXPECT_EQ(echo->m_DecayRatio, 0.0f);
    EXPECT_EQ(echo->m_DryMix, 1.0f);
    EXPECT_TRUE(isnan(echo->m_WetMix));

    AudioChorusFilter* chorus = MakeFilter<AudioChorusFilter>();
    // The lower bounds differ from field to field: the delay stops at 0.1, while a wet mix may go
    // down to 0.
    chorus->m_Delay = 0.0f;
    chorus->m_Rate = 30.0f;
    chorus->m_WetMix3 = -0.5f;
    chorus->CheckConsistency();
    EXPECT_FLOAT_EQ(chorus->m_Delay, 0.1f);
    EXPECT_EQ(chorus->m_Rate, 20.0f);
    EXPECT_EQ(chorus->m_WetMix3, 0.0f);

    AudioHighPassFilter* highpass = MakeFilter<AudioHighPassFilter>();
    highpass->m_CutoffFrequency = 1.0f;
    highpass->m_HighpassResonanceQ = 50.0f;
    highpass->CheckConsistency();
    EXPECT_EQ(highpass->m_CutoffFrequency, 10.0f);
    EXPECT_EQ(highpass->m_HighpassResonanceQ, 10.0f);

    AudioReverbFilter* reverb = MakeFilter<AudioReverbFilter>();
    // The room level's upper bound is 0, so 500 becomes 0, while the reverb level may go up to
    // 2000.
    reverb->m_Room = 500.0f;
    reverb->m_DecayTime = 0.0f;
    reverb->m_ReverbLevel = 5000.0f;
    reverb->m_LFReference = 20000.0f;
    reverb->m_ReflectionsDelay = 9.0f;
    reverb->CheckConsistency();
    EXPECT_EQ(reverb->m_Room, 0.0f);
    EXPECT_FLOAT_EQ(reverb->m_DecayTime, 0.1f);
    EXPECT_EQ(reverb->m_ReverbLevel, 2000.0f);
    EXPECT_EQ(reverb->m_LFReference, 10000.0f);
    EXPECT_EQ(reverb->m_ReflectionsDelay, 9.0f) << "not clamped";
}

TEST_F(AudioFilterTest, ResetRestoresTheDefaults)
{
    AudioEchoFilter* echo = MakeFilter<AudioEchoFilter>();
    echo->m_Delay = 20;
    echo->m_WetMix = 0.0f;
    echo->Reset();
    EXPECT_EQ(echo->m_Delay, 500u);
    EXPECT_EQ(echo->m_WetMix, 1.0f);

    AudioReverbFilter* reverb = MakeFilter<AudioReverbFilter>();
    // Reset goes back to 27, the user preset, with which the fields are written as they stand.
    // With any preset that carries values of its own, the restored defaults would be overwritten
    // at the next update.
    reverb->m_ReverbPreset = 3;
    reverb->m_ReflectionsLevel = 0.0f;
    reverb->Reset();
    EXPECT_EQ(reverb->m_ReverbPreset, 27);
    EXPECT_EQ(reverb->m_ReflectionsLevel, -10000.0f);

    AudioLowPassFilter* lowpass = MakeFilter<AudioLowPassFilter>();
    lowpass->m_LowpassResonanceQ = 4.0f;
    // The default curve is already in the current form. If the flag survived the reset, the next
    // awake would rescale that curve as if it were old data.
    lowpass->m_NeedsCurveConversion = true;
    // Gives the curve a key the default does not have, so that the reset is shown to replace the
    // curve and not just its first value.
    lowpass->m_LowpassLevelCustomCurve.AddKey(AudioLowPassFilter::Curve::KeyframeType(0.5f, 0.9f));
    lowpass->Reset();
    EXPECT_EQ(lowpass->m_LowpassResonanceQ, 1.0f);
    EXPECT_FALSE(lowpass->m_NeedsCurveConversion);
    ASSERT_EQ(lowpass->m_LowpassLevelCustomCurve.GetKeyCount(), 1);
    EXPECT_EQ(lowpass->m_LowpassLevelCustomCurve.GetKey(0).time, 0.0f);
    EXPECT_EQ(lowpass->m_LowpassLevelCustomCurve.GetKey(0).value, AudioLowPassFilter::kDefaultLevel);
}

// [SECTION] The units
TEST_F(AudioFilterTest, EachFilterWritesItsParametersByIndex)
{
    AudioEchoFilter* echo = MakeFilter<AudioEchoFilter>();
    // Four different values, so two parameters written to each other's index would be noticed. The
    // delay is an integer field and reaches the unit as a float.
    echo->m_Delay = 120;
    echo->m_DecayRatio = 0.25f;
    echo->m_DryMix = 0.75f;
    echo->m_WetMix = 0.5f;
    // Making the unit also writes the fields to it; no Update is needed for the first values.
    echo->GetOrCreateDSP();
    ASSERT_NE(echo->GetDSP(), nullptr);
    EXPECT_EQ(Parameter(echo->GetDSP(), soundkit::kDSPEchoDelay), 120.0f);
    EXPECT_EQ(Parameter(echo->GetDSP(), soundkit::kDSPEchoDecayRatio), 0.25f);
    EXPECT_EQ(Parameter(echo->GetDSP(), soundkit::kDSPEchoDryMix), 0.75f);
    EXPECT_EQ(Parameter(echo->GetDSP(), soundkit::kDSPEchoWetMix), 0.5f);

    // A changed field waits for the next Update.
    echo->m_WetMix = 0.125f;
    EXPECT_EQ(Parameter(echo->GetDSP(), soundkit::kDSPEchoWetMix), 0.5f);
    echo->Update();
    EXPECT_EQ(Parameter(echo->GetDSP(), soundkit::kDSPEchoWetMix), 0.125f);

    AudioChorusFilter* chorus = MakeFilter<AudioChorusFilter>();
    chorus->m_Depth = 0.5f;
    chorus->GetOrCreateDSP();
    ASSERT_NE(chorus->GetDSP(), nullptr);
    EXPECT_EQ(Parameter(chorus->GetDSP(), soundkit::kDSPChorusDepth), 0.5f);
    // Not set by the test: the default of 40 has to reach the unit along with the changed depth.
    EXPECT_EQ(Parameter(chorus->GetDSP(), soundkit::kDSPChorusDelay), 40.0f);

    AudioHighPassFilter* highpass = MakeFilter<AudioHighPassFilter>();
    highpass->m_CutoffFrequency = 800.0f;
    highpass->GetOrCreateDSP();
    ASSERT_NE(highpass->GetDSP(), nullptr);
    EXPECT_EQ(Parameter(highpass->GetDSP(), soundkit::kDSPHighpassCutoff), 800.0f);

    AudioDistortionFilter* distortion = MakeFilter<AudioDistortionFilter>();
    distortion->m_DistortionLevel = 0.25f;
    distortion->GetOrCreateDSP();
    ASSERT_NE(distortion->GetDSP(), nullptr);
    EXPECT_EQ(Parameter(distortion->GetDSP(), soundkit::kDSPDistortionLevel), 0.25f);
}

TEST_F(AudioFilterTest, AReverbPresetOverwritesAllButTheDryLevelAndReflectionsDelay)
{
    AudioReverbFilter* reverb = MakeFilter<AudioReverbFilter>();
    // Neither this level nor the reflections delay below comes from a preset, so both must arrive
    // at the unit as set here, among the preset's values.
    reverb->m_DryLevel = -300.0f;
    reverb->m_ReflectionsDelay = 0.05f;
    reverb->m_ReverbPreset = soundkit::kReverbPresetGeneric;
    // The preset is applied as the unit is made. It writes its values into the filter's fields
    // first, and the unit gets them from there.
    reverb->GetOrCreateDSP();
    soundkit::DSP* dsp = reverb->GetDSP();
    ASSERT_NE(dsp, nullptr);
    const struct
    {
        int index;
        float value;
    } expected[] = {
        {soundkit::kDSPSfxReverbDryLevel, -300.0f},   {soundkit::kDSPSfxReverbRoom, -1000.0f},
        {soundkit::kDSPSfxReverbRoomHF, -100.0f},     {soundkit::kDSPSfxReverbDecayTime, 1.49f},
        {soundkit::kDSPSfxReverbDecayHFRatio, 0.83f}, {soundkit::kDSPSfxReverbReflectionsLevel, -2602.0f},
        {soundkit::kDSPSfxReverbReflectionsDelay, 0.05f}, {soundkit::kDSPSfxReverbReverbLevel, 200.0f},
        {soundkit::kDSPSfxReverbReverbDelay, 0.011f}, {soundkit::kDSPSfxReverbDiffusion, 100.0f},
        {soundkit::kDSPSfxReverbDensity, 100.0f},     {soundkit::kDSPSfxReverbHFReference, 5000.0f},
        {soundkit::kDSPSfxReverbLFReference, 250.0f},
    };
    for (const auto& e : expected)
        EXPECT_FLOAT_EQ(Parameter(dsp, e.index), e.value) << e.index;
    // This makes a preset a one-way step: going back to the user preset later does not bring back
    // the earlier settings, it goes on with the preset's.
    EXPECT_EQ(reverb->m_Room, -1000.0f) << "the preset's values stay in the fields";

    // The user preset, and a negative one, write the fields as they stand.
    for (int preset : {27, -4})
    {
        SCOPED_TRACE(preset);
        // The fields are set anew to values unlike the generic preset's, for example a decay time
        // of 7 against 1.49, so a preset still applied would show in the unit.
        reverb->m_ReverbPreset = preset;
        reverb->m_Room = -2500.0f;
        reverb->m_DecayTime = 7.0f;
        reverb->m_LFReference = 400.0f;
        reverb->Update();
        EXPECT_EQ(Parameter(dsp, soundkit::kDSPSfxReverbRoom), -2500.0f);
        EXPECT_EQ(Parameter(dsp, soundkit::kDSPSfxReverbDecayTime), 7.0f);
        EXPECT_EQ(Parameter(dsp, soundkit::kDSPSfxReverbLFReference), 400.0f);
    }
}

// The manager not woken: no sound system.
TEST_F(AudioManagerTest, WithoutASoundSystemAFilterMakesNoUnit)
{
    AudioEchoFilter* echo = CreateTestObject<AudioEchoFilter>();
    echo->GetOrCreateDSP();
    EXPECT_EQ(echo->GetDSP(), nullptr);
    // The usual life of an enabled filter, run with no unit at all: each of these calls has to do
    // without one and must not make one.
    echo->AddToManager();
    echo->Update();
    echo->RemoveFromManager();
    EXPECT_EQ(echo->GetDSP(), nullptr);
    // Deleted by hand, since the base fixture does not have the object list that AudioFilterTest
    // clears.
    DeleteObjectInternal(echo);
}

TEST_F(AudioFilterTest, TheChainHasTheFilterUnitsInComponentOrderADisabledOneBypassed)
{
    GameObject* go = MakeObject();
    ASSERT_NE(Add<AudioListener>(*go), nullptr);
    AudioEchoFilter* echo = Add<AudioEchoFilter>(*go);
    AudioChorusFilter* chorus = Add<AudioChorusFilter>(*go);
    ASSERT_NE(echo, nullptr);
    ASSERT_NE(chorus, nullptr);
    // Disabling does not take the filter out of the chain. Its unit is released as well, so that
    // the first collection below has something missing and the second has something to make.
    chorus->SetEnabled(false);
    chorus->ReleaseDSP();

    dynamic_array<soundkit::DSP*> dsps(kMemTempAlloc);
    EXPECT_TRUE(AudioBehaviour::CollectGameObjectFilterDSPs(*go, dsps, false));
    EXPECT_EQ(dsps.size(), 1u) << "without creating, the released unit stays out";
    // The array still holds one unit from the call before. A size of 2 afterwards, not 3, shows
    // that the call replaces the contents instead of appending to them.
    ASSERT_TRUE(AudioBehaviour::CollectGameObjectFilterDSPs(*go, dsps, true));
    ASSERT_EQ(dsps.size(), 2u);
    EXPECT_EQ(dsps[0], echo->GetDSP());
    EXPECT_EQ(dsps[1], chorus->GetDSP());
    bool bypass = false;
    // The disabled filter's unit keeps its place in the chain and lets the sound through. That way
    // enabling it later needs no rebuilding, just the bypass taken off.
    EXPECT_EQ(chorus->GetDSP()->getBypass(&bypass), soundkit::kOk);
    EXPECT_TRUE(bypass);
    EXPECT_EQ(echo->GetDSP()->getBypass(&bypass), soundkit::kOk);
    EXPECT_FALSE(bypass);

    // Enabling takes the bypass off; releasing for a shutdown clears both units.
    chorus->SetEnabled(true);
    EXPECT_EQ(chorus->GetDSP()->getBypass(&bypass), soundkit::kOk);
    EXPECT_FALSE(bypass);
    AudioBehaviour::ReleaseGameObjectFilterDSPs(*go);
    EXPECT_EQ(echo->GetDSP(), nullptr);
    EXPECT_EQ(chorus->GetDSP(), nullptr);
    // The answer is false when nothing was collected, which differs from the true of the partial
    // collection above.
    EXPECT_FALSE(AudioBehaviour::CollectGameObjectFilterDSPs(*go, dsps, false));
}

// The source's effect switch (effects virtualised, as by default): units run while a channel
// of the source is real and BypassEffects is off; a unit still missing is made first.
TEST_F(AudioFilterTest, TheSourceSwitchesItsFiltersWithItsChannelsAndBypassEffects)
{
    // The cases below hold only with this setting, so it is checked first instead of assumed.
    ASSERT_TRUE(m_Manager->GetVirtualizeEffects());
    GameObject* go = MakeObject();
    AudioSource* source = Add<AudioSource>(*go);
    AudioHighPassFilter* highpass = Add<AudioHighPassFilter>(*go);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(highpass, nullptr);
    AudioClip* clip = AudioClip::Construct();
    m_Components.push_back(clip);
    ASSERT_TRUE(clip->InitFromScript("clip", kRate, 1, kRate, false));
    const std::vector<float> samples(kRate, 0.25f);
    ASSERT_TRUE(clip->SetSamples(samples.data(), kRate, 0));
    source->SetAudioClip(clip);
    // The last column is playing and not bypassed: a source without a channel keeps its filters
    // off, playing turns them on, and the bypass turns them off again while the sound goes on. The
    // order matters, because the source is not stopped between the cases.
    const struct
    {
        bool playing;
        bool bypassEffects;
        bool active;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.playing << c.bypassEffects);
        // Takes the unit away in each pass, so UpdateEffectsActive has to make it before it can
        // switch it.
        highpass->ReleaseDSP();
        if (c.playing && !source->IsPlaying())
        {
            // Play is followed by an update of the manager, after which the source has the real
            // channel that the effect switch looks for.
            source->Play(0.0);
            m_Manager->Update();
        }
        source->m_BypassEffects = c.bypassEffects;
        source->UpdateEffectsActive(true);
        ASSERT_NE(highpass->GetDSP(), nullptr);
        // Starts as the opposite of the expected answer, so a query that wrote nothing would fail.
        bool active = !c.active;
        EXPECT_EQ(highpass->GetDSP()->getActive(&active), soundkit::kOk);
        EXPECT_EQ(active, c.active);
    }
    source->Stop(true);
}

// [SECTION] The low-pass curve
TEST_F(AudioFilterTest, TheCutoffFollowsTheCurveLevel)
{
    // The level runs linearly from 10 to 22000 Hz: 0.5 gives 10 + 0.5 * 21990 = 11005, and the
    // default level of about 0.22727 gives about 5007.7. Levels outside 0 to 1 are held at the
    // ends, as -0.5 and 3 show.
    const struct
    {
        float level;
        float cutoff;
    } cases[] = {{AudioLowPassFilter::kDefaultLevel, 5007.7f}, {0.5f, 11005.0f}, {-0.5f, 10.0f}, {3.0f, 22000.0f},
                 {0.0f, 10.0f}, {1.0f, 22000.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(AudioLowPassFilter::CutoffForLevel(c.level), c.cutoff, 0.05f) << c.level;

    AudioLowPassFilter* lowpass = MakeFilter<AudioLowPassFilter>();
    // The check must leave the curve with one key, which the single-key rule below builds on.
    lowpass->CheckConsistency();
    ASSERT_EQ(lowpass->m_LowpassLevelCustomCurve.GetKeyCount(), 1);
    EXPECT_EQ(lowpass->m_LowpassLevelCustomCurve.GetKey(0).value, 0.22727273f);
    EXPECT_EQ(lowpass->m_LowpassLevelCustomCurve.GetKey(0).inSlope, 0.0f);
    // One key holds at every distance; two are evaluated over distance / MaxDistance.
    EXPECT_EQ(lowpass->LevelAtDistance(300.0f, 500.0f), 0.22727273f);
    lowpass->m_LowpassLevelCustomCurve.AddKey(AudioLowPassFilter::Curve::KeyframeType(1.0f, 1.0f));
    lowpass->m_LowpassLevelCustomCurve.MakeLinear();
    // Halfway, 250 / 500 = 0.5, the straight line from 0.22727 to 1 is at about 0.61364.
    EXPECT_NEAR(lowpass->LevelAtDistance(250.0f, 500.0f), (0.22727273f + 1.0f) / 2.0f, 1e-5f);
    // A MaxDistance of 0 cannot be divided by; the answer is then the level at the start of the
    // curve.
    EXPECT_EQ(lowpass->LevelAtDistance(250.0f, 0.0f), 0.22727273f);

    lowpass->GetOrCreateDSP();
    ASSERT_NE(lowpass->GetDSP(), nullptr);
    // Goes straight to the unit, without the wait for Update that a changed field has.
    lowpass->SetCutoffFrequency(1234.0f);
    EXPECT_EQ(Parameter(lowpass->GetDSP(), soundkit::kDSPLowpassCutoff), 1234.0f);
}

TEST_F(AudioFilterTest, VersionTwoCurvesAreRescaledByTheSourcesMaxDistanceAtAwake)
{
    GameObject* go = MakeObject();
    AudioSource* source = Add<AudioSource>(*go);
    ASSERT_NE(source, nullptr);
    // Set before the filter awakes, because the conversion divides the key times by this distance.
    source->SetMaxDistance(500.0f);
    AudioLowPassFilter* lowpass = Add<AudioLowPassFilter>(*go);
    ASSERT_NE(lowpass, nullptr);

    StoredLowPassVersion2 stored;
    // In world units: the key lies at 250 and its slope is per unit. Over a MaxDistance of 500 the
    // time becomes 250 / 500 = 0.5 and the slope 0.002 * 500 = 1, so the curve keeps its shape.
    // The level of 0.75 is not a distance and stays.
    AudioLowPassFilter::Curve::KeyframeType key(250.0f, 0.75f);
    key.inSlope = key.outSlope = 0.002f;
    stored.curve.AddKey(key);
    // Reading only marks the curve as old. The rescaling waits for AwakeAfterLoad, where the
    // source on the same object can be asked for its distance.
    managertest::ConvertingReadFrom(*lowpass, stored);
    EXPECT_TRUE(lowpass->m_NeedsCurveConversion);
    EXPECT_EQ(lowpass->m_LowpassResonanceQ, 2.0f);
    lowpass->AwakeAfterLoad(0);
    ASSERT_EQ(lowpass->m_LowpassLevelCustomCurve.GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(lowpass->m_LowpassLevelCustomCurve.GetKey(0).time, 0.5f);
    EXPECT_FLOAT_EQ(lowpass->m_LowpassLevelCustomCurve.GetKey(0).outSlope, 1.0f);
    EXPECT_EQ(lowpass->m_LowpassLevelCustomCurve.GetKey(0).value, 0.75f);

    // Current data is not touched.
    GameObject* other = MakeObject();
    // This object has a source too, so a missing source cannot be the reason why nothing is
    // rescaled.
    ASSERT_NE(Add<AudioSource>(*other), nullptr);
    AudioLowPassFilter* current = Add<AudioLowPassFilter>(*other);
    ASSERT_NE(current, nullptr);
    current->m_LowpassLevelCustomCurve.AddKey(key);
    current->AwakeAfterLoad(0);
    // Keys are ordered by time, so the one at 250 is the last, whatever the curve held before. It
    // was not read from version 2 data, so the same numbers that were converted above stay as they
    // are.
    EXPECT_EQ(current->m_LowpassLevelCustomCurve.GetKey(current->m_LowpassLevelCustomCurve.GetKeyCount() - 1).time, 250.0f);
}
}  // namespace audiofiltertests
}  // namespace audiotest
