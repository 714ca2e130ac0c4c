// LOD groups: level distances and selection per camera, cross-fades over distance bands
// and over time, the fade a render node gets, camera states, the records' limits, the
// groups' claims on renderers and their scene nodes, and the serialized forms.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"

namespace lod_group_tests
{

using namespace renderertest;

namespace
{
    // Half of the 60 degree field of view. At distance z the view is 2 * z * tan 30 high, which
    // turns a camera distance into the distance the levels are compared with.
    const float kTan30 = 0.57735027f;

    // A perspective camera at (0, 0, z) looking at groups at the origin; 60 degrees.
    LODParameters CameraAt(float z)
    {
        // The orthographic size is filled in too, but counts only once a test sets isOrthographic.
        LODParameters parameters;
        parameters.isOrthographic = false;
        parameters.cameraPosition = Vector3f(0, 0, z);
        parameters.fieldOfView = 60.0f;
        parameters.orthoSize = 5.0f;
        return parameters;
    }

    // A group of levels 0.6, 0.3, 0.1 and size 1 without a game object, in a manager of its own.
    class LODManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The group has no game object, so nothing registers it by itself; each test adds it
            // to m_Manager when its settings are ready.
            m_Group = CreateTestObject<LODGroup>();
            m_Group->ResetToContext();
        }
        void TearDown() override { DeleteObjectInternal(m_Group); }

        // With world size 1 a level ends at distance 1 / height: 1.667, 3.333 and 10 for the three
        // levels. The record is filled here, so fade mode, widths and levels have to be set before
        // the call.
        uint32_t Add() { return m_Manager.AddLODGroup(*m_Group, Vector3f(0, 0, 0), 1.0f); }
        void Refresh(uint32_t index) { m_Manager.UpdateLODGroup(index, *m_Group, Vector3f(0, 0, 0), 1.0f); }

        // One computation 10 ms after the previous one.
        LODGroupManager::Results Compute(float z, float deltaTime = 0.0f)
        {
            // A camera's results are reused within a millisecond. The 10 ms step makes each call
            // compute afresh, and deltaTime stays independent of it.
            m_Now += 0.01;
            return m_Manager.ComputeLODs(CameraAt(z), m_Camera, deltaTime, m_Now);
        }

        LODGroupManager m_Manager;
        LODGroup* m_Group = nullptr;
        const Camera* m_Camera = reinterpret_cast<const Camera*>(this);  // a key only
        double m_Now = 100.0;
    };
}

// [SECTION] Distances and level selection
TEST_F(LODManagerTest, DistancesSelectOneLevelOrNone)
{
    const uint32_t index = Add();
    // The first group gets index 1 because record 0 is a placeholder, which leaves index 0 free to
    // mean "no record".
    ASSERT_EQ(index, 1u);
    const LODGroupRecord& record = m_Manager.GetRecord(1);
    EXPECT_EQ(record.levelCount, 3);
    EXPECT_FLOAT_EQ(record.distances[0], 1.0f / 0.6f);
    EXPECT_FLOAT_EQ(record.distances[2], 10.0f);
    // The whole group disappears where its last level ends, at 1 / 0.1.
    EXPECT_FLOAT_EQ(record.cullDistance, 10.0f);

    struct Case { float z; uint8_t mask; };
    // k = 2 tan 30 = 1.1547: 1.155 < 1.667, 2.309 in level 1, 10.39 beyond 10.
    const Case cases[] = {{1.0f, 0b001}, {2.0f, 0b010}, {8.0f, 0b100}, {9.0f, 0}};
    // The case z = 8 gives 9.238, which is past 3.333 but still short of 10, so level 2 shows.
    for (const Case& c : cases)
    {
        const LODGroupManager::Results results = Compute(c.z);
        // The results have one entry per record, the placeholder included.
        ASSERT_EQ(results.count, 2);
        EXPECT_EQ(results.masks[0], 0) << "the placeholder";
        EXPECT_EQ(results.masks[1], c.mask) << c.z;
        EXPECT_EQ(results.fades[1], 0.0f) << c.z;
    }
    EXPECT_NEAR(2.0f * kTan30, 1.1547f, 1e-4f);
}

TEST_F(LODManagerTest, BiasOrthographicAndMaximumLevelChangeTheWalk)
{
    Add();
    // The walk starts at level 1. At z = 0.1 the distance is 0.115, well inside level 0, yet level
    // 1 is chosen.
    m_Manager.SetMaximumLODLevel(1);
    EXPECT_EQ(Compute(0.1f).masks[1], 0b010) << "level 0 never shows";
    EXPECT_EQ(Compute(1.0f).masks[1], 0b010);
    // Levels 0 to 2 exist, so a start at 3 leaves none to choose and the group shows nothing,
    // however near the camera is.
    m_Manager.SetMaximumLODLevel(3);
    EXPECT_EQ(Compute(0.1f).masks[1], 0) << "beyond the last level";
    // Back to 0, and the bias back to 1 further down, so that each check sees one setting at a
    // time.
    m_Manager.SetMaximumLODLevel(0);

    // The bias divides the distance: 2.309 / 2 = 1.155 falls below 1.667 and selects level 0,
    // where the same camera got level 1 without it.
    m_Manager.SetLODBias(2.0f);
    EXPECT_EQ(Compute(2.0f).masks[1], 0b001) << "a higher bias keeps finer levels longer";
    m_Manager.SetLODBias(1.0f);

    // In perspective z = 50 would be far beyond the last level. The orthographic distance is 2 * 1
    // = 2, between 1.667 and 3.333, so level 1 shows.
    LODParameters ortho = CameraAt(50.0f);
    ortho.isOrthographic = true;
    ortho.orthoSize = 1.0f;  // d = 2 wherever the camera is
    // This call does not go through Compute, so the clock has to be moved by hand; otherwise the
    // camera would get its previous results back.
    m_Now += 0.01;
    EXPECT_EQ(m_Manager.ComputeLODs(ortho, m_Camera, 0.0f, m_Now).masks[1], 0b010);
}

TEST_F(LODManagerTest, ACrossFadeBandShowsBothLevels)
{
    m_Group->SetFadeMode(LODGroup::kFadeModeCrossFade);
    // Half the span between height 0.6 and full height 1: the band starts at height 0.8, which is
    // distance 1.25, and ends where the level does, at 1.667.
    m_Group->GetLODs()[0].fadeTransitionWidth = 0.5f;
    Add();
    const LODGroupRecord& record = m_Manager.GetRecord(1);
    EXPECT_NEAR(record.fades[0], 1.0f / 0.6f - 1.25f, 1e-5f);
    EXPECT_NEAR(record.fades[0], 0.4167f, 1e-4f);
    EXPECT_EQ(record.fades[1], 0.0f) << "no width, no band";

    // Dividing by the camera factor makes the level distance exactly 1.5. The fade is what remains
    // of the band, (1.667 - 1.5) / 0.4167 = 0.4, so it falls towards 0 as level 1 takes over.
    const LODGroupManager::Results inside = Compute(1.5f / (2.0f * kTan30));
    EXPECT_EQ(inside.masks[1], 0b011);
    EXPECT_NEAR(inside.fades[1], 0.4f, 1e-4f);
    const LODGroupManager::Results before = Compute(1.0f / (2.0f * kTan30));
    EXPECT_EQ(before.masks[1], 0b001) << "before the band: level 0 alone";
}

TEST_F(LODManagerTest, BandFadingRunsWithinEachLevelButTheLast)
{
    m_Group->SetFadeMode(LODGroup::kFadeModeBand);
    Add();
    // In this mode the fade slots hold marker bit patterns instead of widths. They are compared as
    // integers, and memcpy reads them without breaking the aliasing rules.
    uint32_t bits[3];
    memcpy(bits, m_Manager.GetRecord(1).fades, sizeof(bits));
    EXPECT_EQ(bits[0], kLODFadeBand);
    EXPECT_EQ(bits[1], kLODFadeBand);
    EXPECT_EQ(bits[2], 0u) << "the last level has no width";
    // Level 1 runs from 1.667 to 3.333: d = 2.5 is half way.
    const LODGroupManager::Results results = Compute(2.5f / (2.0f * kTan30));
    // Only one level shows although the fade is not 0. This combination is how a fade within a
    // level differs from a cross-fade, where two bits are set.
    EXPECT_EQ(results.masks[1], 0b010);
    EXPECT_NEAR(results.fades[1], 0.5f, 1e-4f);
}

TEST_F(LODManagerTest, AnAnimatedCrossFadeHoldsBothLevelsForHalfASecond)
{
    m_Group->SetFadeMode(LODGroup::kFadeModeCrossFade);
    m_Group->SetAnimateCrossFading(true);
    Add();
    uint32_t bits[3];
    memcpy(bits, m_Manager.GetRecord(1).fades, sizeof(bits));
    // The first level has a marker of its own; the levels after it share another.
    EXPECT_EQ(bits[0], kLODFadeAnimatedFirst);
    EXPECT_EQ(bits[1], kLODFadeAnimatedLater);

    // Fades advance by delta time, not by the clock that Compute moves. Each step adds 0.125 / 0.5
    // = 0.25 of the fade, and since these values are exact in binary, no rounding shifts the step
    // on which it ends.
    const float dt = 0.125f;
    // The camera's first computation shows its level at once, even with time passing, because
    // there is no earlier level to fade from.
    EXPECT_EQ(Compute(1.0f, dt).masks[1], 0b001);
    // Level 0 -> 1: both for 0.5 s of delta time, the fade falling from 1 to 0.
    float expected = 1.0f;
    // The fades are 1, 0.75, 0.5 and 0.25. The computation that notices the change still reports
    // the full 1, and time counts from the next one.
    for (int step = 0; step < 4; ++step)
    {
        const LODGroupManager::Results results = Compute(2.0f, dt);
        EXPECT_EQ(results.masks[1], 0b011) << step;
        EXPECT_FLOAT_EQ(results.fades[1], expected) << step;
        expected -= 0.25f;
    }
    // The fifth computation reaches 0, so level 0 drops out of the mask and the fade returns to
    // its resting value.
    const LODGroupManager::Results done = Compute(2.0f, dt);
    EXPECT_EQ(done.masks[1], 0b010);
    EXPECT_EQ(done.fades[1], 0.0f);

    // Back to level 0: the fade rises instead.
    EXPECT_EQ(Compute(1.0f, dt).masks[1], 0b011);
    // Without time passing a change is immediate.
    EXPECT_EQ(Compute(2.0f, 0.0f).masks[1], 0b010);

    // Beyond the last level: the last one fades out first.
    EXPECT_EQ(Compute(8.0f, 0.0f).masks[1], 0b100);
    // At 20 the distance is 23.09, past the end at 10. Bit 3, one above the last of the three
    // levels, acts as an empty level, so the last real one has a partner to fade against.
    const LODGroupManager::Results out = Compute(20.0f, dt);
    EXPECT_EQ(out.masks[1], 0b1100);
    EXPECT_EQ(out.fades[1], 1.0f);
    for (int step = 0; step < 4; ++step)
        Compute(20.0f, dt);
    // The bit of the empty level stays set after the fade. No renderer of this group has that bit,
    // so the group is invisible although its mask is not 0.
    EXPECT_EQ(Compute(20.0f, dt).masks[1], 0b1000) << "faded beyond the last level";
}

TEST_F(LODManagerTest, EightAnimatedLevelsFallBackToBandWidths)
{
    std::vector<LOD>& levels = m_Group->GetLODs();
    levels.clear();
    // The heights run 0.8, 0.4, 0.267 and so on down to 0.1. They must fall from level to level
    // for the distances to rise.
    for (int i = 0; i < 8; ++i)
    {
        LOD level;
        level.screenRelativeHeight = 0.8f / (float)(i + 1);
        level.fadeTransitionWidth = 0.25f;
        levels.push_back(level);
    }
    m_Group->SetFadeMode(LODGroup::kFadeModeCrossFade);
    m_Group->SetAnimateCrossFading(true);
    // The capture has to exist before Add, which is where the message is logged. Eight levels take
    // all eight bits of the mask and leave none for the empty level that an animated fade-out
    // needs.
    threads_test::LogCapture log;
    Add();
    EXPECT_TRUE(log.Contains("Animated Cross-fading is disabled for LODGroups with 8 LODs."));
    // The requested animation is replaced by distance bands, and each level has a width of 0.25 to
    // make one from.
    for (int i = 0; i < 8; ++i)
        EXPECT_GT(m_Manager.GetRecord(1).fades[i], 0.0f) << i;
}

TEST_F(LODManagerTest, ATinyWorldSizeMakesNoFades)
{
    m_Group->SetFadeMode(LODGroup::kFadeModeBand);
    // The same mode with size 1 fills the first two slots with markers; at this size they stay 0
    // and the levels switch without a fade.
    const uint32_t index = m_Manager.AddLODGroup(*m_Group, Vector3f(0, 0, 0), 1e-7f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_Manager.GetRecord((int)index).fades[i], 0.0f) << i;
}

// [SECTION] The fade of a render node
TEST(ComputeLODFadeTest, ClampsAroundTheMiddleAndPicksTheSide)
{
    // The renderer's levels, the group's visible levels, the group's fade, and the value the
    // render node should get.
    struct Case { uint8_t renderer, group; float fade, expected; };
    // A single visible level gives the negated fade. With two visible, the lower one is the pivot
    // and takes the fade, and the other takes the rest: 0.2 becomes 0.8 for level 2 of levels 1
    // and 2. Values stay 0.001 away from 0, 0.5 and 1, and 0.5 itself goes to the lower side,
    // 0.499.
    const Case cases[] = {
        {0b001, 0b001, 0.3f, -0.3f},   // band fading: negative
        {0b001, 0b001, -0.2f, 0.0f},
        {0b011, 0b011, 0.3f, 0.0f},    // in both levels
        {0b001, 0b111, 0.3f, 0.0f},    // more than two levels
        {0b001, 0b011, 0.4f, 0.4f},    // the pivot level
        {0b001, 0b011, 0.0f, 0.001f},
        {0b001, 0b011, 0.5f, 0.499f},
        {0b001, 0b011, 0.7f, 0.7f},
        {0b001, 0b011, 0.5001f, 0.501f},
        {0b001, 0b011, 1.0f, 0.999f},
        {0b010, 0b011, 0.4f, 0.6f},    // the other level
        {0b010, 0b011, 1.0f, 0.001f},
        {0b100, 0b110, 0.2f, 0.8f},
    };
    // The tolerance is a thousandth of the 0.001 margin, so a missing clamp cannot pass.
    for (const Case& c : cases)
        EXPECT_NEAR(ComputeLODFade(c.renderer, c.group, c.fade), c.expected, 1e-6f)
            << (int)c.renderer << " " << (int)c.group << " " << c.fade;
}

// [SECTION] Camera states and records
TEST_F(LODManagerTest, ACameraComputesOncePerMillisecondAndItsStateGoesAfterHalfASecond)
{
    Add();
    // The times are given directly here, because the 10 ms step of Compute would skip the interval
    // under test.
    const double start = m_Now;
    EXPECT_EQ(m_Manager.ComputeLODs(CameraAt(1.0f), m_Camera, 0.0f, start).masks[1], 0b001);
    // Half a millisecond later the camera is at z = 2, which would select level 1, but it gets the
    // results computed for z = 1.
    EXPECT_EQ(m_Manager.ComputeLODs(CameraAt(2.0f), m_Camera, 0.0f, start + 0.0005).masks[1], 0b001)
        << "rendered again in the same frame";
    EXPECT_EQ(m_Manager.ComputeLODs(CameraAt(2.0f), m_Camera, 0.0f, start + 0.002).masks[1], 0b010);

    // Another address that serves as a second key; like m_Camera it does not point to a camera.
    const Camera* other = reinterpret_cast<const Camera*>(&m_Manager);
    m_Manager.ComputeLODs(CameraAt(1.0f), other, 0.0f, start + 0.3);
    EXPECT_EQ(m_Manager.GetCameraStateCount(), 2);
    // The cutoff is half a second. The first camera last computed at start + 0.002 and goes; the
    // other computed 0.3 s ago and stays.
    m_Manager.DropStaleCameraStates(start + 0.6);
    EXPECT_EQ(m_Manager.GetCameraStateCount(), 1) << "the first camera computed last 0.598 s ago";
    // Removing a camera by its key does not wait for its state to grow old.
    m_Manager.RemoveCamera(other);
    EXPECT_EQ(m_Manager.GetCameraStateCount(), 0);
}

TEST_F(LODManagerTest, RemovingARecordMovesTheLastIntoItsPlace)
{
    // The test owns this second group and deletes it at its end; the fixture deletes only m_Group.
    LODGroup* second = CreateTestObject<LODGroup>();
    second->ResetToContext();
    Add();
    const uint32_t last = m_Manager.AddLODGroup(*second, Vector3f(0, 0, 50), 1.0f);
    ASSERT_EQ(last, 2u);
    // Camera states keep one entry per record.
    const LODGroupManager::Results before = Compute(51.0f);
    EXPECT_EQ(before.masks[2], 0b001);
    // The last record fills the gap, so records stay contiguous but indices are not stable:
    // whatever stored index 2 has to be told about index 1.
    m_Manager.RemoveLODGroup(1);
    ASSERT_EQ(m_Manager.GetRecordCount(), 2);
    EXPECT_EQ(m_Manager.GetRecord(1).group, second);
    EXPECT_EQ(m_Manager.GetRecord(1).worldReferencePoint.z, 50.0f);
    EXPECT_EQ(second->GetLODGroupIndex(), 1) << "the owner takes the index over";
    const LODGroupManager::Results after = Compute(51.0f);
    EXPECT_EQ(after.count, 2);
    EXPECT_EQ(after.masks[1], 0b001);
    // Clear leaves the placeholder, so the count of an empty manager is 1 and not 0.
    m_Manager.Clear();
    EXPECT_EQ(m_Manager.GetRecordCount(), 1);
    DeleteObjectInternal(second);
}

TEST_F(LODManagerTest, AFullManagerSkipsTheGroup)
{
    // The limit counts the placeholder, so 2 leaves room for a single group.
    m_Manager.SetRecordLimit(2);
    EXPECT_EQ(Add(), 1u);
    threads_test::LogCapture log;
    // Index 0 reports the skipped group. It is the placeholder's index, so it never refers to a
    // real record.
    EXPECT_EQ(Add(), 0u);
    EXPECT_TRUE(log.Contains("Reaching maximum allowed number of LODGroups. Skipping."));
    EXPECT_EQ(m_Manager.GetRecordCount(), 2);
}

TEST(LODManagerRegistryTest, TheScenesManagerComesFirst)
{
    LODGroupManager trees;
    // The registry keeps the address of this local object, so it has to be unregistered before the
    // test ends.
    RegisterLODGroupManager(trees);
    dynamic_array<LODGroupManager*> list(kMemTempAlloc);
    CollectLODGroupManagers(nullptr, list, 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], &GetLODGroupManager());
    EXPECT_EQ(list[0]->GetRegistrySlot(), 0);
    EXPECT_EQ(list[1], &trees);
    EXPECT_EQ(trees.GetRegistrySlot(), 1);
    // The same list is passed again and ends up with one entry, so collecting replaces what it
    // held.
    CollectLODGroupManagers(nullptr, list, 1);
    EXPECT_EQ(list.size(), 1u) << "flag bit 0: the scene's only";
    UnregisterLODGroupManager(trees);
    // A slot of -1 marks a manager that is not registered; slot 0 is taken by the scene's own.
    EXPECT_EQ(trees.GetRegistrySlot(), -1);
}

// [SECTION] Groups on game objects
namespace
{
    class LODGroupTest : public RendererFixture
    {
    protected:
        // Adds a group with one level per inner list, at heights 0.6, 0.3, 0.15 and so on. A
        // renderer may appear in several levels, and an inner list may be empty.
        LODGroup* MakeGroup(const char* name, const std::vector<std::vector<Renderer*>>& levels)
        {
            GameObject* go = MakeGameObject(name);
            LODGroup* group = static_cast<LODGroup*>(AddComponentUnchecked(*go, ::TypeOf<LODGroup>()));
            std::vector<LOD>& lods = group->GetLODs();
            // Removes whatever levels the new component starts with, so that only the listed ones
            // count.
            lods.clear();
            float height = 0.6f;
            for (const std::vector<Renderer*>& renderers : levels)
            {
                LOD level;
                level.screenRelativeHeight = height;
                height *= 0.5f;
                for (Renderer* renderer : renderers)
                {
                    LODRenderer entry;
                    entry.renderer = PPtr<Renderer>(renderer);
                    level.renderers.push_back(entry);
                }
                lods.push_back(level);
            }
            // Comes after the levels are filled, because this is where the group claims its
            // renderers and gets its record. The tests read both straight after MakeGroup.
            group->AwakeAfterLoad(0);
            return group;
        }
        // Finds the node through the renderer's current scene handle, so the renderer has to be in
        // the scene. The tests ask again after each change instead of keeping the reference.
        static const SceneNode& NodeOf(const Renderer& renderer)
        {
            return GetRendererScene().GetNode(renderer.GetSceneHandle());
        }
    };
}

TEST_F(LODGroupTest, ARendererInTwoLevelsHasBothBitsAndTheGroupIndex)
{
    TestRenderer* shared = MakeRenderer("Shared");
    TestRenderer* coarse = MakeRenderer("Coarse");
    // The shared renderer is in levels 0 and 2, so its mask is 1 + 4 = 0b101.
    LODGroup* group = MakeGroup("Group", {{shared}, {coarse}, {shared}});
    ASSERT_GT(group->GetLODGroupIndex(), 0);
    EXPECT_EQ(NodeOf(*shared).lodLevelMask, 0b101);
    // The group index sits in the lowest bits of the node's flags, so it is compared after masking
    // and without a shift.
    EXPECT_EQ(NodeOf(*shared).flags & kSceneNodeLODGroupMask, (uint32_t)group->GetLODGroupIndex());
    // Slot 0 of the manager registry, the scene's own manager.
    EXPECT_EQ(NodeOf(*shared).lodManagerIndex, 0);
    EXPECT_EQ(NodeOf(*coarse).lodLevelMask, 0b010);
    uint32_t index = 0;
    uint8_t mask = 0;
    group->GetLODInfo(*shared, index, mask);
    EXPECT_EQ(mask, 0b101);
    EXPECT_EQ(index, (uint32_t)group->GetLODGroupIndex());
    // Three entries but two claims: a renderer listed in two levels is claimed once.
    EXPECT_EQ(group->GetClaimedRenderers().size(), 2u);

    // A renderer entering the scene later learns its group through its node.
    coarse->SetEnabled(false);
    coarse->SetEnabled(true);
    EXPECT_EQ(NodeOf(*coarse).lodLevelMask, 0b010);
    EXPECT_EQ(NodeOf(*coarse).flags & kSceneNodeLODGroupMask, (uint32_t)group->GetLODGroupIndex());

    // An inactive game object takes the group out entirely: the index is -1 and the renderers and
    // their nodes are released. A merely disabled group keeps its claims and has index 0.
    group->GetGameObject().SetActive(false);
    EXPECT_EQ(group->GetLODGroupIndex(), -1);
    EXPECT_EQ(shared->GetLODGroup(), nullptr);
    EXPECT_EQ(NodeOf(*shared).lodLevelMask, 0);
    EXPECT_EQ(NodeOf(*shared).flags & kSceneNodeLODGroupMask, 0u);
}

TEST_F(LODGroupTest, ADisabledGroupClaimsItsRenderersWithoutARecord)
{
    TestRenderer* renderer = MakeRenderer();
    LODGroup* group = MakeGroup("Group", {{renderer}});
    // Compared as a difference, since the scene's manager is shared and its count also includes
    // the placeholder.
    const int records = GetLODGroupManager().GetRecordCount();
    group->SetEnabled(false);
    EXPECT_EQ(group->GetLODGroupIndex(), 0);
    EXPECT_EQ(GetLODGroupManager().GetRecordCount(), records - 1);
    // The claim outlives the record, so another group still cannot take this renderer while the
    // first is disabled.
    EXPECT_EQ(renderer->GetLODGroup(), group);
    EXPECT_EQ(NodeOf(*renderer).flags & kSceneNodeLODGroupMask, 0u) << "group 0: never LOD-culled";
    group->SetEnabled(true);
    EXPECT_GT(group->GetLODGroupIndex(), 0);
}

TEST_F(LODGroupTest, ASecondGroupListingAClaimedRendererIsReported)
{
    TestRenderer* renderer = MakeRenderer("Contested");
    LODGroup* first = MakeGroup("First", {{renderer}});
    // Created after the first group, so it captures only what the second one logs.
    threads_test::LogCapture log;
    LODGroup* second = MakeGroup("Second", {{renderer}});
    // The message names the group being registered first and the one that already holds the claim
    // second.
    EXPECT_TRUE(log.Contains("Renderer 'Contested' is registered with more than one LODGroup ('Second' and 'First')."));
    EXPECT_EQ(renderer->GetLODGroup(), first);
    // The refused renderer is not in the second group's list, so that list does not name a
    // renderer whose claim belongs to the first group.
    EXPECT_TRUE(second->GetClaimedRenderers().empty());
}

TEST_F(LODGroupTest, TheLastRecordsGroupRewritesItsNodesWhenItMoves)
{
    TestRenderer* a = MakeRenderer("A");
    TestRenderer* b = MakeRenderer("B");
    LODGroup* first = MakeGroup("First", {{a}});
    LODGroup* second = MakeGroup("Second", {{b}});
    const int firstIndex = first->GetLODGroupIndex();
    // Only the last record is moved to fill a gap, so the rest of the test has meaning only if the
    // second group holds it.
    ASSERT_EQ(second->GetLODGroupIndex(), firstIndex + 1) << "the test expects the last record";
    // Disabling drops the first group's record, and the second group's record takes its index. Its
    // renderers' nodes store that index and have to be rewritten too, or they would go on naming a
    // record that no longer exists.
    first->SetEnabled(false);
    EXPECT_EQ(second->GetLODGroupIndex(), firstIndex);
    EXPECT_EQ(NodeOf(*b).flags & kSceneNodeLODGroupMask, (uint32_t)firstIndex);
}

TEST_F(LODGroupTest, ADestroyedRendererLeavesTheClaimedList)
{
    TestRenderer* kept = MakeRenderer("Kept");
    TestRenderer* gone = MakeRenderer("Gone");
    LODGroup* group = MakeGroup("Group", {{kept, gone}});
    ASSERT_EQ(group->GetClaimedRenderers().size(), 2u);
    // The claimed list holds plain pointers, so a destroyed renderer has to be taken out at once;
    // otherwise the release below would reach a dead object.
    DestroyObjectImmediate(&gone->GetGameObject());
    ASSERT_EQ(group->GetClaimedRenderers().size(), 1u);
    EXPECT_EQ(group->GetClaimedRenderers()[0], kept);
    group->GetGameObject().SetActive(false);  // unregistering touches only live renderers
    EXPECT_EQ(kept->GetLODGroup(), nullptr);
}

TEST_F(LODGroupTest, MovingAndScalingTheGroupUpdatesItsRecord)
{
    TestRenderer* renderer = MakeRenderer();
    LODGroup* group = MakeGroup("Group", {{renderer}});
    // An offset on another axis than the move, so the expected point (1, 5, 0) shows that both the
    // local point and the position count.
    group->SetLocalReferencePoint(Vector3f(1, 0, 0));
    Transform& transform = *group->GetGameObject().QueryTransform();
    transform.SetPosition(Vector3f(0, 5, 0));
    const LODGroupRecord& record = GetLODGroupManager().GetRecord(group->GetLODGroupIndex());
    EXPECT_EQ(record.worldReferencePoint.y, 5.0f);
    EXPECT_EQ(record.worldReferencePoint.x, 1.0f);
    // Moving does not change the size, so the level distances stay as they were.
    EXPECT_FLOAT_EQ(record.distances[0], 1.0f / 0.6f);
    transform.SetLocalScale(Vector3f(1, -3, 2));
    // The record is fetched again through the group's current index, which stays right even if
    // records move.
    const LODGroupRecord& scaled = GetLODGroupManager().GetRecord(group->GetLODGroupIndex());
    // The largest absolute component of (1, -3, 2); the sign of a mirrored axis does not count.
    EXPECT_FLOAT_EQ(group->GetWorldSpaceScale(), 3.0f);
    EXPECT_FLOAT_EQ(scaled.worldSize, 3.0f);
    // Distances grow with the world size: 3 / 0.6 = 5 where size 1 gave 1.667.
    EXPECT_FLOAT_EQ(scaled.distances[0], 3.0f / 0.6f);
}

TEST_F(LODGroupTest, LocalBoundsUniteTheMeshAndBillboardRenderersInTheGroupsSpace)
{
    TestRenderer* mesh = MakeRenderer("Mesh");
    TestRenderer* other = MakeRenderer("Other");
    LODGroup* group = MakeGroup("Group", {{mesh, other}});
    const float inf = INFINITY;
    // With nothing to unite the bounds stay inverted, with a minimum of infinity, so callers must
    // be ready for an empty result.
    EXPECT_EQ(group->CalculateLocalBounds().m_Min.x, inf) << "no mesh or billboard renderer";

    // A mesh renderer's cache as its kind keeps it: no update job for it here.
    mesh->SetRendererFlagField(kRendererTypeMask, 0, kRendererMesh);
    // Centre and extent: the box reaches from -1 to 1 on each axis, and the matrix below puts it
    // at 4 to 6 in world x.
    mesh->GetTransformCache().localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    mesh->GetTransformCache().worldMatrix.SetTranslate(Vector3f(5, 0, 0));
    // This renderer is neither a mesh nor a billboard. If it were counted by mistake, its extent
    // of 100 would dominate the result.
    other->GetTransformCache().localAABB = AABB(Vector3f(0, 0, 0), Vector3f(100, 100, 100));
    group->GetGameObject().QueryTransform()->SetPosition(Vector3f(1, 0, 0));
    const MinMaxAABB bounds = group->CalculateLocalBounds();
    // World x from 4 to 6 minus the group's position 1 gives 3 to 5; y and z are not moved.
    EXPECT_EQ(bounds.m_Min, Vector3f(3, -1, -1));
    EXPECT_EQ(bounds.m_Max, Vector3f(5, 1, 1));
    // Restores the renderer's own type before the fixture takes it down.
    mesh->SetRendererFlagField(kRendererTypeMask, 0, kRendererUnknown);
}

TEST_F(LODGroupTest, CheckConsistencyKeepsEightLevelsAndResetClearsThem)
{
    // Ten levels without renderers, two more than a group may keep.
    LODGroup* group = MakeGroup("Group", {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}});
    group->CheckConsistency();
    EXPECT_EQ(group->GetLODCount(), 8);
    // Reset leaves no levels at all and size 1, while ResetToContext below brings in the three
    // default ones.
    group->Reset();
    EXPECT_EQ(group->GetLODCount(), 0);
    EXPECT_EQ(group->GetSize(), 1.0f);
    group->ResetToContext();
    ASSERT_EQ(group->GetLODCount(), 3);
    EXPECT_EQ(group->GetLODs()[1].screenRelativeHeight, 0.3f);
}

// [SECTION] Serialized forms
namespace
{
    // Writes data in the layout of version 1, where each level stored a fade mode of its own. It
    // reports the type name "LODGroup", so a LODGroup can be read from it.
    struct FormerLODGroup
    {
        float size = 4.0f;
        int32_t fadeMode = 0;
        std::vector<LODStruct50> lods;
        static const char* GetTypeString() { return "LODGroup"; }
        static constexpr bool kMightContainPPtr = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version goes into the stored data, and the reader tells the older layout by it.
            transfer.SetVersion(1);
            transfer.Transfer(size, "m_Size");
            transfer.Transfer(fadeMode, "m_FadeMode");
            transfer.Transfer(lods, "m_LODs");
        }
    };
}

TEST_F(LODManagerTest, Version1DataSwapsTheFadeModes)
{
    // The first level's stored mode, the group's own stored mode, and the mode expected after the
    // read. Stored 1 becomes the band mode and 2 the cross-fade; 0 and 3 have no counterpart, so
    // the group's own value stays.
    struct Case { int stored, current, expected; };
    const Case cases[] = {{1, 0, LODGroup::kFadeModeBand}, {2, 0, LODGroup::kFadeModeCrossFade}, {0, 1, 1}, {3, 2, 2}};
    for (const Case& c : cases)
    {
        FormerLODGroup stored;
        stored.lods.resize(2);
        for (LODStruct50& lod : stored.lods)
        {
            lod.screenRelativeHeight = 0.5f;
            lod.fadeTransitionWidth = 0.2f;
        }
        stored.lods[0].fadeMode = c.stored;
        // The second level holds 1 in all cases. The cases with 0, 2 and 3 would end in the band
        // mode if any level but the first were consulted.
        stored.lods[1].fadeMode = 1;
        stored.lods[1].screenRelativeHeight = 0.1f;
        stored.fadeMode = c.current;
        // The same group takes each case in turn, so a read has to replace the levels of the one
        // before; the count of 2 below checks that.
        cameratest::ConvertingReadFrom(*m_Group, stored);
        EXPECT_EQ(m_Group->GetFadeMode(), c.expected) << c.stored;
        ASSERT_EQ(m_Group->GetLODCount(), 2);
        EXPECT_EQ(m_Group->GetLODs()[1].screenRelativeHeight, 0.1f);
        EXPECT_EQ(m_Group->GetLODs()[0].fadeTransitionWidth, 0.2f);
        EXPECT_EQ(m_Group->GetSize(), 4.0f);
    }
}

TEST_F(LODManagerTest, TheVersion2FormRoundTripsWithItsTree)
{
    m_Group->SetFadeMode(LODGroup::kFadeModeCrossFade);
    m_Group->SetAnimateCrossFading(true);
    m_Group->SetSize(2.5f);
    m_Group->SetLocalReferencePoint(Vector3f(1, 2, 3));
    LODRenderer entry;
    // The group's own ID serves as a reference. Only the ID has to survive the round trip, so the
    // object behind it need not be a renderer.
    entry.renderer.SetInstanceID(m_Group->GetInstanceID());
    m_Group->GetLODs()[2].renderers.push_back(entry);
    m_Group->GetLODs()[1].fadeTransitionWidth = 0.3f;

    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*m_Group, bytes);
    // A separate object starts without these settings, so what the checks find there came from the
    // stored bytes.
    LODGroup* target = CreateTestObject<LODGroup>();
    ASSERT_TRUE(ReadObjectFromMemory(*target, bytes, kNoTransferFlags, nullptr, false));
    EXPECT_EQ(target->GetFadeMode(), LODGroup::kFadeModeCrossFade);
    EXPECT_TRUE(target->GetAnimateCrossFading());
    EXPECT_EQ(target->GetSize(), 2.5f);
    EXPECT_EQ(target->GetLocalReferencePoint().z, 3.0f);
    ASSERT_EQ(target->GetLODCount(), 3);
    EXPECT_EQ(target->GetLODs()[1].fadeTransitionWidth, 0.3f);
    ASSERT_EQ(target->GetLODs()[2].renderers.size(), 1u);
    EXPECT_EQ(target->GetLODs()[2].renderers[0].renderer.GetInstanceID(), m_Group->GetInstanceID());
    DeleteObjectInternal(target);

    TypeTree tree;
    GenerateTypeTree(*m_Group, tree);
    EXPECT_EQ(tree.Root().GetNode().version, 2);
    std::vector<std::string> names;
    // Visits only the direct children of the root, so fields inside m_LODs do not end up in the
    // list.
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        names.push_back(child.GetName());
        if (names.back() == "m_LocalReferencePoint")
        {
            // The flag asks for the point to be written in one line in text form.
            EXPECT_NE(child.GetNode().metaFlags & kTransferUsingFlowMappingStyle, 0u);
        }
    }
    // The whole list is compared, so an added, missing or moved field fails the test. Changing the
    // layout means changing this list, and possibly the version above.
    const std::vector<std::string> expected = {"m_GameObject", "m_LocalReferencePoint", "m_Size", "m_FadeMode",
                                               "m_AnimateCrossFading", "m_LODs", "m_Enabled"};
    EXPECT_EQ(names, expected);
}

}  // namespace lod_group_tests
