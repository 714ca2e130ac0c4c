#pragma once
// The standard CRC-32 (reflected polynomial 0xEDB88320, as zlib computes it), as a running
// value: crc = CRC32Begin(); crc = CRC32Update(crc, data, n) over the pieces in order;
// CRC32End(crc) is the checksum. Asset bundle checks, archive writing and shaders use it.

#include <stddef.h>
#include <stdint.h>

inline uint32_t CRC32Begin() { return 0xFFFFFFFFu; }
uint32_t CRC32Update(uint32_t crc, const void* data, size_t length);
inline uint32_t CRC32End(uint32_t crc) { return ~crc; }
