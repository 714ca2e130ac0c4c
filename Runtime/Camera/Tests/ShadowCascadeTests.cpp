// Shadow cascades: the split layout, each cascade's tile, texel snapping, and the matrices
// against glm's (GL convention).
#include <gtest/gtest.h>

#include <math.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Renderers/QualitySettings.h"

namespace shadow_cascade_tests
{

namespace
{
    // The matrix is column-major, so m[12] to m[14] hold the translation, and the point goes in
    // with w = 1. The result is not divided by w: callers that need map coordinates divide, unless
    // the projection is orthographic and w stays 1.
    Vector4f Apply(const Matrix4x4f& m, const Vector3f& p)
    {
        return Vector4f(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                        m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]);
    }

    // The comparison is exact, since unused matrices are filled in and not computed. Index 14 is
    // the depth row of the translation column; m[15] must be zero too, so such a matrix sends
    // every point to (0, 0, depthTranslation, 0), and its result must not be divided by w.
    bool IsZero(const Matrix4x4f& m, float depthTranslation)
    {
        for (int i = 0; i < 16; ++i)
            if (m[i] != (i == 14 ? depthTranslation : 0.0f))
                return false;
        return true;
    }

    // A camera at the origin looking down +z (field of view 60, near 0.3, far 100, shadows
    // out to 50); a directional light shining straight down (x axis +x, y axis +z) over
    // casters around (0, 0, 20).
    class ShadowCascadeTest : public cameratest::ShadowCameraFixture
    {
    protected:
        // Projection 1 is the stable fit, with a sphere round each cascade. Tests that want the
        // close fit set 0 before they call Fit, which reads the setting afresh.
        void SetUp() override
        {
            ShadowCameraFixture::SetUp();
            m_Quality.shadowProjection = 1;
            m_Quality.shadowNearPlaneOffset = 3.0f;
        }

        // Runs the whole chain: cull state from the camera, split layout, then the fitted
        // matrices. The camera is read again at each call, so a moved camera takes effect. The
        // reference returned is to the one m_Job, so a second call overwrites what an earlier
        // result shows.
        ShadowMapJobHeader& Fit(int cascades, int mapSize = 1024, bool reversed = false)
        {
            m_Quality.shadowCascades = cascades;
            CameraShadowCullState state;
            PrepareCameraShadowCullState(*m_Camera, m_Quality.shadowProjection, 50.0f, state);
            // Must be set before the setup and the fitting, as the depth range of the matrices
            // depends on it.
            m_Job.reversedDepth = reversed;
            SetupShadowCascades(m_Job, state, kLightDirectional, m_Quality, true, mapSize);
            // A right-handed frame: x cross y is (0, -1, 0), the way the light shines.
            // MatricesAgreeWithGlm writes the same axes out by hand, so the two must change
            // together.
            m_Job.lightAxes[0] = Vector3f(1.0f, 0.0f, 0.0f);
            m_Job.lightAxes[1] = Vector3f(0.0f, 0.0f, 1.0f);
            m_Job.lightAxes[2] = Vector3f(0.0f, -1.0f, 0.0f);
            m_Job.casterBounds = MinMaxAABB(Vector3f(-30.0f, -5.0f, -10.0f), Vector3f(30.0f, 5.0f, 50.0f));
            m_Job.fittingBounds = m_Job.casterBounds;
            CalculateDirectionalShadowCascades(m_Job);
            return m_Job;
        }

        QualitySetting m_Quality;
        ShadowMapJobHeader m_Job;
    };

    // [SECTION] Splits
    struct SplitCase
    {
        const char* name;
        int lightType;
        bool orthographic;
        bool tierCascades;
        // What the quality setting asks for; expectedCount is what is left after the light type,
        // the camera and the tier have had their say.
        int cascades;
        int expectedCount;
        // Entry i is where cascade i begins and entry i + 1 where it ends, as a share of the
        // shadowed depth. Entries past the count go on in steps of one per cent.
        float fractions[5];
        int width, height;
    };

    class ShadowCascadeSplitTest : public ShadowCascadeTest, public ::testing::WithParamInterface<SplitCase>
    {
    };

    TEST_P(ShadowCascadeSplitTest, CountsFractionsDistancesAndTheMapLayout)
    {
        const SplitCase& c = GetParam();
        // Has to come before the cull state is prepared, since the state is taken from the camera.
        m_Camera->SetOrthographic(c.orthographic);
        m_Quality.shadowCascades = c.cascades;
        m_Quality.shadowCascade2Split = 0.25f;
        m_Quality.shadowCascade4Split = Vector3f(0.1f, 0.3f, 0.6f);
        // Only the three inner borders are given; the outer 0 and 1 are added by the setup.
        CameraShadowCullState state;
        PrepareCameraShadowCullState(*m_Camera, 1, 50.0f, state);
        ShadowMapJobHeader job;
        job.reversedDepth = false;
        SetupShadowCascades(job, state, c.lightType, m_Quality, c.tierCascades, 1024);
        EXPECT_EQ(job.cascadeCount, c.expectedCount) << c.name;
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(job.splitFractions[i], c.fractions[i], 1e-6f) << c.name << " " << i;
            // Up to the count, distances run linearly from near 0.3 to 50: with two cascades,
            // fraction 0.25 gives 0.3 + 49.7 * 0.25 = 12.725. Past it, each is 1.01 times the
            // distance before, so entry 3 is 50.5. Putting the fraction 1.01 through the linear
            // formula would give 50.497, outside the tolerance.
            const float expected = i <= job.cascadeCount ? 0.3f + 49.7f * c.fractions[i]
                                                         : job.splitDistances[i - 1] * 1.01f;
            EXPECT_NEAR(job.splitDistances[i], expected, 1e-4f) << c.name << " " << i;
        }
        EXPECT_EQ(job.mapWidth, c.width) << c.name;
        EXPECT_EQ(job.mapHeight, c.height) << c.name;
        for (int k = job.cascadeCount; k < kMaxShadowCascades; ++k)
            EXPECT_TRUE(IsZero(job.worldToShadow[k], 0.0f)) << c.name << " " << k;
        // The w of a split sphere is a squared radius. Before any fitting it is minus infinity, so
        // no squared distance can be below it and no point counts as inside.
        for (int k = 0; k < kMaxShadowCascades; ++k)
            EXPECT_EQ(job.splitSpheres[k].w, -INFINITY);
    }

    // Only two cascades change the map's shape: two square tiles side by side need half the
    // height, 1024 by 512. The last three cases ask for four cascades and get one.
    INSTANTIATE_TEST_SUITE_P(
        Lights, ShadowCascadeSplitTest,
        ::testing::Values(
            SplitCase{"four", kLightDirectional, false, true, 4, 4, {0.0f, 0.1f, 0.3f, 0.6f, 1.0f}, 1024, 1024},
            SplitCase{"two", kLightDirectional, false, true, 2, 2, {0.0f, 0.25f, 1.0f, 1.01f, 1.0201f}, 1024, 512},
            SplitCase{"one", kLightDirectional, false, true, 1, 1, {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f}, 1024, 1024},
            SplitCase{"tier without cascades", kLightDirectional, false, false, 4, 1,
                      {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f}, 1024, 1024},
            SplitCase{"orthographic camera", kLightDirectional, true, true, 4, 1,
                      {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f}, 1024, 1024},
            SplitCase{"spot", kLightSpot, false, true, 4, 1, {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f}, 1024, 1024}));

    // [SECTION] Tiles
    TEST_F(ShadowCascadeTest, TwoCascadesSitSideBySideEachAddressingItsHalf)
    {
        const ShadowMapJobHeader& job = Fit(2);
        EXPECT_EQ(job.mapWidth, 2 * job.mapHeight);
        for (int k = 0; k < 2; ++k)
        {
            ASSERT_TRUE(job.cascades[k].valid) << k;
            const Vector4f uv = Apply(job.worldToShadow[k], job.cascades[k].sphereCenter);
            // The sphere's centre sits in its tile's middle, within the snapping.
            EXPECT_NEAR(uv.x / uv.w, 0.25f + 0.5f * (float)k, 1.0f / (float)job.tileWidth) << k;
            EXPECT_NEAR(uv.y / uv.w, 0.5f, 1.0f / (float)job.tileHeight) << k;
            // The light's x axis is the world's, so a step along world x moves only across the
            // map. Stopping at 0.99 of the radius keeps the point off the tile's border, where
            // snapping could push it over.
            const Vector3f edge = job.cascades[k].sphereCenter + Vector3f(job.cascades[k].sphereRadius * 0.99f, 0, 0);
            const Vector4f e = Apply(job.worldToShadow[k], edge);
            EXPECT_GT(e.x / e.w, 0.5f * (float)k) << "inside its half";
            EXPECT_LT(e.x / e.w, 0.5f * (float)(k + 1));
            EXPECT_EQ(job.splitSpheres[k].w, job.cascades[k].sphereRadius * job.cascades[k].sphereRadius);
        }
        EXPECT_LT(job.cascades[0].farDistance, job.cascades[1].farDistance);
        // The camera is at the origin looking down z, so the centre's z is its depth, and depth
        // plus radius is the far end of the sphere.
        const float cz = fabsf(job.cascades[0].sphereCenter.z);
        EXPECT_NEAR(job.cascades[0].farDistance, cz + job.cascades[0].sphereRadius, 1e-3f) << "where its sphere ends";
        EXPECT_EQ(job.cascades[1].farDistance, 50.0f) << "capped at the shadow distance";
        EXPECT_TRUE(IsZero(job.worldToShadow[2], 0.0f));
        EXPECT_TRUE(IsZero(job.worldToShadow[3], 0.0f));
    }

    TEST_F(ShadowCascadeTest, FourCascadesFillTheGridRowByRow)
    {
        const ShadowMapJobHeader& job = Fit(4);
        // Column k % 2, row k / 2: cascade 2 is in the first column of the second row, with its
        // middle at (0.25, 0.75).
        const float centres[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_TRUE(job.cascades[k].valid) << k;
            const Vector4f uv = Apply(job.worldToShadow[k], job.cascades[k].sphereCenter);
            EXPECT_NEAR(uv.x / uv.w, centres[k][0], 1.0f / (float)job.tileWidth) << k;
            EXPECT_NEAR(uv.y / uv.w, centres[k][1], 1.0f / (float)job.tileHeight) << k;
        }
    }

    TEST_F(ShadowCascadeTest, UnusedCascadesOnReversedDepthKeepDepthOne)
    {
        // With two of the four cascades in use, 2 and 3 are the unused ones. Their constant depth
        // is that of the near plane in either convention: 0 on normal depth, 1 on reversed.
        const ShadowMapJobHeader& job = Fit(2, 1024, true);
        EXPECT_TRUE(IsZero(job.worldToShadow[2], 1.0f));
        EXPECT_TRUE(IsZero(job.worldToShadow[3], 1.0f));
        // Light view space looks down -z, so a point on the near plane has z = -orthoNear. The
        // projection is orthographic: w is 1 and z can be read without a divide.
        const Vector4f centre = Apply(job.cascades[0].projection, Vector3f(0.0f, 0.0f, -job.cascades[0].orthoNear));
        EXPECT_NEAR(centre.z, 1.0f, 1e-4f) << "the near plane at depth 1";
    }

    TEST_F(ShadowCascadeTest, CloseFitKeepsTheCasterBoxInView)
    {
        // Set before Fit, which passes it on both to the cull state and to the cascade setup.
        m_Quality.shadowProjection = 0;
        const ShadowMapJobHeader& job = Fit(1);
        ASSERT_TRUE(job.cascades[0].valid);
        // The close fit has no sphere, and this large negative radius marks that.
        EXPECT_EQ(job.cascades[0].sphereRadius, -1e9f);
        // A caster in the view's part of the box lands inside the map.
        const Vector4f uv = Apply(job.worldToShadow[0], Vector3f(0.0f, 0.0f, 20.0f));
        // One cascade fills the whole map and w is 1, so the limits are simply 0 and 1.
        EXPECT_GT(uv.x, 0.0f);
        EXPECT_LT(uv.x, 1.0f);
        EXPECT_GT(uv.y, 0.0f);
        EXPECT_LT(uv.y, 1.0f);

        // Only the caster box changes; splits and light axes stay from Fit, so the fitting alone
        // can run again. A box 500 units to the side shares nothing with the view, and even
        // cascade 0, which is in use, then gets the zero matrix.
        m_Job.casterBounds = MinMaxAABB(Vector3f(500.0f, 0.0f, 0.0f), Vector3f(510.0f, 1.0f, 1.0f));
        CalculateDirectionalShadowCascades(m_Job);
        EXPECT_FALSE(m_Job.cascades[0].valid) << "the view misses the casters";
        EXPECT_TRUE(IsZero(m_Job.worldToShadow[0], 0.0f));
    }

    // [SECTION] Snapping
    TEST_F(ShadowCascadeTest, StableFitMovesTheMapByWholeTexels)
    {
        // This refers to m_Job, which Fit rewrites inside the loop. The values to compare with are
        // therefore copied out first.
        const ShadowMapJobHeader& first = Fit(1);
        const float texel = first.cascades[0].texelSizeX;
        ASSERT_GT(texel, 0.0f);
        // The translation column is where the world origin lands in the map, so its change is the
        // shift of the whole map.
        const float baseX = first.worldToShadow[0].Get(0, 3);
        const float baseY = first.worldToShadow[0].Get(1, 3);
        const float uvPerTexel = 1.0f / (float)first.tileWidth;
        // The sphere spans the view at depth 50, over 57 units, so a texel of 1024 is more than
        // 0.05 wide. The step 0.013 is under one texel, where the map must stay or jump by a whole
        // one; 1.9 crosses many.
        for (float step : {0.013f, 0.1f, 0.37f, 1.9f})
        {
            // The z part moves the map along its other axis, as the light's y axis is world z;
            // both directions are tested at once.
            m_Camera->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(step, 0.0f, step * 0.5f));
            const ShadowMapJobHeader& moved = Fit(1);
            EXPECT_NEAR(moved.cascades[0].texelSizeX, texel, texel * 1e-4f) << "a sphere keeps its size";
            const float dx = (moved.worldToShadow[0].Get(0, 3) - baseX) / uvPerTexel;
            const float dy = (moved.worldToShadow[0].Get(1, 3) - baseY) / uvPerTexel;
            EXPECT_NEAR(dx, roundf(dx), 2e-2f) << step;
            EXPECT_NEAR(dy, roundf(dy), 2e-2f) << step;
        }
    }

    // [SECTION] Against glm
    TEST_F(ShadowCascadeTest, MatricesAgreeWithGlm)
    {
        const ShadowMapJobHeader& job = Fit(4);
        for (int k = 0; k < 4; ++k)
        {
            const ShadowCascadeInfo& c = job.cascades[k];
            ASSERT_TRUE(c.valid);
            // The origin is taken from the cascade, since fitting and snapping choose it. The test
            // thus checks how the matrices are put together, not where the cascade is placed.
            const glm::vec3 origin(c.lightToWorld[12], c.lightToWorld[13], c.lightToWorld[14]);
            const glm::vec3 x(1, 0, 0), y(0, 0, 1), z(0, -1, 0);
            glm::mat4 frame(glm::vec4(x, 0), glm::vec4(y, 0), glm::vec4(z, 0), glm::vec4(origin, 1));
            // glm::ortho expects a view that looks down -z, while the light's z axis points the
            // way it shines. The flip turns a point 5 units along the light into z = -5, as glm
            // wants it.
            const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(frame);
            // Texel size times tile size is the full width of the view, and half of that is the
            // extent to each side.
            const float w = c.texelSizeX * (float)job.tileWidth * 0.5f, h = c.texelSizeY * (float)job.tileHeight * 0.5f;
            const glm::mat4 projection = glm::ortho(-w, w, -h, h, c.orthoNear, c.orthoFar);
            // Scales first and moves after, so clip -1 becomes 0 and clip 1 becomes 1, in depth as
            // well.
            const glm::mat4 bias = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)), glm::vec3(0.5f));
            // Halves the map coordinates and moves them to the tile. For k = 3, u = 0.25 becomes
            // 0.25 * 0.5 + 0.5 = 0.625. Depth is left as it is.
            const glm::mat4 tile =
                glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3((float)(k % 2) * 0.5f, (float)(k / 2) * 0.5f, 0)),
                           glm::vec3(0.5f, 0.5f, 1.0f));
            // Applied from right to left: view, projection, bias, tile. Another order would put
            // the tile offset through the bias or the projection.
            const glm::mat4 expected = tile * bias * projection * view;
            const float* e = glm::value_ptr(expected);
            // Both sides are column-major, so equal indices mean equal elements. The tolerance
            // grows with the value, as translations can be large.
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(job.worldToShadow[k][i], e[i], 1e-4f * (1.0f + fabsf(e[i]))) << k << " " << i;
        }
    }

    // [SECTION] Casters per cascade
    TEST_F(ShadowCascadeTest, CastersAreDrawnIntoTheCascadesTheyCanShadow)
    {
        const AABB boxes[] = {AABB(Vector3f(0.0f, 0.0f, 5.0f), Vector3f(0.5f, 0.5f, 0.5f)),
                              AABB(Vector3f(0.0f, 0.0f, 45.0f), Vector3f(0.5f, 0.5f, 0.5f)),
                              AABB(Vector3f(0.0f, 0.0f, 12.7f), Vector3f(2.0f, 2.0f, 2.0f)),
                              AABB(Vector3f(500.0f, 0.0f, 20.0f), Vector3f(0.5f, 0.5f, 0.5f))};
        // Bit k stands for cascade k. The border is at depth 12.725: the box at 12.7 reaches from
        // 10.7 to 14.7, so it gets both bits, 3. The box 500 units to the side gets none.
        const uint32_t expected[] = {1u, 2u, 3u, 0u};
        // Ranges keep pointers into boxes, which must outlive them. The list is cleared first
        // because both halves of the test fill the same m_Job. Each range starts with mask 1, so
        // the culling has to write the 2, 3 and 0 itself.
        auto fill = [&](ShadowMapJobHeader& job) {
            job.casterRanges.clear();
            for (int i = 0; i < 4; ++i)
                job.casterRanges.push_back(ShadowCasterRange{&boxes[i], i, 1u, 0, 1});
        };
        m_Quality.shadowCascade2Split = 0.25f;
        ShadowMapJobHeader& job = Fit(2);
        fill(job);
        CullShadowCasterRangesPerCascade(job);
        EXPECT_GT(job.cascadeCullPlanes[0].count, 0);
        EXPECT_GT(job.cascadeCullPlanes[1].count, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(job.casterRanges[(size_t)i].cascadeMask, expected[i]) << i;

        // One close-fit cascade: nothing to choose, the masks stay.
        m_Quality.shadowProjection = 0;
        ShadowMapJobHeader& single = Fit(1);
        fill(single);
        CullShadowCasterRangesPerCascade(single);
        // No planes are made, so nothing is tested: even the box at x = 500, which got 0 above,
        // keeps its 1.
        EXPECT_EQ(single.cascadeCullPlanes[0].count, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(single.casterRanges[(size_t)i].cascadeMask, 1u) << i;
    }

    // [SECTION] Caster sort keys
    struct SortKeyCase
    {
        const char* name;
        float depth;
        int subMesh;
        bool staticBatched;
        int firstStaticSubMesh;
        uint16_t batchingKey;
        uint32_t shaderSortID;
        bool twoSided;
        uint64_t expected;
    };

    class ShadowCasterSortKeyTest : public ::testing::TestWithParam<SortKeyCase>
    {
    };

    TEST_P(ShadowCasterSortKeyTest, FieldsSitInTheirBits)
    {
        const SortKeyCase& c = GetParam();
        // From the top: two-sided in bit 63, shader id in bits 40 to 62, batching key in 24 to 39,
        // sub-mesh from bit 16, depth in the lowest 14. Sorting by the number therefore groups by
        // shader and batch before depth counts at all.
        EXPECT_EQ(MakeShadowCasterSortKey(c.depth, c.subMesh, c.staticBatched, c.firstStaticSubMesh, c.batchingKey,
                                          c.shaderSortID, c.twoSided),
                  c.expected)
            << c.name;
    }

    // Depth is clamped to 0..1, scaled by 16383 and cut down: 0.5 gives 8191.5, stored as 8191.
    // For a statically batched caster the first static sub-mesh takes the low 24 bits in place of
    // sub-mesh and depth, so neither 5 nor 0.7 shows in the last key.
    INSTANTIATE_TEST_SUITE_P(
        Casters, ShadowCasterSortKeyTest,
        ::testing::Values(SortKeyCase{"depth 1", 1.0f, 0, false, 0, 0, 0, false, 16383u},
                          SortKeyCase{"depth clamped", 2.5f, 0, false, 0, 0, 0, false, 16383u},
                          SortKeyCase{"behind the near plane", -0.5f, 0, false, 0, 0, 0, false, 0u},
                          SortKeyCase{"half way, sub-mesh 3", 0.5f, 3, false, 0, 0, 0, false, (3ull << 16) | 8191u},
                          SortKeyCase{"batching key", 0.0f, 0, false, 0, 0xBEEF, 0, false, 0xBEEFull << 24},
                          SortKeyCase{"shader id, low 23 bits", 0.0f, 0, false, 0, 0, 0xFF800001u, false, 1ull << 40},
                          SortKeyCase{"two-sided", 0.0f, 0, false, 0, 0, 0, true, 1ull << 63},
                          SortKeyCase{"statically batched", 0.7f, 5, true, 0x123456, 7, 2, false,
                                      (2ull << 40) | (7ull << 24) | 0x123456u}));
}

}  // namespace shadow_cascade_tests
