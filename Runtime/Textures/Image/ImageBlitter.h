#pragma once
// [SECTION] The image blitter: copies pixels between image views, converting between the
// uncompressed formats and rescaling with point sampling or bilinear filtering; also
// clears, flips and offset copies. No state besides constant tables: blits on distinct
// views may run on different threads at once.
//
// A blit that needs a conversion no row routine provides (formats 9, 21, 22, 62 and 63
// between different formats, a bilinear rescale of 62 or 63), or a rescale with a side of
// 32768 or more, writes nothing and logs "Blit from format %d to format %d is not supported".

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Textures/TextureFormat.h"

class ImageView;
struct ColorRGBA32;

// Mode 0 copies the overlapping top-left area, 1 rescales by point sampling, 2 bilinearly.
void BlitImagePixels(const ImageView& source, const ImageView& destination, int mode);
// Mask bit 0 selects the colour channels, bit 1 alpha.
void ClearImagePixels(const ImageView& view, const ColorRGBA32& color, int channelMask);
void FlipImagePixelsY(const ImageView& view);
// Copies source with its top-left pixel at (x, y) of destination, clipped; converts, never scales.
void BlitImagePixelsAt(const ImageView& source, const ImageView& destination, int x, int y);

// Real pixel size of a format: the format table's, 4 for 1000 and 1 for 1001.
int GetImagePixelSize(TextureFormat format);

RectInt IntersectRectInt(const RectInt& a, const RectInt& b);
