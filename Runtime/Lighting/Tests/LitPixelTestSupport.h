#pragma once
// What the lighting pixel tests share: a read-back texel against a colour worked out on the
// CPU (clamped to [0, 1]) within 2/255 a channel, and the fixture of a lit scene: the
// forward path on every tier, flat ambient light of the test's sky colour, no pixel lights
// until asked, gamma colour space, and an orthographic camera 10 before the origin looking
// down +z, 4 units high (16 pixels a unit, the origin at pixel (32, 32)), cleared to black.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/QualitySettings.h"

namespace lightingtest
{
    inline ::testing::AssertionResult TexelIs(const pixel_test::Image& image, int x, int y, const Vector3f& expected)
    {
        const uint8_t* p = image.At(x, y);
        const float e[3] = {expected.x, expected.y, expected.z};
        for (int c = 0; c < 3; ++c)
        {
            const float clamped = e[c] < 0.0f ? 0.0f : (e[c] > 1.0f ? 1.0f : e[c]);
            if (fabsf((float)p[c] - clamped * 255.0f) > 2.0f)
                return ::testing::AssertionFailure() << "texel (" << x << ", " << y << ") is (" << (int)p[0] << ", "
                                                     << (int)p[1] << ", " << (int)p[2] << "), expected ("
                                                     << e[0] * 255.0f << ", " << e[1] * 255.0f << ", "
                                                     << e[2] * 255.0f << ")";
        }
        return ::testing::AssertionSuccess();
    }

    class LitGLESFixture : public cameratest::GLESCameraFixture
    {
    protected:
        explicit LitGLESFixture(const ColorRGBAf& sky) : m_Sky(sky) {}

        void SetUp() override
        {
            GLESCameraFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
                m_Graphics->GetTierSettingsForEditing(tier).renderingPath = 1;
            m_Settings->SetAmbientMode(kAmbientFlat);
            m_Settings->SetAmbientColors(m_Sky, m_Sky, m_Sky);
            m_Settings->Apply();
            SetPixelLights(0);
        }

        void SetPixelLights(int count)
        {
            m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()].pixelLightCount = count;
        }

        Camera* MakeViewCamera()
        {
            Camera* camera = MakeCamera("Camera");
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(2.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            camera->SetClearFlags(2);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            camera->SetHDR(false);
            camera->SetAllowMSAA(false);
            camera->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(kEye);
            return camera;
        }

        const Vector3f kEye = Vector3f(0.0f, 0.0f, -10.0f);
        const ColorRGBAf m_Sky;
        cameratest::ScopedGameManager<GraphicsSettings> m_Graphics{kGraphicsSettingsSlot};
        cameratest::ScopedGameManager<QualitySettings> m_Quality{kQualitySettingsSlot};
        cameratest::ScopedGameManager<RenderSettings> m_Settings{kRenderSettingsSlot};
        ColorSpaceScope m_Gamma{0};
    };
}
