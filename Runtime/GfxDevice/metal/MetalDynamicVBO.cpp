/*
 * Lends each dynamic geometry chunk space in the device's scratch memory and draws from it. A
 * chunk ID indexes the record array: GetChunkRecord makes the record, the two Allocate calls fill
 * its regions, and DrawChunkBuffers moves the region offsets into the ranges and passes temporary
 * buffers to the device. The record has to exist, with its stride set, before space is requested,
 * because the stride is the alignment. Each filled region holds a buffer reference until it is
 * replaced or the records are dropped at a frame change or destruction.
 */
#include "Runtime/GfxDevice/metal/MetalDynamicVBO.h"

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace
{
    // A buffer record over a scratch region that draws from offset 0 of the region's
    // buffer (the ranges carry the region's offset).
    BufferMetal* WrapRegion(MetalDeviceContext& context, const MetalAllocation& region, uint32_t target)
    {
        GfxBufferDesc desc = {};
        desc.size = (uint64_t)region.offset + region.size;
        desc.target = target;
        desc.usage = 1;
        BufferMetal* buffer = new BufferMetal(context, desc, nullptr, true);
        // Copying the region adds no reference, so the wrapper takes its own below. Size grows by
        // the offset that is zeroed: a region at 256 of 100 bytes becomes 0 with 356.
        MetalAllocation& storage = buffer->GetStorageForMaker();
        storage = region;
        storage.offset = 0;
        storage.size = region.offset + region.size;
        objc::Retain(storage.buffer);
        return buffer;
    }
}

MetalDynamicVBO::MetalDynamicVBO(GfxDeviceMetal& device, MetalScratchBuffer& scratch)
    : m_Device(device), m_Scratch(scratch), m_Records(kMemGfxDevice)
{
    m_RenderThreadInstance = true;
    m_Records.reserve(64);
}

MetalDynamicVBO::~MetalDynamicVBO()
{
    ReleaseRecords();
    m_Records.free_memory();
}

void MetalDynamicVBO::ReleaseRecords()
{
    // The references go first, since clearing the array would lose the pointers without releasing
    // them.
    for (Record& record : m_Records)
    {
        ReleaseAllocation(record.vertices);
        ReleaseAllocation(record.indices);
    }
    m_Records.clear();
}

void MetalDynamicVBO::SetRenderThreadFrame(uint32_t frame)
{
    DynamicVBO::SetRenderThreadFrame(frame);
    // With no records left, handles from the previous frame find nothing until their ID is created
    // again.
    ReleaseRecords();
}

// Returns a pointer into the array, so it holds only until a later create grows the array or the
// records are dropped.
MetalDynamicVBO::Record* MetalDynamicVBO::Find(const DynamicChunkHandle& handle, bool create)
{
    if (handle.chunkID == kDynamicChunkNoID)
        return nullptr;
    if (handle.chunkID >= m_Records.size())
    {
        if (!create)
            return nullptr;
        // Capacity doubles from at least 64: chunk 200 takes 64 through 128 to 256, then blank
        // records are added up to a size of 201.
        size_t capacity = m_Records.capacity() < 64 ? 64 : m_Records.capacity();
        while (capacity < (size_t)handle.chunkID + 1)
            capacity *= 2;
        m_Records.reserve(capacity);
        while (m_Records.size() < (size_t)handle.chunkID + 1)
            m_Records.push_back(Record{DynamicChunkRecord{}, MetalAllocation{}, MetalAllocation{}});
    }
    return &m_Records[handle.chunkID];
}

DynamicChunkRecord* MetalDynamicVBO::GetChunkRecord(const DynamicChunkHandle& handle, bool create)
{
    Record* record = Find(handle, create);
    return record != nullptr ? &record->chunk : nullptr;
}

// The member pointer selects vertices or indices, so both share one path. The old region is
// released first because Allocate overwrites the record; when it fails, the region stays empty and
// DrawChunkBuffers sees a null buffer.
void* MetalDynamicVBO::AllocateRegion(MetalAllocation Record::*region, uint32_t bytes, DynamicChunkHandle& handle)
{
    Record* record = Find(handle, false);
    if (record == nullptr)
        return nullptr;
    // Indices are aligned to the vertex stride too, as the vertices are.
    ReleaseAllocation(record->*region);
    void* pointer = m_Scratch.Allocate(bytes, &(record->*region), record->chunk.stride);
    if (pointer != nullptr)
        ++m_Device.GetFrameStats().GetCounters().dynamicBufferAllocations;
    return pointer;
}

void* MetalDynamicVBO::AllocateVertexSpace(uint32_t bytes, DynamicChunkHandle& handle)
{
    return AllocateRegion(&Record::vertices, bytes, handle);
}

uint16_t* MetalDynamicVBO::AllocateIndexSpace(uint32_t bytes, DynamicChunkHandle& handle)
{
    return static_cast<uint16_t*>(AllocateRegion(&Record::indices, bytes, handle));
}

const MetalAllocation* MetalDynamicVBO::GetVertexAllocation(const DynamicChunkHandle& handle)
{
    Record* record = Find(handle, false);
    return record != nullptr ? &record->vertices : nullptr;
}

const MetalAllocation* MetalDynamicVBO::GetIndexAllocation(const DynamicChunkHandle& handle)
{
    Record* record = Find(handle, false);
    return record != nullptr ? &record->indices : nullptr;
}

void MetalDynamicVBO::DrawChunkBuffers(const DynamicChunkHandle& handle, DrawBuffersRange* ranges, int rangeCount,
                                       uint32_t stride, uint32_t shaderChannels, uint32_t,
                                       VertexDeclaration* declaration)
{
    Record* record = Find(handle, false);
    // A zero stride would divide by zero below.
    if (record == nullptr || record->vertices.buffer == nullptr || stride == 0)
        return;
    const bool indexed = record->indices.buffer != nullptr;
    for (int i = 0; i < rangeCount; ++i)
    {
        DrawBuffersRange& range = ranges[i];
        if (indexed)
        {
            // The ranges are changed in place, so drawing the same array again would add the
            // offsets twice.
            range.firstIndexByte += record->indices.offset;
            range.baseVertex = (stride - 1 + record->vertices.offset + range.baseVertex) / stride;
        }
        else
        {
            range.firstVertex = (stride - 1 + record->vertices.offset + range.firstVertex) / stride;
        }
    }
    BufferMetal* vertices = WrapRegion(m_Device.GetContext(), record->vertices, kGfxBufferTargetVertex);
    BufferMetal* indices = indexed ? WrapRegion(m_Device.GetContext(), record->indices, kGfxBufferTargetIndex) : nullptr;
    const VertexStreamSource stream = {vertices, stride};
    m_Device.DrawBuffers(indices, &stream, 1, ranges, rangeCount, declaration, shaderChannels);
    // Only the wrappers go; the records keep their own references, so the chunk can be drawn again
    // this frame.
    delete vertices;
    delete indices;
}
