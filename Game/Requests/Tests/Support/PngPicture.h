/*
 * Encodes a picture of the asked size in memory with libpng, each channel 0x80, and returns the
 * PNG bytes, or an empty string when libpng reports an error.
 */
#pragma once
// PNG bytes of a plain RGBA picture (libpng), for the picture downloads' tests.

#include <png.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace game_test
{
    inline std::string PngPicture(uint32_t width, uint32_t height)
    {
        std::string out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports a failed write by jumping back here, so this must be set before the calls
        // below.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            return std::string();
        }
        png_set_write_fn(
            png, &out, [](png_structp p, png_bytep data, png_size_t length) { static_cast<std::string*>(png_get_io_ptr(p))->append((const char*)data, length); },
            nullptr);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Four bytes per pixel, so width 2 gives 8 bytes; the same row serves for each y.
        std::vector<uint8_t> row(width * 4, 0x80);
        for (uint32_t y = 0; y < height; ++y)
            png_write_row(png, row.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        return out;
    }
}
