// A partial clear on Mesa: the OpenGL ES device clears a part of the target with the clear
// shader's quad, and the quad's pixels stay inside the viewport.
#include <gtest/gtest.h>
#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Shaders/ClearRenderTarget.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/TextureFormat.h"

namespace clear_render_target_gles_tests
{

namespace
{
    // The clear passes' stand-in: positions 0..1 over the viewport, the vertex colour.
    const char* kClearShader =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "in vec4 in_COLOR0;\n"
        "out vec4 color;\n"
        "void main() { gl_Position = vec4(in_POSITION0.xy * 2.0 - 1.0, 0.0, 1.0); color = in_COLOR0; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "in mediump vec4 color;\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = color; }\n"
        "#endif\n";

    const int kSize = 64;

    // The pass hook is a plain function with no room for user data, so the device, the program and
    // its parameters are reached through these statics.
    GfxDeviceGLES* s_Device = nullptr;
    GpuProgram* s_Program = nullptr;
    GpuProgramParameters s_Params;

    // Binds the stand-in program as an applied pass does.
    int BindClearProgram(Shader&, int, int, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int)
    {
        // The shader, subshader and pass arguments are ignored: whichever pass is applied, the
        // same program is bound with the parameters filled in when it was created.
        gles_test::BindProgramDirectly(*s_Device, s_Program, s_Params);
        return -1;
    }

    class ClearRenderTargetGLES : public ::testing::Test
    {
    protected:
        // Engine objects (the clear shader and its registry) need the class list.
        static void SetUpTestSuite() { gles_test::RegisterClassesOnce(); }
        void SetUp() override
        {
            // A skip here leaves s_Device null, and TearDown, which still runs after a skipped
            // SetUp, takes that as its sign to do nothing.
            if (!gles_test::StartPixelDevice(holder, backBuffer, kSize))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            s_Device = holder.device;
            // ClearRenderTarget is handed no device, so the one under test is made the current
            // one.
            SetGfxDevice(s_Device);
            CreateGpuProgramOutput output = {};
            output.parameters = &s_Params;
            s_Program = s_Device->CreateGpuProgram(4, kClearShader, strlen(kClearShader), output);
            ASSERT_NE(s_Program, nullptr);

            // The mapper already in the slot, if there is one, is kept so that TearDown can put it
            // back.
            m_SavedMapper = GetGameManagerIfExists(kScriptMapperSlot);
            m_Mapper = MORVA_NEW(ScriptMapper, kMemShader)(kMemShader, kCreateObjectDefault);
            m_Mapper->AssignNewInstanceID();
            SetGameManager(kScriptMapperSlot, m_Mapper);
            // Eight passes; the hook binds the stand-in program for whichever is applied.
            m_Clear = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
            m_Clear->AssignNewInstanceID();
            // The parsed form is filled in before the two awake calls below, which turn the loaded
            // data into a usable shader.
            SerializedShader& form = *m_Clear->GetParsedForm();
            form.m_Name = "Hidden/InternalClear";
            form.m_SubShaders.emplace_back();
            for (int pass = 0; pass < 8; ++pass)
                form.m_SubShaders[0].m_Passes.push_back(ParsedShaderTest::Pass("Clear", "ALWAYS"));
            m_Clear->AwakeAfterLoadThreaded();
            m_Clear->AwakeAfterLoad(0);
            // The shader is registered under the same name that its parsed form carries, so a
            // lookup by that name ends at this object.
            m_Mapper->GetShaders().Add(PPtr<Shader>(m_Clear), "Hidden/InternalClear");
            SetShaderPassApplyFunction(BindClearProgram);
        }
        void TearDown() override
        {
            if (s_Device == nullptr)
                return;
            // The hook goes first because it reads s_Device and s_Program, both of which are about
            // to disappear.
            SetShaderPassApplyFunction(nullptr);
            if (m_Clear != nullptr)
                DeleteObjectInternal(m_Clear);
            // The slot gets its former mapper back before the test's own is deleted, so it does
            // not point at a dead object in between.
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            if (m_Mapper != nullptr)
                DeleteObjectInternal(m_Mapper);
            // The program and the back buffer are both given back through the device, so they go
            // before holder.Stop ends it.
            if (s_Program != nullptr)
                s_Device->DestroyGpuProgram(s_Program);
            s_Program = nullptr;
            SetGfxDevice(nullptr);
            backBuffer.Release(*s_Device);
            holder.Stop();
            // Statics outlive the fixture. Without this reset, a later test that skipped would
            // find the old pointer in TearDown and use a stopped device.
            s_Device = nullptr;
        }

        gles_test::DeviceHolder holder;
        gles_test::OffscreenBackBuffer backBuffer;
        GameManager* m_SavedMapper = nullptr;
        ScriptMapper* m_Mapper = nullptr;
        Shader* m_Clear = nullptr;
    };
}

TEST_F(ClearRenderTargetGLES, APartialClearStaysInsideTheViewport)
{
    EXPECT_FALSE(GetGraphicsCaps().hasPartialViewportClear) << "the back end clears a part with the quad";
    s_Device->SetViewport(RectInt{0, 0, kSize, kSize});
    // A clear over the full viewport gives a known black background, so a red pixel outside the
    // smaller rectangle can only come from the partial clear.
    s_Device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // The rectangle is x, y, width and height. It ends at 16 + 32 = 48 across and 8 + 40 = 48 up,
    // so 32 x 40 = 1280 pixels should turn red.
    s_Device->SetViewport(RectInt{16, 8, 32, 40});
    ShaderPassContext context;
    ClearRenderTarget(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, context);

    pixel_test::Image image(kSize, kSize);
    // The view wraps the image's own bytes with rows of 64 * 4 = 256 bytes, so the readback writes
    // straight into image.
    ImageView view(kSize, kSize, kSize * 4, kTexFormatRGBA32, image.rgba.data());
    s_Device->SetViewport(RectInt{0, 0, kSize, kSize});
    ASSERT_TRUE(s_Device->ReadbackImage(view, 0, 0, kSize, kSize, 0, 0));
    const uint8_t red[4] = {255, 0, 0, 255}, black[4] = {0, 0, 0, 255};
    // The region leaves 8 rows free on one side and 64 - 48 = 16 on the other, so an image read
    // back upside down would not match.
    const pixel_test::Image expected = pixel_test::Analytic(
        kSize, kSize, [](float x, float y) { return x > 16.0f && x < 48.0f && y > 8.0f && y < 48.0f; }, red, black);
    std::string message;
    EXPECT_TRUE(pixel_test::Compare(image, expected, 0, "partial-clear", message)) << message;
}

}  // namespace clear_render_target_gles_tests
