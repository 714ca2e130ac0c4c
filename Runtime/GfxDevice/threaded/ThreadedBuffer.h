#pragma once
// [SECTION] The recording client's buffer and skin pose buffer proxies.
// With threaded rendering the real device creates its buffers on the render thread, after
// the main thread handed them out. The client returns these proxies at once; the worker
// stores the real object in them when it reaches the creating command, uses it for every
// later command and, at the deleting command, deletes the real object and the proxy. The
// real-object fields are written and read by the render thread only (or by the main
// thread while it owns the real device). Proxies are made and freed in the
// graphics-thread label.
//
//   ThreadedBuffer* proxy = MORVA_NEW(ThreadedBuffer, kMemGfxThread)(desc);   // client
//   proxy->SetRealBuffer(real.CreateBuffer(desc, data, flags));               // worker
//   DestroyThreadedBuffer(proxy, &real);                                      // worker

#include <stddef.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

class ThreadedBuffer : public GfxBuffer
{
public:
    explicit ThreadedBuffer(const GfxBufferDesc& desc);
    // Frees a staging block that was never written back.
    ~ThreadedBuffer() override;

    GfxBuffer* GetRealBuffer() const { return m_RealBuffer; }
    void SetRealBuffer(GfxBuffer* buffer) { m_RealBuffer = buffer; }

    // The client's BeginBufferWrite while recording: a main-thread block of size bytes
    // (the whole buffer when offset and size are both 0) that EndBufferWrite records. A
    // block still staged is freed first. Null for an empty range.
    void* BeginStagingWrite(size_t offset, size_t size);
    void* GetStagingData() const { return m_StagingData; }
    uint64_t GetStagingOffset() const { return m_StagingOffset; }
    uint64_t GetStagingSize() const { return m_StagingSize; }
    // After the staged bytes were recorded.
    void ReleaseStaging();

private:
    void* m_StagingData;
    uint64_t m_StagingOffset;
    uint64_t m_StagingSize;
    GfxBuffer* m_RealBuffer;
};

class ThreadedGPUSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    ThreadedGPUSkinPoseBuffer() : m_RealPoseBuffer(nullptr) {}
    ~ThreadedGPUSkinPoseBuffer() override {}

    // The client sets it from the pose data before recording the update, so GetBoneCount
    // answers at once.
    void SetBoneCount(uint32_t boneCount) { m_BoneCount = boneCount; }

    GPUSkinPoseBuffer* GetRealPoseBuffer() const { return m_RealPoseBuffer; }
    void SetRealPoseBuffer(GPUSkinPoseBuffer* buffer) { m_RealPoseBuffer = buffer; }

private:
    GPUSkinPoseBuffer* m_RealPoseBuffer;
};

// Geometry-job records naming buffer proxies, as the real device maps them: each with the
// real buffers of its proxies.
void CopyJobsWithRealBuffers(const GeometryJobInstruction* jobs, uint32_t count,
                             dynamic_array<GeometryJobInstruction>& real);

// The worker's deleting commands: the real object (when there is one) through the real
// device, then the proxy. Null proxies are skipped.
void DestroyThreadedBuffer(ThreadedBuffer* proxy, GfxDevice* realDevice);
void DestroyThreadedGPUSkinPoseBuffer(ThreadedGPUSkinPoseBuffer* proxy, GfxDevice* realDevice);
