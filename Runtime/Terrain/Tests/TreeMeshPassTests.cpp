// The mesh trees' cross-fade distances, the imposter view factors and the per-instance
// properties of the tree renderer's mesh pass.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Terrain/Trees/TreeRenderer.h"

namespace tree_mesh_pass_tests
{
const float kDeg = 3.14159265f / 180.0f;

TEST(TreeMeshPass, FadeDistancesAndTheCrossFade)
{
    const TreeFadeDistances d = ComputeTreeFadeDistances(100, 50, 10);
    EXPECT_EQ(d.start, 50.0f);
    EXPECT_EQ(d.fade, 10.0f);
    EXPECT_EQ(d.fadeEnd, 60.0f);
    EXPECT_EQ(ComputeTreeCrossFade(d, 40.0f * 40.0f), 1.0f);
    EXPECT_FLOAT_EQ(ComputeTreeCrossFade(d, 55.0f * 55.0f), 0.5f);
    EXPECT_EQ(ComputeTreeCrossFade(d, 60.0f * 60.0f), 0.0f);

    const struct { float t, b, f, start, fade; } cases[] = {
        {100, 120, 10, 100, 0},  // billboards beyond the trees: no cross-fade
        {100, 50, -1, 50, 0},    // a negative length is none
        {100, 50, 80, 50, 50},   // cut to the tree distance
    };
    for (const auto& c : cases)
    {
        const TreeFadeDistances e = ComputeTreeFadeDistances(c.t, c.b, c.f);
        EXPECT_EQ(e.start, c.start) << c.t << " " << c.b << " " << c.f;
        EXPECT_EQ(e.fade, c.fade) << c.t << " " << c.b << " " << c.f;
        EXPECT_EQ(ComputeTreeCrossFade(e, 1e6f), c.fade == 0 ? 1.0f : 0.0f) << "no fade: always whole";
    }
}

TEST(TreeMeshPass, ImposterViewFactorsByPitch)
{
    float first = 0, up = 0;
    GetImposterViewAngleFactors(60.0f * kDeg, first, up);
    EXPECT_NEAR(first, 0.5f, 1e-6f);
    EXPECT_NEAR(up, 0.352f, 1e-6f);
    GetImposterViewAngleFactors(20.0f * kDeg, first, up);
    EXPECT_EQ(up, 0.1f);
    // 300 degrees is -60 below the horizon: the same blend.
    GetImposterViewAngleFactors(300.0f * kDeg, first, up);
    EXPECT_NEAR(up, 0.352f, 1e-5f);
}

// Wind along +x without gusts (w 0): the tree's up axis leans downwind by fade x bend x 7
// degrees per unit of wind; no wind leaves it upright. The colour, scale, squash plane and
// amount follow the instance.
TEST(TreeMeshPass, AMeshTreesSixProperties)
{
    TreeDatabase::PreparedPrototype prototype;
    prototype.kind = TreeDatabase::kPrototypeMesh;
    prototype.scale = Vector3f(2, 3, 2);
    prototype.billboardWidth = 1.9f;
    prototype.bendFactor = 1.0f;
    TreeInstance instance;
    instance.widthScale = 0.5f;
    instance.heightScale = 2.0f;
    instance.color = ColorRGBA32(200, 100, 255, 255);
    instance.lightmapColor = ColorRGBA32(128, 255, 0, 255);
    const Vector3f forward(0, 0, 1);
    const Vector4f wind(2, 0, 0, 0);

    const MeshTreeProperties half = ComputeMeshTreeProperties(prototype, instance, Vector3f(3, 0, 4), 0.5f, wind, 1.0f, 0.2f, forward);
    // Column 1 (the up axis): (sin a, cos a, 0) with a = 0.5 x 1 x 7 x 2 degrees.
    const float a = 7.0f * kDeg;
    EXPECT_NEAR(half.bendTree.Get(0, 1), sinf(a), 1e-5f);
    EXPECT_NEAR(half.bendTree.Get(1, 1), cosf(a), 1e-5f);
    EXPECT_NEAR(half.bendTree.Get(2, 1), 0.0f, 1e-6f);
    EXPECT_EQ(half.bendTree.Get(0, 3), 0.0f) << "no translation";
    EXPECT_FLOAT_EQ(half.color.r, 100.0f / 255.0f);  // (200 x 129) >> 8
    EXPECT_FLOAT_EQ(half.color.g, 100.0f / 255.0f);
    EXPECT_EQ(half.color.b, 0.0f);
    EXPECT_EQ(half.scale.x, 1.0f);
    EXPECT_EQ(half.scale.y, 6.0f);
    EXPECT_EQ(half.scale.w, 1.0f);
    EXPECT_EQ(half.squashPlaneNormal.z, 1.0f);
    EXPECT_FLOAT_EQ(half.squashPlaneNormal.w, 1.9f * 0.5f * 0.5f * 0.2f);
    EXPECT_FLOAT_EQ(half.squashAmount, 0.5f + 0.5f * 0.04f);
    EXPECT_EQ(half.wind.x, 2.0f);

    const MeshTreeProperties calm =
        ComputeMeshTreeProperties(prototype, instance, Vector3f(3, 0, 4), 1.0f, Vector4f(0, 0, 0, 0), 1.0f, 0.2f, forward);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(calm.bendTree.Get(r, c), r == c ? 1.0f : 0.0f, 1e-6f) << r << "," << c;
    EXPECT_EQ(calm.squashAmount, 1.0f);

    // Gusts (w) add the wobble: the tree no longer leans exactly in the wind's plane.
    const MeshTreeProperties gusty =
        ComputeMeshTreeProperties(prototype, instance, Vector3f(3, 0, 4), 1.0f, Vector4f(2, 0, 0, 40), 1.0f, 0.2f, forward);
    EXPECT_GT(fabsf(gusty.bendTree.Get(2, 1)) + fabsf(gusty.bendTree.Get(1, 0) - half.bendTree.Get(1, 0)), 1e-4f);
}
}  // namespace tree_mesh_pass_tests
