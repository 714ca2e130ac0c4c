#pragma once
// [SECTION] The blitter's row routines and the tables that pick them. Internal to the
// blitter and its tests; everything the rest of the engine needs is in ImageBlitter.h.

#include <stdint.h>

#include "Runtime/Textures/TextureFormat.h"

// The argument block of every row routine.
struct BlitRowJob
{
    uint8_t* destination = nullptr;
    const uint8_t* source = nullptr;
    const uint8_t* source2 = nullptr;  // the row below; bilinear kernels only
    uint64_t count = 0;                // destination pixels
    uint32_t x = 0;                    // 16.16 source position of the first destination pixel
    int32_t xStep = 0;                 // 16.16
    uint32_t fraction = 0;             // integer kernels: low 16 bits of the 16.16 source y
    float fractionFloat = 0.0f;        // float kernels: in [0, 1)
    // Pixels in the source rows: the right-hand neighbour of a bilinear sample is clamped
    // to the last one, so no kernel reads past a row.
    uint32_t sourceWidth = 0;
};

using BlitRowFunction = void (*)(const BlitRowJob& job);

// One channel entry of a format descriptor: integer formats (bit count, shift, mask) of
// the channel in the little-endian pixel word; float and half formats (present, component
// index, 1 << index).
struct PixelChannelDesc
{
    int32_t bits, shift, mask;
};

struct PixelFormatDesc
{
    uint8_t isInteger, isFloat, isHalf;
    int32_t bytesPerPixel;
    PixelChannelDesc a, r, g, b;
};

// Any format without a descriptor of its own (1001 included) gets that of format 4.
const PixelFormatDesc& GetPixelFormatDesc(TextureFormat format);
bool HasOwnPixelFormatDesc(TextureFormat format);

// Entry v: v * 0.299, v * 0.587, v * 0.114 in single precision, truncated.
struct LuminanceEntry
{
    uint8_t r, g, b;
};
const LuminanceEntry* GetLuminanceTable();

enum RowFunctionKind
{
    kRowConvert = 0,
    kRowPointSample = 1,
    kRowBilinear = 2,
};

// Integer routines: conversion a -> b (only the direct pairs), point sampling for a's pixel
// size, bilinear kernel of a. Null when the table has no entry.
BlitRowFunction GetRowFunction(TextureFormat a, TextureFormat b, RowFunctionKind kind);
// Float list routines: float/half a -> b (both on the float list), format 5 -> float b,
// float a -> format 5, the float bilinear kernel of a. Null when there is none.
BlitRowFunction GetFloatConvertFunction(TextureFormat a, TextureFormat b);
BlitRowFunction GetARGB32ToFloatFunction(TextureFormat b);
BlitRowFunction GetFloatToARGB32Function(TextureFormat a);
BlitRowFunction GetFloatBilinearFunction(TextureFormat a);
// Clears (value | (pixel & keep)) and row swaps by pixel or unit size 1..4; null otherwise.
// Clear jobs pass value in `x` and keep in `fraction`; swaps exchange `count` units
// between `destination` and `source`.
BlitRowFunction GetClearFunction(int pixelSize);
BlitRowFunction GetRowSwapFunction(int unitSize);

bool IsIntegerBlitFormat(TextureFormat format);  // the eleven formats of the integer list
bool IsFloatBlitFormat(TextureFormat format);    // the eight of the float list

// A one-row conversion chain: one routine, or two through an intermediate format (5).
class RowConverter
{
public:
    RowConverter() = default;
    ~RowConverter();
    RowConverter(const RowConverter&) = delete;
    RowConverter& operator=(const RowConverter&) = delete;

    bool IsValid() const { return m_First != nullptr; }
    bool IsTwoStep() const { return m_TwoStep; }
    void ConvertRow(const BlitRowJob& job);
    void ReserveTemp(uint64_t pixels);

private:
    friend bool MakeRowConverter(TextureFormat source, TextureFormat destination, RowConverter& out);
    bool m_TwoStep = false;
    BlitRowFunction m_First = nullptr;
    BlitRowFunction m_Second = nullptr;
    uint8_t* m_Temp = nullptr;
    int32_t m_TempCapacity = 0;
    int32_t m_IntermediatePixelSize = 0;
};

// Any pair among the integer and float lists; false (converter left invalid) when there is
// no route.
bool MakeRowConverter(TextureFormat source, TextureFormat destination, RowConverter& out);
