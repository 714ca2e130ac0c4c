/*
 * Checks which planes shadow casters are culled against for a given light and camera. The fixture
 * turns the camera into a prepared cull state, and Build feeds that state and one light into the
 * plane builder and returns the resulting set. The tests then count planes, compare them with the
 * camera's own shadow frustum, or probe them with points. Two tests go further, to the cull entry
 * filled for one light and to the plane set that tests boxes. The state is a snapshot, so a test
 * that changes the camera has to prepare it again before building.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/CullingTests.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Tests/ActiveLightTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Math/VectorOps.h"

namespace shadow_caster_plane_tests
{

namespace
{
    constexpr bool kNoSkip[6] = {false, false, false, false, false, false};

    // A point passes only if it is in front of every plane, so a set with no planes accepts any
    // point. Tests that expect a rejection therefore also depend on the set not being empty.
    bool Inside(const ShadowCullPlanes& planes, const Vector3f& point)
    {
        for (int i = 0; i < planes.count; ++i)
            if (!planes.planes[i].IsInFront(point))
                return false;
        return true;
    }

    // A camera at the origin looking down +z: field of view 60, near 0.3, far 100; shadows
    // out to 50.
    class ShadowCasterPlaneTest : public cameratest::ShadowCameraFixture
    {
    protected:
        void SetUp() override
        {
            ShadowCameraFixture::SetUp();
            PrepareCameraShadowCullState(*m_Camera, 0, 50.0f, m_State);
        }
        // lightVector is a unit direction for a directional light and a position for a point
        // light. A negative farScale selects the ratio in m_State, so a test that wants a fixed
        // scale has to pass zero or more.
        ShadowCullPlanes Build(int lightType, const Vector3f& lightVector, float nearScale = 1.0f, float farScale = -1.0f)
        {
            ShadowCullPlanes planes;
            BuildShadowCasterCullPlanes(m_State.orthographic, m_State.shadowFrustumWorking, m_State.clipToWorld,
                                        m_State.cameraPosition, lightType, lightVector, planes, kNoSkip, nearScale,
                                        farScale < 0.0f ? m_State.shadowFarRatio : farScale);
            return planes;
        }

        CameraShadowCullState m_State;
    };

    // The four edge planes run parallel to +z through the sides of the far rectangle, so the
    // volume is a box open towards the light. That is why z = -20 passes on the axis, while z = 60
    // fails the far plane at 50. At that distance the view reaches only about 50 × tan 30° = 28.9
    // up or down.
    TEST_F(ShadowCasterPlaneTest, DirectionalAlongTheViewKeepsUpLightCasters)
    {
        const ShadowCullPlanes planes = Build(kLightDirectional, Vector3f(0.0f, 0.0f, 1.0f));
        // The far plane (the only one facing the light) and its four silhouette edges.
        EXPECT_EQ(planes.count, 5);
        EXPECT_TRUE(Inside(planes, Vector3f(0.0f, 0.0f, -20.0f))) << "behind the camera, up-light of the view";
        EXPECT_TRUE(Inside(planes, Vector3f(0.0f, 0.0f, 40.0f)));
        EXPECT_FALSE(Inside(planes, Vector3f(0.0f, 0.0f, 60.0f))) << "beyond the shadow distance along the light";
        EXPECT_FALSE(Inside(planes, Vector3f(200.0f, 0.0f, -20.0f))) << "its shadow misses the view";
    }

    // At z = 10 the light is between the near plane at 0.3 and the shadow distance of 50, so all
    // six planes face it. An edge plane needs one facing and one non-facing neighbour, so none
    // arises and the frustum is copied in its own order.
    TEST_F(ShadowCasterPlaneTest, PointLightInsideTheViewBuildsNoSilhouette)
    {
        const ShadowCullPlanes planes = Build(kLightPoint, Vector3f(0.0f, 0.0f, 10.0f));
        EXPECT_EQ(planes.count, 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(planes.planes[i], m_State.shadowFrustumWorking[i]);
        EXPECT_TRUE(Inside(planes, Vector3f(1.0f, 1.0f, 20.0f)));
        EXPECT_FALSE(Inside(planes, Vector3f(0.0f, 0.0f, -5.0f)));
    }

    TEST_F(ShadowCasterPlaneTest, PointLightOnAPlaneKeepsItWithoutAnEdgeThroughIt)
    {
        // Left of the view; on the near plane, then a little in front of it.
        const ShadowCullPlanes on = Build(kLightPoint, Vector3f(-5.0f, 0.0f, 0.3f));
        // Moving from z = 0.3 to 0.5 puts the light strictly in front of the near plane while it
        // stays outside the left one. That pair then forms an edge, hence exactly one more plane.
        // With the light on the near plane, the plane itself is kept but that edge is left out.
        const ShadowCullPlanes off = Build(kLightPoint, Vector3f(-5.0f, 0.0f, 0.5f));
        EXPECT_EQ(off.count, on.count + 1) << "the near-left edge plane";
        bool nearKept = false;
        // Index 4 is the near plane. The search goes by normal because the position of a kept
        // plane in the output depends on which planes before it were dropped.
        for (int i = 0; i < on.count; ++i)
            nearKept |= on.planes[i].normal == m_State.shadowFrustumWorking[4].normal;
        EXPECT_TRUE(nearKept);
        // Every plane has the light inside or on it (edge planes pass through it).
        for (int i = 0; i < on.count; ++i)
            EXPECT_GE(on.planes[i].GetDistanceToPoint(Vector3f(-5.0f, 0.0f, 0.3f)), -1e-4f) << i;
    }

    // Seven steps per axis give 343 positions inside, outside and close to the frustum planes;
    // 0.31, for one, is just past the near plane at 0.3. Each is tried as a point light and, once
    // normalised, as a direction.
    TEST_F(ShadowCasterPlaneTest, NeverMoreThanTenPlanes)
    {
        const float steps[] = {-300.0f, -40.0f, -0.3f, 0.0f, 0.31f, 25.0f, 300.0f};
        for (float x : steps)
            for (float y : steps)
                for (float z : steps)
                {
                    const Vector3f p(x, y, z);
                    EXPECT_LE(Build(kLightPoint, p).count, kMaxShadowCullPlaneCount) << x << " " << y << " " << z;
                    const float length = Magnitude(p);
                    // The grid contains the origin, which has no direction and would divide by
                    // zero.
                    if (length > 0.0f)
                    {
                        EXPECT_LE(Build(kLightDirectional, p / length).count, kMaxShadowCullPlaneCount);
                    }
                }
    }

    TEST_F(ShadowCasterPlaneTest, OrthographicCameraIgnoresTheEdgeScales)
    {
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(5.0f);
        // SetUp prepared the state from the perspective camera, so it is prepared again after the
        // switch; otherwise Build would still pass the old projection and planes.
        PrepareCameraShadowCullState(*m_Camera, 0, 50.0f, m_State);
        const Vector3f light(-20.0f, 3.0f, 10.0f);
        const ShadowCullPlanes plain = Build(kLightPoint, light, 1.0f, 1.0f);
        const ShadowCullPlanes scaled = Build(kLightPoint, light, 4.0f, 0.25f);
        // Without edge planes the two sets would match whatever the scales did, so the comparison
        // needs more than the six frustum planes.
        ASSERT_GT(plain.count, 6) << "some edge planes";
        ASSERT_EQ(plain.count, scaled.count);
        for (int i = 0; i < plain.count; ++i)
            EXPECT_EQ(plain.planes[i], scaled.planes[i]) << i;
    }

    // Calls the builder directly because Build always passes kNoSkip. With the light along +z only
    // the far plane faces it, so skipping the four sides removes nothing: 1 + 4 edges = 5.
    // Skipping the far plane removes the plane and every edge that hangs on it, leaving 0.
    TEST_F(ShadowCasterPlaneTest, SkippedPlanesAreNeitherCopiedNorEdges)
    {
        const bool skipSides[6] = {true, true, true, true, false, false};
        ShadowCullPlanes planes;
        BuildShadowCasterCullPlanes(false, m_State.shadowFrustumWorking, m_State.clipToWorld, m_State.cameraPosition,
                                    kLightDirectional, Vector3f(0.0f, 0.0f, 1.0f), planes, skipSides, 1.0f,
                                    m_State.shadowFarRatio);
        // The far plane, and its edges with the (skipped, not facing) sides.
        EXPECT_EQ(planes.count, 5);
        const bool skipFar[6] = {false, false, false, false, false, true};
        // The same output is reused while it holds five planes, so a count of 0 also shows that a
        // build starts afresh and does not append.
        BuildShadowCasterCullPlanes(false, m_State.shadowFrustumWorking, m_State.clipToWorld, m_State.cameraPosition,
                                    kLightDirectional, Vector3f(0.0f, 0.0f, 1.0f), planes, skipFar, 1.0f,
                                    m_State.shadowFarRatio);
        EXPECT_EQ(planes.count, 0);
    }

    TEST_F(ShadowCasterPlaneTest, LightEntryCullsWithTheLightsPlanes)
    {
        SceneCullingInput camera = {};
        camera.parameters.cullingPlaneCount = 6;
        camera.renderingPath = 1;
        // Shining down +z, along the view.
        SharedLightData* data = cameratest::NewLightData(kLightDirectional);
        const ActiveLight light = cameratest::DescribeActiveLight(*data);
        ShadowedLightCullResult entry;
        // A stale count, so that the zero expected below proves the entry is reset.
        entry.casterCounts[0] = 7;
        SetupLightShadowCullPlanes(light, 3, m_State, camera, entry);

        EXPECT_EQ(entry.activeLightIndex, 3);
        EXPECT_EQ(entry.cullInput.renderingPath, 1);
        EXPECT_EQ(entry.casterCounts[0], 0);
        EXPECT_FALSE(entry.computeCasterBounds);
        EXPECT_GT(entry.casterBounds.m_Min.x, entry.casterBounds.m_Max.x) << "empty";
        const ShadowCullPlanes expected = Build(kLightDirectional, Vector3f(0.0f, 0.0f, 1.0f));
        // Stops here on a mismatch, since the loop indexes both arrays by the expected count. The
        // camera input came in with a count of 6, which the light's own count has to replace.
        ASSERT_EQ(entry.cullInput.parameters.cullingPlaneCount, expected.count);
        for (int i = 0; i < expected.count; ++i)
            EXPECT_EQ(entry.cullInput.parameters.cullingPlanes[i], expected.planes[i]);
        EXPECT_EQ(entry.cullInput.parameters.cullingMask, m_Camera->GetCullingMask());
        EXPECT_EQ(entry.cullInput.parameters.fieldOfView, 60.0f);
        data->Release();
    }

    // A box is rejected only when it lies wholly behind some plane. For the tenth plane the
    // distance is 5 - x: the box at x = 10 has its centre at -5 and reaches 1 further, to -4, so
    // it is out. A loop that stopped after nine planes would let it through.
    TEST(ShadowCullingPlaneSetTest, AllTenPlanesCull)
    {
        // Nine planes every box passes, and a tenth that rejects boxes beyond x = 5.
        Plane planes[kMaxShadowCullPlaneCount];
        for (int i = 0; i < 9; ++i)
            planes[i] = Plane(Vector3f(0.0f, 1.0f, 0.0f), 1000.0f);
        planes[9] = Plane(Vector3f(-1.0f, 0.0f, 0.0f), 5.0f);
        const CullingPlaneSet set(planes, kMaxShadowCullPlaneCount);
        EXPECT_TRUE(set.Intersects(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f))));
        EXPECT_FALSE(set.Intersects(AABB(Vector3f(10.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f))));
    }
}

}  // namespace shadow_caster_plane_tests
