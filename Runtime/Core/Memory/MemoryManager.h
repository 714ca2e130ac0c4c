#pragma once
// [SECTION] The engine-wide allocation interface.
// Every engine allocation goes through these free functions with a memory label;
// engine code never calls malloc directly. Allocation never throws: a failure writes
// the out-of-memory report and answers null, or answers null quietly with
// kAllocateOptionMayFail.

#include <stddef.h>
#include <stdint.h>
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Memory/StackAllocator.h"

class MemoryManager;  // one per process, see MemoryManagerImpl.h

enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionMayFail = 1 << 0,  // null without the report; overflow becomes a warning
};

// The routes through the memory manager (MemoryManager.cpp).
void* AllocateWithLabelRouted(size_t size, size_t alignment, MemLabelIdentifier label, uint32_t options, const char* file, int line);
void FreeWithLabelRouted(void* pointer, MemLabelIdentifier label);

// Scratch memory named by a constant label 1 takes the calling thread's stack inline:
// allocation on top, release of the top. Everything else goes through the manager (for
// any other label these fold to the call, so inlining them always costs nothing).
__attribute__((always_inline)) inline void* AllocateWithLabel(size_t size, size_t alignment, MemLabelIdentifier label,
                               uint32_t options = kAllocateOptionNone, const char* file = "", int line = 0)
{
    if (__builtin_constant_p(label) && label == kMemTempAlloc)
        if (StackAllocator* stack = t_CurrentThreadStack)
            if (void* pointer = stack->TryAllocate(size, alignment))
                return pointer;
    return AllocateWithLabelRouted(size, alignment, label, options, file, line);
}
void* ReallocateWithLabel(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label,
                          uint32_t options = kAllocateOptionNone, const char* file = "", int line = 0);
__attribute__((always_inline)) inline void FreeWithLabel(void* pointer, MemLabelIdentifier label)
{
    if (__builtin_constant_p(label) && label == kMemTempAlloc)
        if (StackAllocator* stack = t_CurrentThreadStack)
            if (stack->TryReleaseTop(pointer))
                return;
    FreeWithLabelRouted(pointer, label);
}

// For placement construction of engine objects (options 0) and its pair.
void* NewWithLabel(size_t size, MemLabelIdentifier label, size_t alignment, const char* file, int line);
void DeleteWithLabel(void* pointer, MemLabelIdentifier label);

// For storage that cannot fail softly (strings, arrays): aborts after the report
// instead of answering null.
void* AllocateOrAbort(size_t size, size_t alignment, MemLabelIdentifier label, const char* file, int line);
void* ReallocateOrAbort(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label, const char* file, int line);

MemoryManager& GetMemoryManager();

#define MORVA_MALLOC(label, size) AllocateWithLabel((size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define MORVA_MALLOC_ALIGNED(label, size, align) AllocateWithLabel((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define MORVA_REALLOC(label, ptr, size) ReallocateWithLabel((ptr), (size), 16, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define MORVA_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Placement-new helpers for engine objects in a label:
//   Foo* f = MORVA_NEW(Foo, kMemDefault)(args...);  MORVA_DELETE(f, kMemDefault);
void* operator new(size_t size, MemLabelIdentifier label, size_t alignment, const char* file, int line);
void operator delete(void* p, MemLabelIdentifier label, size_t alignment, const char* file, int line);
#define MORVA_NEW(type, label) new ((label), alignof(type) < 16 ? 16 : alignof(type), __FILE__, __LINE__) type
#define MORVA_NEW_ALIGNED(type, label, align) new ((label), (align), __FILE__, __LINE__) type

template<class T>
inline void MorvaDeleteObject(T* object, MemLabelIdentifier label)
{
    if (object == nullptr)
        return;
    object->~T();
    DeleteWithLabel(object, label);
}
#define MORVA_DELETE(ptr, label) MorvaDeleteObject((ptr), (label))
