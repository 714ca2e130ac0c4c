// The canvas tree: root order by mode, sorting order and plane distance, nested canvases
// and override sorting, the parent search past dead canvases, and the nested order.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/UI/Tests/UITestSupport.h"

namespace canvas_tree_tests
{

namespace
{
    using Canvases = std::vector<UI::Canvas*>;

    // Covers the two places where an enabled canvas can be listed: the manager's ordered root
    // list, read through RootList, and the nested list of its parent canvas. The tests change what
    // decides membership or order, such as enabling, the sorting override, the transform parent or
    // a sort key, and then compare the resulting lists. Override sorting moves a canvas between
    // the lists but leaves its parent link alone. A new sorting order takes effect in the setter,
    // whereas a new plane distance waits for SortRoots or for an awake that notices the change.
    class CanvasTreeTest : public uitest::CanvasFixture
    {
    };

    TEST_F(CanvasTreeTest, OverlayRootsAreInsertedBySortingOrder)
    {
        UI::Canvas* five = MakeCanvas("Five", UI::kRenderModeScreenOverlay);
        five->SetSortingOrder(5);
        UI::Canvas* minusThree = MakeCanvas("MinusThree", UI::kRenderModeScreenOverlay);
        minusThree->SetSortingOrder(-3);
        // No SortRoots call is needed here, since setting the sorting order already puts the list
        // in order.
        EXPECT_EQ(RootList(), (Canvases{minusThree, five}));

        // Inserted while enabling, with its order already set.
        GameObject* go = MakeUIObject("Zero");
        // While the object is inactive the new canvas is not listed, so its mode can be set before
        // it enters the root list.
        go->SetActive(false);
        UI::Canvas* zero = static_cast<UI::Canvas*>(AddComponentUnchecked(*go, ::TypeOf<UI::Canvas>()));
        zero->SetRenderMode(UI::kRenderModeScreenOverlay);
        // Activation inserts the canvas as an overlay root with order 0, between -3 and 5, which
        // gives it index 1.
        go->SetActive(true);
        EXPECT_EQ(RootList(), (Canvases{minusThree, zero, five}));
        EXPECT_EQ(zero->GetRenderOrder(), 1);
    }

    TEST_F(CanvasTreeTest, RootsSortByModeThenPlaneDistanceThenInstanceID)
    {
        Camera* camera = MakeCamera();
        UI::Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
        UI::Canvas* near = MakeCanvas("Near", UI::kRenderModeScreenCamera);
        near->SetCamera(camera);
        near->SetPlaneDistance(50.0f);
        UI::Canvas* far = MakeCanvas("Far", UI::kRenderModeScreenCamera);
        far->SetCamera(camera);
        far->SetPlaneDistance(100.0f);
        UI::Canvas* noCamera = MakeCanvas("NoCamera", UI::kRenderModeScreenCamera);
        UI::Canvas* overlay = MakeCanvas("Overlay", UI::kRenderModeScreenOverlay);
        overlay->SetSortingOrder(1);
        // SetPlaneDistance stores the value without reordering the list, so the sort is requested
        // explicitly.
        UI::GetCanvasManager().SortRoots();
        // The effective mode falls back to overlay when no camera is set, and the sort uses that
        // effective mode.
        EXPECT_EQ(noCamera->GetRenderMode(), UI::kRenderModeScreenOverlay);
        // Overlay roots come first, order 0 before order 1. Camera roots follow from far to near,
        // 100 before 50, and world roots come last.
        EXPECT_EQ(RootList(), (Canvases{noCamera, overlay, far, near, world}))
            << "a camera canvas without camera sorts among the overlay roots";

        // Equal keys fall back to the instance ID.
        UI::Canvas* world2 = MakeCanvas("World2", UI::kRenderModeWorld);
        // Nothing here fixes which instance ID is lower, so the expected result is computed from
        // the IDs.
        const bool worldFirst = world->GetInstanceID() < world2->GetInstanceID();
        EXPECT_EQ(UI::CanvasRootLess(*world, *world2), worldFirst);
        // Exactly one direction may be true. If both were, the comparison would not be a strict
        // order and could not be used for sorting.
        EXPECT_EQ(UI::CanvasRootLess(*world2, *world), !worldFirst);
    }

    // An awake after an edit (mode 16) acts only on fields that changed since the last one.
    TEST_F(CanvasTreeTest, AnEditedPlaneDistanceReSortsTheRootsOnAwake)
    {
        Camera* camera = MakeCamera();
        UI::Canvas* first = MakeCanvas("First", UI::kRenderModeScreenCamera);
        first->SetCamera(camera);
        first->SetPlaneDistance(100.0f);
        // This awake makes 100 the value that later awakes compare with. The same call gives the
        // second canvas a baseline of 50.
        first->AwakeAfterLoad(2);
        UI::Canvas* second = MakeCanvas("Second", UI::kRenderModeScreenCamera);
        second->SetCamera(camera);
        second->SetPlaneDistance(50.0f);
        second->AwakeAfterLoad(2);
        UI::GetCanvasManager().SortRoots();
        ASSERT_EQ(RootList(), (Canvases{first, second}));

        // Nothing has changed since the baseline, so this awake leaves the order alone.
        second->AwakeAfterLoad(16);
        EXPECT_EQ(RootList(), (Canvases{first, second}));

        // Stored without the awake's handling, as an edit of the serialized field is.
        second->SetPlaneDistance(200.0f);
        EXPECT_EQ(RootList(), (Canvases{first, second}));
        // The awake sees 50 become 200 and sorts again. 200 is farther than 100, so the second
        // canvas moves to the front.
        second->AwakeAfterLoad(16);
        EXPECT_EQ(RootList(), (Canvases{second, first}));
    }

    TEST_F(CanvasTreeTest, OverrideSortingMovesANestedCanvasToTheRootsAndBack)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeWorld, &ObjectOf(*root));
        EXPECT_EQ(nested->GetParentCanvas(), root);
        EXPECT_EQ(RootList(), Canvases{root});
        // The nested list has its own container type, so it is copied into a vector for the
        // comparison.
        EXPECT_EQ(Canvases(root->GetNestedCanvases().begin(), root->GetNestedCanvases().end()), Canvases{nested});

        nested->SetOverrideSorting(true);
        EXPECT_EQ(nested->GetParentCanvas(), root) << "the parent link stays";
        EXPECT_EQ(RootList(), (Canvases{root, nested}));
        // A canvas is listed in one place only. If it stayed here as well as among the roots, it
        // would be reached twice.
        EXPECT_TRUE(root->GetNestedCanvases().empty());

        nested->SetOverrideSorting(false);
        EXPECT_EQ(RootList(), Canvases{root});
        EXPECT_EQ(root->GetNestedCanvases().size(), 1u);
    }

    TEST_F(CanvasTreeTest, TheParentSearchSkipsACanvasOnAnInactiveUnregisteredObject)
    {
        UI::Canvas* top = MakeCanvas("Top", UI::kRenderModeWorld);
        GameObject* middle = MakeUIObject("Middle", &ObjectOf(*top));
        // The object must be inactive before the canvas is added, otherwise the canvas would be
        // registered and the search would stop at it.
        middle->SetActive(false);
        UI::Canvas* dead = static_cast<UI::Canvas*>(AddComponentUnchecked(*middle, ::TypeOf<UI::Canvas>()));
        ASSERT_FALSE(dead->IsAddedToManager());
        // The holder starts outside the tree, so its canvas first registers as a root without a
        // parent.
        GameObject* holder = MakeUIObject("Holder");
        UI::Canvas* child = MakeCanvas("Child", UI::kRenderModeWorld, holder);
        EXPECT_EQ(child->GetParentCanvas(), nullptr);
        // Active on its own but under the inactive middle: registered nowhere, found above.
        TransformOf(*holder).SetParent(&TransformOf(*middle));
        holder->SetActive(true);
        // The search climbs from the holder, passes over the unregistered canvas on the middle
        // object and stops at the top one.
        child->FindParentCanvas();
        EXPECT_EQ(child->GetParentCanvas(), top);
        EXPECT_EQ(top->GetNestedCanvases().size(), 1u);
    }

    TEST_F(CanvasTreeTest, DisablingAParentMakesItsNestedCanvasesRoots)
    {
        UI::Canvas* top = MakeCanvas("Top", UI::kRenderModeWorld);
        UI::Canvas* parent = MakeCanvas("Parent", UI::kRenderModeWorld, &ObjectOf(*top));
        UI::Canvas* a = MakeCanvas("A", UI::kRenderModeWorld, &ObjectOf(*parent));
        UI::Canvas* b = MakeCanvas("B", UI::kRenderModeWorld, &ObjectOf(*parent));
        ASSERT_EQ(a->GetParentCanvas(), parent);
        ASSERT_EQ(parent->GetNestedCanvases().size(), 2u);

        // Both children search again from their own transforms. The top canvas loses one nested
        // canvas and gains two.
        parent->SetEnabled(false);
        EXPECT_TRUE(parent->IsRemoved());
        EXPECT_EQ(parent->GetParentCanvas(), nullptr);
        EXPECT_EQ(a->GetParentCanvas(), top) << "the search goes on past the removed canvas";
        EXPECT_EQ(b->GetParentCanvas(), top);
        EXPECT_EQ(top->GetNestedCanvases().size(), 2u);

        // The parent is still disabled, so no enabled canvas remains above either child and both
        // become roots.
        top->SetEnabled(false);
        EXPECT_EQ(a->GetParentCanvas(), nullptr);
        EXPECT_EQ(RootList(), (Canvases{a, b}));

        // Enabling the parent claims both children back. It becomes the only root, because the top
        // canvas is still disabled.
        parent->SetEnabled(true);
        EXPECT_EQ(a->GetParentCanvas(), parent);
        EXPECT_EQ(RootList(), Canvases{parent});
    }

    TEST_F(CanvasTreeTest, ReparentingATransformFindsTheNewParentCanvas)
    {
        UI::Canvas* first = MakeCanvas("First", UI::kRenderModeWorld);
        UI::Canvas* second = MakeCanvas("Second", UI::kRenderModeWorld);
        UI::Canvas* moved = MakeCanvas("Moved", UI::kRenderModeWorld, &ObjectOf(*first));
        ASSERT_EQ(moved->GetParentCanvas(), first);
        // The flags are cleared so that the dirty checks below can only pass through the
        // reparenting.
        first->GetInstructionList().flags = 0;
        second->GetInstructionList().flags = 0;
        // Only the transform is touched. The canvas has to learn of its new parent from the
        // hierarchy change.
        TransformOf(ObjectOf(*moved)).SetParent(&TransformOf(ObjectOf(*second)));
        EXPECT_EQ(moved->GetParentCanvas(), second);
        EXPECT_TRUE(first->GetNestedCanvases().empty());
        EXPECT_EQ(second->GetNestedCanvases().size(), 1u);
        // Both instruction lists are out of date: the old parent lost a canvas and the new one
        // gained it.
        EXPECT_TRUE(first->GetInstructionList().IsHierarchyDirty());
        EXPECT_TRUE(second->GetInstructionList().IsHierarchyDirty());
        EXPECT_TRUE(second->IsHierarchyBoundsDirty());
        EXPECT_EQ(RootList(), (Canvases{first, second}));
    }

    TEST_F(CanvasTreeTest, TheConsistencyCheckRepairsMembership)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeWorld, &ObjectOf(*root));
        // The canvas is taken off the list behind its back, so its membership no longer agrees
        // with its place in the hierarchy.
        UI::GetCanvasManager().RemoveNested(*root, *nested);
        nested->CheckConsistency();
        EXPECT_EQ(root->GetNestedCanvases().size(), 1u) << "listed again under its parent";
        EXPECT_EQ(RootList(), Canvases{root});
    }

    TEST_F(CanvasTreeTest, NestedOrderPutsUnplacedCanvasesLast)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
        // The canvases are created in the reverse of the expected order, so the result cannot come
        // from creation order.
        UI::Canvas* unplaced = MakeCanvas("Unplaced", UI::kRenderModeWorld, &ObjectOf(*root));
        UI::Canvas* second = MakeCanvas("Second", UI::kRenderModeWorld, &ObjectOf(*root));
        UI::Canvas* first = MakeCanvas("First", UI::kRenderModeWorld, &ObjectOf(*root));
        second->SetNestedOrderIndex(2.0f);
        first->SetNestedOrderIndex(0.0f);
        // The indices 0, 2 and unplaced must come out in that order. A plain numeric comparison
        // would put the unplaced -1 first.
        UI::CanvasManager::SortNested(*root);
        EXPECT_EQ(Canvases(root->GetNestedCanvases().begin(), root->GetNestedCanvases().end()),
                  (Canvases{first, second, unplaced}));
        EXPECT_FALSE(UI::CanvasNestedLess(*unplaced, *first));
        EXPECT_TRUE(UI::CanvasNestedLess(*first, *unplaced));
    }

    TEST_F(CanvasTreeTest, OverlayNestedCanvasesSortBySortingOrderBeforePlacement)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeScreenOverlay);
        UI::Canvas* high = MakeCanvas("High", UI::kRenderModeWorld, &ObjectOf(*root));
        UI::Canvas* low = MakeCanvas("Low", UI::kRenderModeWorld, &ObjectOf(*root));
        // The override must precede the sorting order, which a nested canvas without it refuses.
        high->SetOverrideSorting(true);
        high->SetSortingOrder(4);
        // By placement alone the high canvas would come first, with 0 before 1, so only the
        // sorting order can produce the opposite result.
        high->SetNestedOrderIndex(0.0f);
        low->SetNestedOrderIndex(1.0f);
        EXPECT_TRUE(UI::CanvasNestedLess(*low, *high)) << "order 0 before order 4, whatever the placement";
        EXPECT_FALSE(UI::CanvasNestedLess(*high, *low));
    }
}

}  // namespace canvas_tree_tests
