// Per-object probe state: reflection and light probes into the device's built-ins and the
// batcher's per-draw sheet, the open group ended only when the values change, and the sheet
// handed to the device with the next node.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Runtime/Camera/RenderLoops/ProbeState.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace probe_state_tests
{

namespace
{
    // The callbacks do nothing: the tests look at the batcher's counters and the device's log and
    // values.
    void DrawOne(const void*, const RenderNode*, uint32_t, uint32_t, int) {}
    void DrawMany(const void*, const RenderNode*, const uint32_t*, uint32_t, uint32_t) {}

    class ProbeState : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The recording device is a member of the fixture, so the earlier one is remembered
            // and put back in TearDown before that member is destroyed.
            m_Previous = GetUncheckedGraphicsDevice();
            SetGfxDevice(&device);
            memset(&node, 0, sizeof(node));
            // With single and batched callbacks and the batching key in place, repeated adds of
            // this node can join one group.
            node.draw = &DrawOne;
            node.drawBatch = &DrawMany;
            node.batchKeys[0] = kRenderNodeAllowBatching;
            memset(&record, 0, sizeof(record));
            // Centre 1 and extent 2 on x give a box from -1 to 3, and the texture numbers differ
            // so the two probes cannot be confused.
            record.entries[0].center[0] = 1.0f;
            record.entries[0].extents[0] = 2.0f;
            record.entries[0].textureID = 55;
            record.entries[0].hdrDecode[0] = 3.0f;
            record.entries[1].textureID = 56;
            record.blendWeight = 0.5f;
        }
        void TearDown() override { SetGfxDevice(m_Previous); }

        const BuiltinVector& Builtin(int param) const { return device.GetBuiltinParamValues().vectors[param]; }
        // Counts log lines that begin with the call's name; rfind from position 0 is a prefix
        // test. The total covers the device's whole life, so tests compare it before and after a
        // step.
        int HandOvers() const
        {
            int count = 0;
            for (const std::string& line : device.GetLog())
                count += line.rfind("SetShaderPropertiesCopied", 0) == 0 ? 1 : 0;
            return count;
        }

        RecordingGfxDevice device;
        RenderNode node;
        ReflectionProbeBlendData record;

    private:
        GfxDevice* m_Previous = nullptr;
    };
}

TEST_F(ProbeState, EqualReflectionProbesKeepTheBatchAndAnotherBlendDistanceEndsIt)
{
    // The node array holds a single node, which is why each Add passes index 0.
    RenderNodeBatcher batcher(nullptr, &node, true);
    batcher.ForceValidPassForTesting(0);
    ReflectionProbeState state;
    SetupReflectionProbeState(state, batcher);
    EXPECT_EQ(state.current.entries[0].textureID, 0);
    EXPECT_TRUE(batcher.GetProperties().IsEmpty()) << "set-up writes only the built-ins";

    // The state still holds the zeroed values from set-up, so the first record counts as a change.
    // No node has been added yet, hence no flush is counted for it.
    EXPECT_TRUE(ApplyReflectionProbeStateIfChanged(state, record));
    batcher.Add(0, 0);
    EXPECT_FALSE(ApplyReflectionProbeStateIfChanged(state, record));
    batcher.Add(0, 0);
    EXPECT_EQ(batcher.GetFlushCount(kBatchFlushReflectionProbes), 0);

    record.blendWeight = 0.75f;
    // 0.5 against 0.75 is a change, so the open group of two nodes is drawn before the new values
    // take effect.
    EXPECT_TRUE(ApplyReflectionProbeStateIfChanged(state, record));
    EXPECT_EQ(batcher.GetFlushCount(kBatchFlushReflectionProbes), 1);
    EXPECT_EQ(batcher.GetDrawCallCount(), 1) << "the two nodes went as one group";

    // Each probe takes three vectors in a row: decode values, box maximum, then box minimum with
    // the blend distance in w.
    EXPECT_FLOAT_EQ(Builtin(kShaderVecSpecCube0HDR).x, 3.0f);
    EXPECT_FLOAT_EQ(Builtin(kShaderVecSpecCube0HDR + 1).x, 3.0f) << "box max = centre + extents";
    EXPECT_FLOAT_EQ(Builtin(kShaderVecSpecCube0HDR + 2).x, -1.0f) << "box min = centre - extents";
    EXPECT_FLOAT_EQ(Builtin(kShaderVecSpecCube0HDR + 2).w, 0.75f) << "the blend distance";
    EXPECT_FLOAT_EQ(Builtin(kShaderVecSpecCube1HDR + 2).w, 1.0f);
    EXPECT_EQ(device.GetBuiltinParamValues().textures[kShaderTexSpecCube1].fields[0], 56);

    ShaderPropertySheet& sheet = batcher.GetProperties();
    const int boxMin = sheet.FindProperty(PropertyNameToIndex("morva_SpecCube0_BoxMin"), kShaderPropVector);
    ASSERT_GE(boxMin, 0);
    EXPECT_FLOAT_EQ(sheet.GetVector(boxMin).w, 0.75f);
    const TexturePropertyValue* cube = sheet.FindTextureValue(PropertyNameToIndex("morva_SpecCube0"));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->textureID, 55);

    // The next node hands the sheet over and empties it.
    const int before = HandOvers();
    batcher.Add(0, 0);
    EXPECT_EQ(HandOvers(), before + 1);
    EXPECT_TRUE(batcher.GetProperties().IsEmpty());
}

TEST_F(ProbeState, LightProbeVectorsAreAppendedOnlyWhenTheCoefficientsChange)
{
    RenderNodeBatcher batcher(nullptr, &node, true);
    batcher.ForceValidPassForTesting(0);
    LightProbeState state;
    SetupLightProbeState(state, batcher);
    EXPECT_FLOAT_EQ(Builtin(kShaderVecSHAr + 6).w, 1.0f) << "morva_SHC of zero coefficients";

    // Nine coefficients for each of three colours. With the rest at zero, red c3 arrives as x and
    // red c0 as w of the first vector.
    float coefficients[27] = {};
    coefficients[0] = 0.5f;  // red c0
    coefficients[3] = 0.25f; // red c3
    EXPECT_TRUE(ApplyLightProbeStateIfChanged(state, coefficients));
    batcher.Add(0, 0);
    EXPECT_FALSE(ApplyLightProbeStateIfChanged(state, coefficients));
    EXPECT_EQ(batcher.GetFlushCount(kBatchFlushLightProbes), 0);
    EXPECT_FLOAT_EQ(Builtin(kShaderVecSHAr).x, 0.25f);
    EXPECT_FLOAT_EQ(Builtin(kShaderVecSHAr).w, 0.5f);

    coefficients[0] = 1.0f;
    EXPECT_TRUE(ApplyLightProbeStateIfChanged(state, coefficients));
    // The first change came before any node was added and ended nothing; this one closes the group
    // holding the node added above.
    EXPECT_EQ(batcher.GetFlushCount(kBatchFlushLightProbes), 1);
    const int shar = batcher.GetProperties().FindProperty(PropertyNameToIndex("morva_SHAr"), kShaderPropVector);
    ASSERT_GE(shar, 0);
    EXPECT_FLOAT_EQ(batcher.GetProperties().GetVector(shar).w, 1.0f);
}

TEST_F(ProbeState, AnInvalidPassDropsTheSheetsValues)
{
    RenderNodeBatcher batcher(nullptr, &node, true);
    // ForceValidPassForTesting is left out on purpose here, so the batcher has no pass to draw
    // with.
    LightProbeState state;
    SetupLightProbeState(state, batcher);
    float coefficients[27] = {1.0f};
    // This variant writes without comparing, so the sheet is filled whatever the state held.
    ApplyLightProbeState(state, coefficients);
    EXPECT_FALSE(batcher.GetProperties().IsEmpty());
    const int before = HandOvers();
    batcher.Add(0, 0);  // no valid pass
    // The values are dropped even though nothing is drawn, so they cannot carry over to a later
    // node; the unchanged hand-over count shows that the device never received them.
    EXPECT_TRUE(batcher.GetProperties().IsEmpty());
    EXPECT_EQ(HandOvers(), before);
}

}  // namespace probe_state_tests
