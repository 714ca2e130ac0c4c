// Decompress of a level-2 mesh of 65535 vertices (position, normal, two texture
// coordinates, colour, tangent) and 65535 indices, in MB/s of decoded vertex and index
// bytes, beside memcpy of the same output bytes. The upload of a 65535-vertex mesh
// (position, normal, uv, colour) with 65535 indices beside creating the same two buffers
// with the same bytes on the device; the channel setters beside memcpy of their bytes, and
// each setter alone; the setters followed by the upload (which first interleaves what they
// hold) beside memcpy of the channel bytes followed by creating the two buffers.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"

namespace
{
    const uint32_t kVertices = 65535;
    const uint32_t kChannels = 0x9F;

    SharedMeshData* MakeMesh()
    {
        SharedMeshData* mesh = MORVA_NEW(SharedMeshData, kMemVertexData)(kMemVertexData);
        VertexData& data = mesh->GetVertexData();
        data.Resize(kVertices, kChannels, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats);
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            const float a = (float)i * 0.01f;
            float* p = (float*)((uint8_t*)data.GetChannelPointer(kShaderChannelVertex) + i * data.GetChannelStride(0));
            p[0] = sinf(a) * 10.0f;
            p[1] = cosf(a * 0.3f) * 5.0f;
            p[2] = a;
            float* n = (float*)((uint8_t*)data.GetChannelPointer(kShaderChannelNormal) + i * data.GetChannelStride(1));
            n[0] = 0.6f * sinf(a);
            n[1] = 0.6f * cosf(a);
            n[2] = 0.8f;
            uint8_t* c = (uint8_t*)data.GetChannelPointer(kShaderChannelColor) + i * data.GetChannelStride(2);
            c[0] = (uint8_t)i;
            c[1] = (uint8_t)(i >> 8);
            c[2] = 7;
            c[3] = 255;
            for (int set = 0; set < 2; ++set)
            {
                float* uv = (float*)((uint8_t*)data.GetChannelPointer(kShaderChannelTexCoord0 + set) +
                                     i * data.GetChannelStride(3 + set));
                uv[0] = fmodf(a, 1.0f);
                uv[1] = fmodf(a * 0.5f, 1.0f);
            }
            float* t = (float*)((uint8_t*)data.GetChannelPointer(kShaderChannelTangent) + i * data.GetChannelStride(7));
            t[0] = n[1];
            t[1] = -n[0];
            t[2] = 0.0f;
            t[3] = 1.0f;
        }
        mesh->m_IndexBuffer.resize_without_fill(kVertices * 2, true);
        for (uint32_t i = 0; i < kVertices; ++i)
            ((uint16_t*)mesh->m_IndexBuffer.data())[i] = (uint16_t)((i * 7) % kVertices);
        return mesh;
    }

    void BM_DecompressLevel2(benchmark::State& state)
    {
        SharedMeshData* source = MakeMesh();
        MeshCompressionBits bits;
        GetMeshCompressionBits(2, bits);
        CompressedMesh compressed;
        compressed.Compress(*source, bits);
        SharedMeshData* target = MORVA_NEW(SharedMeshData, kMemVertexData)(kMemVertexData);
        size_t bytes = 0;
        for (auto _ : state)
        {
            compressed.Decompress(*target, false);
            bytes = target->GetVertexData().GetDataSize() + target->m_IndexBuffer.size();
            benchmark::DoNotOptimize(target->GetVertexData().GetDataPtr());
        }
        state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
        target->Release();
        source->Release();
    }
    BENCHMARK(BM_DecompressLevel2)->Unit(benchmark::kMicrosecond);

    void BM_MemcpyOfTheDecompressedBytes(benchmark::State& state)
    {
        SharedMeshData* source = MakeMesh();
        const size_t bytes = source->GetVertexData().GetDataSize() + source->m_IndexBuffer.size();
        dynamic_array<uint8_t> from(kMemVertexData), to(kMemVertexData);
        from.resize(bytes, 1, true);
        to.resize(bytes, 0, true);
        for (auto _ : state)
        {
            memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed((int64_t)(bytes * state.iterations()));
        source->Release();
    }
    BENCHMARK(BM_MemcpyOfTheDecompressedBytes)->Unit(benchmark::kMicrosecond);
}

namespace
{
    // The device both sides create buffers on: the null device, plus the copy of the
    // initial bytes a driver makes.
    class CopyingDevice : public GfxDeviceNull
    {
    public:
        GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) override
        {
            GfxBuffer* buffer = GfxDeviceNull::CreateBuffer(desc, initialData, flags);
            void* copy = malloc((size_t)desc.size);
            if (initialData != nullptr)
                memcpy(copy, initialData, (size_t)desc.size);
            benchmark::DoNotOptimize(copy);
            free(copy);
            return buffer;
        }
    };

    struct MeshArrays
    {
        std::vector<Vector3f> positions, normals;
        std::vector<float> uv;
        std::vector<ColorRGBA32> colors;
        std::vector<uint16_t> indices;

        MeshArrays()
        {
            for (uint32_t i = 0; i < kVertices; ++i)
            {
                const float a = (float)i * 0.01f;
                positions.push_back(Vector3f(sinf(a), cosf(a), a));
                normals.push_back(Vector3f(0.6f, 0.8f, 0.0f));
                uv.push_back(fmodf(a, 1.0f));
                uv.push_back(fmodf(a * 0.5f, 1.0f));
                colors.push_back(ColorRGBA32((uint8_t)i, 7, 9, 255));
                indices.push_back((uint16_t)((i * 7) % kVertices));
            }
        }
        void SetOn(Mesh& mesh) const
        {
            mesh.SetVertices(positions.data(), kVertices);
            mesh.SetNormals(normals.data(), kVertices);
            mesh.SetUv(0, uv.data(), 2, kVertices);
            mesh.SetColors32(colors.data(), kVertices);
        }
        size_t ChannelBytes() const { return kVertices * (12 + 12 + 8 + 4); }
        void CopyChannelBytes(uint8_t* to) const
        {
            memcpy(to, positions.data(), kVertices * 12);
            memcpy(to += kVertices * 12, normals.data(), kVertices * 12);
            memcpy(to += kVertices * 12, uv.data(), kVertices * 8);
            memcpy(to += kVertices * 8, colors.data(), kVertices * 4);
        }
    };

    // A mesh's two buffers made directly on the device, the previous pair deleted first.
    struct DirectBuffers
    {
        CopyingDevice& device;
        GfxBufferDesc vertexDesc, indexDesc;
        GfxBuffer* vertices = nullptr;
        GfxBuffer* indices = nullptr;

        DirectBuffers(CopyingDevice& d, uint32_t stride)
            : device(d), vertexDesc{(uint64_t)stride * kVertices, kGfxBufferTargetVertex, 0, 0, 0},
              indexDesc{2ull * kVertices, kGfxBufferTargetIndex, 0, 0, 0}
        {
        }
        ~DirectBuffers() { Create(nullptr, nullptr); }
        // Null bytes only delete.
        void Create(const void* vertexBytes, const void* indexBytes)
        {
            device.DeleteBuffer(vertices);
            device.DeleteBuffer(indices);
            vertices = vertexBytes != nullptr ? device.CreateBuffer(vertexDesc, vertexBytes, 0) : nullptr;
            indices = indexBytes != nullptr ? device.CreateBuffer(indexDesc, indexBytes, 0) : nullptr;
        }
    };

    // Uploads of the mesh; with setters, the four setters run before each, as a script that
    // rewrites a mesh every frame has them (the upload first writes the held channels into
    // the interleaved stream).
    void MeshUploads(benchmark::State& state, bool setters)
    {
        CopyingDevice device;
        SetGfxDevice(&device);
        const MeshArrays arrays;
        Mesh* mesh = NewMesh();
        arrays.SetOn(*mesh);
        mesh->SetIndices(arrays.indices.data(), kVertices, 0, kMeshTopologyPoints, kSetIndices16Bit);
        for (auto _ : state)
        {
            if (setters)
                arrays.SetOn(*mesh);
            else
                mesh->SetChannelsDirty(mesh->GetChannelMask(), true);
            mesh->UploadToDevice();
        }
        DeleteObjectInternal(mesh);
        SetGfxDevice(nullptr);
    }
    void BM_MeshUpload(benchmark::State& state) { MeshUploads(state, false); }
    BENCHMARK(BM_MeshUpload)->Unit(benchmark::kMicrosecond);
    void BM_ChannelSettersThenUpload(benchmark::State& state) { MeshUploads(state, true); }
    BENCHMARK(BM_ChannelSettersThenUpload)->Unit(benchmark::kMicrosecond);

    // The same two buffers made directly from the mesh's bytes; with copies, after memcpy of
    // the channel bytes (the yardstick of the setters followed by the upload).
    void DirectCreation(benchmark::State& state, bool copies)
    {
        CopyingDevice device;
        const MeshArrays arrays;
        Mesh* mesh = NewMesh();
        arrays.SetOn(*mesh);
        const VertexData& data = mesh->GetVertexData();
        std::vector<uint8_t> to(arrays.ChannelBytes());
        {
            DirectBuffers buffers(device, data.GetStream(0).stride);
            for (auto _ : state)
            {
                if (copies)
                {
                    arrays.CopyChannelBytes(to.data());
                    benchmark::DoNotOptimize(to.data());
                }
                buffers.Create(data.GetDataPtr(), arrays.indices.data());
            }
        }
        DeleteObjectInternal(mesh);
    }
    void BM_CreateTheSameTwoBuffers(benchmark::State& state) { DirectCreation(state, false); }
    BENCHMARK(BM_CreateTheSameTwoBuffers)->Unit(benchmark::kMicrosecond);
    void BM_MemcpyThenCreateTheSameTwoBuffers(benchmark::State& state) { DirectCreation(state, true); }
    BENCHMARK(BM_MemcpyThenCreateTheSameTwoBuffers)->Unit(benchmark::kMicrosecond);

    void BM_ChannelSetters(benchmark::State& state)
    {
        const MeshArrays arrays;
        Mesh* mesh = NewMesh();
        arrays.SetOn(*mesh);
        for (auto _ : state)
            arrays.SetOn(*mesh);
        state.SetBytesProcessed((int64_t)(arrays.ChannelBytes() * state.iterations()));
        DeleteObjectInternal(mesh);
    }
    BENCHMARK(BM_ChannelSetters)->Unit(benchmark::kMicrosecond);

    // One setter at a time: the values are held packed until the next read.
    void BM_OneChannelSetter(benchmark::State& state)
    {
        const MeshArrays arrays;
        Mesh* mesh = NewMesh();
        arrays.SetOn(*mesh);
        const int channel = (int)state.range(0);
        static const size_t kBytes[] = {12, 12, 8, 4};
        for (auto _ : state)
        {
            switch (channel)
            {
                case 0: mesh->SetVertices(arrays.positions.data(), kVertices); break;
                case 1: mesh->SetNormals(arrays.normals.data(), kVertices); break;
                case 2: mesh->SetUv(0, arrays.uv.data(), 2, kVertices); break;
                default: mesh->SetColors32(arrays.colors.data(), kVertices); break;
            }
        }
        state.SetBytesProcessed((int64_t)(kBytes[channel] * kVertices * state.iterations()));
        DeleteObjectInternal(mesh);
    }
    BENCHMARK(BM_OneChannelSetter)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

    void BM_MemcpyOfTheChannelBytes(benchmark::State& state)
    {
        const MeshArrays arrays;
        std::vector<uint8_t> to(arrays.ChannelBytes());
        for (auto _ : state)
        {
            arrays.CopyChannelBytes(to.data());
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed((int64_t)(arrays.ChannelBytes() * state.iterations()));
    }
    BENCHMARK(BM_MemcpyOfTheChannelBytes)->Unit(benchmark::kMicrosecond);
}

// The engine core and the class list, as the player starts them: meshes are engine objects;
// then the managed runtime with its root domain, for the meshes scripts reach.
int main(int argc, char** argv)
{
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    RegisterBuiltinClasses();
    GetTypeRegistry().AssignRuntimeTypeIndices();
    QuoraxInit("QUORAX Root Domain");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QuoraxShutdown();
    return 0;
}
