#pragma once
// [SECTION] A bump buffer over pages of a PageAllocator.
// Users bump the used count themselves and ask for a new page (their request size, at least
// kFirstPageSize) when the current one is full. Old pages stay with the page allocator,
// which frees them all together.

#include <stdint.h>

class PageAllocator;

class PagedLinearBuffer
{
public:
    enum { kFirstPageSize = 32768 };

    PagedLinearBuffer() { Clear(); }
    explicit PagedLinearBuffer(PageAllocator& allocator) { Initialize(allocator); }

    // Forgets page and allocator; frees nothing.
    void Clear();
    // Takes a first page of kFirstPageSize bytes.
    void Initialize(PageAllocator& allocator);
    // Over allocator without a page yet: the first request takes one.
    void Attach(PageAllocator& allocator)
    {
        Clear();
        m_PageAllocator = &allocator;
    }
    // Continues in a fresh page of size bytes. When no page comes (no allocator, or it
    // refused) the buffer is left empty: data null, capacity 0.
    void AllocateNewPage(uint32_t size);

    uint8_t* GetData() const { return m_Data; }
    uint32_t GetUsed() const { return m_Used; }
    void SetUsed(uint32_t used) { m_Used = used; }
    uint32_t GetCapacity() const { return m_Capacity; }
    PageAllocator* GetPageAllocator() const { return m_PageAllocator; }

private:
    uint8_t* m_Data;
    uint32_t m_Used;
    uint32_t m_Capacity;
    PageAllocator* m_PageAllocator;
};
