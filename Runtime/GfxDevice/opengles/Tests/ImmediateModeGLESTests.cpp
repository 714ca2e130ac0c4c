// Immediate-mode geometry on Mesa: quads and a strip across the dynamic buffer's chunk
// boundary, drawn directly and behind the recording client (forwarded and threaded), and
// quads drawn with programs that read only some of the vertex's channels.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Mesh/Base/VertexChannels.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/TextureFormat.h"

namespace immediate_mode_gles_tests
{

namespace
{
    // One source serves both stages: the VERTEX and FRAGMENT blocks split it. The vertex colour
    // passes straight through, so a channel read from the wrong offset shows up directly as a
    // wrong pixel colour.
    const char* kVertexColorShader =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "in vec4 in_COLOR0;\n"
        "out vec4 color;\n"
        "void main() { gl_Position = in_POSITION0; color = in_COLOR0; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "in mediump vec4 color;\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = color; }\n"
        "#endif\n";

    // What the clear quad's program reads: the position only.
    const char* kPositionOnlyShader =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "void main() { gl_Position = in_POSITION0; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = vec4(1.0); }\n"
        "#endif\n";

    // What a blit's program reads: the position and the first texture coordinates, here
    // carrying the rectangle's colour.
    const char* kTexCoordShader =
        "#version 300 es\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "in vec4 in_TEXCOORD0;\n"
        "out vec4 uv;\n"
        "void main() { gl_Position = in_POSITION0; uv = in_TEXCOORD0; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "in mediump vec4 uv;\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = vec4(uv.xyz, 1.0); }\n"
        "#endif\n";

    // Side of the square target. As a power of two it keeps Ndc exact: pixel 4 gives 4 / 32 - 1 =
    // -0.875 with no rounding, so whole-pixel edges stay on pixel edges.
    const int kSize = 64;

    // Pixel edges to clip space.
    float Ndc(float pixel) { return pixel / (kSize / 2.0f) - 1.0f; }

    // Four rectangles in four colours, each an immediate quad.
    struct Rect
    {
        // Edges in pixels, not pixel indices: x0 = 4 and x1 = 28 cover pixels 4 to 27.
        float x0, y0, x1, y1;
        // RGBA bytes. DrawQuadsWithChannels passes alpha as a fixed 1.0, so the last byte has to
        // stay 255 for ExpectedQuads to agree.
        uint8_t color[4];
    };
    // Squares of 24 pixels with 8 pixels between them, so a vertex fetched with a wrong step lands
    // visibly in a gap or a neighbour. Channels are only 0 or 255, which survive the trip through
    // float and back exactly.
    const Rect kRects[4] = {{4, 4, 28, 28, {255, 0, 0, 255}},
                            {36, 4, 60, 28, {0, 255, 0, 255}},
                            {4, 36, 28, 60, {0, 0, 255, 255}},
                            {36, 36, 60, 60, {255, 255, 0, 255}}};

    // The colour goes into the vertex colour and the first texture coordinates.
    void DrawQuadsWithChannels(GfxDevice& target, int channels)
    {
        // channels is a bit mask, one bit per shader channel; -1 sets every bit.
        target.ImmediateBegin(kGfxTopologyQuads, channels);
        for (const Rect& r : kRects)
        {
            // Colour and texture coordinates are set once per rectangle, ahead of its corners,
            // since all four vertices have to carry them. Moved after the vertices, they would
            // reach the next rectangle instead.
            target.ImmediateColor(r.color[0] / 255.0f, r.color[1] / 255.0f, r.color[2] / 255.0f, 1.0f);
            // Three components only: the alpha is not carried, and kTexCoordShader writes 1.0 for
            // it.
            target.ImmediateTexCoord(0, r.color[0] / 255.0f, r.color[1] / 255.0f, r.color[2] / 255.0f);
            // The corners go around the outline, as a quad needs: (4, 4), (28, 4), (28, 28), (4,
            // 28) for the first rectangle. A zig-zag order would fold the quad over itself.
            target.ImmediateVertex(Ndc(r.x0), Ndc(r.y0), 0);
            target.ImmediateVertex(Ndc(r.x1), Ndc(r.y0), 0);
            target.ImmediateVertex(Ndc(r.x1), Ndc(r.y1), 0);
            target.ImmediateVertex(Ndc(r.x0), Ndc(r.y1), 0);
        }
        target.ImmediateEnd();
    }
    // The one-argument form that Frame takes as its draw callback, with every channel on.
    void DrawQuads(GfxDevice& target) { DrawQuadsWithChannels(target, -1); }

    // 1000 vertices zig-zagging across a band from y 20 to 40. The chunk swap at vertex 768
    // falls between pairs 383 and 384, placed 8 pixels apart: only the triangles joining the
    // chunks cover x 32 to 40.
    void DrawStripBand(GfxDevice& target)
    {
        target.ImmediateBegin(kGfxTopologyStrip, -1);
        // Set once for all 1000 vertices, so the colour also has to hold for those written after
        // the chunk swap.
        target.ImmediateColor(1, 1, 1, 1);
        for (int i = 0; i < 1000; ++i)
        {
            const int pair = i / 2;
            // Pair 0 is at x 0, pair 383 at 32, pair 384 at 40 and pair 499 at 64, so the 500
            // pairs span the whole width. The jump from 32 to 40 is where a strip restarted
            // without its last two vertices would leave a hole.
            const float x = pair <= 383 ? 32.0f * (float)pair / 383.0f : 40.0f + 24.0f * (float)(pair - 384) / 115.0f;
            // Even vertices lie on the lower y and odd ones on the higher, so both vertices of a
            // pair share one x.
            target.ImmediateVertex(Ndc(x), (i & 1) != 0 ? Ndc(40) : Ndc(20), 0);
        }
        target.ImmediateEnd();
    }

    // Computes the wanted picture on the CPU from kRects, without any drawing. With white set, the
    // rectangles keep their places but lose their colours, as kPositionOnlyShader draws them.
    pixel_test::Image ExpectedQuads(bool white = false)
    {
        const uint8_t kWhite[4] = {255, 255, 255, 255};
        pixel_test::Image image(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                uint8_t* p = image.At(x, y);
                // Opaque background, to match the alpha of 1 that Frame clears to.
                p[3] = 255;
                // A pixel belongs to a rectangle when its centre is inside. For edges 4 and 28,
                // pixel 4 (centre 4.5) and pixel 27 (27.5) are in, and pixel 28 (28.5) is out. No
                // centre ever falls on an edge.
                for (const Rect& r : kRects)
                    if (x + 0.5f > r.x0 && x + 0.5f < r.x1 && y + 0.5f > r.y0 && y + 0.5f < r.y1)
                        memcpy(p, white ? kWhite : r.color, 4);
            }
        return image;
    }

    // The parameter picks the route to the same real device. Tests talk to target only, so one
    // test body covers all three routes.
    class ImmediateModeGLES : public ::testing::TestWithParam<int>
    {
    protected:
        void SetUp() override
        {
            // A skip leaves SetUp with device still null, which is what TearDown looks at before
            // it touches anything.
            if (!holder.Start(kGLContextLevelES30, true))
                GTEST_SKIP() << "no OpenGL ES context on this machine";
            device = holder.device;
            backBuffer.Attach(*device, kSize);
            device->InvalidateState();
            device->SetRasterState(device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));

            // Behind a client from here on, when the parameter asks: 1 forwarded, 2 threaded.
            target = device;
            if (GetParam() != 0)
            {
                // The real device is registered before the client is built and attached to it;
                // TearDown undoes this in the opposite order.
                SetRealGfxDevice(device);
                client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, GetParam() == 2, 0, 0x100000);
                client->AttachRealDevice(device, false);
                if (GetParam() == 2)
                {
                    ASSERT_TRUE(client->StartWorkerThread());
                }
                // Switched only once the client is ready, so a worker that fails to start leaves
                // target on the real device.
                target = client;
            }
            CreateGpuProgramOutput output = {};
            // The program's parameters are written to the fixture's params, which Frame needs
            // again for binding, so they have to live as long as the program.
            output.parameters = &params;
            program = target->CreateGpuProgram(4, kVertexColorShader, strlen(kVertexColorShader), output);
            ASSERT_NE(program, nullptr);
        }
        void TearDown() override
        {
            if (device == nullptr)
                return;
            // Destroyed through the target that created it, while the client still exists to pass
            // the call on.
            if (program != nullptr)
                target->DestroyGpuProgram(program);
            if (client != nullptr)
            {
                // The destroy above may still be sitting in the client's queue, so it is finished
                // before the client is deleted.
                client->Finish();
                MORVA_DELETE(client, kMemGfxDevice);
                SetRealGfxDevice(nullptr);
                // The worker may have owned the device's context. This thread needs it back, since
                // Release and Stop below work on the real device directly.
                device->AcquireThreadOwnership();
            }
            backBuffer.Release(*device);
            holder.Stop();
        }

        // Clear, bind the program as a material pass does, draw, read back.
        pixel_test::Image Frame(const std::function<void(GfxDevice&)>& draw) { return Frame(draw, program, params); }
        pixel_test::Image Frame(const std::function<void(GfxDevice&)>& draw, GpuProgram* drawProgram,
                                GpuProgramParameters& drawParams)
        {
            target->SetViewport(RectInt{0, 0, kSize, kSize});
            // Opaque black, the same as the background in ExpectedQuads and in the strip test.
            target->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
            ShaderPropertySheet sheet(kMemGfxDevice);
            // Only the head of a sub-program is built here and then passed off as a whole one, so
            // its fields have to match the start of Pictrix::SubProgram.
            const SubProgramHead head = {&drawParams, nullptr, drawProgram};
            // Indexed by shader stage: slot 0 is empty, slot 1 holds the program with both its
            // stages, and the slots not listed are null.
            const Pictrix::SubProgram* stages[kShaderStageCount] = {nullptr,
                                                                    reinterpret_cast<const Pictrix::SubProgram*>(&head)};
            // The client takes sub-programs and a property sheet and records the binding; the bare
            // device is bound by the helper. The sheet stays empty because these shaders have no
            // uniforms.
            if (client != nullptr)
            {
                target->SetShadersMainThread(stages, &sheet, nullptr);
            }
            else
            {
                gles_test::BindProgramDirectly(*device, drawProgram, drawParams);
            }
            draw(*target);
            pixel_test::Image image(kSize, kSize);
            // The view has no pixels of its own: the readback writes into image.rgba, with rows of
            // 64 * 4 = 256 bytes. The image therefore has to be filled by the time ReadbackImage
            // returns, threaded or not.
            ImageView view(kSize, kSize, kSize * 4, kTexFormatRGBA32, image.rgba.data());
            EXPECT_TRUE(target->ReadbackImage(view, 0, 0, kSize, kSize, 0, 0));
            return image;
        }

        gles_test::DeviceHolder holder;
        // Owned by holder. Null means SetUp was skipped.
        GfxDeviceGLES* device = nullptr;
        // Null when drawing directly; Frame and TearDown choose their path by it.
        GfxDeviceClient* client = nullptr;
        // Either device or client, never a third object, so it is not deleted on its own.
        GfxDevice* target = nullptr;
        gles_test::OffscreenBackBuffer backBuffer;
        GpuProgramParameters params;
        GpuProgram* program = nullptr;
    };
}

TEST_P(ImmediateModeGLES, QuadsOfFourColoursFillFourExactRectangles)
{
    std::string message;
    EXPECT_TRUE(pixel_test::Compare(Frame(DrawQuads), ExpectedQuads(), 0, "immediate-quads", message)) << message;
}

TEST_P(ImmediateModeGLES, AStripAcrossTheChunkBoundaryLeavesNoGap)
{
    const uint8_t white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 255};
    // The predicate ignores x: the band has to be unbroken over the full width, and a single black
    // column at the chunk boundary fails the test.
    const pixel_test::Image expected =
        pixel_test::Analytic(kSize, kSize, [](float, float y) { return y > 20.0f && y < 40.0f; }, white, black);
    std::string message;
    EXPECT_TRUE(pixel_test::Compare(Frame(DrawStripBand), expected, 0, "immediate-strip", message)) << message;
}

// The chunk holds whole 88-byte vertices whatever the program reads: a program that skips
// the trailing channels (the clear quad's, a blit's) still steps through them.
TEST_P(ImmediateModeGLES, ProgramsReadingSomeChannelsSeeEveryVertex)
{
    struct Case
    {
        const char* name;
        const char* shader;
        // Narrower than the -1 of DrawQuads, while DrawQuadsWithChannels still sets both colour
        // and texture coordinates for each vertex.
        int channels;  // as a material pass answers them
        bool white;
    };
    const Case kCases[] = {
        {"position and colour", kVertexColorShader, (1 << kShaderChannelVertex) | (1 << kShaderChannelColor), false},
        {"position only", kPositionOnlyShader, 1 << kShaderChannelVertex, true},
        {"position and texture coordinates 0", kTexCoordShader,
         (1 << kShaderChannelVertex) | (1 << kShaderChannelTexCoord0), false},
    };
    // The cases run one after another on the same device, so each also has to cope with the vertex
    // setup left behind by the one before.
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Fresh for each program, so no case binds with parameters found in another. It has to
        // outlive the Frame call below.
        GpuProgramParameters caseParams;
        CreateGpuProgramOutput output = {};
        output.parameters = &caseParams;
        GpuProgram* caseProgram = target->CreateGpuProgram(4, c.shader, strlen(c.shader), output);
        ASSERT_NE(caseProgram, nullptr);
        const pixel_test::Image image =
            Frame([&](GfxDevice& d) { DrawQuadsWithChannels(d, c.channels); }, caseProgram, caseParams);
        std::string message;
        EXPECT_TRUE(pixel_test::Compare(image, ExpectedQuads(c.white), 0, "immediate-channels", message)) << message;
        // Safe to drop here because Frame has already read the pixels back.
        target->DestroyGpuProgram(caseProgram);
    }
}

// 0 draws directly, 1 through the forwarding client, 2 through the client with its worker thread.
INSTANTIATE_TEST_SUITE_P(DirectForwardedThreaded, ImmediateModeGLES, ::testing::Values(0, 1, 2));

}  // namespace immediate_mode_gles_tests
