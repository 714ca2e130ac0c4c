#pragma once
// [SECTION] Large pages in one label, all freed at once.
// AllocatePage may run on several threads at a time (each request takes its own slot);
// ReleaseAll must not run concurrently with it.

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Memory/MemoryLabels.h"

class PageAllocator
{
public:
    enum
    {
        kMaxPages = 8192,
        kPageAlignment = 128,
    };

    PageAllocator(const char* name, MemLabelIdentifier label);
    ~PageAllocator() { ReleaseAll(); }
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // A new page of size bytes, 128-byte aligned, or null: when the label refuses, and for
    // every request past the 8192nd until the next ReleaseAll.
    void* AllocatePage(size_t size);
    // Frees every recorded page and starts again from no pages.
    void ReleaseAll();

    // Requests past the first limit pages fail as those past the 8192nd do (tests reach
    // the limit without 8192 pages); clamped to 0..8192.
    void SetPageLimit(int limit) { m_PageLimit = limit < 0 ? 0 : limit > kMaxPages ? (int32_t)kMaxPages : limit; }

    // Page requests since the last release, failed ones included.
    int GetPageRequestCount() const { return m_PageCount.load(std::memory_order_relaxed); }
    const char* GetName() const { return m_Name; }
    MemLabelIdentifier GetMemoryLabel() const { return static_cast<MemLabelIdentifier>(m_Label); }

private:
    int32_t m_Label;
    const char* m_Name;
    void* m_Pages[kMaxPages];
    std::atomic<int32_t> m_PageCount;
    int32_t m_PageLimit = kMaxPages;
};
