#pragma once
// [SECTION] PVRTC (2 and 4 bits per pixel) decoding into RGBA32 (bytes R, G, B, A).
// Blocks of 8 bytes cover 8x4 (2 bits) or 4x4 (4 bits) pixels on a grid of at least 2x2
// blocks, addressed in Morton order; colours are interpolated from the four surrounding
// blocks, wrapping around the edges.

#include <stddef.h>
#include <stdint.h>

// Decodes the whole block grid (at least 16x8 or 8x8 pixels), clipped to dstWidth x
// dstHeight. Blocks beyond sourceBytes read as zero. False, destination untouched, when
// the grid is not a power of two on both sides (Morton addressing is undefined there).
bool DecodePVRTCImage(bool twoBitsPerPixel, int width, int height, const uint8_t* source, size_t sourceBytes,
                      int dstWidth, int dstHeight, uint8_t* destination);
