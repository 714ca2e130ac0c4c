/*
 * Checks how shadow setup turns a camera, quality settings, device capabilities and light data
 * into cull state, map sizes and formats, shader keywords, matrices and light-event masks. The
 * camera tests start from one placed camera, so their expected positions can be worked out by
 * hand. Capabilities and quality levels are reached by reference, so a test writes them first and
 * then calls the function whose answer depends on them. Rules with many combinations are tables of
 * cases that feed one parameterized body, and the name or parameters of a case say which input
 * changed. Lights created directly by a test are released at its end.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Math/Matrix4x4Ops.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Renderers/Tests/Support/CommandBufferRecorder.h"
#include "Runtime/Shaders/GlobalShaderState.h"

namespace shadow_setup_tests
{

namespace
{
    class ShadowSetupTest : public cameratest::CameraFixture
    {
    protected:
        // The expected values in the tests rest on these numbers: position (1, 2, 3), no rotation
        // set, a 60 degree field of view, near plane 0.5 and far plane 200. Changing one of them
        // means reworking the literals in the tests that call this.
        Camera* MakePlacedCamera()
        {
            Camera* camera = MakeCamera();
            Transform* transform = camera->GetGameObject().QueryComponent<Transform>();
            transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
            camera->SetFov(60.0f);
            camera->SetNear(0.5f);
            camera->SetFar(200.0f);
            return camera;
        }
    };

    // [SECTION] Camera state and fade values
    TEST_F(ShadowSetupTest, StableFitPutsTheFadeSphereAlongTheView)
    {
        Camera* camera = MakePlacedCamera();
        CameraShadowCullState state;
        PrepareCameraShadowCullState(*camera, 1, 50.0f, state);
        // The centre's share of the shadow distance shrinks as the view widens. At 60 degrees h is
        // 0.4 × 2/3 = 0.2667, so with distance 50 the centre lies 13.33 ahead of the camera and
        // the radius is 36.67. The two add up to 50, so the sphere's far side touches the shadow
        // distance.
        const float h = 0.4f * (1.0f - 60.0f / 180.0f);
        EXPECT_TRUE(state.fadeSphere);
        EXPECT_NEAR(state.fadeCenter.x, 1.0f, 1e-4f);
        EXPECT_NEAR(state.fadeCenter.y, 2.0f, 1e-4f);
        EXPECT_NEAR(state.fadeCenter.z, 3.0f + h * 50.0f, 1e-4f);  // the camera looks down +z
        EXPECT_NEAR(state.fadeRadius, (1.0f - h) * 50.0f, 1e-4f);
        // The tolerance is wider here because the squared radius is about 1344, where float
        // rounding is far coarser than 1e-4.
        EXPECT_NEAR(state.fadeRadiusSquared, state.fadeRadius * state.fadeRadius, 1e-2f);
        // The ratio is shadow distance over the camera's far plane, here 0.25.
        EXPECT_FLOAT_EQ(state.shadowFarRatio, 50.0f / 200.0f);

        Vector4f centerAndType;
        float distance = 0.0f, radius = 0.0f;
        GetShadowFadeCenterAndType(state, centerAndType, distance, radius);
        // A w of 1 marks the sphere type and 0 the distance type. The radius handed out depends on
        // the type: the sphere's own radius here, the shadow distance for the other.
        EXPECT_EQ(centerAndType.w, 1.0f);
        EXPECT_EQ(distance, 50.0f);
        EXPECT_EQ(radius, state.fadeRadius);

        // The same state object is prepared a second time, so each field checked below has to be
        // overwritten by the call. An orthographic camera uses the full 0.4 whatever its field of
        // view: centre 20 ahead, radius 30, again adding up to 50.
        camera->SetOrthographic(true);
        PrepareCameraShadowCullState(*camera, 1, 50.0f, state);
        EXPECT_NEAR(state.fadeCenter.z, 3.0f + 0.4f * 50.0f, 1e-4f);
        EXPECT_NEAR(state.fadeRadius, 0.6f * 50.0f, 1e-4f);
    }

    TEST_F(ShadowSetupTest, CloseFitFadesByDistance)
    {
        Camera* camera = MakePlacedCamera();
        CameraShadowCullState state;
        // The second argument picks the fit: 1 gave the fade sphere, 0 gives none.
        PrepareCameraShadowCullState(*camera, 0, 50.0f, state);
        EXPECT_FALSE(state.fadeSphere);
        EXPECT_EQ(state.fadeCenter.x, 0.0f);
        EXPECT_EQ(state.fadeCenter.y, 0.0f);
        EXPECT_EQ(state.fadeCenter.z, 0.0f);
        // Without a sphere the centre is zero and the radius is huge, so a test against this
        // sphere would not reject anything at ordinary scene distances.
        EXPECT_EQ(state.fadeRadius, 1e15f);

        Vector4f centerAndType;
        float distance = 0.0f, radius = 0.0f;
        GetShadowFadeCenterAndType(state, centerAndType, distance, radius);
        EXPECT_EQ(centerAndType.w, 0.0f);
        // The stored 1e15 must not reach the shader values: the distance type replaces it with the
        // shadow distance of 50.
        EXPECT_EQ(radius, 50.0f) << "the distance type fades at the shadow distance";
    }

    TEST_F(ShadowSetupTest, FadeParams)
    {
        // The last argument is the fade radius. With 0 the ramp d × z + w becomes d × 0 + 1, which
        // is faded out at every distance, and y becomes positive infinity. x is one minus the
        // strength: 1 - 0.25 = 0.75.
        const Vector4f none = ComputeShadowFadeParams(200.0f, 0.25f, 50.0f, 0.0f);
        EXPECT_FLOAT_EQ(none.x, 0.75f);
        EXPECT_TRUE(isinf(none.y) && none.y > 0.0f);
        EXPECT_EQ(none.z, 0.0f);
        EXPECT_EQ(none.w, 1.0f);

        // With radius 40 the ramp has slope 1/10 and offset -3, so it climbs from 0 at 30 to 1 at
        // 40. y is 200 / 50 = 4, from the far plane and the shadow distance.
        const Vector4f fade = ComputeShadowFadeParams(200.0f, 1.0f, 50.0f, 40.0f);
        EXPECT_EQ(fade.x, 0.0f);
        EXPECT_FLOAT_EQ(fade.y, 4.0f);
        EXPECT_FLOAT_EQ(fade.z, 0.1f);
        EXPECT_FLOAT_EQ(fade.w, -3.0f);
        // Fully shadowed 10 units before the radius, faded out at it.
        EXPECT_NEAR(30.0f * fade.z + fade.w, 0.0f, 1e-5f);
        EXPECT_NEAR(40.0f * fade.z + fade.w, 1.0f, 1e-5f);
    }

    TEST_F(ShadowSetupTest, ShadowFrustumEndsAtTheShadowDistance)
    {
        Camera* camera = MakePlacedCamera();
        CameraShadowCullState state;
        PrepareCameraShadowCullState(*camera, 0, 50.0f, state);
        // Planes 4 and 5 of the array are near and far. A caller that indexes the frustum relies
        // on this order.
        const Plane& nearPlane = state.shadowFrustum[4];
        const Plane& farPlane = state.shadowFrustum[5];
        // The camera stands at z = 3, so the near plane crosses its axis at 3 + 0.5 = 3.5 and the
        // shadow far plane at 3 + 50 = 53, not at the camera's own far end of 203.
        EXPECT_NEAR(nearPlane.GetDistanceToPoint(Vector3f(1.0f, 2.0f, 3.5f)), 0.0f, 1e-4f);
        EXPECT_NEAR(farPlane.GetDistanceToPoint(Vector3f(1.0f, 2.0f, 53.0f)), 0.0f, 1e-4f);
        // The planes face inwards: a point inside the frustum is in front of them. z = 60 is still
        // visible to the camera but lies beyond the shadow distance, so it is behind this plane.
        EXPECT_TRUE(farPlane.IsInFront(Vector3f(1.0f, 2.0f, 40.0f)));
        EXPECT_FALSE(farPlane.IsInFront(Vector3f(1.0f, 2.0f, 60.0f)));
        // Preparing the state fills both frustum arrays with equal planes.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(state.shadowFrustum[i], state.shadowFrustumWorking[i]);
        // The zero tolerance demands the camera's own matrix unchanged, since an ordinary
        // projection needs no replacement. Only the frustum's far plane is pulled in, not the
        // matrix.
        EXPECT_TRUE(MatricesApproximatelyEqual(state.shadowCullViewProjection, camera->GetWorldToClipMatrix(), 0.0f));
    }

    TEST_F(ShadowSetupTest, ObliqueProjectionCullsWithTheStandardOne)
    {
        Camera* camera = MakePlacedCamera();
        Matrix4x4f oblique = camera->GetProjectionMatrix();
        oblique.Get(2, 0) = 0.4f;  // tilt the near plane: the depth rows no longer match the frustum's sides
        oblique.Get(2, 1) = 0.3f;
        camera->SetProjectionMatrix(oblique);

        CameraShadowCullState state;
        PrepareCameraShadowCullState(*camera, 0, 50.0f, state);
        // The product is projection times view, in that order, because *= multiplies on the right.
        Matrix4x4f expected = state.standardProjection;
        expected *= camera->GetWorldToCameraMatrix();
        EXPECT_TRUE(MatricesApproximatelyEqual(state.shadowCullViewProjection, expected, 1e-6f));
        // This proves the replacement took place. Without it the check above could also pass for a
        // camera whose projection was never oblique.
        EXPECT_FALSE(MatricesApproximatelyEqual(state.shadowCullViewProjection, camera->GetWorldToClipMatrix(), 1e-3f));
        // clipToWorld has to be the inverse of the matrix used for culling, not of the camera's
        // oblique one. The looser 1e-3 leaves room for the rounding of a numeric inversion.
        Matrix4x4f product = state.clipToWorld;
        product *= state.shadowCullViewProjection;
        Matrix4x4f identity;
        identity.SetIdentity();
        EXPECT_TRUE(MatricesApproximatelyEqual(product, identity, 1e-3f));
    }

    // [SECTION] Support queries
    TEST_F(ShadowSetupTest, SupportAndCastingQueries)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // Both capabilities are needed. Render-to-cubemap is switched off alone and then restored,
        // so that the casting queries below start from a device that supports shadows.
        caps.hasNativeShadowMaps = true;
        caps.hasRenderToCubemap = true;
        EXPECT_TRUE(AreShadowsSupported());
        caps.hasRenderToCubemap = false;
        EXPECT_FALSE(AreShadowsSupported());
        caps.hasRenderToCubemap = true;

        cameratest::ScopedGameManager<QualitySettings> quality{kQualitySettingsSlot};
        // This is a reference to the current level, so each write below changes what the next
        // query sees.
        QualitySetting& level = quality->GetLevelsForEditing()[(size_t)quality->GetCurrentIndex()];
        level.shadows = 0;
        EXPECT_FALSE(CanLightCastShadows(kLightSpot));
        level.shadows = 1;
        // A shadow distance of zero stops directional lights only. A point light may still cast,
        // which is why the two types are asked under the same setting.
        level.shadowDistance = 0.0f;
        EXPECT_TRUE(CanLightCastShadows(kLightPoint));
        EXPECT_FALSE(CanLightCastShadows(kLightDirectional));
        level.shadowDistance = 20.0f;
        EXPECT_TRUE(CanLightCastShadows(kLightDirectional));
        // Device support outranks the quality level: the level still allows shadows here, yet the
        // spot light is refused.
        caps.hasNativeShadowMaps = false;
        EXPECT_FALSE(CanLightCastShadows(kLightSpot));

        // Soft shadows need a shadow setting of 2, a positive distance and a device above the ES2
        // level. Native shadow maps are still switched off at this point, so this query does not
        // depend on them.
        caps.gl.isES2Level = false;
        EXPECT_TRUE(AreSoftShadowsEnabled(2, 20.0f));
        EXPECT_FALSE(AreSoftShadowsEnabled(1, 20.0f));
        EXPECT_FALSE(AreSoftShadowsEnabled(2, 0.0f));
        caps.gl.isES2Level = true;
        EXPECT_FALSE(AreSoftShadowsEnabled(2, 20.0f));
    }

    // [SECTION] Lightmapped casters
    struct LightmappedCase
    {
        const char* name;
        int lightType;
        // The bake state as an unsigned bit pattern, cast to the signed mask of the light. As the
        // case names show, 0 is a light that was never baked, and it keeps its lightmapped
        // casters.
        uint32_t storedBake;
        // -1 means the light has no occlusion channel.
        int occlusionChannel;
        // 1 is shadowmask mode and 0 is distance mode. The mode only matters for a light that has
        // an occlusion channel.
        int shadowMaskMode;
        bool excluded;
    };

    class LightmappedCasterTest : public ::testing::TestWithParam<LightmappedCase> {};

    TEST_P(LightmappedCasterTest, Exclusion)
    {
        const LightmappedCase& c = GetParam();
        // The light is created with a reference that the test owns and gives up with Release. The
        // check in between is an EXPECT, which carries on after a failure, so the light is
        // released either way.
        SharedLightData* light = MORVA_NEW(SharedLightData, kMemShadow)(kMemShadow);
        light->m_Type = c.lightType;
        light->m_BakingOutput.lightmappingMask = (int32_t)c.storedBake;
        light->m_BakingOutput.occlusionMaskChannel = c.occlusionChannel;
        EXPECT_EQ(LightExcludesLightmappedCasters(*light, c.shadowMaskMode), c.excluded) << c.name;
        light->Release();
    }

    // Several rows differ in a single input. The value 0x10001 keeps the casters for a point light
    // but excludes them for an area light, and channel 2 excludes them in mode 1 but not in mode
    // 0. A light marked both realtime and baked keeps them.
    INSTANTIATE_TEST_SUITE_P(
        Lights, LightmappedCasterTest,
        ::testing::Values(LightmappedCase{"realtime, never baked", kLightSpot, 0, -1, 0, false},
                          LightmappedCase{"realtime", kLightPoint, 0x10001, -1, 0, false},
                          LightmappedCase{"baked", kLightSpot, 0x20002, -1, 0, true},
                          LightmappedCase{"mixed", kLightDirectional, 0x40004, -1, 0, true},
                          LightmappedCase{"realtime and baked", kLightSpot, 0x00003, -1, 0, false},
                          LightmappedCase{"area", kLightArea, 0x10001, -1, 0, true},
                          LightmappedCase{"occlusion channel, shadowmask", kLightPoint, 0x10001, 2, 1, true},
                          LightmappedCase{"occlusion channel, distance mode", kLightPoint, 0x10001, 2, 0, false},
                          LightmappedCase{"no channel, shadowmask", kLightPoint, 0x10001, -1, 1, false}));

    // [SECTION] Map size
    struct MapSizeCase
    {
        const char* name;
        int lightType;
        float videoMemoryMB;
        // Separate limits for separate map kinds: a renderbuffer limit of 1024 holds a directional
        // map to 1024, and a cube map limit of 256 holds a point light's map to 256.
        int maxRenderbuffer, maxCubeMap;
        // A shift of 2 brings the spot map of 1024 down to 256. A custom size of -1 means none is
        // set, and the size then comes from the screen.
        int shift, custom;
        // The light's extent as a fraction of the viewport, not in pixels. The directional cases
        // leave it at zero because their size follows the viewport itself.
        float screenX, screenY;
        int expected;
    };

    // ShadowSetupTest already brings in the test base class, so the parameter comes through
    // WithParamInterface. TestWithParam would add a second copy of that base.
    class ShadowMapSizeTest : public ShadowSetupTest, public ::testing::WithParamInterface<MapSizeCase> {};

    TEST_P(ShadowMapSizeTest, Size)
    {
        const MapSizeCase& c = GetParam();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.videoMemoryMB = c.videoMemoryMB;
        caps.maxRenderbufferSize = c.maxRenderbuffer;
        caps.maxCubeMapSize = c.maxCubeMap;
        // The state is zeroed and only the viewport is filled in, so the size can be tested
        // without preparing a camera.
        CameraShadowCullState state = {};
        state.viewportWidth = 1334;
        state.viewportHeight = 750;
        EXPECT_EQ(CalculateShadowMapSize(state, c.lightType, Vector2f(c.screenX, c.screenY), c.shift, c.custom),
                  c.expected)
            << c.name;
    }

    // The larger pixel extent decides. For the spot, 0.25 × 1334 = 333.5 beats 0.1 × 750 = 75; for
    // the point, 0.3 × 750 = 225 beats 0.1 × 1334 = 133. A custom size is rounded up to a power of
    // two, 700 to 1024, and is still capped, 6000 to 4096. The caps halve at 256 MB of video
    // memory. The floors are 32 for directional lights and 16 for spot and point lights. An area
    // light gets 128 even with a custom size.
    INSTANTIATE_TEST_SUITE_P(
        Sizes, ShadowMapSizeTest,
        ::testing::Values(
            // 1334 × 3.8 = 5069 → 8192, capped.
            MapSizeCase{"directional very high", kLightDirectional, 512, 4096, 4096, 0, -1, 0, 0, 4096},
            MapSizeCase{"directional above the target size", kLightDirectional, 512, 16384, 4096, 0, -1, 0, 0, 4096},
            MapSizeCase{"directional small target size", kLightDirectional, 512, 1024, 4096, 0, -1, 0, 0, 1024},
            MapSizeCase{"directional high", kLightDirectional, 512, 4096, 4096, 1, -1, 0, 0, 2048},
            MapSizeCase{"directional low memory", kLightDirectional, 256, 4096, 4096, 0, -1, 0, 0, 2048},
            MapSizeCase{"directional low memory, low", kLightDirectional, 256, 4096, 4096, 3, -1, 0, 0, 1024},
            MapSizeCase{"directional custom", kLightDirectional, 512, 4096, 4096, 0, 700, 0, 0, 1024},
            MapSizeCase{"directional custom capped", kLightDirectional, 512, 4096, 4096, 0, 6000, 0, 0, 4096},
            MapSizeCase{"directional floor", kLightDirectional, 512, 4096, 4096, 0, 3, 0, 0, 32},
            // 2 × 0.25 × 1334 = 667 → 1024.
            MapSizeCase{"spot", kLightSpot, 512, 4096, 4096, 0, -1, 0.25f, 0.1f, 1024},
            MapSizeCase{"spot shifted", kLightSpot, 512, 4096, 4096, 2, -1, 0.25f, 0.1f, 256},
            MapSizeCase{"spot cap", kLightSpot, 512, 4096, 4096, 0, -1, 1.0f, 1.0f, 2048},
            MapSizeCase{"spot low memory cap", kLightSpot, 256, 4096, 4096, 0, -1, 1.0f, 1.0f, 1024},
            MapSizeCase{"spot floor", kLightSpot, 512, 4096, 4096, 3, -1, 0.001f, 0.001f, 16},
            MapSizeCase{"spot custom", kLightSpot, 512, 4096, 4096, 0, 700, 0, 0, 1024},
            // 0.3 × 750 = 225 → 256.
            MapSizeCase{"point", kLightPoint, 512, 4096, 4096, 0, -1, 0.1f, 0.3f, 256},
            MapSizeCase{"point cap", kLightPoint, 512, 4096, 4096, 0, -1, 2.0f, 2.0f, 1024},
            MapSizeCase{"point low memory cap", kLightPoint, 256, 4096, 4096, 0, -1, 2.0f, 2.0f, 512},
            MapSizeCase{"point cube map cap", kLightPoint, 512, 4096, 256, 0, -1, 2.0f, 2.0f, 256},
            MapSizeCase{"point floor", kLightPoint, 512, 4096, 4096, 0, -1, 0.0f, 0.0f, 16},
            MapSizeCase{"area", kLightArea, 512, 4096, 4096, 0, 700, 1.0f, 1.0f, 128}));

    // [SECTION] Keywords
    struct KeywordCase
    {
        int lightType, shadowType, projection;
        bool screenSpace, softAllowed;
        uint32_t expectedBits;  // bits 5 to 10
    };

    class ShadowKeywordTest : public ::testing::TestWithParam<KeywordCase> {};

    // Each keyword keeps its own bit position in the result, so it compares directly with masks
    // such as 1 << 5. Keywords outside the shadow range are left out.
    uint32_t ShadowBits(const ShaderPassContext& context)
    {
        uint32_t bits = 0;
        // The range includes its last bit, 10, so a single-cascade keyword left on would show up
        // in the result.
        for (int bit = kShadowKeywordDepth; bit <= kShadowKeywordSingleCascade; ++bit)
            bits |= context.keywords.IsEnabled(bit) ? 1u << bit : 0u;
        return bits;
    }

    TEST_P(ShadowKeywordTest, Bits)
    {
        const KeywordCase& c = GetParam();
        ShaderPassContext context;
        // Whatever was on before, exactly the case's bits are on after (bit 10 is the cascades').
        for (int bit = kShadowKeywordDepth; bit < kShadowKeywordSingleCascade; ++bit)
            context.keywords.Enable(bit);
        // The call has to switch keywords off as well as on. Starting with none enabled would hide
        // a keyword left over from the light before.
        SetShadowKeywords(context, c.lightType, c.shadowType, c.projection, c.screenSpace, c.softAllowed);
        EXPECT_EQ(ShadowBits(context), c.expectedBits);

        context.keywords.Enable(kShadowKeywordSingleCascade);
        // Bits 4 and 11 are the direct neighbours of the shadow range. Clearing must reach bit 10
        // but leave these two alone, as they belong to other keywords.
        context.keywords.Enable(4);
        context.keywords.Enable(11);
        ClearShadowKeywords(context);
        EXPECT_EQ(ShadowBits(context), 0u);
        EXPECT_TRUE(context.keywords.IsEnabled(4));
        EXPECT_TRUE(context.keywords.IsEnabled(11));
    }

    // Bit 10 has no constant because no case expects it: SetCascadeShaderParams switches that one.
    constexpr uint32_t kDepth = 1u << 5, kScreen = 1u << 6, kCube = 1u << 7, kSoft = 1u << 8, kSpheres = 1u << 9;

    // Point lights use the cube keyword, a screen-space directional light the screen one, and the
    // rest depth. Soft needs both a soft light and permission. The split-sphere keyword needs a
    // directional light that casts shadows with projection 1: a spot light with projection 1 goes
    // without it, and so does a directional light with kShadowNone.
    INSTANTIATE_TEST_SUITE_P(
        Keywords, ShadowKeywordTest,
        ::testing::Values(KeywordCase{kLightDirectional, kShadowHard, 0, false, true, kDepth},
                          KeywordCase{kLightDirectional, kShadowHard, 1, false, true, kDepth | kSpheres},
                          KeywordCase{kLightDirectional, kShadowSoft, 1, true, true, kScreen | kSoft | kSpheres},
                          KeywordCase{kLightDirectional, kShadowSoft, 1, true, false, kScreen | kSpheres},
                          KeywordCase{kLightDirectional, kShadowNone, 1, false, true, kDepth},
                          KeywordCase{kLightSpot, kShadowSoft, 1, false, true, kDepth | kSoft},
                          KeywordCase{kLightSpot, kShadowHard, 0, false, false, kDepth},
                          KeywordCase{kLightPoint, kShadowSoft, 1, false, true, kCube | kSoft},
                          KeywordCase{kLightPoint, kShadowHard, 0, false, true, kCube},
                          KeywordCase{kLightArea, kShadowHard, 1, false, true, kDepth}));

    // [SECTION] Cascade values
    TEST_F(ShadowSetupTest, CascadeShaderParams)
    {
        Matrix4x4f worldToShadow[4];
        // The x scales are 1, 1/2, 1/3 and 1/4, so each cascade has a different size to tell it
        // apart by.
        for (int k = 0; k < 4; ++k)
            worldToShadow[k].SetScale(Vector3f(1.0f / (k + 1), 1.0f, 1.0f));
        // The large offset would distort cascade 0's scale if the translation column were counted,
        // and every other scale is measured against that one.
        worldToShadow[0].Get(0, 3) = 9.0f;  // translation does not count
        // Five borders describe four cascades: cascade k runs from splits[k] to splits[k + 1]. The
        // near vector therefore ends at 30 and the far vector at 50.
        const float splits[5] = {0.3f, 5.0f, 12.0f, 30.0f, 50.0f};
        const Vector4f spheres[4] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 16), Vector4f(8, 9, 10, 36),
                                     Vector4f(11, 12, 13, 64)};
        // The matrix is copied by value before the call, because the values object is live and
        // would otherwise show the new state.
        const Matrix4x4f before = m_Device.GetBuiltinParamValues().GetMatrix(kShaderMatWorldToShadow0);
        ShaderPassContext context;
        SetCascadeShaderParams(worldToShadow, 4, splits, spheres, context);
        const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
        EXPECT_TRUE(MatricesApproximatelyEqual(values.GetMatrix(kShaderMatWorldToShadow0), before, 0.0f))
            << "cascade 0's is the caller's";
        for (int k = 1; k < 4; ++k)
            EXPECT_TRUE(MatricesApproximatelyEqual(
                values.GetMatrix(static_cast<BuiltinMatrixParam>(kShaderMatWorldToShadow0 + k)), worldToShadow[k], 0.0f));
        const BuiltinVector& nearSplits = values.GetVector(kShaderVecLightSplitsNear);
        const BuiltinVector& farSplits = values.GetVector(kShaderVecLightSplitsFar);
        EXPECT_EQ(nearSplits.x, 0.3f);
        EXPECT_EQ(nearSplits.w, 30.0f);
        EXPECT_EQ(farSplits.x, 5.0f);
        EXPECT_EQ(farSplits.w, 50.0f);
        const BuiltinVector& sphere2 = values.GetVector(static_cast<BuiltinVectorParam>(kShaderVecShadowSplitSpheres0 + 2));
        EXPECT_EQ(sphere2.x, 8.0f);
        EXPECT_EQ(sphere2.w, 36.0f);
        // The four w components of the spheres are gathered into one vector, so the sphere radii
        // reach the shader in both places.
        const BuiltinVector& radii = values.GetVector(kShaderVecShadowSplitSqRadii);
        EXPECT_EQ(radii.x, 4.0f);
        EXPECT_EQ(radii.w, 64.0f);
        const BuiltinVector& scales = values.GetVector(kShaderVecShadowCascadeScales);
        EXPECT_EQ(scales.x, 1.0f);
        // Each scale is cascade 0's size over cascade k's, with 1e-6 added to both sides so that a
        // zero scale cannot divide by zero. Cascade 1 gives about 1 / 0.5 = 2 and cascade 3 about
        // 1 / 0.25 = 4.
        EXPECT_FLOAT_EQ(scales.y, (1.0f + 1e-6f) / (0.5f + 1e-6f));
        EXPECT_FLOAT_EQ(scales.w, (1.0f + 1e-6f) / (0.25f + 1e-6f));
        EXPECT_FALSE(context.keywords.IsEnabled(kShadowKeywordSingleCascade));

        // The same context goes through four, one and two cascades, which shows that the keyword
        // is switched off again and not merely switched on.
        SetCascadeShaderParams(worldToShadow, 1, splits, spheres, context);
        EXPECT_TRUE(context.keywords.IsEnabled(kShadowKeywordSingleCascade));
        SetCascadeShaderParams(worldToShadow, 2, splits, spheres, context);
        EXPECT_FALSE(context.keywords.IsEnabled(kShadowKeywordSingleCascade));
    }

    // [SECTION] Reversed depth
    TEST(ShadowReversedDepthTest, NegatesTheThirdRowOnly)
    {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
        Matrix4x4f out;
        // With the flag off the projection is passed through unchanged, so callers can use the
        // output in both cases.
        ApplyReversedDepth(false, projection, out);
        EXPECT_TRUE(MatricesApproximatelyEqual(out, projection, 0.0f));
        ApplyReversedDepth(true, projection, out);
        // The third row produces clip-space z, so negating it flips depth and leaves x, y and w as
        // they were.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(out.Get(row, column), row == 2 ? -projection.Get(row, column) : projection.Get(row, column));
        // Input and output are the same matrix here. Negating twice is exact in floating point, so
        // the original must come back with zero tolerance.
        ApplyReversedDepth(true, out, out);
        EXPECT_TRUE(MatricesApproximatelyEqual(out, projection, 0.0f)) << "in place";
    }
}

namespace
{
    // Multiplies the matrix by the point with w = 1 and leaves out the perspective divide. Callers
    // divide by w themselves, and can check its sign first.
    Vector4f Apply(const Matrix4x4f& m, const Vector3f& p)
    {
        return Vector4f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3),
                        m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3));
    }

    // [SECTION] Pass masks
    TEST(ShadowPassMaskTest, EventAndPassMasksPerLightType)
    {
        // The eleven pass bits are split by light type: bits 0 to 5 for the six cube faces (63),
        // bits 6 to 9 for the four cascades (64 + 128 + 256 + 512 = 960) and bit 10 for the spot
        // map (1024). The masks do not overlap, so a buffer can be attached to passes of several
        // light types at once.
        EXPECT_EQ(GetShadowMapEventMask(kLightPoint), 63u);
        EXPECT_EQ(GetShadowMapEventMask(kLightDirectional), 960u);
        EXPECT_EQ(GetShadowMapEventMask(kLightSpot), 1024u);
        for (int f = 0; f < 6; ++f)
            EXPECT_EQ(GetShadowMapPassMask(kLightPoint, f), 1u << f);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(GetShadowMapPassMask(kLightDirectional, k), 64u << k);
        EXPECT_EQ(GetShadowMapPassMask(kLightSpot, 0), 1024u);
    }

    // [SECTION] Light events: which of the light's buffers each event runs
    std::vector<int> s_RanBits;
    // The plugin event takes a plain function pointer, which cannot carry state, so the ids are
    // collected in a vector at namespace scope.
    void RecordBit(int bit) { s_RanBits.push_back(bit); }

    struct LightEventCase
    {
        int lightType;
        int event;
        int pass;
        // For the events around a whole map this is the light type's full mask, and for the events
        // around one pass it is a single bit.
        uint32_t expectedMask;  // the bits whose buffers run
    };
    class LightEventTest : public ShadowSetupTest, public ::testing::WithParamInterface<LightEventCase>
    {
    protected:
        ShaderPassContext m_Context;
        RenderNodeQueue m_Queue{kMemRenderer};
    };

    TEST_P(LightEventTest, EachEventRunsTheBuffersOfItsMask)
    {
        const LightEventCase& c = GetParam();
        SharedLightData* light = MORVA_NEW(SharedLightData, kMemShadow)(kMemShadow);
        light->m_Type = c.lightType;
        // One buffer per pass bit, on every event: a buffer of another event never runs.
        for (int event = 0; event < kLightEventCount; ++event)
            for (int bit = 0; bit < 11; ++bit)
            {
                CommandBufferRecorder rec("Light");
                // The id holds both parts: event 3, bit 7 would be 307. Bits stay below 100, so no
                // two buffers share an id, and a buffer run for the wrong event is recognisable.
                rec.IssuePluginEvent(&RecordBit, event * 100 + bit);
                rec.Attach(light->GetCommandBuffers(), event, 1u << bit);
            }
        // The vector outlives a single case, so the ids of the previous one have to go before this
        // run.
        s_RanBits.clear();
        // The flag gets a known value first, so that the check after the call can tell whether it
        // was put back.
        m_Context.stencilStateAllowed = false;
        ExecuteLightCommandBuffers(*light, c.event, c.pass, m_Context, m_Queue);
        // Built in ascending bit order, the order in which the buffers were attached. The
        // comparison covers the order of execution as well as the set of buffers.
        std::vector<int> expected;
        for (int bit = 0; bit < 11; ++bit)
            if ((c.expectedMask & (1u << bit)) != 0)
                expected.push_back(c.event * 100 + bit);
        EXPECT_EQ(s_RanBits, expected);
        EXPECT_FALSE(m_Context.stencilStateAllowed) << "the command-buffer flag is put back";
        light->Release();
    }

    // The per-pass events use the pass index: directional pass 1 is 64 << 1 = 128 and point face 5
    // is 1 << 5 = 32. A spot light has one pass, so index 3 still gives 1024. The screen-space
    // mask events run all eleven bits (0x7FF), and kLightEventCount, one past the last event, runs
    // none.
    INSTANTIATE_TEST_SUITE_P(Cases, LightEventTest, ::testing::Values(
        LightEventCase{kLightDirectional, kLightEventBeforeShadowMap, 0, 960u},
        LightEventCase{kLightPoint, kLightEventAfterShadowMap, 0, 63u},
        LightEventCase{kLightSpot, kLightEventBeforeShadowMap, 0, 1024u},
        LightEventCase{kLightDirectional, kLightEventBeforeShadowMapPass, 0, 64u},
        LightEventCase{kLightDirectional, kLightEventAfterShadowMapPass, 1, 128u},
        LightEventCase{kLightPoint, kLightEventBeforeShadowMapPass, 5, 32u},
        LightEventCase{kLightSpot, kLightEventAfterShadowMapPass, 3, 1024u},
        LightEventCase{kLightDirectional, kLightEventBeforeScreenspaceMask, 0, 0x7FFu},
        LightEventCase{kLightDirectional, kLightEventAfterScreenspaceMask, 0, 0x7FFu},
        LightEventCase{kLightDirectional, kLightEventCount, 0, 0u}));

    // [SECTION] Point and spot matrices
    TEST(ShadowLightMatricesTest, PointLightFacesLookAlongTheAxesInOrder)
    {
        const Vector3f position(1.0f, 2.0f, 3.0f);
        PointLightShadowFaces faces;
        CalculatePointLightShadowFaces(position, 10.0f, 0.05f, faces);
        // The order is +x, -x, +y, -y, +z, -z. It has to agree with the pass bits, where face f is
        // bit f.
        const Vector3f expected[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                      Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
        for (int f = 0; f < 6; ++f)
        {
            EXPECT_EQ(faces.directions[f], expected[f]) << f;
            // World to clip for one face: the view is applied first, then the projection.
            Matrix4x4f clip = faces.projections[f];
            clip *= faces.views[f];
            // A point 5 along the face's axis lands in the middle of that face.
            const Vector4f centre = Apply(clip, position + expected[f] * 5.0f);
            // Positive w means the point is in front of the face. A face looking the opposite way
            // would pass the two centre checks below, since the divide hides the sign.
            EXPECT_GT(centre.w, 0.0f) << f;
            EXPECT_NEAR(centre.x / centre.w, 0.0f, 1e-5f) << f;
            EXPECT_NEAR(centre.y / centre.w, 0.0f, 1e-5f) << f;
            // Near 0.1 (the shadow near plane is below min(0.1, range / 100)), far range × 1.01.
            const Vector4f nearPoint = Apply(clip, position + expected[f] * 0.1f);
            const Vector4f farPoint = Apply(clip, position + expected[f] * 10.1f);
            // Clip depth runs from -1 at the near plane to 1 at the far plane. The far point is 10
            // × 1.01 = 10.1 away.
            EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f) << f;
            EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f) << f;
        }
        // With range 1 the lower bound is min(0.1, 1 / 100) = 0.01, which beats the light's own
        // 0.001.
        CalculatePointLightShadowFaces(position, 1.0f, 0.001f, faces);
        // Only the projection is applied, so the point is given in view space, where the view
        // looks down -z.
        const Vector4f nearPoint = Apply(faces.projections[0], Vector3f(0.0f, 0.0f, -0.01f));
        EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f) << "range 1: near 0.01";
        // With range 100 the lower bound is min(0.1, 1) = 0.1, and the light's own 0.5 is larger
        // and wins.
        CalculatePointLightShadowFaces(position, 100.0f, 0.5f, faces);
        const Vector4f ownNear = Apply(faces.projections[0], Vector3f(0.0f, 0.0f, -0.5f));
        EXPECT_NEAR(ownNear.z / ownNear.w, -1.0f, 1e-4f) << "the light's own near plane when further";
    }

    TEST(ShadowLightMatricesTest, SpotLightWorldToShadowAddressesTheMapInTextureSpace)
    {
        SharedLightData* light = MORVA_NEW(SharedLightData, kMemShadow)(kMemShadow);
        // The fields are set after Reset, which could otherwise overwrite them, and before
        // Precalc, so that it runs with the final angle and range.
        light->Reset();
        light->m_Type = kLightSpot;
        light->m_SpotAngle = 90.0f;
        light->m_Range = 10.0f;
        light->m_Shadows.m_NearPlane = 0.5f;
        light->Precalc();
        Matrix4x4f view, projection, worldToShadow;
        CalculateSpotLightShadowMatrices(*light, false, view, projection, worldToShadow);
        // The point lies on the light's axis, so it must land in the middle of the map. Texture
        // coordinates run from 0 to 1, which puts the middle at 0.5 instead of clip space's 0.
        const Vector4f centre = Apply(worldToShadow, Vector3f(0.0f, 0.0f, 5.0f));
        EXPECT_NEAR(centre.x / centre.w, 0.5f, 1e-5f);
        EXPECT_NEAR(centre.y / centre.w, 0.5f, 1e-5f);
        // A 90 degree cone opens 45 degrees to each side, so at depth 5 it is 5 wide from the axis
        // to the edge, which is texture coordinate 1.
        const Vector4f edge = Apply(worldToShadow, Vector3f(5.0f, 0.0f, 5.0f));
        EXPECT_NEAR(edge.x / edge.w, 1.0f, 1e-5f) << "the cone's edge at 45 degrees";
        const Vector4f nearPoint = Apply(worldToShadow, Vector3f(0.0f, 0.0f, 0.5f));
        const Vector4f farPoint = Apply(worldToShadow, Vector3f(0.0f, 0.0f, 10.0f));
        // Depth is remapped too: 0 at the near plane and 1 at the far plane, not -1 to 1.
        EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-4f);
        EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-4f);
        // Kept for the comparison with the reversed matrix. Perspective depth is not linear: at 5
        // units, with planes 0.5 and 10, it is 10 × 4.5 / (5 × 9.5) = 0.947, so the reversed value
        // is about 0.053.
        const float depth = centre.z / centre.w;

        Matrix4x4f reversed;
        CalculateSpotLightShadowMatrices(*light, true, view, projection, reversed);
        const Vector4f flipped = Apply(reversed, Vector3f(0.0f, 0.0f, 5.0f));
        EXPECT_NEAR(flipped.z / flipped.w, 1.0f - depth, 1e-5f);
        // Reversing depth must not move the lookup position in the map.
        EXPECT_NEAR(flipped.x / flipped.w, 0.5f, 1e-5f);
        light->Release();
    }
}

namespace
{
    // [SECTION] Culling keeps the camera's shadow state
    TEST_F(ShadowSetupTest, CullingPreparesTheShadowStateOutToTheNearerDistance)
    {
        cameratest::ScopedGameManager<QualitySettings> quality{kQualitySettingsSlot};
        QualitySetting& level = quality->GetLevelsForEditing()[(size_t)quality->GetCurrentIndex()];
        level.shadowProjection = 0;
        Camera* camera = MakePlacedCamera();

        // 40 is nearer than the camera's far plane of 200, so the quality setting decides the
        // distance.
        level.shadowDistance = 40.0f;
        {
            // The inner scope ends the first results before the second cull, which then starts
            // with a fresh object.
            CullResults results;
            camera->Cull(nullptr, "", results);
            ASSERT_TRUE(results.isValid);
            // An ASSERT ends the test here, because the checks below dereference the pointer.
            ASSERT_NE(results.shadowCullState, nullptr);
            EXPECT_EQ(results.shadowCullState->shadowDistance, 40.0f);
            EXPECT_FALSE(results.shadowCullState->fadeSphere);
            EXPECT_TRUE(results.shadowedLights.empty()) << "no light casts shadows in this scene";
        }
        // 500 lies beyond the far plane, so the distance becomes min(500, 200) = 200. The
        // projection changes in the same step, and the sphere flag shows that the new value was
        // picked up.
        level.shadowDistance = 500.0f;
        level.shadowProjection = 1;
        CullResults results;
        camera->Cull(nullptr, "", results);
        ASSERT_NE(results.shadowCullState, nullptr);
        EXPECT_EQ(results.shadowCullState->shadowDistance, 200.0f) << "the far clip plane is nearer";
        EXPECT_TRUE(results.shadowCullState->fadeSphere);
    }
}

namespace
{
    // [SECTION] Map formats
    struct FormatCase
    {
        const char* name;
        int lightType;
        int renderer;
        bool cubeTargets, nativeShadowMaps;
        std::vector<int> renderable;  // colour formats the device renders to
        bool ok;
        // Only compared when a format is expected. In the failing cases the 0 is a filler.
        int format;
    };

    class ShadowMapFormatTest : public ShadowSetupTest, public ::testing::WithParamInterface<FormatCase> {};

    TEST_P(ShadowMapFormatTest, Format)
    {
        const FormatCase& c = GetParam();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToCubemap = c.cubeTargets;
        caps.hasNativeShadowMaps = c.nativeShadowMaps;
        // Taken by reference so that the whole table is cleared. A format left on by the device's
        // defaults would otherwise be chosen in place of the one the case lists.
        for (bool& f : caps.supportsRenderTextureFormat)
            f = false;
        for (int format : c.renderable)
            caps.supportsRenderTextureFormat[format] = true;
        m_Device.SetRendererKind(c.renderer);
        int format = -1;
        bool cube = false;
        EXPECT_EQ(ChooseShadowMapFormat(c.lightType, format, cube), c.ok) << c.name;
        // The cube flag follows the light type even when no format is found: the failing point
        // cases expect it to be true as well.
        EXPECT_EQ(cube, c.lightType == kLightPoint) << c.name;
        if (c.ok)
        {
            EXPECT_EQ(format, c.format) << c.name;
        }
    }

    // For point lights OpenGL ES accepts format 0 only, and fails even if 14 is available. The
    // other renderer takes the first available of 14, 12 and 15, and does not fall back to 0. Spot
    // and directional maps skip the renderable table, which is empty in their cases: they get 3
    // with native shadow maps and 1 without.
    INSTANTIATE_TEST_SUITE_P(
        Formats, ShadowMapFormatTest,
        ::testing::Values(FormatCase{"point without cube targets", kLightPoint, kGfxRendererOpenGLES3x, false, true, {0}, false, 0},
                          FormatCase{"point on OpenGL ES", kLightPoint, kGfxRendererOpenGLES3x, true, true, {0, 14}, true, 0},
                          FormatCase{"point on OpenGL ES without format 0", kLightPoint, kGfxRendererOpenGLES20, true, true, {14}, false, 0},
                          FormatCase{"point elsewhere", kLightPoint, kGfxRendererMetal, true, true, {0, 12, 14, 15}, true, 14},
                          FormatCase{"point elsewhere, 12", kLightPoint, kGfxRendererMetal, true, true, {12, 15}, true, 12},
                          FormatCase{"point elsewhere, 15", kLightPoint, kGfxRendererMetal, true, true, {15}, true, 15},
                          FormatCase{"point elsewhere, none", kLightPoint, kGfxRendererMetal, true, true, {0}, false, 0},
                          FormatCase{"spot with native comparison", kLightSpot, kGfxRendererOpenGLES3x, false, true, {}, true, 3},
                          FormatCase{"directional without", kLightDirectional, kGfxRendererOpenGLES20, false, false, {}, true, 1}));
}

}  // namespace shadow_setup_tests
