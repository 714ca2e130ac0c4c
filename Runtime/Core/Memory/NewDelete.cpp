// The program's global operator new and delete, every form, in the new/delete label.
// The throwing forms never throw: a failure writes the out-of-memory report and stops
// the process. The nothrow forms answer null after the report.
#include <new>

#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"

namespace
{
    const char kNewFile[] = "Overloaded New";
    const char kNewArrayFile[] = "Overloaded New[]";

    size_t NewAlignment(std::align_val_t alignment)
    {
        size_t asked = static_cast<size_t>(alignment);
        return asked < 16 ? 16 : asked;
    }

    // What the manager's routing would do for label 8 when nothing can go wrong: the
    // label's allocator, called directly. Anything else (before initialisation, debug
    // allocator mode, sizes near the overflow check, a failure) takes the full route.
    inline void* FastNew(size_t size, size_t alignment)
    {
        NewDeleteAllocator* allocator = MemoryManager::CurrentNewDeleteAllocator();
        if (allocator == nullptr || alignment != 16 || size > ((size_t)1 << 40))
            return nullptr;
        return allocator->Allocate(size == 0 ? 1 : size, 16);
    }

    void* ThrowingNew(size_t size, size_t alignment, const char* file)
    {
        if (size == 0)
            size = 4;
        if (void* pointer = FastNew(size, alignment))
            return pointer;
        return AllocateOrAbort(size, alignment, kMemNewDelete, file, 0);
    }

    void* NothrowNew(size_t size, size_t alignment, const char* file)
    {
        if (void* pointer = FastNew(size, alignment))
            return pointer;
        return AllocateWithLabel(size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
    }

    void Delete(void* pointer)
    {
        NewDeleteAllocator* allocator = MemoryManager::CurrentNewDeleteAllocator();
        if (allocator != nullptr ? allocator->DeallocateIfOwned(pointer) : NewDeleteAllocator::FreeLeftBlock(pointer))
            return;
        FreeWithLabel(pointer, kMemNewDelete);
    }
}

void* operator new(size_t size) { return ThrowingNew(size, 16, kNewFile); }
void* operator new[](size_t size) { return ThrowingNew(size, 16, kNewArrayFile); }
void* operator new(size_t size, std::align_val_t alignment) { return ThrowingNew(size, NewAlignment(alignment), kNewFile); }
void* operator new[](size_t size, std::align_val_t alignment) { return ThrowingNew(size, NewAlignment(alignment), kNewArrayFile); }

void* operator new(size_t size, const std::nothrow_t&) noexcept { return NothrowNew(size, 16, kNewFile); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NothrowNew(size, 16, kNewArrayFile); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return NothrowNew(size, NewAlignment(alignment), kNewFile); }
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return NothrowNew(size, NewAlignment(alignment), kNewArrayFile); }

void operator delete(void* pointer) noexcept { Delete(pointer); }
void operator delete[](void* pointer) noexcept { Delete(pointer); }
void operator delete(void* pointer, size_t) noexcept { Delete(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Delete(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Delete(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Delete(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { Delete(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { Delete(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { Delete(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { Delete(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Delete(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Delete(pointer); }

// The placement new of MORVA_NEW is in MemoryManager.cpp, beside the path it takes; its
// delete (for a constructor that throws) here.
void operator delete(void* pointer, MemLabelIdentifier label, size_t, const char*, int)
{
    FreeWithLabel(pointer, label);
}
