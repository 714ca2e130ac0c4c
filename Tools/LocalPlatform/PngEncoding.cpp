/*
 * Turns raw RGBA pixels into a PNG held in memory by calling libpng's simplified writer twice,
 * first for the size and then for the bytes.
 */
#include "Tools/LocalPlatform/PngEncoding.h"

#include <png.h>

namespace localplatform
{
    bool EncodePngRgba(const std::vector<uint8_t>& rgba, int width, int height, std::string* png)
    {
        png->clear();
        // Widening to size_t before multiplying keeps the product out of int range limits.
        if (width <= 0 || height <= 0 || rgba.size() != (size_t)width * (size_t)height * 4)
            return false;
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        image.width = (png_uint_32)width;
        image.height = (png_uint_32)height;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // A null buffer makes libpng only report the size needed.
        if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
            return false;
        png->resize(size);
        const bool ok = png_image_write_to_memory(&image, &(*png)[0], &size, 0, rgba.data(), 0, nullptr) != 0;
        png->resize(ok ? size : 0);
        png_image_free(&image);
        return ok;
    }
}
