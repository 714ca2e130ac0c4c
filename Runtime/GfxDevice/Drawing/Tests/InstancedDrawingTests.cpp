// Instanced drawing over the recording device: batches, runs and draws, base instances,
// instance-sheet values, and the command-buffer form.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/Drawing/InstancedDrawing.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/InstancingProps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Renderers/SpriteRenderNodes.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace instanced_drawing_tests
{

namespace
{
    int32_t Id(const char* name) { return PropertyNameToIndex(name); }

    // What the drawing code hands the device: shared sheets (copied here), the base instance
    // of each per-draw sheet, and each draw's range.
    class CapturingDevice : public RecordingGfxDevice
    {
    public:
        // The sheet is copied at the call, so what the caller later does to it, releasing it
        // included, can't change what a test reads.
        void SetShaderPropertiesShared(const ShaderPropertySheet& sheet) override
        {
            // The external block is recognised by its address, not its contents, which is how a
            // test proves that the block was passed without a copy in between.
            shared.push_back(&sheet == externalBlock ? nullptr : new ShaderPropertySheet(kMemTempAlloc, sheet));
            events.push_back('S');
        }
        // Only the base instance is kept, with -1 for a sheet that lacks it; expected values are
        // all 0.5 or more. No event is logged, so the events string shows shared sheets and draws
        // only.
        void SetShaderPropertiesCopied(const ShaderPropertySheet& sheet) override
        {
            const int index = sheet.FindProperty(Id("morva_BaseInstanceID"), kShaderPropFloat);
            baseInstanceValues.push_back(index >= 0 ? sheet.GetFloat(index) : -1.0f);
        }
        void DrawBuffers(GfxBuffer*, const VertexStreamSource*, int, const DrawBuffersRange* ranges, int, VertexDeclaration*,
                         uint32_t) override
        {
            // Only the first range of a call is kept, and the buffers are ignored, so tests may
            // pass empty MeshBuffers.
            draws.push_back(ranges[0]);
            events.push_back('D');
        }
        ~CapturingDevice() override { ClearShared(); }
        // Deletes the copies (deleting a null entry does nothing) and lets the next draw's sheets
        // count from index 0 again. Draws, events and base instances are kept.
        void ClearShared()
        {
            for (ShaderPropertySheet* sheet : shared)
                delete sheet;
            shared.clear();
        }

        // A float array element of a captured sheet.
        float FloatAt(size_t sheetIndex, const char* name, int element) const
        {
            // The sheet must not be the null entry of an external block, and element is not
            // checked against the array's size.
            const ShaderPropertySheet& sheet = *shared[sheetIndex];
            const int index = sheet.FindProperty(Id(name), kShaderPropFloat);
            EXPECT_GE(index, 0) << name;
            return index >= 0 ? ((const float*)sheet.GetValuePointer(index))[element] : -1.0f;
        }

        // Must be set before the draw, as the comparison is made when a sheet arrives.
        const ShaderPropertySheet* externalBlock = nullptr;  // captured as null: passed as it is
        std::vector<ShaderPropertySheet*> shared;
        std::vector<float> baseInstanceValues;
        std::vector<DrawBuffersRange> draws;
        std::string events;
    };

    // The instancing arrays of a made-up shader, all in one constant buffer with limit elements
    // each. The layout built from them takes its batch size from that: with 250, a thousand nodes
    // make four batches.
    struct Program
    {
        GpuProgramParameters params;
        Program(int limit, bool worldToObject)
        {
            const int buffer = params.AddConstantBuffer(Id("MorvaInstancingProps"), 0, 0, 1);
            params.AddMatrixParam("morva_ObjectToWorldArray", 0, limit, kGpuParamFloat, 4, 4, buffer, kGpuParamMatrix,
                                  nullptr);
            // Asked for only by the test that checks inverse matrices.
            if (worldToObject)
                params.AddMatrixParam("morva_WorldToObjectArray", 0, limit, kGpuParamFloat, 4, 4, buffer,
                                      kGpuParamMatrix, nullptr);
            params.AddVectorParam("_Glow", 0, limit, kGpuParamFloat, 1, buffer, nullptr);
            params.AddVectorParam("morva_LODFadeArray", 0, limit, kGpuParamFloat, 1, buffer, nullptr);
            params.Finalize();
        }
    };

    bool QuadGeometry(const RenderNode&, uint32_t, int, MeshBuffers&, DrawBuffersRange& range)
    {
        // Each node gets the same range, so in these tests a new draw comes from the nodes'
        // meshHandle. The instance fields are left at 0 for the drawing code to fill.
        range = DrawBuffersRange{kGfxTopologyTriangles, 0, 6, 0, 0, 4, 0, 0};
        return true;
    }

    struct InstancedFixture : ::testing::Test
    {
        InstancedFixture() { SetGfxDevice(&device); }
        // The device is unhooked here, before the member itself is destroyed.
        ~InstancedFixture() override { SetGfxDevice(nullptr); }

        // Call this before Draw, which uses the layout made here.
        void Build(int limit, bool worldToObject = false)
        {
            program = std::make_unique<Program>(limit, worldToObject);
            const GpuProgramParameters* stages[kInstancingStageCount] = {nullptr, &program->params};
            layout.Build(stages);
            // The fallback for nodes without a block of their own. 7 differs from the values the
            // blocks use at the places checked, so a test can tell where a value came from.
            material.SetFloat(Id("_Glow"), 0, 7.0f);
            layout.m_DefaultValues = &material;
        }

        // Nodes start zeroed, without a property sheet, and share one meshHandle, so by default
        // they all go into the same draw until the batch is full.
        void MakeNodes(int count)
        {
            nodes.assign((size_t)count, RenderNode{});
            items.clear();
            for (int i = 0; i < count; ++i)
            {
                RenderNode& node = nodes[(size_t)i];
                node.worldMatrix = Matrix4x4f::identity;
                // The translation along x is the node's number, so a matrix found in a sheet names
                // its node.
                node.worldMatrix[12] = (float)i;
                node.meshHandle = 1;
                items.push_back(RenderNodeRef{(uint32_t)i, 0});
            }
        }

        // Passes QuadGeometry because a null function would mean MeshRenderNodeGeometry, which
        // reads custom data these nodes don't have.
        void Draw() { DrawInstancedNodes(layout, nodes.data(), items.data(), (int)items.size(), 1, QuadGeometry); }

        CapturingDevice device;
        std::unique_ptr<Program> program;
        InstancedPropertyLayout layout;
        ShaderPropertySheet material;
        std::vector<RenderNode> nodes;
        std::vector<RenderNodeRef> items;
    };
}

TEST_F(InstancedFixture, ThousandNodesOfOneMeshMakeFourFullBatches)
{
    Build(250);
    MakeNodes(1000);
    Draw();
    ASSERT_EQ(device.draws.size(), 4u);
    EXPECT_EQ(device.shared.size(), 4u);
    // Each batch's sheet is applied before its draw, and no sheet is shared between batches.
    EXPECT_EQ(device.events, "SDSDSDSD");
    for (const DrawBuffersRange& draw : device.draws)
    {
        // Base instances count within a batch, not over all items, so each batch starts again at
        // 0.
        EXPECT_EQ(draw.baseInstance, 0u);
        EXPECT_EQ(draw.instanceCount, 250u);
    }
    // The third batch's first matrix is node 500's.
    const ShaderPropertySheet& third = *device.shared[2];
    const int matrices = third.FindProperty(Id("morva_ObjectToWorldArray"), kShaderPropMatrix);
    ASSERT_GE(matrices, 0);
    EXPECT_EQ(((const float*)third.GetValuePointer(matrices))[12], 500.0f);
    // The shader gets the base plus a half; dropping the fraction gives back the whole number even
    // if the float is slightly off.
    EXPECT_EQ(device.baseInstanceValues, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(InstancedFixture, AlternatingMeshesShareOneSheetWithOneDrawPerChange)
{
    Build(250);
    MakeNodes(6);
    // Handles run 1, 2, 1, 2, 1, 2: each item differs from the one before it. Items are not
    // regrouped by mesh, so two meshes still take six draws.
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].meshHandle = 1 + (int32_t)(i % 2);
    Draw();
    EXPECT_EQ(device.shared.size(), 1u);
    ASSERT_EQ(device.draws.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i)
    {
        // All six items fit in one batch of 250, so the draws share its arrays and draw i reads
        // from element i.
        EXPECT_EQ(device.draws[i].baseInstance, i);
        EXPECT_EQ(device.draws[i].instanceCount, 1u);
    }
    EXPECT_EQ(device.baseInstanceValues, (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f}));
}

TEST_F(InstancedFixture, AnotherBlockLayoutStartsARunButNotADraw)
{
    Build(250);
    MakeNodes(6);
    ShaderPropertySheet blocks[3];
    for (int i = 0; i < 3; ++i)
    {
        blocks[i].SetFloat(Id("_Glow"), 0, 10.0f + (float)i);
        // The hash is computed before GetLayoutHash is read for the node's key below.
        blocks[i].ComputeHash();
        nodes[3 + (size_t)i].propertySheet = &blocks[i];
        // The three blocks hold the same single property, so their layout hashes agree and nodes 3
        // to 5 form one run; nodes 0 to 2 have no block and form another.
        nodes[3 + (size_t)i].propertySheetKeys[1] = (int32_t)blocks[i].GetLayoutHash();
    }
    Draw();
    // Runs affect only how the arrays are filled. The geometry is the same throughout, so one draw
    // covers both.
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].instanceCount, 6u);
    ASSERT_EQ(device.shared.size(), 1u);
    const float expected[6] = {7, 7, 7, 10, 11, 12};  // the material's, then each block's own
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(device.FloatAt(0, "_Glow", k), expected[k]) << k;
}

TEST_F(InstancedFixture, LODFadeIsQuantisedAndSpriteFlipsBecomeSigns)
{
    Build(250);
    MakeNodes(5);
    const float fades[5] = {0.99f, 0.5f, 1.0f, -0.25f, 0.0f};
    // Fades go in steps of a sixteenth, at most 15/16: 0.99 and 1.0 both end at 15/16, and 0.5 is
    // exactly 8/16. The sign is dropped, so -0.25 becomes 0.25.
    const float quantised[5] = {15.0f / 16.0f, 0.5f, 15.0f / 16.0f, 0.25f, 0.0f};
    for (int i = 0; i < 5; ++i)
        nodes[(size_t)i].lodFade = fades[i];
    // Fills a sheet directly, without a draw. The caller owns what CreateInstanceSheet returns and
    // releases it when done.
    ShaderPropertySheet* sheet = layout.CreateInstanceSheet(5);
    layout.FillInstanceSheet(*sheet, 0, items.data(), 5, nodes.data());
    const int index = sheet->FindProperty(Id("morva_LODFadeArray"), kShaderPropFloat);
    ASSERT_GE(index, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(((const float*)sheet->GetValuePointer(index))[i], quantised[i]) << i;
    sheet->Release();

    // Sprite flips (1, 0) give (-1, 1, 0, 0).
    GpuProgramParameters spriteParams;
    const int buffer = spriteParams.AddConstantBuffer(Id("MorvaInstancingProps"), 0, 0, 1);
    spriteParams.AddVectorParam("morva_SpriteFlipArray", 0, 8, kGpuParamFloat, 4, buffer, nullptr);
    spriteParams.Finalize();
    const GpuProgramParameters* stages[kInstancingStageCount] = {nullptr, &spriteParams};
    InstancedPropertyLayout spriteLayout;
    spriteLayout.Build(stages);
    SpriteRenderNodeData sprite = {};
    // flipY stays 0 from the zeroed struct: a set flip gives -1, a clear one 1.
    sprite.flipX = 1;
    nodes[0].customData = &sprite;
    ShaderPropertySheet* flips = spriteLayout.CreateInstanceSheet(1);
    spriteLayout.FillInstanceSheet(*flips, 0, items.data(), 1, nodes.data());
    const Vector4f flip = flips->GetVector(flips->FindProperty(Id("morva_SpriteFlipArray"), kShaderPropVector));
    EXPECT_EQ(flip, Vector4f(-1, 1, 0, 0));
    flips->Release();
}

TEST_F(InstancedFixture, ABlockOfSixHundredMatricesDrawsInBatchesWithItsArraysWhereItHasThem)
{
    Build(250);
    ShaderPropertySheet block;
    // The number of matrices sets the number of instances; the shorter _Glow array doesn't limit
    // it.
    std::vector<Matrix4x4f> matrices(600, Matrix4x4f::identity);
    block.SetArray(Id("morva_ObjectToWorldArray"), kShaderPropMatrix, matrices.data(), 600);
    std::vector<float> glow(300);
    // Each value is its own index, so an element read back tells which part of the block it came
    // from.
    for (int i = 0; i < 300; ++i)
        glow[(size_t)i] = (float)i;
    block.SetArray(Id("_Glow"), kShaderPropFloat, glow.data(), 300);
    MeshBuffers buffers;
    // The instance count of 1 is only a placeholder: the draws below carry 250, 250 and 100.
    const DrawBuffersRange range = {kGfxTopologyTriangles, 0, 6, 0, 0, 4, 1, 0};
    DrawMeshInstancedFromBlock(layout, block, buffers, range, 1);
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[0].instanceCount, 250u);
    EXPECT_EQ(device.draws[1].instanceCount, 250u);
    EXPECT_EQ(device.draws[2].instanceCount, 100u);
    // The first batch is the block itself; the others get sheets of their own.
    ASSERT_EQ(device.shared.size(), 3u);
    // The second batch covers instances 250 to 499, but the block's array ends at 299. Its first
    // 50 elements come from the block, the rest from the material.
    EXPECT_EQ(device.FloatAt(1, "_Glow", 0), 250.0f);
    EXPECT_EQ(device.FloatAt(1, "_Glow", 49), 299.0f);
    EXPECT_EQ(device.FloatAt(1, "_Glow", 50), 7.0f) << "the material's value";
    // The third batch starts at instance 500, past the end of the block's array, so it holds the
    // material's value throughout.
    EXPECT_EQ(device.FloatAt(2, "_Glow", 0), 7.0f);
    EXPECT_EQ(device.FloatAt(2, "_Glow", 99), 7.0f);
    const ShaderPropertySheet& third = *device.shared[2];
    const int matrices3 = third.FindProperty(Id("morva_ObjectToWorldArray"), kShaderPropMatrix);
    ASSERT_GE(matrices3, 0);
    // The last sheet is sized for its own 100 instances, not for the layout's limit of 250.
    EXPECT_EQ(third.GetArraySize(matrices3), 100);

    // A per-instance array the block lacks: one sheet of the material's values first.
    device.ClearShared();
    ShaderPropertySheet noGlow;
    noGlow.SetArray(Id("morva_ObjectToWorldArray"), kShaderPropMatrix, matrices.data(), 10);
    DrawMeshInstancedFromBlock(layout, noGlow, buffers, range, 1);
    ASSERT_EQ(device.shared.size(), 2u);
    // Element 9 is the last of the ten instances, so the material's value reaches to the end of
    // the batch.
    EXPECT_EQ(device.FloatAt(0, "_Glow", 9), 7.0f);
}

TEST_F(InstancedFixture, ABlockWithEveryArrayIsAppliedAsItIsWithItsInverses)
{
    Build(250, true);
    ShaderPropertySheet block;
    std::vector<Matrix4x4f> matrices(100, Matrix4x4f::identity);
    // The one matrix that differs from its inverse: a move by 5 must come back as -5, while an
    // identity would look right even if it were only copied.
    matrices[3][12] = 5.0f;
    block.SetArray(Id("morva_ObjectToWorldArray"), kShaderPropMatrix, matrices.data(), 100);
    std::vector<float> values(100, 1.0f);
    block.SetArray(Id("_Glow"), kShaderPropFloat, values.data(), 100);
    // With the fade array as well, only the inverse matrices are missing from the block.
    block.SetArray(Id("morva_LODFadeArray"), kShaderPropFloat, values.data(), 100);
    device.externalBlock = &block;
    MeshBuffers buffers;
    const DrawBuffersRange range = {kGfxTopologyTriangles, 0, 6, 0, 0, 4, 1, 0};
    DrawMeshInstancedFromBlock(layout, block, buffers, range, 1);
    ASSERT_EQ(device.shared.size(), 2u);
    EXPECT_EQ(device.shared[0], nullptr) << "the block itself";
    const ShaderPropertySheet& inverses = *device.shared[1];
    // The extra sheet holds the inverses and nothing else; the other arrays are not copied into
    // it.
    EXPECT_EQ(inverses.GetPropertyCount(), 1);
    const int index = inverses.FindProperty(Id("morva_WorldToObjectArray"), kShaderPropMatrix);
    ASSERT_GE(index, 0);
    EXPECT_EQ(((const Matrix4x4f*)inverses.GetValuePointer(index))[3][12], -5.0f);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].instanceCount, 100u);
}

namespace
{
    bool SpriteBuffers(const RenderNode& node, uint32_t, int, MeshBuffers& buffers, DrawBuffersRange&)
    {
        // The range is not written, so the ranges checked in the sprite test come from the mesh's
        // sub-mesh. True is returned even without an index buffer, which leaves skipping such a
        // sprite to the drawing code.
        const SpriteRenderNodeData& sprite = *(const SpriteRenderNodeData*)node.customData;
        // A sprite without indices has no index buffer.
        buffers.indexBuffer = sprite.meshData->GetIndexCount() != 0 ? (GfxBuffer*)(void*)sprite.meshData : nullptr;
        return true;
    }

    // A sprite mesh of indexCount indices in one sub-mesh.
    SharedMeshData* MakeSpriteMesh(uint32_t indexCount, const SubMesh& sub)
    {
        // The caller gets the reference and must release it once the draws are done.
        SharedMeshData* mesh = MORVA_NEW(SharedMeshData, kMemVertexData)(kMemVertexData);
        mesh->m_IndexBuffer.resize(indexCount * 2u, 0);
        mesh->m_SubMeshes.push_back(sub);
        return mesh;
    }
}

TEST_F(InstancedFixture, SpritesShareADrawWhileTheirGeometryMatchesAndTakeTheirColours)
{
    GpuProgramParameters spriteParams;
    const int buffer = spriteParams.AddConstantBuffer(Id("MorvaInstancingProps"), 0, 0, 1);
    spriteParams.AddVectorParam("morva_SpriteRendererColorArray", 0, 64, kGpuParamFloat, 4, buffer, nullptr);
    spriteParams.Finalize();
    const GpuProgramParameters* stages[kInstancingStageCount] = {nullptr, &spriteParams};
    // Builds from the sprite array alone instead of through the fixture's Build, with room for 64
    // instances in a batch.
    layout.Build(stages);

    SubMesh quadRange;
    quadRange.topology = kGfxTopologyQuads;
    quadRange.indexCount = 4;
    quadRange.vertexCount = 4;
    // One quad of four indices has a second form of two triangles, six indices from byte 100; the
    // draws are expected to use that one.
    quadRange.convertedFirstByte = 100;
    quadRange.convertedIndexCount = 6;
    SharedMeshData* quads = MakeSpriteMesh(6, quadRange);
    SharedMeshData* empty = MakeSpriteMesh(0, SubMesh());
    SpriteRenderNodeData sprites[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        sprites[i].meshData = quads;
        // Red holds the sprite's number, so each array element can be traced to its sprite.
        sprites[i].color[0] = (float)i;
    }
    sprites[1].uvTransform.x = 1e-6f;  // within the tolerance of sprite 0's
    sprites[2].uvTransform.x = 1.0f;   // another geometry
    sprites[3].meshData = empty;       // no indices: skipped
    MakeNodes(4);
    for (int i = 0; i < 4; ++i)
        nodes[(size_t)i].customData = &sprites[i];
    DrawInstancedSprites(layout, nodes.data(), items.data(), 4, 1, SpriteBuffers);
    // Sprites 0 and 1 share a draw, sprite 2 gets its own and sprite 3 gets none.
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].instanceCount, 2u);
    EXPECT_EQ(device.draws[0].topology, kGfxTopologyTriangles) << "quads drawn from their triangle form";
    EXPECT_EQ(device.draws[0].firstIndexByte, 100u);
    EXPECT_EQ(device.draws[0].indexCount, 6u);
    EXPECT_EQ(device.draws[1].baseInstance, 2u);
    ASSERT_EQ(device.shared.size(), 1u);
    const ShaderPropertySheet& sheet = *device.shared[0];
    const int colors = sheet.FindProperty(Id("morva_SpriteRendererColorArray"), kShaderPropVector);
    ASSERT_GE(colors, 0);
    // The sheet has an element for each item, the skipped sprite 3 included, so leaving a sprite
    // out of the draws doesn't shift the elements of the others.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(((const Vector4f*)sheet.GetValuePointer(colors))[i].x, (float)i);
    quads->Release();
    empty->Release();
}

}  // namespace instanced_drawing_tests
