#pragma once
// [SECTION] MetalDynamicVBO: the Metal device's per-frame dynamic vertex and index memory.
// No GPU buffers of its own: each chunk's vertices and indices are carved out of the
// device's scratch memory (aligned to the chunk's stride), and a draw wraps those regions
// in temporary buffer records handed to the device's DrawBuffers. Every handle it issues
// is a render-thread handle (frame stamp bit 31). SetRenderThreadFrame drops every record.
// The thread that drives the device.

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"

class GfxDeviceMetal;

class MetalDynamicVBO : public DynamicVBO
{
public:
    MetalDynamicVBO(GfxDeviceMetal& device, MetalScratchBuffer& scratch);
    ~MetalDynamicVBO() override;

    void SetRenderThreadFrame(uint32_t frame) override;
    DynamicChunkRecord* GetChunkRecord(const DynamicChunkHandle& handle, bool create) override;
    void* AllocateVertexSpace(uint32_t bytes, DynamicChunkHandle& handle) override;
    uint16_t* AllocateIndexSpace(uint32_t bytes, DynamicChunkHandle& handle) override;
    void DrawChunkBuffers(const DynamicChunkHandle& handle, DrawBuffersRange* ranges, int rangeCount, uint32_t stride,
                          uint32_t shaderChannels, uint32_t chunkChannels, VertexDeclaration* declaration) override;
    // The memory stays valid until the frame ends.
    void FinishChunk(DynamicChunkHandle&, uint32_t, uint32_t) override {}

    // Tests: a chunk's scratch regions.
    const MetalAllocation* GetVertexAllocation(const DynamicChunkHandle& handle);
    const MetalAllocation* GetIndexAllocation(const DynamicChunkHandle& handle);
    size_t GetRecordCount() const { return m_Records.size(); }

private:
    struct Record
    {
        DynamicChunkRecord chunk;
        MetalAllocation vertices;
        MetalAllocation indices;
    };
    Record* Find(const DynamicChunkHandle& handle, bool create);
    void* AllocateRegion(MetalAllocation Record::*region, uint32_t bytes, DynamicChunkHandle& handle);
    void ReleaseRecords();

    GfxDeviceMetal& m_Device;
    MetalScratchBuffer& m_Scratch;
    dynamic_array<Record> m_Records;
};
