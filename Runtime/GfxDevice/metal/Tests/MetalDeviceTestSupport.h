/*
 * Lets tests drive the real device code and then read what it recorded. Start builds the platform
 * objects, publishes them through the shell's handlers and creates the device, which finds them
 * there. Tests then work on m_Device and read the encoder's call log as text through Calls. Stop
 * takes everything down in nearly the reverse order and compares the count of live objects with
 * the one taken at the start. The handlers reach the shell through one static pointer, so one
 * fixture can be running at a time.
 */
#pragma once
// The Metal device's test fixture: a stand-in shell (the host's handlers answer a stand-in
// Metal device, the main display's queue and its colour and depth surfaces over textures)
// and the device made through CreateGfxDeviceMetal as the current device. Leaks of platform
// objects fail the test.

#include <gtest/gtest.h>
#include <pthread.h>
#include <string.h>

#include <atomic>

#include <string>
#include <vector>

#include "Platform/Host/HostShell.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

namespace metal_test
{
    // Holds what the handlers hand out and counts the frame callbacks. It owns nothing by itself:
    // the fixture fills the pointers in Start and releases them in Stop.
    struct StandInShell
    {
        mtl::Device* device = nullptr;
        mtl::CommandQueue* queue = nullptr;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        // The handlers may run on the render thread.
        std::atomic<int> startFrames{0};
        std::atomic<int> presents{0};
        std::atomic<int> endFrames{0};
        std::atomic<int> startsOnWorker{0};
        // The handlers capture nothing and find their shell here. Being an inline static, it is
        // one variable for all the source files that include this header.
        static inline StandInShell* s_Current = nullptr;

        // Sets the pointer before the handlers go in, so a handler never sees the previous shell.
        // Passing null removes the handlers. They use s_Current unchecked, so the device must be
        // gone before that.
        static void Install(StandInShell* shell)
        {
            s_Current = shell;
            HostShellHandlers handlers = {};
            handlers.getMetalDevice = [] { return (void*)s_Current->device; };
            handlers.getMainCommandQueue = [] { return (void*)s_Current->queue; };
            handlers.getMainColorBuffer = [] { return (void*)s_Current->color; };
            handlers.getMainDepthBuffer = [] { return (void*)s_Current->depth; };
            handlers.startFrameRendering = [] {
                ++s_Current->startFrames;
                // Zeroed so that a failed name lookup compares as an empty string and is not
                // counted as the worker.
                char name[32] = {};
                pthread_getname_np(pthread_self(), name, sizeof(name));
                // The kernel keeps the first 15 characters of "MorvaGfxDeviceWorker".
                if (strcmp(name, "MorvaGfxDeviceW") == 0)
                    ++s_Current->startsOnWorker;
            };
            handlers.present = [](const MorvaFrameStats*) { ++s_Current->presents; };
            handlers.endFrameRendering = [] { ++s_Current->endFrames; };
            HostInstallShellHandlers(shell != nullptr ? &handlers : nullptr);
        }
    };

    // Returns a reference the caller owns and must release. The texture type follows the sample
    // count, since Metal takes more than one sample only with the multisample type: 4 samples give
    // kTexture2DMultisample, 1 gives kTexture2D.
    inline mtl::Texture* NewTexture(mtl::Device* device, uint64_t format, int width, int height, int samples = 1)
    {
        mtl::TextureDescriptor desc;
        desc.pixelFormat = format;
        desc.width = (uint32_t)width;
        desc.height = (uint32_t)height;
        desc.sampleCount = (uint32_t)samples;
        desc.textureType = samples > 1 ? mtl::kTexture2DMultisample : mtl::kTexture2D;
        desc.usage = mtl::kUsageShaderRead | mtl::kUsageRenderTarget;
        return device->NewTexture(desc);
    }

    // Base of the device tests. SetUp starts with the default profile; a derived fixture that
    // needs other device features can override it and pass its own profile to Start.
    class MetalDeviceFixture : public ::testing::Test
    {
    protected:
        static constexpr int kWidth = 64;
        static constexpr int kHeight = 100;

        void SetUp() override { Start(mtl::DeviceProfile()); }
        void TearDown() override { Stop(); }

        void Start(const mtl::DeviceProfile& profile)
        {
            // Taken before anything else is created, the pool included, so that everything made
            // from here on counts towards the leak check in Stop.
            m_LiveAtStart = objc::GetLiveObjectCount();
            m_Pool = new objc::AutoreleasePool();
            TextureIdMap::Initialize();
            m_Shell.device = mtl::NewStandInDevice(profile);
            m_Shell.queue = m_Shell.device->NewCommandQueue();
            mtl::Texture* color = NewTexture(m_Shell.device, mtl::kPixelFormatBGRA8Unorm, kWidth, kHeight);
            mtl::Texture* depth = NewTexture(m_Shell.device, mtl::kPixelFormatDepth32Float, kWidth, kHeight);
            mtl::Texture* stencil = NewTexture(m_Shell.device, mtl::kPixelFormatStencil8, kWidth, kHeight);
            m_Shell.color = MetalCreateRenderSurface(nullptr, true, color, nullptr, kWidth, kHeight, 1);
            m_Shell.depth = MetalCreateRenderSurface(nullptr, false, depth, stencil, kWidth, kHeight, 1);
            // The surfaces hold on to their textures, so the creating references are dropped here.
            // Keeping them would leave three textures alive after the surfaces are destroyed.
            objc::Release(color);
            objc::Release(depth);
            objc::Release(stencil);
            // CreateGfxDeviceMetal takes no arguments and gets the Metal device, queue and
            // surfaces through the handlers, so the shell must be complete and installed by now.
            StandInShell::Install(&m_Shell);
            m_Device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
            // A failure returns from Start with m_Device null. TearDown still runs then, which is
            // why Stop checks for a null device.
            ASSERT_NE(m_Device, nullptr);
            SetGfxDevice(m_Device);
        }

        // Needs a Start before it, because the shell's device is used without a check. The
        // pointers are null again afterwards, so another Start may follow; the shell's frame
        // counters keep their values.
        void Stop()
        {
            if (m_Device != nullptr)
            {
                m_Shell.device->SetManualStep(false);
                // The global pointer is cleared before the deletion, so nothing can reach a
                // half-destroyed device through it.
                SetGfxDevice(nullptr);
                MORVA_DELETE(m_Device, kMemGfxDevice);
                m_Device = nullptr;
            }
            // Deleted after the device, which may still have them bound from BindPrograms.
            for (GpuProgramMetal* program : m_Programs)
                delete program;
            m_Programs.clear();
            StandInShell::Install(nullptr);
            MetalDestroyRenderSurface(m_Shell.color);
            MetalDestroyRenderSurface(m_Shell.depth);
            objc::Release(m_Shell.queue);
            // Submitted work can still refer to platform objects, so it is finished before the
            // last references go.
            m_Shell.device->WaitForIdle();
            objc::Release(m_Shell.device);
            m_Shell.device = nullptr;
            m_Shell.queue = nullptr;
            m_Shell.color = m_Shell.depth = nullptr;
            TextureIdMap::Uninitialize();
            // Ends the pool and with it the objects that were only autoreleased. After the count
            // below they would be reported as leaks.
            delete m_Pool;
            m_Pool = nullptr;
            // The capabilities are global and tests switch flags in them, so they return to their
            // defaults before the next test.
            GetGraphicsCaps() = GraphicsCaps();
            EXPECT_EQ(objc::GetLiveObjectCount(), m_LiveAtStart) << "platform objects leaked";
        }

        // A frame begun; the back buffer is bound.
        void BeginFrame() { m_Device->BeginFrame(); }

        // Vertex and fragment programs (attribute index = channel) bound to the device.
        void BindPrograms()
        {
            // The arrays are indexed by stage, the same number that NewProgram gets: 1 for vertex,
            // 2 for fragment. The other entries stay null, as do the parameters and values.
            GpuProgram* programs[6] = {};
            programs[1] = NewProgram(1, "vertex float4 vs_main() {}", "vs_main");
            programs[2] = NewProgram(2, "fragment half4 fs_main() {}", "fs_main");
            const GpuProgramParameters* parameters[6] = {};
            const uint8_t* values[6] = {};
            m_Device->SetShadersThreadable(programs, parameters, values);
        }
        // The fixture keeps the program and deletes it in Stop, so callers must not. A failed
        // compile is reported without returning early, so the program is still recorded and freed.
        GpuProgramMetal* NewProgram(int stage, const char* source, const char* entry)
        {
            GpuProgramMetal* program = new GpuProgramMetal(m_Shell.device);
            EXPECT_TRUE(program->CreateWithStage(stage, source, strlen(source), entry));
            for (int i = 0; i < GpuProgram::kSlotCount; ++i)
                program->m_Slots[i] = i;
            m_Programs.push_back(program);
            return program;
        }

        mtl::RenderCommandEncoder* Encoder() { return m_Device->GetRenderEncoder(); }
        // The calls of the open encoder that start with prefix.
        std::vector<std::string> Calls(const char* prefix)
        {
            std::vector<std::string> calls;
            mtl::RenderCommandEncoder* encoder = Encoder();
            // With no encoder open the list is empty. A check that a call is absent therefore also
            // passes when nothing was encoded, and should stand beside one that finds a call.
            for (int i = 0; encoder != nullptr && i < encoder->GetCallCount(); ++i)
                if (strncmp(encoder->GetCall(i), prefix, strlen(prefix)) == 0)
                    calls.push_back(encoder->GetCall(i));
            return calls;
        }

        StandInShell m_Shell;
        GfxDeviceMetal* m_Device = nullptr;
        std::vector<GpuProgramMetal*> m_Programs;
        int m_LiveAtStart = 0;
        // On the heap because its life runs from Start to Stop, not over one scope.
        objc::AutoreleasePool* m_Pool = nullptr;
    };
}
