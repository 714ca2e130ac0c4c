// The canvas group: alpha clamps, which changes announce "OnCanvasGroupChanged", the group
// alpha walk with ignore-parent-groups, the canvas alpha, and the serialized form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Tests/UITestSupport.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace canvas_group_tests
{

namespace
{
    // Rect transforms count the "OnCanvasGroupChanged" they receive (they have no handler of
    // their own for it).
    int s_GroupChangedCount = 0;

    // The callback bumps one counter per receiver, so a single announcement on an object with one
    // child adds 2. The counter is a file-level global shared by the tests, and the ones that
    // check it set it to 0 again after their setup steps.
    void CountGroupChanged(Object*, int, MessageData&)
    {
        ++s_GroupChangedCount;
    }

    class CanvasGroupTest : public uitest::CanvasFixture
    {
    protected:
        // Registration runs once for the suite, before any test. BuildHandlerBits comes after it,
        // so the bits are built with the new entry already in place.
        static void SetUpTestSuite()
        {
            MessageHandler& handler = GetMessageHandler();
            handler.RegisterMessageCallback(*::TypeOf<UI::RectTransform>(), EngineMessages::OnCanvasGroupChanged,
                                            &CountGroupChanged, nullptr);
            handler.BuildHandlerBits();
        }
        void SetUp() override
        {
            CanvasFixture::SetUp();
            // The reset follows the base set-up, so nothing announced there leaks into a test's
            // count.
            s_GroupChangedCount = 0;
        }

        // The alpha goes through the public setter after the component is attached, so building a
        // group can itself raise announcements. Tests that count must therefore zero the counter
        // after this call.
        UI::CanvasGroup* AddGroup(GameObject& go, float alpha)
        {
            UI::CanvasGroup* group = static_cast<UI::CanvasGroup*>(AddComponentUnchecked(go, ::TypeOf<UI::CanvasGroup>()));
            group->SetAlpha(alpha);
            return group;
        }
    };

    TEST_F(CanvasGroupTest, AlphaIsClampedAndOnlyAChangeIsAnnounced)
    {
        GameObject* top = MakeUIObject("Top");
        MakeUIObject("Child", top);
        UI::CanvasGroup* group = AddGroup(*top, 1.0f);
        s_GroupChangedCount = 0;
        group->SetAlpha(1.0f);
        EXPECT_EQ(s_GroupChangedCount, 0) << "the stored value";
        // The change test looks at the argument as given, before clamping: 1.5 differs from the
        // stored 1.0, so the count goes from 0 to 2 although the stored alpha ends at 1.0 again.
        group->SetAlpha(1.5f);
        EXPECT_EQ(group->GetAlpha(), 1.0f);
        EXPECT_EQ(s_GroupChangedCount, 2) << "the object and its child";
        group->SetAlpha(-1.0f);
        EXPECT_EQ(group->GetAlpha(), 0.0f);
        group->SetBlocksRaycasts(true);
        // The 4 is the earlier 2 plus 2 for the step to alpha 0. Setting the flag to true adds
        // nothing, as it already holds that value.
        EXPECT_EQ(s_GroupChangedCount, 4) << "unchanged flag";
        group->SetBlocksRaycasts(false);
        EXPECT_EQ(s_GroupChangedCount, 6);
    }

    TEST_F(CanvasGroupTest, ADisabledGroupNeitherCountsNorAnnounces)
    {
        GameObject* top = MakeUIObject("Top");
        GameObject* child = MakeUIObject("Child", top);
        UI::CanvasGroup* group = AddGroup(*top, 0.5f);
        // The walk starts at the child with the base 1.0, finds no group there, then multiplies by
        // the 0.5 on its parent.
        EXPECT_EQ(UI::GroupAlpha(&TransformOf(*child), nullptr, 1.0f), 0.5f);
        group->SetEnabled(false);
        // Zeroed after the disabling, so whatever that step announces stays out of the count and
        // the two setters alone are measured.
        s_GroupChangedCount = 0;
        group->SetAlpha(0.25f);
        group->SetBlocksRaycasts(false);
        EXPECT_EQ(s_GroupChangedCount, 0);
        EXPECT_EQ(group->GetAlpha(), 0.25f) << "still stored";
        // The walk skips a disabled group: the result is the untouched base 1.0, not the 0.25
        // stored just before.
        EXPECT_EQ(UI::GroupAlpha(&TransformOf(*child), nullptr, 1.0f), 1.0f);
        group->SetEnabled(true);
        EXPECT_EQ(s_GroupChangedCount, 2) << "joining the manager announces the group";
    }

    TEST_F(CanvasGroupTest, GroupsMultiplyUntilOneIgnoresItsParents)
    {
        GameObject* top = MakeUIObject("Top");
        GameObject* middle = MakeUIObject("Middle", top);
        GameObject* leaf = MakeUIObject("Leaf", middle);
        AddGroup(*top, 0.5f);
        UI::CanvasGroup* lower = AddGroup(*middle, 0.5f);
        EXPECT_EQ(UI::GroupAlpha(&TransformOf(*leaf), nullptr, 1.0f), 0.25f);
        // The third argument is a factor of the product: 0.5 * 0.5 * 0.5 = 0.125. Powers of two
        // are exact in float, so plain equality holds.
        EXPECT_EQ(UI::GroupAlpha(&TransformOf(*leaf), nullptr, 0.5f), 0.125f);
        // The second argument ends the walk and is itself excluded. The leaf has no group, so the
        // base 0.8 comes back without the 0.5 of the middle object.
        EXPECT_EQ(UI::GroupAlpha(&TransformOf(*leaf), &TransformOf(*middle), 0.8f), 0.8f) << "stops before middle";
        // The walk still multiplies in the group that carries this flag, then stops and drops the
        // base. The next check gives 0.5, where the full product would be 0.5 * 0.5 * 0.1 = 0.025.
        lower->SetIgnoreParentGroups(true);
        EXPECT_EQ(UI::GroupAlpha(&TransformOf(*leaf), nullptr, 0.1f), 0.5f) << "neither the upper group nor the base";
    }

    TEST_F(CanvasGroupTest, AGroupOnTheCanvasObjectCountsForTheCanvasAlpha)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
        AddGroup(ObjectOf(*root), 0.5f);
        GameObject* between = MakeUIObject("Between", &ObjectOf(*root));
        AddGroup(*between, 0.5f);
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeWorld, between);
        ASSERT_EQ(nested->GetParentCanvas(), root);
        AddGroup(ObjectOf(*nested), 0.8f);
        EXPECT_EQ(root->GetCanvasAlpha(), 0.5f);
        // Three groups take part: the nested canvas's own 0.8, the 0.5 on the object between, and
        // the 0.5 on the root canvas, giving 0.2.
        EXPECT_FLOAT_EQ(nested->GetCanvasAlpha(), 0.8f * 0.5f * 0.5f);
        // A renderer below the nested canvas counts only groups below the canvas's object.
        GameObject* renderer = MakeUIObject("Renderer", &ObjectOf(*nested));
        // The nested canvas's object is the excluded end of the walk, so its 0.8 stays out. That
        // factor is already part of the canvas alpha and would count twice if it were taken here
        // as well.
        EXPECT_EQ(UI::GroupAlpha(&TransformOf(*renderer), &TransformOf(ObjectOf(*nested)), 1.0f), 1.0f);
    }

    TEST_F(CanvasGroupTest, ReparentingAnnouncesAnEnabledGroup)
    {
        GameObject* top = MakeUIObject("Top");
        GameObject* other = MakeUIObject("Other");
        AddGroup(*top, 0.5f);
        s_GroupChangedCount = 0;
        TransformOf(*top).SetParent(&TransformOf(*other));
        // A lower bound, not an exact count: the test fixes that reparenting announces the group,
        // not how many messages arrive.
        EXPECT_GE(s_GroupChangedCount, 1);
    }

    TEST_F(CanvasGroupTest, TheFormRoundTripsAndTheTypeTreeMatches)
    {
        GameObject* a = MakeUIObject("A");
        UI::CanvasGroup* source = AddGroup(*a, 0.3f);
        source->SetInteractable(false);
        source->SetIgnoreParentGroups(true);
        dynamic_array<uint8_t> bytes(kMemDefault);
        // Without its game object: each read group stays on its own.
        WriteObjectToMemory(*source, bytes, kSkipGameObjectReference);
        TypeTree tree;
        GenerateTypeTree(*source, tree, kSkipGameObjectReference);
        dynamic_array<uint8_t> swapped = bytes;
        // The copy is swapped in place by walking the generated tree, so a tree that disagrees
        // with the written layout would spoil the swapped read below.
        ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
        // Three ways into the same fields: 0 reads the bytes as written, 1 reads the byte-swapped
        // copy, 2 converts by means of the type tree.
        for (int kind = 0; kind < 3; ++kind)
        {
            // A fresh target per pass starts with alpha 1.0, so a value left over from an earlier
            // pass cannot make a later read look right.
            GameObject* b = MakeUIObject("B");
            UI::CanvasGroup* target = AddGroup(*b, 1.0f);
            if (kind == 0)
                EXPECT_TRUE(ReadObjectFromMemory(*target, bytes, kSkipGameObjectReference, nullptr, false));
            else if (kind == 1)
                EXPECT_TRUE(ReadObjectFromMemory(*target, swapped, kSkipGameObjectReference, nullptr, true));
            else
                cameratest::ConvertingRead(*target, tree, bytes);
            EXPECT_EQ(target->GetAlpha(), 0.3f) << kind;
            EXPECT_FALSE(target->GetInteractable()) << kind;
            EXPECT_TRUE(target->GetBlocksRaycasts()) << kind;
            EXPECT_TRUE(target->GetIgnoreParentGroups()) << kind;
        }

        struct Row
        {
            const char* type;
            const char* name;
            uint32_t metaFlags;
        };
        const Row expected[] = {
            {"float", "m_Alpha", 0}, {"bool", "m_Interactable", 0}, {"bool", "m_BlocksRaycasts", 0},
            {"bool", "m_IgnoreParentGroups", kAlignBytesFlag}};
        std::vector<TypeTreeIterator> children;
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            children.push_back(child);
        // This guard also protects the index below: with fewer than four children, the unsigned
        // size() - 4 would wrap around.
        ASSERT_GE(children.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            // Counted from the end, so fields that come before the group's own do not matter. With
            // six children, for instance, the rows match indices 2 to 5.
            const TypeTreeIterator& node = children[children.size() - 4 + i];
            EXPECT_STREQ(node.GetType(), expected[i].type) << i;
            EXPECT_STREQ(node.GetName(), expected[i].name) << i;
            EXPECT_EQ(node.GetNode().metaFlags, expected[i].metaFlags) << i;
        }
    }

    // A stored group record with an alpha out of range.
    struct StoredGroup
    {
        // The record holds this one field, under the name the group uses for its alpha. 7.0 lies
        // far enough outside 0 to 1 to tell a raw read from a clamped one.
        float alpha = 7.0f;
        static const char* GetTypeString() { return "CanvasGroup"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { transfer.Transfer(alpha, "m_Alpha"); }
    };

    TEST_F(CanvasGroupTest, TheConsistencyCheckClampsTheAlpha)
    {
        GameObject* a = MakeUIObject("A");
        UI::CanvasGroup* group = AddGroup(*a, 1.0f);
        StoredGroup stored;
        cameratest::ConvertingReadFrom(*group, stored);
        EXPECT_EQ(group->GetAlpha(), 7.0f) << "a read stores what it finds";
        // Clamping after a read is the job of this call, not of the transfer: 7.0 is still stored
        // before it and becomes 1.0 after it.
        group->CheckConsistency();
        EXPECT_EQ(group->GetAlpha(), 1.0f);
    }
}

}  // namespace canvas_group_tests
