// The built-in values record that feeds both the device's block and the next draw's sheet,
// and the instanced-batch join test over property-block and layout keys.
#include <gtest/gtest.h>

#include <string.h>

#include "Runtime/Camera/BuiltinValuesSetter.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace batch_properties_tests
{

namespace
{
    // Keeps a copy of every sheet handed over for the next draw.
    class SheetCapturingDevice : public RecordingGfxDevice
    {
    public:
        // The sheet is copied before the call is passed on, since the setter empties its own sheet
        // once the hand-over is done; a kept reference would show nothing to the checks that
        // follow.
        void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
        {
            received.CopyFrom(properties);
            ++handovers;
            RecordingGfxDevice::SetShaderPropertiesCopied(properties);
        }
        ShaderPropertySheet received;
        int handovers = 0;
    };

    // Turns a property name into the index that the sheets are searched by, so a test can look a
    // property up under the same key that the setter or the batcher uses.
    int32_t Name(const char* name) { return PropertyNameToIndex(name); }
}

TEST(BuiltinValuesSetterTest, AValueGoesToTheDeviceBlockAndTheNextDrawsSheet)
{
    SheetCapturingDevice device;
    BuiltinValuesSetter setter(device);
    EXPECT_FALSE(setter.HasValues());
    setter.SetVector(kShaderVecWorldSpaceCameraPos, Vector4f(1, 2, 3, 1));
    EXPECT_TRUE(setter.HasValues());
    // A pending entry alone counts too; it shares the camera position's values.
    const int own = setter.sheet->FindProperty(Name("_WorldSpaceCameraPos"), kShaderPropVector);
    ASSERT_GE(own, 0);
    // The descriptor says where the camera position's values lie in the sheet. Handing it to a
    // second name below makes that name read the same four floats, with no values of its own.
    const uint32_t descriptor = setter.sheet->GetDescriptor(own);
    DynamicPropertySheet pendingOnly;
    EXPECT_TRUE(pendingOnly.AddPending(kShaderPropVector, Name("_Tint"), 0));
    EXPECT_TRUE(pendingOnly.HasDynamicEntries());
    // After the merge _Tint must read as (1, 2, 3, 1), the values set for the camera position.
    // That is why z is expected to be 3 further down although nothing sets _Tint directly.
    ASSERT_TRUE(setter.sheet->AddPending(kShaderPropVector, Name("_Tint"), descriptor));
    const BuiltinVector& slot = device.GetBuiltinParamValues().GetVector(kShaderVecWorldSpaceCameraPos);
    EXPECT_EQ(slot.x, 1.0f);
    EXPECT_EQ(slot.z, 3.0f);

    setter.Apply();
    ASSERT_EQ(device.handovers, 1);
    const int position = device.received.FindProperty(Name("_WorldSpaceCameraPos"), kShaderPropVector);
    const int folded = device.received.FindProperty(Name("_Tint"), kShaderPropVector);
    ASSERT_GE(position, 0);
    ASSERT_GE(folded, 0) << "the pending entry was merged before the hand-over";
    EXPECT_EQ(device.received.GetVector(position).y, 2.0f);
    EXPECT_EQ(device.received.GetVector(folded).z, 3.0f);
    EXPECT_FALSE(setter.HasValues()) << "cleared after the hand-over";
    // A count of 1 means that nobody but the setter still holds the sheet, so the hand-over left
    // no reference behind.
    EXPECT_EQ(setter.sheet->GetReferenceCount(), 1);
}

// [SECTION] Instanced batches
namespace
{
    class InstancedBatchJoin : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Zeroing gives the node no property sheet and both keys 0, so a test states what it
            // needs through Block alone.
            memset(&node, 0, sizeof(node));
            sheet.SetVector(Name("_Color"), Vector4f(1, 1, 1, 1), 0);
            sheet.SetFloat(Name("_Cutoff"), 0, 0.5f);
            // The batch starts with block key 10 and layout key 20, and the tests pick their node
            // keys against these: 10 is the same block, 20 the same layout, and other numbers are
            // something new.
            batch.propertyBlock = 10;
            batch.layout = 20;
            batch.sheet = &sheet;
            batch.state = InstancedBatchState::kLayoutCompatible;
        }
        // Key 0 is held against the batch's propertyBlock and key 1 against its layout. The block
        // itself matters only when the layout key is one the batch has not just judged.
        void Block(int32_t contentKey, int32_t layoutKey, ShaderPropertySheet* block)
        {
            node.propertySheetKeys[0] = contentKey;
            node.propertySheetKeys[1] = layoutKey;
            node.propertySheet = block;
        }

        RenderNode node;
        DynamicPropertySheet sheet;
        InstancedBatchState batch;
    };
}

TEST_F(InstancedBatchJoin, TheSamePropertyBlockJoinsWhateverItsLayout)
{
    ShaderPropertySheet odd;
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    odd.SetMatrix(Name("_Other"), matrix, 0);
    Block(10, 99, &odd);
    batch.state = 0;  // even with the current layout incompatible
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, kRenderNodeAllowInstancing), kInstancedBatchJoins);
    EXPECT_EQ(batch.layout, 20) << "the layout is not looked at";

    // Without a dynamic sheet only the same block joins.
    batch.sheet = nullptr;
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, kRenderNodeAllowInstancing), kInstancedBatchJoins);
    // Layout 20 equals the batch's own, yet the node is turned away: with a different block and no
    // dynamic sheet, a matching layout does not help.
    Block(11, 20, nullptr);
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, kRenderNodeAllowInstancing), kInstancedBatchNoDynamicSheet);
}

TEST_F(InstancedBatchJoin, AConstrainedBatchBreaksOnAnotherInstancingFlagPair)
{
    // The constraint bit turns the check on, and the value 1 at the shift is the flag pair the
    // batch demands. It matches a node that allows plain instancing, but not a procedural one or
    // one with neither flag.
    batch.state |= InstancedBatchState::kConstrainsNodeFlags | (1u << InstancedBatchState::kFlagPairShift);
    Block(10, 20, nullptr);
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, kRenderNodeAllowInstancing), kInstancedBatchJoins);
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, kRenderNodeAllowProceduralInstancing), kInstancedBatchFlagsDiffer);
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, 0), kInstancedBatchFlagsDiffer) << "even the same block";
    // Only the constraint bit is cleared. The stored pair stays in the state but no longer counts,
    // so the same node with flags 0 now joins.
    batch.state &= ~InstancedBatchState::kConstrainsNodeFlags;
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, 0), kInstancedBatchJoins);
}

TEST_F(InstancedBatchJoin, ANewLayoutJoinsWhenItsPropertiesLieAsInTheSheet)
{
    // Same names, kinds and order as the fixture's sheet, but other values (0.25 against 0.5 for
    // _Cutoff). Values may differ between instances; only the places of the properties have to
    // agree.
    ShaderPropertySheet matching;
    matching.SetVector(Name("_Color"), Vector4f(0, 1, 0, 1), 0);
    matching.SetFloat(Name("_Cutoff"), 0, 0.25f);
    ShaderPropertySheet misplaced;  // _Color where the sheet has nothing of its kind
    misplaced.SetFloat(Name("_Cutoff"), 0, 0.25f);
    misplaced.SetVector(Name("_Glow"), Vector4f(0, 0, 0, 0), 0);
    misplaced.SetVector(Name("_Color"), Vector4f(0, 1, 0, 1), 0);

    Block(11, 21, &matching);
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, 0), kInstancedBatchJoins);
    // A join by layout moves the batch on to that layout, so the next node with key 21 need not
    // have its properties compared again.
    EXPECT_EQ(batch.layout, 21);

    Block(12, 22, &misplaced);
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, 0), kInstancedBatchLayoutIncompatible);
    EXPECT_EQ(batch.state & InstancedBatchState::kLayoutCompatible, 0);
    // The same incompatible layout again, with another block: still out.
    Block(13, 22, &misplaced);
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, 0), kInstancedBatchLayoutIncompatible);
    // A compatible layout after an incompatible one: compatible again, but this node breaks.
    Block(14, 21, &matching);
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, 0), kInstancedBatchLayoutIncompatible);
    EXPECT_NE(batch.state & InstancedBatchState::kLayoutCompatible, 0);
    // Now the batch's layout is 21 and marked compatible, so another block with that layout joins.
    // The node before it broke the batch only because the mark was still that of layout 22.
    Block(15, 21, &matching);
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, 0), kInstancedBatchJoins);
    // No block (layout key 0) counts as compatible.
    Block(0, 0, nullptr);
    EXPECT_EQ(CanJoinInstancedBatch(batch, node, 0), kInstancedBatchJoins);
}

}  // namespace batch_properties_tests
