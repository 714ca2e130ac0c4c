// The built-in shaders drawing real pixels on Mesa, OpenGL ES 3 and ES 2: each shader is
// written by the kit, read back under the OpenGL ES device (which keeps its platform's
// part), built, applied with Pictrix::ApplyPass and drawn as an immediate quad over a
// 32 x 32 colour, depth and stencil target, then read back. Depth and stencil contents are
// seen through later draws that test them.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Tools/ShaderAuthoring/ShaderAuthoring.h"

namespace builtin_shaders_gles_tests
{

namespace
{
    // Side of the target in pixels. Tests give positions in pixels, and the quad helpers divide by
    // kSize / 2, so pixel 8 lands at clip -0.5 and pixel 24 at 0.5.
    const int kSize = 32;
    // Bytes in the order red, green, blue, alpha. Being an array type, it reaches a function as a
    // pointer, so the length of four is not checked there.
    typedef uint8_t Rgba[4];
    const Rgba kBlack = {0, 0, 0, 255};
    const Rgba kMagenta = {255, 0, 255, 255};
    // Matches a clear to 0.25: 0.25 * 255 = 63.75, stored as 64. The clear test relies on this
    // when it resets the colour with floats and compares with kGrey.
    const Rgba kGrey = {64, 64, 64, 255};

    // The test parameter is the GL context level, so the fixture sets up a fresh device, target
    // and error shader for one level per test. Whatever a test creates through Load or
    // SolidTexture, or adds to objects, is freed in TearDown, so tests must not delete it
    // themselves.
    class BuiltinShadersGLES : public ::testing::TestWithParam<uint32_t>
    {
    protected:
        void SetUp() override
        {
            // Has to be set before the context is created, since Mesa picks its renderer then.
            // Software rendering keeps the pixels independent of the machine's GPU.
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            // The skip returns from SetUp and the test body is not run, but TearDown still is;
            // device is still null at that point, which is what TearDown checks.
            if (!holder.Start(GetParam(), true))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            device = holder.device;
            SetGfxDevice(device);
            backBuffer.Attach(*device, kSize);
            // A fatal failure also leaves SetUp here, with device already set, so TearDown goes
            // through its full path and must cope with error being null.
            ASSERT_TRUE(backBuffer.complete);
            device->InvalidateState();
            // With world, view and projection all identity, the positions that Quad and LitQuad
            // send are already clip-space positions and normals keep their direction.
            Matrix4x4f identity;
            identity.SetIdentity();
            device->SetWorldMatrix(identity);
            device->SetViewMatrix(identity);
            device->SetProjectionMatrix(identity);
            device->UpdateViewProjectionMatrix();
            device->SetViewport(RectInt{0, 0, kSize, kSize});

            // Built after SetGfxDevice because reading back keeps the part for the current device.
            // It is held in error and not in objects, since it has to outlive its registration as
            // the error pass.
            error = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(shaderkit::kBuiltinErrorShader));
            ASSERT_NE(error, nullptr);
            ASSERT_TRUE(error->IsSupported());
            // Registers the pass that ApplyPass falls back on when a pass has no program left that
            // compiles. DrawWhereStencilIs also draws with it directly.
            Pictrix::SetErrorPass(Pass(error, 0));
        }
        void TearDown() override
        {
            if (device == nullptr)
                return;
            // The registered pass belongs to error, so the registration is dropped before that
            // shader is deleted.
            Pictrix::SetErrorPass(nullptr);
            // Failed draws queue their shader, so the queue is worked off while the shaders in it
            // still exist; the deletions come after.
            ProcessQueuedShaderChanges();
            for (Object* o : objects)
                DeleteObjectInternal(o);
            if (error != nullptr)
                DeleteObjectInternal(error);
            // Textures go after the shaders but before the device stops, because deleting them
            // needs a working device.
            for (TextureID texture : textures)
                device->DeleteTexture(texture);
            // The target is released through the device, then the global pointer is cleared, and
            // the holder that supplies the device stops last.
            backBuffer.Release(*device);
            SetGfxDevice(nullptr);
            holder.Stop();
        }
        // Builds a built-in shader, writes it out and reads it back. Returns null on failure,
        // which callers assert on; a shader that did load belongs to the fixture until TearDown.
        Shader* Load(int kind)
        {
            Shader* shader = shaderkit::ReadBackShader(shaderkit::BuildBuiltinShader(kind));
            if (shader != nullptr)
                objects.push_back(shader);
            return shader;
        }
        // Null when no subshader is active or index is past the last pass. Callers dereference the
        // result at once, so they must pass an index that exists; it must not be negative. The
        // pass lives inside the shader and goes with it.
        static Pictrix::Pass* Pass(Shader* shader, int index)
        {
            const Pictrix::SubShader* sub = shader->GetRuntimeShader()->GetActiveSubShader();
            return sub != nullptr && index < sub->passCount ? sub->passes[index] : nullptr;
        }
        // A 2 x 2 texture of one colour.
        TextureID SolidTexture(const Rgba color)
        {
            // 2 x 2 texels of 4 bytes. As all four are equal, filtering and the exact texture
            // coordinates cannot change what a shader samples.
            uint8_t pixels[16];
            for (int i = 0; i < 4; ++i)
                memcpy(pixels + 4 * i, color, 4);
            const TextureID texture = device->CreateTextureID();
            device->UploadTexture2D(texture, pixels, sizeof(pixels), 2, 2, kTexFormatRGBA32, 1, 0, 0);
            device->SetTextureParams(texture, 2, 0, 1, 0, 0.0f, false, 0, 1);
            // Kept until TearDown, so a property sheet may go on naming the texture for the rest
            // of the test.
            textures.push_back(texture);
            return texture;
        }

        // Applies pass and draws the quad [x0, x1] x [y0, y1] (pixels) at depth z (clip space)
        // in colour; the vertex channels the pass answered.
        uint32_t Draw(Pictrix::Pass& pass, const ShaderPropertySheet* sheet, float x0, float y0, float x1, float y1,
                      float z = 0.0f, const float color[4] = nullptr, const ShaderKeywordSet& keywords = ShaderKeywordSet(),
                      Shader* owner = nullptr)
        {
            // A new context per call, so keywords from an earlier draw do not carry over. The
            // keywords choose the variant; the default empty set asks for the plain one.
            ShaderPassContext context;
            context.keywords = keywords;
            // The pass goes first because the quad is drawn with whatever state and program are
            // current. A null sheet suits passes that read no material properties; the variant
            // test also hands over the owning shader, which is the one queued on failure.
            const uint32_t channels = Pictrix::ApplyPass(pass, 0, sheet, context, owner, 0, nullptr, nullptr);
            Quad(x0, y0, x1, y1, z, color);
            return channels;
        }
        // Draws with the state already applied and sets none itself. DrawWhereStencilIs depends on
        // that to slip in its own stencil state between the pass and the quad.
        void Quad(float x0, float y0, float x1, float y1, float z, const float color[4])
        {
            const float white[4] = {1, 1, 1, 1};
            const float* c = color != nullptr ? color : white;
            // Pixels to clip space: 0 gives -1, 8 gives 8 / 16 - 1 = -0.5, 24 gives 0.5 and 32
            // gives 1.
            auto ndc = [](float p) { return p / (kSize / 2.0f) - 1.0f; };
            device->ImmediateBegin(kGfxTopologyQuads, -1);
            // Set once before the first vertex and shared by all four corners; a null colour has
            // become white by now.
            device->ImmediateColor(c[0], c[1], c[2], c[3]);
            const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int i = 0; i < 4; ++i)
            {
                // The coordinates are set before the vertex because a vertex takes the attributes
                // current when it is issued.
                device->ImmediateTexCoordAll(uvs[i][0], uvs[i][1], 0);
                device->ImmediateVertex(ndc(corners[i][0]), ndc(corners[i][1]), z);
            }
            device->ImmediateEnd();
        }
        // The quad [8, 24)² at depth 0 facing +z (normal (0, 0, 1)), texture coordinates 0..1.
        void LitQuad()
        {
            // Same mapping as in Quad. The caller must have applied a pass first, and no vertex
            // colour is set, so this suits the lit shaders, which take their colour from textures
            // and properties.
            auto ndc = [](float p) { return p / (kSize / 2.0f) - 1.0f; };
            device->ImmediateBegin(kGfxTopologyQuads, -1);
            const float corners[4][2] = {{8, 8}, {24, 8}, {24, 24}, {8, 24}};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int i = 0; i < 4; ++i)
            {
                // With SetDiffuseLight's direction (0, 0, 1) the dot product with this normal is
                // exactly 1, which keeps the expected colours simple products.
                device->ImmediateNormal(0, 0, 1);
                device->ImmediateTexCoordAll(uvs[i][0], uvs[i][1], 0);
                device->ImmediateVertex(ndc(corners[i][0]), ndc(corners[i][1]), 0.0f);
            }
            device->ImmediateEnd();
        }
        void ClearAll(const Rgba color, float depth = 1.0f, uint32_t stencil = 0)
        {
            // Bytes become fractions of 255, so a stored value reads back unchanged: 64 / 255 =
            // 0.251 returns as 64. By default the depth is the farthest, 1, so a first draw at any
            // nearer depth passes a less-equal test.
            device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil,
                          ColorRGBAf(color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f), depth,
                          stencil);
        }
        // Magenta (the error pass, depth less-equal) where the stencil equals reference.
        void DrawWhereStencilIs(int reference, float z)
        {
            // Fields that are not set below stay zero.
            GfxStencilState equal = {};
            equal.enabled = 1;
            // All eight stencil bits take part in the comparison, so the stored value has to match
            // the reference exactly.
            equal.readMask = equal.writeMask = 255;
            equal.frontFunc = equal.backFunc = 3;  // equal
            ShaderPassContext context;
            Pictrix::ApplyPass(*Pass(error, 0), 0, nullptr, context, nullptr, 0, nullptr, nullptr);
            // Set after ApplyPass, because the pass brings its own stencil state, which would
            // otherwise replace this one and let the quad through everywhere.
            device->SetStencilState(device->CreateStencilState(equal), reference);
            // Covers the whole target, so one picture shows the result both inside and outside the
            // tested square.
            Quad(0, 0, kSize, kSize, z, nullptr);
        }
        pixel_test::Image Read()
        {
            pixel_test::Image image(kSize, kSize);
            // The view wraps the image's own memory with tightly packed rows, 32 * 4 = 128 bytes,
            // so the readback fills the image directly.
            ImageView view(kSize, kSize, kSize * 4, kTexFormatRGBA32, image.rgba.data());
            // Not fatal, as the function has to return an image; a failed readback is reported
            // here and the comparison still runs.
            EXPECT_TRUE(device->ReadbackImage(view, 0, 0, kSize, kSize, 0, 0));
            return image;
        }
        // inside: the square [8, 24) in both axes.
        static pixel_test::Image Expected(const Rgba inside, const Rgba outside)
        {
            // Judged at pixel centres, 8.5 to 23.5 are inside, so 16 pixels per axis, the same
            // ones a quad from 8 to 24 covers.
            return pixel_test::Analytic(kSize, kSize, [](float x, float y) { return x > 8 && x < 24 && y > 8 && y < 24; },
                                        inside, outside);
        }
        // Over black, the quad [8, 24)² drawn with pass in colour reads as inside.
        void ExpectQuadOverBlack(Pictrix::Pass& pass, const ShaderPropertySheet* sheet, const float color[4],
                                 const Rgba inside, const char* name)
        {
            // Clearing each time keeps blended draws independent; without it a second call would
            // blend over the first one's result.
            ClearAll(kBlack);
            Draw(pass, sheet, 8, 8, 24, 24, 0.0f, color);
            ExpectImage(Expected(inside, kBlack), name);
        }
        void ExpectImage(const pixel_test::Image& expected, const char* name, int tolerance = 2)
        {
            std::string message;
            // The context level is appended to the name so that the ES 3 and ES 2 results of one
            // test stay apart. The tolerance of 2 takes up rounding, such as 127.5 being stored as
            // 127 or 128.
            EXPECT_TRUE(pixel_test::Compare(Read(), expected, tolerance, std::string(name) + "-" + std::to_string(GetParam()),
                                            message))
                << message;
        }

        gles_test::DeviceHolder holder;
        // Comes from holder and stays null until a context has started; TearDown uses that to tell
        // a skipped test.
        GfxDeviceGLES* device = nullptr;
        gles_test::DepthStencilBackBuffer backBuffer;
        Shader* error = nullptr;
        // Objects to delete in TearDown, after the queue of shader changes has been worked off.
        std::vector<Object*> objects;
        std::vector<TextureID> textures;
    };
}

TEST_P(BuiltinShadersGLES, TheErrorShaderDrawsMagenta)
{
    ClearAll(kBlack);
    // The quad is drawn in the default white with no sheet, so the magenta has to come from the
    // shader itself.
    Draw(*Pass(error, 0), nullptr, 8, 8, 24, 24);
    ExpectImage(Expected(kMagenta, kBlack), "builtin-error");
}

TEST_P(BuiltinShadersGLES, EachClearPassWritesExactlyItsBits)
{
    Shader* clear = Load(shaderkit::kBuiltinClearShader);
    ASSERT_NE(clear, nullptr);
    ASSERT_EQ(clear->GetRuntimeShader()->GetActiveSubShader()->passCount, 8);
    const float green[4] = {0, 1, 0, 1};
    const Rgba kGreen = {0, 255, 0, 255};
    // The pass index is the mask of what the pass clears: 1 colour, 2 depth, 4 stencil. Pass 5,
    // for example, clears colour and stencil, and pass 0 writes nothing.
    for (int k = 0; k < 8; ++k)
    {
        SCOPED_TRACE(k);
        // Stencil 5 differs from the 0 that the clear passes write, so a changed stencil can be
        // told from an untouched one.
        ClearAll(kGrey, 1.0f, 5);
        // The clear quad at depth 0.25 (clip -0.5), in green.
        Draw(*Pass(clear, k), nullptr, 8, 8, 24, 24, -0.5f, green);
        ExpectImage(Expected((k & 1) != 0 ? kGreen : kGrey, kGrey), ("builtin-clear-colour-" + std::to_string(k)).c_str());
        // Magenta at depth 0.5 where the depth test passes: everywhere unless the clear wrote depth.
        ClearAll(kGrey, 1.0f, 5);
        Draw(*Pass(clear, k), nullptr, 8, 8, 24, 24, -0.5f, green);
        // Resets the colour alone, to kGrey, and leaves depth and stencil as the pass left them
        // for the probe that follows.
        device->Clear(kGfxClearColor, ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f), 1.0f, 0);
        // The probe lies at clip 0, depth 0.5. Where the pass wrote depth 0.25 it fails the depth
        // test; where it wrote stencil 0 it fails against 5. Outside the square depth is 1 and
        // stencil 5, so magenta shows there in all cases.
        DrawWhereStencilIs(5, 0.0f);
        const bool depthWritten = (k & 2) != 0, stencilWritten = (k & 4) != 0;
        // True for passes 0 and 1; passes 2 to 7 leave the inside grey for one reason or both.
        const bool insidePasses = !depthWritten && !stencilWritten;
        ExpectImage(Expected(insidePasses ? kMagenta : kGrey, kMagenta), ("builtin-clear-depth-stencil-" + std::to_string(k)).c_str());
        // Passes 4 and 5. With depth written too, the probe would fail the depth test inside
        // whatever the stencil held, so it could say nothing about the stencil.
        if (stencilWritten && !depthWritten)
        {
            // The stencil holds the reference 0 inside.
            device->Clear(kGfxClearColor, ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f), 1.0f, 0);
            // The first probe failed the stencil test inside the square, so the depth there is
            // still 1 and this one can pass. Outside, the stencil 5 now rejects it.
            DrawWhereStencilIs(0, 0.0f);
            ExpectImage(Expected(kMagenta, kGrey), ("builtin-clear-stencil-" + std::to_string(k)).c_str());
        }
    }
}

TEST_P(BuiltinShadersGLES, TheBlitCopiesAndTints)
{
    Shader* blit = Load(shaderkit::kBuiltinBlitCopy);
    ASSERT_NE(blit, nullptr);
    ShaderPropertySheet* sheet = blit->CreateDefaultPropertySheet(kMemShader);
    // Three different channel values, so swapped channels would show. The first draw leaves _Color
    // at its default and expects the source unchanged.
    const Rgba source = {200, 100, 40, 255};
    sheet->SetTextureID(PropertyNameToIndex("_MainTex"), SolidTexture(source), kTexPropDim2D, 0);
    ClearAll(kBlack);
    Draw(*Pass(blit, 0), sheet, 8, 8, 24, 24);
    ExpectImage(Expected(source, kBlack), "builtin-blit-copy");
    sheet->SetVector(PropertyNameToIndex("_Color"), Vector4f(1.0f, 0.5f, 0.0f, 1.0f), 0);
    ClearAll(kBlack);
    Draw(*Pass(blit, 0), sheet, 8, 8, 24, 24);
    // Channel by channel: 200 * 1 = 200, 100 * 0.5 = 50, 40 * 0 = 0.
    const Rgba tinted = {200, 50, 0, 255};
    ExpectImage(Expected(tinted, kBlack), "builtin-blit-tint");
    sheet->Release();
}

TEST_P(BuiltinShadersGLES, TheGUIShaderDoublesTheHalvedColourAndBlends)
{
    Shader* gui = Load(shaderkit::kBuiltinGUITexture);
    ASSERT_NE(gui, nullptr);
    ShaderPropertySheet* sheet = gui->CreateDefaultPropertySheet(kMemShader);
    // A white texture leaves the vertex colour as the one thing that shapes the result.
    const Rgba white = {255, 255, 255, 255};
    sheet->SetTextureID(PropertyNameToIndex("_MainTex"), SolidTexture(white), kTexPropDim2D, 0);
    const float halved[4] = {0.25f, 0.5f, 0.125f, 0.5f};
    // (0.25, 0.5, 0.125, 0.5) doubled is (0.5, 1, 0.25, 1). The alpha reaches 1, so nothing of the
    // black shows through and the bytes are 128, 255, 64, 255.
    const Rgba doubled = {128, 255, 64, 255};
    ExpectQuadOverBlack(*Pass(gui, 0), sheet, halved, doubled, "builtin-gui");
    // Alpha 0.25 doubled to 0.5: half of the white over the black; the alpha blends alike,
    // 0.5 * 0.5 + 1 * 0.5.
    const float quarter[4] = {0.5f, 0.5f, 0.5f, 0.25f};
    // The colour 0.5 doubles to 1 and is weighted by alpha 0.5, giving 128; the alpha sum is 0.75,
    // or 191.
    const Rgba blended = {128, 128, 128, 191};
    ExpectQuadOverBlack(*Pass(gui, 0), sheet, quarter, blended, "builtin-gui-blend");
    sheet->Release();
}

TEST_P(BuiltinShadersGLES, TheFontShaderTakesTheVertexColourAndTheTexturesAlpha)
{
    Shader* font = Load(shaderkit::kBuiltinFont);
    ASSERT_NE(font, nullptr);
    ShaderPropertySheet* sheet = font->CreateDefaultPropertySheet(kMemShader);
    // Half coverage; the texture's colour is not drawn.
    const Rgba coverage = {0, 255, 0, 128};
    sheet->SetTextureID(PropertyNameToIndex("_MainTex"), SolidTexture(coverage), kTexPropDim2D, 0);
    // Colour (1, 0.5, 0) at alpha 1 and 0.5: half and a quarter of it over the black; the
    // alpha blends alike over the black's 1.
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // Red 1 * 0.5 = 128 and green 0.5 * 0.5 = 64. Alpha is 0.5 * 0.5 + 1 * 0.5 = 0.75, or 191.
    // Were the texture's green drawn, the green channel would be higher.
    const Rgba half = {128, 64, 0, 191};
    ExpectQuadOverBlack(*Pass(font, 0), sheet, orange, half, "builtin-font");
    const float faded[4] = {1.0f, 0.5f, 0.0f, 0.5f};
    // Vertex alpha 0.5 times coverage 0.5 gives 0.25: red 64, green 32, and alpha 0.25 * 0.25 + 1
    // * 0.75 = 0.8125, or 207.
    const Rgba quarter = {64, 32, 0, 207};
    ExpectQuadOverBlack(*Pass(font, 0), sheet, faded, quarter, "builtin-font-faded");
    sheet->Release();
}

TEST_P(BuiltinShadersGLES, TheStencilShaderMarksOnlyStencil)
{
    Shader* stencil = Load(shaderkit::kBuiltinStencilWrite);
    ASSERT_NE(stencil, nullptr);
    ShaderPropertySheet* sheet = stencil->CreateDefaultPropertySheet(kMemShader);
    ClearAll(kGrey, 1.0f, 0);
    Draw(*Pass(stencil, 0), sheet, 8, 8, 24, 24);
    // The whole target must still be grey, which shows that the pass left the colour alone before
    // the stencil is probed.
    ExpectImage(Expected(kGrey, kGrey), "builtin-stencil-colour");
    // The target was cleared to stencil 0, so a match with 1 can come from the marked square
    // alone. The sheet holds the shader's defaults, which therefore write 1.
    DrawWhereStencilIs(1, 0.0f);
    ExpectImage(Expected(kMagenta, kGrey), "builtin-stencil-marked");
    sheet->Release();
}

TEST_P(BuiltinShadersGLES, StandardAndItsEmissionVariant)
{
    Shader* standard = Load(shaderkit::kBuiltinStandard);
    ASSERT_NE(standard, nullptr);
    ASSERT_EQ(standard->GetRuntimeShader()->GetActiveSubShader()->passCount, 2);
    ShaderPropertySheet* sheet = standard->CreateDefaultPropertySheet(kMemShader);
    const Rgba white = {255, 255, 255, 255};
    sheet->SetTextureID(PropertyNameToIndex("_MainTex"), SolidTexture(white), kTexPropDim2D, 0);
    sheet->SetVector(PropertyNameToIndex("_Color"), Vector4f(0.5f, 0.25f, 0.0f, 1.0f), 0);
    // Set before the plain draw on purpose: that draw must ignore it, since the keyword and not
    // the property turns emission on.
    sheet->SetVector(PropertyNameToIndex("_EmissionColor"), Vector4f(0.25f, 0.5f, 0.25f, 1.0f), 0);
    ClearAll(kBlack);
    Draw(*Pass(standard, 0), sheet, 8, 8, 24, 24);
    // White times _Color: 0.5 gives 128 and 0.25 gives 64, with no trace of the emission colour.
    const Rgba plain = {128, 64, 0, 255};
    ExpectImage(Expected(plain, kBlack), "builtin-standard");

    ShaderKeywordSet emission;
    emission.Enable(GetOrCreateKeyword("_EMISSION"));
    ClearAll(kBlack);
    Draw(*Pass(standard, 0), sheet, 8, 8, 24, 24, 0.0f, nullptr, emission);
    // Emission is added to the plain colour: 0.5 + 0.25 = 0.75 and 0.25 + 0.5 = 0.75 give 191, and
    // 0 + 0.25 gives 64.
    const Rgba emitted = {191, 191, 64, 255};
    ExpectImage(Expected(emitted, kBlack), "builtin-standard-emission");
    sheet->Release();
}

namespace
{
    // A one-pass shader whose listed variants each draw their colour; a variant named
    // "BROKEN" does not compile.
    Shader* VariantShader(const std::vector<std::pair<std::string, const char*>>& variants)
    {
        shaderkit::ShaderBuilder builder("Test/Variants");
        builder.SubShader().Pass("");
        builder.State().zTest = shaderkit::Constant(8);
        builder.State().culling = shaderkit::Constant(0);
        for (const auto& [keyword, color] : variants)
        {
            std::vector<std::string> keywords;
            // An empty name stands for the variant without keywords, which is the one a draw with
            // no keywords matches exactly.
            if (!keyword.empty())
                keywords.push_back(keyword);
            // Both dialects are written for each variant because the same shader is used under an
            // ES 3 and an ES 2 context.
            for (const bool es3 : {true, false})
            {
                // The version line must come before any other code in GLSL, hence ahead of the
                // stage blocks. Without one, the source counts as GLSL ES 1.00, which is what ES 2
                // needs.
                std::string source = es3 ? "#version 300 es\n" : "";
                source += "#ifdef VERTEX\nuniform highp mat4 morva_ObjectToWorld;\nuniform highp mat4 morva_MatrixVP;\n";
                source += es3 ? "in" : "attribute";
                source += " vec4 in_POSITION0;\nvoid main() { gl_Position = morva_MatrixVP * (morva_ObjectToWorld * in_POSITION0); }\n";
                // The fragment stage has no default precision for floats in GLSL ES, so a vec4
                // there would not compile without this.
                source += "#endif\n#ifdef FRAGMENT\nprecision mediump float;\n";
                // GLSL ES 3.00 has no gl_FragColor, so the output has to be declared.
                if (es3)
                    source += "out vec4 fragColor;\n";
                source += std::string("void main() { ") + (es3 ? "fragColor" : "gl_FragColor") + " = vec4(" + color + "); }\n";
                // A prefix test, so "BROKEN_A" fails to compile as well as "BROKEN". The bad line
                // sits inside the fragment block, leaving the vertex stage valid.
                if (keyword.rfind("BROKEN", 0) == 0)
                    source += "this does not compile\n";
                source += "#endif\n";
                const int32_t type = es3 ? 4 : 5;
                builder.Variant(kProgramVertex, shaderkit::VariantSpec{keywords, 3, type, std::vector<uint8_t>(source.begin(), source.end())});
                // The vertex entry carries the combined source of both stages, so the fragment
                // entry has no bytes of its own.
                builder.Variant(kProgramFragment, shaderkit::VariantSpec{keywords, 3, type, {}});
            }
        }
        builder.Platform(9).Platform(5);
        return builder.Build();
    }
}

TEST_P(BuiltinShadersGLES, AVariantThatFailsYieldsTheNextBestAndALoneOneDrawsMagenta)
{
    // Compile errors are expected in this test; the capture holds for the whole body.
    gles_test::LogCapture quiet;
    Shader* shader =
        shaderkit::ReadBackShader(VariantShader({{"", "0.0, 0.0, 1.0, 1.0"}, {"BROKEN", "0.0, 1.0, 0.0, 1.0"}}));
    ASSERT_NE(shader, nullptr);
    // Not made through Load, so it has to be handed to the fixture for deletion.
    objects.push_back(shader);
    ShaderKeywordSet broken;
    broken.Enable(GetOrCreateKeyword("BROKEN"));
    ClearAll(kBlack);
    // The keyword asks for the green variant, which does not compile, so the plain one is used and
    // the square is blue, not magenta.
    Draw(*Pass(shader, 0), nullptr, 8, 8, 24, 24, 0.0f, nullptr, broken, shader);
    const Rgba blue = {0, 0, 255, 255};
    ExpectImage(Expected(blue, kBlack), "builtin-variant-next-best");

    // Both variants fail: the first when made at load (it is dropped), the other when first
    // drawn. The pass then draws with the error pass and its shader is queued; the queue's
    // recheck finds nothing left to draw.
    Shader* late =
        shaderkit::ReadBackShader(VariantShader({{"BROKEN_A", "0.0, 1.0, 0.0, 1.0"}, {"BROKEN", "0.0, 1.0, 0.0, 1.0"}}));
    ASSERT_NE(late, nullptr);
    objects.push_back(late);
    // Still supported after loading: one variant has been dropped, but the other has not been
    // tried yet.
    ASSERT_TRUE(late->IsSupported());
    ClearAll(kBlack);
    // No keyword is enabled and no variant is plain, so the remaining one is the best match and
    // this draw is the first to compile it.
    Draw(*Pass(late, 0), nullptr, 8, 8, 24, 24, 0.0f, nullptr, ShaderKeywordSet(), late);
    ExpectImage(Expected(kMagenta, kBlack), "builtin-variant-error-pass");
    // Run here and not left to TearDown, because support is withdrawn by the recheck and the next
    // line tests that.
    ProcessQueuedShaderChanges();
    EXPECT_FALSE(late->IsSupported());
}

namespace
{
    // The harmonics' constant term and the main light the lit shaders read.
    void SetDiffuseLight(GfxDevice& device, float ambient, float lightColor)
    {
        BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        // The ambient value goes in w, the term that does not depend on the normal. The loop
        // relies on the red, green and blue vectors having consecutive indices.
        for (int k = 0; k < 3; ++k)
            values.vectors[kShaderVecSHAr + k] = BuiltinVector{0, 0, 0, ambient};
        // With w = 0 this is a direction, not a position; it points along +z, towards which
        // LitQuad faces. The values stay in the device until they are set again.
        values.GetVector(kShaderVecWorldSpaceLightPos0) = BuiltinVector{0, 0, 1, 0};
        values.GetVector(kShaderVecPassLightColor0) = BuiltinVector{lightColor, lightColor, lightColor, 1};
    }
}

// The splat passes: four layers weighted by the control texture, the add pass adding its own
// over the first (alpha kept); lit by ambient 0.5 and a light of 0.5 facing the quad.
TEST_P(BuiltinShadersGLES, TheTerrainSplatPassesBlendTheirLayersByTheControlWeights)
{
    for (int kind : {shaderkit::kBuiltinTerrainStandard, shaderkit::kBuiltinTerrainDiffuse, shaderkit::kBuiltinTerrainSpecular})
    {
        const char* name = shaderkit::GetBuiltinShaderInfo(kind).parsedName;
        Shader* first = Load(kind);
        // Relies on the add pass having the index right after its first pass; the last test in the
        // file names these pairs explicitly.
        Shader* add = Load(kind + 1);
        ASSERT_NE(first, nullptr) << name;
        ASSERT_NE(add, nullptr) << name;
        SetDiffuseLight(*device, 0.5f, 0.5f);
        ShaderPropertySheet* firstSheet = first->CreateDefaultPropertySheet(kMemShader);
        // The control texture gives layers 0 and 1 a weight of about 0.5 each and the other two
        // none, so their textures can stay at the defaults.
        const Rgba halves = {128, 128, 0, 0}, red = {200, 0, 0, 255}, green = {0, 100, 0, 255}, blue = {0, 0, 80, 255};
        firstSheet->SetTextureID(PropertyNameToIndex("_Control"), SolidTexture(halves), kTexPropDim2D, 0);
        firstSheet->SetTextureID(PropertyNameToIndex("_Splat0"), SolidTexture(red), kTexPropDim2D, 0);
        firstSheet->SetTextureID(PropertyNameToIndex("_Splat1"), SolidTexture(green), kTexPropDim2D, 0);
        ClearAll(kBlack);
        ShaderPassContext context;
        Pictrix::ApplyPass(*Pass(first, 0), 0, firstSheet, context, first, 0, nullptr, nullptr);
        LitQuad();
        // The light sums to 0.5 + 0.5 * 1 = 1, so only the weights count: 200 * 0.5 = 100 and 100
        // * 0.5 = 50.
        const Rgba blended = {100, 50, 0, 255};
        ExpectImage(Expected(blended, kBlack), "builtin-terrain-first-pass");

        ShaderPropertySheet* addSheet = add->CreateDefaultPropertySheet(kMemShader);
        // Full weight on layer 2 and none elsewhere, so the add pass contributes exactly blue's
        // 80.
        const Rgba third = {0, 0, 255, 0};
        addSheet->SetTextureID(PropertyNameToIndex("_Control"), SolidTexture(third), kTexPropDim2D, 0);
        addSheet->SetTextureID(PropertyNameToIndex("_Splat2"), SolidTexture(blue), kTexPropDim2D, 0);
        // No clear before this draw: the add pass works on the pixels of the first, and its quad
        // has the same depth, which its depth test must accept.
        Pictrix::ApplyPass(*Pass(add, 0), 0, addSheet, context, add, 0, nullptr, nullptr);
        LitQuad();
        const Rgba added = {100, 50, 80, 255};
        ExpectImage(Expected(added, kBlack), "builtin-terrain-add-pass");
        firstSheet->Release();
        addSheet->Release();
    }
}

// The base-map shaders: _MainTex x _Color x (ambient + light . normal); a light from behind adds nothing.
TEST_P(BuiltinShadersGLES, TheTerrainBaseMapShadersLightTheirTexturePlainDiffuse)
{
    for (int kind : {shaderkit::kBuiltinDiffuse, shaderkit::kBuiltinTerrainSpecularBase})
    {
        Shader* shader = Load(kind);
        ASSERT_NE(shader, nullptr);
        ShaderPropertySheet* sheet = shader->CreateDefaultPropertySheet(kMemShader);
        const Rgba white = {255, 255, 255, 255};
        sheet->SetTextureID(PropertyNameToIndex("_MainTex"), SolidTexture(white), kTexPropDim2D, 0);
        sheet->SetVector(PropertyNameToIndex("_Color"), Vector4f(0.5f, 0.25f, 1.0f, 1.0f), 0);
        ShaderPassContext context;
        SetDiffuseLight(*device, 0.25f, 0.5f);
        ClearAll(kBlack);
        Pictrix::ApplyPass(*Pass(shader, 0), 0, sheet, context, shader, 0, nullptr, nullptr);
        LitQuad();
        // The light is 0.25 + 0.5 * 1 = 0.75. Times _Color that is 0.375, 0.1875 and 0.75, or 96,
        // 48 and 191.
        const Rgba lit = {96, 48, 191, 255};
        ExpectImage(Expected(lit, kBlack), "builtin-diffuse-lit");
        // Only the direction changes; ambient and light colour stay as set above.
        device->GetBuiltinParamValues().GetVector(kShaderVecWorldSpaceLightPos0) = BuiltinVector{0, 0, -1, 0};
        ClearAll(kBlack);
        Pictrix::ApplyPass(*Pass(shader, 0), 0, sheet, context, shader, 0, nullptr, nullptr);
        LitQuad();
        // The dot product is -1 and counts as 0, leaving the ambient 0.25: 32, 16 and 64. Without
        // that limit the light would be 0.25 - 0.5, below zero, and the square black.
        const Rgba ambient = {32, 16, 64, 255};
        ExpectImage(Expected(ambient, kBlack), "builtin-diffuse-behind");
        sheet->Release();
    }
}

// The first splat passes name their add and base-map shaders (as written).
TEST_P(BuiltinShadersGLES, TheFirstSplatPassesNameTheirAddAndBaseMapShaders)
{
    // Each row holds a first-pass shader, the add pass it must name and the base-map shader it
    // must name. The first two rows share one base map.
    const int expected[3][3] = {
        {shaderkit::kBuiltinTerrainStandard, shaderkit::kBuiltinTerrainStandardAddPass, shaderkit::kBuiltinDiffuse},
        {shaderkit::kBuiltinTerrainDiffuse, shaderkit::kBuiltinTerrainDiffuseAddPass, shaderkit::kBuiltinDiffuse},
        {shaderkit::kBuiltinTerrainSpecular, shaderkit::kBuiltinTerrainSpecularAddPass, shaderkit::kBuiltinTerrainSpecularBase}};
    for (const int* row : expected)
    {
        // Used as built, without reading it back, because the names are checked in the parsed
        // form.
        Shader* first = shaderkit::BuildBuiltinShader(row[0]);
        ASSERT_NE(first, nullptr);
        objects.push_back(first);
        ASSERT_NE(first->GetParsedForm(), nullptr);
        const std::vector<SerializedShaderDependency>& dependencies = first->GetParsedForm()->m_Dependencies;
        // The entries are compared by position, so their order counts: the add pass first, then
        // the base map.
        ASSERT_EQ(dependencies.size(), 2u);
        EXPECT_STREQ(dependencies[0].from.c_str(), "AddPassShader");
        EXPECT_STREQ(dependencies[0].to.c_str(), shaderkit::GetBuiltinShaderInfo(row[1]).parsedName);
        EXPECT_STREQ(dependencies[1].from.c_str(), "BaseMapShader");
        EXPECT_STREQ(dependencies[1].to.c_str(), shaderkit::GetBuiltinShaderInfo(row[2]).parsedName);
    }
}

// Runs each test of the fixture once per context level; the value reaches SetUp and the image
// names through GetParam.
INSTANTIATE_TEST_SUITE_P(ES3AndES2, BuiltinShadersGLES,
                         ::testing::Values((uint32_t)kGLContextLevelES30, (uint32_t)kGLContextLevelES20));

}  // namespace builtin_shaders_gles_tests
