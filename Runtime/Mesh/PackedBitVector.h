#pragma once
// [SECTION] PackedBitVector: numbers packed with a fixed number of bits each.
// Values follow one another from bit 0 of byte 0, each least significant bit first, and
// may straddle bytes; the data has ceil(total bits / 8) bytes. Three forms share the
// stored type "PackedBitVector": floats quantised into [start, start + range] (at most 24
// bits), integers (at most 32 bits) and unit quaternions in 32 bits (a 3-bit code naming
// the largest component and its sign, then the other three in 9, 10 and 10 bits).
// Compressed meshes and compressed rotation curves keep their channels in them.
//
// Unpack answers false, writing nothing, when the stored vector does not hold what it
// claims (bits beyond the data, a bit size out of range, a read past its items).

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

struct Quaternionf;

class PackedBitVectorFloats
{
public:
    PackedBitVectorFloats() : m_NumItems(0), m_Range(0.0f), m_Start(0.0f), m_Data(kMemVertexData), m_BitSize(0) {}

    // itemsPerChunk floats from each of chunkCount chunks chunkStride bytes apart. With
    // adjust, the bit size grows by ceil(log2(range)), never below 1 while the range is
    // positive.
    void Pack(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjust);
    // chunkCount -1: all items. Starts at item firstItem.
    bool Unpack(float* data, int itemsPerChunk, int chunkStride, int firstItem = 0, int chunkCount = -1) const;

    // The bit size is in range and the data holds every item.
    bool IsConsistent() const;
    uint32_t GetNumItems() const { return m_NumItems; }
    float GetRange() const { return m_Range; }
    float GetStart() const { return m_Start; }
    int GetBitSize() const { return m_BitSize; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    void Clear();

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

private:
    uint32_t m_NumItems;
    float m_Range;
    float m_Start;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize;
};

class PackedBitVectorInts
{
public:
    PackedBitVectorInts() : m_NumItems(0), m_Data(kMemVertexData), m_BitSize(0) {}

    void Pack(const uint16_t* data, int count);
    void Pack(const uint32_t* data, int count);
    // count values from item 0 (at most GetNumItems()).
    bool Unpack(uint16_t* data, int count) const;
    bool Unpack(uint32_t* data, int count) const;

    bool IsConsistent() const;
    uint32_t GetNumItems() const { return m_NumItems; }
    int GetBitSize() const { return m_BitSize; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    void Clear();

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

private:
    template<class T>
    void PackValues(const T* data, int count);
    template<class T>
    bool UnpackValues(T* data, int count) const;

    uint32_t m_NumItems;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize;
};

class PackedBitVectorRotations
{
public:
    PackedBitVectorRotations() : m_NumItems(0), m_Data(kMemVertexData) {}

    void Pack(const Quaternionf* data, int count);
    bool Unpack(Quaternionf* data, int count) const;

    // The data holds 32 bits for every item.
    bool IsConsistent() const { return m_Data.size() >= (uint64_t)m_NumItems * 4; }
    uint32_t GetNumItems() const { return m_NumItems; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }

private:
    uint32_t m_NumItems;
    dynamic_array<uint8_t> m_Data;
};
