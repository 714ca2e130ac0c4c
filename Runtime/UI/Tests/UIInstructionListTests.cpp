// The instruction list's data model: appending and releasing handles, clearing, the mesh
// references it holds, and the bounds step.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/UI/Canvas/UIInstructionList.h"

namespace ui_instruction_list_tests
{

namespace
{
    using UI::UIInstruction;
    using UI::UIInstructionHandle;
    using UI::UIInstructionList;

    // Append, Clear and a Release that takes effect must each leave exactly these two bits set.
    const uint16_t kBothDirty = UIInstructionList::kBatchesDirty | UIInstructionList::kHierarchyDirty;

    // One test-owned reference; the test checks what the list adds and gives back.
    struct MeshData
    {
        // The new data starts with one reference, which belongs to this struct, so a test expects
        // 1 plus the number of instructions holding the mesh.
        MeshData() : data(MORVA_NEW(SharedMeshData, kMemVertexData)(kMemVertexData)) {}
        ~MeshData() { data->Release(); }
        SharedMeshData* data;
    };

    TEST(UIInstructionListTest, ANewInstructionHoldsItsInitialValues)
    {
        const UIInstruction instruction;
        for (int material : instruction.materials)
            EXPECT_EQ(material, 0);
        EXPECT_EQ(instruction.subMeshCount, 0);
        EXPECT_EQ(instruction.geometry, nullptr);
        // In the flat array of sixteen, indices 0, 5, 10 and 15 form the diagonal, so this checks
        // for the identity matrix.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(instruction.matrix[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
        EXPECT_EQ(instruction.localBounds, UI::EmptyMinMaxAABB());
        EXPECT_EQ(instruction.canvasBounds, UI::EmptyMinMaxAABB());
        EXPECT_EQ(instruction.color, ColorRGBAf(1, 1, 1, 1));
        EXPECT_EQ(instruction.inheritedAlpha, 1.0f);
        EXPECT_EQ(instruction.flat, 1);
        EXPECT_EQ(instruction.nestedCanvasPlaceholder, 0);
        EXPECT_EQ(instruction.cull, 0);

        const UIInstructionHandle handle;
        EXPECT_FALSE(handle.IsPlaced());
        EXPECT_EQ(handle.instructionIndex, -1);
        EXPECT_EQ(handle.slotIndex, -1);
        EXPECT_EQ(handle.absoluteDepth, -1);
    }

    TEST(UIInstructionListTest, AppendNamesInstructionAndSlotAndDirtiesTheList)
    {
        UIInstructionList list;
        UIInstructionHandle main, pop;
        list.Append(main);
        // Zeroed so that the check below proves the second Append sets both bits itself, not that
        // they were left over from the first.
        list.flags = 0;
        list.Append(pop);
        EXPECT_EQ(list.flags, kBothDirty);
        EXPECT_EQ(main.list, &list);
        EXPECT_EQ(main.instructionIndex, 0);
        EXPECT_EQ(pop.instructionIndex, 1);
        EXPECT_EQ(pop.slotIndex, 1);
        ASSERT_EQ(list.slots.size(), 2u);
        // A slot stores the address of the caller's handle, so a placed handle has to stay where
        // it is in memory.
        EXPECT_EQ(list.slots[0], &main);
        EXPECT_EQ(list.slots[1], &pop);
        EXPECT_EQ(&list.GetInstruction(pop), &list.instructions[1]);
    }

    TEST(UIInstructionListTest, ReleaseEmptiesTheSlotAndGivesTheMeshBack)
    {
        // Declared before the list and so destroyed after it: the list can drop its references
        // while the test's own still keeps the data alive.
        MeshData mesh;
        UIInstructionList list;
        UIInstructionHandle first, second;
        UIInstructionList::SetGeometry(list.Append(first), mesh.data);
        UIInstructionList::SetGeometry(list.Append(second), mesh.data);
        // One reference from the test plus one for each of the two instructions.
        EXPECT_EQ(mesh.data->GetReferenceCount(), 3);
        list.flags = 0;

        list.Release(first);
        EXPECT_EQ(mesh.data->GetReferenceCount(), 2);
        EXPECT_EQ(list.instructions[0].geometry, nullptr);
        // The slot is emptied, not removed, so the second handle keeps its slot index and needs no
        // update.
        EXPECT_EQ(list.slots[0], nullptr);
        EXPECT_EQ(list.slots[1], &second);
        EXPECT_FALSE(first.IsPlaced());
        EXPECT_EQ(first.instructionIndex, -1);
        EXPECT_EQ(list.flags, kBothDirty);

        // A handle of another list, or one already released, changes nothing here.
        UIInstructionList other;
        // With the flags at zero, the last check of this test shows that a Release without effect
        // does not mark the list dirty either.
        list.flags = 0;
        other.Release(second);
        list.Release(first);
        EXPECT_EQ(second.list, &list);
        EXPECT_EQ(list.slots[1], &second);
        EXPECT_EQ(mesh.data->GetReferenceCount(), 2);
        EXPECT_EQ(list.flags, 0);
    }

    TEST(UIInstructionListTest, ClearResetsEveryHandleAndKeepsMatrixAndFlags)
    {
        MeshData mesh;
        UIInstructionList list;
        list.canvasMatrix.SetTranslate(Vector3f(1, 2, 3));
        UIInstructionHandle a, b;
        // Only the first instruction gets a mesh, so Clear also has to cope with one whose
        // geometry is null.
        UIInstructionList::SetGeometry(list.Append(a), mesh.data);
        list.Append(b);
        // The depths and totals are set by hand because they would otherwise still have their
        // initial values, and a reset would not show.
        a.absoluteDepth = 0;
        b.absoluteDepth = 1;
        list.vertexTotal = 8;
        list.indexTotal = 12;

        list.Clear();
        EXPECT_EQ(mesh.data->GetReferenceCount(), 1);
        EXPECT_TRUE(list.slots.empty());
        EXPECT_TRUE(list.instructions.empty());
        EXPECT_EQ(list.vertexTotal, 0u);
        EXPECT_EQ(list.indexTotal, 0u);
        for (const UIInstructionHandle* handle : {&a, &b})
        {
            EXPECT_FALSE(handle->IsPlaced());
            EXPECT_EQ(handle->instructionIndex, -1);
            EXPECT_EQ(handle->slotIndex, -1);
            EXPECT_EQ(handle->absoluteDepth, -1);
        }
        // Elements 12 to 14 hold the translation, which Clear must leave as it was set above.
        EXPECT_EQ(Vector3f(list.canvasMatrix[12], list.canvasMatrix[13], list.canvasMatrix[14]), Vector3f(1, 2, 3));
        EXPECT_EQ(list.flags, kBothDirty);
    }

    TEST(UIInstructionListTest, DestroyingTheListGivesItsMeshReferencesBack)
    {
        MeshData mesh;
        // The handle outlives the list, so the list's destructor has to reset it, or it would go
        // on pointing at a destroyed list.
        UIInstructionHandle handle;
        {
            UIInstructionList list;
            UIInstructionList::SetGeometry(list.Append(handle), mesh.data);
            // Replacing the geometry gives the old reference back first.
            UIInstructionList::SetGeometry(list.GetInstruction(handle), mesh.data);
            // Setting the same mesh twice counts once: the test's reference plus the instruction's
            // gives 2, not 3.
            EXPECT_EQ(mesh.data->GetReferenceCount(), 2);
        }
        EXPECT_EQ(mesh.data->GetReferenceCount(), 1);
        EXPECT_FALSE(handle.IsPlaced());
    }

    TEST(UIInstructionListTest, BoundsStepTransformsAndBuildsTheOverlapRectangle)
    {
        UIInstruction instruction;
        instruction.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(10, 20, 0));
        instruction.matrix.SetTranslate(Vector3f(5, -5, 0.0005f));
        UI::UpdateCanvasBounds(instruction);
        // The translation is added to both corners: (0, 0) becomes (5, -5) and (10, 20) becomes
        // (15, 15).
        EXPECT_EQ(instruction.canvasBounds, MinMaxAABB(Vector3f(5, -5, 0.0005f), Vector3f(15, 15, 0.0005f)));
        // The first four values are min x, min y, -max x, -max y and the last four max x, max y,
        // -min x, -min y. Two rectangles overlap when the first four of one are each below the
        // last four of the other.
        const float expected[8] = {5, -5, -15, -15, 15, 15, -5, 5};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(instruction.overlapRect[i], expected[i]) << i;
        // A z of 0.0005 is still within the 0.001 tolerance.
        EXPECT_EQ(instruction.flat, 1);

        // Past 0.001 on either side of z = 0 the instruction is not flat any more.
        instruction.matrix.SetTranslate(Vector3f(0, 0, -0.002f));
        UI::UpdateCanvasBounds(instruction);
        EXPECT_EQ(instruction.flat, 0);
        // Here the matrix is the identity and the box itself is one unit deep, so its far side
        // alone breaks flatness.
        instruction.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        instruction.matrix.SetIdentity();
        UI::UpdateCanvasBounds(instruction);
        EXPECT_EQ(instruction.flat, 0);
    }

    TEST(UIInstructionListTest, AnEmptyLocalBoxStaysEmptyThroughAnyMatrix)
    {
        UIInstruction instruction;
        // Zero times infinity is NaN, so multiplying the corners of the empty box through this
        // matrix would spoil the bounds.
        instruction.matrix.SetScale(Vector3f(2, 0, 1));  // a zero entry meets the infinite corners
        UI::UpdateCanvasBounds(instruction);
        EXPECT_EQ(instruction.canvasBounds, UI::EmptyMinMaxAABB());
        for (float value : instruction.overlapRect)
            EXPECT_FALSE(isnan(value));
    }
}  // namespace

}  // namespace ui_instruction_list_tests
