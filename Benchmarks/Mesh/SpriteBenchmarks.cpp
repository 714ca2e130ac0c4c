// Batched drawing of 2000 card sprites (quads with their own world matrices, colours and
// flips) through DrawSpriteNodeBatch into the dynamic vertex buffer, beside
// TransformVerticesStrided alone writing the same 8000 vertices; plus the engine
// allocations per frame of the batched draw (counted by the memory manager; none is the
// aim). The device keeps its chunks in one reused arena and draws nothing, so only the CPU
// side is measured.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "Benchmarks/AllocationCounter.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Mesh/Base/TransformVertex.h"
#include "Runtime/Mesh/Renderers/SpriteRenderNodes.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SpriteRenderData.h"

namespace
{
    const int kCards = 2000;
    // The batch draws with this mask and the lone transform takes its stride from it, so the two
    // benchmarks stay comparable only while they share it.
    const uint32_t kPassChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                                   (1u << kShaderChannelTexCoord0);

    // Chunks from one arena, rewound at every acquire; nothing is drawn.
    class ArenaVBO : public DynamicVBO
    {
    public:
        // 8,388,608 bytes leave over 1,000 bytes for each of the 8,000 vertices. Both arrays get
        // their full size here, so acquiring a chunk never allocates.
        ArenaVBO() : m_Vertices(8u << 20), m_Indices(2u << 20) {}
        bool AcquireChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int, DynamicChunkHandle& handle) override
        {
            // Widening to size_t before multiplying keeps a large request from wrapping round in
            // 32 bits and passing the check. Indices are 16-bit, hence two bytes each.
            if ((size_t)stride * maxVertices > m_Vertices.size() || (size_t)maxIndices * 2 > m_Indices.size())
                return false;
            MakeChunkHandle(handle);
            // Every chunk starts at the front of the arena, so its contents last only until the
            // next acquire overwrites them.
            handle.vertexPointer = m_Vertices.data();
            handle.indexPointer = reinterpret_cast<uint16_t*>(m_Indices.data());
            return true;
        }
        void ReleaseChunk(DynamicChunkHandle&, uint32_t, uint32_t) override {}
        void DrawChunk(const DynamicChunkHandle&, uint32_t, uint32_t, VertexDeclaration*, const DynamicDrawParams*,
                       int) override
        {
        }
        void* AllocateVertexSpace(uint32_t, DynamicChunkHandle&) override { return m_Vertices.data(); }
        uint16_t* AllocateIndexSpace(uint32_t, DynamicChunkHandle&) override
        {
            return reinterpret_cast<uint16_t*>(m_Indices.data());
        }
        void DrawChunkBuffers(const DynamicChunkHandle&, DrawBuffersRange*, int, uint32_t, uint32_t, uint32_t,
                              VertexDeclaration*) override
        {
        }
        void FinishChunk(DynamicChunkHandle&, uint32_t, uint32_t) override {}

        // Never resized after construction: the pointers handed out stay valid for as long as this
        // object lives.
        std::vector<uint8_t> m_Vertices;
        std::vector<uint8_t> m_Indices;
    };

    class ArenaDevice : public GfxDeviceNull
    {
    public:
        DynamicVBO* CreateDynamicVBO() override { return new ArenaVBO(); }
    };

    // 2000 nodes over one card quad.
    struct CardTable
    {
        CardTable()
        {
            card.GenerateQuadMesh(Rectf(0, 0, 128, 176), Vector2f(0, 0), 100.0f);
            // All arrays reach their final size before the loop, because each node keeps a pointer
            // into data; growing data later would leave those pointers dangling.
            data.resize(kCards);
            nodes.resize(kCards);
            indices.resize(kCards);
            // Node fields that the loop below does not set stay zero.
            memset(nodes.data(), 0, sizeof(RenderNode) * nodes.size());
            for (int i = 0; i < kCards; ++i)
            {
                SpriteRenderNodeData& d = data[(size_t)i];
                d = {};
                // Each card takes its own reference to the one shared mesh, which the destructor
                // gives back.
                d.meshData = card.AcquireReadOnlyData();
                d.color[0] = d.color[1] = d.color[2] = 1.0f;
                // Alpha alternates: 0.5 for even cards, 1.0 for odd ones.
                d.color[3] = 0.5f + 0.5f * (float)(i % 2);
                // Cards 0, 3, 6 and so on are flipped, 667 of the 2000, so both flip cases are
                // exercised.
                d.flipX = (uint8_t)(i % 3 == 0);
                RenderNode& node = nodes[(size_t)i];
                // A grid of 50 columns and 40 rows: card 127 falls in column 27, row 2, at x =
                // 8.1, y = 0.8.
                node.worldMatrix.SetTranslate(Vector3f((float)(i % 50) * 0.3f, (float)(i / 50) * 0.4f, 0.0f));
                node.customData = &d;
                node.draw = &DrawSpriteNode;
                indices[(size_t)i] = (uint32_t)i;
            }
        }
        // This body runs before the members are destroyed, so card still exists while the
        // references are released.
        ~CardTable()
        {
            for (SpriteRenderNodeData& d : data)
                d.meshData->Release();
        }
        SpriteRenderData card;
        std::vector<SpriteRenderNodeData> data;
        std::vector<RenderNode> nodes;
        std::vector<uint32_t> indices;
    };

    void BM_SpriteBatchOf2000Cards(benchmark::State& state)
    {
        // The library may run this function several times to settle on an iteration count; the
        // static installs the counter only once.
        static const bool counting = benchalloc::InstallAllocationCounter();
        ArenaDevice device;
        SetGfxDevice(&device);
        {
            // The inner scope destroys the table while the device is still set.
            CardTable table;
            // An untimed first draw keeps one-time setup allocations out of the count, which
            // starts on the next line.
            DrawSpriteNodeBatch(nullptr, table.nodes.data(), table.indices.data(), kCards, kPassChannels);
            const uint64_t before = benchalloc::CountedAllocations();
            for (auto _ : state)
            {
                DrawSpriteNodeBatch(nullptr, table.nodes.data(), table.indices.data(), kCards, kPassChannels);
                benchmark::ClobberMemory();
            }
            // Averaged over the iterations: 5 allocations in 1000 frames report 0.005. Without a
            // working counter the figure is left out rather than shown as zero.
            if (counting)
                state.counters["allocations_per_frame"] =
                    (double)(benchalloc::CountedAllocations() - before) / (double)state.iterations();
        }
        // The device lives on this function's stack, so the global pointer must be cleared before
        // it goes.
        SetGfxDevice(nullptr);
    }
    BENCHMARK(BM_SpriteBatchOf2000Cards)->Unit(benchmark::kMicrosecond);

    // The same vertices with the same flags, one call per card, into one buffer.
    void BM_TransformVerticesStridedAlone(benchmark::State& state)
    {
        CardTable table;
        const VertexData& vertices = table.card.GetMeshData().GetVertexData();
        const uint32_t stride = GetSpriteVertexStride(kPassChannels);
        // Four vertices per card, allocated before the timed loop.
        std::vector<uint8_t> out((size_t)kCards * 4 * stride);
        for (auto _ : state)
        {
            for (int i = 0; i < kCards; ++i)
            {
                const SpriteRenderNodeData& d = table.data[(size_t)i];
                // Every card is written in opaque white here, so the alternating alpha of the
                // table plays no part; only the flip varies.
                uint64_t flags = TransformColorFlags(0xFFFFFFFFu) | kTransformNegativeSign;
                if (d.flipX)
                    flags |= kTransformMirrorX;
                // Card i owns the four vertices from i * 4 onwards: card 2 starts at vertex 8, and
                // no two cards overlap.
                TransformVerticesStrided(out.data() + (size_t)i * 4 * stride, table.nodes[(size_t)i].worldMatrix, 4,
                                         vertices.GetChannelPointer(kShaderChannelVertex), -1, -1,
                                         vertices.GetChannelStride(kShaderChannelVertex),
                                         vertices.GetChannelPointer(kShaderChannelTexCoord0),
                                         vertices.GetChannelStride(kShaderChannelTexCoord0), 8, flags);
            }
            // Makes the compiler treat the written vertices as observed, so the stores cannot be
            // dropped.
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK(BM_TransformVerticesStridedAlone)->Unit(benchmark::kMicrosecond);
}
