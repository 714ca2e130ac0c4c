// The GI environment capture: the constant modes on the CPU, the skybox rendered on Mesa
// through the OpenGL ES 3 back end (gamma colour space), and its failures on the recording
// device.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"
#include "Runtime/GI/Enlighten/GIEnvironmentHashes.h"
#include "Runtime/GI/Tests/GIMetaShaderGLES.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace gi_environment_capture_tests
{
    constexpr int kResolution = 8;
    // Faces lie one after the other in a single buffer, 64 texels each.
    constexpr size_t kFaceFloats = kResolution * kResolution * kGIEnvironmentTexelFloats;

    // Every texel of the face within tolerance of rgba.
    ::testing::AssertionResult FaceIs(const std::vector<float>& faces, int face, const float rgba[4], float tolerance)
    {
        for (size_t t = 0; t < (size_t)kResolution * kResolution; ++t)
        {
            // With four floats a texel, face 2 texel 5 starts at 2 x 256 + 5 x 4 = 532.
            const float* texel = &faces[face * kFaceFloats + t * kGIEnvironmentTexelFloats];
            // The comparison is negated rather than turned round so that a NaN, which fails every
            // comparison, is reported as a mismatch. A tolerance of zero asks for exact equality.
            for (int c = 0; c < 4; ++c)
                if (!(fabsf(texel[c] - rgba[c]) <= tolerance))
                    return ::testing::AssertionFailure()
                           << "face " << face << " texel " << t << " is (" << texel[0] << ", " << texel[1] << ", "
                           << texel[2] << ", " << texel[3] << "), expected (" << rgba[0] << ", " << rgba[1] << ", "
                           << rgba[2] << ", " << rgba[3] << ")";
        }
        return ::testing::AssertionSuccess();
    }

    class GIEnvironmentCaptureTest : public cameratest::CameraFixture
    {
    protected:
        // The expected colours lie between 0 and 1, so a texel the capture never wrote still holds
        // -7 and fails.
        std::vector<float> m_Faces = std::vector<float>(kGIEnvironmentFaceCount * kFaceFloats, -7.0f);
        cameratest::ScopedGameManager<RenderSettings> m_Settings{kRenderSettingsSlot};
    };

    TEST_F(GIEnvironmentCaptureTest, TrilightGivesTheSkyUpTheGroundDownAndTheEquatorAround)
    {
        m_Settings->SetAmbientMode(kGIAmbientTrilight);
        m_Settings->SetAmbientColors(ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0.5f, 0.5f, 0.5f, 1), ColorRGBAf(0, 0, 0, 1));
        m_Settings->SetAmbientIntensity(3.0f);  // not the trilight's business
        ASSERT_TRUE(CaptureEnvironment(kResolution, m_Faces.data()));
        // The trilight's 0.5 is expected by way of 8 bits: 0.5 x 255 = 127.5 rounds up to 128. The
        // single colour of the next test is expected unrounded, with no tolerance.
        const float equator = GammaToLinear(128.0f / 255.0f);
        const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1}, grey[4] = {equator, equator, equator, 1};
        // Faces follow the usual cube map order, so 2 looks up and 3 looks down; the other four
        // take the equator colour.
        for (int face = 0; face < kGIEnvironmentFaceCount; ++face)
            EXPECT_TRUE(FaceIs(m_Faces, face, face == 2 ? white : face == 3 ? black : grey, 1e-6f));
    }

    TEST_F(GIEnvironmentCaptureTest, ASingleColourOrAnUnresolvedSkyFillsEveryFaceWithTheLinearSkyColour)
    {
        // Equator and ground are pure red and green, so using either by mistake would show. The
        // alpha of 0.75 must come through unconverted.
        m_Settings->SetAmbientColors(ColorRGBAf(0.5f, 0.25f, 0.0f, 0.75f), ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1));
        const float expected[4] = {GammaToLinear(0.5f), GammaToLinear(0.25f), 0.0f, 0.75f};
        // Mode 3 is the single colour. The skybox mode has no material set here and must fall back
        // to the same sky colour.
        for (int mode : {3, int(kGIAmbientSkybox)})
        {
            m_Settings->SetAmbientMode(mode);
            ASSERT_TRUE(CaptureEnvironment(kResolution, m_Faces.data())) << mode;
            for (int face = 0; face < kGIEnvironmentFaceCount; ++face)
                EXPECT_TRUE(FaceIs(m_Faces, face, expected, 0.0f)) << mode;
        }
        // A null buffer and a resolution of zero are refused with false.
        EXPECT_FALSE(CaptureEnvironment(kResolution, nullptr));
        EXPECT_FALSE(CaptureEnvironment(0, m_Faces.data()));
    }

    TEST_F(GIEnvironmentCaptureTest, ASkyboxOnADeviceInAnInvalidStateIsNotCaptured)
    {
        CreateGlobalShaderState();
        gi_test::TestRenderTexturePool pool;
        pool.Start();
        // A bare shader object is enough, since the capture must give up before it reads anything
        // back.
        Shader* shader = static_cast<Shader*>(
            Object::CreateInstanceOfType(::TypeOf<Shader>(), kInstanceIDNone, kMemShader, kCreateObjectDefault));
        Material* sky = Material::CreateMaterial(shader, 0);
        m_Settings->SetAmbientMode(kGIAmbientSkybox);
        m_Settings->SetSkyboxMaterial(sky);
        m_Device.SetValidState(false);
        // Cleared last, so the counts below belong to the capture and not to the set-up.
        m_Device.ClearLog();
        EXPECT_FALSE(CaptureEnvironment(kResolution, m_Faces.data()));
        // Compares the two counts instead of asking for a number: whether or not a frame was
        // begun, none may be left open.
        EXPECT_EQ(m_Device.CountCalls("BeginFrame"), m_Device.CountCalls("EndFrame"));
        EXPECT_EQ(0, m_Device.CountCalls("ReadbackImage"));
        EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount());
        // The settings let go of the material before it is destroyed, and the material goes before
        // the shader it was made from.
        m_Settings->SetSkyboxMaterial(nullptr);
        DestroyObjectImmediate(sky);
        DestroyObjectImmediate(shader);
        pool.Stop();
    }

    class GIEnvironmentCaptureGLES : public cameratest::GLESCameraFixture
    {
    protected:
        void SetUp() override
        {
            GLESCameraFixture::SetUp();
            // A skip or a fatal failure in the base SetUp returns from that function alone, so it
            // has to be checked here before going on.
            if (IsSkipped() || HasFatalFailure())
                return;
            m_Pool.Start();
        }
        void TearDown() override
        {
            // The pool's textures are released before the base fixture ends and the pool is
            // stopped after it. googletest also runs TearDown after a skipped SetUp, so these
            // calls must cope with a pool that was never started.
            m_Pool.ReleaseTextures();
            GLESCameraFixture::TearDown();
            m_Pool.Stop();
        }
        gi_test::TestRenderTexturePool m_Pool;
        ColorSpaceScope m_Gamma{0};
        cameratest::ScopedGameManager<RenderSettings> m_Settings{kRenderSettingsSlot};
    };

    TEST_F(GIEnvironmentCaptureGLES, ASixSidedSkyGivesEachFaceItsPassColourInLinearSpace)
    {
        ColorRGBAf passColors[6];
        // Red climbs in steps of 0.2, green falls by the same and blue alternates, so no two
        // passes share a colour and swapped faces are noticed. Pass 3 is (0.6, 0.4, 0.5).
        for (int pass = 0; pass < 6; ++pass)
            passColors[pass] = ColorRGBAf(pass / 5.0f, 1.0f - pass / 5.0f, (pass % 2) * 0.5f, 1.0f);
        Shader* shader = gi_test::MakeSixSidedSkyShader("Test/SixSidedSky", passColors);
        ASSERT_NE(shader, nullptr);
        objects.push_back(shader->GetInstanceID());
        Material* sky = Material::CreateMaterial(shader, 0);
        objects.push_back(sky->GetInstanceID());
        ASSERT_EQ(6, sky->GetPassCount());
        m_Settings->SetAmbientMode(kGIAmbientSkybox);
        m_Settings->SetSkyboxMaterial(sky);

        std::vector<float> faces(kGIEnvironmentFaceCount * kFaceFloats, -7.0f);
        // Indexed by cube face: face 0 shows the colour of pass 2, (0.4, 0.6, 0), and face 4 that
        // of pass 0.
        const int passForFace[6] = {2, 3, 4, 5, 0, 1};
        for (float intensity : {1.0f, 0.5f})
        {
            m_Settings->SetAmbientIntensity(intensity);
            ASSERT_TRUE(CaptureEnvironment(kResolution, faces.data()));
            for (int face = 0; face < kGIEnvironmentFaceCount; ++face)
            {
                const ColorRGBAf& c = passColors[passForFace[face]];
                // The intensity scales the gamma colour before the conversion, not the linear
                // result: red 1 at intensity 0.5 gives GammaToLinear(0.5), about 0.21, and not
                // 0.5.
                const float expected[4] = {GammaToLinear(intensity * c.r), GammaToLinear(intensity * c.g),
                                           GammaToLinear(intensity * c.b), 1.0f};
                EXPECT_TRUE(FaceIs(faces, face, expected, 0.01f)) << "intensity " << intensity;
            }
            // Checked after each capture: the back buffer must be active again and no temporary
            // buffer still taken.
            EXPECT_TRUE(device->IsActiveRenderTargetBackBuffer());
            EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount());
        }
        m_Settings->SetSkyboxMaterial(nullptr);
    }
}
