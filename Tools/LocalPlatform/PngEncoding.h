#pragma once
// [SECTION] The pictures the platform serves (avatars, goods) as PNG files, written with libpng.

#include <stdint.h>

#include <string>
#include <vector>

namespace localplatform
{
    // rgba: width * height pixels, 4 bytes each, rows top first. False (png left empty) when
    // libpng refuses the picture.
    bool EncodePngRgba(const std::vector<uint8_t>& rgba, int width, int height, std::string* png);
}
