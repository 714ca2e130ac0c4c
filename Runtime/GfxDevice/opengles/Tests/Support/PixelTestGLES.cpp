/*
 * Reads the framebuffer into an Image, builds the Image a shape should give, and compares the two
 * channel by channel. Both keep their rows bottom-up, so Compare indexes them alike and only
 * WritePng turns the order round. A match leaves the disk alone; a mismatch of pixels produces a
 * message and three PNG files, while a mismatch of sizes produces just the message.
 */
#include "Runtime/GfxDevice/opengles/Tests/Support/PixelTestGLES.h"

#include <png.h>
#include <stdio.h>

#include <filesystem>
#include <system_error>
#include <stdlib.h>

#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

namespace pixel_test
{
    Image ReadFramebuffer(int width, int height)
    {
        // The image starts zeroed, so without a wrapper or the entry point the caller gets
        // transparent black of the requested size. RGBA rows are width * 4 bytes long, so GL's
        // default pack alignment of 4 adds no padding and the buffer fits.
        Image image(width, height);
        GLWrapperGLES* gl = GetActiveGLWrapper();
        if (gl != nullptr && gl->gl.glReadPixels != nullptr)
            gl->gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        return image;
    }

    Image Analytic(int width, int height, const std::function<bool(float, float)>& inside, const uint8_t insideColor[4],
                   const uint8_t outsideColor[4])
    {
        Image image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* color = inside(x + 0.5f, y + 0.5f) ? insideColor : outsideColor;
                for (int c = 0; c < 4; ++c)
                    image.At(x, y)[c] = color[c];
            }
        return image;
    }

    bool WritePng(const Image& image, const std::string& path)
    {
        FILE* file = fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
        // libpng reports errors by jumping back to this setjmp, so a failure in any png call below
        // also ends in this branch, which frees both structs and closes the file. The null tests
        // come first because png_jmpbuf needs a valid png.
        if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            fclose(file);
            return false;
        }
        png_init_io(png, file);
        png_set_IHDR(png, info, (png_uint_32)image.width, (png_uint_32)image.height, 8, PNG_COLOR_TYPE_RGBA,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // PNG rows run top-down.
        for (int y = image.height - 1; y >= 0; --y)
            png_write_row(png, const_cast<png_bytep>(image.At(0, y)));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return true;
    }

    bool Compare(const Image& actual, const Image& expected, int tolerance, const std::string& name,
                 std::string& message)
    {
        if (actual.width != expected.width || actual.height != expected.height)
        {
            message = "image sizes differ";
            return false;
        }
        Image diff(actual.width, actual.height);
        int mismatches = 0;
        char first[160] = {};
        for (int y = 0; y < actual.height; ++y)
            for (int x = 0; x < actual.width; ++x)
            {
                bool bad = false;
                for (int c = 0; c < 4; ++c)
                {
                    const int d = abs((int)actual.At(x, y)[c] - (int)expected.At(x, y)[c]);
                    bad |= d > tolerance;
                    // Differences are shown four times enlarged and capped: 3 becomes 12, 64 and
                    // more become 255. Alpha is kept opaque so the picture can be viewed; an alpha
                    // difference still counts through bad.
                    diff.At(x, y)[c] = c == 3 ? 255 : (uint8_t)(d * 4 > 255 ? 255 : d * 4);
                }
                // The increment runs only for bad pixels, once per pixel however many channels
                // differ, and only the first one sees 0.
                if (bad && mismatches++ == 0)
                {
                    const uint8_t* a = actual.At(x, y);
                    const uint8_t* e = expected.At(x, y);
                    snprintf(first, sizeof(first), "first at (%d, %d): (%d, %d, %d, %d) instead of (%d, %d, %d, %d)", x,
                             y, a[0], a[1], a[2], a[3], e[0], e[1], e[2], e[3]);
                }
            }
        if (mismatches == 0)
            return true;
        // Under the temporary folder, so a failing run leaves nothing in the source tree.
        std::error_code error;
        // The error_code overloads keep a file system failure from throwing out of the comparison.
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error) / "morva-pixel-tests";
        std::filesystem::create_directories(folder, error);
        // The name becomes part of the file names, so two comparisons sharing one overwrite each
        // other's images.
        const std::string stem = (folder / name).string();
        WritePng(actual, stem + "-actual.png");
        WritePng(expected, stem + "-expected.png");
        WritePng(diff, stem + "-diff.png");
        message = std::to_string(mismatches) + " pixels differ; " + first + "; images written as " + stem + "-*.png";
        return false;
    }

    bool InsideTriangle(float px, float py, const float a[2], const float b[2], const float c[2])
    {
        auto edge = [](const float p[2], const float q[2], float x, float y) {
            // Twice the signed area of p, q and the point, positive on the left of p to q: from
            // (0, 0) to (4, 0), the point (1, 1) gives 4 * 1 - 0 * 1 = 4.
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0]);
        };
        const float e0 = edge(a, b, px, py), e1 = edge(b, c, px, py), e2 = edge(c, a, px, py);
        // Accepting either sign makes the winding irrelevant, and a zero puts points on an edge
        // inside.
        return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
    }
}
