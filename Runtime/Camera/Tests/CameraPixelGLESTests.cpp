// Cameras clearing real pixels on Mesa, OpenGL ES 3 and ES 2: the render manager's walks over
// a 64 x 64 colour, depth and stencil back buffer, then read back. A camera's part of the
// screen is cleared by the device under the camera's scissor rectangle, or, where the caps
// say partial clears are not to be trusted, by the clear shader's quad.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace camera_pixel_gles_tests
{

namespace
{
    // The side of the square back buffer. Being even, it puts a viewport edge at 0.5 exactly
    // between columns 31 and 32, so the half-screen tests have no partly covered column.
    const int kSize = 64;
    typedef uint8_t Rgba[4];
    const Rgba kScreen = {10, 20, 30, 255};  // what the back buffer holds before a frame
    const Rgba kBack = {200, 40, 60, 255};
    const Rgba kFront = {30, 180, 90, 255};
    const Rgba kMirror = {40, 50, 220, 255};

    ColorRGBAf ToColor(const Rgba c) { return ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f); }

    // Each test runs once per context level. SetUp brings up the context, back buffer, global
    // shader state and buffer pool; a test makes cameras and compares what Frame returns with an
    // image computed without the device.
    class CameraPixelGLES : public cameratest::CameraFixture, public ::testing::WithParamInterface<uint32_t>
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            // Mesa reads this variable when a context is made, so it has to be set before
            // holder.Start. The last argument overwrites a value already in the environment.
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            // A skip leaves SetUp with device still null. GoogleTest calls TearDown all the same,
            // which is why that function tests device before touching anything made below this
            // line.
            if (!holder.Start(GetParam(), true))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            device = holder.device;
            backBuffer.Attach(*device, kSize);
            ASSERT_TRUE(backBuffer.complete);
            device->InvalidateState();
            SetGfxDevice(device);
            SetScreenSize(kSize, kSize);
            // Asked before the create call, since afterwards the state exists either way. TearDown
            // destroys it only if this fixture was the one that made it.
            m_OwnGlobal = GetGlobalShaderState() == nullptr;
            CreateGlobalShaderState();
            InitializeRenderBufferManager();
            GetGraphicsCaps().hasPartialViewportClear = true;
        }
        void TearDown() override
        {
            if (device != nullptr)
            {
                // The cameras go first, because one may still have a texture of m_Textures as its
                // target. The renderer scene then applies its pending removals, and no texture is
                // active by the time the pool and the test's textures are destroyed.
                DestroyGameObjects();
                GetRendererScene().ApplyPendingAddRemove();
                RenderTexture::SetActive(nullptr);
                CleanupRenderBufferManager();
                for (RenderTexture* texture : m_Textures)
                    DeleteObjectInternal(texture);
                if (m_Mapper != nullptr)
                {
                    // The slot gets its former mapper back, which may be null, before the test's
                    // own is destroyed, so the slot does not point at a dead object in between.
                    // m_Mapper is null unless ProvideClearShader ran.
                    SetGameManager(kScriptMapperSlot, m_SavedMapper);
                    DestroyObjectImmediate(m_ClearShader);
                    DestroyObjectImmediate(m_Mapper);
                }
                if (m_OwnGlobal)
                    DestroyGlobalShaderState();
                backBuffer.Release(*device);
            }
            CameraFixture::TearDown();
            // The holder stops last: device came from it, and releasing the back buffer and the
            // objects above still needs a running device.
            holder.Stop();
        }

        // The built-in clear shader, found by name through a script mapper of the test's own.
        void ProvideClearShader()
        {
            m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
            m_Mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
            m_Mapper->AssignNewInstanceID();
            SetGameManager(kScriptMapperSlot, m_Mapper);
            m_ClearShader = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(shaderkit::kBuiltinClearShader));
            ASSERT_NE(m_ClearShader, nullptr);
            m_Mapper->GetShaders().Add(PPtr<Shader>(m_ClearShader), "Hidden/InternalClear");
            // Proves that the lookup by name reaches this very shader. Without it, a later wrong
            // picture could just as well come from a clear shader that was not found.
            ASSERT_EQ(GetClearShader(), m_ClearShader);
        }

        // HDR and antialiasing are off, so neither calls for an intermediate target and
        // SetForceIntoRT alone decides that in these tests. A camera with a higher depth renders
        // later: Front at 1 draws over Back at 0.
        Camera* MakeClearingCamera(const char* name, const Rgba background, float depth, const Rectf& viewport)
        {
            Camera* camera = MakeCamera(name);
            camera->SetNormalizedViewportRect(viewport);
            camera->SetHDR(false);
            camera->SetAllowMSAA(false);
            camera->SetClearFlags(2);
            camera->SetBackgroundColor(ToColor(background));
            camera->SetDepth(depth);
            return camera;
        }
        // The caller does not own the result; TearDown deletes it through m_Textures. Width and
        // height are set before AwakeAfterLoad so that the texture wakes with its final size.
        RenderTexture* MakeTexture(int width, int height)
        {
            RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
            texture->AssignNewInstanceID();
            texture->SetWidth(width);
            texture->SetHeight(height);
            texture->AwakeAfterLoad(0);
            m_Textures.push_back(texture);
            return texture;
        }

        // What the player's render step does with the cameras, over a known screen colour.
        pixel_test::Image Frame()
        {
            // The full viewport and the known colour are set on the screen itself, as the frame
            // before may have left another target or a half-width viewport. A pixel no camera
            // touches then reads 10, 20, 30.
            RenderTexture::SetActive(nullptr);
            device->SetViewport(RectInt{0, 0, kSize, kSize});
            device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ToColor(kScreen), 1.0f, 0);
            // Cameras into textures go before those on the screen. The active texture is reset
            // after each walk, because Read takes its pixels from whatever target is active at
            // that moment.
            GetRenderManager().RenderOffscreenCameras();
            RenderTexture::SetActive(nullptr);
            GetRenderManager().RenderOnscreenCameras(0);
            RenderTexture::SetActive(nullptr);
            return Read(kSize, kSize);
        }
        // The active target's pixels.
        pixel_test::Image Read(int width, int height) { return cameratest::ReadActiveTarget(*device, width, height); }
        void ExpectImage(const pixel_test::Image& actual, const pixel_test::Image& expected, const std::string& name)
        {
            std::string message;
            // The context level is part of the name, so the ES 3 and ES 2 runs of one test have
            // separate names for their images.
            EXPECT_TRUE(pixel_test::Compare(actual, expected, 1, "camera-" + name + "-" + std::to_string(GetParam()), message))
                << message;
        }
        // With a test that is true everywhere and the same colour for inside and outside, the
        // analytic image is one flat colour.
        static pixel_test::Image Solid(int width, int height, const Rgba color)
        {
            return pixel_test::Analytic(width, height, [](float, float) { return true; }, color, color);
        }

        gles_test::DeviceHolder holder;
        GfxDeviceGLES* device = nullptr;
        gles_test::DepthStencilBackBuffer backBuffer;
        bool m_OwnGlobal = false;
        GameManager* m_SavedMapper = nullptr;
        ScriptMapper* m_Mapper = nullptr;
        Shader* m_ClearShader = nullptr;
        std::vector<RenderTexture*> m_Textures;
        // As a member it is built before SetUp and destroyed after TearDown, so the graphics
        // settings exist for as long as cameras do.
        cameratest::ScopedGameManager<GraphicsSettings> m_Settings{kGraphicsSettingsSlot};
    };
}

TEST_P(CameraPixelGLES, ACameraClearsTheScreenToItsBackgroundAndAHigherOneOnlyItsRectangle)
{
    // The bitwise or lets both 0 and 1 pass: 0 | 1 and 1 | 1 are 1, while 2 | 1 and 3 | 1 are 3
    // and fail.
    ASSERT_EQ(MakeClearingCamera("Back", kBack, 0, Rectf(0, 0, 1, 1))->GetRenderingPath() | 1, 1) << "forward";
    ExpectImage(Frame(), Solid(kSize, kSize, kBack), "background");

    // The rectangle covers x from 0.5 * 64 = 32 to 64. A clear that ignored it would paint the
    // whole screen in the front colour, and the wrong camera order would leave only the back
    // colour.
    MakeClearingCamera("Front", kFront, 1, Rectf(0.5f, 0, 0.5f, 1));
    const pixel_test::Image expected =
        pixel_test::Analytic(kSize, kSize, [](float x, float) { return x > kSize / 2; }, kFront, kBack);
    const pixel_test::Image first = Frame();
    ExpectImage(first, expected, "half-viewport");
    const pixel_test::Image second = Frame();
    // The bytes must be equal, with no tolerance, so device state left over from the first frame
    // shows up here.
    EXPECT_EQ(second.rgba, first.rgba) << "the next frame is the same";
}

TEST_P(CameraPixelGLES, WithoutPartialClearsTheClearShadersQuadClearsOnlyTheCamerasRectangle)
{
    ProvideClearShader();
    // Set after SetUp turned the cap on. The expected image is the same as in the scissor test,
    // since both ways of clearing must cover the same pixels.
    GetGraphicsCaps().hasPartialViewportClear = false;
    MakeClearingCamera("Back", kBack, 0, Rectf(0, 0, 1, 1));
    MakeClearingCamera("Front", kFront, 1, Rectf(0.5f, 0, 0.5f, 1));
    const pixel_test::Image expected =
        pixel_test::Analytic(kSize, kSize, [](float x, float) { return x > kSize / 2; }, kFront, kBack);
    ExpectImage(Frame(), expected, "half-viewport-quad");
}

// A stack rendering through its intermediate texture without image filters still ends on
// the screen: the last camera's empty chain copies the intermediate there.
TEST_P(CameraPixelGLES, AnIntermediateWithoutImageFiltersIsCopiedToTheScreen)
{
    ProvideClearShader();
    Shader* copy = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(shaderkit::kBuiltinBlitCopy));
    ASSERT_NE(copy, nullptr);
    m_Mapper->GetShaders().Add(PPtr<Shader>(copy), "Hidden/BlitCopy");
    // Copy materials kept from earlier are dropped, so the copy is set up with the shader just
    // registered.
    Camera::ForgetBlitCopyMaterials();
    Camera* camera = MakeClearingCamera("Intermediate", kBack, 0, Rectf(0, 0, 1, 1));
    camera->SetForceIntoRT(true);
    ExpectImage(Frame(), Solid(kSize, kSize, kBack), "copied");
    // TearDown knows nothing of this copy shader. The materials, the camera and the pooled buffers
    // are let go first, and the shader they may use is deleted last.
    Camera::ForgetBlitCopyMaterials();
    DestroyGameObjects();
    GetRenderBufferManagerPtr()->ReleaseTemporaryBuffers(0);
    DeleteObjectInternal(copy);
}

TEST_P(CameraPixelGLES, ACameraIntoATextureLeavesTheScreenAlone)
{
    Camera* mirror = MakeClearingCamera("Mirror", kMirror, 0, Rectf(0, 0, 1, 1));
    // The size differs from the screen's and the sides from each other, so a camera that used the
    // screen's size or swapped the sides would fail the second comparison.
    RenderTexture* target = MakeTexture(32, 16);
    mirror->SetTargetTexture(target);
    ExpectImage(Frame(), Solid(kSize, kSize, kScreen), "screen-untouched");

    // Frame ends with the screen active, so the target is made active to be read, and is unset
    // again before TearDown deletes it.
    RenderTexture::SetActive(target);
    ExpectImage(Read(32, 16), Solid(32, 16, kMirror), "texture");
    RenderTexture::SetActive(nullptr);
}

TEST_P(CameraPixelGLES, AfterTheFirstFramesNoRenderTextureIsMadePerFrame)
{
    // A depth texture of its own takes a temporary texture from the pool every frame.
    Camera* camera = MakeClearingCamera("Depth", kBack, 0, Rectf(0, 0, 1, 1));
    camera->SetDepthTextureMode(1);
    // Two frames let the pool make what it needs; counting starts afterwards.
    Frame();
    Frame();
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindObjectsOfType(::TypeOf<RenderTexture>(), textures);
    const size_t warm = textures.size();
    const int created = GetRenderBufferManagerPtr()->GetCreatedCount();
    for (int frame = 0; frame < 4; ++frame)
        ExpectImage(Frame(), Solid(kSize, kSize, kBack), "frame" + std::to_string(frame));
    textures.clear();
    Object::FindObjectsOfType(::TypeOf<RenderTexture>(), textures);
    EXPECT_EQ(textures.size(), warm);
    // The live count alone could miss churn: a texture made and destroyed in each of the four
    // frames leaves it unchanged but raises the created count by 4.
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetCreatedCount(), created);
}

INSTANTIATE_TEST_SUITE_P(ES3AndES2, CameraPixelGLES,
                         ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));

}  // namespace camera_pixel_gles_tests
