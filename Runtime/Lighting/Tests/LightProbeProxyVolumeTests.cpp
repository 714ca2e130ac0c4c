// Light probe proxy volumes: clamps, the automatic resolution, the box without renderers and
// the box fitted to its renderers, grid positions and the world-to-volume matrix, the texel
// layout and batches, the texel values in both component orders, the manager's list and the
// refresh modes.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Lighting/LightProbeProxyVolume.h"
#include "Runtime/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/Tests/LightCullingTestSupport.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"

namespace light_probe_proxy_volume_tests
{

using lightingtest::LightingFixture;

namespace
{
    // Volumes are made on game objects whose instance ids go into m_GameObjects, so a test adds an
    // object of its own to that list too, as the fitted-box test does with its children.
    class ProxyVolumeTest : public LightingFixture
    {
    protected:
        LightProbeProxyVolume* MakeVolume(const Vector3f& position = Vector3f(0, 0, 0))
        {
            // The object starts with a Transform alone and is moved before the volume is added, so
            // the component never exists at another position. A new volume has an infinite custom
            // box size until a size is set or a box is fitted.
            GameObject* go = CreateGameObjectWithComponents("Volume", "Transform", nullptr);
            m_GameObjects.push_back(go->GetInstanceID());
            go->QueryComponent<Transform>()->SetPosition(position);
            return static_cast<LightProbeProxyVolume*>(AddComponentUnchecked(*go, ::TypeOf<LightProbeProxyVolume>()));
        }

        // A custom box of that size around the origin, cell-corner probes.
        LightProbeProxyVolume* MakeCustomVolume(const Vector3f& size, uint32_t x, uint32_t y, uint32_t z)
        {
            LightProbeProxyVolume* volume = MakeVolume();
            volume->SetBoundingBoxMode(LightProbeProxyVolume::kBoundingBoxCustom);
            volume->SetBoundingBoxSize(size);
            volume->SetResolutionMode(LightProbeProxyVolume::kResolutionCustom);
            volume->SetResolution(x, y, z);
            // The manager normally drives these two. They are called here by hand so that bounds
            // and grid resolution match the settings above before a test builds batches, and a
            // test that changes the box afterwards has to call UpdateBoundingBox again.
            volume->UpdateBoundingBox();
            volume->UpdateResolution();
            return volume;
        }
    };
}

// [SECTION] Settings and resolution
TEST(ProxyVolumeResolution, TheAutomaticResolutionIsTheNearestPowerOfTwo)
{
    struct Case
    {
        float size;
        float density;
        uint32_t expected;
    };
    // The size times the density, rounded to a whole number, is k, and the nearest power of two
    // wins with ties going up: 10 * 0.25 = 2.5 rounds to 3, which lies midway between 2 and 4 and
    // gives 4. The result never exceeds 32, so k = 48 goes to 64 and is then cut to 32. In the
    // last row the density counts as 1, so k = 40, which is nearer to 32 than to 64.
    const Case cases[] = {
        {10.0f, 0.25f, 4},   // k = 3, a tie between 2 and 4
        {6.0f, 0.25f, 2},    // k = 2
        {1.0f, 0.25f, 1},    // k = 0
        {20.0f, 0.25f, 4},   // k = 5
        {24.0f, 0.25f, 8},   // k = 6, a tie between 4 and 8
        {192.0f, 0.25f, 32}, // k = 48 gives 64
        {40.0f, 5.0f, 32},   // the density clamps to 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightProbeProxyVolume::GetAutomaticResolution(c.size, c.density), c.expected) << c.size;
}

TEST_F(ProxyVolumeTest, CheckConsistencyClampsResolutionsAndDensity)
{
    LightProbeProxyVolume* volume = MakeVolume();
    // One value below the range, one above it and one inside it: each axis is clamped on its own
    // to 1 to 32, so 7 must come through unchanged.
    volume->SetResolution(0, 40, 7);
    volume->SetResolutionProbesPerUnit(5.0f);
    volume->CheckConsistency();
    uint32_t n[3];
    volume->GetResolution(n);
    EXPECT_EQ(n[0], 1u);
    EXPECT_EQ(n[1], 32u);
    EXPECT_EQ(n[2], 7u);
    EXPECT_EQ(volume->GetResolutionProbesPerUnit(), 1.0f);
}

TEST_F(ProxyVolumeTest, AnInfiniteCustomBoxWithoutRenderersBecomesTheUnitBox)
{
    LightProbeProxyVolume* volume = MakeVolume(Vector3f(3, 4, 5));
    volume->SetBoundingBoxMode(LightProbeProxyVolume::kBoundingBoxCustom);
    // An infinite size is the request to fit the box to renderers, and it is what a new volume
    // holds.
    EXPECT_EQ(volume->GetBoundingBoxSize().x, INFINITY);
    volume->CheckConsistency();
    EXPECT_EQ(volume->GetBoundingBoxSize(), Vector3f(1, 1, 1));
    // The origin is relative to the volume's transform: it stays at zero although the object
    // stands at (3, 4, 5).
    EXPECT_EQ(volume->GetBoundingBoxOrigin(), Vector3f(0, 0, 0));
}

TEST_F(ProxyVolumeTest, AnInfiniteCustomBoxFitsTheProxyRenderersBelowIt)
{
    // The volume at (2, 0, 0); child 0 without a renderer, child 1 at (0, 1, 0) with a
    // proxy-volume renderer, and a probe-blended renderer on the volume's own object.
    LightProbeProxyVolume* volume = MakeVolume(Vector3f(2, 0, 0));
    Transform& root = *volume->GetGameObject().QueryComponent<Transform>();
    auto* ignored = static_cast<renderertest::TestRenderer*>(
        AddComponentUnchecked(volume->GetGameObject(), ::TypeOf<renderertest::TestRenderer>()));
    ignored->localBounds = AABB(Vector3f(0, 0, 0), Vector3f(9, 9, 9));
    // Usage 1 is the probe-blended kind, which the fit must leave out. Its half extents of 9 would
    // widen the box to 18 on every axis, so counting it by mistake shows at once in the size
    // below.
    ignored->SetLightProbeUsage(1);
    renderertest::TestRenderer* fitted = nullptr;
    for (int c = 0; c < 2; ++c)
    {
        GameObject* child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
        m_GameObjects.push_back(child->GetInstanceID());
        // The parent is set without keeping the world position, and the local position follows, so
        // child 1 ends at (2, 1, 0) in the world.
        child->QueryComponent<Transform>()->SetParent(&root, false);
        child->QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, (float)c, 0));
        if (c == 1)
        {
            fitted = static_cast<renderertest::TestRenderer*>(
                AddComponentUnchecked(*child, ::TypeOf<renderertest::TestRenderer>()));
            // The second vector holds half extents, so (0.5, 1, 1.5) is a box of size (1, 2, 3).
            fitted->localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 1.0f, 1.5f));
            fitted->SetLightProbeUsage(2);
        }
    }
    // Runs after the last transform and bounds change and before the fit, so that the box is
    // fitted to renderers that have been through their update.
    GetRendererUpdater().UpdateAll(GetRendererScene());
    volume->SetBoundingBoxMode(LightProbeProxyVolume::kBoundingBoxCustom);
    ASSERT_EQ(volume->GetBoundingBoxSize().x, INFINITY);
    // The fit replaces the infinite size with the box it found, in the volume's local space: the
    // centre (0, 1, 0) is child 1's offset, and the world bounds add the volume's own (2, 0, 0) to
    // reach (2, 1, 0).
    volume->UpdateBoundingBox();
    EXPECT_EQ(volume->GetBoundingBoxSize(), Vector3f(1, 2, 3)) << "the second child's renderer alone";
    EXPECT_EQ(volume->GetBoundingBoxOrigin(), Vector3f(0, 1, 0));
    EXPECT_EQ(volume->GetWorldBounds().GetCenter(), Vector3f(2, 1, 0));
}

TEST_F(ProxyVolumeTest, AResolutionClampedAt32DoesNotMarkTheVolumeAgain)
{
    // The box asks for more probes than an axis may have. If the update compared the unclamped
    // count with the stored 32, it would see a change each time and the texture would be refilled
    // without need.
    LightProbeProxyVolume* volume = MakeVolume();
    volume->SetBoundingBoxMode(LightProbeProxyVolume::kBoundingBoxCustom);
    volume->SetBoundingBoxSize(Vector3f(400, 400, 400));
    volume->UpdateBoundingBox();
    volume->UpdateResolution();
    EXPECT_EQ(volume->GetActualResolution()[0], 32u);
    // Clears the mark left by the first pass, so a mark after the second pass can only come from
    // that pass.
    volume->SetDirty(false);
    volume->UpdateBoundingBox();
    volume->UpdateResolution();
    EXPECT_FALSE(volume->IsDirty());
    // A new size is a change.
    volume->SetBoundingBoxSize(Vector3f(8, 8, 8));
    // The changed box marks the volume by itself; the resolution is not updated before the check.
    volume->UpdateBoundingBox();
    EXPECT_TRUE(volume->IsDirty());
}

// [SECTION] Grid
TEST_F(ProxyVolumeTest, CellCornerProbesLieOnTheBoxFaces)
{
    // Four probes over a length of 6 leave three gaps of 2, so they stand at -3, -1, 1 and 3 with
    // the outer two on the faces. An axis with a single probe has no gap to spread over and takes
    // the middle of the box.
    LightProbeProxyVolume* volume = MakeCustomVolume(Vector3f(6, 2, 2), 4, 1, 1);
    LightingContext context = {};
    dynamic_array<ProxyVolumeFillBatch> batches(kMemTempAlloc);
    // Sample positions are ready once the batches are built, so this test needs no probe data, no
    // texel memory (null) and no run of the fill job.
    BuildProxyVolumeBatches(*volume, context, -1, nullptr, true, batches);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_EQ(batches[0].sampleCount, 4);
    const float expected[4] = {-3.0f, -1.0f, 1.0f, 3.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(batches[0].samples[i].position.x, expected[i], 1e-5f) << i;
        EXPECT_NEAR(batches[0].samples[i].position.y, 0.0f, 1e-6f) << "one probe lies at the centre";
    }
}

TEST_F(ProxyVolumeTest, TheWorldToVolumeMatrixInvertsProbeToWorld)
{
    LightProbeProxyVolume* volume = MakeCustomVolume(Vector3f(4, 2, 6), 3, 2, 4);
    Transform& transform = *volume->GetGameObject().QueryComponent<Transform>();
    transform.SetPosition(Vector3f(1, -2, 3));
    // A unit quaternion (0.36 + 0.64 = 1) around y. Together with the uneven scale and the shifted
    // box it makes an inverse that skips a part, or applies the parts in the wrong order, miss the
    // points below.
    transform.SetRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    transform.SetLocalScale(Vector3f(2, 3, 0.5f));
    volume->SetBoundingBoxOrigin(Vector3f(0.5f, 1.0f, -2.0f));
    // The origin was changed after the helper had updated the box, so the bounds must be derived
    // again before either matrix is read.
    volume->UpdateBoundingBox();
    Matrix4x4f probeToWorld;
    ASSERT_TRUE(volume->GetProbeToWorldMatrix(probeToWorld));
    const Matrix4x4f worldToVolume = volume->GetWorldToVolumeMatrix();
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(1, 2, 3), Vector3f(-2, 0.5f, 1)})
    {
        // Probe space to world first, then back: the product of the two matrices must be the
        // identity up to float error.
        const Vector3f back = MultiplyPointAffine(worldToVolume, MultiplyPointAffine(probeToWorld, p));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], p[i], 1e-4f);
    }
}

// [SECTION] Texels and batches
TEST(ProxyVolumeTexels, EachProbeHasFourBlocksAlongX)
{
    // A row holds four blocks of n[0] texels, here 16, and a slice holds n[1] rows, here 64
    // texels. The index is z * 64 + y * 16 + block * 4 + x, so probe (1, 0, 0) has its blocks at
    // 1, 5, 9 and 13.
    const uint32_t n[3] = {4, 4, 4};
    struct Case
    {
        uint32_t x, y, z;
        int texels[4];
    };
    const Case cases[] = {
        {1, 0, 0, {1, 5, 9, 13}},
        {0, 1, 0, {16, 20, 24, 28}},
        {0, 0, 1, {64, 68, 72, 76}},
    };
    for (const Case& c : cases)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(GetProxyVolumeTexelIndex(n, c.x, c.y, c.z, b), c.texels[b]) << c.x << c.y << c.z << " " << b;
}

TEST_F(ProxyVolumeTest, TheGridIsCutIntoBatchesOf64)
{
    struct Case
    {
        uint32_t x, y, z;
        size_t batches;
        int lastCount;
    };
    // 2 * 2 * 2 = 8 probes fit in one batch, 32 * 32 * 32 = 32768 fill 512 batches exactly with no
    // empty one at the end, and 5 * 13 = 65 leave a second batch with a single probe.
    const Case cases[] = {{2, 2, 2, 1, 8}, {32, 32, 32, 512, 64}, {5, 13, 1, 2, 1}};
    for (const Case& c : cases)
    {
        LightProbeProxyVolume* volume = MakeCustomVolume(Vector3f(2, 2, 2), c.x, c.y, c.z);
        LightingContext context = {};
        dynamic_array<ProxyVolumeFillBatch> batches(kMemTempAlloc);
        BuildProxyVolumeBatches(*volume, context, 7, nullptr, true, batches);
        ASSERT_EQ(batches.size(), c.batches);
        EXPECT_EQ(batches[0].sampleCount, c.batches > 1 ? 64 : c.lastCount);
        EXPECT_EQ(batches.back().sampleCount, c.lastCount);
        // The start cell given to the build is handed on to the batches, where the search begins
        // its walk.
        EXPECT_EQ(batches.back().startTetrahedron, 7);
    }
}

TEST_F(ProxyVolumeTest, TexelsHoldTheProbesHarmonicsInTheDevicesOrder)
{
    // One tetrahedron whose four probes all carry the same harmonics.
    LightProbes* probes = static_cast<LightProbes*>(
        Object::CreateInstanceOfType(::TypeOf<LightProbes>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    m_Loose.push_back(probes->GetInstanceID());
    LightProbeData& data = probes->GetData();
    // A corner at (-10, -10, -10) with three edges of 40 along the axes. The only probe of the
    // volume, at the origin, gets the weights 10 / 40 = 0.25 for each vertex, so it lies well
    // inside.
    const Vector3f corners[4] = {Vector3f(-10, -10, -10), Vector3f(30, -10, -10), Vector3f(-10, 30, -10),
                                 Vector3f(-10, -10, 30)};
    // Only red coefficients are set, each linear one with a value of its own, so that a swapped
    // component shows in the texel.
    SphericalHarmonicsL2 sh = {};
    sh.sh[0] = 1.0f;
    sh.sh[1] = 3.0f;
    sh.sh[2] = 4.0f;
    sh.sh[3] = 2.0f;
    sh.sh[6] = 0.5f;
    for (const Vector3f& p : corners)
    {
        data.m_Positions.push_back(p);
        probes->GetBakedCoefficients().push_back(sh);
    }
    Tetrahedron cell = {};
    for (int k = 0; k < 4; ++k)
    {
        // Vertex 0 goes last because the matrix is the inverse of the edges measured from the
        // fourth vertex.
        cell.indices[k] = k == 3 ? 0 : k + 1;
        cell.neighbors[k] = 0;
    }
    // vertices 1, 2, 3 against vertex 0 (P3): axis-aligned edges of length 40.
    cell.matrix.Get(0, 0) = cell.matrix.Get(1, 1) = cell.matrix.Get(2, 2) = 1.0f / 40.0f;
    data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);

    LightingModule module;
    // The module is a local object, so the global pointer must be put back before the test
    // returns. The checks in between are all EXPECT, which carry on after a failure; an ASSERT
    // there would return early and leave the pointer at a destroyed module.
    ILighting* previous = GetILighting();
    SetILighting(&module);
    LightingContext context = {};
    // The context only points at the asset's arrays, so they must not grow or move until the
    // batches have been filled.
    context.probes = &data;
    context.probeCoefficients = probes->GetBakedCoefficients().data();
    context.probeCoefficientCount = 4;

    LightProbeProxyVolume* volume = MakeCustomVolume(Vector3f(2, 2, 2), 1, 1, 1);
    std::vector<Vector4f> texels(4, Vector4f(0, 0, 0, 0));
    for (bool floatTextures : {true, false})
    {
        dynamic_array<ProxyVolumeFillBatch> batches(kMemTempAlloc);
        BuildProxyVolumeBatches(*volume, context, -1, texels.data(), floatTextures, batches);
        // The job function is called directly for batch 0 and runs on this thread. Both rounds
        // write into the same four texels: red, green, blue and occlusion.
        FillProxyVolumeTexelsJob(batches.data(), 0);
        // The linear part is sh[3], sh[1], sh[2], and the constant 0.5 matches sh[0] - sh[6] = 1.0
        // - 0.5. Float textures keep the constant in w, while the other order puts it first and
        // moves the rest up by one.
        const Vector4f expected = floatTextures ? Vector4f(2.0f, 3.0f, 4.0f, 0.5f) : Vector4f(0.5f, 2.0f, 3.0f, 4.0f);
        EXPECT_NEAR(texels[0].x, expected.x, 1e-5f) << floatTextures;
        EXPECT_NEAR(texels[0].y, expected.y, 1e-5f) << floatTextures;
        EXPECT_NEAR(texels[0].z, expected.z, 1e-5f) << floatTextures;
        EXPECT_NEAR(texels[0].w, expected.w, 1e-5f) << floatTextures;
        EXPECT_EQ(texels[1].x, 0.0f) << "green is empty";
        EXPECT_EQ(texels[3].x, 1.0f) << "no occlusion data";
    }
    SetILighting(previous);
}

// [SECTION] Manager
TEST_F(ProxyVolumeTest, RemovingAVolumeMovesTheLastIntoItsPlace)
{
    LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    ASSERT_NE(manager, nullptr);
    // Places are counted from here, so the test does not depend on the manager's list being empty.
    const int before = manager->GetVolumeCount();
    LightProbeProxyVolume* a = MakeVolume();
    LightProbeProxyVolume* b = MakeVolume();
    LightProbeProxyVolume* c = MakeVolume();
    ASSERT_EQ(manager->GetVolumeCount(), before + 3);
    a->SetEnabled(false);
    // The last volume fills the gap and b keeps its place, so removal does not preserve the order
    // of the list. Code that holds an index across a removal may find another volume there.
    EXPECT_EQ(manager->GetVolume(before), c);
    EXPECT_EQ(manager->GetVolume(before + 1), b);
    EXPECT_EQ(a->GetManagerIndex(), -1);
    manager->Update();
    EXPECT_EQ(c->GetManagerIndex(), before);
    EXPECT_EQ(b->GetManagerIndex(), before + 1);
    // Update leaves one render record for each listed volume.
    EXPECT_EQ(manager->GetRenderData().size(), (size_t)(before + 2));
}

TEST_F(ProxyVolumeTest, RefreshModesDecideWhenTheTextureIsFilled)
{
    LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManager();
    ASSERT_NE(manager, nullptr);
    lightingtest::ScopedJobWorkers jobs(2);
    // A switch on the shared manager, turned off again at the end of the test for those that
    // follow.
    manager->SetSupported(true);
    struct Case
    {
        int mode;
        int slotAfterTwo;   // each refill flips the slot
    };
    // The first update fills a new volume in each of the modes and flips slot 0 to 1. The second
    // one refills only the every-frame volume, which flips back to 0; the others are no longer
    // dirty and stay at 1.
    for (const Case& c : {Case{LightProbeProxyVolume::kRefreshAutomatic, 1}, Case{LightProbeProxyVolume::kRefreshEveryFrame, 0},
                          Case{LightProbeProxyVolume::kRefreshViaScripting, 1}})
    {
        LightProbeProxyVolume* volume = MakeCustomVolume(Vector3f(2, 2, 2), 2, 2, 2);
        volume->SetRefreshMode(c.mode);
        manager->UpdateVolume(*volume, 0);
        EXPECT_FALSE(volume->IsDirty()) << c.mode;
        EXPECT_NE(volume->GetTexture(0), nullptr) << c.mode;
        manager->UpdateVolume(*volume, 0);
        EXPECT_EQ(volume->GetCurrentTextureSlot(), c.slotAfterTwo) << c.mode;
        // Loading light probes marks only automatic volumes.
        GetEngineCallbacks().lightProbesUpdated.Invoke();
        EXPECT_EQ(volume->IsDirty(), c.mode == LightProbeProxyVolume::kRefreshAutomatic) << c.mode;
        // Takes this case's volume out of play before the next one begins.
        volume->GetGameObject().SetActive(false);
    }
    manager->SetSupported(false);
}

TEST_F(ProxyVolumeTest, AVolumeWithoutATextureHandsOutTheDefaultRecord)
{
    LightProbeProxyVolume* volume = MakeCustomVolume(Vector3f(2, 2, 2), 2, 2, 2);
    LightProbeProxyVolumeRenderData record;
    volume->GetRenderData(record);
    // Without a texture the record still gets usable values, here a texel width of 1 and local
    // space.
    EXPECT_EQ(record.texelWidth, 1.0f);
    EXPECT_TRUE(record.localSpace);
    volume->EnsureTextures();
    volume->FlipCurrentTexture();
    volume->GetRenderData(record);
    // Two probes along x times four blocks make the texture 8 texels wide.
    EXPECT_EQ(record.texelWidth, 1.0f / 8.0f);
    // Corner probes of a box of size 2 are 2 apart, and each owns a whole cell around itself. Two
    // cells span 4, so the half extent the record holds is 2 and not the box's own 1.
    EXPECT_NEAR(record.extent.x, 2.0f, 1e-6f) << "cell corners: 1 x 2 / 1";
}

}  // namespace light_probe_proxy_volume_tests
