#pragma once
// [SECTION] ThreadedDynamicVBO: the recording client's dynamic vertex buffer.
// With threaded rendering the real dynamic buffer lives on the render thread. This one
// gives the caller main-thread memory for each chunk, sends the filled data down the
// command stream when the chunk is released (ReleaseDynamicVBOChunk, vertices and indices
// as streamed blocks, so a chunk may be larger than the ring) and records the draw
// (DrawDynamicVBOChunk). The worker gets a real chunk under the client's handle, copies
// the data into it and draws it. While the client forwards (not threaded, or inside an
// ownership bracket) every call goes to the real device's dynamic buffer.
//
//   DynamicVBO& vbo = *client.GetDynamicVBO();   // a ThreadedDynamicVBO
//   vbo.AcquireChunk(stride, 4, 6, kDynamicTopologyTriangles, chunk);
//   ... write ...
//   vbo.ReleaseChunk(chunk, 4, 6);
//   vbo.DrawChunk(chunk, channels, channels, declaration);
//
// Main thread only; one chunk at a time (the memory of a chunk is freed at its release).

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"

class GfxDeviceClient;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);
    ~ThreadedDynamicVBO() override;

    bool AcquireChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                      DynamicChunkHandle& handle) override;
    void ReleaseChunk(DynamicChunkHandle& handle, uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const DynamicChunkHandle& handle, uint32_t shaderChannels, uint32_t chunkChannels,
                   VertexDeclaration* declaration, const DynamicDrawParams* params = nullptr,
                   int paramCount = 0) override;

    // The lower-level hooks: the three public operations above never reach them.
    void* AllocateVertexSpace(uint32_t bytes, DynamicChunkHandle& handle) override;
    uint16_t* AllocateIndexSpace(uint32_t bytes, DynamicChunkHandle& handle) override;
    void DrawChunkBuffers(const DynamicChunkHandle& handle, DrawBuffersRange* ranges, int rangeCount,
                          uint32_t stride, uint32_t shaderChannels, uint32_t chunkChannels,
                          VertexDeclaration* declaration) override;
    void FinishChunk(DynamicChunkHandle& handle, uint32_t vertices, uint32_t indices) override;

    // A fresh handle (main thread's chunk counter and frame) before its chunk is filled:
    // the client's dynamic-buffer geometry jobs name it, the render thread fills it.
    void ReserveChunkHandle(DynamicChunkHandle& handle) const { MakeChunkHandle(handle); }

    // Tests: what the last release and acquire kept.
    uint32_t GetReleasedVertexCount() const { return m_ReleasedVertexCount; }
    uint32_t GetReleasedIndexCount() const { return m_ReleasedIndexCount; }
    size_t GetStagedVertexBytes() const { return m_VertexData.size(); }
    size_t GetStagedIndexCount() const { return m_IndexData.size(); }

private:
    void FreeChunkMemory();

    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t, 32> m_VertexData;
    dynamic_array<uint16_t, 32> m_IndexData;
    uint32_t m_ReleasedVertexCount;
    uint32_t m_ReleasedIndexCount;
    uint32_t m_Stride;
    uint32_t m_RenderMode;
};
