/*
 * Hands out blocks of one region by keeping its free blocks in lists by size class, with two
 * levels of bitmaps telling which lists hold anything, so a fitting block is found with a few bit
 * operations. Allocation takes a block off its list, returns the surplus to the lists and marks
 * the block used; freeing merges it with free physical neighbours before listing it. Between calls
 * no two free blocks are adjacent. A block must leave its list before its size changes, because
 * the list is found from the size.
 */
#include "Runtime/Core/Memory/Tlsf.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace tlsf
{
    namespace
    {
        // From 256 up, each power-of-two range is cut into 32 equal classes, so one level's lists
        // fit a 32-bit bitmap word.
        const int kSecondLevelBits = 5;
        const int kSecondLevelCount = 1 << kSecondLevelBits;  // 32
        const int kFirstLevelCount = 25;                      // sizes below 2^32
        const int kLinearLimitBits = 8;                       // below 256: classes of 8 bytes
        const size_t kGranularity = 8;

        // Block sizes are multiples of 8, so the low bits of a size word can carry these flags.
        const size_t kFreeBit = 1;
        const size_t kPrevFreeBit = 2;
        const size_t kFlagMask = 3;

        // A block is addressed at the word before its size word: that word is the
        // previous block's boundary tag and belongs to it.
        struct Block
        {
            Block* prevPhysical;  // valid only while the previous block is free
            size_t sizeWord;
            Block* nextFree;      // free blocks only: start of the payload
            Block* prevFree;
        };

        const size_t kSizeWordBytes = sizeof(size_t);
        const size_t kPayloadOffset = offsetof(Block, nextFree);
        const size_t kSplitMinimum = kSizeWordBytes + kMinimumBlockSize;  // 32: smallest carved-off block
    }

    struct Control
    {
        // Takes the place of null at both ends of a list, so linking and unlinking write through
        // neighbour pointers without testing them. Those writes scribble over its links; only its
        // address has meaning.
        Block emptyList;  // every empty free list points here
        // Bit fl is set exactly when secondLevelBitmap[fl] is not zero, and bit sl of that word
        // exactly when heads[fl][sl] is not emptyList.
        uint32_t firstLevelBitmap;
        uint32_t secondLevelBitmap[kFirstLevelCount];
        Block* heads[kFirstLevelCount][kSecondLevelCount];
    };
    static_assert(sizeof(Control) == kControlSize, "minimum pool size depends on the control size");
    static_assert(sizeof(Block) == kPayloadOffset + 2 * sizeof(void*), "free-list links follow the size word");

    namespace
    {
        // Both builtins are undefined for 0, so callers must pass a value with at least one bit
        // set.
        int HighestBit(size_t value) { return 63 - __builtin_clzll(value); }
        int LowestBit(uint32_t value) { return __builtin_ctz(value); }

        size_t SizeOf(const Block* b) { return b->sizeWord & ~kFlagMask; }
        bool IsFree(const Block* b) { return (b->sizeWord & kFreeBit) != 0; }
        bool IsPrevFree(const Block* b) { return (b->sizeWord & kPrevFreeBit) != 0; }
        void SetSize(Block* b, size_t size) { b->sizeWord = size | (b->sizeWord & kFlagMask); }
        void SetFreeBit(Block* b, bool on) { b->sizeWord = on ? (b->sizeWord | kFreeBit) : (b->sizeWord & ~kFreeBit); }
        void SetPrevFreeBit(Block* b, bool on) { b->sizeWord = on ? (b->sizeWord | kPrevFreeBit) : (b->sizeWord & ~kPrevFreeBit); }

        char* PayloadOf(Block* b) { return reinterpret_cast<char*>(b) + kPayloadOffset; }
        Block* BlockOf(const void* payload) { return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(payload)) - kPayloadOffset); }
        // The next block's address word is this block's last payload word.
        Block* NextOf(Block* b) { return reinterpret_cast<Block*>(PayloadOf(b) + SizeOf(b) - kSizeWordBytes); }

        void WriteBoundaryTag(Block* b) { NextOf(b)->prevPhysical = b; }

        size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

        // Request size as a block size; 0 when it cannot be served.
        size_t AdjustRequest(size_t size)
        {
            if (size > kMaximumBlockSize)
                return 0;
            size_t adjusted = AlignUp(size, kGranularity);
            // Once freed, a block must hold two list links and the boundary tag, 24 bytes in all,
            // so a request of 0 or 1 byte also gets 24.
            return adjusted < kMinimumBlockSize ? kMinimumBlockSize : adjusted;
        }

        // Gives the list that a block of this size belongs in, rounding down to its class.
        // Example: the highest bit of 1000 is 9, so the second level is (1000 >> 4) ^ 32 = 62 ^ 32
        // = 30 and the first level is 9 - 7 = 2.
        void ClassOf(size_t size, int* firstLevel, int* secondLevel)
        {
            if (size < (size_t(1) << kLinearLimitBits))
            {
                *firstLevel = 0;
                *secondLevel = (int)(size / kGranularity);
                return;
            }
            int top = HighestBit(size);
            *secondLevel = (int)(size >> (top - kSecondLevelBits)) ^ kSecondLevelCount;
            *firstLevel = top - (kLinearLimitBits - 1);
        }

        // Rounds up to the next class boundary, so every block of the class found fits.
        bool SearchClassOf(size_t size, int* firstLevel, int* secondLevel)
        {
            // Below 32 the shift count would be negative, and there each multiple of 8 has a class
            // of its own. Example: 1000 + 15 = 1015 lands in class 31 of level 2, which starts at
            // 1008; class 30 could hold a block of only 992.
            if (size >= kSplitMinimum)
                size += (size_t(1) << (HighestBit(size) - kSecondLevelBits)) - 1;
            ClassOf(size, firstLevel, secondLevel);
            // Rounding can carry a size just under 2^32 past the last level, where the arrays must
            // not be indexed.
            return *firstLevel < kFirstLevelCount;
        }

        void InsertFree(Control* c, Block* b)
        {
            int fl, sl;
            ClassOf(SizeOf(b), &fl, &sl);
            Block* head = c->heads[fl][sl];
            b->nextFree = head;
            b->prevFree = &c->emptyList;
            head->prevFree = b;
            c->heads[fl][sl] = b;
            c->firstLevelBitmap |= 1u << fl;
            c->secondLevelBitmap[fl] |= 1u << sl;
        }

        // fl and sl must be the class b was listed under, so this has to run before the size of b
        // changes.
        void RemoveFree(Control* c, Block* b, int fl, int sl)
        {
            Block* prev = b->prevFree;
            Block* next = b->nextFree;
            next->prevFree = prev;
            prev->nextFree = next;
            if (c->heads[fl][sl] == b)
            {
                c->heads[fl][sl] = next;
                if (next == &c->emptyList)
                {
                    c->secondLevelBitmap[fl] &= ~(1u << sl);
                    if (c->secondLevelBitmap[fl] == 0)
                        c->firstLevelBitmap &= ~(1u << fl);
                }
            }
        }

        void RemoveFree(Control* c, Block* b)
        {
            int fl, sl;
            ClassOf(SizeOf(b), &fl, &sl);
            RemoveFree(c, b, fl, sl);
        }

        // Takes a free block of at least size bytes off its list.
        Block* TakeFree(Control* c, size_t size)
        {
            int fl, sl;
            if (!SearchClassOf(size, &fl, &sl))
                return nullptr;
            uint32_t secondMap = c->secondLevelBitmap[fl] & (~0u << sl);
            if (secondMap == 0)
            {
                // Any block of a higher level is large enough, so the lowest set bit gives the
                // tightest class. fl is at most 24 here, which keeps the shift below 32.
                uint32_t firstMap = c->firstLevelBitmap & (~0u << (fl + 1));
                if (firstMap == 0)
                    return nullptr;
                fl = LowestBit(firstMap);
                // Cannot be zero, because a first-level bit stays set only while its level has a
                // listed block.
                secondMap = c->secondLevelBitmap[fl];
            }
            sl = LowestBit(secondMap);
            Block* b = c->heads[fl][sl];
            RemoveFree(c, b, fl, sl);
            return b;
        }

        // Cuts b to size bytes; the rest becomes a free block (not yet listed) whose
        // successor learns that its previous block is free.
        Block* SplitOff(Block* b, size_t size)
        {
            // rest begins on the last payload word of b, which doubles as its address word, so the
            // cut costs only a size word: 128 cut to 64 leaves 128 - 64 - 8 = 56.
            Block* rest = reinterpret_cast<Block*>(PayloadOf(b) + size - kSizeWordBytes);
            size_t restSize = SizeOf(b) - size - kSizeWordBytes;
            // This leaves the previous-free flag clear; each caller then sets it to match the
            // state of b.
            rest->sizeWord = restSize | kFreeBit;
            SetSize(b, size);
            WriteBoundaryTag(rest);
            SetPrevFreeBit(NextOf(rest), true);
            return rest;
        }

        // prev swallows its physical successor b.
        Block* Absorb(Block* prev, Block* b)
        {
            // The size word of b turns into payload: 64 and 56 become 64 + 56 + 8 = 128. SetSize
            // keeps the flags of prev, so a used block can absorb too.
            SetSize(prev, SizeOf(prev) + SizeOf(b) + kSizeWordBytes);
            WriteBoundaryTag(prev);
            return prev;
        }

        Block* MergeWithPrevious(Control* c, Block* b)
        {
            // Without this flag the address word is user data of the block before and must not be
            // followed.
            if (!IsPrevFree(b))
                return b;
            Block* prev = b->prevPhysical;
            RemoveFree(c, prev);
            return Absorb(prev, b);
        }

        Block* MergeWithNext(Control* c, Block* b)
        {
            // The sentinel is marked used, so merging stops at the end of the pool.
            Block* next = NextOf(b);
            if (!IsFree(next))
                return b;
            RemoveFree(c, next);
            return Absorb(b, next);
        }

        // b: free and unlisted. Returns the rest to the free lists when worth it.
        void TrimFree(Control* c, Block* b, size_t size)
        {
            if (SizeOf(b) < size + kSplitMinimum)
                return;
            // The rest needs no merge: b was free, so the block after it is used.
            Block* rest = SplitOff(b, size);
            SetPrevFreeBit(rest, true);
            InsertFree(c, rest);
        }

        // b: used. A large enough tail becomes free and merges with a free successor.
        void TrimUsed(Control* c, Block* b, size_t size)
        {
            if (SizeOf(b) < size + kSplitMinimum)
                return;
            Block* rest = SplitOff(b, size);
            SetPrevFreeBit(rest, false);
            // b was used, so the block after it may be free, and two free neighbours must not
            // remain. InsertFree comes afterwards because the merged size picks the list.
            rest = MergeWithNext(c, rest);
            InsertFree(c, rest);
        }

        // b: free and unlisted; gives back a leading free block of gap bytes and
        // answers the block that starts gap bytes further on.
        Block* TrimLeading(Control* c, Block* b, size_t gap)
        {
            // The payload of rest starts gap bytes further on and its size word takes 8 of them,
            // so b keeps gap - 8. A gap of 40 leaves a 32-byte block; gap must be at least 32 to
            // leave the minimum of 24.
            Block* rest = SplitOff(b, gap - kSizeWordBytes);
            SetPrevFreeBit(rest, true);
            WriteBoundaryTag(b);
            InsertFree(c, b);
            return rest;
        }

        void* MarkUsed(Control* c, Block* b, size_t size)
        {
            // Comes before the flags change, so that NextOf(b) below is the carved-off rest when
            // there is one.
            TrimFree(c, b, size);
            SetFreeBit(b, false);
            SetPrevFreeBit(NextOf(b), false);
            return PayloadOf(b);
        }

        Block* FirstBlock(Control* c) { return reinterpret_cast<Block*>(reinterpret_cast<char*>(c) + kControlSize - kSizeWordBytes); }
    }

    Handle Create(void* region, size_t bytes)
    {
        bytes &= ~(kGranularity - 1);
        if (region == nullptr || (reinterpret_cast<uintptr_t>(region) & (kGranularity - 1)) != 0
            || bytes < kMinimumPoolSize || bytes > kMaximumPoolSize)
        {
            printf("tlsf_create: Pool size must be at least %d bytes.\n", (int)kMinimumPoolSize);
            return nullptr;
        }

        Control* c = static_cast<Control*>(region);
        c->emptyList.prevPhysical = nullptr;
        c->emptyList.sizeWord = 0;
        c->emptyList.nextFree = &c->emptyList;
        c->emptyList.prevFree = &c->emptyList;
        c->firstLevelBitmap = 0;
        for (int fl = 0; fl < kFirstLevelCount; ++fl)
        {
            c->secondLevelBitmap[fl] = 0;
            for (int sl = 0; sl < kSecondLevelCount; ++sl)
                c->heads[fl][sl] = &c->emptyList;
        }

        // The first block's address word overlaps the control's last word: nothing
        // precedes it, so it is never written.
        Block* first = FirstBlock(c);
        // Writing the whole word also clears the previous-free flag, so a merge never reaches back
        // into the control structure. A pool of 6576 bytes gives a first block of 6576 - 6536 - 16
        // = 24.
        first->sizeWord = (bytes - kControlSize - kPoolOverhead) | kFreeBit;
        InsertFree(c, first);

        Block* sentinel = NextOf(first);
        sentinel->prevPhysical = first;
        // Size 0 and marked used; the flag is set because the single block before it starts out
        // free.
        sentinel->sizeWord = kPrevFreeBit;
        return c;
    }

    void* Allocate(Handle c, size_t size, size_t alignment)
    {
        size_t adjusted = AdjustRequest(size);
        if (adjusted == 0)
            return nullptr;
        // Payloads are multiples of 8 by construction, so an alignment up to 8, including 0, needs
        // no leading gap.
        if (alignment <= kGranularity)
        {
            Block* b = TakeFree(c, adjusted);
            return b != nullptr ? MarkUsed(c, b, adjusted) : nullptr;
        }

        // Room for the worst leading gap, which must itself make a whole free block.
        if (alignment > kMaximumBlockSize || (alignment & (alignment - 1)) != 0)
            return nullptr;
        size_t withGap = AdjustRequest(adjusted + alignment + kSplitMinimum);
        if (withGap == 0)
            return nullptr;
        Block* b = TakeFree(c, withGap);
        if (b == nullptr)
            return nullptr;

        uintptr_t payload = reinterpret_cast<uintptr_t>(PayloadOf(b));
        uintptr_t aligned = AlignUp(payload, alignment);
        size_t gap = aligned - payload;
        if (gap != 0 && gap < kSplitMinimum)
        {
            // A gap under 32 cannot become a free block, so the address moves on by at least
            // another alignment step. Example with alignment 16: a gap of 8 misses 24, and
            // rounding up again makes it 40, within the 16 + 32 = 48 set aside.
            size_t missing = kSplitMinimum - gap;
            aligned = AlignUp(aligned + (missing > alignment ? missing : alignment), alignment);
            gap = aligned - payload;
        }
        if (gap != 0)
            b = TrimLeading(c, b, gap);
        return MarkUsed(c, b, adjusted);
    }

    void Free(Handle c, void* pointer)
    {
        if (pointer == nullptr)
            return;
        Block* b = BlockOf(pointer);
        SetFreeBit(b, true);
        // Tag and flag are written before the merges. Absorb later renews only the tag, since the
        // block behind a free neighbour has the flag already.
        WriteBoundaryTag(b);
        SetPrevFreeBit(NextOf(b), true);
        b = MergeWithPrevious(c, b);
        b = MergeWithNext(c, b);
        InsertFree(c, b);
    }

    void* Reallocate(Handle c, void* pointer, size_t size, size_t alignment)
    {
        if (pointer == nullptr)
            return Allocate(c, size, alignment);
        if (size == 0)
        {
            Free(c, pointer);
            return nullptr;
        }
        size_t adjusted = AdjustRequest(size);
        if (adjusted == 0)
            return nullptr;

        Block* b = BlockOf(pointer);
        Block* next = NextOf(b);
        size_t current = SizeOf(b);
        // The old address can be kept only if it also meets the alignment asked for now.
        bool aligned = alignment <= kGranularity || (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;
        bool fitsWithNext = IsFree(next) && adjusted <= current + kSizeWordBytes + SizeOf(next);
        if (!aligned || (adjusted > current && !fitsWithNext))
        {
            void* moved = Allocate(c, size, alignment);
            if (moved != nullptr)
            {
                // Freeing waits until the copy is done, because it writes list links and a tag
                // into the old payload.
                memcpy(moved, pointer, current < size ? current : size);
                Free(c, pointer);
            }
            return moved;
        }

        if (adjusted > current)
        {
            // b stays marked used, so the block behind it must stop reporting a free predecessor.
            // Example: 64 grown to 200 into a free 256 first becomes 64 + 8 + 256 = 328, and
            // TrimUsed then frees 328 - 200 - 8 = 120.
            MergeWithNext(c, b);
            SetPrevFreeBit(NextOf(b), false);
        }
        TrimUsed(c, b, adjusted);
        return pointer;
    }

    size_t BlockSize(const void* pointer)
    {
        return pointer != nullptr ? SizeOf(BlockOf(pointer)) : 0;
    }

    namespace
    {
        struct WalkCounts
        {
            size_t freeBlocks;
        };

        // Checks the physical chain; counts free blocks on the way.
        bool WalkChain(Control* c, size_t regionBytes, BlockVisitor visitor, void* userData, WalkCounts* counts)
        {
            regionBytes &= ~(kGranularity - 1);
            char* end = reinterpret_cast<char*>(c) + regionBytes;
            Block* sentinel = reinterpret_cast<Block*>(end - kPoolOverhead);
            Block* b = FirstBlock(c);
            bool previousFree = false;
            counts->freeBlocks = 0;
            while (b != sentinel)
            {
                // The block and its successor's address word must end at or before the sentinel.
                size_t size = SizeOf(b);
                ptrdiff_t room = reinterpret_cast<char*>(sentinel) - reinterpret_cast<char*>(b) - (ptrdiff_t)kSizeWordBytes;
                // Refusing sizes below the minimum also makes each step move forward, so a damaged
                // size word cannot loop the walk.
                if (size < kMinimumBlockSize || (ptrdiff_t)size > room)
                    return false;
                if (IsPrevFree(b) != previousFree)
                    return false;
                if (IsFree(b))
                {
                    if (previousFree)
                        return false;  // two free neighbours should have merged
                    if (NextOf(b)->prevPhysical != b)
                        return false;
                    ++counts->freeBlocks;
                }
                // Called while the chain is still being checked, so some blocks may have been
                // visited before a false answer. b is read again afterwards, so the visitor must
                // leave the heap unchanged.
                if (visitor != nullptr)
                    visitor(PayloadOf(b), size, !IsFree(b), userData);
                previousFree = IsFree(b);
                b = NextOf(b);
            }
            return SizeOf(sentinel) == 0 && !IsFree(sentinel) && IsPrevFree(sentinel) == previousFree;
        }

        // A listed block lies inside the pool and ends before the sentinel.
        bool InRegion(Control* c, size_t regionBytes, Block* b)
        {
            char* start = reinterpret_cast<char*>(FirstBlock(c));
            char* sentinel = reinterpret_cast<char*>(c) + (regionBytes & ~(kGranularity - 1)) - kPoolOverhead;
            char* p = reinterpret_cast<char*>(b);
            // The position is tested first, so that the size word is read only from inside the
            // pool.
            if (p < start || p >= sentinel || ((p - start) & (kGranularity - 1)) != 0)
                return false;
            return (ptrdiff_t)SizeOf(b) <= sentinel - p - (ptrdiff_t)kSizeWordBytes;
        }
    }

    bool Check(Handle c, size_t regionBytes)
    {
        WalkCounts counts;
        if (!WalkChain(c, regionBytes, nullptr, nullptr, &counts))
            return false;

        size_t listed = 0;
        for (int fl = 0; fl < kFirstLevelCount; ++fl)
        {
            bool firstBit = (c->firstLevelBitmap >> fl) & 1u;
            if (firstBit != (c->secondLevelBitmap[fl] != 0))
                return false;
            for (int sl = 0; sl < kSecondLevelCount; ++sl)
            {
                bool secondBit = (c->secondLevelBitmap[fl] >> sl) & 1u;
                Block* b = c->heads[fl][sl];
                if (secondBit != (b != &c->emptyList))
                    return false;
                Block* prev = &c->emptyList;
                for (; b != &c->emptyList; prev = b, b = b->nextFree)
                {
                    // More entries than free blocks in the pool means a cycle or a stray.
                    if (++listed > counts.freeBlocks || !InRegion(c, regionBytes, b))
                        return false;
                    if (!IsFree(b) || IsPrevFree(b) || IsFree(NextOf(b)) || b->prevFree != prev)
                        return false;
                    int blockFl, blockSl;
                    ClassOf(SizeOf(b), &blockFl, &blockSl);
                    if (blockFl != fl || blockSl != sl)
                        return false;
                }
            }
        }
        // Each listed entry was found free and in its right class, so equal counts mean that no
        // free block is missing from the lists.
        return listed == counts.freeBlocks;
    }

    bool WalkPool(Handle c, size_t regionBytes, BlockVisitor visitor, void* userData)
    {
        WalkCounts counts;
        return WalkChain(c, regionBytes, visitor, userData, &counts);
    }
}
