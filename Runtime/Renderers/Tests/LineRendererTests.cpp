// The line renderer: its defaults and stored form, the prepare step's jobs and shared chunk,
// copy-on-write snapshots, render nodes and bounds. A device stand-in runs the geometry
// jobs into memory the test reads, when the test says.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/AnimationBinding.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Renderers/Lines/LineGeometry.h"
#include "Runtime/Renderers/Lines/LineParameters.h"
#include "Runtime/Renderers/Lines/LineRenderer.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Runtime/Renderers/Tests/Support/RibbonTestSupport.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace line_renderer_tests
{

namespace
{
    // Camera space: x = world x, y = world z, z = -world y - 5 (the origin 5 units ahead).
    const Matrix4x4f kLookingAlongY(1, 0, 0, 0,
                                    0, 0, -1, 0,
                                    0, 1, 0, 0,
                                    0, 0, -5, 1);

    // Gives each test a device that captures geometry, and helpers for the two steps in their
    // order: Prepare works out the ranges and schedules the jobs, and Flatten then writes a node
    // from what Prepare left in the renderer.
    class LineRendererTest : public renderertest::RendererFixture
    {
    protected:
        void SetUp() override
        {
            RendererFixture::SetUp();
            SetGfxDevice(&m_Device);
        }
        // The base class tears down with the device still set. The global pointer is cleared
        // afterwards, before m_Device is destroyed with the fixture.
        void TearDown() override
        {
            RendererFixture::TearDown();
            SetGfxDevice(nullptr);
        }

        LineRenderer* MakeLine(const char* name = "Line")
        {
            GameObject* go = MakeGameObject(name);
            // The cast relies on the component having been created from LineRenderer's own type
            // just here.
            return static_cast<LineRenderer*>(AddComponentUnchecked(*go, ::TypeOf<LineRenderer>()));
        }

        void Prepare(std::initializer_list<LineRenderer*> lines, const Matrix4x4f& worldToCamera = kLookingAlongY)
        {
            // The pointers are converted one by one, as an array of LineRenderer pointers cannot
            // be passed as an array of BaseRenderer pointers.
            std::vector<BaseRenderer*> list;
            for (LineRenderer* line : lines)
                list.push_back(line);
            LineRenderer::PrepareLines(list.data(), (int)list.size(), nullptr, worldToCamera);
        }

        // The node the renderer writes into a queue of its own; -1 when none.
        int Flatten(LineRenderer& line, RenderNodeQueue& queue, PagedLinearBuffer& buffer)
        {
            // The node must exist before the record is filled in, because the record refers to it
            // by index: with one node appended to an empty queue, GetNodeCount() - 1 is 0.
            RenderNode& node = queue.AppendNode();
            (void)node;
            RenderNodeFlattenRecord record = {&line, 0.0f, (uint32_t)queue.GetNodeCount() - 1, &buffer, nullptr};
            return line.FlattenToRenderNode(queue, record);
        }

        // Runs jobs during Prepare unless deferJobs is set, so most tests can read the vertices
        // right after it.
        ribbontest::GeometryCaptureDevice m_Device;
    };

    // The default points (0, 0, 0) and (0, 0, 1) map to (0, 0, -5) and (0, 1, -5) in camera space.
    // The segment runs up the view there, and its ribbon is widened along camera x, which is world
    // x.
    TEST_F(LineRendererTest, ResetDrawsOneWhiteUnitSegmentInWorldSpace)
    {
        LineRenderer* line = MakeLine();
        ASSERT_EQ(line->GetPositionCount(), 2);
        EXPECT_TRUE(line->GetUseWorldSpace());
        EXPECT_FALSE(line->GetLoop());
        EXPECT_EQ(line->GetParameters().widthMultiplier, 1.0f);
        Prepare({line});
        ASSERT_EQ(m_Device.vertices.size(), 4u);
        // The segment runs along z; the camera looks along y, so the ribbon widens along x.
        const float expected[4][3] = {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0.5f, 0, 1}, {-0.5f, 0, 1}};
        for (int i = 0; i < 4; ++i)
        {
            const LineVertex& v = m_Device.vertices[i];
            EXPECT_NEAR(fabsf(v.position.x), 0.5f, 1e-4f) << i;
            EXPECT_NEAR(v.position.y, expected[i][1], 1e-4f) << i;
            EXPECT_NEAR(v.position.z, expected[i][2], 1e-4f) << i;
            EXPECT_EQ(v.color, ColorRGBA32(255, 255, 255, 255));
        }
        // The loop accepts either sign of x; this makes sure the pair straddles the line.
        EXPECT_NEAR(m_Device.vertices[0].position.x, -m_Device.vertices[1].position.x, 1e-4f);
        EXPECT_EQ(line->GetGeometry().chunk.chunkID, 77u);
        EXPECT_EQ(line->GetGeometry().vertexCount, 4u);
    }

    TEST_F(LineRendererTest, FewerThanTwoPointsGiveNoJobAndNoNode)
    {
        // The scheduling count is summed over both rounds, so neither an empty line nor a single
        // point may cause even one call.
        for (int count : {0, 1})
        {
            LineRenderer* line = MakeLine();
            const Vector3f point(1, 2, 3);
            line->SetPositions(&point, count);
            Prepare({line});
            EXPECT_EQ(m_Device.scheduleCalls, 0) << count;
            RenderNodeQueue queue(kMemTempJobAlloc);
            PagedLinearBuffer buffer(queue.GetPageAllocator());
            EXPECT_EQ(Flatten(*line, queue, buffer), -1);
        }
    }

    TEST_F(LineRendererTest, VisibleLinesShareOneChunkAndOneSchedulingCall)
    {
        LineRenderer* a = MakeLine("A");
        LineRenderer* single = MakeLine("Single");
        LineRenderer* b = MakeLine("B");
        const Vector3f one(0, 0, 0);
        single->SetPositions(&one, 1);
        const Vector3f three[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
        b->SetPositions(three, 3);
        // The line with one point stands between the others to show that it leaves no gap: the
        // first takes vertices 0 to 3 and the last starts at 4, with 2 * 3 = 6 of its own.
        Prepare({a, single, b});
        ASSERT_EQ(m_Device.scheduleCalls, 1);
        EXPECT_EQ(m_Device.jobCounts, std::vector<int>{2});
        EXPECT_EQ(a->GetGeometry().firstVertex, 0u);
        EXPECT_EQ(b->GetGeometry().firstVertex, 4u);
        EXPECT_EQ(b->GetGeometry().vertexCount, 6u);
        // Equal stamps, together with the ranges above, show that both lines were placed in the
        // same chunk.
        EXPECT_EQ(a->GetGeometry().chunk.frameStamp, b->GetGeometry().chunk.frameStamp);
        EXPECT_EQ(single->GetGeometry().vertexCount, 0u);

        // Each node draws its own range of the shared chunk with the shared callbacks.
        RenderNodeQueue queue(kMemTempJobAlloc);
        PagedLinearBuffer buffer(queue.GetPageAllocator());
        const int node = Flatten(*b, queue, buffer);
        // Fatal, since a result of -1 could not be used as an index below.
        ASSERT_GE(node, 0);
        const RenderNode& written = queue.GetNode(node);
        const DynamicGeometryNodeData* data = static_cast<const DynamicGeometryNodeData*>(written.customData);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->firstVertex, 4u);
        EXPECT_EQ(data->vertexCount, 6u);
        EXPECT_EQ(written.draw, &DynamicGeometryNodeDraw);
        EXPECT_EQ(written.drawBatch, &DynamicGeometryNodeDrawBatch);
        EXPECT_EQ(written.batchKeys[0], 1u);
        EXPECT_EQ(written.batchKeys[1], 6u);
        // Empties the queue while the buffer still exists; the buffer is declared later and so is
        // destroyed first.
        queue.Clear();
    }

    TEST_F(LineRendererTest, AJobBuildsTheSnapshotItTookWhateverChangesLater)
    {
        LineRenderer* line = MakeLine();
        // Holds the jobs back until RunJobs, leaving a gap in which the line can change after it
        // was prepared.
        m_Device.deferJobs = true;
        Prepare({line});
        const Vector3f moved[2] = {Vector3f(5, 0, 0), Vector3f(5, 0, 3)};
        line->SetPositions(moved, 2);
        // The waiting job still holds a reference to the settings, so this writes to a copy and
        // leaves the job's object alone.
        line->GetParametersForWrite().widthMultiplier = 4.0f;
        m_Device.RunJobs();
        ASSERT_EQ(m_Device.vertices.size(), 4u);
        // The old line ends at z = 1 and the moved one at 3. Likewise the old half width is 0.5,
        // where a multiplier of 4 would give 2.
        EXPECT_NEAR(m_Device.vertices[3].position.z, 1.0f, 1e-4f);
        EXPECT_NEAR(fabsf(m_Device.vertices[0].position.x), 0.5f, 1e-4f);
        EXPECT_EQ(line->GetPositions()[0].x, 5.0f);
        EXPECT_EQ(line->GetParameters().widthMultiplier, 4.0f);
    }

    TEST_F(LineRendererTest, ALineLargerThanOneChunkIsSkipped)
    {
        LineRenderer* huge = MakeLine("Huge");
        LineRenderer* small = MakeLine("Small");
        // 182 vertices a point, less 360, with 90 corner vertices: past the chunk's 2^31 bytes.
        const int count = (int)(kMaxLineChunkVertices / 182) + 4;
        std::vector<Vector3f> points((size_t)count);
        for (int i = 0; i < count; ++i)
            points[i] = Vector3f((float)i, (float)(i & 1), 0);
        huge->SetPositions(points.data(), count);
        huge->GetParametersForWrite().numCornerVertices = 90;
        // Confirms that the line really is too large before relying on it. The count is 64 bits
        // wide so that it cannot wrap to a small number that seems to fit.
        ASSERT_GT(huge->ComputeVertexCount(), (int64_t)kMaxLineChunkVertices);

        Prepare({huge, small});
        // The line that does not fit is left out on its own: the next one still gets its job and
        // starts at vertex 0, as though the large one were not in the list.
        EXPECT_EQ(m_Device.jobCounts, std::vector<int>{1});
        EXPECT_EQ(small->GetGeometry().firstVertex, 0u);
        EXPECT_EQ(huge->GetGeometry().vertexCount, 0u);
        RenderNodeQueue queue(kMemTempJobAlloc);
        PagedLinearBuffer buffer(queue.GetPageAllocator());
        EXPECT_EQ(Flatten(*huge, queue, buffer), -1);
        // A reference taken for a job that is never made would stay forever and force a copy on
        // each later write.
        EXPECT_EQ(huge->GetParameters().GetReferenceCount(), 1);
        queue.Clear();
    }

    TEST_F(LineRendererTest, WithoutADeviceNothingIsScheduledAndNoNodeDraws)
    {
        LineRenderer* line = MakeLine();
        // The device is missing only during Prepare. It is put back before the checks, so the
        // missing node below is due to the preparation having produced no geometry.
        SetGfxDevice(nullptr);
        Prepare({line});
        SetGfxDevice(&m_Device);
        EXPECT_EQ(m_Device.scheduleCalls, 0);
        // Returning early must not leave a snapshot reference behind.
        EXPECT_EQ(line->GetParameters().GetReferenceCount(), 1);
        RenderNodeQueue queue(kMemTempJobAlloc);
        PagedLinearBuffer buffer(queue.GetPageAllocator());
        EXPECT_EQ(Flatten(*line, queue, buffer), -1);
    }

    TEST_F(LineRendererTest, JobsThatNeverRunStillGiveTheirSnapshotsBack)
    {
        LineRenderer* line = MakeLine();
        // The scheduling call is made but its jobs do not run, unlike the case without a device,
        // where no call is made. The references held for those jobs must still be released.
        m_Device.noChunk = true;
        Prepare({line});
        EXPECT_EQ(m_Device.scheduleCalls, 1);
        EXPECT_EQ(line->GetParameters().GetReferenceCount(), 1);
        // Unique again, so this writes in place.
        const LineParameters* before = &line->GetParameters();
        EXPECT_EQ(&line->GetParametersForWrite(), before);
    }

    TEST_F(LineRendererTest, LocalPointsFollowTheTransform)
    {
        LineRenderer* line = MakeLine();
        // The same default points are now taken relative to the transform, so moving it by 10
        // along x puts the ribbon's edges at 9.5 and 10.5.
        line->SetUseWorldSpace(false);
        line->GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(10, 0, 0));
        Prepare({line});
        ASSERT_EQ(m_Device.vertices.size(), 4u);
        for (const LineVertex& v : m_Device.vertices)
            EXPECT_NEAR(fabsf(v.position.x - 10.0f), 0.5f, 1e-4f);
    }

    TEST_F(LineRendererTest, BoundsGrowByHalfTheMultiplierOnly)
    {
        LineRenderer* line = MakeLine();
        const Vector3f points[2] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0)};
        line->SetPositions(points, 2);
        LineParameters& parameters = line->GetParametersForWrite();
        // A width the bounds must not pick up: they grow by half the multiplier, 0.5, whatever the
        // curve says. The points span 0 to 2 in x, which gives a centre of 1 and an extent of 1 +
        // 0.5.
        parameters.widthCurve.GetKey(0).value = 100.0f;
        // The key was changed in place through GetKey, so anything the curve has cached from its
        // old value has to be discarded.
        parameters.widthCurve.InvalidateCache();
        line->GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 7, 0));
        const AABB& world = line->GetWorldAABB();
        EXPECT_EQ(world.m_Center.x, 1.0f);
        EXPECT_EQ(world.m_Center.y, 0.0f) << "world points ignore the transform";
        EXPECT_EQ(world.m_Extent.x, 1.5f);
        EXPECT_EQ(world.m_Extent.y, 0.5f);
        // World points stay where they are, so seen from a transform at y = 7 they lie at -7.
        EXPECT_NEAR(line->GetLocalAABB().m_Center.y, -7.0f, 1e-5f);

        // Now the points belong to the transform, and the two boxes trade roles: the world box
        // moves to y = 7 and the local one returns to 0.
        line->SetUseWorldSpace(false);
        const AABB& moved = line->GetWorldAABB();
        EXPECT_EQ(moved.m_Center.y, 7.0f);
        EXPECT_EQ(line->GetLocalAABB().m_Center.y, 0.0f);
    }

    // [SECTION] Stored form
    struct StoredWorldSpaceFlag
    {
        // The opposite of the default, so a stored value that was not picked up would leave the
        // flag true.
        bool m_WorldSpace = false;
        static const char* GetTypeString() { return "LineRenderer"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_WorldSpace, "m_WorldSpace");
        }
    };

    TEST_F(LineRendererTest, FormerWorldSpaceNameSetsUseWorldSpace)
    {
        LineRenderer* line = MakeLine();
        StoredWorldSpaceFlag stored;
        cameratest::ConvertingReadFrom(*line, stored);
        EXPECT_FALSE(line->GetUseWorldSpace());
        EXPECT_EQ(line->GetPositionCount(), 2) << "absent fields keep their values";
    }

    TEST_F(LineRendererTest, StoredFormRoundTripsThroughEveryReadKind)
    {
        LineRenderer* source = MakeLine("Source");
        const Vector3f points[3] = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
        source->SetPositions(points, 3);
        source->SetUseWorldSpace(false);
        source->SetLoop(true);
        source->GetParametersForWrite().numCornerVertices = 3;
        dynamic_array<uint8_t> bytes(kMemDefault);
        // Without their game object: each read renderer stays on its own.
        WriteObjectToMemory(*source, bytes, kSkipGameObjectReference);

        TypeTree tree;
        // Needs the same flag as the bytes, or the tree would describe a reference the data does
        // not hold and each later field would be read from the wrong place.
        GenerateTypeTree(*source, tree, kSkipGameObjectReference);
        dynamic_array<uint8_t> swapped = bytes;
        ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));

        // Round 0 reads the plain bytes, round 1 the swapped ones with the swap argument set, and
        // round 2 converts by the type tree. Each uses a new renderer with default values.
        for (int kind = 0; kind < 3; ++kind)
        {
            LineRenderer* read = MakeLine("Read");
            if (kind == 0)
                ASSERT_TRUE(ReadObjectFromMemory(*read, bytes, kSkipGameObjectReference));
            else if (kind == 1)
                ASSERT_TRUE(ReadObjectFromMemory(*read, swapped, kSkipGameObjectReference, nullptr, true));
            else
                cameratest::ConvertingRead(*read, tree, bytes);
            ASSERT_EQ(read->GetPositionCount(), 3) << kind;
            // The last component of the last point, so the whole array has to have arrived in
            // order.
            EXPECT_EQ(read->GetPositions()[2].z, 9.0f) << kind;
            EXPECT_FALSE(read->GetUseWorldSpace()) << kind;
            EXPECT_TRUE(read->GetLoop()) << kind;
            EXPECT_EQ(read->GetParameters().numCornerVertices, 3) << kind;
        }
    }
}

namespace
{
    TEST_F(LineRendererTest, WidthMultiplierBindingReadsAndWritesACopyOfSharedSettings)
    {
        ribbontest::WidthAnimation animation;
        // Clears any earlier registration first. The animation interface must then be set before
        // registering, as the binding is handed to it.
        LineRenderer::CleanupAnimationBinding();
        SetIAnimation(&animation);
        LineRenderer::RegisterAnimationBinding();
        ASSERT_NE(animation.registered, nullptr);
        EXPECT_EQ(animation.registeredType, ::TypeOf<LineRenderer>());
        EXPECT_EQ(animation.kind, 29);

        LineRenderer* line = MakeLine();
        GenericBinding binding;
        ASSERT_TRUE(animation.registered->GenerateBinding(core::string("m_Parameters.widthMultiplier"), false, binding));
        BoundCurve bound;
        ASSERT_EQ(animation.registered->BindValue(line, binding, bound), ::TypeOf<float>());
        // Set here before the first read or write through the binding, which work on this line.
        bound.target = line;
        EXPECT_EQ(animation.registered->GetFloatValue(bound), 1.0f);

        // A job's snapshot keeps its width.
        m_Device.deferJobs = true;
        Prepare({line});
        // Animation writes must go through the same copy step as other writers, as the deferred
        // job still shares the settings. The line then reads 3 while the job builds a ribbon 1
        // wide.
        animation.registered->SetFloatValue(bound, 3.0f);
        EXPECT_EQ(animation.registered->GetFloatValue(bound), 3.0f);
        m_Device.RunJobs();
        EXPECT_NEAR(fabsf(m_Device.vertices[0].position.x - m_Device.vertices[1].position.x), 1.0f, 1e-4f);

        // Cleaned up while the interface is still set. The interface is cleared afterwards because
        // the animation object is local and ends with this test.
        LineRenderer::CleanupAnimationBinding();
        SetIAnimation(nullptr);
    }
}

namespace
{
    // The device's own scheduling, on job workers.
    TEST_F(LineRendererTest, WorkersBuildTheLinesAndGiveTheirSnapshotsBack)
    {
        // Starts the job system only if none is running and remembers that, so the test shuts down
        // only what it started itself.
        const bool started = GetJobQueue() == nullptr;
        if (started)
            InitializeJobSystem();
        RecordingGfxDevice device;
        SetGfxDevice(&device);
        LineRenderer* a = MakeLine("A");
        LineRenderer* b = MakeLine("B");
        Prepare({a, b});
        // The workers hold references until their jobs are done, so the counts below can be
        // checked only after this wait.
        device.SyncAllGeometryJobs();
        int schedules = 0;
        for (const std::string& line : device.GetLog())
            schedules += line.rfind("ScheduleDynamicVBOGeometryJobs", 0) == 0;
        EXPECT_EQ(schedules, 1);
        EXPECT_EQ(a->GetParameters().GetReferenceCount(), 1);
        EXPECT_EQ(b->GetParameters().GetReferenceCount(), 1);
        EXPECT_EQ(b->GetGeometry().firstVertex, 4u);
        // The fixture's device goes back in before the local one is destroyed, so the global
        // pointer does not outlive what it points to.
        SetGfxDevice(&m_Device);
        if (started)
            ShutdownJobSystem();
    }
}

}  // namespace line_renderer_tests
