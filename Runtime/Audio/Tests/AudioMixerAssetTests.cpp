// The mixer asset: its serialized form with the constant, the group and snapshot assets, the
// name hash, the start snapshot check and the refusal of constants that break their rules.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <string>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Tests/AudioMixerTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Audio/mixer/AudioMixerSnapshot.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

namespace audiotest
{
namespace audiomixerassettests
{
using namespace audiomixer;
using mixertest::ConstantBuilder;

// [SECTION] The serialized forms, written out by hand
struct HandGroup
{
    // An index into the groups of the same constant. -1 means no parent, which the checks further
    // down allow for the master alone.
    int32_t parent = -1;
    uint32_t volume = 0, pitch = 0;
    bool mute = false, solo = false, bypass = false;
    static const char* GetTypeString() { return "GroupConstant"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(parent, "parentConstantIndex");
        transfer.Transfer(volume, "volumeIndex");
        transfer.Transfer(pitch, "pitchIndex");
        transfer.Transfer(mute, "mute");
        transfer.Transfer(solo, "solo");
        transfer.Transfer(bypass, "bypassEffects");
        // Three 4-byte fields and three bools make 15 bytes, and the alignment rounds each group
        // up to 16. Without it the next group would start at an odd offset.
        transfer.Align();
    }
};

struct HandEffect
{
    int32_t type = -1;
    uint32_t group = 0, target = 0, wet = 0, prev = 0;
    bool bypass = false;
    std::vector<uint32_t> parameters;
    static const char* GetTypeString() { return "EffectConstant"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(type, "type");
        transfer.Transfer(group, "groupConstantIndex");
        transfer.Transfer(target, "sendTargetEffectIndex");
        transfer.Transfer(wet, "wetMixLevelIndex");
        transfer.Transfer(prev, "prevEffectIndex");
        transfer.Transfer(bypass, "bypass");
        // The single bool ends at byte 21 and is padded to 24, so the count of the parameter array
        // that follows starts on a 4-byte boundary.
        transfer.Align();
        transfer.Transfer(parameters, "parameterIndices");
    }
};

struct HandSnapshot
{
    uint32_t hash = 0;
    std::vector<float> values;
    // Parallel arrays: entry i of the types belongs to the value whose index stands at entry i of
    // the indices. Values without an entry have no transition type of their own here.
    std::vector<uint32_t> types, indices;
    static const char* GetTypeString() { return "SnapshotConstant"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(hash, "nameHash");
        transfer.Transfer(values, "values");
        transfer.Transfer(types, "transitionTypes");
        transfer.Transfer(indices, "transitionIndices");
    }
};

// Keeps the asset and its constant in one flat struct, so a test can fill any part directly. Only
// Transfer() gives them their nesting. The members start with the defaults of a fresh mixer, and
// their order in Transfer() is the stored order.
struct HandMixer
{
    core::string name;
    PPtr<AudioMixerGroup> output, master;
    std::vector<PPtr<AudioMixerSnapshot>> snapshots;
    PPtr<AudioMixerSnapshot> start;
    float threshold = -80.0f;
    bool enableSuspend = true;
    int32_t updateMode = 0;
    std::vector<HandGroup> groups;
    // One GUID per group, and likewise for the effects and the snapshots. A constant whose arrays
    // differ in length is refused, so tests that fill one must fill the other.
    std::vector<GUID> groupGUIDs;
    std::vector<HandEffect> effects;
    std::vector<GUID> effectGUIDs;
    uint32_t sideChains = 0;
    std::vector<HandSnapshot> snapshotConstants;
    std::vector<GUID> snapshotGUIDs;
    std::vector<char> groupNames, snapshotNames, pluginNames;
    std::vector<uint32_t> exposedNames, exposedIndices;

    static const char* GetTypeString() { return "AudioMixer"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(output, "m_OutputGroup");
        transfer.Transfer(master, "m_MasterGroup");
        transfer.Transfer(snapshots, "m_Snapshots");
        transfer.Transfer(start, "m_StartSnapshot");
        transfer.Transfer(threshold, "m_SuspendThreshold");
        transfer.Transfer(enableSuspend, "m_EnableSuspend");
        transfer.Align();
        transfer.Transfer(updateMode, "m_UpdateMode");
        transfer.Align();
        // The wrapper gives the constant a node and a type name of its own in the tree, while its
        // data stay in this object. It holds just a reference and is used up at once, so it can be
        // a local.
        Constant constant{*this};
        transfer.Transfer(constant, "m_MixerConstant");
    }
    struct Constant
    {
        HandMixer& m;
        static const char* GetTypeString() { return "AudioMixerConstant"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(m.groups, "groups");
            transfer.Transfer(m.groupGUIDs, "groupGUIDs");
            transfer.Transfer(m.effects, "effects");
            transfer.Transfer(m.effectGUIDs, "effectGUIDs");
            transfer.Transfer(m.sideChains, "numSideChainBuffers");
            transfer.Transfer(m.snapshotConstants, "snapshots");
            transfer.Transfer(m.snapshotGUIDs, "snapshotGUIDs");
            transfer.Transfer(m.groupNames, "groupNameBuffer");
            // A name buffer may have any number of bytes, so each one is padded before the count
            // of the next array. The arrays of 4-byte elements around them need no such step.
            transfer.Align();
            transfer.Transfer(m.snapshotNames, "snapshotNameBuffer");
            transfer.Align();
            transfer.Transfer(m.pluginNames, "pluginEffectNameBuffer");
            transfer.Align();
            transfer.Transfer(m.exposedNames, "exposedParameterNames");
            transfer.Transfer(m.exposedIndices, "exposedParameterIndices");
        }
    };
};

struct HandGroupAsset
{
    core::string name;
    PPtr<AudioMixer> mixer;
    GUID id;
    std::vector<PPtr<AudioMixerGroup>> children;
    static const char* GetTypeString() { return "AudioMixerGroup"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        // The name is followed by an alignment because its bytes may end anywhere, and the
        // reference after it has to start on a 4-byte boundary.
        transfer.Align();
        transfer.Transfer(mixer, "m_AudioMixer");
        transfer.Transfer(id, "m_GroupID");
        transfer.Transfer(children, "m_Children");
    }
};

// The group's form without children and with another name for the GUID field. The two can't share
// one struct, because the field names are part of the type tree.
struct HandSnapshotAsset
{
    core::string name;
    PPtr<AudioMixer> mixer;
    GUID id;
    static const char* GetTypeString() { return "AudioMixerSnapshot"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(mixer, "m_AudioMixer");
        transfer.Transfer(id, "m_SnapshotID");
    }
};

// Turns a hand-written form into the same text that DumpTypeTree() gives for the real asset, so a
// mismatch shows as a readable difference in the failed comparison.
template<class T>
std::string HandTree(T& value)
{
    TypeTree tree;
    GenerateTypeTree(value, "Base", tree);
    return DumpTypeTree(tree).c_str();
}

// Writes the hand form with the general writer and none of the asset's own code, which makes the
// result an independent reference for the asset's bytes.
template<class T>
std::vector<uint8_t> HandBytes(T& value)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(value, bytes);
    return serializetest::ToVector(bytes);
}

// [SECTION] Fixture
class AudioMixerAssetTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Also runs after a failed ASSERT, so objects are deleted even when a test stops halfway.
        for (Object* object : m_Objects)
            DeleteObjectInternal(object);
    }
    template<class T>
    T* Make()
    {
        T* object = CreateTestObject<T>();
        // Registered as soon as it exists, so tests must not delete an object from Make()
        // themselves, or TearDown() would delete it a second time.
        m_Objects.push_back(object);
        return object;
    }

    // Master, a child at -6 dB with a send, a receive and a plugin effect with two
    // parameters, two snapshots (one with transitions), an exposed parameter.
    static ConstantBuilder FullConstant()
    {
        // The master is there from the start as group 0, so the child becomes group 1. The effects
        // are numbered in the order of the calls: the send is 0 in the child, the plugin 1 and the
        // receive 2 in the master. The tests below address them by these numbers, so a change in
        // the order here changes what they break.
        ConstantBuilder b;
        b.Snapshot("Calm");
        b.Snapshot("Loud");
        const uint32_t child = b.Group("Child", 0, -6.0f);
        const uint32_t send = b.Effect(kEffectSend, child);
        b.PluginName("Echo Plugin");
        const uint32_t plugin = b.Effect(kEffectFirstPlugin, 0);
        b.EffectAt(plugin).parameterIndices = {b.Value(0.25f), b.Value(0.75f)};
        const uint32_t receive = b.Effect(kEffectReceive, 0);
        // The send is made before its receive, so its target can only be filled in once the
        // receive has an index.
        b.EffectAt(send).sendTargetEffectIndex = receive;
        b.EffectAt(send).wetMixLevelIndex = b.Value(-3.0f);
        // The two snapshots differ in this one value: the child's volume is -6 in the first and 0
        // in the second, and only the second has a transition type for it.
        b.SetValue(1, b.GroupAt(child).volumeIndex, 0.0f);
        b.SetTransition(1, b.GroupAt(child).volumeIndex, kTransitionSmoothstep);
        b.Expose("ChildVolume", b.GroupAt(child).volumeIndex);
        b.GroupAt(child).solo = true;
        // Returned by value, so each caller gets a copy of its own to change or break.
        return b;
    }

    std::vector<Object*> m_Objects;
};

TEST_F(AudioMixerAssetTest, NameHashIsTheCRC32OfTheBytes)
{
    // The known CRC-32 of these three bytes. The hash is stored in assets for snapshots and
    // exposed parameters, so any other variant of the function would make their names impossible
    // to find.
    EXPECT_EQ(MixerNameHash("abc"), 0x352441C2u);
    EXPECT_EQ(MixerNameHash(""), 0u);
    EXPECT_NE(MixerNameHash("ABC"), MixerNameHash("abc"));
    // Nothing is trimmed or folded before hashing: letter case and a trailing space both give
    // another name.
    EXPECT_NE(MixerNameHash("abc "), MixerNameHash("abc"));
}

TEST_F(AudioMixerAssetTest, TypeTreesMatchTheHandWrittenForms)
{
    HandMixer mixer;
    // Compares names, order, types and flags for objects that hold no data, so a difference is one
    // of layout and not of content.
    EXPECT_EQ(DumpTypeTree(serializetest::TreeOf(*Make<AudioMixer>())).c_str(), HandTree(mixer));
    HandGroupAsset group;
    EXPECT_EQ(DumpTypeTree(serializetest::TreeOf(*Make<AudioMixerGroup>())).c_str(), HandTree(group));
    HandSnapshotAsset snapshot;
    EXPECT_EQ(DumpTypeTree(serializetest::TreeOf(*Make<AudioMixerSnapshot>())).c_str(), HandTree(snapshot));
}

TEST_F(AudioMixerAssetTest, AConstantRoundTripsThroughEveryReader)
{
    AudioMixer* mixer = Make<AudioMixer>();
    // All three settings are moved away from their defaults, so a reader that skips one can't
    // pass.
    mixer->m_EnableSuspend = false;
    mixer->m_UpdateMode = AudioMixer::kUpdateModeUnscaledTime;
    mixer->m_SuspendThreshold = -60.0f;
    const ConstantBuilder built = FullConstant();
    ASSERT_TRUE(mixer->AdoptConstant(built.Build()));
    const std::vector<uint8_t> bytes = serializetest::WriteObject(*mixer);

    // Byte for byte the hand layout: arrays with their own counts, bools aligned to 4.
    HandMixer hand;
    hand.threshold = -60.0f;
    hand.enableSuspend = false;
    // The number that the unscaled time mode has in stored assets. It is written out here instead
    // of using the enum, so renumbering the enum fails the byte comparison.
    hand.updateMode = 1;
    const StoredMixerConstant& s = built.Build();
    // The braces fill the hand structs by position, so their members must keep the order parent,
    // volume, pitch, mute, solo, bypass. The effects and snapshots below depend on their own order
    // in the same way.
    for (const GroupConstant& g : s.groups)
        hand.groups.push_back({g.parentConstantIndex, g.volumeIndex, g.pitchIndex, g.mute, g.solo, g.bypassEffects});
    for (const StoredEffectConstant& e : s.effects)
        hand.effects.push_back({e.type, e.groupConstantIndex, e.sendTargetEffectIndex, e.wetMixLevelIndex, e.prevEffectIndex,
                                e.bypass, e.parameterIndices});
    for (const StoredSnapshotConstant& n : s.snapshots)
        hand.snapshotConstants.push_back({n.nameHash, n.values, n.transitionTypes, n.transitionIndices});
    hand.groupGUIDs = s.groupGUIDs;
    hand.effectGUIDs = s.effectGUIDs;
    hand.snapshotGUIDs = s.snapshotGUIDs;
    hand.sideChains = s.numSideChainBuffers;
    hand.groupNames = s.groupNameBuffer;
    hand.snapshotNames = s.snapshotNameBuffer;
    hand.pluginNames = s.pluginEffectNameBuffer;
    hand.exposedNames = s.exposedParameterNames;
    hand.exposedIndices = s.exposedParameterIndices;
    // The name, the asset references and the snapshot list were set on neither side, so they
    // compare as empty. Everything else comes from the built constant.
    EXPECT_EQ(bytes, HandBytes(hand));

    const TypeTree tree = serializetest::TreeOf(*mixer);
    // The native read, the read with swapped byte order and the one through the type tree must all
    // lead to the same object.
    for (int kind = 0; kind < 3; ++kind)
    {
        AudioMixer* read = Make<AudioMixer>();
        if (kind == 0)
            ASSERT_TRUE(serializetest::ReadObject(*read, bytes));
        else if (kind == 1)
            ASSERT_TRUE(serializetest::ReadObject(*read, managertest::SwappedBytesOf(*mixer), true));
        else
            serializetest::ConvertingRead(*read, tree, bytes);
        // The rewritten bytes cover the whole asset. The checks after it show that the constant is
        // usable in memory too, with its counts, names and nested arrays in place.
        EXPECT_EQ(serializetest::WriteObject(*read), bytes) << kind;
        EXPECT_FALSE(read->m_EnableSuspend) << kind;
        EXPECT_EQ(read->m_UpdateMode, 1) << kind;
        const AudioMixerConstant* c = read->GetConstant();
        ASSERT_NE(c, nullptr) << kind;
        EXPECT_EQ(c->groupCount, 2u);
        EXPECT_EQ(c->effectCount, 3u);
        EXPECT_EQ(c->snapshotCount, 2u);
        EXPECT_EQ(c->numSideChainBuffers, 2u);
        EXPECT_STREQ(c->GetGroupName(1), "Child");
        // There are two groups, so index 2 is one past the end and must give null and not read on
        // in the name buffer.
        EXPECT_EQ(c->GetGroupName(2), nullptr);
        EXPECT_STREQ(c->GetPluginEffectName(0), "Echo Plugin");
        EXPECT_EQ(c->groupGUIDs[1], ConstantBuilder::GroupGUID(1));
        ASSERT_EQ(c->effects[1].parameterCount, 2u);
        // Parameters are reached in two steps: the effect holds an index, and each snapshot holds
        // its own value at that index. Effect 1 is the plugin, and its second parameter was made
        // with 0.75.
        EXPECT_EQ(c->snapshots[1].values[c->effects[1].parameterIndices[1]], 0.75f);
        // The second snapshot has a single transition entry, the one for the child's volume, so it
        // is found at position 0.
        EXPECT_EQ(c->snapshots[1].transitionTypes[0], (uint32_t)kTransitionSmoothstep);
        EXPECT_EQ(c->exposedParameterNames[0], MixerNameHash("ChildVolume"));
        EXPECT_TRUE(c->groups[1].solo);
    }
}

TEST_F(AudioMixerAssetTest, AMixerWithoutConstantWritesAnEmptyOneAndSaysSo)
{
    AudioMixer* mixer = Make<AudioMixer>();
    mixer->SetName("Desk");
    std::vector<uint8_t> bytes;
    {
        serializetest::LogCapture log;
        // A write has no way to leave the constant out, so an empty one is made on the spot and
        // the message tells which mixer lacked its data.
        bytes = serializetest::WriteObject(*mixer);
        EXPECT_EQ(log.Count("Unable to generate valid runtime data for serialization of AudioMixer: Desk."), 1);
    }
    // The empty constant is kept: a second write says nothing.
    {
        serializetest::LogCapture log;
        // Equal bytes also show that keeping the empty constant does not alter what is stored.
        EXPECT_EQ(serializetest::WriteObject(*mixer), bytes);
        EXPECT_TRUE(log.entries.empty());
    }
    AudioMixer* read = Make<AudioMixer>();
    ASSERT_TRUE(serializetest::ReadObject(*read, bytes));
    const AudioMixerConstant* c = read->GetConstant();
    // An empty constant is valid and is kept after reading, unlike a broken one, which leaves
    // GetConstant() at null.
    ASSERT_NE(c, nullptr);
    // The counts are unsigned, so a sum of zero stands for eight zero checks.
    EXPECT_EQ(c->groupCount + c->effectCount + c->snapshotCount + c->numSideChainBuffers + c->groupNameByteCount +
                  c->snapshotNameByteCount + c->pluginEffectNameByteCount + c->exposedParameterCount,
              0u);
    // Arrays of length zero must hold null and not point at whatever follows them in memory.
    EXPECT_TRUE(c->groups.IsNull() && c->groupGUIDs.IsNull() && c->effects.IsNull() && c->effectGUIDs.IsNull() &&
                c->snapshots.IsNull() && c->snapshotGUIDs.IsNull() && c->groupNameBuffer.IsNull() &&
                c->snapshotNameBuffer.IsNull() && c->pluginEffectNameBuffer.IsNull() &&
                c->exposedParameterNames.IsNull() && c->exposedParameterIndices.IsNull());
}

TEST_F(AudioMixerAssetTest, AMissingStartSnapshotBecomesTheFirstListed)
{
    AudioMixer* mixer = Make<AudioMixer>();
    AudioMixerSnapshot* first = Make<AudioMixerSnapshot>();
    AudioMixerSnapshot* second = Make<AudioMixerSnapshot>();
    mixer->m_Snapshots = {first, second};
    mixer->CheckConsistency();
    // The unset start snapshot takes the first of the list. The two later checks cover the other
    // ways: a start that is set stays even though it is not the first, and with an empty list
    // there is nothing to choose, so it stays unset.
    EXPECT_EQ(mixer->m_StartSnapshot.GetInstanceID(), first->GetInstanceID());
    mixer->m_StartSnapshot = second;
    mixer->CheckConsistency();
    EXPECT_EQ(mixer->m_StartSnapshot.GetInstanceID(), second->GetInstanceID());
    mixer->m_Snapshots.clear();
    mixer->m_StartSnapshot = PPtr<AudioMixerSnapshot>();
    mixer->CheckConsistency();
    EXPECT_EQ(mixer->m_StartSnapshot.GetInstanceID(), kInstanceIDNone);
}

TEST_F(AudioMixerAssetTest, ResetRestoresTheSuspendDefaults)
{
    AudioMixer* mixer = Make<AudioMixer>();
    mixer->m_SuspendThreshold = -20.0f;
    mixer->m_EnableSuspend = false;
    // Both suspend settings were changed above, so their return can only be the work of Reset().
    // The values are those that the hand-written form uses as defaults.
    mixer->Reset();
    EXPECT_EQ(mixer->m_SuspendThreshold, -80.0f);
    EXPECT_TRUE(mixer->m_EnableSuspend);
}

TEST_F(AudioMixerAssetTest, ConstantsThatBreakTheirRulesAreRefused)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, since none of the lambdas captures anything. Each
        // gets a fresh copy of the full constant and breaks a single rule in it.
        void (*breakIt)(ConstantBuilder&);
    };
    const Case cases[] = {
        {"parent beyond the groups", [](ConstantBuilder& b) { b.GroupAt(1).parentConstantIndex = 2; }},
        {"a second root", [](ConstantBuilder& b) { b.GroupAt(1).parentConstantIndex = -1; }},
        {"the master with a parent", [](ConstantBuilder& b) { b.GroupAt(0).parentConstantIndex = 1; }},
        {"parents in a cycle",
         [](ConstantBuilder& b) {
             // The new group has index 2 and the child as its parent, then the child gets group 2
             // as its own. Both indices are in range and the master is still the only root, so
             // only following the parents (1, 2, 1 and so on) reveals the loop. Mixing code that
             // walks up to the root would never end on it.
             const uint32_t other = b.Group("Other", 1);
             b.GroupAt(1).parentConstantIndex = (int32_t)other;
         }},
        {"volume beyond the values", [](ConstantBuilder& b) { b.GroupAt(1).volumeIndex = 1000; }},
        {"parameter beyond the values", [](ConstantBuilder& b) { b.EffectAt(1).parameterIndices.push_back(1000); }},
        {"wet level beyond the values", [](ConstantBuilder& b) { b.EffectAt(0).wetMixLevelIndex = 1000; }},
        {"exposed beyond the values", [](ConstantBuilder& b) { b.Expose("Far", 1000); }},
        {"transition beyond the values", [](ConstantBuilder& b) { b.SetTransition(0, 1000, kTransitionSquare); }},
        {"unknown transition", [](ConstantBuilder& b) { b.SetTransition(0, 0, kTransitionTypeCount); }},
        {"snapshots of different lengths", [](ConstantBuilder& b) { b.Stored().snapshots[1].values.pop_back(); }},
        {"effect in no group", [](ConstantBuilder& b) { b.EffectAt(0).groupConstantIndex = 7; }},
        {"unknown effect type", [](ConstantBuilder& b) { b.EffectAt(0).type = 0; }},
        {"a chain feeding itself",
         [](ConstantBuilder& b) {
             // The added effect has index 3 and is named as the predecessor of effect 1. The index
             // is valid and in the same group, so it takes a walk along the chain to find the
             // loop. The case after it is the shortest loop, an effect that names itself.
             const uint32_t again = b.Effect(kEffectMixerUnit, 0);
             b.EffectAt(1).prevEffectIndex = again;
         }},
        {"an effect its own predecessor", [](ConstantBuilder& b) { b.EffectAt(1).prevEffectIndex = 1; }},
        {"previous effect of another group", [](ConstantBuilder& b) { b.EffectAt(1).prevEffectIndex = 0; }},
        {"send to an effect without buffer", [](ConstantBuilder& b) { b.EffectAt(0).sendTargetEffectIndex = 0; }},
        {"send beyond the effects", [](ConstantBuilder& b) { b.EffectAt(0).sendTargetEffectIndex = 9; }},
        {"too few side-chain buffers", [](ConstantBuilder& b) { b.Stored().numSideChainBuffers = 0; }},
        {"plugin without a name", [](ConstantBuilder& b) { b.EffectAt(1).type = kEffectFirstPlugin + 1; }},
        {"group without a name", [](ConstantBuilder& b) { b.Stored().groupNameBuffer.pop_back(); }},
        {"GUIDs short of the groups", [](ConstantBuilder& b) { b.Stored().groupGUIDs.pop_back(); }},
        {"GUIDs short of the effects", [](ConstantBuilder& b) { b.Stored().effectGUIDs.pop_back(); }},
        {"GUIDs short of the snapshots", [](ConstantBuilder& b) { b.Stored().snapshotGUIDs.pop_back(); }},
        {"exposed arrays apart", [](ConstantBuilder& b) { b.Stored().exposedParameterIndices.push_back(0); }},
        {"transition arrays apart", [](ConstantBuilder& b) { b.Stored().snapshots[1].transitionTypes.push_back(0); }},
        {"groups without snapshots",
         [](ConstantBuilder& b) {
             // Both arrays are cleared together. Otherwise the differing lengths would be
             // reported, and the rule meant here, that groups need a snapshot to hold their
             // values, would go untested.
             b.Stored().snapshots.clear();
             b.Stored().snapshotGUIDs.clear();
         }},
    };
    {
        // The unbroken constant has to be accepted first. Without this check, all the refusals
        // below could come from a fault in FullConstant() itself.
        AudioMixer* mixer = Make<AudioMixer>();
        ASSERT_TRUE(mixer->AdoptConstant(FullConstant().Build()));
    }
    for (const Case& c : cases)
    {
        ConstantBuilder b = FullConstant();
        c.breakIt(b);
        AudioMixer* mixer = Make<AudioMixer>();
        mixer->SetName("Broken");
        serializetest::LogCapture log;
        EXPECT_FALSE(mixer->AdoptConstant(b.Build())) << c.what;
        // A refused constant is dropped as a whole: nothing half built stays behind. The log has
        // one line per refusal, so checking stops at the first broken rule.
        EXPECT_EQ(mixer->GetConstant(), nullptr) << c.what;
        EXPECT_EQ(log.CountStartingWith("AudioMixer Broken has invalid runtime data ("), 1) << c.what;
    }
}

TEST_F(AudioMixerAssetTest, ABrokenConstantReadFromAnAssetIsDropped)
{
    ConstantBuilder b = FullConstant();
    // With two groups the valid parents are 0 and 1, so 5 points past the end.
    b.GroupAt(1).parentConstantIndex = 5;
    HandMixer hand;
    hand.name = "Downloaded";
    for (const GroupConstant& g : b.Build().groups)
        hand.groups.push_back({g.parentConstantIndex, g.volumeIndex, g.pitchIndex, g.mute, g.solo, g.bypassEffects});
    hand.groupGUIDs = b.Build().groupGUIDs;
    // One snapshot with four values, a volume and a pitch for each of the two groups. The single
    // GUID below matches its count, so the parent index is what gets reported.
    hand.snapshotConstants.push_back({0, {0.0f, 1.0f, 0.0f, 1.0f}, {}, {}});
    hand.snapshotGUIDs.resize(1);
    hand.groupNames = b.Build().groupNameBuffer;
    AudioMixer* mixer = Make<AudioMixer>();
    serializetest::LogCapture log;
    // The read itself succeeds: a broken constant costs the mixer its constant, not the rest of
    // the asset. The bytes come from the hand form and reach the check through loading, not
    // through AdoptConstant().
    ASSERT_TRUE(serializetest::ReadObject(*mixer, HandBytes(hand)));
    EXPECT_EQ(mixer->GetConstant(), nullptr);
    EXPECT_EQ(log.Count("AudioMixer Downloaded has invalid runtime data (group 1 has parent index 5); it is ignored."), 1);
}

TEST_F(AudioMixerAssetTest, GroupsAndSnapshotsMadeAtRunTimeTakeFreshGUIDs)
{
    AudioMixerGroup* loaded = Make<AudioMixerGroup>();
    loaded->m_GroupID = ConstantBuilder::GroupGUID(1);
    // Awake mode 0 stands for an asset that was loaded. Its GUID must stay, because the mixer's
    // constant finds the group by it.
    loaded->AwakeAfterLoad(0);
    EXPECT_EQ(loaded->m_GroupID, ConstantBuilder::GroupGUID(1));
    AudioMixerGroup* made = Make<AudioMixerGroup>();
    AudioMixerGroup* madeToo = Make<AudioMixerGroup>();
    // Only this mode hands out a GUID, and each object needs a different one, or two groups made
    // at run time could not be told apart.
    made->AwakeAfterLoad(AudioMixerGroup::kRuntimeCreatedAwakeMode);
    madeToo->AwakeAfterLoad(AudioMixerGroup::kRuntimeCreatedAwakeMode);
    EXPECT_NE(made->m_GroupID, GUID());
    EXPECT_NE(made->m_GroupID, madeToo->m_GroupID);
    AudioMixerSnapshot* snapshot = Make<AudioMixerSnapshot>();
    // Snapshots answer to the same awake mode, although the constant is declared in the group
    // class.
    snapshot->AwakeAfterLoad(AudioMixerGroup::kRuntimeCreatedAwakeMode);
    EXPECT_NE(snapshot->m_SnapshotID, GUID());
}
}  // namespace audiomixerassettests
}  // namespace audiotest

namespace audiotest
{
namespace audiomixerlookuptests
{
using namespace audiomixer;
using mixertest::ConstantBuilder;

class AudioMixerLookupTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectInternal(object);
    }
    // The mixer owns the constant and lives until TearDown(), so the references that the tests
    // take from GetConstant() stay valid for the whole test. EXPECT_TRUE is used since a function
    // that returns a value can't contain an ASSERT.
    AudioMixer* MixerWith(const StoredMixerConstant& stored)
    {
        AudioMixer* mixer = CreateTestObject<AudioMixer>();
        m_Objects.push_back(mixer);
        EXPECT_TRUE(mixer->AdoptConstant(stored));
        return mixer;
    }
    std::vector<Object*> m_Objects;
};

TEST_F(AudioMixerLookupTest, GroupsAreFoundByGUIDTheLowerIndexFirst)
{
    ConstantBuilder b;
    b.Snapshot("Snapshot");
    b.Group("A", 0);
    b.Group("B", 0);
    b.Group("C", 0);
    // The master is 0, so A, B and C are 1, 2 and 3. C now has A's GUID, and the search must
    // answer 1 and not 3.
    b.Stored().groupGUIDs[3] = b.Stored().groupGUIDs[1];
    const AudioMixerConstant& c = *MixerWith(b.Build())->GetConstant();
    EXPECT_EQ(c.FindGroupIndex(ConstantBuilder::GroupGUID(1)), 1);
    EXPECT_EQ(c.FindGroupIndex(ConstantBuilder::GroupGUID(2)), 2);
    EXPECT_EQ(c.FindGroupIndex(ConstantBuilder::GroupGUID(0)), 0);
    // One word off is another GUID.
    GUID near = ConstantBuilder::GroupGUID(2);
    // Only the last word changes. A search that compared fewer words would still answer 2 here.
    near.data[3] = 4;
    EXPECT_EQ(c.FindGroupIndex(near), -1);

    // A group made at run time has a GUID of its own.
    AudioMixerGroup* made = CreateTestObject<AudioMixerGroup>();
    m_Objects.push_back(made);
    made->AwakeAfterLoad(AudioMixerGroup::kRuntimeCreatedAwakeMode);
    // A group that was never part of the constant gives -1, so callers have to check the result
    // before using it as an index.
    EXPECT_EQ(c.FindGroupIndex(made->m_GroupID), -1);
}

TEST_F(AudioMixerLookupTest, SnapshotsAreFoundByTheHashOfTheirWholeName)
{
    ConstantBuilder b;
    b.Snapshot("Day");
    b.Snapshot("Night");
    b.Snapshot("Day");
    const AudioMixerConstant& c = *MixerWith(b.Build())->GetConstant();
    EXPECT_EQ(c.FindSnapshotIndex("Night"), 1);
    // "Day" is there at 0 and at 2, and as with the groups the lower index wins.
    EXPECT_EQ(c.FindSnapshotIndex("Day"), 0);
    // Renamed after the constant was built: not found.
    AudioMixerSnapshot* snapshot = CreateTestObject<AudioMixerSnapshot>();
    m_Objects.push_back(snapshot);
    snapshot->SetName("Night");
    // The constant keeps the hash of the name it was built with. Renaming the snapshot object does
    // not touch it, so the new name finds nothing.
    snapshot->SetName("Night 2");
    EXPECT_EQ(c.FindSnapshotIndex(snapshot->GetName()), -1);
    EXPECT_EQ(c.FindSnapshotIndex("night"), -1);
    // Hashes of whole names are compared, so a prefix or another letter case is simply a different
    // name.
    EXPECT_EQ(c.FindSnapshotIndex("Nigh"), -1);
}
}  // namespace audiomixerlookuptests
}  // namespace audiotest

namespace audiotest
{
namespace audiomixermanagertests
{
// Copies the list front to back into a vector, so the tests can compare the order as well as the
// members. The walk ends at the null that follows the last node, and an empty list gives an empty
// vector.
std::vector<AudioMixer*> ListedMixers(const AudioManager& manager)
{
    std::vector<AudioMixer*> mixers;
    const List<ListNode<AudioMixer>>& list = manager.GetMixers();
    for (const ListNode<AudioMixer>* node = list.front(); node != nullptr; node = list.next(*node))
        mixers.push_back(node->GetData());
    return mixers;
}

TEST_F(AudioManagerTest, LoadedMixersJoinTheFrontOfTheManagersListAndLeaveItWhenDestroyed)
{
    AudioMixer* first = CreateTestObject<AudioMixer>();
    AudioMixer* second = CreateTestObject<AudioMixer>();
    first->AwakeAfterLoad(0);
    second->AwakeAfterLoad(0);
    EXPECT_EQ(ListedMixers(*m_Manager), (std::vector<AudioMixer*>{second, first}));
    // Waking a listed mixer again moves it to the front. The result has two entries and not three,
    // so its node is taken out before it is put back in.
    first->AwakeAfterLoad(0);
    EXPECT_EQ(ListedMixers(*m_Manager), (std::vector<AudioMixer*>{first, second}));
    mixertest::ConstantBuilder b;
    b.Snapshot("Snapshot");
    ASSERT_TRUE(first->AdoptConstant(b.Build()));
    // Cleanup both frees the constant and leaves the manager's list, so the manager no longer
    // reaches the mixer in the time before it is deleted.
    first->CleanupBeforeDestroy();
    EXPECT_EQ(first->GetConstant(), nullptr);
    EXPECT_EQ(ListedMixers(*m_Manager), (std::vector<AudioMixer*>{second}));
    DeleteObjectInternal(first);
    // This mixer is deleted without a cleanup call by the test, and the list must still end up
    // empty, or the manager would keep a node of a deleted object.
    DeleteObjectInternal(second);
    EXPECT_TRUE(ListedMixers(*m_Manager).empty());
}
}  // namespace audiomixermanagertests
}  // namespace audiotest
