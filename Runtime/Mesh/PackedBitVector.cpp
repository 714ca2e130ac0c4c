/*
 * Stores arrays of floats, integers and rotations as fixed-width bit fields laid end to end in a
 * byte array, and restores them. Packing settles the item count and width, sizes and zeroes the
 * bytes, then sends each value through BitWriter. Unpacking checks the requested count and the
 * byte size before it writes any output, returns false if they don't fit, then reads with
 * BitReader. No markers separate the fields, so both directions must use the same widths in the
 * same order.
 */
#include "Runtime/Mesh/PackedBitVector.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Math/Quaternion.h"

namespace
{
    // Writes and reads values bit after bit, least significant first.
    class BitWriter
    {
    public:
        explicit BitWriter(uint8_t* data) : m_Data(data), m_Bit(0) {}
        void Write(uint32_t value, int bits)
        {
            // Each pass fills what is left of the current byte. Writing 5 (binary 101) in 3 bits
            // at bit 6 puts 01 into the top two bits of that byte and the remaining 1 into bit 0
            // of the next.
            for (int done = 0; done < bits;)
            {
                const int shift = (int)(m_Bit & 7);
                const int take = 8 - shift < bits - done ? 8 - shift : bits - done;
                // Bits are only ORed in, so the target bytes must be zero beforehand, which
                // ResizeZeroed sees to.
                m_Data[m_Bit >> 3] |= (uint8_t)(((value >> done) & ((1u << take) - 1)) << shift);
                done += take;
                m_Bit += (uint64_t)take;
            }
        }

    private:
        uint8_t* m_Data;
        uint64_t m_Bit;
    };

    class BitReader
    {
    public:
        BitReader(const uint8_t* data, size_t size, uint64_t bit) : m_Data(data), m_Size(size), m_Bit(bit) {}
        uint32_t Read(int bits)
        {
            const uint64_t byte = m_Bit >> 3;
            const int shift = (int)(m_Bit & 7);
            uint32_t value;
            // The fast path needs eight readable bytes from here on. Near the end of the data the
            // loop below goes byte by byte instead, so it touches only bytes the value occupies.
            if (byte + 8 <= m_Size)
            {
                // One little-endian window holds the whole value (at most 32 + 7 bits).
                uint64_t window;
                memcpy(&window, m_Data + byte, 8);
                value = (uint32_t)((window >> shift) & (bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1)));
                m_Bit += (uint64_t)bits;
                return value;
            }
            value = 0;
            // For a width of 0 the loop doesn't run and the result is 0; the fast path gives the
            // same through an empty mask.
            for (int done = 0; done < bits;)
            {
                const int at = (int)(m_Bit & 7);
                const int take = 8 - at < bits - done ? 8 - at : bits - done;
                value |= (uint32_t)((m_Data[m_Bit >> 3] >> at) & ((1u << take) - 1)) << done;
                done += take;
                m_Bit += (uint64_t)take;
            }
            return value;
        }

    private:
        const uint8_t* m_Data;
        size_t m_Size;
        uint64_t m_Bit;
    };

    uint64_t ByteCount(uint64_t items, int bits)
    {
        // Rounds up to whole bytes: 3 items of 5 bits are 15 bits and take 2 bytes. The 64-bit
        // product can't overflow for a 32-bit count and these widths.
        return (items * (uint64_t)bits + 7) / 8;
    }

    // The data must hold every item the vector claims.
    bool HoldsItems(const dynamic_array<uint8_t>& data, uint64_t items, int bits)
    {
        return data.size() >= ByteCount(items, bits);
    }

    uint32_t MaxForBits(int bits)
    {
        // Shifting a 32-bit value by 32 is undefined, so the full width has its own case.
        return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    }

    void ResizeZeroed(dynamic_array<uint8_t>& data, uint64_t bytes)
    {
        data.resize_without_fill((size_t)bytes, true);
        if (bytes != 0)
            memset(data.data(), 0, (size_t)bytes);
    }
}

// [SECTION] Floats
void PackedBitVectorFloats::Clear()
{
    m_NumItems = 0;
    m_Range = 0.0f;
    m_Start = 0.0f;
    m_Data.free_memory();
    m_BitSize = 0;
}

void PackedBitVectorFloats::Pack(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
                                 bool adjust)
{
    // Done before the argument check, so packing nothing leaves an empty vector and not the
    // previous contents.
    Clear();
    if (itemsPerChunk <= 0 || chunkCount <= 0)
        return;
    float minimum = INFINITY, maximum = -INFINITY;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(data);
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        // chunkStride is in bytes, so one attribute can be picked out of interleaved vertices, for
        // example 3 floats per chunk for positions.
        const float* values = reinterpret_cast<const float*>(base + (size_t)chunk * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // Both comparisons are false for NaN, so a NaN doesn't affect the range.
            if (values[i] < minimum)
                minimum = values[i];
            if (values[i] > maximum)
                maximum = values[i];
        }
    }
    m_Range = maximum - minimum;
    m_Start = minimum;
    m_NumItems = (uint32_t)itemsPerChunk * (uint32_t)chunkCount;

    if (adjust && m_Range > 0.0f)
    {
        // Makes bitSize a precision per unit, not per range. With bitSize 8, a range of 10 adds 4
        // for 12 bits and a range of 0.1 adds -3 for 5 bits; both steps come out below 1/256.
        bitSize += (int)ceilf(log2f(m_Range));
        if (bitSize < 1)
            bitSize = 1;  // values that hardly vary still keep their two ends
    }
    if (bitSize < 0)
        bitSize = 0;
    // Equal values need no bits, as m_Start alone restores them. The cap is 24 because a float
    // holds integers exactly up to that width.
    m_BitSize = (uint8_t)(minimum == maximum ? 0 : (bitSize > 24 ? 24 : bitSize));
    ResizeZeroed(m_Data, ByteCount(m_NumItems, m_BitSize));
    if (m_BitSize == 0)
        return;

    const float scale = m_Range > 0.0f ? 1.0f / m_Range : 0.0f;
    const uint32_t maxq = MaxForBits(m_BitSize);
    BitWriter writer(m_Data.data());
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        const float* values = reinterpret_cast<const float*>(base + (size_t)chunk * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            float x = (values[i] - m_Start) * scale;
            x = x >= 0.0f ? (x > 1.0f ? 1.0f : x) : 0.0f;  // NaN packs as the start
            // Rounds to the nearest step. For a start of 0, a range of 10 and 4 bits, the value 5
            // gives 15 * 0.5 + 0.5 = 8, which unpacks as 8 * 10 / 15 = 5.33.
            uint32_t q = (uint32_t)((float)maxq * x + 0.5f);
            // At 24 bits, adding 0.5 to 16777215 rounds up to 16777216 in float. Without this
            // limit the writer would keep only the low 24 bits and the maximum would come back as
            // the minimum.
            if (q > maxq)
                q = maxq;
            writer.Write(q, m_BitSize);
        }
    }
}

bool PackedBitVectorFloats::IsConsistent() const
{
    return m_BitSize <= 24 && HoldsItems(m_Data, m_NumItems, m_BitSize);
}

bool PackedBitVectorFloats::Unpack(float* data, int itemsPerChunk, int chunkStride, int firstItem, int chunkCount) const
{
    if (itemsPerChunk <= 0 || firstItem < 0 || !IsConsistent())
        return false;
    // A negative count asks for all whole chunks: 12 items at 3 per chunk make 4. It is worked out
    // from the full item count, without taking off firstItem.
    if (chunkCount < 0)
        chunkCount = (int)(m_NumItems / (uint32_t)itemsPerChunk);
    // Computed in 64 bits so that large arguments can't wrap round and pass the test.
    if ((uint64_t)firstItem + (uint64_t)itemsPerChunk * (uint64_t)chunkCount > m_NumItems)
        return false;
    // With width 0 the divisor would be 0. Every read then gives 0, so each item becomes m_Start.
    const double scale = m_BitSize == 0 ? (double)m_Range : (double)m_Range / (double)MaxForBits(m_BitSize);
    // Fixed widths let reading start at any item: item 100 at 12 bits begins at bit 1200.
    BitReader reader(m_Data.data(), m_Data.size(), (uint64_t)firstItem * m_BitSize);
    uint8_t* base = reinterpret_cast<uint8_t*>(data);
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        float* values = reinterpret_cast<float*>(base + (size_t)chunk * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
            values[i] = (float)(scale * (double)reader.Read(m_BitSize) + (double)m_Start);
    }
    return true;
}

// [SECTION] Integers
void PackedBitVectorInts::Clear()
{
    m_NumItems = 0;
    m_Data.free_memory();
    m_BitSize = 0;
}

template<class T>
void PackedBitVectorInts::PackValues(const T* data, int count)
{
    Clear();
    if (count <= 0)
        return;
    uint32_t maximum = 0;
    for (int i = 0; i < count; ++i)
        if ((uint32_t)data[i] > maximum)
            maximum = (uint32_t)data[i];
    m_NumItems = (uint32_t)count;
    // The width is that of the largest value: 300 has 23 leading zeros and needs 9 bits. Zero is
    // handled apart because __builtin_clz is undefined for it.
    m_BitSize = (uint8_t)(maximum == 0 ? 0 : 32 - __builtin_clz(maximum));
    ResizeZeroed(m_Data, ByteCount(m_NumItems, m_BitSize));
    BitWriter writer(m_Data.data());
    for (int i = 0; i < count && m_BitSize != 0; ++i)
        writer.Write((uint32_t)data[i], m_BitSize);
}

bool PackedBitVectorInts::IsConsistent() const
{
    return m_BitSize <= 32 && HoldsItems(m_Data, m_NumItems, m_BitSize);
}

template<class T>
bool PackedBitVectorInts::UnpackValues(T* data, int count) const
{
    // Fewer items than stored may be asked for; they are taken from the start.
    if (count < 0 || (uint32_t)count > m_NumItems || !IsConsistent())
        return false;
    BitReader reader(m_Data.data(), m_Data.size(), 0);
    const uint32_t mask = MaxForBits(m_BitSize);
    for (int i = 0; i < count; ++i)
        data[i] = (T)(reader.Read(m_BitSize) & mask);
    return true;
}

void PackedBitVectorInts::Pack(const uint16_t* data, int count) { PackValues(data, count); }
void PackedBitVectorInts::Pack(const uint32_t* data, int count) { PackValues(data, count); }
bool PackedBitVectorInts::Unpack(uint16_t* data, int count) const { return UnpackValues(data, count); }
bool PackedBitVectorInts::Unpack(uint32_t* data, int count) const { return UnpackValues(data, count); }

// [SECTION] Rotations
void PackedBitVectorRotations::Pack(const Quaternionf* data, int count)
{
    m_NumItems = count > 0 ? (uint32_t)count : 0;
    // Each rotation takes exactly 32 bits: 3 for the code, 9 for one component and 10 for each of
    // two others. The fourth is not stored.
    ResizeZeroed(m_Data, (uint64_t)m_NumItems * 4);
    BitWriter writer(m_Data.data());
    for (uint32_t r = 0; r < m_NumItems; ++r)
    {
        const float c[4] = {data[r].x, data[r].y, data[r].z, data[r].w};
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (fabsf(c[i]) > fabsf(c[largest]))
                largest = i;
        // The low two bits name the component left out and bit 2 holds its sign, which a square
        // root can't recover. For (0, 0, 0, -1) the code is 3 | 4 = 7.
        writer.Write((uint32_t)largest | (c[largest] < 0.0f ? 4u : 0u), 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            // The component after the left-out one, wrapping from 3 to 0, gets the 9 bits. Unpack
            // repeats this test and must stay the same.
            const int bits = i == ((largest + 1) & 3) ? 9 : 10;
            float x = (c[i] + 1.0f) * 0.5f;
            x = x >= 0.0f ? (x > 1.0f ? 1.0f : x) : 0.0f;
            // Truncates instead of rounding, so 0 in 10 bits is stored as 511 and comes back as
            // 511 / 511.5 - 1, about -0.001.
            writer.Write((uint32_t)((float)MaxForBits(bits) * x), bits);
        }
    }
}

bool PackedBitVectorRotations::Unpack(Quaternionf* data, int count) const
{
    if (count < 0 || (uint32_t)count > m_NumItems || !IsConsistent())
        return false;
    BitReader reader(m_Data.data(), m_Data.size(), 0);
    for (int r = 0; r < count; ++r)
    {
        const uint32_t code = reader.Read(3);
        const int largest = (int)(code & 3);
        float c[4] = {};
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = i == ((largest + 1) & 3) ? 9 : 10;
            const uint32_t q = reader.Read(bits);
            c[i] = (float)((double)q / ((double)MaxForBits(bits) * 0.5) - 1.0);
            sum += c[i] * c[i];
        }
        // The missing component follows from unit length, so only normalised rotations are
        // restored properly. Quantised values can add up to slightly more than 1, and the clamp
        // below keeps the square root from giving NaN.
        const float rest = 1.0f - sum;
        c[largest] = sqrtf(rest > 0.0f ? rest : 0.0f);
        if (code & 4)
            c[largest] = -c[largest];
        data[r] = Quaternionf(c[0], c[1], c[2], c[3]);
    }
    return true;
}
