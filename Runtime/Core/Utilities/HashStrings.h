#pragma once
// Hashes as lower-case hexadecimal text (engine strings in label String).

#include <stddef.h>

#include "Runtime/Core/Utilities/CoreString.h"

// The 16 bytes of a 128-bit hash, two digits per byte in memory order (32 digits).
core::string Hash128ToString(const void* sixteenBytes);

// The SHA-1 digest of data[0, length) as 40 digits; "" (and an error) if the digest
// cannot be computed.
core::string SHA1ToString(const void* data, size_t length);

// The MD5 digest of data[0, length) as 32 digits; "" (and an error) if the digest cannot
// be computed.
core::string MD5ToString(const void* data, size_t length);
