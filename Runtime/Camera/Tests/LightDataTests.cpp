/*
 * Exercises SharedLightData and its free helpers by writing raw fields, calling one step such as
 * Reset, CheckConsistency, Precalc, UpdateMatrices or UpdateCookieData, and reading back the
 * fields that step should have changed. Tests share a fixture that gives each of them a freshly
 * reset light and cleans up the textures it makes. Clamping, cookie, near plane and bake rules are
 * pinned by literal expected values, several through parameter tables, while the derived colour
 * and range values are checked against formulas written out in the tests.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Matrix4x4Ops.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Renderers/RenderingCommandBuffer.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace light_data_tests
{

namespace
{
    // Compared with the captured log, so it has to follow the wording that CheckConsistency logs.
    // If the two drift apart, only the case expecting one error fails; the cases expecting zero
    // would still pass.
    constexpr const char* kSquareCookieError = "Spotlight cookies must be square (width and height must be equal)";

    // Treats p as a point with w = 1, so the fourth column adds the translation. The bottom row is
    // ignored and there is no perspective divide, which is enough for the rigid transforms tested
    // here.
    Vector3f MulPoint(const Matrix4x4f& m, const Vector3f& p)
    {
        return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
    }

    // The tolerance is zero, so this accepts only exact identity values and not a matrix that has
    // picked up rounding error.
    bool IsIdentity(const Matrix4x4f& m)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        return MatricesApproximatelyEqual(m, identity, 0.0f);
    }

    // Owns one light and the textures made through MakeTexture. Google Test builds a new fixture
    // for each test and each parameter, so field changes never carry over from one case to the
    // next.
    class LightDataTest : public cameratest::CameraFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture goes first here and last in TearDown, so the light and textures
            // exist only while its environment is up.
            CameraFixture::SetUp();
            m_Light = MORVA_NEW(SharedLightData, kMemShadow)(kMemShadow);
            m_Light->Reset();
        }
        void TearDown() override
        {
            // Drops the reference the light was created with, before the textures that its cookie
            // may point to are destroyed.
            m_Light->Release();
            // Newest objects go first. Looking each one up by ID instead of keeping a pointer
            // means an object that is already gone yields null and is skipped, not deleted twice.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    DeleteObjectInternal(object);
            CameraFixture::TearDown();
        }
        template<class T>
        T* MakeTexture(int width, int height, int imageCount)
        {
            T* texture = MORVA_NEW(T, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            // Registered before InitTexture, so a texture whose initialisation fails is still
            // destroyed in TearDown. The failed EXPECT is recorded but does not stop the test, and
            // the texture is returned either way.
            m_Objects.push_back(texture->GetInstanceID());
            EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, imageCount, 1, 0));
            return texture;
        }
        Texture* Make2D(int width, int height) { return MakeTexture<Texture2D>(width, height, 1); }
        // A cubemap needs six images, one per face, and its faces are square, so a single size is
        // enough.
        Texture* MakeCube(int size) { return MakeTexture<Cubemap>(size, size, 6); }

        SharedLightData* m_Light = nullptr;
        // IDs in creation order, which TearDown walks backwards.
        std::vector<InstanceID> m_Objects;
    };

    TEST_F(LightDataTest, ConstructionAndResetGiveTheDefaults)
    {
        SharedLightData& light = *m_Light;
        EXPECT_EQ(light.GetReferenceCount(), 1);
        EXPECT_EQ(light.GetCommandBuffers().GetEventCount(), kLightEventCount);
        EXPECT_EQ(light.GetCommandBuffers().GetCommandBufferCount(), 0);
        EXPECT_EQ(light.m_BakingOutput.probeOcclusionLightIndex, -1);
        EXPECT_EQ(light.m_BakingOutput.occlusionMaskChannel, -1);
        EXPECT_EQ(light.m_BakingOutput.lightmappingMask, 0);
        EXPECT_EQ(light.m_OwnerInstanceID, 0);
        EXPECT_EQ(light.m_CookieData.textureID, 0);
        EXPECT_TRUE(IsIdentity(light.m_LocalToWorld));
        EXPECT_TRUE(IsIdentity(light.m_WorldToLocal));

        // Dirties a few fields so that the checks below show Reset overwriting old values, not
        // just leaving constructed ones alone.
        light.m_Type = kLightSpot;
        light.m_Intensity = 3.0f;
        light.m_Shadows.m_Bias = 2.0f;
        light.Reset();
        EXPECT_EQ(light.m_Type, kLightPoint);
        EXPECT_EQ(light.m_Intensity, 1.0f);
        EXPECT_EQ(light.m_Range, 10.0f);
        EXPECT_EQ(light.m_SpotAngle, 30.0f);
        EXPECT_EQ(light.m_CookieSize, 10.0f);
        EXPECT_EQ(light.m_CullingMask, 0xFFFFFFFFu);
        EXPECT_EQ(light.m_Lightmapping, kLightmappingRealtime);
        EXPECT_EQ(light.m_ColorTemperature, 6570.0f);
        EXPECT_FALSE(light.m_UseColorTemperature);
        EXPECT_EQ(light.m_BounceIntensity, 1.0f);
        // The test never calls Precalc, so Reset itself must leave the derived terms matching the
        // defaults. Half of the 30 degree spot angle is 15 degrees, giving a cotangent of about
        // 3.732 and an inverse cosine of about 1.035.
        EXPECT_NEAR(light.m_CotanHalfSpotAngle, 1.0 / tan(15.0 * M_PI / 180.0), 1e-5);
        EXPECT_NEAR(light.m_InvCosHalfSpotAngle, 1.0 / cos(15.0 * M_PI / 180.0), 1e-5);
        // Same formula as in the Precalc test, with intensity 1 and a side of 1: sqrt(1 / 0.005 -
        // 1) * 0.5 = sqrt(199) * 0.5, about 7.0534.
        EXPECT_NEAR(light.m_AreaLightRange, 7.0534f, 1e-4f);
        EXPECT_EQ(light.m_Shadows.m_Type, kShadowNone);
        EXPECT_EQ(light.m_Shadows.m_Resolution, -1);
        EXPECT_EQ(light.m_Shadows.m_CustomResolution, -1);
        EXPECT_EQ(light.m_Shadows.m_Strength, 1.0f);
        EXPECT_EQ(light.m_Shadows.m_Bias, 0.05f);
        EXPECT_EQ(light.m_Shadows.m_NormalBias, 0.4f);
        EXPECT_EQ(light.m_Shadows.m_NearPlane, 0.2f);
    }

    // Which cookies survive the check: a spot light's square 2D one, a point light's cube.
    struct CookieCase
    {
        int lightType;
        // For a cube only width is used; height is ignored.
        bool cube;
        int width, height;
        bool kept;
        int errors;
    };

    class LightCookieTest : public LightDataTest, public ::testing::WithParamInterface<CookieCase> {};

    TEST_P(LightCookieTest, CheckConsistencyKeepsOnlyFittingCookies)
    {
        const CookieCase& c = GetParam();
        // Has to exist before the first CheckConsistency call, or the error it logs would not be
        // counted.
        threads_test::LogCapture log;
        Texture* cookie = c.cube ? MakeCube(c.width) : Make2D(c.width, c.height);
        m_Light->m_Type = c.lightType;
        m_Light->m_Cookie = PPtr<Texture>(cookie);
        m_Light->m_OwnerInstanceID = 4242;
        m_Light->CheckConsistency();
        EXPECT_EQ(m_Light->m_Cookie.Get() != nullptr, c.kept);
        EXPECT_EQ(cameratest::CountMessages(log, kSquareCookieError), c.errors);

        // Once per check: a second check with the cookie gone logs nothing more.
        m_Light->CheckConsistency();
        EXPECT_EQ(cameratest::CountMessages(log, kSquareCookieError), c.errors);
    }

    // Only the non-square 2D cookie on a spot light logs an error. A cookie of the wrong kind,
    // such as a cube on a spot light or a 2D texture on a point light, is dropped silently.
    // Directional lights take 2D cookies of any shape, as the 256 by 128 case shows, but no cubes.
    INSTANTIATE_TEST_SUITE_P(Cookies, LightCookieTest,
                             ::testing::Values(CookieCase{kLightSpot, false, 128, 64, false, 1},
                                               CookieCase{kLightSpot, false, 128, 128, true, 0},
                                               CookieCase{kLightSpot, true, 64, 64, false, 0},
                                               CookieCase{kLightPoint, false, 64, 64, false, 0},
                                               CookieCase{kLightPoint, true, 64, 64, true, 0},
                                               CookieCase{kLightDirectional, false, 256, 128, true, 0},
                                               CookieCase{kLightDirectional, true, 64, 64, false, 0}));

    TEST_F(LightDataTest, CheckConsistencyClampsSettings)
    {
        SharedLightData& light = *m_Light;
        // Every value set here is out of range. Numbers move to the nearest bound, so type -3
        // becomes the lowest type, kLightSpot, while the unknown lightmapping value 3 falls back
        // to realtime.
        light.m_Type = -3;
        light.m_SpotAngle = 0.0f;
        light.m_Lightmapping = 3;
        light.m_Range = -1.0f;
        light.m_Intensity = -2.0f;
        light.m_AreaSize = Vector2f(-1.0f, -4.0f);
        light.m_CookieSize = -5.0f;
        light.m_BounceIntensity = -1.0f;
        light.m_Shadows.m_Strength = 1.5f;
        light.m_Shadows.m_Bias = 11.0f;
        light.m_Shadows.m_NormalBias = -1.0f;
        light.CheckConsistency();
        EXPECT_EQ(light.m_Type, kLightSpot);
        EXPECT_EQ(light.m_SpotAngle, 1.0f);
        EXPECT_EQ(light.m_Lightmapping, kLightmappingRealtime);
        EXPECT_EQ(light.m_Range, 0.0f);
        EXPECT_EQ(light.m_Intensity, 0.0f);
        EXPECT_EQ(light.m_AreaSize.x, 0.0f);
        EXPECT_EQ(light.m_AreaSize.y, 0.0f);
        EXPECT_EQ(light.m_CookieSize, 0.0f);
        EXPECT_EQ(light.m_BounceIntensity, 0.0f);
        EXPECT_EQ(light.m_Shadows.m_Strength, 1.0f);
        EXPECT_EQ(light.m_Shadows.m_Bias, 10.0f);
        EXPECT_EQ(light.m_Shadows.m_NormalBias, 0.0f);

        // Second pass for the upper bounds. Type 7 is clamped to kLightArea, and the baked result
        // shows that the area light rule acts on the clamped type, not on the value that was
        // stored.
        light.m_Type = 7;
        light.m_SpotAngle = 200.0f;
        light.m_Lightmapping = kLightmappingMixed;
        light.CheckConsistency();
        EXPECT_EQ(light.m_Type, kLightArea);
        EXPECT_EQ(light.m_SpotAngle, 179.0f);
        EXPECT_EQ(light.m_Lightmapping, kLightmappingBaked) << "area lights are baked whatever was stored";
    }

    struct NearPlaneCase
    {
        float range, nearPlane, expected;
    };

    class LightNearPlaneTest : public LightDataTest, public ::testing::WithParamInterface<NearPlaneCase> {};

    TEST_P(LightNearPlaneTest, NearPlaneClampsToTheRangeBound)
    {
        m_Light->m_Range = GetParam().range;
        m_Light->m_Shadows.m_NearPlane = GetParam().nearPlane;
        m_Light->CheckConsistency();
        EXPECT_FLOAT_EQ(m_Light->m_Shadows.m_NearPlane, GetParam().expected);
    }

    // The expected values fit a lower bound of min(0.1, 0.01 * range): range 100 gives 0.1, range
    // 1 gives 0.01 and range 0 gives 0. At range 100 a near plane of 20 is cut to 10, and 0.5 at
    // range 10 is already valid and stays.
    INSTANTIATE_TEST_SUITE_P(NearPlanes, LightNearPlaneTest,
                             ::testing::Values(NearPlaneCase{100.0f, 0.0001f, 0.1f}, NearPlaneCase{1.0f, 0.0001f, 0.01f},
                                               NearPlaneCase{100.0f, 20.0f, 10.0f}, NearPlaneCase{0.0f, -1.0f, 0.0f},
                                               NearPlaneCase{10.0f, 0.5f, 0.5f}));

    TEST_F(LightDataTest, PrecalcDerivesColourSpotTermsAndAreaRange)
    {
        SharedLightData& light = *m_Light;
        light.m_Color = ColorRGBAf(0.5f, 0.25f, 0.02f, 0.8f);
        light.m_Intensity = 2.0f;
        light.m_SpotAngle = 90.0f;
        light.m_AreaSize = Vector2f(2.0f, 3.0f);
        {
            cameratest::ScopedGameManager<GraphicsSettings> settings{kGraphicsSettingsSlot};
            // With linear intensity off, colour is multiplied by intensity first and converted
            // afterwards: green is 0.25 * 2 = 0.5, then GammaToLinear. Blue reaches 0.04, still on
            // the straight part of the sRGB curve, hence the division by 12.92. Alpha is only
            // scaled, 0.8 * 2 = 1.6.
            settings->SetLightsUseLinearIntensity(false);
            light.Precalc();
            EXPECT_FLOAT_EQ(light.m_FinalColor.r, 1.0f);  // 0.5 × 2 converted
            EXPECT_FLOAT_EQ(light.m_FinalColor.g, GammaToLinear(0.5f));
            EXPECT_FLOAT_EQ(light.m_FinalColor.b, 0.04f / 12.92f);
            EXPECT_FLOAT_EQ(light.m_FinalColor.a, 1.6f);

            // Now the colour is converted first and the linear result multiplied by intensity.
            // Precalc has to run again after each change, because m_FinalColor is a stored result.
            settings->SetLightsUseLinearIntensity(true);
            light.Precalc();
            EXPECT_FLOAT_EQ(light.m_FinalColor.r, GammaToLinear(0.5f) * 2.0f);
            EXPECT_FLOAT_EQ(light.m_FinalColor.b, 0.02f / 12.92f * 2.0f);
            EXPECT_FLOAT_EQ(light.m_FinalColor.a, 1.6f);

            // The temperature tint multiplies the colour after conversion to linear, channel by
            // channel.
            light.m_UseColorTemperature = true;
            light.m_ColorTemperature = 3000.0f;
            light.Precalc();
            const ColorRGBAf warm = ColorFromTemperature(3000.0f);
            EXPECT_FLOAT_EQ(light.m_FinalColor.r, GammaToLinear(0.5f) * warm.r * 2.0f);
            EXPECT_FLOAT_EQ(light.m_FinalColor.g, GammaToLinear(0.25f) * warm.g * 2.0f);
            EXPECT_FLOAT_EQ(light.m_FinalColor.b, 0.02f / 12.92f * warm.b * 2.0f);
        }
        // Half of 90 degrees is 45, whose cotangent is 1 and inverse cosine sqrt(2).
        EXPECT_NEAR(light.m_CotanHalfSpotAngle, 1.0f, 1e-6f);
        EXPECT_NEAR(light.m_InvCosHalfSpotAngle, sqrtf(2.0f), 1e-5f);
        // Intensity 2 over the 0.005 threshold is 400, less 1 is 399; its root, about 19.975,
        // times half of the longer side 3 gives about 29.96. The light is still a point light, so
        // the range is computed whatever the type.
        EXPECT_NEAR(light.m_AreaLightRange, sqrtf(2.0f / 0.005f - 1.0f) * 3.0f * 0.5f, 1e-4f);
    }

    TEST_F(LightDataTest, DimAreaLightHasRangeZeroNotNaN)
    {
        // The range formula takes the root of intensity / 0.005 - 1. That is -0.8 for 0.001 and -1
        // for 0, which would give NaN without a guard, and exactly 0 for 0.005.
        for (float intensity : {0.001f, 0.0f, 0.005f})
        {
            m_Light->m_Type = kLightArea;
            m_Light->m_Intensity = intensity;
            m_Light->Precalc();
            EXPECT_EQ(m_Light->m_AreaLightRange, 0.0f) << intensity;
        }
    }

    // The stored mask (0x10001 when never baked, 0x20002 for area lights) and the bake mode
    // it reduces to.
    struct BakeCase
    {
        int type;
        int32_t stored;
        uint32_t mask;
        int mode;
    };

    class LightBakeTest : public LightDataTest, public ::testing::WithParamInterface<BakeCase> {};

    TEST_P(LightBakeTest, TheLightmappingMaskAndBakeMode)
    {
        const BakeCase& c = GetParam();
        m_Light->m_Type = c.type;
        m_Light->m_BakingOutput.lightmappingMask = c.stored;
        EXPECT_EQ(GetLightmappingMask(*m_Light), c.mask);
        EXPECT_EQ(GetLightBakeMode(*m_Light), c.mode);
    }

    // A stored 0 counts as never baked, but 0x10000 is not zero and passes through unchanged. In
    // 0x6 both the 0x2 and 0x4 bits are set and baked wins over mixed. An area light ignores its
    // stored 0x1 altogether.
    INSTANTIATE_TEST_SUITE_P(Masks, LightBakeTest,
                             ::testing::Values(BakeCase{kLightPoint, 0, 0x10001u, kLightBakeModeRealtime},
                                               BakeCase{kLightPoint, 0x4, 0x4u, kLightBakeModeMixed},
                                               BakeCase{kLightPoint, 0x20002, 0x20002u, kLightBakeModeBaked},
                                               BakeCase{kLightPoint, 0x6, 0x6u, kLightBakeModeBaked},
                                               BakeCase{kLightPoint, 0x10000, 0x10000u, kLightBakeModeRealtime},
                                               BakeCase{kLightArea, 0x1, 0x20002u, kLightBakeModeBaked}));

    TEST_F(LightDataTest, TransformAndCookieValues)
    {
        GameObject* go = CreateGameObjectWithComponents("Light", "Transform", nullptr);
        m_GameObjects.push_back(go->GetInstanceID());
        Transform* transform = go->QueryComponent<Transform>();
        transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        transform->SetLocalScale(Vector3f(4.0f, 4.0f, 4.0f));
        m_Light->UpdateMatrices(*transform);
        // The point one unit along local z lands at 3 + 1 = 4. Had the scale of 4 been included, z
        // would be 3 + 4 = 7.
        const Vector3f origin = MulPoint(m_Light->m_LocalToWorld, Vector3f(0.0f, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(origin.z, 4.0f) << "no scale";
        // The light's own world position must map back to the local origin.
        const Vector3f back = MulPoint(m_Light->m_WorldToLocal, Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_FLOAT_EQ(back.x, 0.0f);
        EXPECT_FLOAT_EQ(back.y, 0.0f);
        EXPECT_FLOAT_EQ(back.z, 0.0f);

        m_Light->UpdateCookieData();
        EXPECT_EQ(m_Light->m_CookieData.textureID, 0);
        // Unequal sides would expose a swap of width and height. The light is still a point light,
        // so UpdateCookieData takes the cookie as it is and leaves the fitting rules to
        // CheckConsistency.
        Texture* cookie = Make2D(32, 16);
        m_Light->m_Cookie = PPtr<Texture>(cookie);
        m_Light->UpdateCookieData();
        EXPECT_EQ(m_Light->m_CookieData.textureID, cookie->GetTextureID());
        EXPECT_NE(m_Light->m_CookieData.textureID, 0);
        EXPECT_EQ(m_Light->m_CookieData.width, 32);
        EXPECT_EQ(m_Light->m_CookieData.height, 16);
        EXPECT_FLOAT_EQ(m_Light->m_CookieData.texelSizeX, 1.0f / 32.0f);
        EXPECT_FLOAT_EQ(m_Light->m_CookieData.texelSizeY, 1.0f / 16.0f);
    }
}

}  // namespace light_data_tests
