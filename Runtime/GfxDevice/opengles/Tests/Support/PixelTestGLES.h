#pragma once
// Pixel checks of the back end's tests: analytic expected images (a pixel is covered when
// its centre is inside the shape, the GL rule), a per-channel comparison with a tolerance,
// and, on a mismatch, the actual, expected and difference images written as PNG files
// beside the test binary so the failure can be looked at.

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

namespace pixel_test
{
    struct Image
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;  // rows bottom-up, as GL reads them

        Image() = default;
        Image(int w, int h) : width(w), height(h), rgba((size_t)w * h * 4, 0) {}
        uint8_t* At(int x, int y) { return &rgba[((size_t)y * width + x) * 4]; }
        const uint8_t* At(int x, int y) const { return &rgba[((size_t)y * width + x) * 4]; }
    };

    // The bound read framebuffer's pixels.
    Image ReadFramebuffer(int width, int height);

    // Per pixel: inside(centre x, centre y) chooses between the two colours.
    Image Analytic(int width, int height, const std::function<bool(float, float)>& inside, const uint8_t insideColor[4],
                   const uint8_t outsideColor[4]);

    // True when every channel is within tolerance; otherwise describes the first mismatch
    // and how many pixels differ in `message`, and writes <name>-actual/-expected/-diff.png under the temporary folder.
    bool Compare(const Image& actual, const Image& expected, int tolerance, const std::string& name,
                 std::string& message);

    bool WritePng(const Image& image, const std::string& path);

    // Pixel (x, y) against the colour, 1/255 per channel.
    inline ::testing::AssertionResult PixelIs(const Image& image, int x, int y, const uint8_t rgb[3])
    {
        const uint8_t* p = image.At(x, y);
        for (int c = 0; c < 3; ++c)
            if (abs((int)p[c] - (int)rgb[c]) > 1)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << (int)p[0] << ", " << (int)p[1]
                                                     << ", " << (int)p[2] << ")";
        return ::testing::AssertionSuccess();
    }

    // Whether a triangle (counter-clockwise or not) holds a point.
    bool InsideTriangle(float px, float py, const float a[2], const float b[2], const float c[2]);
}
