// Drawing a terrain's patches on the recording device: one draw-once renderer per splat pass
// within the splat distance or one with the base map beyond it, the patch vertex buffer
// (289 vertices of 32 bytes, filled from the height map), the shared index buffer of the
// edge mask, the render node's draw, and buffers going back to the pool.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Terrain/Rendering/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/Rendering/TerrainPatchRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace terrain_patch_drawing_tests
{
class TerrainPatchDrawingTest : public terraintest::TerrainFixture
{
protected:
    // The recording device has to be current before a test creates buffers, so that their contents
    // and draw calls end up in its log.
    void SetUp() override
    {
        m_Previous = GetUncheckedGraphicsDevice();
        SetGfxDevice(&m_Device);
        m_Camera = MakeGameObject("camera", "Camera")->QueryComponent<Camera>();
    }
    // The order matters: the camera's renderers are cleared while the camera still exists, the
    // base class then cleans up with the recording device still current, and the earlier device
    // comes back last.
    void TearDown() override
    {
        m_Camera->GetIntermediateRenderers().Clear();
        TerrainFixture::TearDown();
        SetGfxDevice(m_Previous);
    }

    // Pass materials are numbered from 100 and the base map is 77, so a list of material IDs tells
    // which path was taken and in what order. The context starts zeroed, so unused passes hold 0.
    TerrainRenderContext Context(int passes)
    {
        TerrainRenderContext context{};
        context.camera = m_Camera;
        context.layer = 3;
        context.castShadows = true;
        for (int i = 0; i < passes; ++i)
            context.passMaterials[i] = 100 + i;
        context.passMaterialCount = passes;
        context.baseMapMaterial = 77;
        return context;
    }

    // The cast relies on terrain patches being the only renderers these tests put into the
    // camera's list.
    std::vector<QuadTreeNodeRenderer*> Emitted()
    {
        std::vector<QuadTreeNodeRenderer*> out;
        const IntermediateRenderers& list = m_Camera->GetIntermediateRenderers();
        for (size_t i = 0; i < list.GetCount(); ++i)
            out.push_back(static_cast<QuadTreeNodeRenderer*>(list.GetNodes()[i].renderer));
        return out;
    }

    // Flattens the first emitted renderer into a queue as the culling would.
    int Flatten(QuadTreeNodeRenderer& renderer, RenderNodeQueue& queue)
    {
        // One scene node and one box stand in for the result of culling. The lists below point
        // into these local vectors, so the queue has to be prepared before the function returns.
        std::vector<SceneNode> nodes{SceneNode{&renderer, renderer.GetLayer(), -1, 0, 0, 0, 0}};
        std::vector<AABB> bounds{renderer.GetTransformCache().worldAABB};
        CullResults results;
        SceneCullingInput& input = results.sceneCullingInput;
        input.lists[kRendererListCameraIntermediate] = RendererCullingList{nodes.data(), bounds.data(), nodes.size()};
        // The index array must exist before an entry is written. Index 0 with a count of 1 then
        // marks the one renderer as visible.
        results.AllocateVisibleIndices(false);
        input.visible[kRendererListCameraIntermediate].indices[0] = 0;
        input.visible[kRendererListCameraIntermediate].count = 1;
        PrepareRenderNodeQueue(results, 0, queue);
        return queue.GetNodeCount();
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(TerrainPatchDrawingTest, PatchesWithinTheSplatDistanceDrawEveryPassAndTheRestTheBaseMap)
{
    TerrainData* data = MakeData(1, [](int, int) { return 0; });
    TerrainPatchRenderer patches(data->GetInstanceID(), Vector3f(0, 0, 0));
    struct Case
    {
        const char* name;
        float splatDistance;
        int passes;
        std::vector<int32_t> materials;
    } cases[] = {
        {"near: every pass", 1e30f, 3, {100, 101, 102}},
        {"far: the base map once", 0.0f, 3, {77}},
        {"eight passes at most", 1e30f, 8, {100, 101, 102, 103, 104, 105, 106, 107}},
    };
    for (const Case& c : cases)
    {
        // Seen from this far away the root is drawn alone, which keeps the expected list to one
        // patch. A splat distance of 1e30 puts it within range and 0 puts it beyond.
        patches.UpdateLevelOfDetail(Vector3f(1000, 0, 1000), 0.3f, 60.0f, 1080.0f, 0, 5.0f, c.splatDistance);
        ASSERT_EQ(patches.GetRoot().state, TerrainPatchNode::kDrawn);
        patches.Render(Context(c.passes));
        std::vector<int32_t> materials;
        for (QuadTreeNodeRenderer* renderer : Emitted())
        {
            materials.push_back(renderer->GetMaterialID(0));
            EXPECT_EQ(renderer->GetLayer(), 3);
            EXPECT_EQ(renderer->GetShadowCastingMode(), 2);
            EXPECT_EQ(renderer->GetNode(), &patches.GetRoot());
        }
        EXPECT_EQ(materials, c.materials) << c.name;
        // The list would otherwise still hold this case's renderers when the next one is counted.
        m_Camera->GetIntermediateRenderers().Clear();
    }
}

TEST_F(TerrainPatchDrawingTest, AVisiblePatchMakesItsBuffersAndDrawsThem)
{
    // With a vertical scale of 32766 a raw sample comes out as a height of the same number, so
    // sample (5, 4) is 5 * 17 + 4 = 89 high.
    TerrainData* data = MakeData(0, [](int x, int z) { return x * 17 + z; }, Vector3f(2, 32766, 3));
    TerrainPatchRenderer patches(data->GetInstanceID(), Vector3f(5, 6, 7));
    patches.UpdateLevelOfDetail(Vector3f(0, 0, 0), 0.3f, 60.0f, 1080.0f, 0, 5.0f, 0.0f);
    patches.Render(Context(1));
    ASSERT_EQ(Emitted().size(), 1u);
    QuadTreeNodeRenderer& renderer = *Emitted()[0];
    EXPECT_EQ(renderer.GetTransformCache().worldAABB.GetCenter(), patches.GetRoot().bounds.GetCenter());

    m_Device.ClearLog();
    RenderNodeQueue queue(kMemTempAlloc);
    // This is the step after which the patch must have its buffers; emitting the renderer came
    // earlier, in Render.
    ASSERT_EQ(Flatten(renderer, queue), 1);
    const TerrainPatchNode& root = patches.GetRoot();
    ASSERT_NE(root.vertexBuffer, nullptr);
    ASSERT_NE(root.indexBuffer, nullptr);
    EXPECT_EQ(root.edgeMask, 15);
    // 17 * 17 = 289 vertices. The 16 * 16 squares between them give 512 triangles, or 1536 indices
    // of two bytes.
    EXPECT_EQ(root.vertexBuffer->GetSize(), 289u * 32u);
    EXPECT_EQ(root.indexBuffer->GetSize(), 512u * 3u * 2u) << "the strip expanded to 512 triangles";
    // Vertex 5 * 17 + 4: sample (5, 4) at x 10, height 89, z 12 with its texture coordinate.
    const std::vector<uint8_t>* bytes = m_Device.GetBufferBytes(root.vertexBuffer->GetBuffer());
    ASSERT_NE(bytes, nullptr);
    // Eight floats fill the 32 bytes: position in 0 to 2, texture coordinate in 6 and 7. The
    // terrain stands at (5, 6, 7), yet x is 10 and not 15, so vertices are relative to the
    // terrain.
    float vertex[8];
    memcpy(vertex, bytes->data() + (5 * 17 + 4) * 32, sizeof(vertex));
    EXPECT_EQ(vertex[0], 10.0f);
    EXPECT_FLOAT_EQ(vertex[1], 89.0f);
    EXPECT_EQ(vertex[2], 12.0f);
    EXPECT_FLOAT_EQ(vertex[6], 5.0f / 16.0f);
    EXPECT_FLOAT_EQ(vertex[7], 4.0f / 16.0f);
    const ChannelInfo* layout = TerrainPatchRenderer::GetVertexLayout();
    uint32_t mask = 0;
    // Collects a bit for each channel with a dimension, so the layout and the mask given to the
    // draw cannot drift apart.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        mask |= layout[channel].dimension != 0 ? 1u << channel : 0u;
    EXPECT_EQ(mask, (uint32_t)TerrainPatchRenderer::kChannelMask);
    // Both texture coordinate sets read the same bytes, which is how they fit into 32 bytes.
    EXPECT_EQ(layout[kShaderChannelTexCoord1].offset, layout[kShaderChannelTexCoord0].offset);

    // The node draws 289 vertices from one 32-byte stream and holds both buffers.
    RenderNode& node = queue.GetNode(0);
    // One reference belongs to the patch and one to the render node. The node's own keeps the
    // buffer alive until its cleanup, after which the count is back at 1.
    EXPECT_EQ(root.vertexBuffer->GetReferenceCount(), 2);
    m_Device.ClearLog();
    node.draw(&queue, queue.GetNodes(), 0, TerrainPatchRenderer::kChannelMask, 0);
    EXPECT_EQ(m_Device.CountCalls("DrawBuffers"), 1);
    bool found = false;
    // The arguments include the 1536 indices and 289 vertices worked out above. Exactly one such
    // call was counted, so the last match is the only one.
    for (const std::string& line : m_Device.GetLog())
        if (line.rfind("DrawBuffers", 0) == 0)
            found = line.find("(0 0 1536 0 0 289 1 0)") != std::string::npos;
    EXPECT_TRUE(found);
    node.cleanup(queue.GetNodes(), 0);
    EXPECT_EQ(root.vertexBuffer->GetReferenceCount(), 1);
}

TEST_F(TerrainPatchDrawingTest, BuffersOfPatchesNoLongerDrawnGoBackToThePool)
{
    TerrainData* data = MakeData(1, [](int, int) { return 0; });
    TerrainPatchRenderer patches(data->GetInstanceID(), Vector3f(0, 0, 0));
    // The camera in the corner: four level-0 patches drawn; then far: the root alone.
    patches.UpdateLevelOfDetail(Vector3f(1, 0, 1), 0.3f, 60.0f, 1080.0f, 0, 5.0f, 0.0f);
    patches.Render(Context(1));
    for (QuadTreeNodeRenderer* renderer : Emitted())
    {
        // Flattening makes the patch create its buffer, and releasing the node drops the extra
        // reference, so that just the patch holds it.
        RenderNodeQueue queue(kMemTempAlloc);
        Flatten(*renderer, queue);
        ReleaseRenderNode(queue.GetNodes(), 0);
    }
    // Must happen before the next Render, since Emitted()[0] below is meant to be the root.
    m_Camera->GetIntermediateRenderers().Clear();
    EXPECT_EQ(patches.GetPooledBufferCount(), 0u);
    patches.UpdateLevelOfDetail(Vector3f(1000, 0, 1000), 0.3f, 60.0f, 1080.0f, 0, 5.0f, 0.0f);
    patches.Render(Context(1));
    // The four small patches gave their buffers back. The root has taken none yet, as it gets one
    // when it is flattened, which brings the count to 3.
    EXPECT_EQ(patches.GetPooledBufferCount(), 4u);
    EXPECT_EQ(patches.NodeAt(0, 0, 0)->vertexBuffer, nullptr);
    // The root's buffer is one of the pooled ones, reused.
    RenderNodeQueue queue(kMemTempAlloc);
    Flatten(*Emitted()[0], queue);
    EXPECT_EQ(patches.GetPooledBufferCount(), 3u);
    ReleaseRenderNode(queue.GetNodes(), 0);
}
}  // namespace terrain_patch_drawing_tests
