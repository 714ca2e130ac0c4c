// Draw submission on the OpenGL ES device against a hand-written GL loop, on Mesa's
// software rasteriser: N draws of a 4 x 4-pixel quad into a 64 x 64 framebuffer, render
// state unchanged, one vec4 uniform changed per draw. "gl_calls" is the GL calls per draw
// counted by the pass-through recorder in a separate run of the same loop (the timed runs
// resolve GL directly).
#include <benchmark/benchmark.h>

#include <string.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/RecordingGLES.h"
#include "Platform/Host/HostGraphics.h"

namespace
{
    // Compares the cost of small draws sent through GfxDeviceGLES with a bare GL loop that draws
    // the same quad with the same program. Scene::Make builds context, device, offscreen target,
    // program and vertex buffer, and the destructor takes them down. DeviceDraw issues one draw
    // through the device. The raw benchmark uses it once to set up the GL state and then drives GL
    // itself. Both timed loops end a batch by waiting for GL to finish, so rasterising is part of
    // the time.
    const char* kShader =
        "#version 300 es\n"
        "uniform vec4 _Color;\n"
        "#ifdef VERTEX\n"
        "in vec4 in_POSITION0;\n"
        "void main() { gl_Position = in_POSITION0; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "out vec4 fragColor;\n"
        "void main() { fragColor = _Color; }\n"
        "#endif\n";

    // A quad of 4 x 4 pixels at the lower-left of a 64 x 64 target, as two triangles.
    const float kQuad[] = {-1, -1, 0, -0.875f, -1, 0, -0.875f, -0.875f, 0,
                           -1, -1, 0, -0.875f, -0.875f, 0, -1, -0.875f, 0};

    struct Scene
    {
        host::GLContext* context = nullptr;
        GfxDeviceGLES* device = nullptr;
        uint32_t renderbuffer = 0;
        uint32_t framebuffer = 0;
        RenderSurfaceBase* color = nullptr;
        GpuProgramParameters params;
        GlslGpuProgramGLES* program = nullptr;
        GfxBuffer* vertices = nullptr;
        VertexStreamSource stream = {};
        VertexDeclaration* declaration = nullptr;

        // Returns false at the first step that fails and leaves the rest unmade; the members start
        // as null or 0, and the destructor checks the pointers to see how far it got.
        bool Make(bool recording)
        {
            context = host::CreateGLContext(3);
            if (context == nullptr || !host::MakeGLContextCurrent(context))
                return false;
            ReleaseGraphicsCaps();
            TextureIdMap::Initialize();
            device = MORVA_NEW(GfxDeviceGLES, kMemGfxDevice)();
            // Has to be set before Init and before the first GL function is used, so that the
            // calls pass through the recorder.
            if (recording)
                device->GetGL().SetResolver(&RecordingGLES::ResolvePassThrough, nullptr);
            if (!device->Init(kGLContextLevelES30))
                return false;
            auto& gl = device->GetGL().gl;
            gl.glGenRenderbuffers(1, &renderbuffer);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            // At 64 pixels across, one pixel is 2 / 64 = 0.03125 in clip space, so the quad's side
            // from -1 to -0.875 covers 4 pixels.
            gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 64, 64);
            gl.glGenFramebuffers(1, &framebuffer);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
            color = GLESCreateRenderSurface(nullptr, true, 2, 0, renderbuffer, GL_RGBA8, 64, 64, 1);
            GLESAttachFramebuffer(color, nullptr, framebuffer);
            device->SetBackBufferSurfaces(color, nullptr);
            // The GL calls above went past the device, so whatever it remembers about bindings
            // must be dropped before it sets state of its own.
            device->InvalidateState();
            device->SetViewport(RectInt{0, 0, 64, 64});
            device->SetRasterState(device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));
            CreateGpuProgramOutput output = {};
            // Program creation gets the scene's own params, the table that DeviceDraw passes along
            // with the program.
            output.parameters = &params;
            program = static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(4, kShader, strlen(kShader), output));
            GfxBufferDesc desc = {sizeof(kQuad), kGfxBufferTargetVertex, 0, 0, 0};
            vertices = device->CreateBuffer(desc, kQuad, 0);
            // Three packed floats, 12 bytes from one vertex to the next.
            stream = VertexStreamSource{vertices, 3 * sizeof(float)};
            VertexChannelLayout layout;
            memset(&layout, 0, sizeof(layout));
            // Just channel 0 is filled, with three floats; the memset leaves the others zero. The
            // shader reads a vec4, and GL supplies 1 for the missing w.
            layout.channels[0] = {0, 0, kChannelFormatFloat, 3};
            declaration = device->GetVertexDeclaration(layout);
            return program != nullptr && program->IsSupported();
        }

        ~Scene()
        {
            // Null when no context could be made; then there is nothing but the context to look
            // at.
            if (device != nullptr)
            {
                // Buffer and program go first, as deleting the buffer needs the device; the device
                // follows, and the context comes last.
                if (vertices != nullptr)
                    device->DeleteBuffer(vertices);
                if (program != nullptr)
                    MORVA_DELETE(program, kMemGfxDevice);
                device->GetGL().gl.glDeleteFramebuffers(1, &framebuffer);
                device->GetGL().gl.glDeleteRenderbuffers(1, &renderbuffer);
                GLESDestroyRenderSurface(color);
                MORVA_DELETE(device, kMemGfxDevice);
                TextureIdMap::Uninitialize();
            }
            if (context != nullptr)
            {
                // Unbound first, because a context that is still current is not destroyed at once.
                host::MakeGLContextCurrent(nullptr);
                host::DestroyGLContext(context);
            }
        }

        // One draw through the device with the colour given.
        void DeviceDraw(float red)
        {
            // Filled exactly: 4 bytes, 16 of colour, then three times 4 make 32. The colour starts
            // at byte 4. memcpy is used because a byte array has no guaranteed alignment for wider
            // types.
            uint8_t block[32];
            const uint32_t header = 1u << 16, end = 0xFFFF;
            const int32_t none = 0, terminator = -1;
            const float rgba[4] = {red, 0.5f, 0.25f, 1.0f};
            memcpy(block, &header, 4);
            memcpy(block + 4, rgba, 16);
            memcpy(block + 20, &end, 4);
            memcpy(block + 24, &none, 4);
            memcpy(block + 28, &terminator, 4);
            // Program, parameters and values must sit at the same index, here 1. These arrays and
            // the block are locals, valid until DeviceDraw returns.
            GpuProgram* programs[kShaderStageCount] = {nullptr, program};
            const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &params};
            const uint8_t* values[kShaderStageCount] = {nullptr, block};
            device->SetShadersThreadable(programs, parameters, values);
            // Six vertices and no index buffer: the two triangles of the quad.
            DrawBuffersRange range = {0, 0, 0, 0, 0, 6, 1, 0};
            device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1);
        }
    };

    float ColorFor(int64_t i)
    {
        // Red steps by 1/255 and wraps after 256 draws: 255 gives 1.0 and 256 gives 0 again.
        // Successive draws thus differ in colour, so the uniform really has to be updated.
        return (float)(i & 255) / 255.0f;
    }

    void BM_DeviceDraws(benchmark::State& state)
    {
        Scene scene;
        if (!scene.Make(false))
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        const int64_t draws = state.range(0);
        int64_t serial = 0;
        for (int64_t i = 0; i < draws; ++i)
            scene.DeviceDraw(ColorFor(serial++));  // warm: programs, buffers and framebuffers made
        // Waits for the warm-up draws, so they do not run into the first timed batch.
        scene.device->Finish();
        for (auto _ : state)
        {
            for (int64_t i = 0; i < draws; ++i)
                scene.DeviceDraw(ColorFor(serial++));
            scene.device->Finish();
        }
        state.SetItemsProcessed(state.iterations() * draws);

        // A second scene, made after the timed loop, so the recorder cannot slow the timing. If it
        // can't be made, the counter is simply left out.
        Scene counted;
        if (counted.Make(true))
        {
            // Takes the one-time setup calls, which ClearCalls then discards. The counted draws
            // start at i = 1, so the first already differs from this colour.
            counted.DeviceDraw(0.0f);
            RecordingGLES::ClearCalls();
            for (int64_t i = 1; i <= 64; ++i)
                counted.DeviceDraw(ColorFor(i));
            state.counters["gl_calls"] = (double)RecordingGLES::Calls().size() / 64.0;
            RecordingGLES::Reset();
        }
    }

    void BM_RawGLDraws(benchmark::State& state)
    {
        Scene scene;
        if (!scene.Make(false))
        {
            state.SkipWithError("no OpenGL ES context");
            return;
        }
        // The same program, buffer and target, driven by hand.
        auto& gl = scene.device->GetGL().gl;
        const GLint location = gl.glGetUniformLocation(scene.program->GetGLProgram(), "_Color");
        // Leaves the vertex buffer, attributes, target and viewport bound as the device sets them;
        // the loop below relies on that state and sets none of it.
        scene.DeviceDraw(0.0f);
        gl.glUseProgram(scene.program->GetGLProgram());
        const int64_t draws = state.range(0);
        int64_t serial = 0;
        for (auto _ : state)
        {
            for (int64_t i = 0; i < draws; ++i)
            {
                const float rgba[4] = {ColorFor(serial++), 0.5f, 0.25f, 1.0f};
                gl.glUniform4fv(location, 1, rgba);
                gl.glDrawArrays(GL_TRIANGLES, 0, 6);
            }
            gl.glFinish();
        }
        state.SetItemsProcessed(state.iterations() * draws);
        // One glUniform4fv and one glDrawArrays per draw; the glFinish that closes the batch is
        // not included.
        state.counters["gl_calls"] = 2.0;
    }
}

// The reported time is for a batch of 1000 draws, so 1000 microseconds mean 1 microsecond per
// draw. Wall-clock time also covers rasterising done on other threads.
BENCHMARK(BM_DeviceDraws)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawGLDraws)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();
