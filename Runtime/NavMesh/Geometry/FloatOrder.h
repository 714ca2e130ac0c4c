#pragma once
// A total order over floats for the sorts of the obstacle geometry and the carving: numbers
// keep their order (-0 and +0 are equal), NaN sorts after +infinity (-NaN before
// -infinity). Points and boxes are read from tile bytes and shapes that may carry NaN, and
// a sort whose comparison is not a strict weak order may read past its array.

#include <stdint.h>
#include <string.h>

inline int32_t FloatOrderKey(float value)
{
    value += 0.0f;  // -0 becomes +0
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    const uint32_t magnitudeFlip = uint32_t(int32_t(bits) >> 31) & 0x7FFFFFFFu;
    return int32_t(bits ^ magnitudeFlip);
}
