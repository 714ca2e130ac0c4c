// Billboards: the asset's shared data, its drawability check, user list and stored forms;
// the renderer's materials, nodes and bounds; the vertex fill, the per-asset constants and
// the single and grouped draws on the recording device.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Renderers/Billboards/BillboardAsset.h"
#include "Runtime/Renderers/Billboards/BillboardRenderer.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace billboard_tests
{

namespace
{
    const float kPi = 3.14159265358979f;

    // The device's own scheduling, with each call's per-job instance counts kept.
    class FillRecordingDevice : public RecordingGfxDevice
    {
    public:
        // Records before forwarding, so jobVertices gains one entry per scheduling call, holding
        // one vertex count per job. The base class still does the real scheduling, so the jobs run
        // as they would without the recording.
        void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* jobFunction, GeometryJobCombineFunc* combineFunction,
                                            void (*afterSchedule)(void*), DynamicVBOGeometryJobInstruction* jobs,
                                            int count, int topology, DynamicChunkHandle* outChunk) override
        {
            std::vector<uint32_t> vertices;
            for (int i = 0; i < count; ++i)
                vertices.push_back(jobs[i].vertexCount);
            jobVertices.push_back(vertices);
            RecordingGfxDevice::ScheduleDynamicVBOGeometryJobs(jobFunction, combineFunction, afterSchedule, jobs, count,
                                                               topology, outChunk);
        }
        int Count(const char* call) const
        {
            // rfind with position 0 can match only at the start of a line, so this counts log
            // lines that begin with the text. A longer call name with the same beginning would be
            // counted too.
            int n = 0;
            for (const std::string& line : GetLog())
                n += line.rfind(call, 0) == 0;
            return n;
        }

        // The outer index is the scheduling call, the inner one the job. It grows until a test
        // clears it; clearing the device's log does not touch it.
        std::vector<std::vector<uint32_t>> jobVertices;
    };

    // Holds the recording device, the created objects and the hand-made render nodes of one test.
    // Assets and the shared material are listed in m_Objects and destroyed in TearDown, so a test
    // that destroys one of them itself must also take it off the list.
    class BillboardTest : public renderertest::RendererFixture
    {
    protected:
        void SetUp() override
        {
            RendererFixture::SetUp();
            // The recording device is installed before InitializeGraphics, so that the billboard
            // graphics setup runs against it.
            SetGfxDevice(&m_Device);
            BillboardRenderer::InitializeGraphics();
        }
        void TearDown() override
        {
            // The order matters: nodes give their data references back while the assets still
            // exist, the base fixture is torn down next, and the assets and the material go last.
            // The device is a member of this fixture, so the global pointer to it is cleared
            // before it dies.
            for (RenderNode& node : m_Nodes)
                BillboardNodeCleanup(&node, 0);
            RendererFixture::TearDown();
            for (Object* object : m_Objects)
                DestroyObjectImmediate(object);
            SetGfxDevice(nullptr);
        }

        // Builds an asset 2 wide and 4 high with its bottom at 0.5, the given number of outline
        // points, as many whole triangles as they allow and three images. Zero vertices give an
        // empty outline and no indices. Tests rely on these values in their expected bounds and
        // constants.
        BillboardAsset* MakeAsset(int vertexCount, bool withMaterial = true)
        {
            BillboardAsset* asset = static_cast<BillboardAsset*>(Object::CreateInstanceOfType(
                ::TypeOf<BillboardAsset>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            asset->Reset();
            m_Objects.push_back(asset);
            asset->SetSize(2.0f, 4.0f, 0.5f);
            std::vector<Vector2f> outline;
            // The points cycle through the corners (0,0), (1,0), (0,1) and (1,1), so vertex 3 is
            // (1,1) and vertex 4 is (0,0) again.
            for (int i = 0; i < vertexCount; ++i)
                outline.push_back(Vector2f((float)(i % 2), (float)(i / 2 % 2)));
            asset->SetVertices(outline.data(), vertexCount);
            std::vector<uint16_t> indices;
            // Only whole triangles are added: 8 vertices give i = 0 and 3, which makes six
            // indices. With 70000 vertices the casts wrap, so the indices still lie inside the
            // outline and the vertex count alone decides that case.
            for (int i = 0; i + 2 < vertexCount; i += 3)
                indices.insert(indices.end(), {(uint16_t)i, (uint16_t)(i + 1), (uint16_t)(i + 2)});
            asset->SetIndices(indices.data(), (int)indices.size());
            const Vector4f images[3] = {Vector4f(0, 0, 0.5f, 0.5f), Vector4f(0.5f, 0, 0.5f, 0.5f),
                                        Vector4f(0, 0.5f, 0.5f, 0.5f)};
            asset->SetImageTexCoords(images, 3);
            if (withMaterial)
            {
                // Made on first use and then shared by the assets of a test. It enters m_Objects
                // once, so TearDown destroys it once.
                if (m_Material == nullptr)
                {
                    m_Material = static_cast<Material*>(Object::CreateInstanceOfType(
                        ::TypeOf<Material>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
                    m_Objects.push_back(m_Material);
                }
                asset->SetMaterial(m_Material);
            }
            return asset;
        }

        // The renderer belongs to a game object from the base fixture and is therefore not put in
        // m_Objects. A null asset is accepted and gives a renderer without a billboard.
        BillboardRenderer* MakeRenderer(BillboardAsset* asset)
        {
            GameObject* go = MakeGameObject("Billboard");
            auto* renderer = static_cast<BillboardRenderer*>(AddComponentUnchecked(*go, ::TypeOf<BillboardRenderer>()));
            renderer->SetBillboard(asset);
            return renderer;
        }

        // Nodes of the asset at x = 0, 1, 2 ..., each holding a reference of its data.
        void AddNodes(BillboardAsset& asset, int count, Vector4f parameters = Vector4f(1, 1, 0, 0))
        {
            for (int i = 0; i < count; ++i)
            {
                // customData is left unset here because m_NodeData may move its elements as it
                // grows; a pointer taken now could dangle after the next push.
                m_NodeData.push_back(BillboardNodeData{asset.AcquireSharedData(), parameters, 0});
                RenderNode node;
                memset(&node, 0, sizeof(node));
                node.worldMatrix = Matrix4x4f::identity;
                // The size is read before the push, so positions carry on across calls: three
                // nodes followed by two more get x = 0, 1, 2, 3 and 4.
                node.worldMatrix.Get(0, 3) = (float)m_Nodes.size();
                m_Nodes.push_back(node);
            }
        }
        // Points the nodes at their data now that the list is complete, then draws them all in the
        // order they were added. The pointers hold until AddNodes grows m_NodeData again. Tests
        // that call BillboardNodeDraw or the cleanup directly do so after this.
        void DrawBatch()
        {
            std::vector<uint32_t> indices;
            for (size_t i = 0; i < m_Nodes.size(); ++i)
            {
                m_Nodes[i].customData = &m_NodeData[i];
                indices.push_back((uint32_t)i);
            }
            BillboardNodeDrawBatch(nullptr, m_Nodes.data(), indices.data(), (uint32_t)indices.size(),
                                   kBillboardVertexChannels);
        }
        // The instance counts of each scheduling call's jobs.
        std::vector<std::vector<uint32_t>> JobInstances(uint32_t vertexCount) const
        {
            std::vector<std::vector<uint32_t>> out;
            for (const std::vector<uint32_t>& call : m_Device.jobVertices)
            {
                out.emplace_back();
                // Whole division, so vertexCount must be that of the asset the job draws: 5328
                // vertices at 8 each are 666 instances. Passing 1 leaves the vertex counts as they
                // are, which suits calls that mix assets of different sizes.
                for (uint32_t v : call)
                    out.back().push_back(v / vertexCount);
            }
            return out;
        }

        FillRecordingDevice m_Device;
        Material* m_Material = nullptr;
        std::vector<Object*> m_Objects;
        std::vector<RenderNode> m_Nodes;
        std::vector<BillboardNodeData> m_NodeData;
    };

    // [SECTION] Asset data
    struct DrawableCase
    {
        const char* name;
        int vertices;
        int badIndex;  // -1: none
        bool drawable;
    };

    // Drawability has a limit on each side: the outline must have between 1 and 65535 vertices,
    // and each index must be below the vertex count. With 8 vertices, index 7 is the last one
    // allowed and 8 is the first that fails.
    TEST_F(BillboardTest, OnlyOutlinesADrawCanAddressAreDrawable)
    {
        const DrawableCase cases[] = {{"empty", 0, -1, false}, {"eight", 8, -1, true}, {"most", 65535, -1, true},
                                      {"too many", 70000, -1, false}, {"index past the end", 8, 8, false},
                                      {"last index", 8, 7, true}};
        for (const DrawableCase& c : cases)
        {
            BillboardAsset* asset = MakeAsset(c.vertices);
            if (c.badIndex >= 0)
            {
                // Replaces the indices from MakeAsset with a single triangle, so its last index is
                // the only thing that can make the outline undrawable.
                const uint16_t indices[3] = {0, 1, (uint16_t)c.badIndex};
                asset->SetIndices(indices, 3);
            }
            EXPECT_EQ(asset->GetData()->IsDrawable(), c.drawable) << c.name;
        }
        BillboardAsset* reset = MakeAsset(8);
        reset->Reset();
        EXPECT_FALSE(reset->GetData()->IsDrawable());
        EXPECT_EQ(reset->GetData()->width, 0.0f);
    }

    TEST_F(BillboardTest, AChangeCopiesDataThatADrawHolds)
    {
        BillboardAsset* asset = MakeAsset(8);
        SharedBillboardData* held = asset->AcquireSharedData();
        // One reference is the asset's own and the other is the one just acquired, which stands
        // for a draw in progress.
        EXPECT_EQ(held->GetReferenceCount(), 2);
        // With a second holder, writing in place would change data under a draw. The setter
        // therefore moves the asset to a copy: the held data keeps width 2, while the asset
        // reports 10 and still has its eight vertices.
        asset->SetSize(10.0f, 1.0f, 0.0f);
        EXPECT_EQ(held->width, 2.0f);
        EXPECT_EQ(asset->GetData()->width, 10.0f);
        EXPECT_EQ(asset->GetData()->vertices.size(), 8u);
        held->Release();
        // The width is used for both x and z, since the billboard can face any way about y: 10 / 2
        // = 5. Height 1 from bottom 0 gives centre 0.5 and extent 0.5.
        const AABB bounds = asset->GetBounds();
        EXPECT_EQ(bounds.m_Center, Vector3f(0, 0.5f, 0));
        EXPECT_EQ(bounds.m_Extent, Vector3f(5.0f, 0.5f, 5.0f));
    }

    // [SECTION] Stored forms
    struct StoredVersion1Asset
    {
        std::string m_Name = "old";
        float width = 1, bottom = 0, height = 2;
        std::vector<Vector4f> imageTexCoords = {Vector4f(0, 0, 0.25f, 0.5f), Vector4f(0.25f, 0, 0.25f, 0.5f),
                                                Vector4f(0.5f, 0, 0.25f, 0.5f)};
        std::vector<uint8_t> rotated = {0, 0, 1, 1};  // one more than there are images
        std::vector<Vector2f> vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
        std::vector<uint16_t> indices = {0, 1, 2};
        // The converting read pairs stored data with the asset by type and field names, so this
        // string and the names in Transfer have to match those of the real asset.
        static const char* GetTypeString() { return "BillboardAsset"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version is written with the data, and it is what lets the reader tell this form,
            // with its separate rotated flags, from the current one.
            transfer.SetVersion(1);
            transfer.Transfer(m_Name, "m_Name");
            transfer.Transfer(width, "width");
            transfer.Transfer(bottom, "bottom");
            transfer.Transfer(height, "height");
            transfer.Transfer(imageTexCoords, "imageTexCoords");
            transfer.Transfer(rotated, "rotated");
            transfer.Transfer(vertices, "vertices");
            transfer.Transfer(indices, "indices");
        }
    };

    TEST_F(BillboardTest, FirstVersionRotatedImagesGetNegativeSizes)
    {
        // Image 1 has flag 0 and keeps its size. Image 2 has flag 1, so its size turns from (0.25,
        // 0.5) into (-0.25, -0.5) while its position stays. The fourth flag has no image and must
        // not add one or write past the end.
        BillboardAsset* asset = MakeAsset(0, false);
        StoredVersion1Asset stored;
        cameratest::ConvertingReadFrom(*asset, stored);
        const SharedBillboardData& data = *asset->GetData();
        ASSERT_EQ(data.imageTexCoords.size(), 3u);
        EXPECT_EQ(data.imageTexCoords[1].z, 0.25f);
        EXPECT_EQ(data.imageTexCoords[2].x, 0.5f);
        EXPECT_EQ(data.imageTexCoords[2].z, -0.25f);
        EXPECT_EQ(data.imageTexCoords[2].w, -0.5f);
        EXPECT_TRUE(data.IsDrawable()) << "read data is checked";
    }

    TEST_F(BillboardTest, ReadIndicesPastTheOutlineMakeTheAssetUndrawable)
    {
        BillboardAsset* asset = MakeAsset(0, false);
        StoredVersion1Asset stored;
        // The outline has three points, so 2 is the highest valid index and 3 is one past it. The
        // check has to run on reading, as no setter is called here.
        stored.indices = {0, 1, 3};
        cameratest::ConvertingReadFrom(*asset, stored);
        EXPECT_FALSE(asset->GetData()->IsDrawable());
    }

    TEST_F(BillboardTest, StoredFormsRoundTripThroughEveryReadKind)
    {
        BillboardAsset* source = MakeAsset(6);
        BillboardRenderer* renderer = MakeRenderer(source);
        dynamic_array<uint8_t> bytes(kMemDefault), rendererBytes(kMemDefault);
        WriteObjectToMemory(*source, bytes);
        // Without their game object: each read renderer stays on its own.
        WriteObjectToMemory(*renderer, rendererBytes, kSkipGameObjectReference);
        TypeTree tree, rendererTree;
        GenerateTypeTree(*source, tree);
        GenerateTypeTree(*renderer, rendererTree, kSkipGameObjectReference);
        // Copies with the bytes of each field reversed according to the type tree, as data written
        // with the other byte order would be.
        dynamic_array<uint8_t> swapped = bytes, rendererSwapped = rendererBytes;
        ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
        ASSERT_TRUE(SwapObjectDataByTree(rendererTree, rendererSwapped.data(), rendererSwapped.size()));

        // Kind 0 reads the bytes directly, kind 1 reads the swapped copies with swapping on, and
        // kind 2 converts through the stored type tree. All three must give the same values.
        for (int kind = 0; kind < 3; ++kind)
        {
            BillboardAsset* read = MakeAsset(0, false);
            BillboardRenderer* readRenderer = MakeRenderer(nullptr);
            if (kind == 0)
            {
                ASSERT_TRUE(ReadObjectFromMemory(*read, bytes));
                ASSERT_TRUE(ReadObjectFromMemory(*readRenderer, rendererBytes, kSkipGameObjectReference));
            }
            else if (kind == 1)
            {
                ASSERT_TRUE(ReadObjectFromMemory(*read, swapped, kNoTransferFlags, nullptr, true));
                ASSERT_TRUE(ReadObjectFromMemory(*readRenderer, rendererSwapped, kSkipGameObjectReference, nullptr, true));
            }
            else
            {
                // No skip flag is needed here: the renderer's tree was generated without the game
                // object, and the converting read follows that tree.
                cameratest::ConvertingRead(*read, tree, bytes);
                cameratest::ConvertingRead(*readRenderer, rendererTree, rendererBytes);
            }
            const SharedBillboardData& data = *read->GetData();
            // The expected values come from MakeAsset(6): vertex 3 is (1,1), the second triangle
            // ends with index 5, and the third image starts at y = 0.5.
            EXPECT_EQ(data.width, 2.0f) << kind;
            EXPECT_EQ(data.height, 4.0f) << kind;
            EXPECT_EQ(data.bottom, 0.5f) << kind;
            ASSERT_EQ(data.vertices.size(), 6u) << kind;
            EXPECT_EQ(data.vertices[3].y, 1.0f) << kind;
            ASSERT_EQ(data.indices.size(), 6u) << kind;
            EXPECT_EQ(data.indices[5], 5) << kind;
            ASSERT_EQ(data.imageTexCoords.size(), 3u) << kind;
            EXPECT_EQ(data.imageTexCoords[2].y, 0.5f) << kind;
            EXPECT_EQ(read->GetMaterialID(), m_Material->GetInstanceID()) << kind;
            EXPECT_TRUE(data.IsDrawable()) << kind;
            readRenderer->AwakeAfterLoad(0);
            EXPECT_EQ(readRenderer->GetBillboard(), source) << kind;
        }
    }

    // [SECTION] Renderer
    TEST_F(BillboardTest, WithoutAnAssetOrItsMaterialNothingIsDrawn)
    {
        RenderNodeQueue queue(kMemTempJobAlloc);
        PagedLinearBuffer buffer(queue.GetPageAllocator());
        // Appends an empty node and lets the renderer fill it; the count less one is that node's
        // index. The result is the node's index, or -1 when there is nothing to draw, and then no
        // data reference is expected.
        const auto flatten = [&](BillboardRenderer& renderer) {
            queue.AppendNode();
            RenderNodeFlattenRecord record = {&renderer, 0.0f, (uint32_t)queue.GetNodeCount() - 1, &buffer, nullptr};
            return renderer.FlattenToRenderNode(queue, record);
        };
        BillboardRenderer* none = MakeRenderer(nullptr);
        EXPECT_EQ(none->GetMaterialCount(), 0);
        EXPECT_EQ(flatten(*none), -1);
        EXPECT_EQ(none->GetBillboardLocalBounds().m_Extent, Vector3f(0, 0, 0));
        EXPECT_EQ(none->GetBillboardLocalBounds().m_Center, Vector3f(0, 0, 0));

        BillboardRenderer* bare = MakeRenderer(MakeAsset(8, false));
        EXPECT_EQ(bare->GetMaterialCount(), 0);
        EXPECT_EQ(flatten(*bare), -1);

        BillboardAsset* asset = MakeAsset(8);
        BillboardRenderer* full = MakeRenderer(asset);
        EXPECT_EQ(full->GetMaterialCount(), 1);
        EXPECT_EQ(full->GetMaterialID(0), m_Material->GetInstanceID());
        const int node = flatten(*full);
        ASSERT_GE(node, 0);
        const RenderNode& written = queue.GetNode(node);
        EXPECT_EQ(written.draw, &BillboardNodeDraw);
        EXPECT_EQ(written.drawBatch, &BillboardNodeDrawBatch);
        EXPECT_EQ(written.batchKeys[0], 1u);
        EXPECT_EQ(written.batchKeys[1], 0u);
        EXPECT_EQ(asset->GetData()->GetReferenceCount(), 2) << "the node holds the data";
        // Clearing the queue must clean its nodes up. The count falls from 2 to the asset's own 1;
        // a missed cleanup would leave the shared data alive for good.
        queue.Clear();
        EXPECT_EQ(asset->GetData()->GetReferenceCount(), 1);
    }

    TEST_F(BillboardTest, RenderersFollowTheirAssetThroughTheUserList)
    {
        BillboardAsset* asset = MakeAsset(8);
        BillboardRenderer* a = MakeRenderer(asset);
        BillboardRenderer* b = MakeRenderer(asset);
        EXPECT_EQ(asset->GetUserCount(), 2);
        // Height 4 from bottom 0.5 puts the centre at 0.5 + 4 / 2 = 2.5.
        EXPECT_EQ(a->GetBillboardLocalBounds().m_Center, Vector3f(0, 2.5f, 0));

        // Only the asset is changed here; the renderers have to learn of it through the user list.
        // The new half sizes are 6 / 2 = 3 across and 2 / 2 = 1 up.
        asset->SetSize(6.0f, 2.0f, 0.0f);
        EXPECT_EQ(b->GetBillboardLocalBounds().m_Extent, Vector3f(3, 1, 3));

        BillboardAsset* other = MakeAsset(4);
        b->SetBillboard(other);
        EXPECT_EQ(asset->GetUserCount(), 1);
        EXPECT_EQ(other->GetUserCount(), 1);

        // A destroyed renderer has to leave the list, or the asset would later notify an object
        // that is gone.
        DestroyObjectImmediate(a);
        EXPECT_EQ(asset->GetUserCount(), 0);

        DestroyObjectImmediate(other);
        // Taken off the list because TearDown would otherwise destroy the asset a second time. The
        // pointer is only compared here, not followed.
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), other));
        EXPECT_EQ(b->GetBillboard(), nullptr);
        EXPECT_EQ(b->GetBillboardLocalBounds().m_Extent, Vector3f(0, 0, 0));
    }

    TEST_F(BillboardTest, BoundsPassOnlyScaleAndTheYAngle)
    {
        BillboardRenderer* renderer = MakeRenderer(MakeAsset(8));
        Transform* transform = renderer->GetGameObject().QueryComponent<Transform>();
        // The three scales differ so that a mix-up shows. The expected parameters are 2 and 3: the
        // x scale serves both horizontal directions and the 7 for z is left out.
        transform->SetLocalScale(Vector3f(2, 3, 7));
        transform->SetLocalPosition(Vector3f(10, 0, 0));
        // Tilted about x, then turned -90 degrees about y.
        const float h = sqrtf(0.5f);
        // The quaternion (0, -h, 0, h) is a turn of -90 degrees about y, which is expected back as
        // 270 degrees, or 1.5 pi. The product applies the tilt of 0.4 radians first, and that tilt
        // must not alter the angle.
        const Quaternionf turn(0, -h, 0, h);
        const Quaternionf tilt(sinf(0.2f), 0, 0, cosf(0.2f));
        transform->SetLocalRotation(turn * tilt);
        const AABB& world = renderer->GetWorldAABB();
        const Vector4f& parameters = renderer->GetBillboardParameters();
        EXPECT_NEAR(parameters.x, 2.0f, 1e-5f);
        EXPECT_NEAR(parameters.y, 3.0f, 1e-5f);
        EXPECT_NEAR(parameters.z, 1.5f * kPi, 1e-4f);
        EXPECT_EQ(parameters.w, 0.0f);
        // Local centre (0, 2.5, 0), extent (1, 2, 1); x and z scale by 2, y by 3; no rotation.
        EXPECT_NEAR(world.m_Center.x, 10.0f, 1e-5f);
        EXPECT_NEAR(world.m_Center.y, 7.5f, 1e-5f);
        EXPECT_NEAR(world.m_Extent.x, 2.0f, 1e-5f);
        EXPECT_NEAR(world.m_Extent.y, 6.0f, 1e-5f);
        EXPECT_NEAR(world.m_Extent.z, 2.0f, 1e-5f);
    }

    TEST_F(BillboardTest, AnglesComeInAFullTurnFromZero)
    {
        const struct
        {
            float degrees;
            float expected;
        } cases[] = {{0, 0}, {90, 0.5f * kPi}, {-90, 1.5f * kPi}, {180, kPi}};
        for (const auto& c : cases)
        {
            // A quaternion holds half the angle, so degrees times pi / 180 is halved once more to
            // pi / 360.
            const float half = c.degrees * kPi / 360.0f;
            const float angle = BillboardAngle(Quaternionf(0, sinf(half), 0, cosf(half)));
            EXPECT_GE(angle, 0.0f) << c.degrees;
            EXPECT_LT(angle, 2.0f * kPi) << c.degrees;
            // Compares around the circle, so an angle just under a full turn still matches an
            // expected 0. Adding 3 pi before the modulo and taking pi off afterwards brings the
            // difference into [-pi, pi): a difference of 0 becomes 3 pi, then pi, then 0.
            EXPECT_NEAR(fmodf(angle - c.expected + 3.0f * kPi, 2.0f * kPi) - kPi, 0.0f, 1e-4f) << c.degrees;
        }
    }

    // [SECTION] Geometry and constants
    TEST_F(BillboardTest, FillWritesTheOutlinePerInstanceFromTheBaseVertex)
    {
        BillboardAsset* asset = MakeAsset(3);
        const SharedBillboardData& data = *asset->GetData();
        BillboardInstance instances[3] = {
            {asset->AcquireSharedData(), Vector3f(1, 2, 3), Vector4f(1, 1, 0.5f, 0)},
            {asset->AcquireSharedData(), Vector3f(4, 5, 6), Vector4f(2, 3, 1.5f, 0)},
            {asset->AcquireSharedData(), Vector3f(7, 8, 9), Vector4f(1, 1, 0, 0)}};
        BillboardVertex vertices[6];
        uint16_t indices[6];
        // Fills instances 1 and 2 only, as the range ends before 3. Output starts at the front of
        // both buffers, so vertices[0] belongs to instance 1, while the indices start from base
        // vertex 12: 12 to 14 for the first instance and 15 to 17 for the second.
        FillBillboardGeometry(vertices, indices, data, instances, 1, 3, 12);
        const uint16_t expected[6] = {12, 13, 14, 15, 16, 17};
        EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), std::vector<uint16_t>(expected, expected + 6));
        EXPECT_EQ(vertices[0].position, Vector3f(4, 5, 6));
        EXPECT_EQ(vertices[1].outline.x, 1.0f);
        EXPECT_EQ(vertices[2].parameters.y, 3.0f);
        EXPECT_EQ(vertices[3].position, Vector3f(7, 8, 9));
        // Each of the three instances acquired its own reference above, including instance 0,
        // which the fill did not cover.
        for (BillboardInstance& instance : instances)
            instance.data->Release();

        const VertexFormat* format = BillboardRenderer::GetVertexFormat();
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->GetChannelMask(), 25u);
        EXPECT_EQ(format->GetChannels()[kShaderChannelTexCoord1].dimension, 4);
        // The three floats of the position and the two of the outline come first, 12 + 8 = 20
        // bytes, and the four parameters follow.
        EXPECT_EQ(format->GetChannels()[kShaderChannelTexCoord1].offset, 20);
    }

    TEST_F(BillboardTest, AssetConstantsCountTheImages)
    {
        BillboardAsset* asset = MakeAsset(8);
        ShaderPropertySheet sheet(kMemTempAlloc);
        SetBillboardProperties(sheet, *asset->GetData());
        const int info = sheet.FindProperty(PropertyNameToIndex("morva_BillboardInfo"), kShaderPropVector);
        const int size = sheet.FindProperty(PropertyNameToIndex("morva_BillboardSize"), kShaderPropVector);
        const int images = sheet.FindProperty(PropertyNameToIndex("morva_BillboardImageTexCoords"), kShaderPropVector);
        // Checked with ASSERT because the indices are used for reading below; a negative one must
        // end the test first.
        ASSERT_GE(info, 0);
        ASSERT_GE(size, 0);
        ASSERT_GE(images, 0);
        EXPECT_EQ(sheet.GetVector(info).x, 3.0f);
        // Images per radian: multiplying a view angle by this gives a position in the image list,
        // so a full turn covers all three images.
        EXPECT_NEAR(sheet.GetVector(info).y, 3.0f / (2.0f * kPi), 1e-6f);
        EXPECT_EQ(sheet.GetVector(size), Vector4f(2.0f, 4.0f, 0.5f, 0.0f));
        EXPECT_EQ(sheet.GetArraySize(images), 3);
        const Vector4f* rectangles = reinterpret_cast<const Vector4f*>(sheet.GetValuePointer(images));
        EXPECT_EQ(rectangles[1].x, 0.5f);
    }

    // [SECTION] Draws
    TEST_F(BillboardTest, OneAssetsBillboardsDrawAsOneGroupWithAJobPer512)
    {
        // The number of jobs is the instance count divided by 512, rounded down but at least one.
        // So 200 and 600 each give one job, while 2000 gives three: 2000 / 3 is 666, and the last
        // job also takes the remaining two. At 8 vertices each, even 2000 instances are 16000
        // vertices and fit one group.
        const struct
        {
            int count;
            std::vector<uint32_t> jobs;
        } cases[] = {{200, {200}}, {600, {600}}, {2000, {666, 666, 668}}};
        for (const auto& c : cases)
        {
            BillboardAsset* asset = MakeAsset(8);
            m_Device.jobVertices.clear();
            m_Device.ClearLog();
            AddNodes(*asset, c.count);
            DrawBatch();
            EXPECT_EQ(JobInstances(8), std::vector<std::vector<uint32_t>>{c.jobs}) << c.count;
            EXPECT_EQ(m_Device.Count("DrawBuffers"), 1) << c.count;
            // The nodes' references go back before the lists are emptied. With the lists clear,
            // the next case starts from no nodes and TearDown has none left to clean up twice.
            for (RenderNode& node : m_Nodes)
                BillboardNodeCleanup(&node, 0);
            m_Nodes.clear();
            m_NodeData.clear();
            EXPECT_EQ(asset->GetData()->GetReferenceCount(), 1) << "every job gave its references back";
        }
    }

    TEST_F(BillboardTest, GroupsHoldAt65535VerticesAndOneAssetEach)
    {
        // Sixteen large billboards are 64000 vertices and a seventeenth would pass the limit. The
        // small nodes sit between two runs of ten large ones, so the first group must reach past
        // them to fill up, and the four large ones left over form a group of their own.
        BillboardAsset* large = MakeAsset(4000);
        BillboardAsset* small = MakeAsset(8);
        AddNodes(*large, 10);
        AddNodes(*small, 3);
        AddNodes(*large, 10);
        DrawBatch();
        // 16 of the large asset (65535 / 4000), then the small ones, then the large rest.
        EXPECT_EQ(JobInstances(1), (std::vector<std::vector<uint32_t>>{{16 * 4000}, {3 * 8}, {4 * 4000}}));
        EXPECT_EQ(m_Device.Count("DrawBuffers"), 3);
    }

    TEST_F(BillboardTest, HiddenOrUndrawableBillboardsAreSkippedByBothDraws)
    {
        BillboardAsset* asset = MakeAsset(8);
        BillboardAsset* empty = MakeAsset(0);
        AddNodes(*asset, 2);
        // Node 2 has no width scale, node 3 has a negative height scale, and nodes 4 and 5 use an
        // empty asset. Nodes 0, 1 and 6 remain, and they still join into one group of three across
        // the gap.
        AddNodes(*asset, 1, Vector4f(0, 1, 0, 0));
        AddNodes(*asset, 1, Vector4f(1, -2, 0, 0));
        AddNodes(*empty, 2);
        AddNodes(*asset, 1);
        DrawBatch();
        EXPECT_EQ(JobInstances(8), (std::vector<std::vector<uint32_t>>{{3}}));
        EXPECT_EQ(m_Device.Count("DrawBuffers"), 1);

        m_Device.ClearLog();
        // The single draw has to apply the same tests by itself: nodes 2, 3 and 4 cover the three
        // reasons for skipping, and node 0 shows that a visible one is drawn. It relies on the
        // customData pointers set by DrawBatch above.
        BillboardNodeDraw(nullptr, m_Nodes.data(), 2, kBillboardVertexChannels, 0);
        BillboardNodeDraw(nullptr, m_Nodes.data(), 3, kBillboardVertexChannels, 0);
        BillboardNodeDraw(nullptr, m_Nodes.data(), 4, kBillboardVertexChannels, 0);
        EXPECT_EQ(m_Device.Count("DrawBuffers"), 0);
        BillboardNodeDraw(nullptr, m_Nodes.data(), 0, kBillboardVertexChannels, 0);
        EXPECT_EQ(m_Device.Count("DrawBuffers"), 1);
    }

    TEST_F(BillboardTest, WorkersFillTheGroupAndGiveTheirReferencesBack)
    {
        // The job system is started, and later shut down, only when none was running, so one set
        // up elsewhere is left as it was.
        const bool started = GetJobQueue() == nullptr;
        if (started)
            InitializeJobSystem();
        BillboardAsset* asset = MakeAsset(8);
        AddNodes(*asset, 2000);
        DrawBatch();
        // Workers may still be filling vertices and holding references at this point, so the count
        // below is reliable only after the sync.
        m_Device.SyncAllGeometryJobs();
        EXPECT_EQ(JobInstances(8), (std::vector<std::vector<uint32_t>>{{666, 666, 668}}));
        EXPECT_EQ(m_Device.Count("DrawBuffers"), 1);
        // The 2000 nodes hold one reference each and the asset holds its own; those taken for the
        // jobs must be gone.
        EXPECT_EQ(asset->GetData()->GetReferenceCount(), 2001) << "only the nodes hold the data";
        if (started)
            ShutdownJobSystem();
    }
}

}  // namespace billboard_tests
