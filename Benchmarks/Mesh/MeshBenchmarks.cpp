// Decompress of a level-2 mesh of 65535 vertices (position, normal, two texture
// coordinates, colour, tangent) and 65535 indices, in MB/s of decoded vertex and index
// bytes, beside memcpy of the same output bytes.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include "Benchmarks/BenchmarkMain.h"
#include "Runtime/Mesh/CompressedMesh.h"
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

MORVA_BENCHMARK_MAIN()
