/*
 * Keeps the device buffers of uploaded geometry and gathers the streams of a draw. ReleaseBuffers
 * needs the device, so it has to be called before the object goes: the destructor deletes no
 * buffer. For a draw, the geometry's own streams and the device's default ones are both appended
 * at streamCount.
 */
#include "Runtime/Mesh/SharedMeshRenderingData.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"

SharedMeshRenderingData::SharedMeshRenderingData(MemLabelIdentifier label)
    : ThreadSharedObject(label), indexBuffer(nullptr), vertexBuffers(), vertexStrides(), vertexFormat(nullptr)
{
}

SharedMeshRenderingData::~SharedMeshRenderingData() = default;

void SharedMeshRenderingData::ReleaseBuffers(GfxDevice& device)
{
    if (indexBuffer != nullptr)
        device.DeleteBuffer(indexBuffer);
    // Cleared after deletion, so a second call deletes nothing and UpdateIndexBuffer creates a new
    // buffer.
    indexBuffer = nullptr;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        if (vertexBuffers[s] != nullptr)
            device.DeleteBuffer(vertexBuffers[s]);
        vertexBuffers[s] = nullptr;
        vertexStrides[s] = 0;
    }
    vertexFormat = nullptr;
}

void SharedMeshRenderingData::UpdateIndexBuffer(GfxDevice& device, const GfxBufferDesc& desc, const void* indices,
                                                uint32_t flags)
{
    if (indexBuffer != nullptr && indexBuffer->GetDesc() == desc && (desc.usage == 1 || desc.usage == 2))
    {
        device.UpdateBuffer(indexBuffer, indices, 0);
        return;
    }
    if (indexBuffer != nullptr)
        device.DeleteBuffer(indexBuffer);
    indexBuffer = device.CreateBuffer(desc, indices, flags);
}

void AppendMeshStreams(MeshBuffers& out, const SharedMeshRenderingData& data)
{
    for (int s = 0; s < kMaxVertexStreams && out.streamCount < MeshBuffers::kMaxStreams; ++s)
    {
        // A gap ends the list: with buffers in slots 0 and 2, only slot 0 is appended.
        if (data.vertexBuffers[s] == nullptr)
            break;
        out.vertexStreams[out.streamCount] = VertexStreamSource{data.vertexBuffers[s], data.vertexStrides[s]};
        ++out.streamCount;
    }
}

void AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, uint32_t requiredChannels,
                                    uint32_t availableChannels, const DrawBuffersRange& range)
{
    // The highest vertex reached, counted from the buffer's start: base 100, first 20 and count 30
    // need 150. The 64-bit sum is clamped, as a wrapped one would ask for too few.
    const uint64_t needed = (uint64_t)range.baseVertex + range.firstVertex + range.vertexCount;
    buffers.streamCount = AppendDefaultVertexStreams(
        device, requiredChannels & ~availableChannels, needed > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)needed,
        buffers.vertexStreams, buffers.streamCount, MeshBuffers::kMaxStreams);
}
