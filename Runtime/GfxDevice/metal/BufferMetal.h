#pragma once
// [SECTION] BufferMetal and ComputeBufferMetal: the Metal back end's GPU buffers.
// Each keeps its bytes in a region of its own scratch allocator. A CPU write to a dynamic
// buffer whose region the GPU may still read (stamped with a frame not older than the
// last completed one) moves the data to a fresh region first, so every further write in
// one frame relocates again while the first write after a quiet period stays in place.
// Static buffers are written in place. Compute buffers keep a 4-byte counter in front of
// their data and remember the command buffers that last wrote data and counter on the
// GPU; CPU reads and writes wait for those.
//
//   BufferMetal* vb = new BufferMetal(context, desc, vertices);
//   uint8_t* p = static_cast<uint8_t*>(vb->BeginWrite(0, 64));  ... vb->EndWrite(64);
//   MetalCreateComputeBuffer(context, 7, 16, 4, kComputeBufferCounter);
//   MetalGetComputeBufferData(context, 7, out, 64);
//
// Render thread.
//
// Index: [SECTION] Buffers, Compute buffers, Compute buffer slots.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

namespace mtl
{
    class CommandBuffer;
}
class MetalDeviceContext;

// [SECTION] Buffers
class BufferMetal : public GfxBuffer
{
public:
    // notOwned: a record through which the dynamic vertex buffer draws from scratch memory
    // its maker fills (no allocator, no storage of its own).
    BufferMetal(MetalDeviceContext& context, const GfxBufferDesc& desc, const void* initialData, bool notOwned = false,
                bool compute = false);
    ~BufferMetal() override;

    // Replaces the whole contents (the upload is counted when data is given).
    void Update(const void* data);
    // The write pointer for [offset, offset + size) (size 0: to the end); the upload counted.
    void* BeginWrite(uint64_t offset, uint64_t size);
    void EndWrite(uint64_t bytesWritten);
    // Stamped with the current frame.
    mtl::Buffer* GetNativeBuffer();
    // Kept by pointer; relabels the buffer (null clears).
    void SetName(const char* name);

    const MetalAllocation& GetStorage() const { return m_Storage; }
    MetalAllocation& GetStorageForMaker() { return m_Storage; }
    bool WasRelocated() const { return m_Relocated; }
    bool IsDynamic() const { return m_Dynamic; }
    // Bytes of the region: the description's size (at least 1), plus the counter.
    uint64_t GetFullSize() const { return m_FullSize; }
    void Stamp();

protected:
    void* Map(uint64_t offset, uint64_t size);
    void Unmap();
    void WriteWhole(const void* data);
    void Relabel();

    MetalDeviceContext& m_Context;
    MetalAllocation m_Storage;
    MetalScratchBuffer* m_Allocator;  // owned; null when the storage is not owned
    int64_t m_MappedOffset;
    int64_t m_MappedSize;
    bool m_Relocated;
    const char* m_Label;
    bool m_Dynamic;
    bool m_OwnsStorage;
    uint64_t m_FullSize;
};

// [SECTION] Compute buffers
enum ComputeBufferFlags : uint32_t
{
    kComputeBufferAppend = 1u << 1,
    kComputeBufferCounter = 1u << 2,
};

class ComputeBufferMetal : public BufferMetal
{
public:
    ComputeBufferMetal(MetalDeviceContext& context, uint64_t size, bool hasCounter, int id);
    ~ComputeBufferMetal() override;

    enum { kDataOffset = 4 };
    bool HasCounter() const { return m_HasCounter; }
    bool IsWritePending() const { return m_WritePending; }
    mtl::CommandBuffer* GetLastDataWriter() const { return m_LastDataWriter; }
    mtl::CommandBuffer* GetLastCounterWriter() const { return m_LastCounterWriter; }

    void SetData(const void* source, uint64_t size);
    void GetData(void* destination, uint64_t size);
    void SetCounterValue(uint32_t value);
    // Marks a GPU use of the current command buffer: data (writes) and the counter.
    void NoteGpuUse(bool writes);
    void NoteCounterCopyTarget();

private:
    void WaitForGpuWrites(mtl::CommandBuffer*& writer);

    int64_t m_DataOffset;
    mtl::CommandBuffer* m_LastDataWriter;     // retained
    mtl::CommandBuffer* m_LastCounterWriter;  // retained
    bool m_WritePending;
    bool m_HasCounter;
    char m_LabelText[24];
};

// [SECTION] Compute buffer slots
// The device's compute-buffer operations by id; ids not present do nothing (the getter
// answers null). An id already present keeps its old buffer.
void MetalCreateComputeBuffer(MetalDeviceContext& context, int id, uint32_t count, uint32_t stride, uint32_t flags);
void MetalDestroyComputeBuffer(MetalDeviceContext& context, int id);
void MetalSetComputeBufferData(MetalDeviceContext& context, int id, const void* source, uint64_t size);
void MetalGetComputeBufferData(MetalDeviceContext& context, int id, void* destination, uint64_t size);
void MetalSetComputeBufferCounterValue(MetalDeviceContext& context, int id, uint32_t value);
void MetalCopyComputeBufferCount(MetalDeviceContext& context, int sourceId, int destinationId, uint32_t destinationOffset);
mtl::Buffer* MetalGetNativeComputeBufferPointer(MetalDeviceContext& context, int id);
// stage: MetalBufferStage.
void MetalBindComputeBuffer(MetalDeviceContext& context, int id, int stage, int index, bool writes);
