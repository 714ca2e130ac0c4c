#pragma once
// [SECTION] High-quality resampling (BlitImage mode 3). The byte formats and growing float
// images go through stb_image_resize; shrinking float images use the non-negative Mitchell
// kernel ((m(x) + 2/27) * 27/35 on |x| < 2), which the library has no hook for, through a
// separable resampler of our own with the library's clamp edges, no alpha weighting and
// linear colour.

#include "Runtime/Textures/TextureFormat.h"

class ImageView;

// Resamples source into destination through an intermediate format; writes nothing when
// no intermediate format fits (half formats, among others).
void ResampleImageHighQuality(const ImageView& source, const ImageView& destination);
// The intermediate format mode 3 works in, or kTexFormatNone.
TextureFormat ChooseResampleFormat(TextureFormat source, TextureFormat destination);

enum ResampleKernel
{
    kResampleMitchell,             // B = C = 1/3
    kResampleCubicBSpline,
    kResampleNonNegativeMitchell,
};
float EvaluateResampleKernel(ResampleKernel kernel, float x);

// Our separable resampler on interleaved float pixels: one kernel per axis, clamped edges,
// weights normalised per output pixel. Strides are in bytes. False when work memory fails.
bool ResampleFloatPixels(const float* source, int sourceWidth, int sourceHeight, int sourceStride, float* destination,
                         int destinationWidth, int destinationHeight, int destinationStride, int channels,
                         ResampleKernel horizontal, ResampleKernel vertical);
