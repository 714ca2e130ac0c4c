#pragma once
// [SECTION] LoadImage: the bytes of a PNG or JPEG file into the pixels of a Texture2D.
// The first byte picks the decoder (0x89 PNG, decoded as ARGB32; 0xFF JPEG, as RGB24);
// rows are decoded straight into level 0 of the texture (bottom row first), whose storage
// is kept when it already has the image's size and format and made anew otherwise. Any
// other data, and any decoding failure, leaves the 8 x 8 RGB24 error image in the texture.
// Then the mip levels are rebuilt and the texture uploaded. Main thread.
//
//   if (LoadImage(avatar, bytes, size, 0, false)) ...   // true for undecodable data too

#include <stddef.h>
#include <stdint.h>

class Texture2D;

enum LoadImageOptions : uint32_t
{
    // Asks for compression where the device has DXT5. The image is decoded uncompressed
    // all the same: no compressor runs on load.
    kLoadImageCompress = 1u << 1,
};

// False only when even the error image cannot be set up (nothing is uploaded then).
// markNonReadable: the CPU pixels go after the upload and the texture is never reloaded.
bool LoadImage(Texture2D& texture, const uint8_t* data, size_t size, uint32_t options, bool markNonReadable);
