#pragma once
// [SECTION] One-block copies of run-time records: the record and everything its relative
// pointers lead to, laid out by the blob writer for the running platform into one fresh
// block (alignment 16) of a kinetra allocator, so the block can be moved as bytes. Used by
// the avatar and controller memories; include it only where a copy is made (it pulls in the
// blob writer).

#include <stddef.h>
#include <string.h>

#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/BlobWrite.h"

namespace kinetra
{
    // size gets the block's size; null (size 0) when the allocation fails.
    template<class T>
    T* CopyToOneBlock(const T& source, memory::Allocator& allocator, size_t& size)
    {
        size = 0;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        BlobWrite writer(bytes, kNoTransferFlags, BlobWrite::kRunningPlatform);
        writer.Transfer(const_cast<T&>(source), "Base");
        void* block = allocator.Allocate(bytes.size(), 16);
        if (block == nullptr)
            return nullptr;
        memcpy(block, bytes.data(), bytes.size());
        size = bytes.size();
        return static_cast<T*>(block);
    }
}
