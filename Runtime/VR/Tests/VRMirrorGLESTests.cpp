// The mirror on Mesa's OpenGL ES 3 device, read back: two cameras render a red left eye and a
// blue right eye into the eye textures, then the mirror draws them side by side (mode 3) or
// through the distortion meshes (mode 4), black outside the lens area. The eye textures are
// the engine's own for the recording provider, and the cardboard provider's swap-chain
// framebuffers (the stand-in viewer library's, made in the device's context) for cardboard.
#include "Runtime/VR/Tests/VRTestSupport.h"

#include <stdlib.h>

#include <functional>

#include "Platform/Host/HostGraphics.h"
#include "Platform/VR/PluginClassRegistry.h"
#include "Platform/VR/StandInViewerLibrary.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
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
#include "Runtime/VR/Cardboard/CardboardDevice.h"
#include "Runtime/VR/VREyeTextures.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace vr_mirror_gles_tests
{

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
            LoadShaders();
        }
        void TearDown() override
        {
            if (device != nullptr)
            {
                ReleaseScene();
                UseDirectDevice();
                vrplugin::UnregisterClass("MorvaGoogleVRCardboardIntegration");
                viewer::ResetStandInViewer();
            }
            VRFixture::TearDown();
        }

        // The built-in blit and distortion shaders read under the current device.
        void LoadShaders()
        {
            for (int kind : {shaderkit::kBuiltinBlitCopy, shaderkit::kBuiltinVRDistortion})
            {
                Shader* shader = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(kind));
                ASSERT_NE(shader, nullptr);
                m_Shaders.push_back(shader);
                m_Mapper->GetShaders().Add(PPtr<Shader>(shader), shaderkit::GetBuiltinShaderInfo(kind).parsedName);
            }
            Camera::ForgetBlitCopyMaterials();
        }
        // The VR device and everything drawn and drawn with, gone while its device is current.
        void ReleaseScene()
        {
            Manager().UnloadDevice();
            for (InstanceID id : m_GameObjects)
                if (Object* go = Object::IDToPointer(id))
                    DestroyObjectImmediate(go);
            m_GameObjects.clear();
            Camera::ForgetBlitCopyMaterials();
            for (Shader* shader : m_Shaders)
                DeleteObjectInternal(shader);
            m_Shaders.clear();
            ProcessQueuedShaderChanges();
        }
        // From here on behind the threaded client, the shaders read again under it.
        void UseThreadedDevice()
        {
            ReleaseScene();
            SetRealGfxDevice(device);
            m_Client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, true, 0, 0x400000);
            m_Client->AttachRealDevice(device, false);
            ASSERT_TRUE(m_Client->StartWorkerThread());
            SetGfxDevice(m_Client);
            LoadShaders();
        }
        void UseDirectDevice()
        {
            if (m_Client == nullptr)
                return;
            m_Client->Finish();
            MORVA_DELETE(m_Client, kMemGfxDevice);
            m_Client = nullptr;
            SetRealGfxDevice(nullptr);
            device->AcquireThreadOwnership();
            SetGfxDevice(device);
        }
        GfxDevice& Target() { return m_Client != nullptr ? *static_cast<GfxDevice*>(m_Client) : *device; }
        // The back end's record of a surface once the render thread has caught up.
        RenderSurfaceBase* RealSurface(RenderSurfaceBase* surface)
        {
            if (m_Client == nullptr)
                return surface;
            m_Client->Finish();
            return m_Client->GetRealRenderSurface(surface);
        }
        void CatchUp()
        {
            if (m_Client != nullptr)
                m_Client->Finish();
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

        // The cardboard provider over the stand-in library, 64 x 64 per eye at scale 1.
        VRDevice& StartCardboard(int mirrorMode)
        {
            viewer::ResetStandInViewer();
            viewer::StandInViewerScript().recommended = {2 * kSize, kSize};
            viewer::RegisterCardboardIntegrationClass();
            RegisterCardboardDevice();
            PublishVRPluginInterface();
            Manager().LoadDevice({core::string("cardboard")}, true);
            VRDevice& vr = *GetVRDevice();
            EXPECT_NE(GetCardboardDevice(), nullptr);
            vr.GetState().mirrorMode = mirrorMode;
            vr.StartRendering();
            EXPECT_TRUE(vr.GetActive());
            return vr;
        }

        // The eye texture's pixels, read through the device from what it renders into.
        pixel_test::Image EyeTexture(RenderTexture* texture)
        {
            pixel_test::Image image(texture->GetWidth(), texture->GetHeight());
            ImageView view(texture->GetWidth(), texture->GetHeight(), texture->GetWidth() * 4, kTexFormatRGBA32,
                           image.rgba.data());
            RenderTexture::SetActive(texture);
            EXPECT_TRUE(Target().ReadbackImage(view, 0, 0, texture->GetWidth(), texture->GetHeight(), 0, 0));
            RenderTexture::SetActive(nullptr);
            return image;
        }

        // Cardboard eyes render into its swap chain; mode 3 then shows red left, blue right.
        void ExpectCardboardModeThree();
        // Mode 4: both eyes through the cardboard lens grid, black around the lenses.
        void ExpectCardboardModeFour();

        // Mode 3's picture: the left eye's red on the left half, the right eye's blue on the right.
        static void ExpectRedLeftBlueRight(const pixel_test::Image& image)
        {
            for (int y : {1, kSize / 2, kSize - 2})
            {
                EXPECT_TRUE(PixelIs(image, 1, y, kRed));
                EXPECT_TRUE(PixelIs(image, kSize / 2 - 2, y, kRed));
                EXPECT_TRUE(PixelIs(image, kSize / 2 + 1, y, kBlue));
                EXPECT_TRUE(PixelIs(image, kSize - 2, y, kBlue));
            }
        }

        // Mode 4's picture: red and blue at the middles of the halves, black in the corners,
        // between the lenses and at the points given.
        static void ExpectEyesThroughLenses(const pixel_test::Image& image,
                                            std::initializer_list<std::pair<int, int>> alsoBlack)
        {
            EXPECT_TRUE(PixelIs(image, kSize / 4, kSize / 2, kRed));
            EXPECT_TRUE(PixelIs(image, 3 * kSize / 4, kSize / 2, kBlue));
            std::vector<std::pair<int, int>> black = {{1, 1}, {kSize / 2, kSize / 2}, {kSize - 2, kSize - 2}};
            black.insert(black.end(), alsoBlack.begin(), alsoBlack.end());
            for (const auto& [x, y] : black)
                EXPECT_TRUE(PixelIs(image, x, y, kBlack)) << x << " " << y;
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
            Target().SetViewport(RectInt{0, 0, kSize, kSize});
            Target().Clear(kGfxClearAll, ColorRGBAf(0.5f, 0.5f, 0.5f, 1), 1.0f, 0);
            vr.RenderMirror();
        }

        pixel_test::Image BackBuffer()
        {
            pixel_test::Image image(kSize, kSize);
            ImageView view(kSize, kSize, kSize * 4, kTexFormatRGBA32, image.rgba.data());
            RenderTexture::SetActive(nullptr);
            EXPECT_TRUE(Target().ReadbackImage(view, 0, 0, kSize, kSize, 0, 0));
            return image;
        }

        static inline gles_test::DeviceHolder* s_Holder = nullptr;
        static inline gles_test::DepthStencilBackBuffer* s_BackBuffer = nullptr;
        GfxDeviceGLES* device = nullptr;
        GfxDeviceClient* m_Client = nullptr;
        cameratest::ScopedGameManager<ScriptMapper> m_Mapper{kScriptMapperSlot};
        std::vector<Shader*> m_Shaders;
    };
}

TEST_F(VRMirrorGLES, ModeThreeShowsTheLeftEyeOnTheLeftAndTheRightEyeOnTheRight)
{
    VRDevice& vr = Start(3);
    RedAndBlueEyesThenMirror(vr);
    vr.BeforePresent();
    ExpectRedLeftBlueRight(BackBuffer());
}

TEST_F(VRMirrorGLES, ModeFourDrawsBothEyesThroughTheDistortionMeshesWithBlackOutsideTheLens)
{
    VRDevice& vr = Start(4);
    RedAndBlueEyesThenMirror(vr);
    // Each eye's lens covers x 0.25..0.75 of its half and y 0.25..0.75.
    ExpectEyesThroughLenses(BackBuffer(), {{kSize / 4, kSize / 8}, {3 * kSize / 4, kSize - 4}});
}

namespace
{
    class VRMirrorGLESThreaded : public VRMirrorGLES
    {
    protected:
        void SetUp() override
        {
            VRMirrorGLES::SetUp();
            if (device != nullptr)
                UseThreadedDevice();
        }
    };
}

// Both eyes' surfaces are made (and the swap chain with them) on the render thread.
TEST_F(VRMirrorGLESThreaded, CardboardEyesRenderIntoTheSwapChainAndModeThreeShowsThemSideBySide)
{
    ExpectCardboardModeThree();
}

TEST_F(VRMirrorGLES, CardboardEyesRenderIntoTheSwapChainAndModeThreeShowsThemSideBySide)
{
    ExpectCardboardModeThree();
}

void VRMirrorGLES::ExpectCardboardModeThree()
{
    VRDevice& vr = StartCardboard(3);
    RedAndBlueEyesThenMirror(vr);
    RenderTexture* left = vr.GetEyeTexture(0);
    RenderTexture* right = vr.GetEyeTexture(1);
    ASSERT_NE(right, nullptr);
    // Each eye renders into its buffer of the frame acquired when the surfaces were made.
    const uint32_t leftFramebuffer = GLESSurfaceFramebuffer(RealSurface(left->GetColorSurface()));
    const uint32_t rightFramebuffer = GLESSurfaceFramebuffer(RealSurface(right->GetColorSurface()));
    EXPECT_NE(leftFramebuffer, 0u);
    EXPECT_NE(rightFramebuffer, 0u);
    EXPECT_NE(leftFramebuffer, rightFramebuffer);
    EXPECT_EQ((int32_t)leftFramebuffer, GetCardboardDevice()->GetRenderContext().imageNames[0]);
    const pixel_test::Image leftPixels = EyeTexture(left);
    const pixel_test::Image rightPixels = EyeTexture(right);
    EXPECT_TRUE(PixelIs(leftPixels, left->GetWidth() / 2, left->GetHeight() / 2, kRed));
    EXPECT_TRUE(PixelIs(rightPixels, right->GetWidth() / 2, right->GetHeight() / 2, kBlue));

    vr.BeforePresent();
    CatchUp();
    EXPECT_EQ(viewer::StandInViewerScript().submittedImages, std::vector<int32_t>{0});
    ExpectRedLeftBlueRight(BackBuffer());
    vr.AfterPresent();
}

// A new recommended size makes the eye textures again over a new swap chain, which the eyes
// render into as before.
TEST_F(VRMirrorGLES, ANewRecommendedSizeMakesTheEyesAgainOverANewSwapChain)
{
    VRDevice& vr = StartCardboard(3);
    RedAndBlueEyesThenMirror(vr);
    const int widthBefore = vr.GetEyeTexture(0)->GetWidth();
    viewer::StandInViewerScript().recommended = {kSize, kSize / 2};
    vr.BeforePresent();  // the size is checked after the frame went to the viewer
    vr.AfterPresent();
    RedAndBlueEyesThenMirror(vr);  // the frame's start asks for the new eye textures
    RenderTexture* left = vr.GetEyeTexture(0);
    ASSERT_NE(left, nullptr);
    EXPECT_LT(left->GetWidth(), widthBefore);
    EXPECT_EQ((int32_t)GLESSurfaceFramebuffer(left->GetColorSurface()),
              GetCardboardDevice()->GetRenderContext().imageNames[0]);
    EXPECT_TRUE(PixelIs(EyeTexture(left), left->GetWidth() / 2, left->GetHeight() / 2, kRed));
    vr.BeforePresent();
    ExpectRedLeftBlueRight(BackBuffer());
    vr.AfterPresent();
}

TEST_F(VRMirrorGLES, CardboardModeFourDrawsTheSwapChainEyesThroughTheLensWithBlackAround)
{
    ExpectCardboardModeFour();
}

TEST_F(VRMirrorGLESThreaded, CardboardModeFourDrawsTheSwapChainEyesThroughTheLensWithBlackAround)
{
    ExpectCardboardModeFour();
}

void VRMirrorGLES::ExpectCardboardModeFour()
{
    VRDevice& vr = StartCardboard(4);
    RedAndBlueEyesThenMirror(vr);
    // The stand-in lens pushes points outwards, so each eye's grid lies inside its half.
    ExpectEyesThroughLenses(BackBuffer(), {{kSize - 2, 1}, {1, kSize - 2}, {kSize / 4, 1}});
    vr.BeforePresent();
    vr.AfterPresent();
}

namespace
{
    // A VR device whose eye-surface answers a test scripts; it records what the back end
    // tells it.
    class EyeSurfaceDevice : public cameratest::VRDeviceStub
    {
    public:
        bool OnEyeSurfaceCreated(uintptr_t nativeTexture, RenderSurfaceBase* surface, bool& providerOwned,
                                 intptr_t& surfaceId) override
        {
            createdNames.push_back((uint32_t)nativeTexture);
            createdSurfaces.push_back(surface);
            providerOwned = true;
            surfaceId = answerSurfaceId;
            if (giveStorage != nullptr)
                giveStorage((uint32_t)nativeTexture);
            return answerCreated;
        }
        bool OnEyeSurfaceReleased(RenderSurfaceBase* surface) override
        {
            releasedSurfaces.push_back(surface);
            return answerReleased;
        }

        bool answerCreated = true;
        bool answerReleased = true;
        intptr_t answerSurfaceId = 0;
        std::function<void(uint32_t)> giveStorage;
        std::vector<uint32_t> createdNames;
        std::vector<RenderSurfaceBase*> createdSurfaces;
        std::vector<RenderSurfaceBase*> releasedSurfaces;
    };

    // The back end's side of eye textures whose storage the VR device may supply.
    class VREyeSurfaceGLES : public VRMirrorGLES
    {
    protected:
        void SetUp() override
        {
            VRMirrorGLES::SetUp();
            if (device == nullptr)
                return;
            m_Previous = GetIVRDevice();
            SetIVRDevice(&m_VR);
            isTexture = reinterpret_cast<GLboolean (*)(GLuint)>(host::FindLoadedSymbol("glIsTexture"));
            ASSERT_NE(isTexture, nullptr);
        }
        void TearDown() override
        {
            if (device != nullptr)
                SetIVRDevice(m_Previous);
            VRMirrorGLES::TearDown();
        }

        RenderTexture* MakeEyeTexture(bool allocateWithVRDevice)
        {
            RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            texture->Reset();
            texture->AwakeAfterLoad(4);
            texture->SetWidth(16);
            texture->SetHeight(16);
            texture->SetColorFormat(0);
            texture->SetDepthFormat(0);
            texture->SetVRUsage(1);
            texture->SetEyeTexture(true);
            texture->SetAllocateWithVRDevice(allocateWithVRDevice);
            EXPECT_TRUE(texture->Create());
            return texture;
        }

        // A framebuffer of the test's own with a 16 x 16 colour texture.
        void MakeFramebuffer(uint32_t& framebuffer, uint32_t& color)
        {
            GLEntryPointsGLES& gl = device->GetGL().gl;
            gl.glGenTextures(1, &color);
            gl.glBindTexture(GL_TEXTURE_2D, color);
            gl.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 16, 16);
            gl.glGenFramebuffers(1, &framebuffer);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
            device->InvalidateState();
        }

        EyeSurfaceDevice m_VR;
        IVRDevice* m_Previous = nullptr;
        GLboolean (*isTexture)(GLuint) = nullptr;
    };
}

TEST_F(VREyeSurfaceGLES, AWrappedFramebufferIsRenderedIntoSampledAndLeftToItsOwner)
{
    uint32_t framebuffer = 0, color = 0;
    MakeFramebuffer(framebuffer, color);
    const GfxExternalFramebuffer wrapped = device->RegisterExternalFramebuffer(framebuffer, nullptr, 0x8CE0);
    EXPECT_EQ(wrapped.nativeName, (intptr_t)framebuffer);
    ASSERT_NE(wrapped.surfaceId, 0);
    // The same name answers the same identifier; what cannot be wrapped answers none.
    EXPECT_EQ(device->RegisterExternalFramebuffer(framebuffer, nullptr, 0x8CE0).surfaceId, wrapped.surfaceId);
    EXPECT_EQ(device->RegisterExternalFramebuffer(framebuffer, nullptr, 0x8D00).surfaceId, 0);
    EXPECT_EQ(device->RegisterExternalFramebuffer(0, nullptr, 0x8CE0).surfaceId, 0);
    EXPECT_EQ(device->RegisterExternalFramebuffer(framebuffer + 1000, nullptr, 0x8CE0).surfaceId, 0);

    m_VR.answerSurfaceId = wrapped.surfaceId;
    RenderTexture* texture = MakeEyeTexture(true);
    ASSERT_EQ(m_VR.createdSurfaces.size(), 1u);
    EXPECT_EQ(m_VR.createdSurfaces[0], texture->GetColorSurface());
    EXPECT_NE(m_VR.createdNames[0], 0u);
    EXPECT_EQ(GLESSurfaceFramebuffer(texture->GetColorSurface()), framebuffer);
    EXPECT_EQ(GLESSurfaceTexture(texture->GetColorSurface()), color);

    RenderTexture::SetActive(texture);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    RenderTexture::SetActive(nullptr);
    const uint8_t green[3] = {0, 255, 0};
    EXPECT_TRUE(PixelIs(EyeTexture(texture), 8, 8, green));

    RenderSurfaceBase* surface = texture->GetColorSurface();
    DestroyObjectImmediate(texture, true);
    EXPECT_EQ(m_VR.releasedSurfaces, std::vector<RenderSurfaceBase*>{surface});
    EXPECT_TRUE(isTexture(color));
    GLEntryPointsGLES& gl = device->GetGL().gl;
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteTextures(1, &color);
}

TEST_F(VREyeSurfaceGLES, StorageOnTheGivenNameStaysWhileTheProviderOwnsIt)
{
    for (const bool owned : {true, false})
    {
        SCOPED_TRACE(owned ? "owned at release" : "given back at release");
        m_VR = EyeSurfaceDevice();
        m_VR.answerReleased = owned;
        m_VR.giveStorage = [this](uint32_t name) {
            GLEntryPointsGLES& gl = device->GetGL().gl;
            gl.glBindTexture(GL_TEXTURE_2D, name);
            gl.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 16, 16);
            device->InvalidateState();
        };
        RenderTexture* texture = MakeEyeTexture(true);
        ASSERT_EQ(m_VR.createdNames.size(), 1u);
        const uint32_t name = m_VR.createdNames[0];
        EXPECT_EQ(GLESSurfaceTexture(texture->GetColorSurface()), name);
        EXPECT_EQ(GLESSurfaceFramebuffer(texture->GetColorSurface()), 0u);
        DestroyObjectImmediate(texture, true);
        EXPECT_EQ(m_VR.releasedSurfaces.size(), 1u);
        EXPECT_EQ(isTexture(name) != 0, owned);
        if (owned)
            device->GetGL().gl.glDeleteTextures(1, &name);
    }
}

TEST_F(VREyeSurfaceGLES, TheEngineAllocatesWhatTheProviderDeclinesOrIsNotAskedFor)
{
    for (const bool asked : {true, false})
    {
        SCOPED_TRACE(asked ? "declined" : "not allocated with the VR device");
        m_VR = EyeSurfaceDevice();
        m_VR.answerCreated = false;
        RenderTexture* texture = MakeEyeTexture(asked);
        EXPECT_EQ(m_VR.createdNames.size(), asked ? 1u : 0u);
        const uint32_t own = GLESSurfaceTexture(texture->GetColorSurface());
        EXPECT_NE(own, 0u);
        EXPECT_EQ(GLESSurfaceFramebuffer(texture->GetColorSurface()), 0u);
        RenderTexture::SetActive(texture);
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        RenderTexture::SetActive(nullptr);
        EXPECT_TRUE(PixelIs(EyeTexture(texture), 8, 8, kBlue));
        DestroyObjectImmediate(texture, true);
        // Only storage the provider gave is its to keep.
        EXPECT_TRUE(m_VR.releasedSurfaces.empty());
        EXPECT_FALSE(isTexture(own));
    }
}

}  // namespace vr_mirror_gles_tests
