#pragma once
// [SECTION] The global operator new/delete label (8): a thin layer over the system
// allocator. It keeps no statistics and takes no lock.
//
// Each block carries 16 bytes before the user pointer:
//   -16  offset of the user pointer from the system block start (16, or the alignment)
//   -8   the user address XOR kCheck
// Owns compares that one word, so it never asks the system about a pointer the system
// may not have handed out (TLSF blocks, scratch blocks, other heaps' user pointers). A
// block straight from malloc is therefore not owned; the manager still hands such a
// block to free when nobody owns it.
//
// System: static Malloc, Realloc, Free, AlignedMalloc(alignment, size), UsableSize
// (LowLevelAllocator.h).

#include <stdint.h>
#include <string.h>
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/HeaderWordRead.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"

namespace new_label_allocator
{
    enum : size_t
    {
        kHeaderSize = 16,
        kSystemAlignment = 16,  // what the system's plain allocation guarantees
    };
    // The top 16 bits differ from every other allocator's word before a user pointer
    // (sizes, tags) for any address below 2^48.
    const uint64_t kCheck = 0xA5C35A3C96E11E69ull;

    struct Header
    {
        uint64_t offset;
        uint64_t check;
    };
    inline Header* HeaderOf(const void* pointer) { return (Header*)OpaquePointer((char*)pointer - kHeaderSize); }
}

template<class System>
class IphoneNewLabelAllocator final : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, size_t alignment) override
    {
        using namespace new_label_allocator;
        if (alignment <= kSystemAlignment)
        {
            if (size > SIZE_MAX - kHeaderSize)
                return nullptr;
            return Place(System::Malloc(size + kHeaderSize), kHeaderSize);
        }
        if (size > SIZE_MAX - alignment)
            return nullptr;
        return Place(System::AlignedMalloc(alignment, size + alignment), alignment);
    }

    void* Reallocate(void* pointer, size_t size, size_t alignment) override
    {
        using namespace new_label_allocator;
        if (pointer == nullptr)
            return Allocate(size, alignment);
        if (size == 0)
        {
            Deallocate(pointer);
            return nullptr;
        }
        if (!Owns(pointer))
            return nullptr;
        const uint64_t offset = HeaderOf(pointer)->offset;
        if (alignment <= kSystemAlignment && offset == kHeaderSize)
        {
            if (size > SIZE_MAX - kHeaderSize)
                return nullptr;
            return Place(System::Realloc((char*)pointer - kHeaderSize, size + kHeaderSize), kHeaderSize);
        }
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        const size_t oldSize = GetAllocationSize(pointer);
        memcpy(moved, pointer, oldSize < size ? oldSize : size);
        Deallocate(pointer);
        return moved;
    }

    void Deallocate(void* pointer) override
    {
        if (pointer != nullptr)
            System::Free((char*)pointer - new_label_allocator::HeaderOf(pointer)->offset);
    }

    bool DeallocateIfOwned(void* pointer) override
    {
        if (pointer == nullptr)
            return true;
        if (!IsOwnBlock(pointer))
            return false;
        System::Free((char*)pointer - new_label_allocator::HeaderOf(pointer)->offset);
        return true;
    }

    bool Owns(const void* pointer) const override { return IsOwnBlock(pointer); }

    size_t GetAllocationSize(const void* pointer) const override
    {
        const uint64_t offset = new_label_allocator::HeaderOf(pointer)->offset;
        return System::UsableSize((char*)pointer - offset) - offset;
    }

private:
    static bool IsOwnBlock(const void* pointer)
    {
        const uintptr_t address = (uintptr_t)pointer;
        if (address == 0 || (address & 15) != 0)
            return false;
        uint64_t word;
        return ReadWordBefore(pointer, word) && word == (address ^ new_label_allocator::kCheck);
    }

    static void* Place(void* block, size_t offset)
    {
        if (block == nullptr)
            return nullptr;
        char* user = (char*)block + offset;
        new_label_allocator::Header* header = new_label_allocator::HeaderOf(user);
        header->offset = offset;
        header->check = (uintptr_t)user ^ new_label_allocator::kCheck;
        return user;
    }
};

extern template class IphoneNewLabelAllocator<LowLevelAllocator>;
