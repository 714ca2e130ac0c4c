#pragma once
// [SECTION] The play scripts' picture comparison: a screenshot against its golden, with
// masks for what may change between runs (pixel rectangles, origin top left). Pictures are
// RGBA rows, top row first; alpha is not compared.
// A picture differs from its golden when
//   - their sizes differ;
//   - more than 0.5 % of the pixels outside the masks are off (a channel off by more than
//     16);
//   - or one 32 x 32 block holds more than a tenth of its pixels off: a button moved by a
//     few pixels is far less than 0.5 % of a 1280 x 720 frame, but it is dense where it is.
// A golden of fewer than 8 colours outside the masks is refused, so a flat frame (an empty
// screen) can never become one.

#include <stdint.h>

#include <string>
#include <vector>

namespace imagecompare
{
    inline constexpr int kChannelTolerance = 16;
    inline constexpr double kMostPixelsOff = 0.005;
    inline constexpr int kBlockSide = 32;
    inline constexpr double kMostBlockPixelsOff = 0.1;
    inline constexpr int kFewestBlockPixels = 64;  // a block mostly under masks is not judged alone
    inline constexpr int kFewestGoldenColours = 8;

    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;  // width * height * 4
    };

    struct Rect
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // "X,Y,W,H" with W and H at least 1; false otherwise.
    bool ParseMask(const std::string& text, Rect* mask);

    bool ReadPng(const std::string& path, Picture* picture, std::string* error);
    bool WritePng(const std::string& path, const Picture& picture, std::string* error);

    // Distinct RGB colours outside the masks, counted up to limit.
    int CountColours(const Picture& picture, const std::vector<Rect>& masks, int limit);

    struct Comparison
    {
        bool sameSize = false;
        int64_t compared = 0;  // pixels outside the masks
        int64_t off = 0;
        int worstBlockX = 0, worstBlockY = 0;  // the block with the largest share off
        int worstBlockOff = 0, worstBlockPixels = 0;
        bool tooManyOff = false;
        bool denseBlock = false;
        bool Differs() const { return !sameSize || tooManyOff || denseBlock; }
        Picture difference;  // the actual, greyed, with the pixels off in red
    };

    Comparison Compare(const Picture& golden, const Picture& actual, const std::vector<Rect>& masks);
    // One line saying how the comparison came out.
    std::string Describe(const Comparison& comparison);
}
