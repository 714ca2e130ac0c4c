// The trail renderer: recording through the transform-change system, the ring, expiry and
// autodestruction on a driven clock, the prepare step's jobs, nodes and bounds, the stored
// forms and the width binding.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Renderers/Lines/LineGeometry.h"
#include "Runtime/Renderers/Lines/LineParameters.h"
#include "Runtime/Renderers/Lines/TrailRenderer.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"
#include "Runtime/Renderers/Tests/Support/RibbonTestSupport.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace trail_renderer_tests
{

namespace
{
    double s_Clock = 0.0;
    double TestClock()
    {
        return s_Clock;
    }

    // Camera space: x = world x, y = world z, z = -world y - 5.
    const Matrix4x4f kLookingAlongY(1, 0, 0, 0,
                                    0, 0, -1, 0,
                                    0, 1, 0, 0,
                                    0, 0, -5, 1);

    class TrailRendererTest : public renderertest::RendererFixture
    {
    protected:
        void SetUp() override
        {
            RendererFixture::SetUp();
            SetGfxDevice(&m_Device);
            TimeManager::SetRealTimeFunction(&TestClock);
            s_Clock = 0.0;
            m_PreviousTime = GetGameManagerIfExists(kTimeManagerSlot);
            m_Time = static_cast<TimeManager*>(Object::CreateInstanceOfType(::TypeOf<TimeManager>(), kInstanceIDNone,
                                                                              kMemBaseObject, kCreateObjectDefault));
            m_Time->Reset();
            m_Time->ResetClocks(true);
            SetGameManager(kTimeManagerSlot, m_Time);
            // Past the first frames' fixed steps: from here each Advance moves the clock.
            m_Time->Update();
            m_Time->Update();
        }
        void TearDown() override
        {
            RendererFixture::TearDown();
            SetGameManager(kTimeManagerSlot, m_PreviousTime);
            DestroyObjectImmediate(m_Time);
            TimeManager::SetRealTimeFunction(nullptr);
            SetGfxDevice(nullptr);
        }

        // One frame of the given length (at most the clock's largest step).
        void Advance(double seconds)
        {
            s_Clock += seconds;
            m_Time->Update();
        }

        TrailRenderer* MakeTrail(const char* name = "Trail")
        {
            GameObject* go = MakeGameObject(name);
            return static_cast<TrailRenderer*>(AddComponentUnchecked(*go, ::TypeOf<TrailRenderer>()));
        }

        // Moves the trail's transform and runs the frame's renderer update.
        void MoveTo(TrailRenderer& trail, const Vector3f& position)
        {
            trail.GetGameObject().QueryComponent<Transform>()->SetLocalPosition(position);
            GetRendererUpdater().UpdateAll(GetRendererScene());
        }

        void Prepare(std::initializer_list<TrailRenderer*> trails, const Matrix4x4f& worldToCamera = kLookingAlongY)
        {
            std::vector<BaseRenderer*> list;
            for (TrailRenderer* trail : trails)
                list.push_back(trail);
            TrailRenderer::PrepareTrails(list.data(), (int)list.size(), nullptr, worldToCamera);
        }

        int Flatten(TrailRenderer& trail, RenderNodeQueue& queue, PagedLinearBuffer& buffer)
        {
            queue.AppendNode();
            RenderNodeFlattenRecord record = {&trail, 0.0f, (uint32_t)queue.GetNodeCount() - 1, &buffer, nullptr};
            return trail.FlattenToRenderNode(queue, record);
        }

        // The live points' positions, oldest first.
        static std::vector<float> PointXs(const TrailRenderer& trail)
        {
            std::vector<float> xs;
            for (int i = 0; i < trail.GetPointCount(); ++i)
                xs.push_back(trail.GetPoint(i).position.x);
            return xs;
        }

        ribbontest::GeometryCaptureDevice m_Device;
        TimeManager* m_Time = nullptr;
        GameManager* m_PreviousTime = nullptr;
    };

    TEST_F(TrailRendererTest, ResetGivesFiveSecondsAndATenthApart)
    {
        TrailRenderer* trail = MakeTrail();
        trail->SetAutodestruct(true);
        trail->Reset();
        EXPECT_EQ(trail->GetTime(), 5.0f);
        EXPECT_EQ(trail->GetMinVertexDistance(), 0.1f);
        EXPECT_TRUE(trail->GetAutodestruct()) << "Reset leaves autodestruction as it is";
        EXPECT_EQ(trail->GetPointCount(), 0);
        EXPECT_EQ(trail->GetRingSize(), 0);
        EXPECT_GT(trail->GetPointsMin().x, trail->GetPointsMax().x);
        EXPECT_EQ(trail->GetParameters().widthMultiplier, 1.0f);
    }

    TEST_F(TrailRendererTest, AMoveOfExactlyTheMinimumDistanceRecordsNothing)
    {
        TrailRenderer* trail = MakeTrail();
        trail->SetMinVertexDistance(0.5f);
        MoveTo(*trail, Vector3f(1, 0, 0));
        ASSERT_EQ(trail->GetPointCount(), 1);
        MoveTo(*trail, Vector3f(1.5f, 0, 0));
        EXPECT_EQ(trail->GetPointCount(), 1);
        MoveTo(*trail, Vector3f(1.5f, 0.5f, 0.0001f));
        EXPECT_EQ(trail->GetPointCount(), 2);
        EXPECT_EQ(PointXs(*trail), (std::vector<float>{1.0f, 1.5f}));
        EXPECT_EQ(trail->GetPoint(1).time, (float)m_Time->GetTime());
    }

    TEST_F(TrailRendererTest, NoChangeIsRecordedOutsideTheScene)
    {
        TrailRenderer* trail = MakeTrail();
        trail->GetGameObject().SetActive(false);
        MoveTo(*trail, Vector3f(3, 0, 0));
        EXPECT_EQ(trail->GetPointCount(), 0);
        trail->GetGameObject().SetActive(true);
        MoveTo(*trail, Vector3f(4, 0, 0));
        EXPECT_EQ(trail->GetPointCount(), 1);
    }

    TEST_F(TrailRendererTest, OnePointAndAStillTransformDrawATwoPointTrail)
    {
        TrailRenderer* trail = MakeTrail();
        MoveTo(*trail, Vector3f(0, 0, 2));
        ASSERT_EQ(trail->GetPointCount(), 1);
        Prepare({trail});
        ASSERT_EQ(m_Device.scheduleCalls, 1);
        ASSERT_EQ(m_Device.vertices.size(), 4u);
        EXPECT_EQ(trail->GetGeometry().vertexCount, 4u);
        // Both ends at the point: a half width around it, whichever way the ribbon lies.
        for (const LineVertex& v : m_Device.vertices)
            EXPECT_NEAR(sqrtf(SqrMagnitude(v.position - Vector3f(0, 0, 2))), 0.5f, 1e-4f);

        RenderNodeQueue queue(kMemTempJobAlloc);
        PagedLinearBuffer buffer(queue.GetPageAllocator());
        const int node = Flatten(*trail, queue, buffer);
        ASSERT_GE(node, 0);
        const RenderNode& written = queue.GetNode(node);
        EXPECT_EQ(written.draw, &DynamicGeometryNodeDraw);
        EXPECT_EQ(written.batchKeys[0], 1u);
        EXPECT_EQ(written.batchKeys[1], 5u);
        queue.Clear();
    }

    TEST_F(TrailRendererTest, TheRibbonRunsFromTheTransformToTheOldestPoint)
    {
        TrailRenderer* trail = MakeTrail();
        // Red at the transform, blue at the oldest point.
        LineParameters& parameters = trail->GetParametersForWrite();
        const GradientColorKey colors[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
        parameters.colorGradient.SetColorKeys(colors, 2);
        for (int i = 0; i < 3; ++i)
        {
            MoveTo(*trail, Vector3f(0, 0, (float)(i + 1)));
            Advance(0.1);
        }
        // The transform moves on, not far enough to record.
        trail->SetMinVertexDistance(1.0f);
        MoveTo(*trail, Vector3f(0, 0, 3.5f));
        ASSERT_EQ(trail->GetPointCount(), 3);
        Prepare({trail});
        ASSERT_EQ(m_Device.vertices.size(), 8u);
        const float z[4] = {3.5f, 3.0f, 2.0f, 1.0f};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(m_Device.vertices[2 * i].position.z, z[i], 1e-4f) << i;
            EXPECT_NEAR(m_Device.vertices[2 * i + 1].position.z, z[i], 1e-4f) << i;
        }
        EXPECT_EQ(m_Device.vertices.front().color, ColorRGBA32(255, 0, 0, 255));
        EXPECT_EQ(m_Device.vertices.back().color, ColorRGBA32(0, 0, 255, 255));
    }

    TEST_F(TrailRendererTest, AFullRingGrowsByOneAndLaterPointsReuseExpiredSlots)
    {
        TrailRenderer* trail = MakeTrail();
        trail->SetTime(1.0f);
        for (int i = 1; i <= 3; ++i)
        {
            MoveTo(*trail, Vector3f((float)i, 0, 0));
            EXPECT_EQ(trail->GetRingSize(), i);
            Advance(0.25);
        }
        // At the check the first point is 1.125 s old, the second 0.875 s.
        Advance(0.25);
        Advance(0.125);
        trail->RemoveExpiredPoints(false);
        ASSERT_EQ(trail->GetPointCount(), 2);
        EXPECT_EQ(trail->GetStartSlot(), 1);

        MoveTo(*trail, Vector3f(4, 0, 0));
        EXPECT_EQ(trail->GetRingSize(), 3) << "the expired slot is reused";
        EXPECT_EQ(trail->GetHeadSlot(), 0) << "the head wrapped";
        EXPECT_EQ(PointXs(*trail), (std::vector<float>{2.0f, 3.0f, 4.0f}));

        // Full again: one more entry, the points in age order from slot 0.
        MoveTo(*trail, Vector3f(5, 0, 0));
        EXPECT_EQ(trail->GetRingSize(), 4);
        EXPECT_EQ(trail->GetStartSlot(), 0);
        EXPECT_EQ(trail->GetHeadSlot(), 3);
        EXPECT_EQ(PointXs(*trail), (std::vector<float>{2.0f, 3.0f, 4.0f, 5.0f}));

        // The job lists the transform, then the points newest first.
        Prepare({trail});
        ASSERT_EQ(m_Device.vertices.size(), 10u);
        const float x[5] = {5.0f, 5.0f, 4.0f, 3.0f, 2.0f};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(m_Device.vertices[2 * i].position.x, x[i], 1e-4f) << i;
    }

    TEST_F(TrailRendererTest, ExpiredTrailsGiveNoNode)
    {
        TrailRenderer* trail = MakeTrail();
        trail->SetTime(0.2f);
        MoveTo(*trail, Vector3f(1, 0, 0));
        Advance(0.25);
        Prepare({trail});
        EXPECT_EQ(trail->GetPointCount(), 0);
        EXPECT_EQ(m_Device.scheduleCalls, 0);
        RenderNodeQueue queue(kMemTempJobAlloc);
        PagedLinearBuffer buffer(queue.GetPageAllocator());
        EXPECT_EQ(Flatten(*trail, queue, buffer), -1);
    }

    TEST_F(TrailRendererTest, AJobBuildsTheRingItTookWhateverIsRecordedLater)
    {
        TrailRenderer* trail = MakeTrail();
        MoveTo(*trail, Vector3f(0, 0, 1));
        m_Device.deferJobs = true;
        Prepare({trail});
        MoveTo(*trail, Vector3f(0, 0, 7));
        ASSERT_EQ(trail->GetPointCount(), 2);
        m_Device.RunJobs();
        ASSERT_EQ(m_Device.vertices.size(), 4u);
        for (const LineVertex& v : m_Device.vertices)
            EXPECT_NEAR(sqrtf(SqrMagnitude(v.position - Vector3f(0, 0, 1))), 0.5f, 1e-4f);
        EXPECT_EQ(trail->GetParameters().GetReferenceCount(), 1);
    }

    TEST_F(TrailRendererTest, BoundsCoverThePointsAndTheTransformGrownByHalfTheMultiplier)
    {
        TrailRenderer* trail = MakeTrail();
        trail->GetParametersForWrite().widthMultiplier = 2.0f;
        MoveTo(*trail, Vector3f(-2, 0, 0));
        MoveTo(*trail, Vector3f(2, 0, 4));
        trail->GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(2, 6, 4));
        trail->SetMinVertexDistance(100.0f);  // this move records nothing
        const AABB& world = trail->GetWorldAABB();
        EXPECT_EQ(trail->GetPointCount(), 2);
        EXPECT_EQ(world.m_Center, Vector3f(0, 3, 2));
        EXPECT_EQ(world.m_Extent, Vector3f(3, 4, 3));
        EXPECT_NEAR(trail->GetLocalAABB().m_Center.y, -3.0f, 1e-5f);
    }

    TEST_F(TrailRendererTest, ChangesCollectedOnWorkersAreRecordedOnTheMainThread)
    {
        const bool started = GetJobQueue() == nullptr;
        if (started)
            InitializeJobSystem();
        // One hierarchy each: the collection splits them over several ranges.
        std::vector<TrailRenderer*> trails;
        for (int i = 0; i < 300; ++i)
            trails.push_back(MakeTrail());
        for (int step = 1; step <= 2; ++step)
        {
            for (size_t i = 0; i < trails.size(); ++i)
                trails[i]->GetGameObject().QueryComponent<Transform>()->SetLocalPosition(
                    Vector3f((float)i, (float)step, 0));
            GetRendererUpdater().UpdateAll(GetRendererScene());
        }
        int recorded = 0;
        for (size_t i = 0; i < trails.size(); ++i)
            recorded += trails[i]->GetPointCount() == 2 && trails[i]->GetPoint(1).position.x == (float)i ? 1 : 0;
        EXPECT_EQ(recorded, 300);
        if (started)
            ShutdownJobSystem();
    }

    // [SECTION] Autodestruction
    class TrailAutodestructTest : public TrailRendererTest
    {
    protected:
        void SetUp() override
        {
            TrailRendererTest::SetUp();
            m_PreviousCalls = GetGameManagerIfExists(kDelayedCallManagerSlot);
            m_Calls = static_cast<DelayedCallManager*>(Object::CreateInstanceOfType(
                ::TypeOf<DelayedCallManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            SetGameManager(kDelayedCallManagerSlot, m_Calls);
        }
        void TearDown() override
        {
            SetGameManager(kDelayedCallManagerSlot, m_PreviousCalls);
            DestroyObjectImmediate(m_Calls, true);
            TrailRendererTest::TearDown();
        }

        DelayedCallManager* m_Calls = nullptr;
        GameManager* m_PreviousCalls = nullptr;
    };

    TEST_F(TrailAutodestructTest, AnEmptiedTrailDestroysItsGameObjectAfterALivePointAndARender)
    {
        TrailRenderer* trail = MakeTrail();
        trail->SetAutodestruct(true);
        trail->SetTime(0.2f);
        const InstanceID go = trail->GetGameObject().GetInstanceID();

        // Never had a point: rendering it empty destroys nothing.
        Prepare({trail});
        EXPECT_EQ(m_Calls->GetRecordCount(), 0);

        MoveTo(*trail, Vector3f(1, 0, 0));
        Prepare({trail});
        EXPECT_TRUE(trail->HadLivePoints());
        Advance(0.25);
        // Expired by a transform change only (a move too short to record): the render decides.
        MoveTo(*trail, Vector3f(1, 0, 0.05f));
        EXPECT_EQ(trail->GetPointCount(), 0);
        EXPECT_EQ(m_Calls->GetRecordCount(), 0);

        Prepare({trail});
        EXPECT_EQ(m_Calls->GetRecordCount(), 1);
        EXPECT_NE(Object::IDToPointer(go), nullptr) << "not before delayed calls are processed";
        m_Calls->Update(kDelayedCallFrame);
        EXPECT_EQ(Object::IDToPointer(go), nullptr);
    }

    TEST_F(TrailAutodestructTest, WithoutAutodestructionAnEmptiedTrailStays)
    {
        TrailRenderer* trail = MakeTrail();
        trail->SetTime(0.2f);
        MoveTo(*trail, Vector3f(1, 0, 0));
        Prepare({trail});
        Advance(0.25);
        Prepare({trail});
        EXPECT_EQ(m_Calls->GetRecordCount(), 0);
    }

    // [SECTION] Stored form
    struct StoredColors
    {
        ColorRGBA32 m_Color0{255, 0, 0, 255}, m_Color1{0, 255, 0, 255}, m_Color2{0, 0, 255, 255};
        ColorRGBA32 m_Color3{255, 255, 0, 128}, m_Color4{0, 0, 0, 0};
        static const char* GetTypeString() { return "DeprecatedColors"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Color0, "m_Color0");
            transfer.Transfer(m_Color1, "m_Color1");
            transfer.Transfer(m_Color2, "m_Color2");
            transfer.Transfer(m_Color3, "m_Color3");
            transfer.Transfer(m_Color4, "m_Color4");
        }
    };

    struct StoredVersion1Trail
    {
        float m_Time = 3.0f;
        float m_StartWidth = 0.5f, m_EndWidth = 2.0f;
        StoredColors m_Colors;
        float m_MinVertexDistance = 0.25f;
        bool m_Autodestruct = false;
        static const char* GetTypeString() { return "TrailRenderer"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(m_Time, "m_Time");
            transfer.Transfer(m_StartWidth, "m_StartWidth");
            transfer.Transfer(m_EndWidth, "m_EndWidth");
            transfer.Transfer(m_Colors, "m_Colors");
            transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
            transfer.Transfer(m_Autodestruct, "m_Autodestruct");
        }
    };

    TEST_F(TrailRendererTest, FirstVersionWidthsAndFiveColoursBecomeTheSettings)
    {
        TrailRenderer* trail = MakeTrail();
        StoredVersion1Trail stored;
        cameratest::ConvertingReadFrom(*trail, stored);
        EXPECT_EQ(trail->GetTime(), 3.0f);
        EXPECT_EQ(trail->GetMinVertexDistance(), 0.25f);
        const LineParameters& parameters = trail->GetParameters();
        EXPECT_EQ(parameters.widthMultiplier, 2.0f);
        ASSERT_EQ(parameters.widthCurve.GetKeyCount(), 2);
        EXPECT_EQ(parameters.widthCurve.GetKey(0).value, 0.25f);
        EXPECT_EQ(parameters.widthCurve.GetKey(1).value, 1.0f);
        const Gradient& gradient = parameters.colorGradient;
        ASSERT_EQ(gradient.GetNumColorKeys(), 5);
        ASSERT_EQ(gradient.GetNumAlphaKeys(), 5);
        const uint16_t times[5] = {0, 16384, 32768, 49151, 65535};
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(gradient.GetColorTime(i), times[i], 1) << i;
            EXPECT_NEAR(gradient.GetAlphaTime(i), times[i], 1) << i;
        }
        EXPECT_EQ(gradient.GetKey(1).g, 1.0f);
        EXPECT_NEAR(gradient.GetKey(3).a, 128.0f / 255.0f, 1e-6f);
    }

    TEST_F(TrailRendererTest, StoredFormRoundTripsThroughEveryReadKind)
    {
        TrailRenderer* source = MakeTrail("Source");
        source->SetTime(7.5f);
        source->SetMinVertexDistance(0.75f);
        source->SetAutodestruct(true);
        source->GetParametersForWrite().numCapVertices = 4;
        dynamic_array<uint8_t> bytes(kMemDefault);
        // Without their game object: each read renderer stays on its own.
        WriteObjectToMemory(*source, bytes, kSkipGameObjectReference);

        TypeTree tree;
        GenerateTypeTree(*source, tree, kSkipGameObjectReference);
        dynamic_array<uint8_t> swapped = bytes;
        ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));

        for (int kind = 0; kind < 3; ++kind)
        {
            TrailRenderer* read = MakeTrail("Read");
            if (kind == 0)
                ASSERT_TRUE(ReadObjectFromMemory(*read, bytes, kSkipGameObjectReference));
            else if (kind == 1)
                ASSERT_TRUE(ReadObjectFromMemory(*read, swapped, kSkipGameObjectReference, nullptr, true));
            else
                cameratest::ConvertingRead(*read, tree, bytes);
            EXPECT_EQ(read->GetTime(), 7.5f) << kind;
            EXPECT_EQ(read->GetMinVertexDistance(), 0.75f) << kind;
            EXPECT_TRUE(read->GetAutodestruct()) << kind;
            EXPECT_EQ(read->GetParameters().numCapVertices, 4) << kind;
        }
    }

    TEST_F(TrailRendererTest, WidthMultiplierBindingReadsAndWritesACopyOfSharedSettings)
    {
        ribbontest::WidthAnimation animation;
        TrailRenderer::CleanupAnimationBinding();
        SetIAnimation(&animation);
        TrailRenderer::RegisterAnimationBinding();
        ASSERT_NE(animation.registered, nullptr);
        EXPECT_EQ(animation.registeredType, ::TypeOf<TrailRenderer>());
        EXPECT_EQ(animation.kind, 30);

        TrailRenderer* trail = MakeTrail();
        MoveTo(*trail, Vector3f(0, 0, 1));
        MoveTo(*trail, Vector3f(0, 0, 2));
        GenericBinding binding;
        ASSERT_TRUE(animation.registered->GenerateBinding(core::string("m_Parameters.widthMultiplier"), false, binding));
        BoundCurve bound;
        ASSERT_EQ(animation.registered->BindValue(trail, binding, bound), ::TypeOf<float>());
        bound.target = trail;
        EXPECT_EQ(animation.registered->GetFloatValue(bound), 1.0f);

        m_Device.deferJobs = true;
        Prepare({trail});
        animation.registered->SetFloatValue(bound, 3.0f);
        EXPECT_EQ(trail->GetParameters().widthMultiplier, 3.0f);
        m_Device.RunJobs();
        EXPECT_NEAR(fabsf(m_Device.vertices[0].position.x - m_Device.vertices[1].position.x), 1.0f, 1e-4f);

        TrailRenderer::CleanupAnimationBinding();
        SetIAnimation(nullptr);
    }
}

}  // namespace trail_renderer_tests
