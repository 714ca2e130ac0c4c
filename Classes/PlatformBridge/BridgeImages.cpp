#include "Classes/PlatformBridge/BridgeImages.h"

#include <setjmp.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include <jpeglib.h>
#include <png.h>
#include <stb_image_resize.h>

#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
    struct JpegError
    {
        jpeg_error_mgr manager;
        jmp_buf jump;
    };

    void OnJpegError(j_common_ptr info)
    {
        longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
    }

    void OnJpegMessage(j_common_ptr)
    {
    }

    bool DecodeJpeg(const std::vector<uint8_t>& bytes, BridgePicture& out)
    {
        jpeg_decompress_struct info;
        JpegError error;
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = &OnJpegError;
        error.manager.output_message = &OnJpegMessage;
        // Only plain locals below: a jump back out of libjpeg must leave nothing half built.
        BridgePicture* picture = &out;
        if (setjmp(error.jump) != 0)
        {
            jpeg_destroy_decompress(&info);
            picture->rgb.clear();
            return false;
        }
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), (unsigned long)bytes.size());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        if (info.output_components != 3 || info.output_width == 0 || info.output_height == 0 ||
            (uint64_t)info.output_width * info.output_height > (64u << 20))
        {
            jpeg_destroy_decompress(&info);
            return false;
        }
        picture->width = (int)info.output_width;
        picture->height = (int)info.output_height;
        picture->rgb.resize((size_t)picture->width * picture->height * 3);
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = &picture->rgb[(size_t)info.output_scanline * picture->width * 3];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        return true;
    }

    bool DecodePng(const std::vector<uint8_t>& bytes, BridgePicture& out)
    {
        png_image image;
        memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
            return false;
        image.format = PNG_FORMAT_RGB;
        if (image.width == 0 || image.height == 0 || (uint64_t)image.width * image.height > (64u << 20))
        {
            png_image_free(&image);
            return false;
        }
        out.width = (int)image.width;
        out.height = (int)image.height;
        out.rgb.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr))
        {
            png_image_free(&image);
            out.rgb.clear();
            return false;
        }
        return true;
    }
}

bool DecodeBridgePicture(const std::vector<uint8_t>& bytes, BridgePicture& out)
{
    out = BridgePicture();
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return DecodeJpeg(bytes, out);
    if (bytes.size() >= 8 && memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return DecodePng(bytes, out);
    return false;
}

bool EncodeBridgeJpeg(const BridgePicture& picture, float quality, std::vector<uint8_t>& out)
{
    if (picture.width <= 0 || picture.height <= 0 || picture.rgb.size() < (size_t)picture.width * picture.height * 3)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = (JDIMENSION)picture.width;
    info.image_height = (JDIMENSION)picture.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    const int q = (int)(quality * 100.0f + 0.5f);
    jpeg_set_quality(&info, q < 1 ? 1 : (q > 100 ? 100 : q), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(&picture.rgb[(size_t)info.next_scanline * picture.width * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return true;
}

bool ResizeBridgePicture(const BridgePicture& picture, int width, int height, BridgePicture& out)
{
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0)
        return false;
    out.width = width;
    out.height = height;
    out.rgb.resize((size_t)width * height * 3);
    return stbir_resize_uint8(picture.rgb.data(), picture.width, picture.height, 0, out.rgb.data(), width, height, 0, 3) != 0;
}

bool MakeBridgeThumbnail(const std::vector<uint8_t>& pictureBytes, int width, int height, float quality, std::vector<uint8_t>& out)
{
    BridgePicture picture, drawn, decoded;
    std::vector<uint8_t> encoded;
    if (!DecodeBridgePicture(pictureBytes, picture) || !ResizeBridgePicture(picture, width, height, drawn) ||
        !EncodeBridgeJpeg(drawn, quality, encoded) || !DecodeBridgePicture(encoded, decoded))
    {
        ErrorString("The share picture could not be read; the request goes without a thumbnail");
        return false;
    }
    return EncodeBridgeJpeg(decoded, quality, out);
}
