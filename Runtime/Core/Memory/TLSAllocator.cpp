/*
 * Forwards allocation calls to the calling thread's stack allocator, so the request paths take no
 * lock here and do not touch the table of stacks. AttachThread sets the thread-local pointer that
 * the other calls read, and DetachThread clears it, so a thread has to be attached before it gets
 * memory from here. The table serves the statistics alone: SumOverThreads walks it under one
 * mutex, which attaching and detaching also take to change an entry.
 */
#include "Runtime/Core/Memory/TLSAllocator.h"

#include <atomic>
#include <type_traits>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace
{
    // Process-wide, not per instance: t_CurrentThreadStack (StackAllocator.h), a trivial
    // pointer, so reading it costs one TLS load and a thread exit runs nothing.
    template<class StackAllocatorType>
    inline StackAllocatorType*& ThreadValue()
    {
        // The function hands out a reference to a StackAllocator pointer, so no other type could
        // bind to it.
        static_assert(std::is_same_v<StackAllocatorType, StackAllocator>, "the thread value is a StackAllocator");
        return t_CurrentThreadStack;
    }

    constinit std::atomic<int> s_InstanceCount{0};
    // Guards the table, also against the statistics sums: a detaching thread must not
    // destroy a stack while another thread reads it.
    constinit LastingMutex s_TableMutex;
}

template<class StackAllocatorType>
TLSAllocator<StackAllocatorType>::TLSAllocator(const char* name)
    : BaseAllocator(name)
{
    // fetch_add returns the count before the addition: the first instance sees 0, a second one
    // alive at the same time sees 1 and logs. Relaxed order is enough, as the count guards no
    // other data.
    if (s_InstanceCount.fetch_add(1, std::memory_order_relaxed) > 0)
        LogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "", 0, kLogModeError);
    // The array has no initializer, and both the search for a free entry and the sums rely on null
    // marking one.
    for (int i = 0; i < kMaxThreads; ++i)
        m_ThreadAllocators[i] = nullptr;
}

template<class StackAllocatorType>
TLSAllocator<StackAllocatorType>::~TLSAllocator()
{
    s_InstanceCount.fetch_sub(1, std::memory_order_relaxed);
}

template<class StackAllocatorType>
StackAllocatorType* TLSAllocator<StackAllocatorType>::GetCurrentThreadAllocator()
{
    return ThreadValue<StackAllocatorType>();
}

template<class StackAllocatorType>
void* TLSAllocator<StackAllocatorType>::Allocate(size_t size, size_t alignment)
{
    StackAllocatorType* stack = ThreadValue<StackAllocatorType>();
    return stack != nullptr ? stack->Allocate(size, alignment) : nullptr;
}

template<class StackAllocatorType>
void* TLSAllocator<StackAllocatorType>::Reallocate(void* pointer, size_t size, size_t alignment)
{
    StackAllocatorType* stack = ThreadValue<StackAllocatorType>();
    return stack != nullptr ? stack->Reallocate(pointer, size, alignment) : nullptr;
}

template<class StackAllocatorType>
void TLSAllocator<StackAllocatorType>::Deallocate(void* pointer)
{
    DeallocateIfOwned(pointer);
}

template<class StackAllocatorType>
bool TLSAllocator<StackAllocatorType>::DeallocateIfOwned(void* pointer)
{
    StackAllocatorType* stack = ThreadValue<StackAllocatorType>();
    if (stack == nullptr)
        return false;
    // The return value says whether the thread has a stack, not whether the pointer was found in
    // it.
    stack->DeallocateIfOwned(pointer);
    return true;
}

template<class StackAllocatorType>
bool TLSAllocator<StackAllocatorType>::Owns(const void* pointer) const
{
    StackAllocatorType* stack = ThreadValue<StackAllocatorType>();
    // Asks the calling thread's stack alone; the other listed stacks are not searched.
    return stack != nullptr && stack->Owns(pointer);
}

template<class StackAllocatorType>
size_t TLSAllocator<StackAllocatorType>::GetAllocationSize(const void* pointer) const
{
    // The thread's own stack also knows the sizes of what it overflowed.
    if (StackAllocatorType* stack = ThreadValue<StackAllocatorType>())
        return stack->GetAllocationSize(pointer);
    // Without a stack here, the size comes from the 32-bit word 8 bytes before the pointer, which
    // must be readable. The lowest bit is not part of the size: a word of 129 gives 64.
    const uint32_t sizeWord = *(const uint32_t*)((const char*)pointer - 8);
    return sizeWord >> 1;
}

template<class StackAllocatorType>
bool TLSAllocator<StackAllocatorType>::ServesCurrentThread() const
{
    return ThreadValue<StackAllocatorType>() != nullptr;
}

template<class StackAllocatorType>
template<class Accessor>
size_t TLSAllocator<StackAllocatorType>::SumOverThreads(Accessor accessor) const
{
    // Held while the accessor runs, so no listed stack is destroyed under it. Owning threads may
    // go on allocating, so the sum is a snapshot.
    Mutex::AutoLock lock(s_TableMutex);
    size_t sum = 0;
    for (int i = 0; i < kMaxThreads; ++i)
        if (StackAllocatorType* stack = m_ThreadAllocators[i])
            sum += accessor(stack);
    return sum;
}

template<class StackAllocatorType>
size_t TLSAllocator<StackAllocatorType>::GetUsedBytes() const
{
    return SumOverThreads([](StackAllocatorType* stack) { return stack->GetUsedBytes(); });
}

template<class StackAllocatorType>
size_t TLSAllocator<StackAllocatorType>::GetReservedBytes() const
{
    return SumOverThreads([](StackAllocatorType* stack) { return stack->GetReservedBytes(); });
}

template<class StackAllocatorType>
size_t TLSAllocator<StackAllocatorType>::GetBookkeepingBytes() const
{
    return SumOverThreads([](StackAllocatorType* stack) { return stack->GetBookkeepingBytes(); });
}

template<class StackAllocatorType>
void TLSAllocator<StackAllocatorType>::AttachThread(BaseAllocator* allocator)
{
    // The cast is unchecked: the caller must pass a StackAllocatorType or null.
    StackAllocatorType* stack = static_cast<StackAllocatorType*>(allocator);
    ThreadValue<StackAllocatorType>() = stack;
    if (stack == nullptr)
        return;
    Mutex::AutoLock lock(s_TableMutex);
    // Takes the first free entry without checking whether the stack is already listed, so each
    // stack is to be attached once.
    for (int i = 0; i < kMaxThreads; ++i)
    {
        if (m_ThreadAllocators[i] == nullptr)
        {
            m_ThreadAllocators[i] = stack;
            return;
        }
    }
    // Table full: the thread keeps its scratch, the statistics miss it.
}

template<class StackAllocatorType>
void TLSAllocator<StackAllocatorType>::DetachThread()
{
    StackAllocatorType* stack = ThreadValue<StackAllocatorType>();
    if (stack == nullptr)
        return;
    // Unbound first, so that a request made on this thread during the teardown gets null instead
    // of the dying stack.
    ThreadValue<StackAllocatorType>() = nullptr;
    {
        Mutex::AutoLock lock(s_TableMutex);
        for (int i = 0; i < kMaxThreads; ++i)
        {
            if (m_ThreadAllocators[i] == stack)
            {
                m_ThreadAllocators[i] = nullptr;
                break;
            }
        }
    }
    // Runs after the entry is cleared, when no sum can reach the stack any more, and so needs no
    // lock.
    stack->~StackAllocatorType();
    FreeWithLabel(stack, kMemManager);
}

template<class StackAllocatorType>
void TLSAllocator<StackAllocatorType>::OnFrameEnd(bool cleanup)
{
    if (StackAllocatorType* stack = ThreadValue<StackAllocatorType>())
        stack->OnFrameEnd(cleanup);
}

// Pairs with the extern template declaration in the header: the members are compiled here once,
// and other users link to them.
template class TLSAllocator<StackAllocator>;
