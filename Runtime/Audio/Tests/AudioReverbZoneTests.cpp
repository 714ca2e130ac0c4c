// The audio reverb zone: serialized form, clamps, presets and user properties, and its kit
// reverb over enabling, disabling, a restart and destruction.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace audiotest
{
namespace audioreverbzonetests
{
// Makes reverb zone components on new game objects, changes their fields and checks both the
// clamped fields and the calls that reach the sound kit. The fixture opens the sound system before
// any test body runs, so a zone made by MakeZone has a kit reverb at once. The kit calls are
// recorded, and a test starts a new recording before each step whose calls it counts. The last
// test uses the base fixture instead and never opens the sound system.
class AudioReverbZoneTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        Open();
        // The recording starts after Open, so the calls made by the set-up are not mixed with
        // those of a zone.
        kitfake::Reset();
        kitfake::StartRecording();
    }
    void TearDown() override
    {
        // Objects go in reverse order of creation, before the base fixture takes the manager down.
        // They are kept by ID, so one that is already destroyed is looked up as null and skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(object);
        m_Objects.clear();
        AudioManagerTest::TearDown();
    }
    AudioReverbZone* MakeZone(Vector3f position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        GameObject* go = CreateGameObjectWithComponents("zone", "Transform", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        // The position is set before the component is added, because adding it already creates the
        // reverb. Only the game object's ID is stored; the zone is its component.
        go->QueryTransform()->SetPosition(position);
        return static_cast<AudioReverbZone*>(AddComponent(*go, ::TypeOf<AudioReverbZone>()));
    }
    // Environment, Room and RoomHF of the last properties sent.
    static std::vector<double> LastProperties()
    {
        // With no such call recorded the result is an empty vector, so a comparison fails plainly
        // instead of calling back() on an empty list.
        const std::vector<KitCall> calls = kitfake::CallsNamed("Reverb::setProperties");
        return calls.empty() ? std::vector<double>() : calls.back().args;
    }

    std::vector<InstanceID> m_Objects;
};

TEST_F(AudioReverbZoneTest, TheSerializedFormEndsWithTheLowFrequencyFields)
{
    AudioReverbZone* zone = MakeZone();
    ASSERT_NE(zone, nullptr);
    const std::string tree = DumpTypeTree(serializetest::TreeOf(*zone)).c_str();
    const size_t own = tree.find("  float m_MinDistance");
    ASSERT_NE(own, std::string::npos) << tree;
    // The comparison runs from m_MinDistance to the end of the tree, so a field added, moved or
    // dropped anywhere after it fails here. The fields before it, which come from the base types,
    // are left out.
    EXPECT_EQ(tree.substr(own),
              "  float m_MinDistance size=4 flags=0x4\n"
              "  float m_MaxDistance size=4 flags=0x4\n"
              "  int m_ReverbPreset size=4 flags=0x4\n"
              "  int m_Room size=4 flags=0x4\n"
              "  int m_RoomHF size=4 flags=0x4\n"
              "  float m_DecayTime size=4 flags=0x4\n"
              "  float m_DecayHFRatio size=4 flags=0x4\n"
              "  int m_Reflections size=4 flags=0x4\n"
              "  float m_ReflectionsDelay size=4 flags=0x4\n"
              "  int m_Reverb size=4 flags=0x4\n"
              "  float m_ReverbDelay size=4 flags=0x4\n"
              "  float m_HFReference size=4 flags=0x4\n"
              "  float m_Diffusion size=4 flags=0x4\n"
              "  float m_Density size=4 flags=0x4\n"
              "  float m_LFReference size=4 flags=0x4\n"
              "  int m_RoomLF size=4 flags=0x4\n");
}

TEST_F(AudioReverbZoneTest, DefaultsArePresetOneAndTheCheckClampsRadiiAndProperties)
{
    AudioReverbZone* zone = MakeZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->m_ReverbPreset, 1);
    EXPECT_EQ(zone->m_MinDistance, 10.0f);
    EXPECT_EQ(zone->m_MaxDistance, 15.0f);
    EXPECT_EQ(zone->m_Room, -1000);
    EXPECT_EQ(zone->m_Reflections, -2602);
    EXPECT_FLOAT_EQ(zone->m_DecayTime, 1.49f);

    // Each value lies outside its range. A maximum of 5 below a minimum of 20 is raised to 20, a
    // room of 300 drops to 0, an HF reference of 10 rises to 1000 and a delay of 1.0 drops to 0.3.
    zone->m_MinDistance = 20.0f;
    zone->m_MaxDistance = 5.0f;
    zone->m_Room = 300;
    zone->m_HFReference = 10.0f;
    zone->m_ReflectionsDelay = 1.0f;
    zone->CheckConsistency();
    EXPECT_EQ(zone->m_MinDistance, 20.0f);
    EXPECT_EQ(zone->m_MaxDistance, 20.0f);
    EXPECT_EQ(zone->m_Room, 0);
    EXPECT_EQ(zone->m_HFReference, 1000.0f);
    EXPECT_FLOAT_EQ(zone->m_ReflectionsDelay, 0.3f);
    zone->m_MinDistance = -3.0f;
    zone->CheckConsistency();
    EXPECT_EQ(zone->m_MinDistance, 0.0f);

    // Reset has to undo the earlier edits too: the maximum returns from 20 to 15 and the room from
    // 0 to -1000.
    zone->m_ReverbPreset = 9;
    zone->Reset();
    EXPECT_EQ(zone->m_ReverbPreset, 1);
    EXPECT_EQ(zone->m_MaxDistance, 15.0f);
    EXPECT_EQ(zone->m_Room, -1000);
}

TEST_F(AudioReverbZoneTest, PresetsSendTheirRowAndOtherNumbersTheZonesFields)
{
    AudioReverbZone* zone = MakeZone();
    ASSERT_NE(zone, nullptr);
    ASSERT_NE(zone->GetFMODReverb(), nullptr);
    const struct
    {
        int32_t preset;
        std::vector<double> sent;  // Environment, Room, RoomHF
    } cases[] = {
        {0, {-1, -10000, -10000}},
        {1, {0, -1000, -100}},
        {27, {-1, -500, -100}},
        {-2, {-1, -500, -100}},
    };
    // Presets 0 and 1 send their own rows, so the -500 and -100 written below don't show up. 27
    // and -2 have no row, one above the table and one below it, and send the zone's fields with
    // environment -1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.preset);
        zone->m_ReverbPreset = c.preset;
        zone->m_Room = -500;
        zone->m_RoomHF = -100;
        zone->UpdateReverb();
        EXPECT_EQ(LastProperties(), c.sent);
    }
    // The zone has no serialized field for the flags, so user properties take them from row 0 of
    // the preset table.
    const soundkit::ReverbProperties user = zone->GetReverbProperties(27);
    EXPECT_EQ(user.Flags, soundkit::kReverbPresets[0].Flags);
    EXPECT_EQ(user.Room, -500);

    // A preset overwrites edited fields at the next load.
    zone->m_ReverbPreset = 1;
    zone->m_Room = -4000;
    // Loading copies row 1 back into the fields, replacing -4000 by -1000, and also sends it to
    // the kit.
    zone->AwakeAfterLoad(0);
    EXPECT_EQ(zone->m_Room, -1000);
    EXPECT_EQ(LastProperties(), (std::vector<double>{0, -1000, -100}));
}

TEST_F(AudioReverbZoneTest, DisablingKeepsTheReverbInactiveAndEnablingReusesIt)
{
    kitfake::StartRecording();
    AudioReverbZone* zone = MakeZone(Vector3f(1.0f, 2.0f, 3.0f));
    ASSERT_NE(zone, nullptr);
    soundkit::Reverb* reverb = zone->GetFMODReverb();
    ASSERT_NE(reverb, nullptr);
    EXPECT_EQ(kitfake::CallsNamed("createReverb").size(), 1u);
    ASSERT_FALSE(kitfake::CallsNamed("Reverb::set3DAttributes").empty());
    // The recorded arguments are the default radii, 10 and 15; the position is not among them.
    EXPECT_EQ(kitfake::CallsNamed("Reverb::set3DAttributes").back().args, (std::vector<double>{10.0, 15.0}));

    kitfake::StartRecording();
    zone->SetEnabled(false);
    EXPECT_EQ(zone->GetFMODReverb(), reverb);
    // Disabling makes one call, setActive with 0, and no release. The same pointer must come back
    // when the zone is enabled again.
    ASSERT_EQ(kitfake::CallsNamed("Reverb::setActive").size(), 1u);
    EXPECT_EQ(kitfake::CallsNamed("Reverb::setActive")[0].args, std::vector<double>{0.0});
    EXPECT_TRUE(kitfake::CallsNamed("Reverb::release").empty());

    kitfake::StartRecording();
    zone->SetEnabled(true);
    EXPECT_EQ(zone->GetFMODReverb(), reverb);
    EXPECT_TRUE(kitfake::CallsNamed("createReverb").empty());
    ASSERT_EQ(kitfake::CallsNamed("Reverb::setActive").size(), 1u);
    EXPECT_EQ(kitfake::CallsNamed("Reverb::setActive")[0].args, std::vector<double>{1.0});

    // The manager's frame moves the reverb with its game object.
    kitfake::StartRecording();
    zone->m_MinDistance = 2.0f;
    m_Manager->Update();
    EXPECT_EQ(kitfake::CallsNamed("Reverb::set3DAttributes").size(), 1u);

    // Releasing for a shutdown, then the restart's activation, makes a new one.
    zone->ReleaseReverb();
    EXPECT_EQ(zone->GetFMODReverb(), nullptr);
    zone->ActivateReverb();
    EXPECT_NE(zone->GetFMODReverb(), nullptr);

    kitfake::StartRecording();
    // Only the component is destroyed here; its game object stays for TearDown. The one release
    // belongs to the reverb that ActivateReverb made.
    DestroyObjectImmediate(zone);
    EXPECT_EQ(kitfake::CallsNamed("Reverb::release").size(), 1u);
}

// The manager not woken: no reverb.
TEST_F(AudioManagerTest, WithoutASoundSystemAZoneMakesNoReverb)
{
    // Open is not called in this test, so each of the three calls below runs without a sound
    // system. The zone isn't in a fixture list and is deleted by hand.
    AudioReverbZone* zone = CreateTestObject<AudioReverbZone>();
    zone->ActivateReverb();
    zone->Update();
    zone->UpdateReverb();
    EXPECT_EQ(zone->GetFMODReverb(), nullptr);
    DeleteObjectInternal(zone);
}
}  // namespace audioreverbzonetests
}  // namespace audiotest
