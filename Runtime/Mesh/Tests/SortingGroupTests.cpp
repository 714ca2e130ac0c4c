// Sorting groups: positions of renderers and nested groups by key, the outermost group's
// index in every member's key, disabling an outer group, the member limit, renderers in no
// group, records of outermost groups and the group keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Mesh/Renderers/SortingGroup.h"
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace sorting_group_tests
{

namespace
{
    // The tests build small hierarchies under recorded roots, set sorting fields, run the group
    // pass by hand and read the result from the key in each renderer's transform cache. The pass
    // takes no group as argument: it works on the manager that all tests share, so whatever one
    // test leaves behind would reach the next.
    class SortingGroupTest : public ::testing::Test
    {
    protected:
        // A fatal failure here makes gtest skip the test body, so no test runs without the
        // manager.
        void SetUp() override { ASSERT_NE(GetSortingGroupManagerPtr(), nullptr); }
        void TearDown() override
        {
            // Roots are looked up by id because a test may already have destroyed one; the lookup
            // then gives null and the entry is skipped.
            for (InstanceID id : m_Roots)
                if (Object* go = Object::IDToPointer(id))
                    DestroyObjectImmediate(go);
            // One more pass after the destruction keeps pending group work from running into the
            // next test.
            UpdateSortingGroups();
        }
        GameObject* MakeObject(GameObject* parent)
        {
            GameObject* go = CreateGameObjectWithComponents("Node", "Transform", nullptr);
            if (parent != nullptr)
                go->QueryTransform()->SetParent(parent->QueryTransform(), false);
            else
                m_Roots.push_back(go->GetInstanceID());
            // Only parentless objects are recorded for TearDown; a child is left to go with its
            // root.
            return go;
        }
        SortingGroup* MakeGroup(GameObject* parent, int16_t order)
        {
            GameObject* go = MakeObject(parent);
            SortingGroup* group = static_cast<SortingGroup*>(AddComponentUnchecked(*go, ::TypeOf<SortingGroup>()));
            group->SetSortingFields(0, 0, order);
            return group;
        }
        Renderer* MakeRenderer(GameObject* parent, int16_t order)
        {
            GameObject* go = MakeObject(parent);
            Renderer* renderer = static_cast<Renderer*>(AddComponentUnchecked(*go, ::TypeOf<SpriteRenderer>()));
            renderer->SetSortingFields(0, 0, order);
            // Groups order their members by this key, so it is refreshed as soon as the fields
            // change.
            renderer->UpdateSortingKey();
            return renderer;
        }
        static GameObject* GameObjectOf(Morva::Component* component) { return component->GetGameObjectPtr(); }
        // The key holds the group index from bit 12 up and the position in the low 12 bits: index
        // 2 with position 5 is 0x2005.
        static uint32_t GroupBits(const Renderer* renderer) { return renderer->GetTransformCache().sortingGroupKey >> 12; }
        static uint32_t Position(const Renderer* renderer) { return renderer->GetTransformCache().sortingGroupKey & 0xFFFu; }
        // Marks just this group, then runs the pass over the shared manager.
        static void Evaluate(SortingGroup* group)
        {
            group->SetDirty();
            UpdateSortingGroups();
        }

        std::vector<InstanceID> m_Roots;
    };

    TEST_F(SortingGroupTest, TheModuleFillsItsPlayerLoopSlot)
    {
        // Comparing the function's address checks the registration without running the player
        // loop.
        EXPECT_EQ(GetPlayerLoopSlots().slots[85], &UpdateSortingGroups);
    }

    TEST_F(SortingGroupTest, RenderersTakePositionsInOrderOfTheirKeys)
    {
        SortingGroup* group = MakeGroup(nullptr, 0);
        // The renderer with the higher order is made first, so creation order would give the wrong
        // positions.
        Renderer* late = MakeRenderer(GameObjectOf(group), 5);
        Renderer* early = MakeRenderer(GameObjectOf(group), -3);
        Evaluate(group);
        ASSERT_TRUE(group->IsActive());
        EXPECT_EQ(GroupBits(early), group->GetIndex());
        EXPECT_EQ(GroupBits(late), group->GetIndex());
        // Positions start at 1, not 0.
        EXPECT_EQ(Position(early), 1u);
        EXPECT_EQ(Position(late), 2u);
        EXPECT_FALSE(group->IsDirty());
    }

    // The inner group sorts among the outer's members by its own order 0, between -1 and 1, and
    // takes position 2. Its renderers follow at 3 and 4, so order 7 inside still comes before
    // order 1 outside.
    TEST_F(SortingGroupTest, ANestedGroupIsOneMemberWhoseRenderersFollowIt)
    {
        SortingGroup* outer = MakeGroup(nullptr, 0);
        Renderer* before = MakeRenderer(GameObjectOf(outer), -1);
        Renderer* after = MakeRenderer(GameObjectOf(outer), 1);
        SortingGroup* inner = MakeGroup(GameObjectOf(outer), 0);
        Renderer* a = MakeRenderer(GameObjectOf(inner), 7);
        Renderer* b = MakeRenderer(GameObjectOf(inner), -7);
        Evaluate(outer);
        EXPECT_EQ(Position(before), 1u);
        EXPECT_EQ(inner->GetPositionInParent(), 2u);
        EXPECT_EQ(inner->GetParentGroup(), outer->GetIndex());
        EXPECT_EQ(Position(b), 3u);
        EXPECT_EQ(Position(a), 4u);
        EXPECT_EQ(Position(after), 5u);
        for (Renderer* r : {before, after, a, b})
            EXPECT_EQ(GroupBits(r), outer->GetIndex());

        dynamic_array<SortingGroupRecord> records(kMemTempAlloc);
        GetSortingGroupRecords(records);
        // Records are addressed by group index, so the size is checked before the access.
        ASSERT_GT(records.size(), (size_t)outer->GetIndex());
        EXPECT_EQ(records[outer->GetIndex()].sortingKey, outer->GetSortingKey());
        EXPECT_EQ(records[outer->GetIndex()].scale[0], 1.0f);

        // Disabled, the outer group leaves the inner one outermost.
        outer->SetEnabled(false);
        // The group is not marked dirty by hand: disabling it must be enough for the pass to act.
        UpdateSortingGroups();
        EXPECT_FALSE(outer->IsActive());
        EXPECT_EQ(inner->GetParentGroup(), kSortingGroupNoIndex);
        EXPECT_EQ(GroupBits(a), inner->GetIndex());
        EXPECT_EQ(GroupBits(b), inner->GetIndex());
        // As the outermost group, the inner one uses up no position, so its renderers start at 1
        // again.
        EXPECT_EQ(Position(b), 1u);
        EXPECT_EQ(Position(a), 2u);
        // These two had no other group above them and fall back to none.
        EXPECT_EQ(GroupBits(before), kSortingGroupNoIndex);
        EXPECT_EQ(GroupBits(after), kSortingGroupNoIndex);
    }

    TEST_F(SortingGroupTest, ARendererBelowNoGroupIsInNone)
    {
        Renderer* alone = MakeRenderer(nullptr, 0);
        alone->UpdateSortingGroup();
        EXPECT_EQ(GroupBits(alone), kSortingGroupNoIndex);
        EXPECT_EQ(FindEnclosingSortingGroup(*alone), nullptr);
    }

    TEST_F(SortingGroupTest, GroupKeysOrderByLayerThenOrder)
    {
        SortingGroup* group = MakeGroup(nullptr, 0);
        // Both 16-bit fields are offset by 32768 so that signed values compare correctly as
        // unsigned ones: 0 becomes 0x8000 and -32768 becomes 0.
        EXPECT_EQ(group->GetSortingKey(), 0x80008000u);
        group->SetSortingFields(0, -32768, -32768);
        EXPECT_EQ(group->GetSortingKey(), 0u);
    }

    TEST_F(SortingGroupTest, RemovingAGroupMovesTheLastIntoItsSlot)
    {
        SortingGroup* first = MakeGroup(nullptr, 0);
        SortingGroup* last = MakeGroup(nullptr, 0);
        Renderer* member = MakeRenderer(GameObjectOf(last), 0);
        Evaluate(last);
        // The index has to be read before the group is destroyed.
        const uint32_t freed = first->GetIndex();
        DestroyObjectImmediate(GameObjectOf(first));
        // The move happens during destruction; the member's key, which carries the old index, is
        // rewritten by the pass that follows.
        EXPECT_EQ(last->GetIndex(), freed);
        UpdateSortingGroups();
        EXPECT_EQ(GroupBits(member), freed);
    }

    struct LimitCase
    {
        int renderers;
        bool handled;
    };
    class SortingGroupLimitTest : public SortingGroupTest, public ::testing::WithParamInterface<LimitCase> {};

    // Twelve bits hold positions up to 4095. Were the outermost group counted too, 4095 renderers
    // would already exceed the limit, and the message for 4096 would name 4097.
    TEST_P(SortingGroupLimitTest, TheOutermostGroupTakesNoPositionOfItsOwn)
    {
        const LimitCase& c = GetParam();
        SortingGroup* group = MakeGroup(nullptr, 0);
        std::vector<Renderer*> renderers;
        // Orders repeat after 100 renderers, so many members tie, yet the highest position must
        // still equal their count.
        for (int i = 0; i < c.renderers; ++i)
            renderers.push_back(MakeRenderer(GameObjectOf(group), (int16_t)(i % 100)));
        // Capturing starts after the setup, so only messages from the evaluation are counted.
        threads_test::LogCapture log;
        Evaluate(group);
        const std::vector<std::string> messages = log.Messages();
        if (c.handled)
        {
            EXPECT_TRUE(messages.empty());
            uint32_t highest = 0;
            for (Renderer* r : renderers)
                highest = std::max(highest, Position(r));
            EXPECT_EQ(highest, (uint32_t)c.renderers);
        }
        else
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find("Number of renderers and sorting groups handled (4096) is greater than the "
                                       "limit (4095), Sorting Group is disabled."),
                      std::string::npos)
                << messages[0];
        }
    }

    INSTANTIATE_TEST_SUITE_P(Limit, SortingGroupLimitTest,
                             ::testing::Values(LimitCase{4095, true}, LimitCase{4096, false}));
}

}  // namespace sorting_group_tests
