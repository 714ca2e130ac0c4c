// The mirror on Mesa's OpenGL ES 3 device, read back: two cameras render a red left eye and a
// blue right eye into the eye textures, then the mirror draws them side by side (mode 3) or
// through the distortion meshes (mode 4), black outside the lens area.
#include "Runtime/VR/Tests/VRTestSupport.h"

#include <stdlib.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/VR/VREyeTextures.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

using namespace vrtest;
using pixel_test::PixelIs;

namespace
{
    const int kSize = 64;
    const uint8_t kRed[3] = {255, 0, 0};
    const uint8_t kBlue[3] = {0, 0, 255};
    const uint8_t kBlack[3] = {0, 0, 0};

    // The lens area: each eye's grid squeezed into the middle half of its texture's square.
    void CentredGrid(int, int columns, int rows, float* positions, float* uvs, uint16_t* indices)
    {
        int out = 0;
        for (int i = 0; i < rows; ++i)
            for (int k = 0; k < columns; ++k)
            {
                const int n = i * columns + k;
                uvs[n * 2] = (float)k / (float)(columns - 1);
                uvs[n * 2 + 1] = (float)i / (float)(rows - 1);
                positions[n * 2] = 0.25f + 0.5f * uvs[n * 2];
                positions[n * 2 + 1] = 0.25f + 0.5f * uvs[n * 2 + 1];
                if (i >= 1 && k >= 1)
                {
                    const uint16_t quad[6] = {(uint16_t)n, (uint16_t)(n - columns), (uint16_t)(n - columns - 1),
                                              (uint16_t)(n - columns - 1), (uint16_t)(n - 1), (uint16_t)n};
                    for (uint16_t index : quad)
                        indices[out++] = index;
                }
            }
    }

    class VRMirrorGLES : public VRFixture
    {
    protected:
        static void SetUpTestSuite()
        {
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            s_Holder = new gles_test::DeviceHolder;
            s_BackBuffer = new gles_test::DepthStencilBackBuffer;
            if (s_Holder->Start(kGLContextLevelES30, true))
                s_BackBuffer->Attach(*s_Holder->device, kSize);
        }
        static void TearDownTestSuite()
        {
            if (s_Holder->device != nullptr)
                s_BackBuffer->Release(*s_Holder->device);
            s_Holder->Stop();
            delete s_BackBuffer;
            delete s_Holder;
        }

        void SetUp() override
        {
            VRFixture::SetUp();
            if (s_Holder->device == nullptr)
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            device = s_Holder->device;
            ASSERT_TRUE(s_BackBuffer->complete);
            device->InvalidateState();
            SetGfxDevice(device);
            SetScreenSize(kSize, kSize);
            CreateGlobalShaderState();
            SetGameManager(kScriptMapperSlot, m_Mapper.operator->());
            for (int kind : {shaderkit::kBuiltinBlitCopy, shaderkit::kBuiltinVRDistortion})
            {
                Shader* shader = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(kind));
                ASSERT_NE(shader, nullptr);
                m_Shaders.push_back(shader);
                m_Mapper->GetShaders().Add(PPtr<Shader>(shader), shaderkit::GetBuiltinShaderInfo(kind).parsedName);
            }
            Camera::ForgetBlitCopyMaterials();
        }
        void TearDown() override
        {
            if (device != nullptr)
            {
                Manager().UnloadDevice();
                for (InstanceID id : m_GameObjects)
                    if (Object* go = Object::IDToPointer(id))
                        DestroyObjectImmediate(go);
                m_GameObjects.clear();
                Camera::ForgetBlitCopyMaterials();
                for (Shader* shader : m_Shaders)
                    DeleteObjectInternal(shader);
                ProcessQueuedShaderChanges();
            }
            VRFixture::TearDown();
        }

        // The fake provider with one per-eye set of 32 x 32 eyes, rendering.
        VRDevice& Start(int mirrorMode)
        {
            Register("fake");
            Manager().LoadDevice({core::string("fake")}, true);
            VRDevice& vr = *GetVRDevice();
            VRDeviceState& state = vr.GetState();
            state.supportedLayouts = kVRLayoutPerEye;
            state.eyeWidth = state.eyeHeight = 32;
            state.setCount = 1;
            state.mirrorMode = mirrorMode;
            state.getDistortionGrid = &CentredGrid;
            vr.StartRendering();
            EXPECT_TRUE(vr.GetActive());
            return vr;
        }

        // A camera clearing its eye texture to the colour, rendered on its own.
        void RenderEye(VRDevice& vr, int eye, const ColorRGBAf& color)
        {
            Camera* camera = MakeCamera(eye == 0 ? "Left" : "Right");
            camera->SetClearFlags(2);
            camera->SetBackgroundColor(color);
            camera->SetHDR(false);
            camera->SetAllowMSAA(false);
            camera->SetStereoTargetEye(0);
            camera->SetTargetTexture(vr.GetEyeTexture(eye));
            camera->StandaloneRender(kCameraRenderSetTargets, nullptr, "", &Camera::GetDefaultPerformRenderFunction());
        }

        // A frame: the left eye red, the right blue, a grey back buffer, then the mirror.
        void RedAndBlueEyesThenMirror(VRDevice& vr)
        {
            vr.FrameBegin();
            ASSERT_NE(vr.GetEyeTexture(0), nullptr);
            RenderEye(vr, 0, ColorRGBAf(1, 0, 0, 1));
            RenderEye(vr, 1, ColorRGBAf(0, 0, 1, 1));
            RenderTexture::SetActive(nullptr);
            device->SetViewport(RectInt{0, 0, kSize, kSize});
            device->Clear(kGfxClearAll, ColorRGBAf(0.5f, 0.5f, 0.5f, 1), 1.0f, 0);
            vr.RenderMirror();
        }

        pixel_test::Image BackBuffer()
        {
            pixel_test::Image image(kSize, kSize);
            ImageView view(kSize, kSize, kSize * 4, kTexFormatRGBA32, image.rgba.data());
            RenderTexture::SetActive(nullptr);
            EXPECT_TRUE(device->ReadbackImage(view, 0, 0, kSize, kSize, 0, 0));
            return image;
        }

        static inline gles_test::DeviceHolder* s_Holder = nullptr;
        static inline gles_test::DepthStencilBackBuffer* s_BackBuffer = nullptr;
        GfxDeviceGLES* device = nullptr;
        cameratest::ScopedGameManager<ScriptMapper> m_Mapper{kScriptMapperSlot};
        std::vector<Shader*> m_Shaders;
    };
}

TEST_F(VRMirrorGLES, ModeThreeShowsTheLeftEyeOnTheLeftAndTheRightEyeOnTheRight)
{
    VRDevice& vr = Start(3);
    RedAndBlueEyesThenMirror(vr);
    vr.BeforePresent();
    const pixel_test::Image image = BackBuffer();
    for (int y : {1, kSize / 2, kSize - 2})
    {
        EXPECT_TRUE(PixelIs(image, 1, y, kRed));
        EXPECT_TRUE(PixelIs(image, kSize / 2 - 2, y, kRed));
        EXPECT_TRUE(PixelIs(image, kSize / 2 + 1, y, kBlue));
        EXPECT_TRUE(PixelIs(image, kSize - 2, y, kBlue));
    }
}

TEST_F(VRMirrorGLES, ModeFourDrawsBothEyesThroughTheDistortionMeshesWithBlackOutsideTheLens)
{
    VRDevice& vr = Start(4);
    RedAndBlueEyesThenMirror(vr);
    const pixel_test::Image image = BackBuffer();
    // Each eye's lens covers x 0.25..0.75 of its half and y 0.25..0.75.
    EXPECT_TRUE(PixelIs(image, kSize / 4, kSize / 2, kRed));
    EXPECT_TRUE(PixelIs(image, 3 * kSize / 4, kSize / 2, kBlue));
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{kSize / 2, kSize / 2}, std::pair{kSize - 2, kSize - 2},
                               std::pair{kSize / 4, kSize / 8}, std::pair{3 * kSize / 4, kSize - 4}})
        EXPECT_TRUE(PixelIs(image, x, y, kBlack));
}
