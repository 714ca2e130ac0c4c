// The audio source's settings: serialized form and old versions, the consistency check and
// defaults, and the setters' clamps and what reaches the main and one-shot channels.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <math.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

// The source with the manager's operations left empty: the settings alone are under test.
class AudioSettingsSource : public AudioSource
{
    MORVA_OBJECT_CLASS(AudioSettingsSource, AudioSource)
public:
    AudioSettingsSource(MemLabelIdentifier label, CreationMode mode) : AudioSource(label, mode) {}
    // The base class reaches the manager through these virtuals. With empty bodies, a test sees
    // only the fields and the channels it set up itself.
    void UpdatePauseState() override {}
    void Update3DAllChannels() override {}
    void UpdateEffectsActive(bool) override {}
    void ReleaseChannelGroups() override {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
MORVA_ADD_CLASS_ROW(AudioSettingsSource, "", 902303, 82, false);

namespace audiotest
{
namespace audiosourcetests
{
typedef AudioSource::Curve::KeyframeType Key;

// Version 1: a rolloff factor and a volume range instead of curves.
struct StoredVersion1
{
    PPtr<AudioClip> clip;
    // These values differ from what Reset gives (play on awake true, pitch 1, loop false), so a
    // field the read passes over shows up in the checks.
    bool playOnAwake = false;
    float volume = 0.5f;
    float pitch = 1.25f;
    // The bounds are applied after the volume is multiplied in: 0.5 x 1.25 = 0.625 stays as it is,
    // while 0.5 / 409.6 is raised to 0.1.
    float minVolume = 0.1f;
    float maxVolume = 0.9f;
    float rolloffFactor = 1.0f;
    bool loop = true;
    template<class T>
    void Transfer(T& transfer)
    {
        // The stored version decides the conversion on reading: 1 builds a rolloff curve, 2
        // rescales the curve times, 3 leaves them as they are.
        transfer.SetVersion(1);
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        // A lone bool takes one byte, so the align pads the data before the float that follows.
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(loop, "Loop");
        transfer.Align();
    }
    // The stored data carries the type name of the class that reads it, not the name of this
    // struct.
    static const char* GetTypeString() { return "AudioSource"; }
};

// Versions 2 and 3: the current fields by name (a few of them).
struct StoredCurves
{
    // A field rather than a constant, so that one struct can write the same layout as version 2 or
    // version 3.
    int version = 2;
    PPtr<AudioClip> clip;
    // The divisor for version 2 key times: a key at 250 lands at 250 / 500 = 0.5.
    float maxDistance = 500.0f;
    AudioSource::Curve rolloff;
    AudioSource::Curve panLevel;
    AudioSource::Curve reverbZoneMix;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(maxDistance, "MaxDistance");
        transfer.Transfer(rolloff, "rolloffCustomCurve");
        transfer.Transfer(panLevel, "panLevelCustomCurve");
        transfer.Transfer(reverbZoneMix, "reverbZoneMixCustomCurve");
    }
    static const char* GetTypeString() { return "AudioSource"; }
};

// Flattens a curve to (time, value) pairs in key order, so whole curves compare with one exact
// EXPECT_EQ. Slopes are dropped; a test that cares about them reads the key itself. A curve
// without keys gives an empty list.
std::vector<std::pair<float, float>> KeysOf(const AudioSource::Curve& curve)
{
    std::vector<std::pair<float, float>> keys;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        keys.push_back({curve.GetKey(i).time, curve.GetKey(i).value});
    return keys;
}

// Expected lists written with this type stand in their own parentheses inside EXPECT_EQ, because
// the preprocessor would otherwise split the macro's arguments at the commas between the braces.
typedef std::vector<std::pair<float, float>> Keys;

// Fixture that owns the engine objects of a test. MakeSource and MakeAudioClip record what they
// create in m_Objects and TearDown deletes it, so test bodies delete nothing themselves.
// GiveChannels puts playing channels straight into a source, without going through its play
// functions.
class AudioSourceTest : public SoundLayerTest
{
protected:
    void TearDown() override
    {
        // The objects go before the base fixture is torn down, because a source may still hold
        // channels of the sound layer.
        for (Object* object : m_Objects)
            DeleteObjectInternal(object);
        SoundLayerTest::TearDown();
    }
    // The source is in its constructed state, not its Reset state: paused, with an empty rolloff
    // curve and a pan level of 1. Tests that count keys depend on this.
    AudioSettingsSource* MakeSource()
    {
        AudioSettingsSource* source = CreateTestObject<AudioSettingsSource>();
        m_Objects.push_back(source);
        return source;
    }
    // Writes the two format settings directly and gives the clip no sound data, which is enough
    // for the checks that only look at how a clip is stored.
    AudioClip* MakeAudioClip(int32_t compression, int32_t loadType)
    {
        AudioClip* clip = CreateTestObject<AudioClip>();
        clip->m_CompressionFormat = compression;
        clip->m_LoadType = loadType;
        m_Objects.push_back(clip);
        return clip;
    }
    // A main channel and one one-shot, both playing a loaded sound.
    void GiveChannels(AudioSource& source)
    {
        // Held by the fixture and not by a local, so the sound outlives this function while the
        // channels made from it are in use.
        m_Sound = MemorySound(48000);
        source.m_Channel = m_Sound.CreateChannel(false);
        // The list links the one-shot through its own node and holds no copy. After push_back the
        // source's list is the way to reach it, and Stop(true) or a change of clip takes it out
        // again.
        AudioSource::OneShot* shot = MORVA_NEW(AudioSource::OneShot, kMemAudio)();
        shot->channel = m_Sound.CreateChannel(false);
        shot->channel->m_IsOneShot = true;
        source.m_OneShots.push_back(shot->node);
    }
    // Needs at least one one-shot in the list. The result refers to the handle inside the
    // one-shot, so it must not be used once that one-shot is removed; copy the handle if it has to
    // last longer.
    SoundChannel& OneShotChannel(AudioSource& source) { return source.m_OneShots.front()->GetData()->channel; }

    SoundHandle m_Sound;
    std::vector<Object*> m_Objects;
};

// Compares the dump as text, so a field that is added, renamed, moved, resized or aligned
// differently fails here. Such a change affects how stored data is read, and the version may have
// to change with it.
TEST_F(AudioSourceTest, TheSerializedFormIsTheTwentyTwoFieldsInOrder)
{
    AudioSettingsSource* source = MakeSource();
    const std::string tree = DumpTypeTree(serializetest::TreeOf(*source)).c_str();
    // Fields inherited from the base classes come first in the dump; the source's own start at
    // this one.
    const size_t own = tree.find("  PPtr<AudioMixerGroup> OutputAudioMixerGroup");
    ASSERT_NE(own, std::string::npos) << tree;
    // The fields' own lines; the references' and curves' members are indented deeper.
    std::string fields;
    size_t at = own;
    while (at < tree.size())
    {
        const size_t end = tree.find('\n', at);
        const std::string line = tree.substr(at, end - at);
        // An own field is indented by exactly two spaces, so its third character is a letter,
        // while a nested member still has a space there. The length test keeps the index within
        // the line.
        if (line.size() > 2 && line[2] != ' ')
            fields += line + "\n";
        // On a last line without a newline, end is npos: substr has then taken the rest, and
        // moving to the tree's size ends the loop.
        at = end == std::string::npos ? tree.size() : end + 1;
    }
    // The 0x4000 flag sits on the last bool of each run of bools: m_PlayOnAwake alone, Loop to
    // SpatializePostEffects, and BypassEffects to BypassReverbZones.
    EXPECT_EQ(fields,
              "  PPtr<AudioMixerGroup> OutputAudioMixerGroup size=12 flags=0x0\n"
              "  PPtr<AudioClip> m_audioClip size=12 flags=0x0\n"
              "  bool m_PlayOnAwake size=1 flags=0x4000\n"
              "  float m_Volume size=4 flags=0x0\n"
              "  float m_Pitch size=4 flags=0x0\n"
              "  bool Loop size=1 flags=0x0\n"
              "  bool Mute size=1 flags=0x0\n"
              "  bool Spatialize size=1 flags=0x0\n"
              "  bool SpatializePostEffects size=1 flags=0x4000\n"
              "  int Priority size=4 flags=0x0\n"
              "  float DopplerLevel size=4 flags=0x0\n"
              "  float MinDistance size=4 flags=0x0\n"
              "  float MaxDistance size=4 flags=0x0\n"
              "  float Pan2D size=4 flags=0x0\n"
              "  int rolloffMode size=4 flags=0x0\n"
              "  bool BypassEffects size=1 flags=0x0\n"
              "  bool BypassListenerEffects size=1 flags=0x0\n"
              "  bool BypassReverbZones size=1 flags=0x4000\n"
              "  AnimationCurve rolloffCustomCurve size=-1 version=2 flags=0x0\n"
              "  AnimationCurve panLevelCustomCurve size=-1 version=2 flags=0x0\n"
              "  AnimationCurve spreadCustomCurve size=-1 version=2 flags=0x0\n"
              "  AnimationCurve reverbZoneMixCustomCurve size=-1 version=2 flags=0x0\n");
    // The root line holds the current version, 4. The conversion tests below feed in versions 1 to
    // 3.
    EXPECT_NE(tree.substr(0, tree.find('\n')).find(" Base size=-1 version=4 "), std::string::npos) << tree;
}

TEST_F(AudioSourceTest, AWrittenSourceReadsBackWithEveryField)
{
    AudioSettingsSource* source = MakeSource();
    source->m_PlayOnAwake = false;
    source->m_Volume = 0.25f;
    source->m_Pitch = -2.0f;
    source->m_Loop = source->m_Mute = source->m_Spatialize = source->m_SpatializePostEffects = true;
    source->m_Priority = 7;
    source->m_DopplerLevel = 2.5f;
    source->m_MinDistance = 3.0f;
    source->m_MaxDistance = 30.0f;
    source->m_Pan2D = -0.5f;
    source->m_RolloffMode = AudioSource::kRolloffLinear;
    source->m_BypassEffects = source->m_BypassListenerEffects = source->m_BypassReverbZones = true;
    // The IDs belong to no object made here; the references are compared by ID and need not
    // resolve.
    source->m_AudioClip.SetInstanceID(4242);
    source->m_OutputAudioMixerGroup.SetInstanceID(77);
    // The rolloff curve starts empty, so this is its only key. The spread curve already has a key
    // at 0, so the next line makes it two.
    source->m_RolloffCustomCurve.AddKey(Key(0.5f, 0.75f));
    source->m_SpreadCustomCurve.AddKey(Key(0.25f, 0.5f));

    AudioSettingsSource* copy = MakeSource();
    ASSERT_TRUE(serializetest::ReadObject(*copy, serializetest::WriteObject(*source)));
    EXPECT_FALSE(copy->m_PlayOnAwake);
    EXPECT_EQ(copy->m_Volume, 0.25f);
    EXPECT_EQ(copy->m_Pitch, -2.0f);
    EXPECT_TRUE(copy->m_Loop && copy->m_Mute && copy->m_Spatialize && copy->m_SpatializePostEffects);
    EXPECT_EQ(copy->m_Priority, 7);
    EXPECT_EQ(copy->m_DopplerLevel, 2.5f);
    EXPECT_EQ(copy->m_MinDistance, 3.0f);
    EXPECT_EQ(copy->m_MaxDistance, 30.0f);
    EXPECT_EQ(copy->m_Pan2D, -0.5f);
    EXPECT_EQ(copy->m_RolloffMode, AudioSource::kRolloffLinear);
    EXPECT_TRUE(copy->m_BypassEffects && copy->m_BypassListenerEffects && copy->m_BypassReverbZones);
    EXPECT_EQ(copy->m_AudioClip.GetInstanceID(), 4242);
    EXPECT_EQ(copy->m_OutputAudioMixerGroup.GetInstanceID(), 77);
    EXPECT_EQ(KeysOf(copy->m_RolloffCustomCurve), (Keys{{0.5f, 0.75f}}));
    // Not touched on the source: the constructor's single key went through the written data.
    EXPECT_EQ(KeysOf(copy->m_PanLevelCustomCurve), (Keys{{0.0f, 1.0f}}));
    EXPECT_EQ(KeysOf(copy->m_SpreadCustomCurve), (Keys{{0.0f, 0.0f}, {0.25f, 0.5f}}));
    EXPECT_EQ(KeysOf(copy->m_ReverbZoneMixCustomCurve), (Keys{{0.0f, 1.0f}}));
    // Reading data of the current version leaves this off; the old versions below turn it on.
    EXPECT_FALSE(copy->m_LegacyFixUp);
}

TEST_F(AudioSourceTest, VersionOneDataGetsACustomRolloffCurveFromItsVolumeSettings)
{
    AudioSettingsSource* source = MakeSource();
    StoredVersion1 stored;
    managertest::ConvertingReadFrom(*source, stored);

    // Version 1 data has no rolloff mode, so the conversion itself has to choose the custom one,
    // or the curve it builds would not be the selected rolloff.
    EXPECT_EQ(source->m_RolloffMode, AudioSource::kRolloffCustom);
    EXPECT_TRUE(source->m_LegacyFixUp);
    EXPECT_TRUE(source->m_Loop);
    EXPECT_FALSE(source->m_PlayOnAwake);
    EXPECT_EQ(source->m_Pitch, 1.25f);
    // Keys at 0, 0.1 .. 409.6 (doubling) and at MaxDistance 500; 1 / (1 + (d - 1)) x volume
    // 0.5 between the volume bounds 0.1 and 0.9.
    const AudioSource::Curve& curve = source->m_RolloffCustomCurve;
    // One key at 0, thirteen from 0.1 to 0.1 x 2^12 = 409.6, and one at the maximum distance; the
    // next doubling, 819.2, would pass 500. The stored struct has no maximum, so the source's own
    // 500 applies. ASSERT, because the lines below index up to key 14.
    ASSERT_EQ(curve.GetKeyCount(), 15);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(0).value, 0.5f);  // 1 + (0 - 1) is not above 0: factor 1
    EXPECT_FLOAT_EQ(curve.GetKey(1).time, 0.1f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).value, 0.9f);  // 5 x 0.5, held at the upper bound
    EXPECT_FLOAT_EQ(curve.GetKey(4).time, 0.8f);
    // 1 / (1 + (0.8 - 1)) = 1.25, times 0.5 is 0.625, which lies inside the bounds.
    EXPECT_FLOAT_EQ(curve.GetKey(4).value, 0.625f);
    // Slopes over a tenth of the distance on either side: 0.5 / 0.72 before, 0.5 / 0.88 after.
    EXPECT_NEAR(curve.GetKey(4).inSlope, (0.625f - 0.5f / 0.72f) / 0.08f, 1e-3f);
    // The step is 0.1 x 0.8 = 0.08. The two slopes come to about -0.87 and -0.71, so they must be
    // stored separately. The tolerance is loose because subtracting nearby floats loses digits.
    EXPECT_NEAR(curve.GetKey(4).outSlope, (0.5f / 0.88f - 0.625f) / 0.08f, 1e-3f);
    EXPECT_FLOAT_EQ(curve.GetKey(13).time, 409.6f);
    EXPECT_FLOAT_EQ(curve.GetKey(13).value, 0.1f);  // held at the lower bound
    EXPECT_EQ(curve.GetKey(14).time, 500.0f);
    // Near 500 the volume is below 0.1 before the bound is applied, so the curve is flat here.
    EXPECT_EQ(curve.GetKey(14).inSlope, 0.0f);
}

TEST_F(AudioSourceTest, VersionTwoCurvesAreScaledToTheNormalizedDistanceButNotTheReverbMix)
{
    AudioSettingsSource* source = MakeSource();
    StoredCurves stored;
    stored.rolloff.AddKey(Key(0.0f, 1.0f));
    Key far(250.0f, 0.5f);
    // A slope is value per unit of distance, so when the times are divided by 500 it has to be
    // multiplied by 500 to keep the curve's shape.
    far.inSlope = 0.002f;
    stored.rolloff.AddKey(far);
    stored.panLevel.AddKey(Key(100.0f, 1.0f));
    stored.reverbZoneMix.AddKey(Key(0.0f, 1.0f));
    stored.reverbZoneMix.AddKey(Key(250.0f, 0.0f));
    managertest::ConvertingReadFrom(*source, stored);

    EXPECT_TRUE(source->m_LegacyFixUp);
    EXPECT_EQ(KeysOf(source->m_RolloffCustomCurve), (Keys{{0.0f, 1.0f}, {0.5f, 0.5f}}));
    EXPECT_FLOAT_EQ(source->m_RolloffCustomCurve.GetKey(1).inSlope, 1.0f);  // 0.002 per unit over 500 units
    // 100 / 500 = 0.2; the value is not scaled.
    EXPECT_EQ(KeysOf(source->m_PanLevelCustomCurve), (Keys{{0.2f, 1.0f}}));
    EXPECT_EQ(KeysOf(source->m_ReverbZoneMixCustomCurve), (Keys{{0.0f, 1.0f}, {250.0f, 0.0f}}));

    // Version 3 was already normalized.
    AudioSettingsSource* newer = MakeSource();
    // Same stored curves, only the version differs, so the unchanged key at 250 shows that the
    // version number alone decides the scaling.
    stored.version = 3;
    managertest::ConvertingReadFrom(*newer, stored);
    EXPECT_EQ(KeysOf(newer->m_RolloffCustomCurve), (Keys{{0.0f, 1.0f}, {250.0f, 0.5f}}));
}

TEST_F(AudioSourceTest, OldDataForAClipWithoutThe3DFlagBecomesA2DSourceWithoutReverbSend)
{
    struct Case
    {
        bool legacy3D;
        float expected;
    };
    for (const Case& c : {Case{false, 0.0f}, Case{true, 1.0f}})
    {
        AudioClip* clip = MakeAudioClip(SampleClip::kCompressionPCM, SampleClip::kDecompressOnLoad);
        clip->m_Legacy3D = c.legacy3D;
        AudioSettingsSource* source = MakeSource();
        StoredCurves stored;
        stored.version = 3;
        // The ID is that of a live clip, because the outcome depends on a flag read from the clip
        // itself.
        stored.clip.SetInstanceID(clip->GetInstanceID());
        // Both curves are stored as 1, so a result of 0 can only come from the adjustment, and a 1
        // means the stored value was kept.
        stored.panLevel.AddKey(Key(0.0f, 1.0f));
        stored.reverbZoneMix.AddKey(Key(0.0f, 1.0f));
        managertest::ConvertingReadFrom(*source, stored);
        // Has to follow the read: the curves are compared after both steps, once the clip
        // reference is in place.
        source->CheckConsistency();
        EXPECT_EQ(KeysOf(source->m_PanLevelCustomCurve), (Keys{{0.0f, c.expected}})) << "3D " << c.legacy3D;
        EXPECT_EQ(KeysOf(source->m_ReverbZoneMixCustomCurve), (Keys{{0.0f, c.expected}})) << "3D " << c.legacy3D;
    }
}

TEST_F(AudioSourceTest, TheConsistencyCheckClampsEverySettingAndFillsEmptyCurves)
{
    AudioSettingsSource* source = MakeSource();
    source->m_Volume = 2.0f;
    source->m_Priority = -3;
    source->m_Pitch = 5.0f;
    source->m_DopplerLevel = 9.0f;
    // Both distances are negative. The minimum is raised to 0, and the maximum then has to lie the
    // gap above that corrected minimum, not above -1.
    source->m_MinDistance = -1.0f;
    source->m_MaxDistance = -4.0f;
    source->m_RolloffCustomCurve.AddKey(Key(0.0f, 3.0f));
    source->m_PanLevelCustomCurve.RemoveKeys(0, 1);
    // GetKey returns a reference, so this changes the key in place without adding one.
    source->m_SpreadCustomCurve.GetKey(0).value = -1.0f;
    source->m_ReverbZoneMixCustomCurve.GetKey(0).value = 2.0f;
    source->CheckConsistency();

    EXPECT_EQ(source->m_Volume, 1.0f);
    EXPECT_EQ(source->m_Priority, 0);
    EXPECT_EQ(source->m_Pitch, 3.0f);
    EXPECT_EQ(source->m_DopplerLevel, 5.0f);
    EXPECT_EQ(source->m_MinDistance, 0.0f);
    EXPECT_EQ(source->m_MaxDistance, AudioSource::kMinMaxDistanceGap);
    EXPECT_EQ(KeysOf(source->m_RolloffCustomCurve), (Keys{{0.0f, 1.0f}}));
    EXPECT_EQ(KeysOf(source->m_PanLevelCustomCurve), (Keys{{0.0f, 0.0f}}));
    EXPECT_EQ(KeysOf(source->m_SpreadCustomCurve), (Keys{{0.0f, 0.0f}}));
    // The reverb mix may go up to 1.1, unlike the rolloff curve, which is held at 1.
    EXPECT_EQ(KeysOf(source->m_ReverbZoneMixCustomCurve), (Keys{{0.0f, 1.1f}}));

    // A loaded source whose curves have no keys ends up with the Reset curves.
    AudioSettingsSource* bare = MakeSource();
    // Asks for more keys than these curves hold: the rolloff curve starts with none, the others
    // with one.
    bare->m_RolloffCustomCurve.RemoveKeys(0, 8);
    bare->m_PanLevelCustomCurve.RemoveKeys(0, 8);
    bare->m_SpreadCustomCurve.RemoveKeys(0, 8);
    bare->m_ReverbZoneMixCustomCurve.RemoveKeys(0, 8);
    bare->CheckConsistency();
    EXPECT_EQ(KeysOf(bare->m_RolloffCustomCurve), (Keys{{0.0f, 1.0f}, {1.0f, 0.0f}}));
    // The fill for an empty pan level is 0, not the 1 the constructor sets, so a curve without
    // keys turns the source 2D.
    EXPECT_EQ(KeysOf(bare->m_PanLevelCustomCurve), (Keys{{0.0f, 0.0f}}));
    EXPECT_EQ(KeysOf(bare->m_SpreadCustomCurve), (Keys{{0.0f, 0.0f}}));
    EXPECT_EQ(KeysOf(bare->m_ReverbZoneMixCustomCurve), (Keys{{0.0f, 1.0f}}));
}

TEST_F(AudioSourceTest, ResetRestoresTheDefaultsAndKeepsTheReferences)
{
    AudioSettingsSource* source = MakeSource();
    // At construction the pan level is fully 3D and the rolloff curve empty.
    EXPECT_EQ(KeysOf(source->m_PanLevelCustomCurve), (Keys{{0.0f, 1.0f}}));
    EXPECT_EQ(source->m_RolloffCustomCurve.GetKeyCount(), 0);
    EXPECT_TRUE(source->m_Paused);

    // Reset must leave the two references alone, so their IDs are the only values set here that
    // should survive.
    source->m_AudioClip.SetInstanceID(12);
    source->m_OutputAudioMixerGroup.SetInstanceID(13);
    source->m_Volume = 0.1f;
    source->m_Pitch = 2.0f;
    source->m_Priority = 3;
    source->m_Loop = source->m_BypassReverbZones = true;
    source->m_PlayOnAwake = false;
    source->m_MaxDistance = 9.0f;
    source->m_RolloffMode = AudioSource::kRolloffCustom;
    source->m_SpreadCustomCurve.AddKey(Key(0.5f, 1.0f));
    source->Reset();

    EXPECT_EQ(source->m_AudioClip.GetInstanceID(), 12);
    EXPECT_EQ(source->m_OutputAudioMixerGroup.GetInstanceID(), 13);
    EXPECT_EQ(source->m_Volume, 1.0f);
    EXPECT_EQ(source->m_Pitch, 1.0f);
    EXPECT_EQ(source->m_Priority, AudioSource::kDefaultPriority);
    EXPECT_FALSE(source->m_Loop || source->m_BypassReverbZones);
    EXPECT_TRUE(source->m_PlayOnAwake);
    EXPECT_EQ(source->m_MaxDistance, 500.0f);
    EXPECT_EQ(source->m_RolloffMode, AudioSource::kRolloffLogarithmic);
    EXPECT_EQ(KeysOf(source->m_RolloffCustomCurve), (Keys{{0.0f, 1.0f}, {1.0f, 0.0f}}));
    // Reset gives a 2D source although construction left it 3D; the two starting states are not
    // interchangeable.
    EXPECT_EQ(KeysOf(source->m_PanLevelCustomCurve), (Keys{{0.0f, 0.0f}}));
    EXPECT_EQ(KeysOf(source->m_SpreadCustomCurve), (Keys{{0.0f, 0.0f}}));
    EXPECT_EQ(KeysOf(source->m_ReverbZoneMixCustomCurve), (Keys{{0.0f, 1.0f}}));
}

TEST_F(AudioSourceTest, SettersStoreTheClampedValue)
{
    struct Case
    {
        const char* name;
        std::function<void(AudioSource&)> set;
        // Returns float for every setting so that one table fits all; priorities up to 256 convert
        // exactly.
        std::function<float(AudioSource&)> get;
        float expected;
    };
    auto maxDistance = [](AudioSource& s) { return s.GetMaxDistance(); };
    // SetMaxDistance holds its value at the current minimum, but SetMinDistance does not move the
    // maximum. The order of calls therefore matters: minimum 4 then maximum 2 gives 4, while a
    // minimum of 600 leaves the maximum at 500. Pitch 5 is stored as it is.
    const Case cases[] = {
        {"volume 1.5", [](AudioSource& s) { s.SetVolume(1.5f); }, [](AudioSource& s) { return s.GetVolume(); }, 1.0f},
        {"volume -1", [](AudioSource& s) { s.SetVolume(-1.0f); }, [](AudioSource& s) { return s.GetVolume(); }, 0.0f},
        {"pitch 5", [](AudioSource& s) { s.SetPitch(5.0f); }, [](AudioSource& s) { return s.GetPitch(); }, 5.0f},
        {"priority 300", [](AudioSource& s) { s.SetPriority(300); }, [](AudioSource& s) { return (float)s.GetPriority(); }, 256.0f},
        {"priority -5", [](AudioSource& s) { s.SetPriority(-5); }, [](AudioSource& s) { return (float)s.GetPriority(); }, 0.0f},
        {"doppler 7", [](AudioSource& s) { s.SetDopplerLevel(7.0f); }, [](AudioSource& s) { return s.GetDopplerLevel(); }, 5.0f},
        {"doppler -1", [](AudioSource& s) { s.SetDopplerLevel(-1.0f); }, [](AudioSource& s) { return s.GetDopplerLevel(); }, 0.0f},
        {"max below min", [](AudioSource& s) { s.SetMinDistance(4.0f); s.SetMaxDistance(2.0f); }, maxDistance, 4.0f},
        {"min -2", [](AudioSource& s) { s.SetMinDistance(-2.0f); }, [](AudioSource& s) { return s.GetMinDistance(); }, 0.0f},
        {"min -2 leaves max", [](AudioSource& s) { s.SetMinDistance(-2.0f); }, maxDistance, 500.0f},
        {"min above max leaves max", [](AudioSource& s) { s.SetMinDistance(600.0f); }, maxDistance, 500.0f},
    };
    for (const Case& c : cases)
    {
        // A new source for each row, so one row's setting cannot carry over into the next.
        AudioSettingsSource* source = MakeSource();
        c.set(*source);
        EXPECT_EQ(c.get(*source), c.expected) << c.name;
    }
    // The consistency check turns a stored 5 into 3.
    AudioSettingsSource* source = MakeSource();
    source->SetPitch(5.0f);
    source->CheckConsistency();
    EXPECT_EQ(source->GetPitch(), 3.0f);
}

TEST_F(AudioSourceTest, SettersReachTheMainChannelAndEveryOneShot)
{
    AudioSettingsSource* source = MakeSource();
    GiveChannels(*source);
    // Refers into the source's one-shot, so it is valid only until the Stop(true) at the end.
    SoundChannel& shot = OneShotChannel(*source);

    source->SetVolume(0.5f);
    EXPECT_EQ(KitVolume(source->m_Channel), 0.5f);
    EXPECT_EQ(shot->m_Volume, 0.5f);

    source->SetPitch(2.0f);
    EXPECT_EQ(source->m_Channel->m_Pitch, 2.0f);
    EXPECT_EQ(shot->m_Pitch, 2.0f);
    // Pitch reaches the sound kit as a frequency, the sound's rate times the pitch.
    EXPECT_FLOAT_EQ(KitFrequency(shot), 2.0f * kRate);

    source->SetPriority(300);
    for (SoundChannel* channel : {&source->m_Channel, &shot})
    {
        // Starts at a value the setter cannot produce, so a getter that wrote nothing would be
        // noticed.
        int priority = -1;
        EXPECT_EQ((*channel)->GetFMODChannel()->getPriority(&priority), soundkit::kOk);
        EXPECT_EQ(priority, 256);
    }

    source->SetMute(true);
    for (SoundChannel* channel : {&source->m_Channel, &shot})
    {
        bool mute = false;
        EXPECT_EQ((*channel)->GetFMODChannel()->getMute(&mute), soundkit::kOk);
        EXPECT_TRUE(mute);
    }

    // Recording starts after the earlier setters, so the counts below cover only the calls made
    // from here on.
    kitfake::StartRecording();
    source->SetMinDistance(2.0f);
    source->SetMaxDistance(1.0f);
    source->SetDopplerLevel(3.0f);
    std::vector<KitCall> distances = kitfake::CallsNamed("set3DMinMaxDistance");
    // Two setters times two channels. The last call has the requested maximum of 1 already raised
    // to the minimum of 2, so the channels get the clamped value and not the one passed in.
    ASSERT_EQ(distances.size(), 4u);
    EXPECT_EQ(distances[3].args, (std::vector<double>{2.0, 2.0}));
    EXPECT_EQ(kitfake::CallsNamed("set3DDopplerLevel").size(), 2u);

    // Loop reaches the main channel; a one-shot is set not to loop.
    source->SetLoop(true);
    std::vector<KitCall> modes = kitfake::CallsNamed("setMode");
    // The main channel is set before the one-shots, which the two indices below rely on.
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].args, (std::vector<double>{(double)soundkit::kLoopNormal}));
    EXPECT_EQ(modes[1].args, (std::vector<double>{(double)soundkit::kLoopOff}));
    source->Stop(true);
}

TEST_F(AudioSourceTest, ANegativePitchIsRefusedOnlyForAClipDecodedWhilePlaying)
{
    const std::string refused =
        "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for "
        "AudioClips which are stored in an uncompressed format or will be decompressed at load time.";
    struct Case
    {
        const char* name;
        bool hasClip;
        int32_t compression;
        int32_t loadType;
        // Whether the negative pitch is kept. If not, the pitch stays at 1 and one warning is
        // logged.
        bool stored;
    };
    // A negative pitch passes if the clip is PCM, whatever its load type, or is decompressed on
    // load, whatever its format. Without a clip there is nothing to refuse it.
    const Case cases[] = {
        {"no clip", false, 0, 0, true},
        {"uncompressed, streamed", true, SampleClip::kCompressionPCM, SampleClip::kStreaming, true},
        {"compressed, decompressed on load", true, 2, SampleClip::kDecompressOnLoad, true},
        {"compressed in memory", true, 2, SampleClip::kCompressedInMemory, false},
        {"compressed, streamed", true, 2, SampleClip::kStreaming, false},
    };
    for (const Case& c : cases)
    {
        // A recorder per row, so each count starts from zero.
        LogRecorder log;
        AudioSettingsSource* source = MakeSource();
        if (c.hasClip)
            source->m_AudioClip = MakeAudioClip(c.compression, c.loadType);
        source->SetPitch(-1.0f);
        EXPECT_EQ(source->GetPitch(), c.stored ? -1.0f : 1.0f) << c.name;
        EXPECT_EQ(log.Count(refused), c.stored ? 0 : 1) << c.name;
        // The warning carries the source's instance ID, so the log entry can be traced to its
        // object.
        if (!c.stored)
            EXPECT_EQ(log.Entries()[0].instanceID, source->GetInstanceID());
    }

    LogRecorder log;
    AudioSettingsSource* source = MakeSource();
    source->SetPitch(INFINITY);
    source->SetPitch(NAN);
    EXPECT_EQ(source->GetPitch(), 1.0f);
    EXPECT_EQ(log.Count("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"), 1);
    EXPECT_EQ(log.Count("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"), 1);

    // From a script the warning is the script's, and the setter's is not logged.
    log.Clear();
    source->SetPitchFromScript(-INFINITY);
    source->SetPitchFromScript(NAN);
    EXPECT_EQ(source->GetPitch(), 1.0f);
    EXPECT_EQ(log.Count("Attempt to set pitch to infinite value from script ignored!"), 1);
    EXPECT_EQ(log.Count("Attempt to set pitch to NaN value from script ignored!"), 1);
    // A total of two rules out the setter's own warnings, which would have been logged on top of
    // the script's.
    EXPECT_EQ(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].instanceID, source->GetInstanceID());
    // A finite value goes through unclamped, as with SetPitch.
    source->SetPitchFromScript(5.0f);
    EXPECT_EQ(source->GetPitch(), 5.0f);
}

TEST_F(AudioSourceTest, AnotherClipStopsEveryChannelAndTheSameClipNone)
{
    AudioClip* first = MakeAudioClip(SampleClip::kCompressionPCM, SampleClip::kDecompressOnLoad);
    AudioClip* second = MakeAudioClip(SampleClip::kCompressionPCM, SampleClip::kDecompressOnLoad);
    AudioSettingsSource* source = MakeSource();
    // The clip is set before the channels are given, because changing from no clip to this one
    // would stop them.
    source->SetAudioClip(first);
    GiveChannels(*source);

    source->SetAudioClip(first);
    EXPECT_FALSE(source->m_Channel.IsNull());
    EXPECT_FALSE(OneShotChannel(*source).IsNull());

    // A copy of the handle, not the reference: the one-shot is about to be removed. The copy turns
    // null when its channel ends, which shows the channel was really stopped.
    SoundChannel shot = OneShotChannel(*source);
    source->SetAudioClip(second);
    EXPECT_TRUE(source->m_Channel.IsNull());
    EXPECT_TRUE(shot.IsNull());
    EXPECT_TRUE(source->m_OneShots.empty());
    EXPECT_EQ(source->GetAudioClip(), second);

    source->SetAudioClip(nullptr);
    // Clearing the clip is stored as the "none" ID, not left pointing at the previous clip.
    EXPECT_EQ(source->m_AudioClip.GetInstanceID(), kInstanceIDNone);
}

TEST_F(AudioSourceTest, StopWithoutOneShotsLeavesThemPlaying)
{
    AudioSettingsSource* source = MakeSource();
    GiveChannels(*source);
    // This second handle shows that the channel itself ended, and not merely that the source let
    // go of its own.
    SoundChannel main = source->m_Channel;
    // Set by hand to show that stopping the main channel also cancels a pending scheduled start.
    source->m_HasScheduledStartDelay = true;
    source->Stop(false);
    EXPECT_TRUE(main.IsNull());
    EXPECT_TRUE(source->m_Channel.IsNull());
    EXPECT_FALSE(source->m_HasScheduledStartDelay);
    // ASSERT, because OneShotChannel takes the front of the list and must not be called on an
    // empty one.
    ASSERT_FALSE(source->m_OneShots.empty());
    EXPECT_FALSE(OneShotChannel(*source).IsNull());
    source->Stop(true);
    EXPECT_TRUE(source->m_OneShots.empty());
}
}  // namespace audiosourcetests
}  // namespace audiotest
