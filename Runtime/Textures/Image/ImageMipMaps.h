#pragma once
// [SECTION] Mip-map generation and pixel access on one level of a texture's pixels. A level
// is a tightly packed image (row bytes = width * bytes per pixel) stored bottom row first;
// callers locate the level and check image and level indices. Refusals log an error and
// leave the destination untouched.

#include <stdint.h>

#include "Runtime/Textures/TextureFormat.h"

struct ColorRGBA32;
struct ColorRGBAf;
using ColorRGBAFloat = ColorRGBAf;

// Fills levels 1 and below from level 0 in place; the buffer holds the whole chain. Volumes
// average slice pairs (an odd last slice does not contribute). Nothing for block formats.
void CreateMipMaps(uint8_t* pixels, int width, int height, int depth, TextureFormat format);

// Rectangle reads, row by row from the rectangle's first row. ETC, ETC2 and ASTC read any
// rectangle, PVRTC only the whole image; other block formats are refused.
bool GetImagePixels(const uint8_t* pixels, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                    int blockHeight, ColorRGBAFloat* out);
bool GetImagePixels32(const uint8_t* pixels, int width, int height, TextureFormat format, int x, int y,
                      int blockWidth, int blockHeight, ColorRGBA32* out);
bool SetImagePixels(uint8_t* pixels, int width, int height, TextureFormat format, int x, int y, int blockWidth,
                    int blockHeight, int colorCount, const ColorRGBAFloat* colors);

// One pixel or a bilinear sample (no half-pixel shift); clamp 0 repeats, anything else
// clamps. Refused formats answer white.
ColorRGBAFloat GetImagePixel(const uint8_t* pixels, int width, int height, TextureFormat format, int clamp, int x, int y);
ColorRGBAFloat GetImagePixelBilinear(const uint8_t* pixels, int width, int height, TextureFormat format, int clamp,
                                     float u, float v);
