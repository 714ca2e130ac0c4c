#include "Runtime/Core/Utilities/CRC32.h"

#include <zlib.h>

// zlib keeps the value conditioned (complemented) between calls and we keep it raw: the
// same polynomial and table, so one complement on each side converts between the two.
// zlib's word-at-a-time loop runs several times faster than a per-byte table.
uint32_t CRC32Update(uint32_t crc, const void* data, size_t length)
{
    if (length == 0)
        return crc;
    return ~static_cast<uint32_t>(crc32_z(~crc, static_cast<const Bytef*>(data), length));
}
