#pragma once
// ConvertYCbCrToRGBA: a 4:2:0 YCbCr picture into RGBA32 bytes on the processor, in 6-bit
// fixed point (BT.601 limited range): R = (74Y + 102Cr − 14240) >> 6, G = (74Y − 25Cb − 52Cr
// + 8672) >> 6, B = (74Y + 127Cb − 17440) >> 6, each clamped to 0..255. Each chroma sample
// serves a 2 × 2 block. Alpha: 255; the luma sample width to the right (a double-width luma
// plane, colour left, alpha right); or a separate alpha plane. Integers only, no table;
// each chroma row's terms are worked out once (16-bit), spread over the columns, for its two luma rows.
//
// Runs on whichever thread decodes; it touches only its record and the destination.

#include <stdint.h>

class ImageView;

// How the converter finds alpha: any value below 256 with a non-zero low byte takes it from
// the luma plane's right half; 256 and above from the separate plane.
enum : uint16_t
{
    kYCbCrNoAlpha = 0,
    kYCbCrSplitAlpha = 1,
    kYCbCrSeparateAlpha = 256,
};

struct YCbCrPlaneStride
{
    int32_t stride = 0;
    int32_t unused0 = 0;
    int32_t unused1 = 0;
};

struct YCbCrConverter
{
    const uint8_t* y = nullptr;
    const uint8_t* cb = nullptr;
    const uint8_t* cr = nullptr;
    const uint8_t* alpha = nullptr;
    uint8_t* destination = nullptr;
    int32_t destinationRowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    YCbCrPlaneStride yStride;
    YCbCrPlaneStride cbStride;
    YCbCrPlaneStride crStride;
    YCbCrPlaneStride alphaStride;
    uint16_t alphaMode = kYCbCrNoAlpha;
    // 1: the first luma row has a chroma row to itself and the rows after it pair up; how a
    // picture of odd height reads bottom row first. 0: rows pair from the first.
    uint8_t chromaRowPhase = 0;
};

// Takes the destination's pixels, row bytes, width and height into the record, then
// converts. Strides may be negative (pictures flipped in place); luma row r reads chroma
// row (r + chromaRowPhase) / 2.
void ConvertYCbCrToRGBA(YCbCrConverter& converter, const ImageView& destination);
