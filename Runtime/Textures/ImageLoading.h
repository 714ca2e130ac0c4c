#pragma once
// [SECTION] Loading PNG and JPEG bytes into a Texture2D: the picture is decoded straight into
// the texture's top level (bottom row first), the texture re-initialised to the picture's size
// and format when it does not already match. Data that is neither, or fails to decode, leaves
// the 8 x 8 error image (a red question mark) and still counts as loaded. Main thread.

#include <stddef.h>
#include <stdint.h>

class Texture2D;

enum : uint32_t
{
    // Asks for a compressed result. Pictures are always decoded uncompressed; the bit is
    // accepted so callers can pass what the texture's present format suggests.
    kLoadImageCompress = 1 << 1,
};

// JPEG (first byte 0xFF) loads as RGB24, PNG (0x89) as ARGB32, both keeping the texture's
// mip-map choice. markNonReadable gives up CPU access after the upload. False only when even
// the error image cannot be set up; nothing is uploaded then.
bool LoadImage(Texture2D& texture, const uint8_t* data, size_t size, uint32_t options, bool markNonReadable);
