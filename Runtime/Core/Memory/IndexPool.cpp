/*
 * Hands out slot numbers and keeps storage that belongs to others in step with them. The pool
 * records the addresses of its clients' pointers, so Grow can move the storage and write the new
 * address back into each client. AllocateIndex takes a released slot or the next fresh one, then
 * fills in the defaults; FreeIndex writes the cleared state and queues the slot for reuse. Bit
 * changes to existing slots go through WriteBit, which keeps the counters right, and the two
 * handle classes differ in which counter they pass.
 */
#include "Runtime/Core/Memory/IndexPool.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/PoolMemory.h"
#include "Runtime/Core/Utilities/BitSetUtility.h"

static_assert(kMemDynamicArray == 68 && kMemDefault == 5, "index pool labels");

namespace
{
    enum { kStorageAlignment = 16 };

    inline uint8_t* Element(void* array, uint32_t elementSize, int slot)
    {
        return static_cast<uint8_t*>(array) + static_cast<size_t>(slot) * elementSize;
    }

    void WriteBit(uint32_t* words, int32_t* counter, int slot, bool value)
    {
        uint32_t& word = words[slot >> 5];
        const uint32_t mask = 1u << (slot & 31);
        const bool wasSet = (word & mask) != 0;
        // Only a real flip may move the counter, so setting a set bit twice counts once. Slot 37,
        // for example, is bit 5 of word 1.
        if (wasSet == value)
            return;
        if (value)
        {
            word |= mask;
            ++*counter;
        }
        else
        {
            word &= ~mask;
            --*counter;
        }
    }

    uint32_t* ReallocateWords(uint32_t* words, size_t oldWordCount, size_t newWordCount)
    {
        // A null words pointer with an old count of 0 makes this the first allocation. The new
        // count must not be below the old one, or the size of the clear below would wrap around.
        words = static_cast<uint32_t*>(pool_memory::Reallocate(words, newWordCount * sizeof(uint32_t), kStorageAlignment,
                                                               kMemDefault, __FILE__, __LINE__));
        // Bits of slots never handed out read as clear.
        memset(words + oldWordCount, 0, (newWordCount - oldWordCount) * sizeof(uint32_t));
        return words;
    }
}

IndexPool::IndexPool()
    : m_Capacity(0), m_SlotCount(0), m_SharedBitCount(0), m_FreeSlots(kMemDynamicArray), m_BitSets(kMemDynamicArray),
      m_Arrays(kMemDynamicArray)
{
}

// Releases just the pool's own lists. Attached storage is freed by unregistering, which has to
// happen while the pool is alive.
IndexPool::~IndexPool()
{
    m_FreeSlots.free_memory();
    m_BitSets.free_memory();
    m_Arrays.free_memory();
}

void IndexPool::RegisterArray(uint32_t elementSize, void** array, const void* defaultValue, const void* clearedValue)
{
    *array = nullptr;
    if (elementSize == 0)
        return;
    m_Arrays.push_back({ elementSize, array, defaultValue, clearedValue });
    // Registered late: the existing slots need storage too, or handing one out would write
    // through null. They read as released.
    if (m_Capacity > 0)
    {
        *array = pool_memory::Reallocate(nullptr, static_cast<size_t>(m_Capacity) * elementSize, kStorageAlignment,
                                         kMemDefault, __FILE__, __LINE__);
        for (int slot = 0; slot < m_Capacity; ++slot)
            memcpy(Element(*array, elementSize, slot), clearedValue, elementSize);
    }
}

// The lookup key is the address of the client's pointer, so it must be the same address that was
// registered.
void IndexPool::UnregisterArray(void** array)
{
    for (size_t i = 0; i < m_Arrays.size(); ++i)
    {
        if (m_Arrays[i].array != array)
            continue;
        pool_memory::Deallocate(*array, kMemDefault);
        *array = nullptr;
        // The last registration fills the gap, so the order of registrations is not kept; it need
        // not be, as they are independent of each other.
        m_Arrays[i] = m_Arrays.back();
        m_Arrays.pop_back();
        return;
    }
}

void IndexPool::RegisterBitSet(uint32_t** words, int32_t* counter, bool defaultBit)
{
    *words = nullptr;
    m_BitSets.push_back({ words, counter, defaultBit });
    // All bits of the new words start clear, even for slots already handed out, so the counter
    // needs no change here.
    if (m_Capacity > 0)
        *words = ReallocateWords(nullptr, 0, BitSetWordCount(static_cast<size_t>(m_Capacity)));
}

void IndexPool::UnregisterBitSet(uint32_t** words)
{
    for (size_t i = 0; i < m_BitSets.size(); ++i)
    {
        if (m_BitSets[i].words != words)
            continue;
        // The released bits leave the count with the storage.
        const size_t wordCount = BitSetWordCount(static_cast<size_t>(m_Capacity));
        int32_t* counter = m_BitSets[i].counter;
        // Several sets can share one counter, so this subtracts just the bits of this set instead
        // of zeroing it.
        for (size_t w = 0; w < wordCount && *words != nullptr; ++w)
            *counter -= __builtin_popcount((*words)[w]);
        pool_memory::Deallocate(*words, kMemDefault);
        *words = nullptr;
        m_BitSets[i] = m_BitSets.back();
        m_BitSets.pop_back();
        return;
    }
}

// Capacity runs 1, 2, 4, 8 and so on. Storage may move, so a client must read its pointer again
// after AllocateIndex and not keep a copy.
void IndexPool::Grow()
{
    const int32_t newCapacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
    const size_t oldWordCount = BitSetWordCount(static_cast<size_t>(m_Capacity));
    const size_t newWordCount = BitSetWordCount(static_cast<size_t>(newCapacity));
    if (newWordCount != oldWordCount)
    {
        for (BitSetRegistration& b : m_BitSets)
            *b.words = ReallocateWords(*b.words, oldWordCount, newWordCount);
    }
    // The added elements get no value here; AllocateIndex writes the default when it hands out
    // their slot.
    for (ArrayRegistration& a : m_Arrays)
        *a.array = pool_memory::Reallocate(*a.array, static_cast<size_t>(newCapacity) * a.elementSize, kStorageAlignment,
                                           kMemDefault, __FILE__, __LINE__);
    m_Capacity = newCapacity;
}

int IndexPool::AllocateIndex()
{
    int slot;
    if (!m_FreeSlots.empty())
    {
        slot = static_cast<int>(m_FreeSlots.back());
        m_FreeSlots.pop_back();
    }
    else
    {
        // m_SlotCount is a high-water mark that releases do not lower. At capacity 4 with 4 slots
        // used, slot 4 triggers growth to 8 first, so the writes below have storage.
        slot = m_SlotCount;
        if (slot >= m_Capacity)
            Grow();
        ++m_SlotCount;
    }
    for (BitSetRegistration& b : m_BitSets)
        WriteBit(*b.words, b.counter, slot, b.defaultBit);
    for (ArrayRegistration& a : m_Arrays)
        memcpy(Element(*a.array, a.elementSize, slot), a.defaultValue, a.elementSize);
    return slot;
}

void IndexPool::FreeIndex(int slot)
{
    // A slot that was never handed out has no storage behind it.
    if (slot < 0 || slot >= m_SlotCount)
    {
#if !defined(NDEBUG)
        AssertString("IndexPool: freeing a slot that was never handed out");
#endif
        return;
    }
    for (BitSetRegistration& b : m_BitSets)
        WriteBit(*b.words, b.counter, slot, false);
    for (ArrayRegistration& a : m_Arrays)
        memcpy(Element(*a.array, a.elementSize, slot), a.clearedValue, a.elementSize);
    // Only the range was checked above, so the caller has to release a slot once per hand-out; a
    // second entry here would give the same number to two users.
    m_FreeSlots.push_back(static_cast<uint32_t>(slot));
}

void FillInvalidIndices(int32_t* indices, int count)
{
    for (int i = 0; i < count; ++i)
        indices[i] = -1;
}

// [SECTION] Bit-set handles

IndexPoolBitSet::IndexPoolBitSet(IndexPool& pool, bool defaultBit) : m_Pool(&pool), m_Words(nullptr), m_Count(0)
{
    // The pool now holds the addresses of two members, so this object has to stay where it is
    // until it is destroyed.
    pool.RegisterBitSet(&m_Words, &m_Count, defaultBit);
}

IndexPoolBitSet::~IndexPoolBitSet()
{
    m_Pool->UnregisterBitSet(&m_Words);
}

void IndexPoolBitSet::Set(int slot, bool value)
{
    // The limit is the capacity, not the slot count. At capacity 0 it also keeps WriteBit away
    // from the null m_Words.
    if (slot >= 0 && slot < m_Pool->GetCapacity())
        WriteBit(m_Words, &m_Count, slot, value);
}

IndexPoolSharedCountBitSet::IndexPoolSharedCountBitSet(IndexPool& pool, bool defaultBit) : m_Pool(&pool), m_Words(nullptr)
{
    // The counter lives in the pool, so GetSharedBitCount gives the sum over the sets registered
    // this way.
    pool.RegisterBitSet(&m_Words, &pool.m_SharedBitCount, defaultBit);
}

IndexPoolSharedCountBitSet::~IndexPoolSharedCountBitSet()
{
    m_Pool->UnregisterBitSet(&m_Words);
}

void IndexPoolSharedCountBitSet::Set(int slot, bool value)
{
    if (slot >= 0 && slot < m_Pool->GetCapacity())
        WriteBit(m_Words, &m_Pool->m_SharedBitCount, slot, value);
}
