#pragma once
// [SECTION] Small routines several texture paths share: block-data copies into larger
// images, 8-byte to 16-byte block widening, edge padding, two-channel normal-map unpacking
// and the decode values shaders turn encoded colours back with.

#include <stdint.h>

#include "Runtime/Textures/TextureFormat.h"

class ImageView;
struct Vector4f;

// Copies whole block rows of a compressed image into a larger one; with zeroPad the rest
// of each destination block row and the block rows below the copied ones are zeroed.
void CopyCompressedImage(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                         uint8_t* destination, int destinationWidth, int destinationHeight, bool zeroPad);
// Each 8-byte block becomes the second half of a 16-byte block whose first half is an
// opaque alpha block (eight 0xFF bytes).
void WidenBlocksToOpaqueAlpha(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth);
// Repeats the valid rectangle's last column and row into the rest of the image.
void PadImageBorder(const ImageView& image, int validWidth, int validHeight);
// RGBA32 in place: (b3, b1) hold x and y; the result is (x, y, z, 255) with z in 0..255.
void UnpackNormalMapImage(const ImageView& image);

// encoding: the texture's lightmap format; colorSpace 0 gamma, 1 linear.
Vector4f GetTextureDecodeValues(int encoding, int colorSpace);
Vector4f GetTextureDecodeValuesWithIntensity(int encoding, int colorSpace, bool intensityIsGamma, float intensity);
