// Sprite render nodes: the device colour per colour space, the vertices a draw writes
// (colour, flips, generated normals), the single draw through the dynamic vertex buffer, the
// instanced buffers, the node clean-up and the material-count refusal.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/Mesh/Renderers/SpriteRenderNodes.h"
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Mesh/SpriteRenderData.h"
#include "Runtime/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Mesh/Tests/SpriteTestSupport.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"

namespace sprite_render_node_tests
{

namespace
{
    // Position takes 12 bytes, colour 4 and the UV pair 8, which gives the 24-byte vertex and the
    // colour offset of 12 that the tests below rely on.
    const uint32_t kPassColorUV = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

    // A hand-filled node over one quad lets the tests call the colour, vertex, draw and clean-up
    // functions directly, with no renderer or queue in between. The node owns one mesh reference
    // for the length of a test, taken in SetUp and given back in TearDown.
    class SpriteRenderNodeTest : public spritetest::DeviceFixture
    {
    protected:
        void SetUp() override
        {
            DeviceFixture::SetUp();
            // 64 × 32 pixels at 100 per unit: (±0.32, ±0.16).
            m_Data.GenerateQuadMesh(Rectf(0, 0, 64, 32), Vector2f(0, 0), 100.0f);
            // The node starts from an empty initialiser, so renderingData stays unset until a test
            // has uploaded the quad and assigns it.
            m_Node = {};
            // AcquireReadOnlyData adds a reference, which TearDown pairs with Release. The white
            // colour set next comes out as 255 in each channel unless a test changes it.
            m_Node.meshData = m_Data.AcquireReadOnlyData();
            m_Node.color[0] = m_Node.color[1] = m_Node.color[2] = m_Node.color[3] = 1.0f;
        }
        void TearDown() override
        {
            // CleanupSpriteNode nulls the mesh pointer of a node it has cleaned, so a null here
            // means that there is no reference left to give back.
            if (m_Node.meshData != nullptr)
                m_Node.meshData->Release();
            DeviceFixture::TearDown();
        }

        SpriteRenderData m_Data;
        SpriteRenderNodeData m_Node;
    };

    // In gamma space 0.5 × 255 = 127.5 rounds to 128. In linear space 0.5 first becomes about
    // 0.214, and 0.214 × 255 rounds to 55. Blue is 1.0, which the conversion leaves at 255, and
    // alpha keeps its 128 in both.
    TEST_F(SpriteRenderNodeTest, LinearColourSpaceConvertsColourButNotAlpha)
    {
        const ColorRGBAf half(0.5f, 0.5f, 1.0f, 0.5f);
        {
            // The inner block ends the gamma scope before the linear one starts, so the two
            // settings do not nest.
            ColorSpaceScope gamma(0);
            EXPECT_EQ(ColorRGBA32(SpriteColorToDeviceColor(half)), ColorRGBA32(128, 128, 255, 128));
        }
        ColorSpaceScope linear(1);
        EXPECT_EQ(ColorRGBA32(SpriteColorToDeviceColor(half)), ColorRGBA32(55, 55, 255, 128));
    }

    TEST_F(SpriteRenderNodeTest, VerticesCarryColourAndMirrorForFlips)
    {
        ColorSpaceScope gamma(0);
        // An assertion, because the buffer size and the read offsets below are written out for 24
        // bytes; with another stride the writes could run past the buffer.
        ASSERT_EQ(GetSpriteVertexStride(kPassColorUV), 24u);
        // With green cleared and the rest left at 1, the expected bytes can come only from the
        // node's colour and not from a plain white default.
        m_Node.color[1] = 0.0f;
        m_Node.flipX = 1;
        std::vector<uint8_t> out(4 * 24);
        // Mirrored about the pivot, then placed: batches write world-space vertices.
        Matrix4x4f world;
        // The offset shows the order of flip and placement: a corner at x = 0.32 must land at 5 -
        // 0.32 = 4.68. Were the flip applied after the translation, it would land at -5.32.
        world.SetTranslate(Vector3f(5, 0, 0));
        WriteSpriteVertices(out.data(), m_Node, world, kPassColorUV);
        const Vector3f* source = static_cast<const Vector3f*>(m_Node.meshData->GetVertexData().GetChannelPointer(kShaderChannelVertex));
        // The source mesh has its own layout, so its positions are stepped through with the
        // channel's stride and not with sizeof(Vector3f).
        const uint32_t sourceStride = m_Node.meshData->GetVertexData().GetChannelStride(kShaderChannelVertex);
        for (int v = 0; v < 4; ++v)
        {
            const Vector3f& in = *(const Vector3f*)((const uint8_t*)source + v * sourceStride);
            Vector3f position;
            // Copied out with memcpy because the output is a plain byte array, which gives no
            // promise of a Vector3f object or its alignment at that offset.
            memcpy(&position, &out[v * 24], 12);
            EXPECT_FLOAT_EQ(position.x, 5.0f - in.x) << v;
            EXPECT_FLOAT_EQ(position.y, in.y) << v;
            ColorRGBA32 color(0u);
            memcpy(&color, &out[v * 24 + 12], 4);
            EXPECT_EQ(color, ColorRGBA32(255, 0, 255, 255));
        }
    }

    // The normal goes between position and colour, at offset 12, and lengthens the vertex from 24
    // to 36 bytes. The identity matrix leaves its direction alone, so the test sees the generated
    // (0, 0, -1) as it was made.
    TEST_F(SpriteRenderNodeTest, ANormalPassGetsGeneratedNormals)
    {
        const uint32_t pass = kPassColorUV | (1u << kShaderChannelNormal);
        ASSERT_EQ(GetSpriteVertexStride(pass), 36u);
        std::vector<uint8_t> out(4 * 36);
        WriteSpriteVertices(out.data(), m_Node, Matrix4x4f::identity, pass);
        Vector3f normal;
        memcpy(&normal, &out[12], 12);
        EXPECT_EQ(normal, Vector3f(0, 0, -1));
    }

    TEST_F(SpriteRenderNodeTest, ASingleDrawGoesThroughTheDynamicBuffer)
    {
        std::vector<RenderNode> nodes(1);
        // Fields the test does not set read as zero, the world matrix among them. That does no
        // harm here, since the test looks at the arguments of the draw and not at the positions.
        memset(nodes.data(), 0, sizeof(RenderNode));
        nodes[0].customData = &m_Node;
        DrawSpriteNode(nullptr, nodes.data(), 0, kPassColorUV, 0);
        int draws = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this
        // picks the log lines that begin with DrawBuffers.
        for (const std::string& line : m_Device.GetLog())
            if (line.rfind("DrawBuffers", 0) == 0)
            {
                ++draws;
                // In the order that Draws() below parses: topology 0, first 0, 6 indices, base 0,
                // first vertex 0 and 4 vertices, which is one quad.
                EXPECT_NE(line.find("(0 0 6 0 0 4 1 0)"), std::string::npos) << line;
            }
        EXPECT_EQ(draws, 1);
    }

    TEST_F(SpriteRenderNodeTest, InstancedBuffersComeFromTheUploadedData)
    {
        MeshBuffers buffers;
        // The node has no renderingData yet, and the fill reports that by returning false instead
        // of handing out buffers.
        EXPECT_FALSE(FillSpriteMeshBuffers(m_Node, kPassColorUV, buffers)) << "nothing uploaded yet";
        m_Data.UploadToGfxDevice();
        // GetRenderingData adds no reference, so the node only borrows the pointer; it is taken
        // out again at the end of the test without a Release.
        m_Node.renderingData = m_Data.GetRenderingData();
        ASSERT_NE(m_Node.renderingData, nullptr);
        ASSERT_TRUE(FillSpriteMeshBuffers(m_Node, kPassColorUV, buffers));
        EXPECT_EQ(buffers.indexBuffer, m_Node.renderingData->indexBuffer);
        // How many streams there are depends on how the vertex layout is split, so the test asks
        // just for one or more.
        EXPECT_GE(buffers.streamCount, 1);
        EXPECT_NE(buffers.vertexDeclaration, nullptr);
        m_Node.renderingData = nullptr;
    }

    TEST_F(SpriteRenderNodeTest, CleanupGivesBothReferencesBack)
    {
        m_Data.UploadToGfxDevice();
        // The copy needs references of its own. Cleaning it must not use up the mesh reference
        // that m_Node still holds for TearDown, so a second one is acquired for the copy on the
        // next line.
        SpriteRenderNodeData data = m_Node;
        data.meshData = m_Data.AcquireReadOnlyData();
        data.renderingData = m_Data.GetRenderingData();
        // Taken by hand because GetRenderingData does not count. The render data's 1 becomes 2
        // here, and the clean-up has to bring it back to 1.
        data.renderingData->Retain();
        std::vector<RenderNode> nodes(1);
        memset(nodes.data(), 0, sizeof(RenderNode));
        nodes[0].customData = &data;
        // Sharing makes the next write copy; after the clean-up the render data owns them alone.
        CleanupSpriteNode(nodes.data(), 0);
        EXPECT_EQ(data.meshData, nullptr);
        EXPECT_EQ(data.renderingData, nullptr);
        EXPECT_EQ(m_Data.GetRenderingData()->GetReferenceCount(), 1);
    }

    // The renderer has no sprite either, yet the one message is about materials, so the material
    // count is what the refusal reports. The game object's name must appear in the text to help
    // find the object.
    TEST_F(SpriteRenderNodeTest, TwoMaterialsGiveAWarningAndNoNode)
    {
        GameObject* go = CreateGameObjectWithComponents("Card", "Transform", nullptr);
        SpriteRenderer* renderer = static_cast<SpriteRenderer*>(AddComponentUnchecked(*go, ::TypeOf<SpriteRenderer>()));
        renderer->SetMaterialCount(2);
        RenderNodeQueue queue(kMemTempAlloc);
        RenderNodeFlattenRecord record = {renderer, 0.0f, 0, nullptr, nullptr};
        // Capturing starts after the set-up, so the count of one message covers the flattening
        // alone.
        threads_test::LogCapture log;
        // -1 stands for "no node", and the queue must stay empty along with it.
        EXPECT_EQ(renderer->FlattenToRenderNode(queue, record), -1);
        const std::vector<std::string> messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Card has more than 1 material attached to its SpriteRenderer. Use Debug Inspector "
                                   "to reset the SpriteRenderer's material list."),
                  std::string::npos)
            << messages[0];
        EXPECT_EQ(queue.GetNodeCount(), 0);
        DestroyObjectImmediate(go);
    }

    // The queue's preparation with renderer as the one visible renderer.
    void PrepareVisible(SpriteRenderer& renderer, RenderNodeQueue& queue)
    {
        // The two arrays run in parallel, one bounds entry per scene node. The culling list stores
        // pointers into them, so they have to live until the preparation returns.
        std::vector<SceneNode> sceneNodes{SceneNode{&renderer, renderer.GetLayer(), -1, 0, 0, 0, 0}};
        std::vector<AABB> bounds{renderer.GetTransformCache().worldAABB};
        CullResults results;
        SceneCullingInput& input = results.sceneCullingInput;
        input.lists[kRendererListDynamic] = RendererCullingList{sceneNodes.data(), bounds.data(), sceneNodes.size()};
        results.AllocateVisibleIndices(false);
        // AllocateVisibleIndices has to run first, as it provides the array written here. An entry
        // is an index into the renderer list: 0 with a count of 1 makes the single renderer
        // visible.
        input.visible[kRendererListDynamic].indices[0] = 0;
        input.visible[kRendererListDynamic].count = 1;
        PrepareRenderNodeQueue(results, 0, queue);
    }

    // One visible renderer through the node queue: the sprite renderers' preparation pass
    // (first batch key 3) or, without it, the renderer's own flattening (1).
    class SpriteNodeQueueTest : public SpriteRenderNodeTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        void SetUp() override
        {
            SpriteRenderNodeTest::SetUp();
            // For the parameter false the sprite passes are taken out, which leaves the queue to
            // the renderer's own flattening.
            if (!GetParam())
                UnregisterSpriteRenderNodeCallbacks();
            m_GameObject = CreateGameObjectWithComponents("Card", "Transform", nullptr);
            m_Renderer = static_cast<SpriteRenderer*>(AddComponentUnchecked(*m_GameObject, ::TypeOf<SpriteRenderer>()));
            m_Sprite = Keep(CreateSprite(MakeTexture(64, 32), Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0,
                                         kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0)));
            m_Renderer->SetSprite(m_Sprite->GetInstanceID());
        }
        void TearDown() override
        {
            // Nodes hold references to the sprite's mesh data, so they are cleaned up before the
            // renderer and the device fixture go.
            m_Queue.Clear();
            DestroyObjectImmediate(m_GameObject);
            // Run for both parameters: it undoes the removal made for false, so that the tests
            // that follow find the passes registered.
            RegisterSpriteRenderNodeCallbacks();
            SpriteRenderNodeTest::TearDown();
        }
        void Prepare() { PrepareVisible(*m_Renderer, m_Queue); }

        GameObject* m_GameObject = nullptr;
        SpriteRenderer* m_Renderer = nullptr;
        Sprite* m_Sprite = nullptr;
        RenderNodeQueue m_Queue{kMemTempAlloc};
    };

    TEST_P(SpriteNodeQueueTest, AVisibleRendererBecomesANodeWithItsSpriteData)
    {
        m_Renderer->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        m_Renderer->SetFlipX(true);
        Prepare();
        // Taken after the pass: preparing may have written the UVs into a copy.
        SharedMeshData* mesh = m_Sprite->GetRenderData().AcquireReadOnlyData();
        // Read while the queue still holds its node. The count therefore includes the node's
        // reference, and the check after Clear can expect exactly one less.
        const int references = mesh->GetReferenceCount();
        ASSERT_EQ(m_Queue.GetNodeCount(), 1);
        const RenderNode& node = m_Queue.GetNode(0);
        EXPECT_EQ(node.draw, &DrawSpriteNode);
        EXPECT_EQ(node.cleanup, &CleanupSpriteNode);
        EXPECT_EQ(node.batchKeys[0], GetParam() ? 3u : 1u);
        // A view into data the queue manages, so it must be used before m_Queue.Clear() runs the
        // node's clean-up.
        const SpriteRenderNodeData& data = *static_cast<const SpriteRenderNodeData*>(node.customData);
        EXPECT_EQ(data.meshData, mesh);
        EXPECT_GE(references, 3) << "the render data's, the node's and this test's";
        EXPECT_EQ(data.uvTransform, m_Sprite->GetRenderData().uvTransform);
        EXPECT_EQ(data.color[1], 0.5f);
        EXPECT_EQ(data.flipX, 1);
        EXPECT_EQ(data.flipY, 0);
        if (GetParam())
        {
            EXPECT_TRUE(m_Renderer->PrepareRenderData(true)) << "the pass prepared the sprite's data";
        }
        // Clear runs CleanupSpriteNode, which drops the node's mesh reference. The test's own
        // reference keeps the mesh alive for the count check and is released last.
        m_Queue.Clear();
        EXPECT_EQ(mesh->GetReferenceCount(), references - 1);
        mesh->Release();
    }


    // With the sprite renderers' passes registered: they alone have a worker side.
    class SpriteWorkerPassTest : public SpriteNodeQueueTest
    {
    };

    TEST_P(SpriteWorkerPassTest, WorkersLeaveASpriteWhoseDataIsNotReadyToTheMainThread)
    {
        // With true the call merely asks whether the data is ready and prepares nothing, so it can
        // be repeated below as a probe.
        ASSERT_FALSE(m_Renderer->PrepareRenderData(true)) << "a new sprite's data is still to be uploaded";
        meshtest::SingleEntryJob single(*m_Renderer);
        // The worker function is called directly on this thread. A renderer it cannot handle goes
        // to m_Skipped for the main thread, and an outputIndex still at 0 means that no node was
        // written.
        PrepareSpriteRenderNodesThreaded(single.job);
        ASSERT_EQ(single.job.m_Skipped.size(), 1u);
        EXPECT_EQ(single.job.outputIndex, 0);
        EXPECT_FALSE(m_Renderer->PrepareRenderData(true)) << "workers prepare nothing";

        // The queue's main-thread pass prepares it; from then on the workers write its node.
        Prepare();
        ASSERT_EQ(m_Queue.GetNodeCount(), 1);
        ASSERT_TRUE(m_Renderer->PrepareRenderData(true));
        // Emptied between the passes, so that the node counted next comes from the second pass.
        m_Queue.Clear();
        Prepare();
        ASSERT_EQ(m_Queue.GetNodeCount(), 1);
        EXPECT_EQ(m_Queue.GetNode(0).batchKeys[0], 3u);
    }

    INSTANTIATE_TEST_SUITE_P(Paths, SpriteNodeQueueTest, ::testing::Bool());
    // True alone: with false SetUp would unregister the very passes whose worker side is tested
    // here.
    INSTANTIATE_TEST_SUITE_P(SpritePasses, SpriteWorkerPassTest, ::testing::Values(true));

    TEST_F(SpriteRenderNodeTest, TwoSubMeshesGiveAWarningAndNoNode)
    {
        GameObject* go = CreateGameObjectWithComponents("Card", "Transform", nullptr);
        SpriteRenderer* renderer = static_cast<SpriteRenderer*>(AddComponentUnchecked(*go, ::TypeOf<SpriteRenderer>()));
        Sprite* sprite = Keep(CreateSprite(MakeTexture(64, 32), Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 100.0f, 0,
                                           kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0)));
        // The sub-mesh is doubled before the renderer gets the sprite, so the preparation meets
        // two sub-meshes where a sprite must have one. The writable reference is released once the
        // edit is done.
        SharedMeshData* mesh = sprite->GetRenderData().AcquireWritableData();
        mesh->m_SubMeshes.push_back(mesh->m_SubMeshes[0]);
        mesh->Release();
        renderer->SetSprite(sprite->GetInstanceID());
        RenderNodeQueue queue(kMemTempAlloc);
        threads_test::LogCapture log;
        PrepareVisible(*renderer, queue);
        EXPECT_EQ(queue.GetNodeCount(), 0);
        const std::vector<std::string> messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite."),
                  std::string::npos);
        DestroyObjectImmediate(go);
    }

    // [SECTION] Batches
    struct BatchCase
    {
        // Becomes part of the test's name, so it must keep to letters, digits and underscores.
        const char* name;
        // Must have the same length as indices, since the test reads both with one node number.
        std::vector<uint32_t> vertices;  // per node
        std::vector<uint32_t> indices;
        uint32_t passChannels;
        std::vector<std::pair<uint32_t, uint32_t>> draws;  // (vertices, indices) per draw
    };

    class SpriteBatchTest : public spritetest::DeviceFixture, public ::testing::WithParamInterface<BatchCase>
    {
    protected:
        void TearDown() override
        {
            // MakeMesh leaves one reference to a new mesh with the fixture; the nodes borrow the
            // pointer and release nothing.
            for (SharedMeshData* mesh : m_Meshes)
                mesh->Release();
            DeviceFixture::TearDown();
        }
        SharedMeshData* MakeMesh(uint32_t vertices, uint32_t indices)
        {
            SharedMeshData* mesh = MORVA_NEW(SharedMeshData, kMemVertexData)(kMemVertexData);
            SetSpriteVertexCount(*mesh, vertices);
            SetSpriteIndexCount(*mesh, indices);
            // Index 0 is in range for whatever vertex count a case uses. The tests compare draw
            // counts and not shapes, so degenerate triangles are good enough.
            memset(mesh->m_IndexBuffer.data(), 0, mesh->m_IndexBuffer.size());
            // One sub-mesh spans the whole mesh, which is the form a sprite needs to be drawn.
            SubMesh sub;
            sub.indexCount = indices;
            sub.vertexCount = vertices;
            mesh->m_SubMeshes.push_back(sub);
            m_Meshes.push_back(mesh);
            return mesh;
        }
        // (vertices, indices) of every draw, in order.
        std::vector<std::pair<uint32_t, uint32_t>> Draws() const
        {
            std::vector<std::pair<uint32_t, uint32_t>> out;
            for (const std::string& line : m_Device.GetLog())
            {
                if (line.rfind("DrawBuffers", 0) != 0)
                    continue;
                // The argument list is looked for from the end, so brackets earlier in the line do
                // not matter. "(0 0 6 0 0 4 1 0)" yields the pair {4, 6}: the sixth number, then
                // the third. A line with fewer than six numbers is left out.
                const size_t open = line.rfind('(');
                unsigned topology, first, indices, base, firstVertex, vertices;
                if (open != std::string::npos && sscanf(line.c_str() + open, "(%u %u %u %u %u %u", &topology, &first,
                                                        &indices, &base, &firstVertex, &vertices) == 6)
                    out.push_back({vertices, indices});
            }
            return out;
        }
        std::vector<SharedMeshData*> m_Meshes;
    };

    const uint32_t kPassNormal = kPassColorUV | (1u << kShaderChannelNormal);

    TEST_P(SpriteBatchTest, RunsOfSmallMeshesShareOneChunk)
    {
        const BatchCase& c = GetParam();
        const size_t count = c.vertices.size();
        // Sized in advance and not grown later, because the nodes keep pointers to these elements.
        std::vector<SpriteRenderNodeData> data(count);
        std::vector<RenderNode> nodes(count);
        std::vector<uint32_t> indices(count);
        memset(nodes.data(), 0, sizeof(RenderNode) * count);
        for (size_t i = 0; i < count; ++i)
        {
            data[i] = {};
            data[i].meshData = MakeMesh(c.vertices[i], c.indices[i]);
            data[i].color[0] = data[i].color[1] = data[i].color[2] = data[i].color[3] = 1.0f;
            nodes[i].customData = &data[i];
            nodes[i].worldMatrix = Matrix4x4f::identity;
            nodes[i].draw = &DrawSpriteNode;
            // The batch visits nodes through this list; here it is simply their own order, so the
            // draws come out in the order of the case.
            indices[i] = (uint32_t)i;
        }
        DrawSpriteNodeBatch(nullptr, nodes.data(), indices.data(), (uint32_t)count, c.passChannels);
        EXPECT_EQ(Draws(), c.draws);
    }

    // Ten quads merge into 40 vertices and 60 indices. Vertices times channels decides whether a
    // mesh may batch: 301 × 3 = 903 and 226 × 4 = 904 are drawn alone, while 225 × 4 = 900 still
    // merges. In the last case 16000 + 16000 = 32000 indices fit into one draw, and the one
    // further index opens a second.
    INSTANTIATE_TEST_SUITE_P(
        Limits, SpriteBatchTest,
        ::testing::Values(
            BatchCase{"TenQuads", std::vector<uint32_t>(10, 4), std::vector<uint32_t>(10, 6), kPassColorUV, {{40, 60}}},
            BatchCase{"MeshesOf301VerticesNeverBatch", {301, 301}, {6, 6}, kPassColorUV, {{301, 6}, {301, 6}}},
            BatchCase{"FourChannelsTimes226IsTooMany", {226, 226}, {6, 6}, kPassNormal, {{226, 6}, {226, 6}}},
            BatchCase{"FourChannelsTimes225Batch", {225, 225}, {6, 6}, kPassNormal, {{450, 12}}},
            BatchCase{"ABatchStopsBefore32001Indices", {4, 4, 4}, {16000, 16000, 1}, kPassColorUV,
                      {{8, 32000}, {4, 1}}}),
        [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });
}

}  // namespace sprite_render_node_tests
