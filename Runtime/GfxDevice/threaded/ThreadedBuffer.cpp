/*
 * Carries buffer work from the recording side to the real device through proxies. A proxy holds at
 * most one staging block, made by BeginStagingWrite and dropped by ReleaseStaging, and a pointer
 * to its real buffer. Geometry jobs are translated by swapping proxies for those real buffers, and
 * the destroy functions end both lives together.
 */
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

ThreadedBuffer::ThreadedBuffer(const GfxBufferDesc& desc)
    : GfxBuffer(desc), m_StagingData(nullptr), m_StagingOffset(0), m_StagingSize(0), m_RealBuffer(nullptr)
{
}

ThreadedBuffer::~ThreadedBuffer()
{
    ReleaseStaging();
}

void* ThreadedBuffer::BeginStagingWrite(size_t offset, size_t size)
{
    ReleaseStaging();
    // For a 256-byte buffer, (0, 0) stages 256 bytes, while (16, 0) returns null and leaves
    // nothing staged.
    if (offset == 0 && size == 0)
        size = (size_t)m_Desc.size;
    if (size == 0)
        return nullptr;
    m_StagingData = AllocateOrAbort(size, 16, kMemGfxThread, __FILE__, __LINE__);
    m_StagingOffset = offset;
    m_StagingSize = size;
    return m_StagingData;
}

void ThreadedBuffer::ReleaseStaging()
{
    if (m_StagingData != nullptr)
        MORVA_FREE(kMemGfxThread, m_StagingData);
    // Cleared so that the destructor or the next BeginStagingWrite cannot free the block twice.
    m_StagingData = nullptr;
    m_StagingOffset = 0;
    m_StagingSize = 0;
}

void CopyJobsWithRealBuffers(const GeometryJobInstruction* jobs, uint32_t count,
                             dynamic_array<GeometryJobInstruction>& real)
{
    real.resize_without_fill(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The whole record is copied first, then its two buffers are replaced; the caller's jobs
        // keep their proxies. Both buffers must be ThreadedBuffer proxies or null, as the casts
        // are unchecked.
        real[i] = jobs[i];
        ThreadedBuffer* vertices = static_cast<ThreadedBuffer*>(jobs[i].vertexBuffer);
        ThreadedBuffer* indices = static_cast<ThreadedBuffer*>(jobs[i].indexBuffer);
        real[i].vertexBuffer = vertices != nullptr ? vertices->GetRealBuffer() : nullptr;
        real[i].indexBuffer = indices != nullptr ? indices->GetRealBuffer() : nullptr;
    }
}

void DestroyThreadedBuffer(ThreadedBuffer* proxy, GfxDevice* realDevice)
{
    if (proxy == nullptr)
        return;
    if (realDevice != nullptr && proxy->GetRealBuffer() != nullptr)
        realDevice->DeleteBuffer(proxy->GetRealBuffer());
    proxy->SetRealBuffer(nullptr);
    MORVA_DELETE(proxy, kMemGfxThread);
}

void DestroyThreadedGPUSkinPoseBuffer(ThreadedGPUSkinPoseBuffer* proxy, GfxDevice* realDevice)
{
    if (proxy == nullptr)
        return;
    if (realDevice != nullptr && proxy->GetRealPoseBuffer() != nullptr)
        realDevice->DeleteGPUSkinPoseBuffer(proxy->GetRealPoseBuffer());
    proxy->SetRealPoseBuffer(nullptr);
    MORVA_DELETE(proxy, kMemGfxThread);
}
