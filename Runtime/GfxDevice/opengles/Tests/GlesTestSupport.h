#pragma once
// Shared pieces of the OpenGL ES back end's tests: a capture of log entries and console
// text, a scope that sets command-line switches, a fixture with a wrapper over the
// recording GL, and the process's one real context on Mesa.

#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Platform/Host/HostGraphics.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/RecordingGLES.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace gles_test
{
    // Log entries (message texts) and console text while alive; the console stays quiet.
    class LogCapture
    {
    public:
        LogCapture()
        {
            s_Current = this;
            SetPrintfConsoleHook(OnConsole);
            GetEngineCallbacks().logCallbacks.Register(OnLog);
        }
        ~LogCapture()
        {
            GetEngineCallbacks().logCallbacks.Unregister(OnLog);
            SetPrintfConsoleHook(nullptr);
            s_Current = nullptr;
        }
        LogCapture(const LogCapture&) = delete;
        LogCapture& operator=(const LogCapture&) = delete;

        std::vector<std::string> messages;
        std::vector<std::string> logTypes;
        std::string console;

    private:
        static bool OnConsole(int, const char* format, va_list args)
        {
            if (s_Current != nullptr)
            {
                char text[8192];
                va_list copy;
                va_copy(copy, args);
                vsnprintf(text, sizeof(text), format, copy);
                va_end(copy);
                s_Current->console += text;
            }
            return false;
        }
        static void OnLog(const core::string& message, const core::string&, int, bool)
        {
            if (s_Current != nullptr)
                s_Current->messages.push_back(message.c_str());
        }
        static inline LogCapture* s_Current = nullptr;
    };

    // Adds switches ("-force-clamped") to the command line for its lifetime.
    class SwitchScope
    {
    public:
        explicit SwitchScope(std::vector<std::string> switches) : m_Switches(std::move(switches))
        {
            m_SavedArgc = GetArgc();
            m_SavedArgv = GetArgv();
            for (int i = 0; i < m_SavedArgc; ++i)
                m_Pointers.push_back(m_SavedArgv[i]);
            for (const std::string& s : m_Switches)
                m_Pointers.push_back(s.c_str());
            SetupArgv((int)m_Pointers.size(), m_Pointers.data());
        }
        ~SwitchScope() { SetupArgv(m_SavedArgc, m_SavedArgv); }

    private:
        std::vector<std::string> m_Switches;
        std::vector<const char*> m_Pointers;
        int m_SavedArgc = 0;
        const char* const* m_SavedArgv = nullptr;
    };

    // A wrapper over the recording GL with the caps record fresh.
    class RecordedGLTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ReleaseGraphicsCaps();
            g_GraphicsCapsGL = &GetGraphicsCaps().gl;
            RecordingGLES::Reset();
            RecordingGLES::SetString(GL_VENDOR, "Tests");
            RecordingGLES::SetString(GL_RENDERER, "Recorder");
            RecordingGLES::SetString(GL_VERSION, "OpenGL ES 3.0 Recorder");
            wrapper.SetResolver(&RecordingGLES::Resolve, nullptr);
        }
        void TearDown() override
        {
            SetActiveGLWrapper(nullptr);
            ReleaseGraphicsCaps();
            g_GraphicsCapsGL = nullptr;
        }
        // Scripts the integers of a typical ES 3.0 driver, then Init at the level.
        uint32_t InitAt(uint32_t level, int major = 3, int minor = 0)
        {
            RecordingGLES::SetInteger(GL_MAJOR_VERSION, major);
            RecordingGLES::SetInteger(GL_MINOR_VERSION, minor);
            RecordingGLES::SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32);
            RecordingGLES::SetInteger(GL_MAX_VERTEX_ATTRIBS, 16);
            RecordingGLES::SetInteger(GL_MAX_COLOR_ATTACHMENTS, 4);
            RecordingGLES::SetInteger(GL_MAX_SAMPLES, 4);
            RecordingGLES::SetInteger(GL_MAX_UNIFORM_BUFFER_BINDINGS, 24);
            LogCapture quiet;
            wrapper.Init(level);
            RecordingGLES::ClearCalls();
            return level;
        }
        GraphicsCaps& Caps() { return GetGraphicsCaps(); }

        GLWrapperGLES wrapper;
    };

    // The process's one surfaceless ES 3 context on Mesa, current on the main thread; null
    // when the machine cannot make one.
    inline host::GLContext* RealContext()
    {
        static host::GLContext* context = [] {
            host::GLContext* made = host::CreateGLContext(3);
            if (made != nullptr && !host::MakeGLContextCurrent(made))
                made = nullptr;
            return made;
        }();
        if (context != nullptr)
            host::MakeGLContextCurrent(context);
        return context;
    }

    // A device of its own with fresh caps and texture map: over the recording GL scripted as
    // an ES 3.2 driver, or passing every call through to the process's Mesa context.
    struct DeviceHolder
    {
        // False when the device's Init fails (or, real, when there is no context). script adds
        // to the recorder's answers before Init.
        bool Start(uint32_t level, bool real = false, void (*script)() = nullptr)
        {
            ReleaseGraphicsCaps();
            RecordingGLES::Reset();
            if (real && RealContext() == nullptr)
                return false;
            if (!real)
            {
                RecordingGLES::SetString(GL_VENDOR, "Tests");
                RecordingGLES::SetString(GL_RENDERER, "Recorder");
                RecordingGLES::SetString(GL_VERSION, "OpenGL ES 3.2 Recorder");
                RecordingGLES::SetInteger(GL_MAJOR_VERSION, 3);
                RecordingGLES::SetInteger(GL_MINOR_VERSION, 2);
                RecordingGLES::SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 32);
                RecordingGLES::SetInteger(GL_MAX_VERTEX_ATTRIBS, 16);
                RecordingGLES::SetInteger(GL_MAX_COLOR_ATTACHMENTS, 4);
                RecordingGLES::SetInteger(GL_MAX_SAMPLES, 4);
            }
            if (script != nullptr)
                script();
            TextureIdMap::Initialize();
            device = MORVA_NEW(GfxDeviceGLES, kMemGfxDevice)();
            device->GetGL().SetResolver(real ? &RecordingGLES::ResolvePassThrough : &RecordingGLES::Resolve, nullptr);
            const bool started = device->Init(level);
            RecordingGLES::ClearCalls();
            return started;
        }
        // Textures a test uploads under ids of its own choosing: Stop deletes them on the
        // device that holds their records (deleting one twice does nothing).
        void Owns(std::initializer_list<TextureID> ids) { owned.insert(owned.end(), ids.begin(), ids.end()); }
        void Stop()
        {
            if (device == nullptr)
                return;
            for (TextureID id : owned)
                device->DeleteTexture(id);
            owned.clear();
            MORVA_DELETE(device, kMemGfxDevice);
            device = nullptr;
            TextureIdMap::Uninitialize();
            ReleaseGraphicsCaps();
            g_GraphicsCapsGL = nullptr;
        }

        GfxDeviceGLES* device = nullptr;
        std::vector<TextureID> owned;
    };

    // A size x size RGBA8 renderbuffer behind a framebuffer of its own, made the device's
    // back buffer: what the pixel tests draw into and read back.
    struct OffscreenBackBuffer
    {
        void Attach(GfxDeviceGLES& device, int size)
        {
            auto& gl = device.GetGL().gl;
            gl.glGenRenderbuffers(1, &renderbuffer);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
            gl.glGenFramebuffers(1, &framebuffer);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
            color = GLESCreateRenderSurface(nullptr, true, 2, 0, renderbuffer, GL_RGBA8, size, size, 1);
            GLESAttachFramebuffer(color, nullptr, framebuffer);
            device.SetBackBufferSurfaces(color, nullptr);
        }
        void Release(GfxDeviceGLES& device)
        {
            auto& gl = device.GetGL().gl;
            gl.glDeleteFramebuffers(1, &framebuffer);
            gl.glDeleteRenderbuffers(1, &renderbuffer);
            GLESDestroyRenderSurface(color);
        }

        uint32_t renderbuffer = 0;
        uint32_t framebuffer = 0;
        RenderSurfaceBase* color = nullptr;
    };

    // A 1 x 1 RGBA8 framebuffer bound through the device's GL: draws that rasterise nothing
    // (transform feedback) still need a complete one, and a surfaceless context has none.
    struct CaptureFramebuffer
    {
        void Attach(GfxDeviceGLES& device)
        {
            auto& gl = device.GetGL().gl;
            gl.glGenRenderbuffers(1, &renderbuffer);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
            gl.glGenFramebuffers(1, &framebuffer);
            Bind(device);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        }
        // Again after the device forgot its state.
        void Bind(GfxDeviceGLES& device)
        {
            device.GetGL().BindFramebuffer(0, framebuffer, device.GetGL().GetContextHandle());
        }
        void Release(GfxDeviceGLES& device)
        {
            device.GetGL().BindFramebuffer(0, 0, device.GetGL().GetContextHandle());
            device.GetGL().gl.glDeleteFramebuffers(1, &framebuffer);
            device.GetGL().gl.glDeleteRenderbuffers(1, &renderbuffer);
        }

        uint32_t renderbuffer = 0;
        uint32_t framebuffer = 0;
    };

    // The same with a 24-bit depth and 8-bit stencil renderbuffer, made the back buffer's
    // depth surface: for pixel tests that draw with depth or stencil.
    struct DepthStencilBackBuffer
    {
        void Attach(GfxDeviceGLES& device, int size)
        {
            auto& gl = device.GetGL().gl;
            gl.glGenRenderbuffers(2, renderbuffers);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
            gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size, size);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
            gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size, size);
            gl.glGenFramebuffers(1, &framebuffer);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
            complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            color = GLESCreateRenderSurface(nullptr, true, 2, 0, renderbuffers[0], GL_RGBA8, size, size, 1);
            depth = GLESCreateRenderSurface(nullptr, false, 2, 0, renderbuffers[1], GL_DEPTH24_STENCIL8, size, size, 1);
            GLESAttachFramebuffer(color, depth, framebuffer);
            device.SetBackBufferSurfaces(color, depth);
        }
        void Release(GfxDeviceGLES& device)
        {
            auto& gl = device.GetGL().gl;
            gl.glDeleteFramebuffers(1, &framebuffer);
            gl.glDeleteRenderbuffers(2, renderbuffers);
            GLESDestroyRenderSurface(color);
            GLESDestroyRenderSurface(depth);
        }

        uint32_t renderbuffers[2] = {};
        uint32_t framebuffer = 0;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        bool complete = false;
    };

    // The real device over a size x size offscreen back buffer, its state forgotten and
    // culling off: where the pixel tests draw. False without a context.
    inline bool StartPixelDevice(DeviceHolder& holder, OffscreenBackBuffer& backBuffer, int size)
    {
        if (!holder.Start(kGLContextLevelES30, true))
            return false;
        backBuffer.Attach(*holder.device, size);
        holder.device->InvalidateState();
        holder.device->SetRasterState(holder.device->CreateRasterState(GfxRasterState{0, 0, 0.0f}));
        return true;
    }

    // The engine's classes registered, once, for tests that make engine objects.
    inline void RegisterClassesOnce()
    {
        static const bool registered = [] {
            RegisterBuiltinClasses();
            GetTypeRegistry().AssignRuntimeTypeIndices();
            return true;
        }();
        (void)registered;
    }

    // Binds a combined vertex-and-fragment program straight on the device, with its
    // parameters' values from the sheet (none: an empty one): what an applied pass leaves
    // bound.
    inline void BindProgramDirectly(GfxDeviceGLES& device, GpuProgram* program, const GpuProgramParameters& params,
                                    const ShaderPropertySheet* sheet = nullptr)
    {
        ShaderPropertySheet empty(kMemGfxDevice);
        dynamic_array<uint8_t> block(kMemGfxDevice);
        WriteSheetParameterValues(params, sheet != nullptr ? *sheet : empty, block);
        GpuProgram* programs[kShaderStageCount] = {nullptr, program};
        const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &params};
        const uint8_t* values[kShaderStageCount] = {nullptr, block.data()};
        device.SetShadersThreadable(programs, parameters, values);
    }
}
