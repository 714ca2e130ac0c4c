// The forward loop's pass choice and the node batcher: which passes apply to an object,
// which sub-shader it draws with, and which nodes the batcher draws together or alone.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/Camera/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancingProps.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace forward_loop_tests
{

// A row holds one combination of pass type and path state with the expected answer. The material
// is null throughout, so the result depends on the query alone and no pass can be disabled by a
// material.
TEST(ForwardPassChoice, ThePassTypesEachPathDraws)
{
    struct Case
    {
        const char* name;
        int type;
        bool vertexLit;
        bool lightmapped;
        bool decodes;
        bool additional;
        bool expected;
    };
    const Case cases[] = {
        {"vertex, unlit object", 1, true, false, true, false, true},
        {"vertex, lightmapped object", 1, true, true, true, false, false},
        {"encoded lightmaps where the device decodes", 2, true, true, true, false, false},
        {"encoded lightmaps elsewhere", 2, true, true, false, false, true},
        {"plain lightmaps where the device decodes", 3, true, true, true, false, true},
        {"plain lightmaps elsewhere", 3, true, true, false, false, false},
        {"plain lightmaps, object not lightmapped", 3, true, false, true, false, false},
        {"untagged on the vertex-lit path", 0, true, false, true, false, false},
        {"forward base on the vertex-lit path", 4, true, false, true, false, false},
        {"untagged", 0, false, false, true, false, true},
        {"forward base", 4, false, true, true, false, true},
        {"forward add without additional lights", 5, false, false, true, false, false},
        {"forward add with additional lights", 5, false, false, true, true, true},
        {"vertex on the pixel path", 1, false, false, true, false, false},
        {"vertex lightmapped on the pixel path", 3, false, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        // The query takes lightmapped and decodes ahead of vertexLit, while Case lists vertexLit
        // first. The fields are filled by position and are mostly bools, so a swapped pair would
        // still compile and only change the results.
        const ForwardPassQuery query = {0, c.type, c.lightmapped, c.decodes, c.vertexLit, c.additional, true};
        EXPECT_EQ(IsForwardPassApplicable(query, nullptr), c.expected) << c.name;
    }
}

TEST(ForwardPassChoice, SoftVegetationAndDisabledPassTypesAreSkipped)
{
    // The shader tags are set up before GetPassTypeShaderTag is asked for one further down.
    Pictrix::InitShaderTags();
    ForwardPassQuery query = {Pictrix::kPassFlagSoftVegetation, 4, false, true, false, false, false};
    EXPECT_FALSE(IsForwardPassApplicable(query, nullptr)) << "soft vegetation off in the quality level";
    // Only this field changes between the two checks, so the flip from false to true comes from
    // the quality setting and not from the pass type or the path.
    query.softVegetation = true;
    EXPECT_TRUE(IsForwardPassApplicable(query, nullptr));

    SharedMaterialData material;
    // A material disables passes by tag and not by type number, so the type is turned into its tag
    // before it goes on the list.
    material.disabledPasses.push_back(Pictrix::GetPassTypeShaderTag(4));
    EXPECT_FALSE(IsForwardPassApplicable(query, &material)) << "the material disables forward base";
    // The list still holds the tag for type 4. An untagged pass applies off the vertex-lit path,
    // and this shows that one disabled type leaves the others alone.
    query.passType = 0;
    EXPECT_TRUE(IsForwardPassApplicable(query, &material));
}

// [SECTION] Render jobs
TEST(ForwardRenderJobs, EntriesSplitOverTheDeviceJobsWithAMinimumEach)
{
    struct Case
    {
        int entries, deviceJobs, minimum;
        bool procedural;
        int jobs, perJob;
    };
    // The share per job is entries / jobs + 1, raised to the minimum if it is lower. The extra one
    // covers the remainder of the integer division: 1002 / 4 is 250, and four jobs of 250 would
    // leave two entries out. For 300 entries, 300 / 4 + 1 = 76 becomes 128, and three jobs of 128
    // cover them. With no entries there is still one job.
    const Case cases[] = {
        {1000, 4, 128, false, 4, 251},  // 1000 / 4 + 1
        {100, 4, 128, false, 1, 128},   // the minimum per job
        {300, 4, 128, false, 3, 128},
        {1000, 4, 128, true, 1, 1001},  // procedural instancing: one job
        {0, 4, 128, false, 1, 128},
    };
    for (const Case& c : cases)
    {
        int perJob = 0;
        EXPECT_EQ(CountForwardRenderJobs(c.entries, c.deviceJobs, c.minimum, c.procedural, perJob), c.jobs)
            << c.entries << " entries";
        EXPECT_EQ(perJob, c.perJob) << c.entries << " entries";
    }
}

// A job must know where to start in the projector list without waiting for the earlier jobs to
// draw. The start is worked out from the queues alone, and both lists are in ascending queue
// order.
TEST(ForwardRenderJobs, EachJobStartsAtTheProjectorsThePreviousOnesHaveNotDrawn)
{
    // Two entries per job; a projector draws before the first entry above its queue.
    const int32_t entryQueues[] = {2000, 2000, 2450, 2500, 2600, 2600};
    const int32_t projectorQueues[] = {1000, 2500, 2550, 3000};
    ForwardShaderRenderLoopScratch jobs[3];
    ForwardShaderRenderLoopScratch* scratches[3] = {&jobs[0], &jobs[1], &jobs[2]};
    for (int j = 0; j < 3; ++j)
    {
        // Job j covers entries 2j and 2j + 1, so the queues split as 2000, 2000, then 2450, 2500,
        // then 2600, 2600.
        jobs[j].firstElement = (uint32_t)(2 * j);
        jobs[j].elementCount = 2;
    }
    AssignProjectorRanges(entryQueues, projectorQueues, 4, scratches, 3);
    EXPECT_EQ(jobs[0].firstProjector, 0);
    EXPECT_EQ(jobs[1].firstProjector, 1) << "the queue-1000 projector went before the first entry";
    // Job 1 ends on queue 2500, which is equal to the projector's queue and not above it, so that
    // projector is left to job 2. There the first entry, at 2600, is above both 2500 and 2550.
    EXPECT_EQ(jobs[2].firstProjector, 1) << "the queue-2500 projector waits for an entry above 2500";
}

// [SECTION] Batcher
namespace
{
    // A group of one looks the same whether it came through DrawOne or DrawMany, so the tests
    // check the grouping and not which callback ran.
    struct DrawLog
    {
        std::vector<std::vector<uint32_t>> draws;  // node indices per draw call
    };
    // The draw callbacks are plain functions and cannot capture the fixture, so they reach its log
    // through this pointer. It is set only between SetUp and TearDown.
    DrawLog* s_Log = nullptr;

    void DrawOne(const void*, const RenderNode*, uint32_t nodeIndex, uint32_t, int)
    {
        s_Log->draws.push_back({nodeIndex});
    }
    void DrawMany(const void*, const RenderNode*, const uint32_t* indices, uint32_t count, uint32_t)
    {
        // The indices are copied into the log, so the caller's array need not outlive the call.
        s_Log->draws.emplace_back(indices, indices + count);
    }

    class BatcherTest : public ::testing::Test
    {
    protected:
        void SetUp() override { s_Log = &log; }
        void TearDown() override { s_Log = nullptr; }

        // The reference points into the nodes vector and the next AddNode may reallocate it, so
        // use it only within the same statement, as the tests do.
        RenderNode& AddNode(uint32_t firstKey = kRenderNodeAllowBatching, float lodFade = 0.0f)
        {
            RenderNode node;
            // Zeroing leaves the other batch keys equal on all nodes, the property sheet null and
            // the static batch info empty. Nodes therefore differ only in what a test sets on
            // them.
            memset(&node, 0, sizeof(node));
            node.draw = &DrawOne;
            node.drawBatch = &DrawMany;
            node.batchKeys[0] = firstKey;
            node.lodFade = lodFade;
            // Both lightmap indices are the same on every node, so lightmaps do not split the
            // groups in these tests.
            node.lightmapIndex = 0xFFFF;
            node.realtimeLightmapIndex = 0xFFFF;
            nodes.push_back(node);
            return nodes.back();
        }

        // Adds every node in order with a valid pass of the given batching mode.
        void DrawAll(int batchingMode)
        {
            // The batcher reads the nodes through a raw pointer, so all of them must be added
            // before this and the vector must not grow while the batcher is in use.
            RenderNodeBatcher batcher(nullptr, nodes.data(), true);
            batcher.ForceValidPassForTesting(batchingMode);
            for (size_t i = 0; i < nodes.size(); ++i)
                batcher.Add((uint32_t)i, 0);
            // A group is known to be complete only when a node that does not fit arrives or the
            // batcher ends. Without this call the last group could be missing from the log.
            batcher.End();
        }

        std::vector<RenderNode> nodes;
        DrawLog log;
    };
}

TEST_F(BatcherTest, NodesWithTheSameCallbacksAndKeysDrawTogether)
{
    AddNode();
    AddNode();
    AddNode().batchKeys[1] = 5;  // another second key starts a new group
    AddNode(0);                  // batching off in its first key: alone
    AddNode();
    DrawAll(0);
    // Node 4 matches nodes 0 and 1 but does not join them, because only neighbours in the order of
    // adding are grouped. Draw order is kept.
    EXPECT_EQ(log.draws, (std::vector<std::vector<uint32_t>>{{0, 1}, {2}, {3}, {4}}));
}

TEST_F(BatcherTest, BatchingModesNeverAndNotFaded)
{
    AddNode();
    AddNode();
    AddNode(kRenderNodeAllowBatching, 0.5f);
    AddNode();
    AddNode();
    DrawAll(2);
    EXPECT_EQ(log.draws, (std::vector<std::vector<uint32_t>>{{0, 1}, {2}, {3, 4}}))
        << "mode 2 breaks only on the LOD-faded node";
    // The second run uses a new batcher over the same nodes but the same log, so the first run's
    // draws have to go.
    log.draws.clear();
    DrawAll(1);
    EXPECT_EQ(log.draws.size(), 5u) << "mode 1 never batches";
}

TEST_F(BatcherTest, AnInvalidPassDrawsNothing)
{
    AddNode();
    // No pass is forced valid here, which is the only difference in setup from DrawAll. The one
    // added node would otherwise be drawn at End.
    RenderNodeBatcher batcher(nullptr, nodes.data(), true);
    batcher.Add(0, 0);
    batcher.End();
    EXPECT_TRUE(log.draws.empty());
}

// [SECTION] Instanced batches
namespace
{
    std::vector<std::vector<uint32_t>>* s_InstancedDraws = nullptr;

    // Stands in for the real instanced draw and records which nodes came in one call. The batcher
    // should get here only with a layout that has room for at least one instance.
    void RecordInstanced(const InstancedPropertyLayout& layout, const RenderNode*, const RenderNodeRef* items,
                         int count, uint32_t)
    {
        EXPECT_NE(layout.m_MaxInstanceCount, 0u);
        std::vector<uint32_t> draw;
        for (int i = 0; i < count; ++i)
            draw.push_back(items[i].nodeIndex);
        s_InstancedDraws->push_back(draw);
    }

    // A vertex program with per-instance object matrices and a per-instance tint, and a plain
    // colour that is not per instance.
    struct InstancedPrograms
    {
        InstancedPrograms(bool perInstanceArrays)
        {
            // The constant buffer is added in both variants. With perInstanceArrays false it stays
            // without parameters, which shows that the buffer alone does not make a pass
            // instanced.
            const int buffer = vertex.AddConstantBuffer(PropertyNameToIndex("MorvaInstancingProps"), 0, 0, 1);
            if (perInstanceArrays)
            {
                vertex.AddMatrixParam("morva_ObjectToWorldArray", 0, 64, kGpuParamFloat, 4, 4, buffer,
                                      kGpuParamMatrix, nullptr);
                vertex.AddVectorParam("_Tint", 0, 64, kGpuParamFloat, 4, buffer, nullptr);
            }
            // This parameter gets -1 where the per-instance ones get the buffer, so it lies
            // outside the instancing buffer and has a single value per draw.
            vertex.AddVectorParam("_Plain", 0, 0, kGpuParamFloat, 4, -1, nullptr);
            vertex.Finalize();
            programs[1] = &vertex;
        }
        GpuProgramParameters vertex;
        const GpuProgramParameters* programs[kInstancingStageCount] = {};
    };

    class InstancedBatcherTest : public BatcherTest
    {
    protected:
        void SetUp() override
        {
            BatcherTest::SetUp();
            s_InstancedDraws = &instanced;
        }
        void TearDown() override
        {
            s_InstancedDraws = nullptr;
            BatcherTest::TearDown();
        }

        // Works like DrawAll, but the pass carries vertex program parameters and instanced draws
        // go to the recorder. Draws through the node callbacks still land in log, so a test can
        // tell the two routes apart.
        void DrawAllWith(const InstancedPrograms& programs, int batchingMode)
        {
            RenderNodeBatcher batcher(nullptr, nodes.data(), true);
            batcher.SetInstancedDrawForTesting(&RecordInstanced);
            batcher.ForceValidPassForTesting(batchingMode, programs.programs);
            for (size_t i = 0; i < nodes.size(); ++i)
                batcher.Add((uint32_t)i, 0);
            batcher.End();
        }

        std::vector<std::vector<uint32_t>> instanced;
    };
}

TEST_F(InstancedBatcherTest, AnInstancedPassDrawsNodesTogetherWhateverTheBatchingRules)
{
    const InstancedPrograms programs(true);
    AddNode(0);                                 // batching off in its first key
    AddNode(0, 0.5f);                           // LOD-faded
    AddNode(0).batchKeys[1] = 7;                // another second key: another draw
    // Mode 1 stops all batching through the node callbacks, yet nodes 0 and 1 share an instanced
    // draw. The second batch key still separates node 2.
    DrawAllWith(programs, 1);
    EXPECT_TRUE(log.draws.empty()) << "nothing through the node's own callbacks";
    EXPECT_EQ(instanced, (std::vector<std::vector<uint32_t>>{{0, 1}, {2}}));
}

TEST_F(InstancedBatcherTest, ABlockTheLayoutCannotPlaceIsDrawnOnItsOwn)
{
    const InstancedPrograms programs(true);
    // The nodes keep only raw pointers to the sheets, so both must stay alive until DrawAllWith
    // returns.
    ShaderPropertySheet tint(kMemTempAlloc);
    tint.SetVector(PropertyNameToIndex("_Tint"), Vector4f(1, 0, 0, 1), 0);
    ShaderPropertySheet plain(kMemTempAlloc);  // a value the programs read once per draw
    plain.SetVector(PropertyNameToIndex("_Plain"), Vector4f(1, 0, 0, 1), 0);
    AddNode();
    AddNode().propertySheet = &tint;
    AddNode().propertySheet = &plain;
    AddNode();
    DrawAllWith(programs, 0);
    // Node 0 has no sheet and node 1 sets only _Tint, which has a per-instance slot, so they share
    // a draw. Node 2 sets _Plain, and a shared draw would give its value to its neighbours too.
    // Node 3 comes after that break and starts afresh.
    EXPECT_EQ(instanced, (std::vector<std::vector<uint32_t>>{{0, 1}, {2}, {3}}));
}

TEST_F(InstancedBatcherTest, ProgramsWithoutPerInstanceArraysBatchAsUsual)
{
    const InstancedPrograms programs(false);
    AddNode();
    AddNode();
    AddNode(0);
    DrawAllWith(programs, 0);
    EXPECT_TRUE(instanced.empty());
    EXPECT_EQ(log.draws, (std::vector<std::vector<uint32_t>>{{0, 1}, {2}}));
}

// Set returns true only when the fade differs enough from the last one to need new properties,
// which is what lets neighbouring nodes stay in one batch.
TEST(LODFadeTrackerTest, FadesQuantiseToSixteenths)
{
    CreateGlobalShaderState();
    ShaderPassContext context;
    RenderNodeBatcher batcher(nullptr, nullptr, true);
    LODFadeTracker tracker;
    EXPECT_TRUE(tracker.Set(batcher, context, 0.51f));
    // 0.51 * 16 = 8.16 and 0.52 * 16 = 8.32 both land on step 8.
    EXPECT_FALSE(tracker.Set(batcher, context, 0.52f)) << "both are 8 / 16";
    const int index = context.properties.FindProperty(PropertyNameToIndex("morva_LODFade"), kShaderPropVector);
    ASSERT_GE(index, 0);
    // x holds the fade as given and y the quantised one, 8 / 16. x is still 0.51 because the call
    // with 0.52 reported no change and wrote nothing.
    EXPECT_FLOAT_EQ(context.properties.GetVector(index).x, 0.51f);
    EXPECT_FLOAT_EQ(context.properties.GetVector(index).y, 0.5f);
    EXPECT_TRUE(tracker.Set(batcher, context, 0.57f)) << "9 / 16";
    EXPECT_TRUE(tracker.Set(batcher, context, -0.57f)) << "the sign changed";
    EXPECT_FALSE(tracker.Set(batcher, context, -0.5700005f));
    // -0.58 * 16 = -9.28 is in the same sixteenth as -0.57, yet it counts as a change. Negative
    // fades are compared by value, with a tolerance wide enough to absorb the tiny difference in
    // the call before.
    EXPECT_TRUE(tracker.Set(batcher, context, -0.58f));
    EXPECT_TRUE(tracker.Set(batcher, context, 0.0f));
    EXPECT_FALSE(tracker.Set(batcher, context, 0.0f));

    // The sign picks the keyword: negative for percentage, positive for cross-fade. The same
    // context is used twice to show that choosing one also switches the other off.
    LODFadeTracker::SetLODFadeKeywords(context, -0.3f);
    EXPECT_TRUE(context.keywords.IsEnabled(GetOrCreateKeyword("LOD_FADE_PERCENTAGE")));
    LODFadeTracker::SetLODFadeKeywords(context, 0.3f);
    EXPECT_FALSE(context.keywords.IsEnabled(GetOrCreateKeyword("LOD_FADE_PERCENTAGE")));
    EXPECT_TRUE(context.keywords.IsEnabled(GetOrCreateKeyword("LOD_FADE_CROSSFADE")));
}

TEST(LightmapTrackerTest, StaticallyBatchedNodesGetTheIdentityScaleOffset)
{
    RenderNode node;
    memset(&node, 0, sizeof(node));
    node.lightmapIndex = 3;
    node.realtimeLightmapIndex = 0xFFFF;
    node.lightmapTilingOffset = Vector4f(0.5f, 0.5f, 0.25f, 0.25f);
    float st[4];
    float dynamicST[4];
    GetNodeLightmapST(node, st, dynamicST);
    EXPECT_EQ(st[0], 0.5f);
    EXPECT_EQ(st[2], 0.25f);
    // A non-zero sub-mesh count marks the node as statically batched. Its tiling and offset stay
    // set but are ignored, and the result is scale 1, 1 and offset 0, 0.
    node.staticBatchInfo = {0, 2};
    GetNodeLightmapST(node, st, dynamicST);
    EXPECT_EQ(st[0], 1.0f);
    EXPECT_EQ(st[1], 1.0f);
    EXPECT_EQ(st[2], 0.0f);
    EXPECT_EQ(st[3], 0.0f);
}

TEST(LightmapTrackerTest, TheVertexLightmapMatrixCarriesTheNodesScaleAndOffset)
{
    // The global state outlives a single test, so it is created only if an earlier test has not
    // done so.
    if (GetGlobalShaderState() == nullptr)
        CreateGlobalShaderState();
    RenderNode node;
    memset(&node, 0, sizeof(node));
    node.lightmapIndex = 2;
    node.realtimeLightmapIndex = 0xFFFF;
    node.lightmapTilingOffset = Vector4f(0.5f, 0.25f, 0.125f, 0.75f);
    ShaderPassContext context;
    RenderNodeBatcher batcher(nullptr, &node, true);
    LightmapTracker::SetVertexLightmapMatrix(batcher, context, node);
    const int index = context.properties.FindProperty(PropertyNameToIndex("morva_LightmapMatrix"), kShaderPropMatrix);
    ASSERT_GE(index, 0);
    const float* m = reinterpret_cast<const float*>(context.properties.GetValuePointer(index));
    // The matrix is stored by columns: the scale sits at 0 and 5 on the diagonal and the offset at
    // 12 and 13 in the last column. The four inputs all differ, so a swapped pair would show.
    const float expected[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 0.125f, 0.75f, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], expected[i]) << i;
    // The matrix must reach the batcher's own properties as well as the pass context.
    EXPECT_GE(batcher.GetProperties().FindProperty(PropertyNameToIndex("morva_LightmapMatrix"), kShaderPropMatrix), 0);

    node.staticBatchInfo.subMeshCount = 1;  // statically batched: the identity
    LightmapTracker::SetVertexLightmapMatrix(batcher, context, node);
    // The index is reused because setting the same name again overwrites the property in place.
    // The value pointer is fetched anew and not kept across the call.
    const float* identity = reinterpret_cast<const float*>(context.properties.GetValuePointer(index));
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(identity[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

}  // namespace forward_loop_tests
