#pragma once
// [SECTION] ETC1, ETC2 and EAC-alpha block decoders into RGBA32 (bytes R, G, B, A).
// Blocks are read in row-major order, each 8-byte half as a big-endian 64-bit value.
// The image decoders read at most sourceBytes bytes (a block beyond them is written as
// zero pixels) and never write outside dstWidth x dstHeight.

#include <stddef.h>
#include <stdint.h>

// Block routines: `pixels` is the block's first output pixel, `pitch` the output row
// bytes; only `columns` x `rows` of the block are stored.
void DecodeETCRGBBlock(uint64_t block, uint8_t* pixels, int pitch, int columns, int rows);
void DecodeETCRGBA1Block(uint64_t block, uint8_t* pixels, int pitch, int columns, int rows);
void DecodeETCColorBlock(uint64_t block, uint8_t* pixels, int pitch, int columns, int rows);  // R, G, B only
void DecodeEACAlphaBlock(uint64_t block, uint8_t* pixels, int pitch, int columns, int rows);  // A only

void DecodeETCRGBImage(uint8_t* dst, const uint8_t* src, size_t sourceBytes, int srcWidth, int srcHeight, int dstWidth, int dstHeight);
void DecodeETCRGBA1Image(uint8_t* dst, const uint8_t* src, size_t sourceBytes, int srcWidth, int srcHeight, int dstWidth, int dstHeight);
void DecodeETCRGBA8Image(uint8_t* dst, const uint8_t* src, size_t sourceBytes, int srcWidth, int srcHeight, int dstWidth, int dstHeight);
