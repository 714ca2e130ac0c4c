// Test constants built field by field in one blob: objects placed in the blob and arrays of
// offset links to them, the way the stored controller constants hold them.
#pragma once

#include <stdint.h>

#include <new>
#include <vector>

#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Memory/OffsetPtr.h"

namespace animtest
{
    struct ConstantBlobBuilder
    {
        explicit ConstantBlobBuilder(kinetra::memory::ChainedAllocator& allocator) : blob(allocator) {}
        kinetra::memory::ChainedAllocator& blob;

        template<class T>
        T* New()
        {
            return new (blob.Allocate(sizeof(T), alignof(T) < 16 ? 16 : alignof(T))) T();
        }
        template<class T>
        void Links(kinetra::OffsetPtr<kinetra::OffsetPtr<T>>& array, uint32_t& count, const std::vector<T*>& items)
        {
            count = (uint32_t)items.size();
            if (items.empty())
                return;
            using Link = kinetra::OffsetPtr<T>;
            Link* links = static_cast<Link*>(blob.Allocate(items.size() * sizeof(Link), 8));
            for (size_t i = 0; i < items.size(); ++i)
            {
                new (&links[i]) Link();
                links[i].Set(items[i]);
            }
            array.Set(links);
        }
    };
}
