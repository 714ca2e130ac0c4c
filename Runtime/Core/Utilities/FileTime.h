#pragma once
// The file systems' packed file time: a 48-bit seconds value split over a 16-bit high
// part and a 32-bit low part, with a zero 16-bit field between them.

#include <stdint.h>

struct FileTime
{
    int16_t high;   // bits 32..47 of the seconds
    int16_t zero;
    uint32_t low;   // bits 0..31
};
static_assert(sizeof(FileTime) == 8, "packed file time is 8 bytes");

inline void ClearFileTime(FileTime& time)
{
    time.high = 0;
    time.zero = 0;
    time.low = 0;
}

inline FileTime FileTimeFromSeconds(uint64_t seconds)
{
    FileTime time;
    time.high = static_cast<int16_t>(static_cast<uint16_t>(seconds >> 32));
    time.zero = 0;
    time.low = static_cast<uint32_t>(seconds);
    return time;
}
