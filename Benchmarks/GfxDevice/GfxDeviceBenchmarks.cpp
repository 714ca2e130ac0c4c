// The threaded client against direct calls: SetViewport, SetBlendState, a two-stream
// one-range DrawBuffers and SetShadersMainThread with a 256-byte parameter block, on a
// device that does nothing and on one that spends 200 ns per call. SetShadersMainThread runs
// twice: without a sheet (a zero block) and with a property source answering every value,
// as a pass binds; there the direct device reads the values through the source too, as a
// device binding on the calling thread must. Per batch of commands:
// the main thread's time per command ("main_ns"), the time until the device ran them all
// ("e2e_ns", which includes Finish) and the engine allocations per command on either
// thread ("allocs").
#include <benchmark/benchmark.h>

#include <time.h>

#include "Benchmarks/AllocationCounter.h"
#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    // Measures what a graphics command costs the calling thread and how long it takes until the
    // device has run it, with and without a threaded client in between. BM_Command creates a
    // CostDevice, puts a GfxDeviceClient with a worker thread in front of it if asked, and lets
    // MakeScene create the resources through whichever device is in front. Each timed iteration
    // sends a batch through Issue and then calls Finish, with clock readings before, between and
    // after. Buffers go back through the device that made them before that device is deleted.
    double NowSeconds()
    {
        timespec now;
        // The monotonic clock does not jump when the system time is set, so differences between
        // two readings stay valid.
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
    }

    // A device whose four measured operations each cost a fixed time.
    class CostDevice : public GfxThreadableDevice
    {
    public:
        explicit CostDevice(double nanoseconds) : m_Cost(nanoseconds * 1e-9)
        {
            m_IsThreadable = true;
            m_Block.reserve(4096);  // before the allocations are counted
        }
        // Called from this destructor because virtual calls made here still reach this class's
        // DeleteBuffer; in a base destructor they no longer would.
        ~CostDevice() override { DeleteDefaultChannelBuffers(); }

        // Spins on the clock, as a sleep of 200 ns would last far longer than asked. The cost is a
        // lower bound, since the loop ends at the first reading at or past the end time. A cost of
        // 0 returns before any clock reading, which leaves the bare call overhead.
        void Spend() const
        {
            if (m_Cost <= 0)
                return;
            const double end = NowSeconds() + m_Cost;
            while (NowSeconds() < end)
            {
            }
        }

        void SetViewport(const RectInt& rect) override
        {
            m_Viewport = rect;
            Spend();
        }
        RectInt GetViewport() const override { return m_Viewport; }
        void SetBlendState(const DeviceBlendState*) override { Spend(); }
        void DrawBuffers(GfxBuffer*, const VertexStreamSource*, int, const DrawBuffersRange*, int, VertexDeclaration*,
                         uint32_t) override
        {
            Spend();
        }
        void SetShadersMainThread(const Pictrix::SubProgram* const* stages, const ShaderPropertySheet* properties,
                                  const void* parameterData) override
        {
            // A null parameterData is the run without a source, where no values are read.
            // Otherwise it must point to a ShaderPropertySource, and stages must have
            // kShaderStageCount entries, null for unused ones.
            if (parameterData != nullptr && stages != nullptr)
            {
                const ShaderPropertySource& source = *(const ShaderPropertySource*)parameterData;
                for (int stage = 0; stage < kShaderStageCount; ++stage)
                {
                    // Undoes the cast in MakeScene, which passes a SubProgramHead as an opaque
                    // SubProgram pointer.
                    const SubProgramHead* head = (const SubProgramHead*)stages[stage];
                    if (head == nullptr || head->parameters == nullptr)
                        continue;
                    bool usesPatches = false;
                    // Emptied per stage, so one stage's values do not pile up behind those of the
                    // stage before.
                    m_Block.clear();
                    WriteParameterValues(*head->parameters, source, properties, m_Block, 0, nullptr, usesPatches);
                    // Nothing else reads the block, so without this the compiler could drop the
                    // work of filling it.
                    benchmark::DoNotOptimize(m_Block.data());
                }
            }
            Spend();
        }
        // The values arrive here as finished byte blocks, so there is no source to read and just
        // the fixed cost remains.
        void SetShadersThreadable(GpuProgram* const*, const GpuProgramParameters* const*, const uint8_t* const*) override
        {
            Spend();
        }
        DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
        {
            // There is one blend state per device: a second call overwrites the first and returns
            // the same pointer. It belongs to the device, so callers must not delete it.
            m_Blend.sourceState = state;
            return &m_Blend;
        }
        GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void*, uint32_t) override
        {
            // The initial data is ignored; the benchmark needs the buffer object, not its
            // contents. DeleteBuffer must unlink it before freeing it, and with the same memory
            // label.
            GfxBuffer* buffer = MORVA_NEW(GfxBuffer, kMemGfxDevice)(desc);
            LinkBuffer(*buffer);
            return buffer;
        }
        void DeleteBuffer(GfxBuffer* buffer) override
        {
            if (buffer == nullptr)
                return;
            UnlinkBuffer(*buffer);
            MORVA_DELETE(buffer, kMemGfxDevice);
        }

        // The rest does nothing.
        void Clear(uint32_t, const ColorRGBAf&, float, uint32_t) override {}
        // Here and below, an empty brace return means a null pointer, false, 0 or an empty
        // rectangle, depending on the return type.
        DeviceDepthState* CreateDepthState(const GfxDepthState&) override { return {}; }
        DeviceStencilState* CreateStencilState(const GfxStencilState&) override { return {}; }
        DeviceRasterState* CreateRasterState(const GfxRasterState&) override { return {}; }
        void SetRasterState(const DeviceRasterState*) override {}
        void SetDepthState(const DeviceDepthState*) override {}
        void SetStencilState(const DeviceStencilState*, int) override {}
        void SetSRGBWrite(bool) override {}
        bool GetSRGBWrite() override { return {}; }
        void SetInvertCulling(bool) override {}
        void SetForceCullMode(int) override {}
        void SetWireframe(bool) override {}
        bool GetWireframe() const override { return {}; }
        void SetOddNegativeScale(bool) override {}
        void SetScissorRect(const RectInt&) override {}
        void DisableScissor() override {}
        bool IsScissorEnabled() const override { return {}; }
        RectInt GetScissorRect() const override { return {}; }
        void SetTextures(int, int, const GfxTextureBinding*) override {}
        void SetTextureParams(TextureID, int, int, int, int, float, bool, int, int) override {}
        void SetShaderPropertiesCopied(const ShaderPropertySheet&) override {}
        bool IsShaderActive(int) const override { return {}; }
        void DestroySubProgram(Pictrix::SubProgram*) override {}
        void UpdateBuffer(GfxBuffer*, const void*, uint32_t) override {}
        void* BeginBufferWrite(GfxBuffer*, size_t, size_t) override { return {}; }
        void EndBufferWrite(GfxBuffer*, size_t) override {}
        void ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
        void DiscardContents(RenderSurfaceBase*&) override {}
        RenderSurfaceBase* GetActiveRenderColorSurface(int) const override { return {}; }
        RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return {}; }
        int GetActiveRenderTargetCount() const override { return {}; }
        int GetRenderSurfaceSize(bool) const override { return {}; }
        bool CreateColorSurfacePlatform(RenderSurfaceBase*, int) override { return {}; }
        bool CreateDepthSurfacePlatform(RenderSurfaceBase*, int) override { return {}; }
        void DestroyRenderSurfacePlatform(RenderSurfaceBase*) override {}
        void UploadTexture2D(TextureID, const uint8_t*, size_t, int, int, int, int, uint32_t, int) override {}
        void UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int, int, int, int, int, int, int) override {}
        void UploadTextureCube(TextureID, const uint8_t*, size_t, size_t, int, int, int, uint32_t, int) override {}
        void UploadTexture3D(TextureID, const uint8_t*, size_t, int, int, int, int, int, uint32_t) override {}
        void DeleteTexture(TextureID) override {}
        bool CaptureScreenshotSupported() const override { return {}; }
        void BeginFrame() override {}
        void EndFrame() override {}
        void PresentFrame(int) override {}
        bool IsValidState() override { return {}; }
        // Each command has run by the time its call returns, so a direct run has nothing to wait
        // for.
        void Finish() override {}
        bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return {}; }
        bool ReadbackImage(ImageView&, int, int, int, int, int, int) override { return {}; }
        void GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int, int, int, int) override {}
        void BeforeDrawCall() override {}
        void ReloadResources() override {}
        DynamicVBO* CreateDynamicVBO() override { return {}; }
        void SetRenderTargetsImpl(const RenderTargetSetup&) override {}

    private:
        // In seconds, though the constructor takes nanoseconds: 200 is stored as 2e-7.
        double m_Cost;
        RectInt m_Viewport = {};
        DeviceBlendState m_Blend = {};
        dynamic_array<uint8_t> m_Block{kMemGfxDevice};
    };

    // Answers the benchmark's vector array, whatever the per-draw data.
    class ValuesSource : public ShaderPropertySource
    {
    public:
        ValuesSource()
        {
            // 64 floats are sixteen four-component vectors, the size of the array that MakeScene
            // declares.
            for (int i = 0; i < 64; ++i)
                m_Values[i] = (float)i * 0.25f;
        }
        ShaderPropertyValueRef GetValue(const void*, int32_t nameID, int kind) const override
        {
            // Both the name and the kind must match; any other request gets a null value marked as
            // default.
            if (nameID != m_Name || kind != kShaderPropVector)
                return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceDefault};
            // Points into this object, so the source must outlive whoever reads the value.
            return ShaderPropertyValueRef{m_Values, -1, 16, kPropertySourceMaterial};
        }
        ShaderPropertyValueRef GetTexture(const void*, int32_t, int) const override
        {
            return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceDefault};
        }
        ShaderPropertyValueRef GetBuffer(const void*, int32_t) const override
        {
            return ShaderPropertyValueRef{nullptr, -1, 0, kPropertySourceDefault};
        }

    private:
        // Must be the same string as in MakeScene's AddVectorParam, or GetValue finds no match. It
        // is turned into an index once, so lookups compare integers.
        int32_t m_Name = PropertyNameToIndex("_BenchValues");
        float m_Values[64];
    };

    // The position in this list is the "op" number in the benchmark's name: 0 is the viewport, 4
    // the shaders read from a source. Reordering changes what earlier results refer to.
    enum Operation
    {
        kViewport,
        kBlend,
        kDraw,
        kShaders,
        kShadersFromSource,
    };

    // After MakeScene, stages points to head, and head to parameters and program, all inside the
    // same object. A Scene must therefore not be copied or moved once it is filled.
    struct Scene
    {
        VertexStreamSource streams[2] = {};
        DeviceBlendState* blend = nullptr;
        DrawBuffersRange range = {0, 0, 6, 0, 0, 4, 1, 0};
        GpuProgram program;
        GpuProgramParameters parameters;
        SubProgramHead head = {};
        const Pictrix::SubProgram* stages[6] = {};
        ValuesSource source;
    };

    // Takes the front device, so a threaded run gets its buffers and blend state from the client,
    // the same object that later receives the commands using them.
    void MakeScene(GfxDevice& device, Scene& scene)
    {
        GfxBufferDesc desc = {};
        desc.size = 256;
        scene.streams[0] = VertexStreamSource{device.CreateBuffer(desc, nullptr, 0), 16};
        scene.streams[1] = VertexStreamSource{device.CreateBuffer(desc, nullptr, 0), 16};
        GfxBlendState blend = {};
        scene.blend = device.CreateBlendState(blend);
        // Sixteen vectors: a parameter block of about 256 bytes.
        scene.parameters.AddVectorParam("_BenchValues", 0, 16, kGpuParamFloat, 4, -1, nullptr);
        // Comes after the last parameter is added and before the head that refers to the table is
        // handed out.
        scene.parameters.Finalize();
        scene.program.m_Stage = kShaderStageVertex;
        scene.head = {&scene.parameters, nullptr, &scene.program};
        // The other entries stay null, and CostDevice skips them.
        scene.stages[kShaderStageVertex] = (const Pictrix::SubProgram*)&scene.head;
    }

    void Issue(GfxDevice& device, Scene& scene, Operation operation, int i)
    {
        switch (operation)
        {
            // The x position cycles through 0 to 255, so two successive calls do not pass the same
            // rectangle.
            case kViewport: device.SetViewport(RectInt{i & 255, 0, 64, 64}); break;
            case kBlend: device.SetBlendState(scene.blend); break;
            case kDraw: device.DrawBuffers(nullptr, scene.streams, 2, &scene.range, 1, nullptr, 3); break;
            case kShaders: device.SetShadersMainThread(scene.stages, nullptr, nullptr); break;
            case kShadersFromSource: device.SetShadersMainThread(scene.stages, nullptr, &scene.source); break;
        }
    }

    // The clock is read three times per batch and not per command, so its own cost is spread over
    // 4096 commands.
    const int kBatch = 4096;

    // args: operation, device cost in ns, 1 threaded client / 0 direct.
    void BM_Command(benchmark::State& state)
    {
        // Installed once, at the first call, and the result is kept for the later runs. Without a
        // working counter "allocs" would be meaningless, so the run is skipped before any device
        // is made.
        static const bool counting = benchalloc::InstallAllocationCounter();
        if (!counting)
        {
            state.SkipWithError("the allocation counter sees no allocation");
            return;
        }
        const Operation operation = (Operation)state.range(0);
        CostDevice* real = MORVA_NEW(CostDevice, kMemGfxDevice)((double)state.range(1));
        const bool threaded = state.range(2) != 0;
        GfxDeviceClient* client = nullptr;
        GfxDevice* device = real;
        if (threaded)
        {
            client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, true, 0, 0x800000);
            // The real device is attached before the worker starts, and both steps precede the
            // first command.
            client->AttachRealDevice(real, true);
            client->StartWorkerThread();
            device = client;
        }
        Scene scene;
        MakeScene(*device, scene);
        // Drains the setup commands, so the first timed batch does not pay for them.
        device->Finish();

        double mainSeconds = 0;
        double totalSeconds = 0;
        int64_t commands = 0;
        // Read after setup, so the devices, buffers and parameter table are not counted.
        const uint64_t allocationsBefore = benchalloc::CountedAllocations();
        for (auto _ : state)
        {
            const double start = NowSeconds();
            for (int i = 0; i < kBatch; ++i)
                Issue(*device, scene, operation, i);
            const double recorded = NowSeconds();
            // The wait falls into totalSeconds alone. In a direct run of cost 200 the device
            // already spends its time while commands are issued, so main_ns is at least 200 there;
            // with the client that cost falls on the worker.
            device->Finish();
            const double finished = NowSeconds();
            mainSeconds += recorded - start;
            totalSeconds += finished - start;
            commands += kBatch;
        }
        state.counters["allocs"] =
            (double)(benchalloc::CountedAllocations() - allocationsBefore) / (double)(commands > 0 ? commands : 1);
        // Seconds per batch become nanoseconds per command: one batch recorded in 1 ms gives 1e6 /
        // 4096, about 244 ns.
        state.counters["main_ns"] = mainSeconds * 1e9 / (double)commands;
        state.counters["e2e_ns"] = totalSeconds * 1e9 / (double)commands;
        state.counters["block_bytes"] = scene.parameters.GetValuesSize();
        state.SetItemsProcessed(commands);

        // Must go through the device that created the buffers, while it still exists.
        device->DeleteBuffer(scene.streams[0].buffer);
        device->DeleteBuffer(scene.streams[1].buffer);
        // A threaded run deletes just the client, to which the real device was handed over. The
        // scene is destroyed later, at the end of the function, so the program and parameters
        // outlive both devices.
        if (client != nullptr)
            MORVA_DELETE(client, kMemGfxDevice);
        else
            MORVA_DELETE(real, kMemGfxDevice);
    }
}

// Five operations, two costs and two modes make 20 runs. Wall-clock time is used because the main
// thread's CPU time would leave out the worker's share.
BENCHMARK(BM_Command)
    ->ArgNames({"op", "cost_ns", "threaded"})
    ->ArgsProduct({{kViewport, kBlend, kDraw, kShaders, kShadersFromSource}, {0, 200}, {0, 1}})
    ->UseRealTime();

MORVA_BENCHMARK_MAIN()
