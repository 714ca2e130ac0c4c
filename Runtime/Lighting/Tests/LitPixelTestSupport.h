#pragma once
// The lighting pixel tests' comparison: a read-back texel against a colour worked out on the
// CPU (clamped to [0, 1]), within 2/255 a channel.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"

namespace lightingtest
{
    inline ::testing::AssertionResult TexelIs(const pixel_test::Image& image, int x, int y, const Vector3f& expected)
    {
        const uint8_t* p = image.At(x, y);
        const float e[3] = {expected.x, expected.y, expected.z};
        for (int c = 0; c < 3; ++c)
        {
            const float clamped = e[c] < 0.0f ? 0.0f : (e[c] > 1.0f ? 1.0f : e[c]);
            if (fabsf((float)p[c] - clamped * 255.0f) > 2.0f)
                return ::testing::AssertionFailure() << "texel (" << x << ", " << y << ") is (" << (int)p[0] << ", "
                                                     << (int)p[1] << ", " << (int)p[2] << "), expected ("
                                                     << e[0] * 255.0f << ", " << e[1] * 255.0f << ", "
                                                     << e[2] * 255.0f << ")";
        }
        return ::testing::AssertionSuccess();
    }
}
