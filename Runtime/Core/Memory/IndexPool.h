#pragma once
// [SECTION] Small integer slots with attached per-slot arrays and bit sets.
// Every attached array has one element per slot and every attached bit set one bit per
// slot (bit i in bit (i mod 32) of word i / 32). A handed-out slot gets each array's
// default value and each bit set's default bit; a released slot gets each array's cleared
// value and a clear bit. All attached storage (label Default, alignment 16) grows together
// by doubling; released slots are reused last-in first-out.
//
// Register arrays and bit sets before the first slot is handed out. The pool must outlive
// its registrations; the registrations own the attached storage.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class IndexPool
{
public:
    IndexPool();
    ~IndexPool();
    IndexPool(const IndexPool&) = delete;
    IndexPool& operator=(const IndexPool&) = delete;

    // *array is set to null now and follows the pool's growth. defaultValue and clearedValue
    // point at elementSize bytes each, and must stay alive while registered.
    void RegisterArray(uint32_t elementSize, void** array, const void* defaultValue, const void* clearedValue);
    template<class T>
    void RegisterArray(T** array, const T* defaultValue, const T* clearedValue)
    {
        RegisterArray(sizeof(T), reinterpret_cast<void**>(array), defaultValue, clearedValue);
    }
    // Frees the array and nulls *array; unknown arrays are ignored.
    void UnregisterArray(void** array);
    template<class T>
    void UnregisterArray(T** array) { UnregisterArray(reinterpret_cast<void**>(array)); }

    int AllocateIndex();
    // Slots never handed out are ignored.
    void FreeIndex(int slot);

    int GetCapacity() const { return m_Capacity; }
    int GetSlotCount() const { return m_SlotCount; }
    int GetSharedBitCount() const { return m_SharedBitCount; }

private:
    friend class IndexPoolBitSet;
    friend class IndexPoolSharedCountBitSet;

    struct BitSetRegistration
    {
        uint32_t** words;
        int32_t* counter;
        bool defaultBit;
    };
    struct ArrayRegistration
    {
        uint32_t elementSize;
        void** array;
        const void* defaultValue;
        const void* clearedValue;
    };

    void RegisterBitSet(uint32_t** words, int32_t* counter, bool defaultBit);
    void UnregisterBitSet(uint32_t** words);
    void Grow();

    int32_t m_Capacity;
    int32_t m_SlotCount;
    int32_t m_SharedBitCount;
    dynamic_array<uint32_t> m_FreeSlots;
    dynamic_array<BitSetRegistration> m_BitSets;
    dynamic_array<ArrayRegistration> m_Arrays;
};

// Writes -1 into count consecutive integers (empty entries of index tables).
void FillInvalidIndices(int32_t* indices, int count);

// A bit set attached to a pool, counting its own set bits. Registered while alive.
class IndexPoolBitSet
{
public:
    IndexPoolBitSet(IndexPool& pool, bool defaultBit);
    ~IndexPoolBitSet();
    IndexPoolBitSet(const IndexPoolBitSet&) = delete;
    IndexPoolBitSet& operator=(const IndexPoolBitSet&) = delete;

    bool Test(int slot) const { return (m_Words[slot >> 5] >> (slot & 31)) & 1u; }
    // Keeps the count in step.
    void Set(int slot, bool value);
    const uint32_t* GetWords() const { return m_Words; }
    int GetCount() const { return m_Count; }

private:
    IndexPool* m_Pool;
    uint32_t* m_Words;
    int32_t m_Count;
};

// A bit set attached to a pool whose set bits are counted in the pool's shared counter.
class IndexPoolSharedCountBitSet
{
public:
    IndexPoolSharedCountBitSet(IndexPool& pool, bool defaultBit);
    ~IndexPoolSharedCountBitSet();
    IndexPoolSharedCountBitSet(const IndexPoolSharedCountBitSet&) = delete;
    IndexPoolSharedCountBitSet& operator=(const IndexPoolSharedCountBitSet&) = delete;

    bool Test(int slot) const { return (m_Words[slot >> 5] >> (slot & 31)) & 1u; }
    // Keeps the pool's shared count in step.
    void Set(int slot, bool value);
    const uint32_t* GetWords() const { return m_Words; }

private:
    IndexPool* m_Pool;
    uint32_t* m_Words;
};
