// Light-probe sampling over a fake lighting area with four probes and two tetrahedra (one an
// outer cell of three corners), and the trackers that send spherical harmonics and probe
// occlusion only when they change, flushing the batch before.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/LightProbeSampling.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Lighting/LightProbeData.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"

namespace probe_tracker_tests
{

namespace
{
    // Probe k's coefficients are all k + 1; tetrahedron 0 joins probes 0-3, tetrahedron 1
    // is the outer cell 0, 1, 2. Every position lies in tetrahedron 0.
    class FakeProbeLighting : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        // The position is ignored and the hint is stored, so a test can prove that the caller's
        // hint arrived. The four weights sum to 1 and all differ, which means a corner swapped or
        // skipped by the sampler changes the blended result.
        int FindLightProbeTetrahedron(const LightProbeData&, const Vector3f&, int hint, float weights[4]) const override
        {
            lastHint = hint;
            const float w[4] = {0.1f, 0.2f, 0.3f, 0.4f};
            memcpy(weights, w, sizeof(w));
            return 0;
        }
        // An index outside 0 to 1 returns false and leaves the output array untouched. The -1 in
        // the fourth place of tetrahedron 1 marks a corner that does not exist, so a caller has to
        // test each index before reading a probe with it.
        bool GetTetrahedronProbes(const LightProbeData&, int tetrahedron, int32_t probes[4]) const override
        {
            static const int32_t kCorners[2][4] = {{0, 1, 2, 3}, {0, 1, 2, -1}};
            if (tetrahedron < 0 || tetrahedron > 1)
                return false;
            memcpy(probes, kCorners[tetrahedron], sizeof(kCorners[0]));
            return true;
        }
        // Mutable because the lookup that writes it is const. The start value -2 differs from the
        // hint 7 used below and from -1, the index of an invalid sample.
        mutable int lastHint = -2;
    };

    // Both callbacks are empty: the tests read flush counts and pass properties, so a node needs
    // something callable here but no drawing.
    void DrawOne(const void*, const RenderNode*, uint32_t, uint32_t, int) {}
    void DrawMany(const void*, const RenderNode*, const uint32_t*, uint32_t, uint32_t) {}

    // Fixture that installs the fake lighting and fills one context and one node by hand. The
    // context holds raw pointers to the arrays below, which works because they are members and
    // live as long as the test; a test changes a single context field to reach an edge case.
    class LightProbes : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The previous lighting is kept so TearDown can put it back; otherwise the global
            // pointer would refer to a member of a destroyed fixture.
            m_Previous = GetILighting();
            SetILighting(&lighting);
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 27; ++i)
                {
                    // Equal coefficients within a probe make any blend a constant, so one expected
                    // number checks all 27 values. Realtime data is filled here too, but stays out
                    // of use until a test points the context at it.
                    coefficients[k].sh[i] = (float)(k + 1);
                    realtime[k].sh[i] = 0.5f;
                }
            // Light 10 on channel 0 and light 20 on channel 2 at probes 0-2; light 30 on
            // channel 1 at probe 3.
            for (int k = 0; k < 3; ++k)
                occlusion[k] = LightProbeOcclusion{{10, 20, -1, -1}, {0.5f, 0.25f, 0, 0}, {0, 2, -1, -1}};
            // The three groups are read slot by slot: light index, occlusion value, shadow mask
            // channel. Here slot 0 says light 30 has occlusion 0.8 on channel 1, and -1 marks an
            // unused slot.
            occlusion[3] = LightProbeOcclusion{{30, -1, -1, -1}, {0.8f, 0, 0, 0}, {1, -1, -1, -1}};
            data.m_Positions.resize(4, Vector3f(0, 0, 0));
            // The fake never reads these tetrahedra, but their number matters: with an empty list
            // the sample search fails before a result can count.
            data.m_Tetrahedralization.m_Tetrahedra.resize(2, Tetrahedron{});
            // Zeroing first leaves the realtime coefficient pointer null, which is the baked-only
            // case.
            memset(&context, 0, sizeof(context));
            context.probes = &data;
            context.probeCoefficients = coefficients;
            context.probeCoefficientCount = 4;
            context.probeOcclusion = occlusion;
            context.probeOcclusionCount = 4;
            // With realtime coefficients of 0.5 this factor adds exactly 1 to each probe, so probe
            // k goes from k + 1 to k + 2.
            context.realtimeGIFactor = 2.0f;
            // No probe has this value, so finding 0.125 in a sent property shows that the ambient
            // probe was the source.
            for (int i = 0; i < 27; ++i)
                context.ambientProbe[i] = 0.125f;
            memset(&node, 0, sizeof(node));
            node.draw = &DrawOne;
            node.drawBatch = &DrawMany;
            node.batchKeys[0] = kRenderNodeAllowBatching;
        }
        void TearDown() override { SetILighting(m_Previous); }

        // Clears the renderer flags so that the sample's index is read as a tetrahedron, even
        // after an earlier call to Fixed on the same node.
        void Sample(int tetrahedron, float w0, float w1, float w2, float w3)
        {
            node.rendererFlags = 0;
            node.lightProbeSample = LightProbeSample{{w0, w1, w2, w3}, 0.0f, tetrahedron};
        }
        // With this flag the sample's tetrahedronIndex field carries a probe index instead, so
        // flag and sample have to be set together. Index 3 means probe 3 here, while as a
        // tetrahedron it would be out of range.
        void Fixed(int probe)
        {
            node.rendererFlags = kRendererFixedLightProbeIndex;
            MakeFixedProbeSample(probe, node.lightProbeSample);
        }

        FakeProbeLighting lighting;
        SphericalHarmonicsL2 coefficients[4];
        SphericalHarmonicsL2 realtime[4];
        LightProbeOcclusion occlusion[4];
        LightProbeData data;
        LightingContext context;
        RenderNode node;

    private:
        ILighting* m_Previous = nullptr;
    };

    void ExpectAll(const float sh[27], float value, const char* what)
    {
        for (int i = 0; i < 27; ++i)
            EXPECT_FLOAT_EQ(sh[i], value) << what << " coefficient " << i;
    }
}

TEST_F(LightProbes, ProbeCoefficientsAddTheScaledRealtimeOnesAndBlendOverTheCorners)
{
    float sh[27];
    GetProbeSH(context, 2, sh);
    ExpectAll(sh, 3.0f, "baked only");
    context.realtimeProbeCoefficients = realtime;
    GetProbeSH(context, 2, sh);
    ExpectAll(sh, 4.0f, "plus 0.5 x 2 realtime");
    // Index 4 equals the coefficient count and is the first one outside the set. The result is
    // written as zeros, so nothing of the previous 4.0 may remain in the array.
    GetProbeSH(context, 4, sh);
    ExpectAll(sh, 0.0f, "outside the set");
    GetProbeSH(context, -1, sh);
    ExpectAll(sh, 0.0f, "no probe");

    LightProbeSample sample = {{0.1f, 0.2f, 0.3f, 0.4f}, 0.0f, 0};
    InterpolateProbeSH(context, sample, sh);
    // Realtime coefficients are still on, so the corners hold 2, 3, 4 and 5: 0.2 + 0.6 + 1.2 + 2.0
    // = 4.0.
    ExpectAll(sh, 0.1f * 2 + 0.2f * 3 + 0.3f * 4 + 0.4f * 5, "four corners");
    // The fourth weight of 0.9 is a trap: corner 3 of the outer cell is -1 and its weight must not
    // count. The other three give 1.0 + 0.75 + 1.0 = 2.75.
    sample = {{0.5f, 0.25f, 0.25f, 0.9f}, 0.0f, 1};
    InterpolateProbeSH(context, sample, sh);
    ExpectAll(sh, 0.5f * 2 + 0.25f * 3 + 0.25f * 4, "an outer cell has three");
    sample.tetrahedronIndex = -1;
    InterpolateProbeSH(context, sample, sh);
    ExpectAll(sh, 0.0f, "invalid sample");
}

TEST_F(LightProbes, ASampleIsFoundFromTheHintOnlyWithTetrahedra)
{
    LightProbeSample sample;
    // The hint 7 lies beyond the two tetrahedra on purpose; it is passed on as it is, and the
    // index in the sample comes from the search.
    EXPECT_TRUE(FindLightProbeSample(context, Vector3f(1, 2, 3), 7, sample));
    EXPECT_EQ(lighting.lastHint, 7);
    EXPECT_EQ(sample.tetrahedronIndex, 0);
    EXPECT_FLOAT_EQ(sample.weights[3], 0.4f);

    // The fake would still answer 0, so the false result has to come from the check for an empty
    // list. The sample's index is also reset to -1, which keeps the earlier hit from being reused.
    data.m_Tetrahedralization.m_Tetrahedra.clear();
    EXPECT_FALSE(FindLightProbeSample(context, Vector3f(1, 2, 3), 7, sample));
    EXPECT_EQ(sample.tetrahedronIndex, -1);
    context.probes = nullptr;
    EXPECT_FALSE(FindLightProbeSample(context, Vector3f(1, 2, 3), 7, sample));

    // A fixed sample stores the probe index in the tetrahedron field and leaves the weights at
    // zero, so it has no meaning without the renderer flag that goes with it.
    MakeFixedProbeSample(3, sample);
    EXPECT_EQ(sample.tetrahedronIndex, 3);
    EXPECT_EQ(sample.weights[0], 0.0f);
}

TEST_F(LightProbes, OcclusionOfALightWeighsTheCornersThatKnowIt)
{
    const LightProbeSample sample = {{0.1f, 0.2f, 0.3f, 0.4f}, 0.0f, 0};
    // Probes 0-2 know light 10 and add 0.6 x 0.5 = 0.3; probe 3 does not and counts as unoccluded
    // with its full weight 0.4, which makes 0.7.
    EXPECT_FLOAT_EQ(GetProbeOcclusionForLight(context, sample, 10), 0.6f * 0.5f + 0.4f) << "probe 3 lacks light 10";
    EXPECT_FLOAT_EQ(GetProbeOcclusionForLight(context, sample, 99), 1.0f);
    // Probe 1 keeps light 20 in its second slot, so the lookup has to search the slots by light
    // index. No weights take part, and a probe index past the set gives 1.
    EXPECT_FLOAT_EQ(GetProbeOcclusionForLightAtProbe(context, 1, 20), 0.25f);
    EXPECT_FLOAT_EQ(GetProbeOcclusionForLightAtProbe(context, 9, 20), 1.0f);
    const LightProbeSample invalid = {{1, 0, 0, 0}, 0.0f, -1};
    EXPECT_FLOAT_EQ(GetProbeOcclusionForLight(context, invalid, 10), 1.0f);
    context.probeOcclusion = nullptr;
    EXPECT_FLOAT_EQ(GetProbeOcclusionForLight(context, sample, 10), 1.0f) << "no occlusion data";
}

// Here the result is per channel, and a corner without the channel adds nothing: channel 0 is 0.3,
// where the query for light 10 gives 0.7. A channel that no corner names becomes 1.
TEST_F(LightProbes, ProbeOcclusionPerShadowMaskChannel)
{
    float value[4];
    Sample(0, 0.1f, 0.2f, 0.3f, 0.4f);
    ProbeOcclusionTracker::GetProbeOcclusion(context, node, true, value);
    EXPECT_FLOAT_EQ(value[0], 0.6f * 0.5f);
    EXPECT_FLOAT_EQ(value[1], 0.4f * 0.8f);
    EXPECT_FLOAT_EQ(value[2], 0.6f * 0.25f);
    EXPECT_FLOAT_EQ(value[3], 1.0f) << "no slot names channel 3";

    Fixed(0);
    ProbeOcclusionTracker::GetProbeOcclusion(context, node, true, value);
    // A single fixed probe follows another rule: channels it does not name are 0, including
    // channel 3, which the blended case reports as 1.
    const float fixed[4] = {0.5f, 0.0f, 0.25f, 0.0f};
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(value[c], fixed[c]) << c;

    // With the switch off the occlusion data is ignored, although the node still has its fixed
    // probe, and each channel reads as unoccluded.
    ProbeOcclusionTracker::GetProbeOcclusion(context, node, false, value);
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(value[c], 1.0f) << "off: " << c;
    context.probeOcclusion = nullptr;
    ProbeOcclusionTracker::GetProbeOcclusion(context, node, true, value);
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(value[c], 1.0f) << "no data: " << c;
}

TEST_F(LightProbes, EqualProbesKeepTheBatchAndOtherProbesFlushIt)
{
    // The state is created just when absent and is not destroyed here, so a later test may find it
    // already present.
    if (GetGlobalShaderState() == nullptr)
        CreateGlobalShaderState();
    ShaderPassContext pass;
    RenderNodeBatcher batcher(nullptr, &node, true);
    batcher.ForceValidPassForTesting(0);
    SHTracker sh;
    ProbeOcclusionTracker probeOcclusion;

    Sample(0, 0.1f, 0.2f, 0.3f, 0.4f);
    // A fresh tracker has sent nothing yet, so the first Set reports a change. No node is in the
    // batch at this point, which is why the flush count is still 0 below.
    EXPECT_TRUE(sh.Set(batcher, pass, context, node, true));
    EXPECT_TRUE(probeOcclusion.Set(batcher, pass, context, node, true));
    // Puts the node into the group, so that a flush from here on has something to draw and is
    // counted.
    batcher.Add(0, 0);
    EXPECT_FALSE(sh.Set(batcher, pass, context, node, true));
    EXPECT_FALSE(probeOcclusion.Set(batcher, pass, context, node, true));
    EXPECT_EQ(batcher.GetFlushCount(kBatchFlushStateChange), 0) << "equal probes keep the group";

    Sample(1, 0.5f, 0.25f, 0.25f, 0.0f);
    // The new blend differs from the one last sent, so the group is flushed before the properties
    // change; the nodes already in it still draw with the old values.
    EXPECT_TRUE(sh.Set(batcher, pass, context, node, true));
    EXPECT_EQ(batcher.GetFlushCount(kBatchFlushStateChange), 1);
    const int shar = pass.properties.FindProperty(PropertyNameToIndex("morva_SHAr"), kShaderPropVector);
    ASSERT_GE(shar, 0);
    // The context has no realtime coefficients here, so the corners are 1, 2 and 3: 0.5 + 0.5 +
    // 0.75 = 1.75.
    const float blended = 0.5f * 1 + 0.25f * 2 + 0.25f * 3;
    EXPECT_FLOAT_EQ(pass.properties.GetVector(shar).x, blended) << "c3 of red";
    // The w part is a difference of two coefficients, and equal coefficients cancel to 0 whatever
    // the blend is.
    EXPECT_FLOAT_EQ(pass.properties.GetVector(shar).w, 0.0f) << "c0 - c6";

    // The last flush emptied the group, so a node is added again; without it the next change would
    // have nothing to flush and the count would stay at 1.
    batcher.Add(0, 0);
    Fixed(3);
    EXPECT_TRUE(probeOcclusion.Set(batcher, pass, context, node, true));
    EXPECT_EQ(batcher.GetFlushCount(kBatchFlushStateChange), 2);
    const int occ = pass.properties.FindProperty(PropertyNameToIndex("morva_ProbesOcclusion"), kShaderPropVector);
    ASSERT_GE(occ, 0);
    // Probe 3 names channel 1, which is the y component.
    EXPECT_FLOAT_EQ(pass.properties.GetVector(occ).y, 0.8f);

    // Without probes the ambient probe is what is sent.
    EXPECT_TRUE(sh.Set(batcher, pass, context, node, false));
    const int shc = pass.properties.FindProperty(PropertyNameToIndex("morva_SHC"), kShaderPropVector);
    ASSERT_GE(shc, 0);
    EXPECT_FLOAT_EQ(pass.properties.GetVector(shc).x, 0.125f);
    EXPECT_FLOAT_EQ(pass.properties.GetVector(shc).w, 1.0f);
}

TEST_F(LightProbes, AProxyVolumeIsSentWhenTheNodesVolumeChanges)
{
    if (GetGlobalShaderState() == nullptr)
        CreateGlobalShaderState();
    dynamic_array<LightProbeProxyVolumeRenderData> records(kMemTempAlloc);
    LightProbeProxyVolumeRenderData volume = ProbeVolumeTracker::GetDefaultRecord();
    volume.textureID = 77;
    volume.texelWidth = 0.5f;
    volume.center = Vector3f(1, 2, 3);
    // The extent is a half size. The minimum is (1 - 2, 2 - 4, 3 - 0.5) = (-1, -2, 2.5), and the
    // inverse size is 1 / (4, 8, 1) = (0.25, 0.125, 1).
    volume.extent = Vector3f(2, 4, 0.5f);
    volume.localSpace = false;
    records.push_back(volume);

    ShaderPassContext pass;
    RenderNodeBatcher batcher(nullptr, &node, true);
    batcher.ForceValidPassForTesting(0);
    // The tracker gets a raw pointer and a count, so the records are complete before this line; a
    // later push_back could move them.
    ProbeVolumeTracker tracker(records.data(), (int)records.size());
    // Returns a vector, so it cannot use ASSERT, which needs a void function. A missing property
    // yields -9 in each component, which fails the comparison instead of indexing with -1.
    auto vector = [&](const char* name) {
        const int index = pass.properties.FindProperty(PropertyNameToIndex(name), kShaderPropVector);
        EXPECT_GE(index, 0) << name;
        return index >= 0 ? pass.properties.GetVector(index) : Vector4f(-9, -9, -9, -9);
    };

    node.lightProbeProxyVolumeIndex = -1;
    EXPECT_TRUE(tracker.Set(batcher, pass, node)) << "the default record first";
    EXPECT_EQ(vector("morva_ProbeVolumeSizeInv"), Vector4f(1, 1, 1, 0)) << "disabled";
    // The x part is 0 for a disabled volume, y is 1 for local space and z is the texel width. The
    // volume added above turns this into (1, 0, 0.5).
    EXPECT_EQ(vector("morva_ProbeVolumeParams"), Vector4f(0, 1, 1, 0));
    batcher.Add(0, 0);
    EXPECT_FALSE(tracker.Set(batcher, pass, node));
    EXPECT_EQ(batcher.GetFlushCount(kBatchFlushStateChange), 0);

    node.lightProbeProxyVolumeIndex = 0;
    EXPECT_TRUE(tracker.Set(batcher, pass, node));
    EXPECT_EQ(batcher.GetFlushCount(kBatchFlushStateChange), 1);
    EXPECT_EQ(vector("morva_ProbeVolumeMin"), Vector4f(-1, -2, 2.5f, 0));
    EXPECT_EQ(vector("morva_ProbeVolumeSizeInv"), Vector4f(0.25f, 0.125f, 1.0f, 0));
    EXPECT_EQ(vector("morva_ProbeVolumeParams"), Vector4f(1, 0, 0.5f, 0));
    const TexturePropertyValue* texture = pass.properties.FindTextureValue(PropertyNameToIndex("morva_ProbeVolumeSH"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->textureID, 77);

    // An index past the frame's records is the default record.
    node.lightProbeProxyVolumeIndex = 5;
    EXPECT_TRUE(tracker.Set(batcher, pass, node));
    EXPECT_EQ(vector("morva_ProbeVolumeParams"), Vector4f(0, 1, 1, 0));
}

}  // namespace probe_tracker_tests
