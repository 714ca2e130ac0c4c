#pragma once
// [SECTION] The global operator new/delete label (8): a thin layer over the system
// allocator. It keeps no statistics and takes no lock.
//
// Each block carries 16 bytes before the user pointer:
//   -16  offset of the user pointer from the system block start (16 or the alignment, or twice that);
//        bits 32..39: 1 + the size class of a block made for a class (see below), or 0
//   -8   the user address XOR kCheck (XOR kParked as well while the block is parked)
// Owns compares that one word, so it never asks the system about a pointer the system
// may not have handed out (TLSF blocks, scratch blocks, other heaps' user pointers). A
// block straight from malloc is therefore not owned; the manager still hands such a
// block to free when nobody owns it.
// A user pointer aligned below a page does not start a page: where the system's block
// would put it there, the pointer moves on by its alignment (offset 2 * alignment). Reading
// the word before a pointer that starts a page means asking the system first whether that
// page is mapped (HeaderWordRead.h), a call per delete; with this, only blocks aligned to a
// page or more, foreign blocks and the rare block the system had no room to move pay it.
//
// With thread caches (the memory manager's instance, ThreadBlockCache.h), a request of
// up to 4 KiB at alignment 16 gets a block made for its size class, and deleting it parks
// it in the deleting thread's cache instead of giving it back: the next request of its
// class on that thread takes it without the system. A list that overflows gives half back
// to the system; a thread's parked blocks go back when it ends. A parked block is not
// owned, and deleting it again is ignored.
//
// System: static Malloc, Realloc, Free, AlignedMalloc(alignment, size), UsableSize
// (LowLevelAllocator.h).

#include <stdint.h>
#include <string.h>
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/HeaderWordRead.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/ThreadBlockCache.h"

namespace new_label_allocator
{
    enum : size_t
    {
        kHeaderSize = 16,
        kSystemAlignment = 16,  // what the system's plain allocation guarantees
        kPageSize = 4096,       // the smallest page size
    };
    // The top 16 bits differ from every other allocator's word before a user pointer
    // (sizes, tags) for any address below 2^48.
    const uint64_t kCheck = 0xA5C35A3C96E11E69ull;
    const uint64_t kParked = 0x5A00000000000000ull;  // keeps the top bits apart from kCheck's
    const int kClassShift = 32;
    const uint64_t kOffsetMask = 0xFFFFFFFFull;

    struct Header
    {
        uint64_t offset;
        uint64_t check;
    };
    inline Header* HeaderOf(const void* pointer) { return (Header*)OpaquePointer((char*)pointer - kHeaderSize); }
    // The system's block under a user pointer the allocator owns (parked or not).
    inline void* SystemBlockOf(const void* pointer) { return (char*)pointer - (HeaderOf(pointer)->offset & kOffsetMask); }
}

template<class System>
class IphoneNewLabelAllocator final : public BaseAllocator, private ThreadBlockCacheOwner
{
public:
    explicit IphoneNewLabelAllocator(const char* name, bool threadCaches = false) : BaseAllocator(name)
    {
        if (threadCaches)
            EnableThreadCaches();
    }
    ~IphoneNewLabelAllocator() override
    {
        if (GetCacheSlot() >= 0)
            DetachAllThreads();
    }

    void* Allocate(size_t size, size_t alignment) override
    {
        using namespace new_label_allocator;
        if (alignment <= kSystemAlignment && size <= block_cache::kMaxCachedSize && GetCacheSlot() >= 0)
        {
            ThreadBlockCache& cache = CurrentThreadBlockCache(GetCacheSlot());
            const uint32_t sizeClass = block_cache::ClassOf(size);
            if (__builtin_expect(LoadCacheOwner(cache) == static_cast<ThreadBlockCacheOwner*>(this), 1))
            {
                ThreadBlockCache::List& list = cache.lists[sizeClass];
                if (void* pointer = list.head)
                {
                    list.head = block_cache::NextOf(pointer);
                    __atomic_store_n(&list.count, list.count - 1, __ATOMIC_RELAXED);
                    HeaderOf(pointer)->check = (uintptr_t)pointer ^ kCheck;
                    return pointer;
                }
            }
            else if (!AttachCurrentThread())
            {
                return PlaceNew(size, kSystemAlignment);
            }
            return MarkClassBlock(PlaceNew(block_cache::ClassSize(sizeClass), kSystemAlignment), sizeClass);
        }
        if (alignment <= kSystemAlignment)
        {
            if (size > SIZE_MAX - 2 * kHeaderSize)
                return nullptr;
            return PlaceNew(size, kSystemAlignment);
        }
        if (size > SIZE_MAX - 2 * alignment)
            return nullptr;
        return PlaceNew(size, alignment);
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
        const uint64_t offset = HeaderOf(pointer)->offset & kOffsetMask;
        if (alignment <= kSystemAlignment && offset == kHeaderSize)
        {
            if (size > SIZE_MAX - 2 * kHeaderSize)
                return nullptr;
            // The resized block is no longer a class block (Place clears the class).
            char* block = (char*)System::Realloc((char*)pointer - kHeaderSize, size + kHeaderSize);
            if (block == nullptr || !StartsPage(block + kHeaderSize))
                return Place(block, kHeaderSize);
            // Moved to where its user pointer would start a page: 16 more bytes, the
            // contents moved along (in the block the system hands back).
            char* grown = (char*)System::Realloc(block, size + 2 * kHeaderSize);
            if (grown == nullptr)
                return Place(block, kHeaderSize);  // still sound, its frees only slower
            if (!StartsPage(grown + kHeaderSize))
                return Place(grown, kHeaderSize);
            memmove(grown + 2 * kHeaderSize, grown + kHeaderSize, size);
            return Place(grown, 2 * kHeaderSize);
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
        if (pointer != nullptr && !Park(pointer))
            System::Free(new_label_allocator::SystemBlockOf(pointer));
    }

    bool DeallocateIfOwned(void* pointer) override
    {
        if (pointer == nullptr)
            return true;
        uint64_t word;
        if (!ReadCheckWord(pointer, word))
            return false;
        if (word != ((uintptr_t)pointer ^ new_label_allocator::kCheck))
            return word == ((uintptr_t)pointer ^ new_label_allocator::kCheck ^ new_label_allocator::kParked) && IsParkedHere(pointer);
        if (!Park(pointer))
            System::Free(new_label_allocator::SystemBlockOf(pointer));
        return true;
    }

    bool Owns(const void* pointer) const override { return IsOwnBlock(pointer); }

    size_t GetAllocationSize(const void* pointer) const override
    {
        const uint64_t offset = new_label_allocator::HeaderOf(pointer)->offset & new_label_allocator::kOffsetMask;
        return System::UsableSize((char*)pointer - offset) - offset;
    }

    // The calling thread's parked blocks go back to the system (an engine thread's detach).
    void DetachThread() override { DetachCurrentThread(); }

    // Once the manager's allocators are gone (the main thread's final detach), a block this
    // layer made still goes back to the system when deleted (static objects ending at exit,
    // the shell's last records); false for anything else, which is left alone.
    static bool FreeLeftBlock(void* pointer)
    {
        if (!IsOwnBlock(pointer))
            return false;
        System::Free((char*)pointer - (new_label_allocator::HeaderOf(pointer)->offset & new_label_allocator::kOffsetMask));
        return true;
    }

private:
    // False (word untouched) when the word before the pointer cannot be read.
    static bool ReadCheckWord(const void* pointer, uint64_t& word)
    {
        if (pointer == nullptr || ((uintptr_t)pointer & 15) != 0)
            return false;
        return ReadWordBefore(pointer, word);
    }

    static bool IsOwnBlock(const void* pointer)
    {
        uint64_t word;
        return ReadCheckWord(pointer, word) && word == ((uintptr_t)pointer ^ new_label_allocator::kCheck);
    }

    // A deleted parked block, found by its parked check word: deleting it again is
    // ignored, while the block still belongs to a class (its offset word says so).
    static bool IsParkedHere(const void* pointer)
    {
        return (new_label_allocator::HeaderOf(pointer)->offset >> new_label_allocator::kClassShift) != 0;
    }

    static bool StartsPage(const void* pointer)
    {
        return ((uintptr_t)pointer & (new_label_allocator::kPageSize - 1)) == 0;
    }

    // A new block for size bytes at alignment (16 or more), its user pointer off a page's
    // start unless the alignment is a page or more. Null when the system has nothing.
    static void* PlaceNew(size_t size, size_t alignment)
    {
        const bool aligned = alignment > new_label_allocator::kSystemAlignment;
        char* block = (char*)(aligned ? System::AlignedMalloc(alignment, size + alignment) : System::Malloc(size + alignment));
        if (block == nullptr || alignment >= new_label_allocator::kPageSize || !StartsPage(block + alignment))
            return Place(block, alignment);
        // Room for the next offset; the first block goes back only now, so the system
        // cannot hand it out again. One of the two offsets is off a page's start.
        char* wider = (char*)(aligned ? System::AlignedMalloc(alignment, size + 2 * alignment) : System::Malloc(size + 2 * alignment));
        if (wider == nullptr)
            return Place(block, alignment);  // still sound, its frees only slower
        System::Free(block);
        return Place(wider, StartsPage(wider + alignment) ? 2 * alignment : alignment);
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

    // A new block made for its size class (user pointer from PlaceNew).
    static void* MarkClassBlock(void* user, uint32_t sizeClass)
    {
        if (user != nullptr)
            new_label_allocator::HeaderOf(user)->offset |= (uint64_t)(sizeClass + 1) << new_label_allocator::kClassShift;
        return user;
    }

    // A live class block goes into the calling thread's cache; false: free it.
    bool Park(void* pointer)
    {
        using namespace new_label_allocator;
        const uint64_t tag = HeaderOf(pointer)->offset >> kClassShift;
        if (tag == 0 || GetCacheSlot() < 0)
            return false;
        ThreadBlockCache& cache = CurrentThreadBlockCache(GetCacheSlot());
        if (LoadCacheOwner(cache) != static_cast<ThreadBlockCacheOwner*>(this))
            return false;
        const uint32_t sizeClass = (uint32_t)tag - 1;
        HeaderOf(pointer)->check = (uintptr_t)pointer ^ kCheck ^ kParked;
        ThreadBlockCache::List& list = cache.lists[sizeClass];
        block_cache::SetNext(pointer, list.head);
        list.head = pointer;
        const uint32_t count = list.count + 1;
        __atomic_store_n(&list.count, count, __ATOMIC_RELAXED);
        if (__builtin_expect(count > block_cache::ClassLimit(sizeClass), 0))
            Trim(list, block_cache::ClassLimit(sizeClass) / 2);
        return true;
    }

    // Keeps the first `keep` blocks of a list; the rest go back to the system.
    static void Trim(ThreadBlockCache::List& list, uint32_t keep)
    {
        void* last = nullptr;
        void* block = list.head;
        for (uint32_t i = 0; i < keep && block != nullptr; ++i)
        {
            last = block;
            block = block_cache::NextOf(block);
        }
        if (last != nullptr)
            block_cache::SetNext(last, nullptr);
        else
            list.head = nullptr;
        while (block != nullptr)
        {
            void* next = block_cache::NextOf(block);
            System::Free(new_label_allocator::SystemBlockOf(block));
            block = next;
        }
        __atomic_store_n(&list.count, keep < list.count ? keep : list.count, __ATOMIC_RELAXED);
    }

    // Registry lock held: every parked block of the cache goes back to the system.
    void ReleaseCache(ThreadBlockCache& cache) override
    {
        for (ThreadBlockCache::List& list : cache.lists)
            Trim(list, 0);
    }
};

extern template class IphoneNewLabelAllocator<LowLevelAllocator>;
