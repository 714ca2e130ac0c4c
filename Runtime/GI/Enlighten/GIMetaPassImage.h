#pragma once
// [SECTION] Post-processing of meta-pass images: texels are 4 bytes (red, green, blue, alpha
// in memory after ReorderARGBToRGBA). Dilation fills each uncovered texel (alpha 0) with the
// alpha-weighted average of its covered 3 x 3 neighbours (the texel itself included; with a
// chart map only neighbours of the same chart count); a texel with none keeps what the
// destination held. Downsampling averages 2 x 2 blocks (truncated) into an image of half the
// size (integer division), clamped at the borders. Pure; any thread.

#include <stdint.h>

// Rows of width texels, packed. chartMap: width x height chart indices or null.
void DilateImage(const uint8_t* source, uint8_t* destination, int width, int height, const int32_t* chartMap);
// The average of the listed neighbours into out; false (out untouched) when none is covered.
bool AverageValidNeighbours(const uint8_t* const* neighbours, int count, uint8_t* out);
// In place; the result is packed row by row from the start at the half width's stride.
void DownsampleImageHalf(uint8_t* texels, int width, int height, int strideBytes);
// Writes (width >> downsampleCount) x (height >> downsampleCount) texels to out.
void DilateAndDownsample(const uint8_t* image, int width, int height, int downsampleCount, int dilatePasses, uint8_t* out,
                         const int32_t* chartMap);
// Moves each texel's first byte to its end.
void ReorderARGBToRGBA(uint8_t* texels, int texelCount);
