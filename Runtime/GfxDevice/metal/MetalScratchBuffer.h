#pragma once
// [SECTION] MetalScratchBuffer: short-lived GPU-visible memory for one frame.
// Sub-allocates from a current buffer by bumping an offset; switches buffers when the
// current one is full or belongs to an earlier frame; recycles pooled buffers only after
// the GPU completed their frame; sizes the pool from three times the recent per-frame
// buffer use (10-second windows) and trims at most a third of its free buffers every 60
// frames. The device owns one (id 0, 4 MiB buffers, at most 16 pooled, at least 4 kept);
// each buffer owns one of its own.
//
//   MetalScratchBuffer scratch(context, 0, 0x400000, 16, 4);
//   MetalAllocation at;
//   void* bytes = scratch.Allocate(100, &at, 32);   // at.buffer retained: ReleaseAllocation
//
// Render thread; Allocate, the trim's walk and CommitUsage take the mutex.
//
// Index: [SECTION] Entries and allocations, Scratch buffer.

#include <stdint.h>

#include <deque>

#include "Runtime/Core/Threads/Mutex.h"

namespace mtl
{
    class Buffer;
}
class MetalDeviceContext;

// [SECTION] Entries and allocations
struct MetalScratchEntry
{
    int32_t ownerId;
    mtl::Buffer* buffer;  // owned
    int32_t frame;        // of its last use
    uint32_t committed;
    uint32_t used;        // next free offset
    uint32_t length;
    uint8_t* contents;
};
// Releases the entry's buffer and frees it.
void DestroyMetalScratchEntry(MetalScratchEntry* entry);

struct MetalAllocation
{
    mtl::Buffer* buffer;  // retained for the holder
    uint8_t* contents;    // the buffer's first byte
    uint32_t offset;
    uint32_t size;
    int32_t frame;
};
// Drops the holder's buffer reference and empties the record.
void ReleaseAllocation(MetalAllocation& allocation);

// [SECTION] Scratch buffer
class MetalScratchBuffer
{
public:
    MetalScratchBuffer(MetalDeviceContext& context, int id, uint32_t minimumSize, int maximumCount, int minimumKept);
    virtual ~MetalScratchBuffer();
    MetalScratchBuffer(const MetalScratchBuffer&) = delete;
    MetalScratchBuffer& operator=(const MetalScratchBuffer&) = delete;

    // size writable bytes (offset rounded up to a multiple of alignment when not 0), the
    // record filled when given; null when no buffer can hold the request.
    void* Allocate(uint32_t size, MetalAllocation* result, uint32_t alignment);
    // Statistics and trimming, at most once per device frame.
    void BeginFrame();
    void CommitUsage();
    // Releases the pool; the current entry at once when free, else it is retired.
    void Clear();

    // Tests and statistics.
    int GetPoolCount() const { return (int)m_Pool.size(); }
    int GetTargetPoolSize() const { return m_TargetPoolSize; }
    const MetalScratchEntry* GetCurrentEntry() const { return m_Current; }
    int GetFreePooledCount() const;

private:
    void TakeBuffer(uint32_t size);
    bool NewLabelledBuffer(MetalScratchEntry& entry, uint32_t size);
    bool IsFree(const MetalScratchEntry& entry) const;

    MetalDeviceContext& m_Context;
    int32_t m_Id;
    int32_t m_LabelCounter;
    int32_t m_FrameStamp;
    uint32_t m_MinimumSize;
    int32_t m_MaximumCount;
    int32_t m_MinimumKept;
    int32_t m_TargetPoolSize;
    uint32_t m_WindowFrames;
    uint32_t m_WindowBuffers;
    uint32_t m_FrameBuffers;
    uint32_t m_AverageBuffers;
    double m_WindowStart;
    int32_t m_TrimBound;
    int32_t m_TrimCounter;
    MetalScratchEntry* m_Current;
    std::deque<MetalScratchEntry*> m_Pool;  // oldest first
    Mutex m_Mutex;
};
