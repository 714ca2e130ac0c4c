// The render node queue and the renderers' common node filling: job-written and
// main-thread nodes, removal, compaction, custom data pages and their limit, materials,
// probes, lightmap indices, and the per-object forward light lists built over a queue.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <utility>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"

namespace render_node_queue_tests
{

namespace
{
    // A renderer of any type with its layer, material IDs, bounds and probe anchor.
    class FakeRenderer : public BaseRenderer
    {
    public:
        explicit FakeRenderer(int type, int layer = 0) : BaseRenderer(type), m_Layer(layer)
        {
            // A box from -1 to 1 on each axis around the centre. The light tests count on this
            // half size when they work out which lights reach a renderer.
            m_TransformCache.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        }
        int GetLayer() const override { return m_Layer; }
        int GetMaterialCount() const override { return (int)materials.size(); }
        // The index is not checked, so it must stay below GetMaterialCount(). An ID of 0 is a
        // legal entry and stands for an empty slot.
        int32_t GetMaterialID(int index) const override { return materials[(size_t)index]; }

        // Stores the transform's instance ID, not a pointer; 0 means no anchor.
        void SetAnchor(InstanceID transform) { m_ProbeAnchor = transform; }
        // Moves the centre and leaves the extent as it is. VisibleScene copies the bounds when it
        // is built, so a later call does not reach a scene that already exists.
        void SetCenter(const Vector3f& center) { m_TransformCache.worldAABB.m_Center = center; }

        std::vector<InstanceID> materials;

    private:
        int m_Layer;
    };

    // Culling results whose dynamic list holds the renderers, all visible.
    struct VisibleScene
    {
        explicit VisibleScene(const std::vector<FakeRenderer*>& renderers)
        {
            for (FakeRenderer* renderer : renderers)
            {
                // The flags start without kSceneNodeRemovalPending; a test that wants a renderer
                // removed sets the bit in nodes afterwards.
                nodes.push_back(SceneNode{renderer, renderer->GetLayer(), -1, 0, 0, 0, 0});
                bounds.push_back(renderer->GetTransformCache().worldAABB);
            }
            SceneCullingInput& input = results.sceneCullingInput;
            // The list points into the two vectors, so they must be complete here and must not
            // grow later. Changes made in place, such as a flag set on nodes[i], are still seen by
            // the queue preparation. A copy of this struct would keep pointing at the vectors of
            // the first one.
            input.lists[kRendererListDynamic] = RendererCullingList{nodes.data(), bounds.data(), nodes.size()};
            // The index arrays must exist before the loop below writes into them.
            results.AllocateVisibleIndices(false);
            for (size_t i = 0; i < nodes.size(); ++i)
                input.visible[kRendererListDynamic].indices[i] = (int32_t)i;
            // The count decides how many of the indices are taken as visible. Setting it to 0
            // hides the whole list while the nodes stay in place.
            input.visible[kRendererListDynamic].count = (int32_t)nodes.size();
        }
        std::vector<SceneNode> nodes;
        std::vector<AABB> bounds;
        CullResults results;
    };

    // Counts messages, not occurrences: a message that holds the text twice still adds one.
    int CountOf(threads_test::LogCapture& log, const char* text)
    {
        int count = 0;
        for (const std::string& message : log.Messages())
            count += message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // Taken before a queue is built and again after it is gone; equal numbers show that the queue
    // gave back its temporary job memory.
    int TempJobAllocations()
    {
        return GetMemoryManager().GetAllocatorForLabel(kMemTempJobAlloc)->GetAllocationCount();
    }

    // A job flatten that writes every renderer of its run (the common filling), skipping
    // removal-pending ones.
    void FlattenInJob(RenderNodeQueueJob& job)
    {
        // The type of the first renderer fixes the run. With types 5, 5, 5, 0 from the current
        // position, three renderers are handled and the position is left on the 0 for another
        // flatten step.
        const int type = job.GetSceneNode().renderer->GetRendererType();
        // The end is tested first, because GetSceneNode() reads the node at the current position.
        while (job.position < job.endPosition && job.GetSceneNode().renderer->GetRendererType() == type)
        {
            const SceneNode& node = job.GetSceneNode();
            if ((node.flags & kSceneNodeRemovalPending) == 0)
            {
                // The record names the slot to write and points at the job's own buffer and
                // lighting context, so it must not outlive this step.
                const RenderNodeFlattenRecord record = {node.renderer, 0.0f, (uint32_t)job.outputIndex,
                                                        &job.customDataBuffer, &job.GetLightingContext()};
                // The output index moves on when a node was written. After a -1 the same slot goes
                // to the next renderer, which keeps the job's nodes free of gaps.
                if (node.renderer->FlattenToRenderNode(job.GetQueue(), record) != -1)
                    ++job.outputIndex;
            }
            // Moves on for skipped and refused renderers too; otherwise the loop would never leave
            // them.
            ++job.position;
        }
    }

    // A job flatten that takes 40 KiB of custom data per renderer after the common filling;
    // no node when either finds no page.
    void FlattenWithLargeData(RenderNodeQueueJob& job)
    {
        // Handles one renderer per call, unlike FlattenInJob, and relies on being called again
        // while the range has renderers left.
        const SceneNode& node = job.GetSceneNode();
        const RenderNodeFlattenRecord record = {node.renderer, 0.0f, (uint32_t)job.outputIndex, &job.customDataBuffer,
                                                &job.GetLightingContext()};
        // Two requests can fail here. If the common filling fails, there is no node to undo. If
        // the 40 KiB fail after it, the node already holds material references, so it is released
        // and the index stays where it was.
        if (node.renderer->FlattenToRenderNode(job.GetQueue(), record) != -1)
        {
            if (void* data = job.GetQueue().AllocateCustomData(job, 40 * 1024))
            {
                job.GetQueue().GetNode(job.outputIndex).customData = data;
                ++job.outputIndex;
            }
            else
                ReleaseRenderNode(job.nodes, (uint32_t)job.outputIndex);
        }
        // The renderer is consumed whether or not it gave a node, so one failure does not stop
        // those behind it.
        ++job.position;
    }

    // Types for which a test registers its own job step. Type 0 is left without one in nearly all
    // tests, so its renderers take the default main-thread steps.
    enum { kJobType = 5, kLargeDataType = 6 };

    // Owns the renderers and remembers the game objects of a test, and puts back the global state
    // that tests change: the registered node types, the graphics device and the graphics caps.
    class RenderNodeQueueTest : public MaterialTest::ShaderScene
    {
    protected:
        void SetUp() override
        {
            ShaderScene::SetUp();
            // Saved before a test can change the caps, as the deferred test does. The device must
            // be set before the first shader is made, since the GPU programs belong to it.
            m_SavedCaps = GetGraphicsCaps();
            SetGfxDevice(&m_Device);
            m_Standard = MakeShader("Standard");
        }
        void TearDown() override
        {
            // The registered steps are global and would outlive the test, so a later test using
            // the same type would run this one's flatten function.
            for (int type = 0; type < kRenderNodeTypeCount; ++type)
                RegisterRenderNodeType(type, nullptr, nullptr, nullptr, nullptr);
            m_Renderers.clear();
            // The objects are kept by ID, so one that is already gone resolves to null and is
            // skipped instead of being destroyed twice.
            for (InstanceID id : m_GameObjects)
                if (Object* go = Object::IDToPointer(id))
                    DestroyObjectImmediate(go);
            // The shaders go while their device is still set: their GPU programs are its.
            ShaderScene::TearDown();
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }

        // The fixture keeps ownership and the pointer stays valid until TearDown. Each renderer
        // has its own allocation, so growth of the vector does not move it.
        FakeRenderer* Make(int type, int layer = 0)
        {
            m_Renderers.push_back(std::make_unique<FakeRenderer>(type, layer));
            return m_Renderers.back().get();
        }
        std::vector<FakeRenderer*> MakeMany(const std::vector<int>& types)
        {
            std::vector<FakeRenderer*> out;
            for (size_t i = 0; i < types.size(); ++i)
            {
                // Layers wrap at 32, so renderer 33 is on layer 1. Renderer i is centred at x = i
                // and covers i - 1 to i + 1, which lets a test work out the nodes a light reaches
                // from their indices.
                out.push_back(Make(types[i], (int)(i % 32)));
                out.back()->SetCenter(Vector3f((float)i, 0, 0));
            }
            return out;
        }
        Material* MakeMaterial(Shader* shader)
        {
            Material* material = Material::CreateMaterial(shader, 0);
            // Hands the material to the base fixture, so tests do not destroy it themselves.
            Own(material);
            return material;
        }
        Transform* MakeAnchor(const Vector3f& position)
        {
            GameObject* go = CreateGameObjectWithComponents("Anchor", "Transform", nullptr);
            // Noted for TearDown, so callers use the transform without owning its game object.
            m_GameObjects.push_back(go->GetInstanceID());
            Transform* transform = go->QueryComponent<Transform>();
            transform->SetPosition(position);
            return transform;
        }

        GraphicsCaps m_SavedCaps;
        ParsedShaderTest::ProgramDevice m_Device;
        Shader* m_Standard = nullptr;
        std::vector<std::unique_ptr<FakeRenderer>> m_Renderers;
        std::vector<InstanceID> m_GameObjects;
    };

    // What ILighting answers of probes in these tests.
    class ProbeLighting : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        bool GetAnchorReflectionProbeIndices(GameObject& anchor, int16_t indices[2]) const override
        {
            // One chosen object has probes; any other anchor answers false and leaves the indices
            // untouched.
            if (anchor.GetInstanceID() != probeObject)
                return false;
            // Two different values, so that a swapped or repeated index would show in the test.
            indices[0] = 4;
            indices[1] = 9;
            return true;
        }
        InstanceID probeObject = 0;
    };

    // Installs the lighting for one block. The end sets null, not the previous lighting, so scopes
    // must not be nested. Declare the scope after the lighting object, so that the pointer is
    // withdrawn before the object dies.
    struct LightingScope
    {
        explicit LightingScope(ILighting* lighting) { SetILighting(lighting); }
        ~LightingScope() { SetILighting(nullptr); }
    };

    // Projectors whose nodes note (key, index) and take 12 bytes of the queue's own data;
    // the one keyed 1500 writes none.
    class ProjectorNodeLighting : public ILighting
    {
    public:
        bool HasRealtimeGI() const override { return false; }
        void DynamicEmissionChanged(Renderer&, const ColorRGBAf&) override {}
        int AddProjectorRenderNode(Object&, int renderQueue, RenderNodeQueue& queue, int nodeIndex,
                                   const CullResults&) override
        {
            // Noted before the refusal below, so a projector that writes no node still appears in
            // the list with the index it was offered.
            calls.emplace_back(renderQueue, nodeIndex);
            if (renderQueue == 1500)
                return -1;
            RenderNode& node = queue.GetNode(nodeIndex);
            // Zeroed first, so the fields not set below, such as the material count and the
            // property sheet, hold nothing that a later release of the node could act on.
            memset(&node, 0, sizeof(node));
            node.nodeKind = kRenderNodeExtraNode;
            node.layer = renderQueue;
            // This overload takes the memory from the queue's own buffer; the job flatten above
            // passes its job instead.
            node.customData = queue.AllocateCustomData(12);
            return node.customData != nullptr ? nodeIndex : -1;
        }
        std::vector<std::pair<int, int>> calls;
    };
}

// [SECTION] Queue
TEST_F(RenderNodeQueueTest, NothingVisibleLeavesTheQueueAndRunsNoFlatten)
{
    // A static, because the lambda below captures nothing. It keeps its value if the test is
    // repeated in one process, hence the reset.
    static int s_Calls = 0;
    s_Calls = 0;
    RegisterRenderNodeType(0, nullptr, [](RenderNodeQueueJob& job) { ++s_Calls; FlattenInJob(job); }, nullptr, nullptr);
    VisibleScene scene({Make(0)});
    // The renderer stays in the list and its type has a flatten step, so a call to that step could
    // come from nothing but a wrong reading of the visible count.
    scene.results.sceneCullingInput.visible[kRendererListDynamic].count = 0;
    RenderNodeQueue queue(kMemTempJobAlloc);
    EXPECT_FALSE(PrepareRenderNodeQueue(scene.results, 0, queue));
    EXPECT_EQ(queue.GetNodeCount(), 0);
    EXPECT_EQ(s_Calls, 0);
}

TEST_F(RenderNodeQueueTest, MainThreadNodesFollowTheJobWrittenOnesInJobOrderAndRemovedOnesGiveNone)
{
    RegisterRenderNodeType(kJobType, nullptr, &FlattenInJob, nullptr, nullptr);
    // Runs of both kinds across several job ranges (128 renderers at least per range).
    std::vector<int> types;
    // Runs of three: 0 to 2 are written by jobs, 3 to 5 by the main thread, and so on. A range
    // boundary need not be a multiple of three, so it can cut a run; one at 128 would split 126 to
    // 128.
    for (int i = 0; i < 700; ++i)
        types.push_back((i / 3) % 2 == 0 ? kJobType : 0);
    VisibleScene scene(MakeMany(types));
    // Marks 100 of the 700 renderers. The step of 7 drifts against the pattern of 6, so both kinds
    // lose some: 51 job-written ones and 49 main-thread ones.
    for (size_t i = 0; i < scene.nodes.size(); i += 7)
        scene.nodes[i].flags |= kSceneNodeRemovalPending;

    // The expected order is built from the same flags and types: 300 renderers of each kind
    // remain, each list in scene order.
    std::vector<BaseRenderer*> jobWritten, mainThread;
    for (size_t i = 0; i < scene.nodes.size(); ++i)
        if ((scene.nodes[i].flags & kSceneNodeRemovalPending) == 0)
            (types[i] == kJobType ? jobWritten : mainThread).push_back(scene.nodes[i].renderer);

    RenderNodeQueue queue(kMemTempJobAlloc);
    EXPECT_TRUE(PrepareRenderNodeQueue(scene.results, 0, queue));
    ASSERT_EQ(queue.GetNodeCount(), (int)(jobWritten.size() + mainThread.size()));
    EXPECT_EQ(queue.GetSceneNodeCount(), queue.GetNodeCount());
    EXPECT_EQ(queue.GetExtraNodeCount(), 0);
    std::vector<BaseRenderer*> order;
    for (int i = 0; i < queue.GetNodeCount(); ++i)
        order.push_back(queue.GetNode(i).renderer);
    std::vector<BaseRenderer*> expected = jobWritten;
    expected.insert(expected.end(), mainThread.begin(), mainThread.end());
    EXPECT_EQ(order, expected) << "job nodes packed without gaps, then the main thread's in job order";
}

// Renderer types without steps of their own: the default steps flatten them on the main
// thread, never one removed while culling ran, and a renderer that writes no node (-1)
// leaves its index to the next one.
TEST_F(RenderNodeQueueTest, DefaultStepsNeverAskARemovedRendererAndANodeWriterAnsweringNoneKeepsTheIndex)
{
    // Notes how often it is asked and for which index. A refusing one returns before the common
    // filling, so it leaves nothing in the queue to undo.
    class CountingRenderer : public FakeRenderer
    {
    public:
        CountingRenderer(bool refuse) : FakeRenderer(0), m_Refuse(refuse) {}
        int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override
        {
            ++calls;
            nodeIndices.push_back(record.nodeIndex);
            return m_Refuse ? -1 : FakeRenderer::FlattenToRenderNode(queue, record);
        }
        int calls = 0;
        std::vector<uint32_t> nodeIndices;

    private:
        bool m_Refuse;
    };
    std::vector<std::unique_ptr<CountingRenderer>> owned;
    std::vector<FakeRenderer*> renderers;
    for (int i = 0; i < 6; ++i)
    {
        // Renderer 2 is the one that refuses.
        owned.push_back(std::make_unique<CountingRenderer>(i == 2));
        renderers.push_back(owned.back().get());
    }
    VisibleScene scene(renderers);
    // Marked after the scene was built; the list points at these nodes, so the preparation sees
    // the flag.
    scene.nodes[4].flags |= kSceneNodeRemovalPending;

    RenderNodeQueue queue(kMemTempJobAlloc);
    EXPECT_TRUE(PrepareRenderNodeQueue(scene.results, 0, queue));
    EXPECT_EQ(owned[4]->calls, 0) << "removed during culling";
    for (int i : {0, 1, 2, 3, 5})
        EXPECT_EQ(owned[(size_t)i]->calls, 1) << i;
    // Renderers 0 and 1 take indices 0 and 1. Renderer 2 is offered 2 and refuses, renderer 3 then
    // gets 2, renderer 4 is not asked, and renderer 5 gets 3. That makes four nodes from six
    // renderers.
    EXPECT_EQ(owned[2]->nodeIndices, std::vector<uint32_t>{2});
    EXPECT_EQ(owned[3]->nodeIndices, std::vector<uint32_t>{2}) << "the refused index is written by the next renderer";
    EXPECT_EQ(owned[5]->nodeIndices, std::vector<uint32_t>{3});
    ASSERT_EQ(queue.GetNodeCount(), 4);
    std::vector<BaseRenderer*> order;
    for (int i = 0; i < queue.GetNodeCount(); ++i)
        order.push_back(queue.GetNode(i).renderer);
    EXPECT_EQ(order, (std::vector<BaseRenderer*>{owned[0].get(), owned[1].get(), owned[3].get(), owned[5].get()}));
}

TEST_F(RenderNodeQueueTest, ASecondPreparationAppendsAfterTheNodesHeld)
{
    VisibleScene first({Make(0), Make(0)});
    VisibleScene second({Make(0)});
    RenderNodeQueue queue(kMemTempJobAlloc);
    // Leaves nodes 0 and 1 in the queue. Without a Clear() in between, the second preparation
    // starts at index 2.
    PrepareRenderNodeQueue(first.results, 0, queue);
    EXPECT_TRUE(PrepareRenderNodeQueue(second.results, 0, queue));
    ASSERT_EQ(queue.GetNodeCount(), 3);
    EXPECT_EQ(queue.GetNode(2).renderer, second.nodes[0].renderer);
    EXPECT_EQ(queue.GetNode(0).renderer, first.nodes[0].renderer);
}

TEST_F(RenderNodeQueueTest, CustomDataIsRoundedToEightAndALargeRequestGetsAPageOfItsOwnSize)
{
    PageAllocator pages("RenderNodeQueue", kMemTempJobAlloc);
    PagedLinearBuffer buffer;
    buffer.Attach(pages);
    // The first request takes a page of the minimum size, and its single byte uses 8.
    uint8_t* small = static_cast<uint8_t*>(AllocateFromRenderNodeBuffer(buffer, 1));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(buffer.GetUsed(), 8u);
    EXPECT_EQ(buffer.GetCapacity(), (uint32_t)RenderNodeQueue::kMinimumPageSize);
    // Starts at offset 8, right after the rounded first request, in the same page.
    uint8_t* next = static_cast<uint8_t*>(AllocateFromRenderNodeBuffer(buffer, 3));
    EXPECT_EQ(next, small + 8);

    // 40 KiB is more than a minimum page holds, so the buffer moves to a new page. Capacity and
    // used size describe the current page alone: both become 40960 and the page is full at once.
    void* large = AllocateFromRenderNodeBuffer(buffer, 40 * 1024);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(buffer.GetCapacity(), 40u * 1024u) << "a dedicated page";
    EXPECT_EQ(buffer.GetUsed(), 40u * 1024u);
    // One page for the two small requests and one for the large one.
    EXPECT_EQ(pages.GetPageRequestCount(), 2);
}

TEST_F(RenderNodeQueueTest, ProjectorNodesFollowTheSceneNodesWithTheirKeysAndTheQueuesOwnData)
{
    ProjectorNodeLighting lighting;
    LightingScope scope(&lighting);
    GameObject* projectors[3];
    // Added out of order on purpose, so the sorted calls below cannot come from the order of
    // adding.
    const int keys[3] = {2501, 1500, 3000};
    for (int i = 0; i < 3; ++i)
    {
        projectors[i] = CreateGameObjectWithComponents("Projector", "Transform", nullptr);
        m_GameObjects.push_back(projectors[i]->GetInstanceID());
        GetRenderManager().AddProjector(*projectors[i], keys[i]);
    }
    VisibleScene scene({Make(0), Make(0)});
    RenderNodeQueue queue(kMemTempJobAlloc);
    // The second round repeats the checks on a cleared queue, so an index, a count or a page left
    // over from the first round would show.
    for (int round = 0; round < 2; ++round)
    {
        lighting.calls.clear();
        EXPECT_TRUE(PrepareRenderNodeQueue(scene.results, kRenderNodeQueueAddProjectors, queue));
        // The two scene nodes hold indices 0 and 1. Key 1500 is offered 2 and refuses, key 2501
        // takes 2, and key 3000 takes 3.
        EXPECT_EQ(lighting.calls, (std::vector<std::pair<int, int>>{{1500, 2}, {2501, 2}, {3000, 3}}))
            << "by key; a projector without a node leaves its index to the next";
        ASSERT_EQ(queue.GetNodeCount(), 4);
        EXPECT_EQ(queue.GetSceneNodeCount(), 2);
        EXPECT_EQ(queue.GetExtraNodeCount(), 2);
        const uint8_t* first = static_cast<const uint8_t*>(queue.GetNode(2).customData);
        const uint8_t* second = static_cast<const uint8_t*>(queue.GetNode(3).customData);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(second, first + 16) << "12 bytes rounded up to 16 in one page";
        // One request in the second round as well, so Clear() also starts the page count again.
        EXPECT_EQ(queue.GetPageAllocator().GetPageRequestCount(), 1)
            << "the data came from a page of this round, never one the last clear freed";
        queue.Clear();
    }
    // The render manager was given these objects, so they are taken out before TearDown destroys
    // them.
    for (GameObject* projector : projectors)
        GetRenderManager().RemoveProjector(*projector);
}

TEST_F(RenderNodeQueueTest, PastThePageLimitTheRendererIsSkippedAndNothingIsLeft)
{
    threads_test::LogCapture log;
    RegisterRenderNodeType(kLargeDataType, nullptr, &FlattenWithLargeData, nullptr, nullptr);
    Material* material = MakeMaterial(m_Standard);
    // The test holds a reference of its own, released at the end, so the shared data stays
    // readable after the queue is gone. The count taken next already includes it.
    SharedMaterialData* shared = material->AcquireSharedData();
    const int references = shared->GetReferenceCount();
    std::vector<FakeRenderer*> renderers = MakeMany({kLargeDataType, kLargeDataType, kLargeDataType, kLargeDataType});
    for (FakeRenderer* renderer : renderers)
        renderer->materials = {material->GetInstanceID()};
    // Measured after the renderers and materials exist, so the difference at the end comes from
    // the scene and the queue.
    const int allocations = TempJobAllocations();
    {
        VisibleScene scene(renderers);
        RenderNodeQueue queue(kMemTempJobAlloc);
        // Each renderer takes two pages (its material entry, then its 40 KiB).
        queue.GetPageAllocator().SetPageLimit(4);
        // A 40 KiB page is full at once, so the next material entry needs a new page. Renderers 0
        // and 1 use the four pages allowed; renderer 2 fails at its material entry, and so does
        // renderer 3.
        PrepareRenderNodeQueue(scene.results, 0, queue);
        ASSERT_EQ(queue.GetNodeCount(), 2) << "the renderers past the limit give no node, the others go on";
        EXPECT_EQ(queue.GetNode(0).renderer, renderers[0]);
        EXPECT_EQ(queue.GetNode(1).renderer, renderers[1]);
        EXPECT_NE(queue.GetNode(1).customData, nullptr);
        // One reference for each of the two nodes. A node given up halfway would show here as an
        // extra one.
        EXPECT_EQ(shared->GetReferenceCount(), references + 2);
        EXPECT_GE(CountOf(log, "RenderNodeQueue Page Allocator out of memory"), 1);
    }
    // The queue released its nodes' references when the block ended.
    EXPECT_EQ(shared->GetReferenceCount(), references);
    EXPECT_EQ(TempJobAllocations(), allocations);
    shared->Release();
}

// [SECTION] Filling
TEST_F(RenderNodeQueueTest, AnEmptySlotTakesTheDefaultMaterialAndQueueMinusOne)
{
    Shader* shader = MakeShader("Test/Node");
    Material* first = MakeMaterial(shader);
    // A value of its own, so that slot 0 can be told from the slots without a custom queue, which
    // give -1.
    first->SetCustomRenderQueue(3100);
    Material* third = MakeMaterial(shader);
    FakeRenderer* renderer = Make(0, 9);
    // The 0 in the middle is the empty slot. It must still give an entry, or the third material
    // would move to index 1.
    renderer->materials = {first->GetInstanceID(), 0, third->GetInstanceID()};
    // Acquired by the test to compare pointers and counts; released at the end.
    SharedMaterialData* defaultData = GetDefaultMaterial()->AcquireSharedData();
    const int defaultReferences = defaultData->GetReferenceCount();
    {
        VisibleScene scene({renderer});
        RenderNodeQueue queue(kMemTempJobAlloc);
        PrepareRenderNodeQueue(scene.results, 0, queue);
        ASSERT_EQ(queue.GetNodeCount(), 1);
        const RenderNode& node = queue.GetNode(0);
        EXPECT_EQ(node.layer, 9);
        EXPECT_EQ(node.nodeKind, kRenderNodeFlattenedRenderer);
        EXPECT_EQ(node.meshHandle, 0);
        EXPECT_EQ(node.batchKeys[0], 0u);
        EXPECT_EQ(node.sortingFudge, 0.0f);
        EXPECT_EQ(node.renderer, renderer);
        ASSERT_EQ(node.materialCount, 3);
        EXPECT_EQ(node.materials[0].customRenderQueue, 3100);
        EXPECT_EQ(node.materials[1].sharedData, defaultData);
        EXPECT_EQ(node.materials[1].customRenderQueue, -1);
        EXPECT_NE(node.materials[2].sharedData, nullptr);
        // The empty slot takes a real reference to the default material's data, which the queue
        // must give back like any other.
        EXPECT_EQ(defaultData->GetReferenceCount(), defaultReferences + 1);
    }
    EXPECT_EQ(defaultData->GetReferenceCount(), defaultReferences) << "the queue gave its references back";
    defaultData->Release();
}

TEST_F(RenderNodeQueueTest, ThePropertySheetIsHeldWithItsKeysUntilTheQueueGoes)
{
    FakeRenderer* renderer = Make(0);
    // Starts with one reference, the test's own, and is released at the end with the memory label
    // it was created with.
    ShaderPropertySheet* sheet = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    sheet->SetFloat(MaterialTest::ID("_Value"), 0, 2.0f);
    // Set directly, without adding a reference. The count of 2 below is therefore the test's one
    // plus the node's one.
    renderer->GetTransformCache().propertySheet = sheet;
    {
        VisibleScene scene({renderer});
        RenderNodeQueue queue(kMemTempJobAlloc);
        PrepareRenderNodeQueue(scene.results, 0, queue);
        ASSERT_EQ(queue.GetNodeCount(), 1);
        EXPECT_EQ(queue.GetNode(0).propertySheet, sheet);
        // The keys are the sheet's content hash and layout hash, stored as signed values, hence
        // the casts.
        EXPECT_EQ(queue.GetNode(0).propertySheetKeys[0], (int32_t)sheet->GetHash());
        EXPECT_EQ(queue.GetNode(0).propertySheetKeys[1], (int32_t)sheet->GetLayoutHash());
        EXPECT_EQ(sheet->GetReferenceCount(), 2);
    }
    EXPECT_EQ(sheet->GetReferenceCount(), 1);
    // The renderer outlives the sheet, so its pointer is cleared before the last reference goes.
    renderer->GetTransformCache().propertySheet = nullptr;
    sheet->Release(kMemShader);
}

TEST_F(RenderNodeQueueTest, LightProbeUsageTwoWithoutAVolumeBlendsProbesOnTheNodeOnly)
{
    // The usage set on the renderer and the one expected on the node. Only 2 changes, to 1,
    // because the renderer has no proxy volume.
    struct Case
    {
        int usage;
        int nodeUsage;
    };
    for (const Case& c : {Case{2, 1}, Case{1, 1}, Case{0, 0}, Case{3, 3}})
    {
        FakeRenderer* renderer = Make(0);
        renderer->SetRendererFlagField(kRendererLightProbeMask, kRendererLightProbeShift, (uint32_t)c.usage);
        RenderNode node;
        // Filled with a pattern, so a field that the filling forgets would hold a wrong value
        // instead of a lucky zero.
        memset(&node, 0xAB, sizeof(node));
        renderer->FillRenderNodeBasicData(node, 0.0f);
        // Planted between the two fillings as a stale sample; the probe filling must replace it
        // with -1.
        node.lightProbeSample.tetrahedronIndex = 77;
        LightingContext context;
        FillLightingContext(context, nullptr);
        renderer->FillRenderNodeProbeData(context, node);
        EXPECT_EQ((int)((node.rendererFlags & kRendererLightProbeMask) >> kRendererLightProbeShift), c.nodeUsage) << c.usage;
        EXPECT_EQ((int)((renderer->GetTransformCache().rendererFlags & kRendererLightProbeMask) >> kRendererLightProbeShift),
                  c.usage)
            << "the renderer keeps its own setting";
        // Without probes found or asked for, no sample: a stale one would light the node.
        EXPECT_EQ(node.lightProbeSample.tetrahedronIndex, -1) << c.usage;
        EXPECT_EQ(node.lightProbeProxyVolumeIndex, -1);
        // This node belongs to no queue, so nobody else gives back the sheet reference it may
        // hold.
        if (node.propertySheet != nullptr)
            node.propertySheet->Release();
    }
}

TEST_F(RenderNodeQueueTest, AnAnchorWithAReflectionProbeForcesItsIndicesOneWithoutMovesTheProbeBounds)
{
    ProbeLighting lighting;
    LightingScope scope(&lighting);
    Transform* withProbe = MakeAnchor(Vector3f(5, 0, 0));
    Transform* without = MakeAnchor(Vector3f(0, 8, 0));
    // Only the first anchor's object answers with probe indices; the second one is the anchor
    // without.
    lighting.probeObject = withProbe->GetGameObjectPtr()->GetInstanceID();
    LightingContext context;
    FillLightingContext(context, nullptr);

    FakeRenderer* renderer = Make(0);
    renderer->SetCenter(Vector3f(1, 2, 3));
    RenderNode node;
    // Filled once; the three probe fillings below reuse the node. Each one must therefore
    // overwrite what the one before left, such as the indices 4 and 9.
    renderer->FillRenderNodeBasicData(node, 0.0f);

    renderer->SetAnchor(withProbe->GetInstanceID());
    renderer->FillRenderNodeProbeData(context, node);
    EXPECT_EQ(node.reflectionProbeIndices[0], 4);
    EXPECT_EQ(node.reflectionProbeIndices[1], 9);

    renderer->SetAnchor(without->GetInstanceID());
    renderer->FillRenderNodeProbeData(context, node);
    EXPECT_EQ(node.reflectionProbeIndices[0], -1);
    EXPECT_EQ(node.reflectionProbeIndices[1], -1);
    // The centre comes from the anchor's position, while the extent is still the renderer's.
    EXPECT_EQ(node.probeBounds.m_Center, Vector3f(0, 8, 0));
    EXPECT_EQ(node.probeBounds.m_Extent, Vector3f(1, 1, 1));

    renderer->SetAnchor(0);
    renderer->FillRenderNodeProbeData(context, node);
    EXPECT_EQ(node.probeBounds.m_Center, Vector3f(1, 2, 3)) << "without an anchor: the renderer's bounds";

    DisableRenderNodeProbes(node);
    EXPECT_EQ(node.rendererFlags & (kRendererLightProbeMask | kRendererReflectionProbeMask), 0u);
    EXPECT_EQ(node.lightProbeProxyVolumeIndex, -1);
}

TEST_F(RenderNodeQueueTest, LightmapIndicesOutsideTheRangeAreRefused)
{
    FakeRenderer* renderer = Make(0);
    struct Case
    {
        int value;
        uint16_t stored;
        bool error;
    };
    // Both -1 and 65535 mean no lightmap and are stored as 0xFFFF without an error. A plain cast
    // to 16 bits would turn 70000 into 4464 and -2 into 65534, both of which look valid, so these
    // are refused with an error and stored as 0xFFFF.
    for (const Case& c : {Case{-1, 0xFFFF, false}, Case{65535, 0xFFFF, false}, Case{3, 3, false}, Case{70000, 0xFFFF, true},
                          Case{-2, 0xFFFF, true}})
    {
        // A new capture for each case, so the errors counted belong to this value.
        threads_test::LogCapture log;
        // Index 0 sets the static lightmap and 1 the dynamic one. Each call reports its own error,
        // which makes two for a refused value.
        renderer->SetLightmapIndex(c.value, 0);
        renderer->SetLightmapIndex(c.value, 1);
        EXPECT_EQ(renderer->GetTransformCache().lightmapIndex, c.stored) << c.value;
        EXPECT_EQ(renderer->GetTransformCache().lightmapIndexDynamic, c.stored) << c.value;
        EXPECT_EQ(CountOf(log, "Lightmap index must be less than 65535"), c.error ? 2 : 0) << c.value;
    }
    renderer->SetLightmapTilingOffset(Vector4f(1, 2, 3, 4), 1);
    EXPECT_EQ(renderer->GetTransformCache().lightmapTilingOffsetDynamic, Vector4f(1, 2, 3, 4));
}

// [SECTION] Per-object lights
namespace
{
    // A point light of range 10 and luminance 1, as light culling lists it (no record: the
    // per-object lists read only the listed values of a point light).
    ActiveLight PointLight(const Vector3f& position, int renderMode = kLightRenderModeAuto)
    {
        ActiveLight light;
        light.type = kLightPoint;
        // All layers, so the layers that MakeMany spreads over the renderers do not filter any
        // light out.
        light.cullingMask = 0xFFFFFFFFu;
        light.renderMode = renderMode;
        // Equal for all lights here, so their order depends on distance and render mode.
        light.luminance = 1.0f;
        light.positionRange = Vector4f(position.x, position.y, position.z, 10.0f);
        light.cullingSphere = Vector4f(position.x, position.y, position.z, 10.0f);
        return light;
    }

    // The lights: on-screen point lights, then the fade band's.
    void SetLights(ActiveLights& lights, const std::vector<ActiveLight>& points, const std::vector<ActiveLight>& second = {})
    {
        // Drops the lights and the group counts of an earlier call on the same object.
        lights.Clear();
        for (const ActiveLight& light : points)
            lights.lights.push_back(light);
        for (const ActiveLight& light : second)
            lights.lights.push_back(light);
        // The lights lie in one array and the counts tell the groups apart, so the on-screen
        // points must come first. With two points and one off-screen light, index 2 is the
        // off-screen one.
        lights.groupCounts[kActiveLightsPoint] = (int32_t)points.size();
        lights.groupCounts[kActiveLightsOffScreenPoint] = (int32_t)second.size();
    }

    // The per-object lists, waited for.
    void BuildLights(int path, const RenderNodeQueue& queue, const ActiveLights& lights, ForwardLightsPerObject& out)
    {
        // The jobs read the queue and the lights and write the output, so all three must stay
        // alive and unchanged until the fence is waited for.
        JobFence fence;
        ScheduleForwardLightsPerObject(path, queue, lights, out, fence);
        SyncFence(fence);
    }

    // The indices are positions in the light array, so they follow the order in which SetLights
    // received the lights, with the second group after the first.
    std::vector<uint32_t> LightsOf(const ForwardLightsPerObject& out, int node)
    {
        std::vector<uint32_t> indices;
        for (int i = 0; i < out.GetLightCount(node); ++i)
            indices.push_back(out.GetLights(node)[i].lightIndex);
        return indices;
    }
}

TEST_F(RenderNodeQueueTest, TheNearerOfTwoEqualLightsComesFirstAndAnImportantOneBeatsAutomatic)
{
    VisibleScene scene({Make(0)});
    RenderNodeQueue queue(kMemTempJobAlloc);
    PrepareRenderNodeQueue(scene.results, 0, queue);
    ForwardLightsPerObject out;
    JobFence fence;
    ActiveLights lights;

    // Both lights reach the box; light 1 is at 2 and light 0 at 4, so the list starts with 1.
    SetLights(lights, {PointLight(Vector3f(4, 0, 0)), PointLight(Vector3f(2, 0, 0))});
    BuildLights(kRenderPathForward, queue, lights, out);
    EXPECT_EQ(LightsOf(out, 0), (std::vector<uint32_t>{1, 0}));
    // The offset word carries a flag besides the offset itself, so it must not be used as a plain
    // index.
    EXPECT_EQ(out.offsets[0] & kForwardLightsOffScreenGroups, 0u);

    // Render mode goes before distance: the important light at 6 comes first, the automatic one at
    // 2 next, and the unimportant one last although it is nearest at 1.
    SetLights(lights, {PointLight(Vector3f(2, 0, 0)), PointLight(Vector3f(6, 0, 0), kLightRenderModeImportant),
                       PointLight(Vector3f(1, 0, 0), kLightRenderModeNotImportant)});
    BuildLights(kRenderPathForward, queue, lights, out);
    EXPECT_EQ(LightsOf(out, 0), (std::vector<uint32_t>{1, 0, 2}));

    // The off-screen light is index 1, behind the single on-screen one, and it also sets the flag
    // on the node's offset.
    SetLights(lights, {PointLight(Vector3f(2, 0, 0))}, {PointLight(Vector3f(3, 0, 0))});
    BuildLights(kRenderPathForward, queue, lights, out);
    EXPECT_EQ(LightsOf(out, 0), (std::vector<uint32_t>{0, 1}));
    EXPECT_NE(out.offsets[0] & kForwardLightsOffScreenGroups, 0u) << "a second-group light marks the node";

    // The box ends at x = 1, so the light is 39 away with a range of 10.
    SetLights(lights, {PointLight(Vector3f(40, 0, 0))});
    BuildLights(kRenderPathForward, queue, lights, out);
    EXPECT_TRUE(LightsOf(out, 0).empty()) << "out of range";
}

TEST_F(RenderNodeQueueTest, ForwardLightJobsTakeAboutFiveHundredPairs)
{
    struct Case
    {
        int nodes, lights, jobs;
    };
    // The counts fit whole nodes per job. With 4 lights a job takes 500 / 4 = 125 nodes, so 1000
    // nodes need 8 jobs. With 400 lights it takes one node, so 10 nodes need 10 jobs, not 8. A
    // single node is not split, even with 3000 lights.
    for (const Case& c : {Case{1000, 1, 2}, Case{1000, 4, 8}, Case{100, 2, 1}, Case{10, 400, 10}, Case{1, 3000, 1}})
        EXPECT_EQ(CountForwardLightJobs(c.nodes, c.lights), c.jobs) << c.nodes << " x " << c.lights;
}

TEST_F(RenderNodeQueueTest, ManyNodesAcrossJobsKeepTheirOwnLists)
{
    std::vector<int> types(1500, 0);
    VisibleScene scene(MakeMany(types));
    RenderNodeQueue queue(kMemTempJobAlloc);
    PrepareRenderNodeQueue(scene.results, 0, queue);
    ActiveLights lights;
    // With 1500 nodes and 2 lights a job takes about 250 nodes, so the lists come from several
    // jobs and have to be joined in node order.
    SetLights(lights, {PointLight(Vector3f(0, 0, 0)), PointLight(Vector3f(1400, 0, 0))});
    ForwardLightsPerObject out;
    JobFence fence;
    BuildLights(kRenderPathForward, queue, lights, out);
    // One offset more than there are nodes, so the end of the last list can be read like the
    // others.
    ASSERT_EQ(out.offsets.size(), 1501u);
    for (int n = 0; n < 1500; ++n)
    {
        std::vector<uint32_t> expected;
        // Node n begins at x = n - 1. Node 10 is 9 away from the light at 0 and is lit; node 11 is
        // exactly 10 away and is not.
        if (n < 11)
            expected.push_back(0);
        // The same limit on both sides of 1400: nodes 1390 and 1410 are 9 away, while 1389 and
        // 1411 are exactly 10 away and stay unlit.
        if (n > 1389 && n < 1411)
            expected.push_back(1);
        ASSERT_EQ(LightsOf(out, n), expected) << n;
    }
}

TEST_F(RenderNodeQueueTest, ADeferredOpaqueNodeGetsNoLightsOnTheDeferredPathAndAllOnForward)
{
    using namespace ParsedShaderTest;
    // Set before the shader is made, so that its deferred pass counts as supported. TearDown
    // restores the saved caps.
    GetGraphicsCaps().hasDeferredPasses = true;
    GetGraphicsCaps().maxMRTs = 8;
    // Has both a deferred and a forward pass, so the render path decides how the node is lit, not
    // a missing pass.
    Shader* shader = MakeShader(Form("Test/Deferred", {Sub({Pass("D", "DEFERRED"), Pass("F", "FORWARDBASE")})}));
    Material* material = MakeMaterial(shader);
    FakeRenderer* renderer = Make(0);
    renderer->materials = {material->GetInstanceID()};
    VisibleScene scene({renderer});
    RenderNodeQueue queue(kMemTempJobAlloc);
    PrepareRenderNodeQueue(scene.results, 0, queue);
    ActiveLights lights;
    SetLights(lights, {PointLight(Vector3f(1, 0, 0)), PointLight(Vector3f(2, 0, 0))});
    ForwardLightsPerObject out;
    JobFence fence;

    BuildLights(kRenderPathDeferred, queue, lights, out);
    EXPECT_EQ(out.GetLightCount(0), 0);
    // The same output object is filled again, so a build must replace the lists of the one before.
    BuildLights(kRenderPathForward, queue, lights, out);
    EXPECT_EQ(out.GetLightCount(0), 2);

    material->SetCustomRenderQueue(3000);
    // A node keeps the custom render queue read when it was filled, so the change to 3000 needs a
    // newly prepared queue to be seen.
    RenderNodeQueue transparent(kMemTempJobAlloc);
    PrepareRenderNodeQueue(scene.results, 0, transparent);
    BuildLights(kRenderPathDeferred, transparent, lights, out);
    EXPECT_EQ(out.GetLightCount(0), 2) << "a transparent node is lit forward on the deferred path too";
}

TEST_F(RenderNodeQueueTest, NoNodesOrNoLightsGiveEmptyLists)
{
    VisibleScene scene({Make(0)});
    RenderNodeQueue queue(kMemTempJobAlloc);
    PrepareRenderNodeQueue(scene.results, 0, queue);
    ActiveLights lights;
    ForwardLightsPerObject out;
    JobFence fence;
    // There are nodes but no lights. The output is read without waiting for the fence, so the
    // empty case must be settled before the call returns.
    ScheduleForwardLightsPerObject(kRenderPathForward, queue, lights, out, fence);
    EXPECT_TRUE(out.offsets.empty());
    RenderNodeQueue empty(kMemTempJobAlloc);
    SetLights(lights, {PointLight(Vector3f(1, 0, 0))});
    // The reverse case: one light, and a queue that was never prepared and holds no nodes.
    ScheduleForwardLightsPerObject(kRenderPathForward, empty, lights, out, fence);
    EXPECT_TRUE(out.offsets.empty());
    EXPECT_TRUE(out.entries.empty());
}

}  // namespace render_node_queue_tests
