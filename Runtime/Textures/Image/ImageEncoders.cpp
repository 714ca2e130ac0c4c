/*
 * Encodes an image view as PNG, JPEG or EXR and appends the bytes to an array. Each encoder brings
 * the image into a format its library takes, with InFormat converting only when needed, and writes
 * the rows from last to first. PNG and JPEG data arrives in pieces through library callbacks, so a
 * failed encode may have appended some of it, and the array is cut back to its entry size. EXR
 * data arrives as one finished block and is appended only on success.
 */
#include "Runtime/Textures/Image/ImageEncoders.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <png.h>
#include <tinyexr.h>

#include "Runtime/Files/FileOperations.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Image/JpegErrorManager.h"

namespace
{
    // Grows to the larger of the need and one and a half times the capacity, then appends.
    void Append(dynamic_array<uint8_t>& output, const void* bytes, size_t count)
    {
        // Growing by half keeps many small writes from reallocating each time. With capacity 4096
        // and size 4000, adding 200 bytes reserves 6144; adding 5000 reserves the 9000 needed.
        const size_t size = output.size(), needed = size + count;
        if (needed > output.capacity())
        {
            const size_t grown = output.capacity() + output.capacity() / 2;
            output.reserve(needed > grown ? needed : grown);
        }
        output.resize_without_fill(needed, true);
        memcpy(output.data() + size, bytes, count);
    }

    // A view of the image in `format`, converted into `buffer` when it is not already.
    const ImageView& InFormat(const ImageView& image, TextureFormat format, ImageBuffer& buffer)
    {
        // The result refers either to the caller's image or to the buffer, so both must outlive
        // its use. If the buffer could not be set up, the result is empty, which the encoders test
        // for.
        if (image.GetFormat() == format)
            return image;
        buffer.Reformat(image.GetWidth(), image.GetHeight(), format, true);
        // A pair the blitter has no route for writes nothing: encode zeros, not stale memory.
        if (!buffer.IsEmpty())
            memset(buffer.GetImageData(), 0, (size_t)buffer.GetRowBytes() * buffer.GetHeight());
        buffer.BlitImage(image, 0);
        return buffer;
    }

    // [SECTION] PNG

    void PngWrite(png_structp png, png_bytep data, size_t length)
    {
        Append(*static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png)), data, length);
    }
    // Memory output has nothing to flush. The callback is still supplied because libpng's default
    // would treat the output pointer as a FILE.
    void PngFlush(png_structp) {}

    // No object with a destructor lives in this frame: libpng errors jump back into it.
    bool WritePng(const ImageView& image, dynamic_array<uint8_t>& output)
    {
        png_structp png = png_create_write_struct("1.6.10", nullptr, nullptr, nullptr);
        if (png == nullptr)
            return false;
        png_infop info = png_create_info_struct(png);
        if (info == nullptr)
        {
            png_destroy_write_struct(&png, nullptr);
            return false;
        }
        // An error in a later libpng call lands here. Bytes already appended stay in the output,
        // and EncodeImageToPNG removes them.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_set_write_fn(png, &output, PngWrite, PngFlush);
        // Level 1 favours speed over size.
        png_set_compression_level(png, 1);
        // The image must be RGBA32 or RGB24: anything that isn't RGBA32 is described to libpng as
        // three channels of 8 bits.
        png_set_IHDR(png, info, (png_uint_32)image.GetWidth(), (png_uint_32)image.GetHeight(), 8,
                     image.GetFormat() == kTexFormatRGBA32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The view's last row becomes the first row of the file.
        for (int y = image.GetHeight() - 1; y >= 0; --y)
            png_write_row(png, image.GetRowPtr(y));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return true;
    }

    // [SECTION] JPEG

    constexpr size_t kJpegOutputBufferSize = 65535;

    // The libjpeg part must come first, because the callbacks cast cinfo->dest to the whole
    // structure. pending is the number of bytes left in the buffer when compression ends.
    struct JpegDestination
    {
        jpeg_destination_mgr pub;
        dynamic_array<uint8_t>* output;
        JOCTET* buffer;
        size_t pending;
    };

    void JpegInitDestination(j_compress_ptr cinfo)
    {
        JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
        d->pub.next_output_byte = d->buffer;
        d->pub.free_in_buffer = kJpegOutputBufferSize;
    }
    boolean JpegEmptyOutputBuffer(j_compress_ptr cinfo)
    {
        JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
        // libjpeg calls this when the buffer is full and expects the whole of it to be written,
        // whatever free_in_buffer says at that moment.
        Append(*d->output, d->buffer, kJpegOutputBufferSize);
        d->pub.next_output_byte = d->buffer;
        d->pub.free_in_buffer = kJpegOutputBufferSize;
        return TRUE;
    }
    void JpegTermDestination(j_compress_ptr cinfo)
    {
        JpegDestination* d = reinterpret_cast<JpegDestination*>(cinfo->dest);
        // Only the count is noted here, and WriteJpeg appends the rest after the library is done.
        // With 65000 bytes free, 535 are pending.
        d->pending = kJpegOutputBufferSize - d->pub.free_in_buffer;
    }

    // As WritePng: library errors jump back here; only trivially destructible locals.
    bool WriteJpeg(const ImageView& image, dynamic_array<uint8_t>& output, int quality, JOCTET* buffer)
    {
        jpeg_compress_struct cinfo;
        JpegErrorManager errors;
        // Zeroing lets the destroy call in the error branch work even if creating the compressor
        // is what failed.
        memset(&cinfo, 0, sizeof(cinfo));
        cinfo.err = InitJpegErrorManager(errors);
        if (setjmp(errors.jump))
        {
            jpeg_destroy_compress(&cinfo);
            return false;
        }
        jpeg_create_compress(&cinfo);
        JpegDestination destination;
        destination.pub.init_destination = JpegInitDestination;
        destination.pub.empty_output_buffer = JpegEmptyOutputBuffer;
        destination.pub.term_destination = JpegTermDestination;
        destination.output = &output;
        destination.buffer = buffer;
        destination.pending = 0;
        // The destination lives in this frame, which is enough because the compressor is destroyed
        // before the function returns.
        cinfo.dest = &destination.pub;
        cinfo.image_width = (JDIMENSION)image.GetWidth();
        cinfo.image_height = (JDIMENSION)image.GetHeight();
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        // FALSE lets low qualities use quantization values above 255, beyond what baseline JPEG
        // allows.
        jpeg_set_quality(&cinfo, quality, FALSE);
        // TRUE writes the full set of tables, so the output is a complete JPEG stream on its own.
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height)
        {
            // next_scanline counts file rows from the top, so in an image of height 4 file row 0
            // comes from view row 3.
            JSAMPROW row = image.GetRowPtr(image.GetHeight() - 1 - (int)cinfo.next_scanline);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        Append(output, buffer, destination.pending);
        return true;
    }

    // If several flags are set, ZIP wins over RLE and RLE over PIZ; with none of them the data is
    // stored uncompressed.
    int EXRCompression(int flags)
    {
        if (flags & kEXRCompressZIP)
            return TINYEXR_COMPRESSIONTYPE_ZIP;
        if (flags & kEXRCompressRLE)
            return TINYEXR_COMPRESSIONTYPE_RLE;
        if (flags & kEXRCompressPIZ)
            return TINYEXR_COMPRESSIONTYPE_PIZ;
        return TINYEXR_COMPRESSIONTYPE_NONE;
    }
}

bool EncodeImageToPNG(const ImageView& image, dynamic_array<uint8_t>& output)
{
    if (image.IsEmpty())
        return false;
    // The array may already hold data, so the entry size marks where this image starts and where
    // to cut on failure.
    const size_t entry = output.size();
    output.reserve(entry + 4096);
    ImageBuffer converted;
    // Alpha is written only if the source format has it; other images become three-channel files.
    const ImageView& source =
        InFormat(image, HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24, converted);
    if (source.IsEmpty() || !WritePng(source, output))
    {
        output.resize_without_fill(entry);
        return false;
    }
    return !output.empty();
}

bool EncodeImageToJPG(const ImageView& image, dynamic_array<uint8_t>& output, int quality)
{
    if (image.IsEmpty())
        return false;
    const size_t entry = output.size();
    ImageBuffer converted;
    const ImageView& source = InFormat(image, kTexFormatRGB24, converted);
    // Allocated here and not in WriteJpeg, so that it is freed in one place whether the encoder
    // succeeds or a library error cuts it short.
    JOCTET* buffer = static_cast<JOCTET*>(MORVA_MALLOC(kMemTempAlloc, kJpegOutputBufferSize));
    // The tests run in order, so the encoder starts only with a buffer and a non-empty image.
    const bool ok = buffer != nullptr && !source.IsEmpty() && WriteJpeg(source, output, quality, buffer);
    if (buffer != nullptr)
        MORVA_FREE(kMemTempAlloc, buffer);
    if (!ok)
    {
        output.resize_without_fill(entry);
        return false;
    }
    return !output.empty();
}

bool EncodeImageToEXR(const ImageView& image, dynamic_array<uint8_t>& output, int flags)
{
    if (image.IsEmpty())
        return false;
    const bool alpha = HasAlphaTextureFormat(image.GetFormat());
    ImageBuffer converted;
    // The file's channels are filled from 32-bit floats whatever the source format is; the stored
    // precision is chosen separately below.
    const ImageView& source = InFormat(image, alpha ? kTexFormatRGBAFloat : kTexFormatRGBFloat, converted);
    if (source.IsEmpty())
        return false;
    const int channels = alpha ? 4 : 3;
    const int width = source.GetWidth(), height = source.GetHeight();
    const size_t plane = (size_t)width * height;
    // The library takes one array per channel, so the interleaved pixels are split into
    // consecutive planes in a single block.
    float* planes = static_cast<float*>(MORVA_MALLOC(kMemTempAlloc, sizeof(float) * plane * channels));
    if (planes == nullptr)
        return false;
    // Planes in channel order R, G, B, A; rows from the image's last row up.
    for (int y = 0; y < height; ++y)
    {
        // In a 2 x 2 RGB image a plane has 4 values, so the green value of the second pixel in the
        // first output row lands at 4 + 0 + 1 = 5.
        const float* row = reinterpret_cast<const float*>(source.GetRowPtr(height - 1 - y));
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                planes[plane * c + (size_t)y * width + x] = row[x * channels + c];
    }

    EXRHeader header;
    InitEXRHeader(&header);
    EXRImage exr;
    InitEXRImage(&exr);
    EXRChannelInfo infos[4];
    memset(infos, 0, sizeof(infos));
    int pixelTypes[4], requestedTypes[4];
    unsigned char* pointers[4];
    // Header order is alphabetical: A (with alpha), B, G, R.
    const char names[4] = {'A', 'B', 'G', 'R'};
    // Maps each name to its plane in the block. Without alpha the loop starts at B, so entry 0
    // uses plane 2, entry 1 plane 1 and entry 2 plane 0.
    const int planeOf[4] = {3, 2, 1, 0};
    int n = 0;
    for (int k = alpha ? 0 : 1; k < 4; ++k, ++n)
    {
        infos[n].name[0] = names[k];
        pointers[n] = reinterpret_cast<unsigned char*>(planes + plane * planeOf[k]);
        pixelTypes[n] = TINYEXR_PIXELTYPE_FLOAT;
        // Input values are floats in both cases. Without kEXRFloat the library stores them as
        // 16-bit halves, which lose range and precision.
        requestedTypes[n] = (flags & kEXRFloat) ? TINYEXR_PIXELTYPE_FLOAT : TINYEXR_PIXELTYPE_HALF;
    }
    // The image and header only point at the local arrays and planes, so these must stay alive
    // until the save call returns.
    exr.images = pointers;
    exr.num_channels = channels;
    exr.width = width;
    exr.height = height;
    header.num_channels = channels;
    header.channels = infos;
    header.pixel_types = pixelTypes;
    header.requested_pixel_types = requestedTypes;
    header.compression_type = EXRCompression(flags);

    unsigned char* memory = nullptr;
    const char* error = nullptr;
    const size_t size = SaveEXRImageToMemory(&exr, &header, &memory, &error);
    // The error text is allocated by the library and has to be released by its own function.
    if (error != nullptr)
        FreeEXRErrorMessage(error);
    // The planes are no longer needed once the file is in memory, so they are freed before the
    // result is tested, which covers both outcomes.
    MORVA_FREE(kMemTempAlloc, planes);
    if (size == 0 || memory == nullptr)
    {
        // The output hasn't been touched at this point, so there is nothing to cut back.
        free(memory);
        return false;
    }
    Append(output, memory, size);
    free(memory);
    return !output.empty();
}

// Encodes fully in memory before writing, so a failed encode returns without calling the file
// writer.
bool WriteImageToPNGFile(const ImageView& image, const char* path)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!EncodeImageToPNG(image, bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
