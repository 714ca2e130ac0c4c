#pragma once
// The engine's time value: a seconds count kept as its low 32 bits and the next 16 bits
// (the packed file-time record, 8 bytes). The all-zero value stands for "no time"; file
// handlers answer it when they have no time for an entry.

#include <stdint.h>

#include "Runtime/Core/Utilities/FileTime.h"

class DateTime
{
public:
    // The zero value: no time.
    DateTime() { ClearFileTime(m_Packed); }
    explicit DateTime(const FileTime& packed) : m_Packed(packed) { m_Packed.zero = 0; }

    // Bits above 47 are dropped; a negative count keeps its sign through the 16-bit part.
    static DateTime FromSeconds(int64_t seconds)
    {
        return DateTime(FileTimeFromSeconds(static_cast<uint64_t>(seconds)));
    }

    int64_t GetSeconds() const
    {
        return static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(m_Packed.high)) << 32) |
               static_cast<int64_t>(m_Packed.low);
    }

    bool IsZero() const { return m_Packed.high == 0 && m_Packed.low == 0; }
    const FileTime& GetPacked() const { return m_Packed; }

    friend bool operator==(const DateTime& a, const DateTime& b)
    {
        return a.m_Packed.high == b.m_Packed.high && a.m_Packed.low == b.m_Packed.low;
    }
    friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }
    friend bool operator<(const DateTime& a, const DateTime& b) { return a.GetSeconds() < b.GetSeconds(); }

private:
    FileTime m_Packed;
};
static_assert(sizeof(DateTime) == 8, "the engine time value is 8 bytes");
