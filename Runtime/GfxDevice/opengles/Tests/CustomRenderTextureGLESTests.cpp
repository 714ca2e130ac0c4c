// A custom render texture on Mesa: the manager's run clears it to the initial colour, then
// draws its update zone with a program that builds the zone's quad from the zone arrays the
// manager set on the material; both read back.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Textures/CustomRenderTexture.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/TextureFormat.h"

namespace custom_render_texture_gles_tests
{

namespace
{
    // The update shader's stand-in: the zone's quad from the centre and size arrays, in
    // green.
    const char* kUpdateShader =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "uniform vec4 CustomRenderTextureCenters[16];\n"
        "uniform vec4 CustomRenderTextureSizesAndRotations[16];\n"
        "void main()\n"
        "{\n"
        "    const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));\n"
        "    int quad = gl_VertexID / 6;\n"
        "    vec2 p = CustomRenderTextureCenters[quad].xy + corners[gl_VertexID % 6] * 0.5 * CustomRenderTextureSizesAndRotations[quad].xy;\n"
        "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
        "}\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n"
        "#endif\n";

    const int kSize = 32;

    GfxDeviceGLES* s_Device = nullptr;
    GpuProgram* s_Program = nullptr;
    GpuProgramParameters* s_Params = nullptr;

    // Binds the stand-in program with the material's values, as an applied pass does.
    int BindUpdateProgram(Shader&, int, int, uint32_t, const ShaderPropertySheet* sheet, ShaderPassContext&, int)
    {
        gles_test::BindProgramDirectly(*s_Device, s_Program, *s_Params, sheet);
        return 0;
    }

    class CustomRenderTextureGLES : public MaterialTest::ShaderScene
    {
    protected:
        static void SetUpTestSuite() { gles_test::RegisterClassesOnce(); }
        void SetUp() override
        {
            if (!gles_test::StartPixelDevice(m_Holder, m_BackBuffer, kSize))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            s_Device = m_Holder.device;
            SetGfxDevice(s_Device);
            CreateGpuProgramOutput output = {};
            s_Params = &m_Params;
            output.parameters = s_Params;
            s_Program = s_Device->CreateGpuProgram(4, kUpdateShader, strlen(kUpdateShader), output);
            ASSERT_NE(s_Program, nullptr);
            // The parsed shaders' empty programs are refused by the device; the hook draws.
            gles_test::LogCapture quiet;
            ShaderScene::SetUp();
            m_Material = Material::CreateMaterial(MakeShader("Test/Update"), 0);
            Own(m_Material);
            SetShaderPassApplyFunction(&BindUpdateProgram);
            // What the render settings' class initialiser makes at start-up.
            CreateCustomRenderTextureManager();
        }
        void TearDown() override
        {
            if (s_Device == nullptr)
                return;
            DestroyCustomRenderTextureManager();
            SetShaderPassApplyFunction(nullptr);
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            ShaderScene::TearDown();
            s_Device->DestroyGpuProgram(s_Program);
            s_Program = nullptr;
            s_Params = nullptr;
            SetGfxDevice(nullptr);
            m_BackBuffer.Release(*s_Device);
            m_Holder.Stop();
            s_Device = nullptr;
        }
        pixel_test::Image ReadBack(RenderTexture& texture)
        {
            RenderTexture::SetActive(&texture);
            pixel_test::Image image(kSize, kSize);
            ImageView view(kSize, kSize, kSize * 4, kTexFormatRGBA32, image.rgba.data());
            EXPECT_TRUE(s_Device->ReadbackImage(view, 0, 0, kSize, kSize, 0, 0));
            RenderTexture::SetActive(nullptr, 0, -1, 0);
            return image;
        }

        gles_test::DeviceHolder m_Holder;
        gles_test::OffscreenBackBuffer m_BackBuffer;
        GpuProgramParameters m_Params;
        Material* m_Material = nullptr;
    };
}

TEST_F(CustomRenderTextureGLES, TheInitialColourAndAnUpdateZoneReadBack)
{
    CustomRenderTexture* texture = Make<CustomRenderTexture>();
    texture->SetName("crt");
    texture->SetWidth(kSize);
    texture->SetHeight(kSize);
    texture->SetInitColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    texture->SetInitializationMode(CustomRenderTexture::kModeOnLoad);
    texture->SetUpdateMode(CustomRenderTexture::kModeOnLoad);
    texture->AwakeAfterLoad(0);
    GetCustomRenderTextureManager()->UpdateAll(true);

    const uint8_t initial[4] = {51, 102, 153, 255}, green[4] = {0, 255, 0, 255};
    std::string message;
    const pixel_test::Image cleared = pixel_test::Analytic(kSize, kSize, [](float, float) { return false; }, green, initial);
    EXPECT_TRUE(pixel_test::Compare(ReadBack(*texture), cleared, 1, "crt-initial", message)) << message;

    // One zone over the left half; the new update material asks for an update.
    UpdateZoneInfo zone;
    zone.updateZoneCenter = Vector3f(0.25f, 0.5f, 0.5f);
    zone.updateZoneSize = Vector3f(0.5f, 1.0f, 1.0f);
    zone.passIndex = -1;
    zone.needSwap = false;
    texture->SetUpdateZones(&zone, 1);
    texture->SetMaterial(m_Material);
    GetCustomRenderTextureManager()->UpdateAll(true);
    const pixel_test::Image updated = pixel_test::Analytic(
        kSize, kSize, [](float x, float) { return x < kSize / 2.0f; }, green, initial);
    EXPECT_TRUE(pixel_test::Compare(ReadBack(*texture), updated, 1, "crt-update", message)) << message;
}

}  // namespace custom_render_texture_gles_tests
