#pragma once
// [SECTION] Conversions of one pixel between a texture format and the two colour types.
// Integer channels widen by bit replication and narrow by keeping the top bits; float
// colours become integers by clamping to 0..1, scaling and adding 0.5; half writes
// truncate. An unsupported format logs its error and leaves the output untouched (false).

#include <stdint.h>

#include "Runtime/Textures/TextureFormat.h"

struct ColorRGBA32;
struct ColorRGBAf;
// The float colour of pixel reads and writes: four floats R, G, B, A.
using ColorRGBAFloat = ColorRGBAf;

bool ReadPixelRGBA32(const uint8_t* pixel, TextureFormat format, ColorRGBA32& out);
bool ReadPixelFloat(const uint8_t* pixel, TextureFormat format, ColorRGBAFloat& out);
bool WritePixelRGBA32(uint8_t* pixel, const ColorRGBA32& color, TextureFormat format);
bool WritePixelFloat(uint8_t* pixel, const ColorRGBAFloat& color, TextureFormat format);

// The messages of the refusals above, also used by the rectangle operations.
extern const char* const kUnsupportedReadFormatMessage;
extern const char* const kUnsupportedWriteFormatMessage;
