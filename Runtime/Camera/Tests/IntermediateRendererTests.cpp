// Draw-once renderers: their initial state, their property blocks, the list they join and
// their pool. What they draw is checked on Mesa (ForwardRenderGLESTests.cpp).
#include <gtest/gtest.h>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Memory/FixedBlockPool.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace intermediate_renderer_tests
{

namespace
{
    // Gives the tests a camera fixture whose scene-wide list of draw-once renderers starts empty
    // in each test.
    class IntermediateRendererTest : public cameratest::CameraFixture
    {
    protected:
        void TearDown() override
        {
            // Renderers created without a camera join the scene's list, which outlives the test.
            // Left there, they would upset the exact counts of the next one.
            GetRendererScene().ClearIntermediateRenderers();
            CameraFixture::TearDown();
        }

        // Scales by the same factor on all three axes, so the matrix counts as a uniform scale,
        // and moves along x only. A point at x becomes x * scale plus the translation.
        static Matrix4x4f Translated(float x, float scale)
        {
            Matrix4x4f m = Matrix4x4f::identity;
            m.Get(0, 0) = scale;
            m.Get(1, 1) = scale;
            m.Get(2, 2) = scale;
            m.Get(0, 3) = x;
            return m;
        }

        // The count belongs to the allocator behind the label, so it also covers whatever else is
        // allocated there.
        static int AllocationCount(MemLabelIdentifier label)
        {
            return GetMemoryManager().GetAllocatorForLabel(label)->GetAllocationCount();
        }
    };
}

TEST_F(IntermediateRendererTest, InitializeSetsLayerFlagsBoundsAndNoMotion)
{
    // Create takes its renderers from this pool, so nothing below can work without it.
    ASSERT_NE(GetMeshIntermediateRendererPool(), nullptr) << "made with the camera class";
    const AABB local(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    struct Case
    {
        int layer;
        int storedLayer;
    };
    // Layers outside 0 to 31 are stored as 0: both 40 and -1 give layer 0 and mask 1. The layer
    // mask has one bit per layer, so the stored number must be a valid shift.
    for (const Case& c : {Case{40, 0}, Case{-1, 0}, Case{31, 31}, Case{5, 5}})
    {
        // Without a mesh, the bounds passed in are used as the local ones. The null camera sends
        // the renderer to the scene's list.
        MeshIntermediateRenderer* renderer =
            MeshIntermediateRenderer::Create(Translated(10, 2), nullptr, local, 77, c.layer, 2, true, 0, nullptr);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetLayer(), c.storedLayer) << c.layer;
        EXPECT_EQ(renderer->GetLayerMask(), 1 << c.storedLayer) << c.layer;
        EXPECT_EQ(renderer->GetMaterialCount(), 1);
        EXPECT_EQ(renderer->GetMaterialID(3), 77) << "whatever the index";
        EXPECT_EQ(renderer->GetRendererType(), kRendererIntermediate);
        EXPECT_EQ(renderer->GetShadowCastingMode(), 2);
        EXPECT_TRUE(renderer->GetReceiveShadows());
        EXPECT_EQ(renderer->GetMotionVectorMode(), 0);
        EXPECT_TRUE(renderer->IsVisibleFlagSet()) << "starts visible";
        const RendererTransformCache& cache = renderer->GetTransformCache();
        // The previous matrix starts equal to the current one, so a new renderer shows no
        // movement.
        EXPECT_EQ(memcmp(&cache.previousWorldMatrix, &cache.worldMatrix, sizeof(Matrix4x4f)), 0);
        EXPECT_EQ(cache.transformType, (int32_t)kUniformScaleTransform);
        // Centre 1 * 2 + 10 = 12; below, extent 3 * 2 = 6. The translation moves the centre and
        // leaves the extent alone.
        EXPECT_EQ(cache.worldAABB.m_Center.x, 12.0f);
        EXPECT_EQ(cache.worldAABB.m_Extent.z, 6.0f);
    }
    IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
    ASSERT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.GetNodes()[0].layer, 0) << "the node carries the stored layer";
    // An exact comparison: shadow casting mode 2 sits in its bit field and no other flag is set.
    EXPECT_EQ(list.GetNodes()[0].flags, 2u << kSceneNodeShadowCastingShift);
    // Bounds are kept in an array beside the nodes, with the same index for the same renderer.
    EXPECT_EQ(list.GetBounds()[2].m_Center.x, 12.0f);
}

TEST_F(IntermediateRendererTest, TheMeshGivesBoundsAndTheSubMeshRange)
{
    Camera* camera = MakeCamera();
    Mesh* mesh = NewMesh();
    // The points span 0 to 2 in x and 0 to 4 in y, so the mesh's bounds have their centre at y =
    // 2.
    const Vector3f points[3] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 0)};
    mesh->SetVertices(points, 3);
    mesh->SetSubMeshCount(3, false);
    const int32_t indices[3] = {0, 1, 2};
    for (int s = 0; s < 3; ++s)
        ASSERT_TRUE(mesh->SetTriangles(indices, 3, s, true));
    // With three submeshes, 0 and 2 are valid. 3 is just past the end, 5 is far past it and -1
    // lies below, and those three fall back to submesh 0.
    for (int subMesh : {0, 2, 3, 5, -1})
    {
        MeshIntermediateRenderer* renderer =
            MeshIntermediateRenderer::Create(Matrix4x4f::identity, mesh, 1, 0, 1, false, subMesh, camera);
        EXPECT_EQ(renderer->GetSubMeshIndex(1), subMesh >= 0 && subMesh < 3 ? subMesh : 0) << subMesh;
        EXPECT_EQ(renderer->GetTransformCache().localAABB.m_Center.y, 2.0f);
    }
    EXPECT_EQ(camera->GetIntermediateRenderers().GetCount(), 5u) << "the camera's list, not the scene's";
    EXPECT_EQ(GetRendererScene().GetIntermediateRenderers().GetCount(), 0u);
    // The fifth renderer made, at index 4. It is kept to see what a renderer does when its mesh
    // goes first.
    MeshIntermediateRenderer* last = static_cast<MeshIntermediateRenderer*>(
        camera->GetIntermediateRenderers().GetNodes()[4].renderer);
    DestroyObjectImmediate(mesh);
    EXPECT_EQ(last->GetMesh(), nullptr) << "told of the mesh's destruction";
    RenderNodeQueue queue(kMemTempJobAlloc);
    queue.AppendNode();
    const RenderNodeFlattenRecord record = {last, 0.0f, 0, nullptr, nullptr};
    EXPECT_EQ(last->FlattenToRenderNode(queue, record), -1) << "no mesh: no node";
    // TearDown empties only the scene's list, so the camera's is emptied here.
    camera->ClearIntermediateRenderers();
}

TEST_F(IntermediateRendererTest, APropertyBlockIsCopiedOnceAndSharedWithTheCache)
{
    MeshIntermediateRenderer* renderer =
        MeshIntermediateRenderer::Create(Matrix4x4f::identity, nullptr, 1, 0, 1, false, 0, nullptr);
    ShaderPropertySheet block(kMemShader);
    block.SetFloat(PropertyNameToIndex("_Glossiness"), 0, 0.5f);
    // Brings the hash up to date after the value changed. The checks compare hashes, so this
    // follows each SetFloat.
    block.ComputeHash();
    renderer->SetPropertyBlock(block);
    ShaderPropertySheet* own = renderer->GetPropertySheet();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &block) << "a copy";
    EXPECT_EQ(own->GetHash(), block.GetHash());
    EXPECT_EQ(own->GetReferenceCount(), 2) << "the renderer's and the cache's";
    own->Retain();  // as a render node would
    // The contents are unchanged, so the sheet stays even though three references are now held on
    // it.
    renderer->SetPropertyBlock(block);
    EXPECT_EQ(renderer->GetPropertySheet(), own) << "same contents: nothing copied";
    block.SetFloat(PropertyNameToIndex("_Glossiness"), 0, 0.25f);
    block.ComputeHash();
    // The extra reference rules out changing the sheet in place, as its holder would see 0.25
    // instead of 0.5. The renderer therefore moves to a new copy.
    renderer->SetPropertyBlock(block);
    EXPECT_NE(renderer->GetPropertySheet(), own) << "the node's sheet stays as it was";
    EXPECT_EQ(renderer->GetPropertySheet()->GetHash(), block.GetHash());
    // Three references less the renderer's and the cache's leaves one, which the next line gives
    // up.
    EXPECT_EQ(own->GetReferenceCount(), 1) << "only the node's reference left";
    own->Release();
    ShaderPropertySheet* second = renderer->GetPropertySheet();
    block.SetFloat(PropertyNameToIndex("_Glossiness"), 0, 0.75f);
    block.ComputeHash();
    renderer->SetPropertyBlock(block);
    EXPECT_EQ(renderer->GetPropertySheet(), second) << "held by nobody else: changed in place";
}

TEST_F(IntermediateRendererTest, HundredsAFrameComeFromThePoolAlone)
{
    FixedBlockPool& pool = *GetMeshIntermediateRendererPool();
    EXPECT_EQ(pool.GetChunkSize(), 64 * 1024);
    IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
    auto frame = [&] {
        // The mask keeps the layer within 0 to 31: renderer 33 gets layer 1.
        for (int i = 0; i < 500; ++i)
            MeshIntermediateRenderer::Create(Translated((float)i, 1), nullptr, 1, i & 31, 1, true, 0, nullptr);
        // Ending a frame like this gives the 500 blocks back, so the next frame can be served from
        // the same chunks.
        GetRendererScene().ClearIntermediateRenderers();
    };
    frame();  // warm-up: the chunks and the list's arrays
    // The counts are the heap's, which the engine's background threads share: one that is
    // slow to start attaches its scratch memory once, inside some window. Memory taken each
    // frame shows in every window, so one clean window out of three is the answer.
    struct Counts
    {
        int chunks, renderer, general, arrays;
        bool operator==(const Counts&) const = default;
    };
    auto counts = [&] {
        return Counts{ pool.GetChunkCount(), AllocationCount(kMemRenderer), AllocationCount(kMemDefault),
                       AllocationCount(kMemDynamicArray) };
    };
    Counts before{}, after{};
    for (int window = 0; window < 3; ++window)
    {
        // Taken again for each window, so that an allocation made once in an earlier window does
        // not count against this one.
        before = counts();
        // Three frames, so memory kept by every frame raises the counts at least three times
        // within a window.
        for (int f = 0; f < 3; ++f)
            frame();
        after = counts();
        // Leaves the clean window's counts in both variables for the checks below. If no window
        // was clean, the last one's differing counts make them fail.
        if (after == before)
            break;
    }
    EXPECT_EQ(after.chunks, before.chunks);
    EXPECT_EQ(after.renderer, before.renderer);
    EXPECT_EQ(after.general, before.general);
    EXPECT_EQ(after.arrays, before.arrays);
    EXPECT_EQ(list.GetCount(), 0u);
}

}  // namespace intermediate_renderer_tests
