#pragma once
// [SECTION] Software decoding of compressed levels into RGBA32 (bytes R, G, B, A), for
// devices that lack a compressed format and for CPU reads of compressed textures.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Textures/TextureFormat.h"

// Compressed, and the device's per-format support flag is false.
bool IsCompressedFormatUnsupported(TextureFormat format);
// One console line naming the format family.
void PrintDecompressionWarning(TextureFormat format);

// Decodes one level of width x height into a destination of dstWidth x dstHeight pixels
// (callers pass at least the format's minimum decode size). sourceBytes is what is
// available from the level's start: nothing past it is read. False, destination untouched,
// for formats without a decoder (DXT, ATC, EAC R/RG, BC4-BC7, crunched), and for PVRTC
// levels whose block grid is not a power of two on both sides.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const uint8_t* source, size_t sourceBytes,
                                   int dstWidth, int dstHeight, uint8_t* destination);
