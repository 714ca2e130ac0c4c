// The canvas fill job: 256 draw items of 256 vertices (position, colour, uv0 from a mesh
// with position, colour and uv0) written in the 24-byte canvas layout, beside a plain loop
// that transforms and copies the same vertices into the same layout. Counters give
// vertices per second; the aim is the fill job within 1.3x of the loop's time.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <new>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/UI/Canvas/CanvasBatchGeometry.h"

namespace
{
    // A 16 by 16 grid. 256 is also the most vertices whose index still fits the red byte written
    // in MakeMesh without wrapping. With 256 items the output comes to 65,536 vertices, or
    // 1,572,864 bytes at 24 each.
    const uint32_t kMeshVertices = 256;
    const int kItems = 256;
    const uint32_t kChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

    // The caller owns the returned reference and gives it back with Release once its timing loop
    // is done.
    SharedMeshData* MakeMesh()
    {
        SharedMeshData* mesh = MORVA_NEW(SharedMeshData, kMemVertexData)(kMemVertexData);
        VertexData& data = mesh->GetVertexData();
        // One stream keeps the three channels interleaved at a common stride, which
        // BM_PlainTransformCopy relies on.
        data.Resize(kMeshVertices, kChannels, 0, kVertexStreamsSingle, kDefaultVertexChannelFormats);
        for (uint32_t i = 0; i < kMeshVertices; ++i)
        {
            float* p = (float*)((uint8_t*)data.GetChannelPointer(kShaderChannelVertex) + i * data.GetChannelStride(0));
            // Vertex 37 lands at (5, 2, 0), with uv (0.3125, 0.125) and red 37.
            p[0] = (float)(i % 16);
            p[1] = (float)(i / 16);
            p[2] = 0;
            uint8_t* c = (uint8_t*)data.GetChannelPointer(kShaderChannelColor) + i * data.GetChannelStride(2);
            c[0] = (uint8_t)i;
            c[1] = 200;
            c[2] = 7;
            c[3] = 255;
            float* uv = (float*)((uint8_t*)data.GetChannelPointer(kShaderChannelTexCoord0) + i * data.GetChannelStride(3));
            uv[0] = p[0] / 16;
            uv[1] = p[1] / 16;
        }
        // The size is in bytes, two per 16-bit index, and the new space holds no set values until
        // the loop below writes it.
        mesh->m_IndexBuffer.resize_without_fill(kMeshVertices * 2, true);
        for (uint32_t i = 0; i < kMeshVertices; ++i)
            ((uint16_t*)mesh->m_IndexBuffer.data())[i] = (uint16_t)i;
        return mesh;
    }

    // Scales x and y by 2, then moves by (3 * item, item, 0). For item 4 the point (5, 2, 0)
    // becomes (22, 8, 0). Both benchmarks take their matrices from here, so they do the same
    // arithmetic.
    Matrix4x4f ItemMatrix(int item)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 0) = 2;
        m.Get(1, 1) = 2;
        m.Get(0, 3) = (float)item * 3;
        m.Get(1, 3) = (float)item;
        return m;
    }

    void BM_FillGeometry(benchmark::State& state)
    {
        SharedMeshData* mesh = MakeMesh();
        const uint32_t total = kMeshVertices * kItems;
        // The output arrays are made once, outside the timed loop, so their allocation is not
        // measured.
        std::vector<uint8_t> vertices((size_t)total * 24);
        std::vector<uint16_t> indices(total);
        std::vector<UI::UIDrawItem> draw((size_t)kItems);
        for (auto _ : state)
        {
            // What the batch job hands over: the draw items (kept across builds) and the job block.
            for (int i = 0; i < kItems; ++i)
            {
                // One reference per draw item, taken anew in each iteration; the Release at the
                // end covers only the reference from MakeMesh.
                mesh->Retain();
                draw[i] = UI::UIDrawItem{mesh, 0, (int)kMeshVertices, 0, (int)kMeshVertices, ItemMatrix(i),
                                         {1, 0.5f, 0.5f, 1}, 0, 1};
            }
            // A new block for each iteration, with its own address stored in ownedBlock. Nothing
            // here frees it, and the job must not be touched after FillGeometry returns.
            void* block = MORVA_MALLOC(kMemTempJobAlloc, sizeof(UI::FillGeometryJobData));
            UI::FillGeometryJobData& job = *new (block) UI::FillGeometryJobData();
            job.vertices = vertices.data();
            job.indices = indices.data();
            job.vertexSize = (uint32_t)vertices.size();
            // Both sizes are in bytes, hence the 2 per index.
            job.indexSize = (uint32_t)indices.size() * 2;
            job.drawItems = draw.data();
            job.drawItemCount = kItems;
            job.stride = 24;
            job.ownedBlock = block;
            UI::FillGeometry(&job);
            benchmark::DoNotOptimize(vertices.data());
        }
        state.counters["vertices/s"] = benchmark::Counter((double)total * (double)state.iterations(), benchmark::Counter::kIsRate);
        mesh->Release();
    }
    BENCHMARK(BM_FillGeometry)->Unit(benchmark::kMicrosecond);

    // The same output from a loop that knows the mesh's layout in advance.
    void BM_PlainTransformCopy(benchmark::State& state)
    {
        SharedMeshData* mesh = MakeMesh();
        const VertexData& data = mesh->GetVertexData();
        const uint32_t total = kMeshVertices * kItems;
        std::vector<uint8_t> vertices((size_t)total * 24);
        std::vector<uint16_t> indices(total);
        // Must stay equal to the colour in BM_FillGeometry's draw items, or the two loops no
        // longer do the same work.
        const float tint[4] = {1, 0.5f, 0.5f, 1};
        for (auto _ : state)
        {
            // Runs on across items: item 2, vertex 5 is output vertex 517, at byte 12,408.
            uint32_t v = 0;
            for (int item = 0; item < kItems; ++item)
            {
                const Matrix4x4f m = ItemMatrix(item);
                const uint8_t* pos = (const uint8_t*)data.GetChannelPointer(0);
                const uint8_t* col = (const uint8_t*)data.GetChannelPointer(2);
                const uint8_t* uv = (const uint8_t*)data.GetChannelPointer(3);
                // One stride serves position, colour and uv because the mesh has a single vertex
                // stream.
                const uint32_t stride = data.GetChannelStride(0);
                for (uint32_t j = 0; j < kMeshVertices; ++j, ++v)
                {
                    float p[3];
                    memcpy(p, pos + j * stride, 12);
                    uint8_t* out = vertices.data() + (size_t)v * 24;
                    float r[3];
                    for (int k = 0; k < 3; ++k)
                        r[k] = m.Get(k, 0) * p[0] + m.Get(k, 1) * p[1] + m.Get(k, 2) * p[2] + m.Get(k, 3);
                    memcpy(out, r, 12);
                    const uint8_t* c = col + j * stride;
                    // Bytes are widened to 0..1 before tinting: green 200 becomes 0.784, then
                    // 0.392 after the 0.5 tint.
                    const ColorRGBA32 color = ColorRGBA32::FromFloatColor(
                        ColorRGBAf(c[0] / 255.0f * tint[0], c[1] / 255.0f * tint[1], c[2] / 255.0f * tint[2], c[3] / 255.0f * tint[3]));
                    // Colour fills bytes 12 to 15, between the 12-byte position and the 8-byte uv.
                    memcpy(out + 12, &color, 4);
                    memcpy(out + 16, uv + j * stride, 8);
                    indices[v] = ((const uint16_t*)mesh->m_IndexBuffer.data())[j];
                }
            }
            // Keeps the compiler from dropping writes that nothing reads.
            benchmark::DoNotOptimize(vertices.data());
        }
        state.counters["vertices/s"] = benchmark::Counter((double)total * (double)state.iterations(), benchmark::Counter::kIsRate);
        mesh->Release();
    }
    BENCHMARK(BM_PlainTransformCopy)->Unit(benchmark::kMicrosecond);
}

