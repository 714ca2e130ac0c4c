#pragma once
// Several arrays carved out of one heap block, freed as a whole with FreeWithLabel.
//   CombinedAllocation c;
//   c.Add(&m_Header, 1);                                   // entry 0: a pointer variable
//   c.Add(offsetof(Header, nodes), 0, sizeof(Node), n, 16); // entry 1: pointer stored inside entry 0
//   void* block = c.Commit(kMemDefault);
// Entries must come after their parents. A description that cannot be honoured (too
// many entries, a parent that does not precede, a size that overflows) is logged and
// Commit then answers null.

#include <stddef.h>
#include <stdint.h>
#include "Runtime/Core/Memory/MemoryLabels.h"

class CombinedAllocation
{
public:
    enum { kMaxEntries = 32 };

    CombinedAllocation();

    // target: the address of a pointer variable (parent -1), or the byte offset inside
    // the parent entry's memory where the pointer goes. Answers the entry index, -1 on error.
    int Add(size_t target, int parentIndex, size_t elementSize, size_t count, size_t alignment);
    template<class T>
    int Add(T** pointer, size_t count, size_t alignment = alignof(T))
    {
        return Add(reinterpret_cast<size_t>(pointer), -1, sizeof(T), count, alignment);
    }
    // Pads the total to a multiple of 64 and aligns the block to at least 64.
    void AlignToCacheLine();
    // Allocates the block in label (options 0) and writes every entry's address.
    void* Commit(MemLabelIdentifier label);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetEntryCount() const { return m_EntryCount; }
    size_t GetAlignment() const { return m_Alignment; }
    size_t GetEntryOffset(size_t index) const { return index < m_EntryCount ? m_Entries[index].offset : 0; }

private:
    struct Entry
    {
        int32_t parentIndex;
        size_t offset;
        size_t size;
        size_t target;
    };

    int Fail(const char* message);

    size_t m_TotalSize;
    size_t m_EntryCount;
    size_t m_Alignment;
    Entry m_Entries[kMaxEntries];
    bool m_Failed;
};
