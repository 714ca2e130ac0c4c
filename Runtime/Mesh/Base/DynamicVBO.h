#pragma once
// [SECTION] DynamicVBO: per-frame chunks of vertex and index memory.
// Code that builds geometry every frame (sprites, particles, text, UI batches, immediate
// mode) acquires a chunk, writes at most the vertices and indices it asked for, releases
// it with the counts it wrote and draws it:
//
//   DynamicChunkHandle chunk;  // kept by the caller, reused frame after frame
//   if (vbo.AcquireChunk(stride, 4, 6, kDynamicTopologyTriangles, chunk)) {
//       ... write into chunk.vertexPointer and chunk.indexPointer ...
//       vbo.ReleaseChunk(chunk, 4, 6);
//       vbo.DrawChunk(chunk, shaderChannels, chunkChannels, declaration);
//   }
//
// Each device owns one (GfxDevice::GetDynamicVBO). The base class keeps the chunk
// bookkeeping common to every device (handles, quads drawn as triangles, draw ranges);
// GenericDynamicVBO implements the space over ordinary device buffers. Chunks belong to
// a frame: at the end of the main thread's frame the device calls AdvanceMainThreadFrame
// and hands the previous number to SetRenderThreadFrame, after which handles of older
// frames get new chunks. An object made on the main thread uses the main thread's frame
// and chunk counters, one made elsewhere (the render thread's) its own; everything but
// the chunk-ID counters runs on the owning thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class GfxBuffer;
class GfxDevice;
class VertexDeclaration;
struct DrawBuffersRange;
struct VertexStreamSource;

enum
{
    kDynamicChunkNoID = 0xFFFFFFFFu,
    kDynamicChunkRenderThreadStamp = 0x80000000u,  // stamp bit of render-thread chunks
    kDynamicTopologyTriangles = 0,
    kDynamicTopologyQuads = 2,
};

// The caller's handle of one chunk.
struct DynamicChunkHandle
{
    void* vertexPointer = nullptr;   // where the caller writes vertices; null when none
    uint16_t* indexPointer = nullptr;  // null when none
    uint32_t chunkID = kDynamicChunkNoID;
    uint32_t frameStamp = 0;  // frame of the chunk; bit 31 set for render-thread chunks
};

// What the implementation keeps per chunk ID and frame.
struct DynamicChunkRecord
{
    bool hasIndices = false;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;  // the maximum until release, then the written count
    uint32_t indexCount = 0;
    int32_t renderMode = -1;   // topology; -1 in a fresh record
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexByteOffset = 0;  // in vertexBuffer
    uint32_t indexByteOffset = 0;   // in indexBuffer
};

// One part of a chunk to draw; offsets are bytes within the chunk.
struct DynamicDrawParams
{
    uint32_t stride;
    uint32_t vertexByteOffset;
    uint32_t vertexCount;
    uint32_t indexByteOffset;
    uint32_t indexCount;
};

class DynamicVBO
{
public:
    DynamicVBO();
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // False (pointers null, nothing to write) when the space cannot be had or the chunk
    // is larger than 2^31 bytes of vertices or indices.
    virtual bool AcquireChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                              DynamicChunkHandle& handle);
    // The counts are clamped to what was acquired. The handle must be valid
    // (IsChunkHandleValid).
    virtual void ReleaseChunk(DynamicChunkHandle& handle, uint32_t actualVertices, uint32_t actualIndices);
    // Draws the whole chunk, or the given parts of it. shaderChannels are the channels the
    // shader reads, chunkChannels the ones the chunk's vertices hold: the others in the
    // device's default-stream mask read the device's default buffers.
    virtual void DrawChunk(const DynamicChunkHandle& handle, uint32_t shaderChannels, uint32_t chunkChannels,
                           VertexDeclaration* declaration, const DynamicDrawParams* params = nullptr,
                           int paramCount = 0);
    // The rendering side has reached frame: its chunk numbering starts again for frame + 1.
    virtual void SetRenderThreadFrame(uint32_t frame);
    // Null in the base class.
    virtual DynamicChunkRecord* GetChunkRecord(const DynamicChunkHandle& handle, bool create);
    // The implementation's space, each a write that FinishChunk ends; null on failure.
    virtual void* AllocateVertexSpace(uint32_t bytes, DynamicChunkHandle& handle) = 0;
    virtual uint16_t* AllocateIndexSpace(uint32_t bytes, DynamicChunkHandle& handle) = 0;
    // ranges are rebased by the implementation; stride is the first part's.
    virtual void DrawChunkBuffers(const DynamicChunkHandle& handle, DrawBuffersRange* ranges, int rangeCount,
                                  uint32_t stride, uint32_t shaderChannels, uint32_t chunkChannels,
                                  VertexDeclaration* declaration) = 0;
    virtual void FinishChunk(DynamicChunkHandle& handle, uint32_t vertices, uint32_t indices) = 0;

    // End of the main thread's frame: a new chunk numbering; answers the previous frame
    // number (what the device passes on to SetRenderThreadFrame).
    static uint32_t AdvanceMainThreadFrame();
    static uint32_t GetMainThreadFrame();
    static uint32_t GetRenderThreadFrame();

    bool IsChunkHandleValid(const DynamicChunkHandle& handle) const;
    bool GetLastAcquireResult() const { return m_LastAcquireResult; }
    bool IsRenderThreadInstance() const { return m_RenderThreadInstance; }

protected:
    // A fresh ID and stamp from this object's thread's counters; pointers null.
    void MakeChunkHandle(DynamicChunkHandle& handle) const;
    uint32_t CurrentFrame() const;
    // Whole quads of the released chunk as triangle indices in fresh index space.
    void ConvertQuadsToTriangles(DynamicChunkHandle& handle, DynamicChunkRecord& record);

    dynamic_array<uint16_t> m_QuadScratch;
    bool m_LastAcquireResult;
    bool m_RenderThreadInstance;
};

// Over ordinary device buffers. Mode 1: one exactly sized buffer per allocation; mode 2:
// every chunk of a frame sub-allocated from a few power-of-two buffers (at least the
// minimum sizes), rewound by SetRenderThreadFrame.
class GenericDynamicVBO : public DynamicVBO
{
public:
    enum Mode
    {
        kModeBufferPerAllocation = 1,
        kModeSubAllocate = 2,
    };

    GenericDynamicVBO(GfxDevice& device, int mode, uint32_t minVertexBufferSize, uint32_t minIndexBufferSize);
    ~GenericDynamicVBO() override;

    void SetRenderThreadFrame(uint32_t frame) override;
    DynamicChunkRecord* GetChunkRecord(const DynamicChunkHandle& handle, bool create) override;
    void* AllocateVertexSpace(uint32_t bytes, DynamicChunkHandle& handle) override;
    uint16_t* AllocateIndexSpace(uint32_t bytes, DynamicChunkHandle& handle) override;
    void DrawChunkBuffers(const DynamicChunkHandle& handle, DrawBuffersRange* ranges, int rangeCount,
                          uint32_t stride, uint32_t shaderChannels, uint32_t chunkChannels,
                          VertexDeclaration* declaration) override;
    void FinishChunk(DynamicChunkHandle& handle, uint32_t vertices, uint32_t indices) override;

    int GetMode() const { return m_Mode; }
    const dynamic_array<GfxBuffer*>& GetVertexBuffers() const { return m_VertexBuffers; }
    const dynamic_array<GfxBuffer*>& GetIndexBuffers() const { return m_IndexBuffers; }

private:
    struct Space;
    void* AllocateSpace(Space& space, uint32_t bytes, uint32_t stride, uint32_t target, GfxBuffer*& outBuffer);
    GfxBuffer* EnsureBuffer(dynamic_array<GfxBuffer*>& buffers, int index, uint32_t bytes, uint32_t target);

    struct Space
    {
        dynamic_array<GfxBuffer*>* buffers;
        uint32_t* writeOffset;
        int* current;
        bool* frameStart;
        uint32_t minimum;
    };

    GfxDevice& m_Device;
    int m_Mode;
    dynamic_array<GfxBuffer*> m_VertexBuffers;
    dynamic_array<GfxBuffer*> m_IndexBuffers;
    uint32_t m_VertexWriteOffset;
    uint32_t m_IndexWriteOffset;
    int m_CurrentVertexBuffer;
    int m_CurrentIndexBuffer;
    uint32_t m_MinVertexBufferSize;
    uint32_t m_MinIndexBufferSize;
    // No allocation yet since the last rewind: the next takes buffer 0 from its start.
    bool m_VertexFrameStart;
    bool m_IndexFrameStart;
};

// The device's default vertex buffers for the channels in missingChannels that the
// device's default-stream mask holds (one buffer for Normal and Tangent, one for the
// others), appended to streams while fewer than maxStreams; answers the new stream count.
int AppendDefaultVertexStreams(GfxDevice& device, uint32_t missingChannels, uint32_t vertexCount,
                               VertexStreamSource* streams, int streamCount, int maxStreams);
