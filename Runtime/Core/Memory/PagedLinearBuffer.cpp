#include "Runtime/Core/Memory/PagedLinearBuffer.h"

#include "Runtime/Core/Memory/PageAllocator.h"

void PagedLinearBuffer::Clear()
{
    m_Data = nullptr;
    m_Used = 0;
    m_Capacity = 0;
    m_PageAllocator = nullptr;
}

void PagedLinearBuffer::Initialize(PageAllocator& allocator)
{
    m_PageAllocator = &allocator;
    AllocateNewPage(kFirstPageSize);
}

void PagedLinearBuffer::AllocateNewPage(uint32_t size)
{
    m_Data = m_PageAllocator != nullptr ? static_cast<uint8_t*>(m_PageAllocator->AllocatePage(size)) : nullptr;
    m_Used = 0;
    // Without a page there is nothing to bump into.
    m_Capacity = m_Data != nullptr ? size : 0;
}
