#include "Runtime/Core/Memory/PageAllocator.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/PoolMemory.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    // What the message names as the limit: the 8192 pages at the usual 32 KiB.
    constexpr int64_t kMaxAllowedMemory = 268435456;
}

PageAllocator::PageAllocator(const char* name, MemLabelIdentifier label)
    : m_Label(label), m_Name(name), m_Pages(), m_PageCount(0)
{
}

void* PageAllocator::AllocatePage(size_t size)
{
    // Compared unsigned: should the count ever wrap, a negative index must not reach the table.
    const uint32_t index = static_cast<uint32_t>(m_PageCount.fetch_add(1, std::memory_order_relaxed));
    if (index < (uint32_t)m_PageLimit)
    {
        void* page = pool_memory::Allocate(size, kPageAlignment, GetMemoryLabel(), __FILE__, __LINE__);
        m_Pages[index] = page;
        return page;
    }
    const core::string message = Format("%s Page Allocator out of memory. Maximum allowed memory: %s",
                                        m_Name != nullptr ? m_Name : "", FormatBytes(kMaxAllowedMemory).c_str());
    LogMessage(message.c_str(), 0, "", 0, kLogModeError | kLogModeFatal);
    return nullptr;
}

void PageAllocator::ReleaseAll()
{
    const uint32_t count = static_cast<uint32_t>(m_PageCount.load(std::memory_order_relaxed));
    const uint32_t recorded = count < uint32_t(kMaxPages) ? count : uint32_t(kMaxPages);
    for (uint32_t i = 0; i < recorded; ++i)
    {
        if (m_Pages[i] != nullptr)
            pool_memory::Deallocate(m_Pages[i], GetMemoryLabel());
        m_Pages[i] = nullptr;
    }
    m_PageCount.store(0, std::memory_order_relaxed);
}
