#pragma once
// [SECTION] A byte sink in a chosen byte order.
// The writer assembles headers, metadata and type trees with it: every integer goes out in
// the sink's byte order, texts with their zero byte, padding as zeros.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class WriterByteSink
{
public:
    WriterByteSink(dynamic_array<uint8_t>& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian) {}

    void U8(uint8_t v) { m_Out.push_back(v); }
    void U16(uint16_t v) { Put(&v, 2); }
    void I16(int16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void I32(int32_t v) { Put(&v, 4); }
    void I64(int64_t v) { Put(&v, 8); }
    void Words(const uint32_t words[4])
    {
        for (int i = 0; i < 4; ++i)
            U32(words[i]);
    }
    void Bytes(const void* data, size_t n)
    {
        const size_t at = m_Out.size();
        m_Out.resize_without_fill(at + n);
        if (n != 0)
            memcpy(m_Out.data() + at, data, n);
    }
    // The characters and one zero byte.
    void Text(const char* text) { Bytes(text, strlen(text) + 1); }
    // Zeros until (size - base) is a multiple of alignment (a power of two).
    void AlignFrom(size_t base, size_t alignment)
    {
        while (((m_Out.size() - base) & (alignment - 1)) != 0)
            m_Out.push_back(0);
    }
    size_t Size() const { return m_Out.size(); }
    bool IsBigEndian() const { return m_BigEndian; }

private:
    // Values are native (little-endian) in memory; big-endian output reverses them.
    void Put(const void* value, size_t n)
    {
        uint8_t bytes[8];
        memcpy(bytes, value, n);
        if (m_BigEndian)
            for (size_t i = 0; i < n / 2; ++i)
            {
                const uint8_t t = bytes[i];
                bytes[i] = bytes[n - 1 - i];
                bytes[n - 1 - i] = t;
            }
        Bytes(bytes, n);
    }

    dynamic_array<uint8_t>& m_Out;
    bool m_BigEndian;
};
