/*
 * Hands out short-lived memory by advancing an offset in a current buffer, and recycles buffers
 * through a pool ordered oldest first. Allocate calls TakeBuffer when the current buffer is
 * missing, stamped with another frame or too full; TakeBuffer pools it and reuses or makes
 * another. BeginFrame turns the number of buffers taken into a target pool size and now and then
 * trims free entries. Frame stamps compared with the context's last completed frame decide what
 * may be reused.
 */
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

#include <stdio.h>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"

namespace
{
    const double kStatisticsWindowSeconds = 10.0;
    const int kTrimInterval = 60;

    // Doubles until the value fits: 5 gives 8, and 0 gives 1. Above 0x80000000 no 32-bit power is
    // left, so the value itself comes back.
    uint32_t NextPowerOfTwo(uint32_t value)
    {
        uint32_t p = 1;
        while (p < value && p != 0x80000000u)
            p <<= 1;
        return p < value ? value : p;
    }

    uint32_t RoundUp(uint32_t value, uint32_t alignment)
    {
        if (alignment == 0)
            return value;
        // Division rather than a mask, because a vertex stride need not be a power of two: 100
        // aligned to 24 gives 120. The sum is 64-bit so that it cannot wrap.
        return (uint32_t)(((uint64_t)value + alignment - 1) / alignment * alignment);
    }
}

// [SECTION] Entries and allocations
void DestroyMetalScratchEntry(MetalScratchEntry* entry)
{
    if (entry == nullptr)
        return;
    objc::Release(entry->buffer);
    delete entry;
}

void ReleaseAllocation(MetalAllocation& allocation)
{
    objc::Release(allocation.buffer);
    // Emptying the record keeps a second call from releasing the same reference again.
    allocation = MetalAllocation{};
}

// [SECTION] Scratch buffer
MetalScratchBuffer::MetalScratchBuffer(MetalDeviceContext& context, int id, uint32_t minimumSize, int maximumCount,
                                       int minimumKept)
    : m_Context(context),
      m_Id(id),
      m_LabelCounter(-1),
      m_FrameStamp(-1),
      m_MinimumSize(minimumSize),
      m_MaximumCount(maximumCount),
      m_MinimumKept(minimumKept),
      m_TargetPoolSize(0),
      m_WindowFrames(0),
      m_WindowBuffers(0),
      m_FrameBuffers(0),
      m_AverageBuffers(0),
      m_WindowStart(context.Now()),
      m_TrimBound(maximumCount),
      m_TrimCounter(0),
      m_Current(nullptr)
{
    Clear();
}

MetalScratchBuffer::~MetalScratchBuffer() { Clear(); }

bool MetalScratchBuffer::IsFree(const MetalScratchEntry& entry) const
{
    // The comparison is strict: an entry of frame 5 is free once frame 6 has completed, not at 5,
    // as one frame can commit several command buffers.
    return IsMetalFrameFree(entry.frame, m_Context.GetLastCompletedFrame());
}

int MetalScratchBuffer::GetFreePooledCount() const
{
    int count = 0;
    for (const MetalScratchEntry* entry : m_Pool)
        count += IsFree(*entry) ? 1 : 0;
    return count;
}

void* MetalScratchBuffer::Allocate(uint32_t size, MetalAllocation* result, uint32_t alignment)
{
    Mutex::AutoLock lock(m_Mutex);
    const int frame = m_Context.GetFrame();
    uint32_t offset = RoundUp(m_Current != nullptr ? m_Current->used : 0, alignment);
    // An entry is stamped when taken, so using it in a later frame would leave its stamp too old
    // and free it too early. Otherwise, with 100 bytes used, a request for 100 aligned to 32 lands
    // at 128 and leaves used at 228.
    if (m_Current == nullptr || m_Current->frame != frame || (uint64_t)offset + size > m_Current->length)
    {
        TakeBuffer(size);
        offset = RoundUp(0, alignment);
    }
    // TakeBuffer leaves no current entry when it fails, and the caller then gets null with its
    // record untouched.
    if (m_Current == nullptr || (uint64_t)offset + size > m_Current->length)
        return nullptr;
    // The caller's own reference keeps the buffer alive even if the entry is trimmed or given a
    // new buffer.
    if (result != nullptr)
        *result = MetalAllocation{objc::Retain(m_Current->buffer), m_Current->contents, offset, size, frame};
    m_Current->used = offset + size;
    return m_Current->contents + offset;
}

bool MetalScratchBuffer::NewLabelledBuffer(MetalScratchEntry& entry, uint32_t size)
{
    // With a 4 MiB minimum, 100 bytes get 4 MiB and 5 MiB get 8 MiB.
    const uint32_t length = size <= m_MinimumSize ? m_MinimumSize : NextPowerOfTwo(size);
    objc::Release(entry.buffer);
    entry.buffer = m_Context.NewBuffer(length);
    entry.used = entry.committed = 0;
    if (entry.buffer == nullptr)
    {
        entry.length = 0;
        entry.contents = nullptr;
        return false;
    }
    ++m_LabelCounter;
    char label[64];
    snprintf(label, sizeof(label), "ScratchBuffer%d_%i", m_Id, m_LabelCounter);
    entry.buffer->SetLabel(label);
    entry.length = (uint32_t)entry.buffer->GetLength();
    entry.contents = static_cast<uint8_t*>(entry.buffer->Contents());
    return true;
}

void MetalScratchBuffer::TakeBuffer(uint32_t size)
{
    if (m_Current != nullptr)
    {
        m_Current->committed = m_Current->used;
        // Pushing at the back keeps the pool in frame order, so if the front entry is not free,
        // none behind it is either.
        m_Pool.push_back(m_Current);
        m_Current = nullptr;
    }
    const int n = (int)m_Pool.size();
    MetalScratchEntry* candidate = nullptr;
    // Below the target, the pool grows with a new buffer even when the front is free; with no
    // statistics yet (0), a free front is reused at once.
    if ((m_TargetPoolSize == 0 || n >= m_TargetPoolSize) && !m_Pool.empty() && IsFree(*m_Pool.front()))
    {
        candidate = m_Pool.front();
        m_Pool.pop_front();
        candidate->used = candidate->committed = 0;
    }
    if (candidate != nullptr && candidate->length >= size)
        m_Current = candidate;
    else if (n < m_MaximumCount)
    {
        // A candidate that is too short has already left the pool, so it is destroyed here and the
        // new entry replaces it.
        DestroyMetalScratchEntry(candidate);
        MetalScratchEntry* entry = new MetalScratchEntry{m_Id, nullptr, 0, 0, 0, 0, nullptr};
        if (!NewLabelledBuffer(*entry, size))
        {
            DestroyMetalScratchEntry(entry);
            return;
        }
        m_Current = entry;
    }
    else
    {
        // The pool is full and nothing fits: the GPU keeps its own reference to the old
        // buffer while it reads it, so the entry can take a fresh one at once.
        MetalScratchEntry* entry = candidate;
        if (entry == nullptr && !m_Pool.empty())
        {
            entry = m_Pool.front();
            m_Pool.pop_front();
        }
        if (entry == nullptr)
            return;
        if (!NewLabelledBuffer(*entry, size))
        {
            DestroyMetalScratchEntry(entry);
            return;
        }
        m_Current = entry;
    }
    m_Current->frame = m_Context.GetFrame();
    m_Current->used = m_Current->committed = 0;
    ++m_FrameBuffers;
}

void MetalScratchBuffer::BeginFrame()
{
    const int frame = m_Context.GetFrame();
    if (m_FrameStamp == frame)
        return;
    m_FrameStamp = frame;

    const double now = m_Context.Now();
    if (now - m_WindowStart >= kStatisticsWindowSeconds)
    {
        m_WindowStart = now;
        m_WindowFrames = 0;
        m_WindowBuffers = 0;
    }
    // Frames that took no buffer are left out of the average. Seven buffers over three frames
    // average 2 in whole numbers, for a target of 6; each counted frame took at least one, so a
    // computed target is 3 or more.
    if (m_FrameBuffers != 0)
    {
        ++m_WindowFrames;
        m_WindowBuffers += m_FrameBuffers;
        m_AverageBuffers = m_WindowBuffers / m_WindowFrames;
        m_FrameBuffers = 0;
        m_TargetPoolSize = (int32_t)(3 * m_AverageBuffers);
    }

    // Passes on every 60th counted frame, as the counter is reset at the end.
    if (m_TrimCounter++ != kTrimInterval - 1)
        return;
    const int freeCount = GetFreePooledCount();
    if (freeCount < m_TrimBound)
        m_TrimBound = freeCount;
    if (m_TrimBound > 1)
    {
        Mutex::AutoLock lock(m_Mutex);
        // With 10 free entries the budget is (10 - 1) / 3 = 3, taken from the oldest end. The size
        // is read again on each step, so trimming stops at the target or the kept minimum.
        int budget = (m_TrimBound - 1) / 3;
        if (budget < 1)
            budget = 1;
        for (auto it = m_Pool.begin(); it != m_Pool.end() && budget > 0;)
        {
            const int size = (int)m_Pool.size();
            if ((m_TargetPoolSize != 0 && size <= m_TargetPoolSize) || size <= m_MinimumKept)
                break;
            if (IsFree(**it))
            {
                DestroyMetalScratchEntry(*it);
                it = m_Pool.erase(it);
                --budget;
            }
            else
                ++it;
        }
    }
    m_TrimBound = m_MaximumCount;
    m_TrimCounter = 0;
}

void MetalScratchBuffer::CommitUsage()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Current != nullptr)
        m_Current->committed = m_Current->used;
}

void MetalScratchBuffer::Clear()
{
    // Pooled entries go whatever their frame. The current one, if not yet free, passes to the
    // context, which owns it from then on.
    for (MetalScratchEntry* entry : m_Pool)
        DestroyMetalScratchEntry(entry);
    m_Pool.clear();
    if (m_Current != nullptr)
    {
        if (IsFree(*m_Current))
            DestroyMetalScratchEntry(m_Current);
        else
            m_Context.RetireScratchEntry(m_Current);
    }
    m_Current = nullptr;
    m_TrimBound = m_MaximumCount;
    m_TrimCounter = 0;
}
