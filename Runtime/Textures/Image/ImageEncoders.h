#pragma once
// [SECTION] Encoding images into PNG, JPEG and OpenEXR bytes. Any image format is accepted
// and converted first (PNG to RGBA32 or RGB24, JPEG to RGB24, EXR to RGBAFloat or
// RGBFloat, by alpha). Images are stored bottom row first, so the image's last row becomes
// the file's first. Output is appended; a failure returns false with the output cut back
// to its size at entry. No shared state: calls on different threads do not interfere.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class ImageView;

bool EncodeImageToPNG(const ImageView& image, dynamic_array<uint8_t>& output);
bool EncodeImageToJPG(const ImageView& image, dynamic_array<uint8_t>& output, int quality);

enum EXREncodeFlags
{
    kEXRFloat = 1 << 0,  // 32-bit floats, else 16-bit halves
    kEXRCompressZIP = 1 << 1,
    kEXRCompressRLE = 1 << 2,
    kEXRCompressPIZ = 1 << 3,  // ZIP wins over RLE, RLE over PIZ; none: uncompressed
};
bool EncodeImageToEXR(const ImageView& image, dynamic_array<uint8_t>& output, int flags);

// Encodes to PNG and writes the bytes through the virtual file system.
bool WriteImageToPNGFile(const ImageView& image, const char* path);
