// The image codecs and mip-map generation beside the libraries called directly with the
// same settings and row loop (pixels per second, "items_per_second"):
// - PNG decode of a 1024 x 1024 RGBA file and a 1334 x 750 RGB file into ARGB32;
// - JPEG decode of a 1334 x 750 quality-75 file into RGB24;
// - PNG encode at zlib level 1 and JPEG encode at quality 75 of 1334 x 750 RGB24;
// - CreateMipMaps of 2048 x 2048 RGBA32 and RGBAHalf ("bytes_per_second" of level 0) beside a
//   plain 2 x 2 average loop.
#include <benchmark/benchmark.h>

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <png.h>

#include <random>
#include <vector>

#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Textures/Image/ImageDecoder.h"
#include "Runtime/Textures/Image/ImageEncoders.h"
#include "Runtime/Textures/Image/ImageMipMaps.h"
#include "Runtime/Textures/Image/ImageView.h"

namespace
{
    using Bytes = std::vector<uint8_t>;

    // A smooth picture with some noise: compresses like a photograph, not like a flat fill.
    Bytes Picture(int w, int h, int channels)
    {
        // The fixed seed gives the same picture for the same arguments on each call. Values wrap
        // at 256 in the cast: x = 1000, y = 40, c = 2 gives 3040 / 4 = 760, stored as 248 before
        // noise of 0 to 15. With eight channels, as the half-float mip case asks, the weight of y
        // goes down to -4 and still wraps into a byte.
        Bytes p((size_t)w * h * channels);
        std::mt19937 rng(78);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < channels; ++c)
                    p[((size_t)y * w + x) * channels + c] = (uint8_t)((x * (c + 1) + y * (3 - c)) / 4 + (rng() & 15));
        return p;
    }

    // Called by libpng for each piece of output; the io pointer is the vector given to
    // png_set_write_fn. It only appends, so the encoder's caller has to pass an empty vector to
    // get a single file.
    void AppendPng(png_structp png, png_bytep data, size_t n)
    {
        Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
        out->insert(out->end(), data, data + n);
    }

    // libpng direct: level 1, last row first, as our encoder.
    bool DirectPngEncode(const Bytes& pixels, int w, int h, int channels, Bytes& out)
    {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // A libpng error in the calls below jumps back here with a nonzero value. The vector may
        // then already hold part of a file.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_set_write_fn(png, &out, AppendPng, nullptr);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, w, h, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Memory holds the bottom row first while PNG stores the top row first. For 1334 x 750 RGB
        // the first row written starts at byte 749 * 4002 = 2997498.
        for (int y = h - 1; y >= 0; --y)
            png_write_row(png, const_cast<uint8_t*>(pixels.data()) + (size_t)y * w * channels);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return true;
    }

    // A read position over bytes it does not own; the vector must outlive the decode.
    struct ReadState
    {
        const Bytes* bytes;
        size_t at;
    };
    void ReadPng(png_structp png, png_bytep data, size_t n)
    {
        ReadState* s = static_cast<ReadState*>(png_get_io_ptr(png));
        // libpng expects exactly n bytes or an error. png_error does not return but jumps to the
        // setjmp in DirectPngDecode, so the copy is not reached when too few bytes are left.
        // Reading up to the exact end is allowed.
        if (s->at + n > s->bytes->size())
            png_error(png, "short");
        memcpy(data, s->bytes->data() + s->at, n);
        s->at += n;
    }

    // libpng direct with our decoder's transforms for ARGB32 and its row loop (flipped rows).
    bool DirectPngDecode(const Bytes& file, uint8_t* pixels)
    {
        // The caller's buffer must hold width * height * 4 bytes, whatever the file's channel
        // count, since the transforms below bring both test files to four bytes a pixel.
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        std::vector<png_bytep> rows;
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_read_struct(&png, &info, nullptr);
            return false;
        }
        ReadState state{&file, 0};
        png_set_read_fn(png, &state, ReadPng);
        png_read_info(png, info);
        const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        // An RGB file has no alpha to move, so an opaque 255 is put before each pixel; for an RGBA
        // file the swap below moves alpha to the front. Either way the bytes come out as A, R, G,
        // B.
        if ((png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0)
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(png);
        // The two test files are 8-bit RGB and RGBA, so the conversions for 16-bit, packed,
        // palette, tRNS and gray images leave their pixels alone.
        png_set_strip_16(png);
        png_set_packing(png);
        // Chunks with a wrong checksum are used without a warning.
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
        png_set_palette_to_rgb(png);
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_tRNS_to_alpha(png);
        png_set_gray_to_rgb(png);
        // Gives 1 for the files made here, which are not interlaced, and 7 for an Adam7 file. It
        // has to come before png_read_update_info, which applies the transforms requested so far
        // to the row layout.
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        rows.resize(h);
        // File row 0 goes to the last row of the buffer. This undoes the encoder's flip, so the
        // decoded picture has the row order of Picture.
        for (uint32_t y = 0; y < h; ++y)
            rows[y] = pixels + (size_t)(h - 1 - y) * w * 4;
        // Each pass goes over the same row pointers, as an interlaced image is completed in place.
        for (int pass = 0; pass < passes; ++pass)
            png_read_rows(png, rows.data(), nullptr, h);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }

    Bytes DirectJpegEncode(const Bytes& rgb, int w, int h, int quality)
    {
        jpeg_compress_struct c;
        jpeg_error_mgr errors;
        // The standard handler ends the process on a fatal error, so there is no failure path to
        // return through.
        c.err = jpeg_std_error(&errors);
        jpeg_create_compress(&c);
        unsigned char* memory = nullptr;
        unsigned long size = 0;
        // With a null pointer and size 0 the library allocates the output itself and enlarges it
        // as needed; the caller has to free it.
        jpeg_mem_dest(&c, &memory, &size);
        c.image_width = w, c.image_height = h, c.input_components = 3, c.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, which must be set first. They also set a quality
        // of their own, so jpeg_set_quality comes after them.
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, quality, FALSE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height)
        {
            // next_scanline advances with each write, so scanline 0 takes the last row in memory
            // and the file ends up top row first.
            JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + (size_t)(h - 1 - c.next_scanline) * w * 3;
            jpeg_write_scanlines(&c, &row, 1);
        }
        // The pointer and size are final only once compression is finished. Destroying the
        // compressor does not release this memory, so it can still be copied out afterwards and
        // then freed.
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        Bytes out(memory, memory + size);
        free(memory);
        return out;
    }

    void DirectJpegDecode(const Bytes& file, uint8_t* pixels)
    {
        jpeg_decompress_struct d;
        jpeg_error_mgr errors;
        d.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, file.data(), file.size());
        jpeg_read_header(&d, TRUE);
        // Reading the header picks a default output space, so the choice is made after it and
        // before decompression starts. The output is three bytes a pixel with unpadded rows, and
        // the caller's buffer must be that large.
        d.out_color_space = JCS_RGB;
        jpeg_start_decompress(&d);
        // The output dimensions are settled by jpeg_start_decompress, so they are read after it.
        const uint32_t h = d.output_height, w = d.output_width;
        while (d.output_scanline < h)
        {
            JSAMPROW row = pixels + (size_t)(h - 1 - d.output_scanline) * w * 3;
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
    }

    struct PngCase
    {
        int w, h, channels;
    };
    // Indexed by the benchmark argument: 0 is the RGBA file, 1 the RGB file. PngFile keeps one
    // slot for each entry, so a new case needs a larger array there.
    constexpr PngCase kPngCases[] = {{1024, 1024, 4}, {1334, 750, 3}};

    const Bytes& PngFile(int index)
    {
        static Bytes files[2];
        Bytes& f = files[index];
        // An empty slot means not yet encoded. The file is made on first use, before the caller's
        // timed loop, and both decoders then read the same bytes.
        if (f.empty())
        {
            const PngCase& c = kPngCases[index];
            DirectPngEncode(Picture(c.w, c.h, c.channels), c.w, c.h, c.channels, f);
        }
        return f;
    }

    void BM_PngDecode_Ours(benchmark::State& state)
    {
        const PngCase& c = kPngCases[state.range(0)];
        const Bytes& file = PngFile((int)state.range(0));
        // Four bytes a pixel even for the RGB file, because the output is ARGB32.
        Bytes pixels((size_t)c.w * c.h * 4);
        for (auto _ : state)
        {
            // Decoder and source are made anew on each pass, so each decode starts at the
            // beginning of the file and setup is part of the time, as it is on the libpng side.
            PngDecoder decoder;
            MemoryImageSource source{file.data(), file.size()};
            decoder.SetSource(&source, MemoryImageSource::Read);
            decoder.Decode(pixels.data(), c.w * 4, true, kTexFormatARGB32);
            benchmark::DoNotOptimize(pixels.data());
        }
        state.SetItemsProcessed(state.iterations() * c.w * c.h);
    }
    void BM_PngDecode_Libpng(benchmark::State& state)
    {
        const PngCase& c = kPngCases[state.range(0)];
        const Bytes& file = PngFile((int)state.range(0));
        Bytes pixels((size_t)c.w * c.h * 4);
        for (auto _ : state)
        {
            DirectPngDecode(file, pixels.data());
            benchmark::DoNotOptimize(pixels.data());
        }
        state.SetItemsProcessed(state.iterations() * c.w * c.h);
    }
    BENCHMARK(BM_PngDecode_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_PngDecode_Libpng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

    constexpr int kPhotoW = 1334, kPhotoH = 750;
    const Bytes& Photo()
    {
        static Bytes p = Picture(kPhotoW, kPhotoH, 3);
        return p;
    }

    void BM_JpegDecode_Ours(benchmark::State& state)
    {
        // Static because the library may call this function several times while it settles on an
        // iteration count; the file is encoded only once. The libjpeg benchmark builds its own
        // copy from the same picture and quality, so the inputs match.
        static const Bytes file = DirectJpegEncode(Photo(), kPhotoW, kPhotoH, 75);
        Bytes pixels((size_t)kPhotoW * kPhotoH * 3);
        for (auto _ : state)
        {
            JpegDecoder decoder;
            MemoryImageSource source{file.data(), file.size()};
            decoder.SetSource(&source, MemoryImageSource::Read);
            decoder.Decode(pixels.data(), kPhotoW * 3, true, kTexFormatRGB24);
            benchmark::DoNotOptimize(pixels.data());
        }
        state.SetItemsProcessed(state.iterations() * kPhotoW * kPhotoH);
    }
    void BM_JpegDecode_Libjpeg(benchmark::State& state)
    {
        static const Bytes file = DirectJpegEncode(Photo(), kPhotoW, kPhotoH, 75);
        Bytes pixels((size_t)kPhotoW * kPhotoH * 3);
        for (auto _ : state)
        {
            DirectJpegDecode(file, pixels.data());
            benchmark::DoNotOptimize(pixels.data());
        }
        state.SetItemsProcessed(state.iterations() * kPhotoW * kPhotoH);
    }
    BENCHMARK(BM_JpegDecode_Ours)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_JpegDecode_Libjpeg)->Unit(benchmark::kMillisecond);

    void BM_PngEncode_Ours(benchmark::State& state)
    {
        // The view points at the shared picture, with unpadded rows of 4002 bytes. The cast only
        // satisfies the parameter type: a write through it would change the input of the other
        // photo benchmarks.
        const ImageView image(kPhotoW, kPhotoH, kPhotoW * 3, kTexFormatRGB24, const_cast<uint8_t*>(Photo().data()));
        for (auto _ : state)
        {
            // A fresh array on each pass, so growing the output is timed, as it is on the libpng
            // side.
            dynamic_array<uint8_t> out;
            EncodeImageToPNG(image, out);
            benchmark::DoNotOptimize(out.data());
        }
        state.SetItemsProcessed(state.iterations() * kPhotoW * kPhotoH);
    }
    void BM_PngEncode_Libpng(benchmark::State& state)
    {
        for (auto _ : state)
        {
            Bytes out;
            out.reserve(4096);
            DirectPngEncode(Photo(), kPhotoW, kPhotoH, 3, out);
            benchmark::DoNotOptimize(out.data());
        }
        state.SetItemsProcessed(state.iterations() * kPhotoW * kPhotoH);
    }
    BENCHMARK(BM_PngEncode_Ours)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_PngEncode_Libpng)->Unit(benchmark::kMillisecond);

    void BM_JpegEncode_Ours(benchmark::State& state)
    {
        const ImageView image(kPhotoW, kPhotoH, kPhotoW * 3, kTexFormatRGB24, const_cast<uint8_t*>(Photo().data()));
        for (auto _ : state)
        {
            dynamic_array<uint8_t> out;
            EncodeImageToJPG(image, out, 75);
            benchmark::DoNotOptimize(out.data());
        }
        state.SetItemsProcessed(state.iterations() * kPhotoW * kPhotoH);
    }
    void BM_JpegEncode_Libjpeg(benchmark::State& state)
    {
        for (auto _ : state)
        {
            // The time includes copying the finished file from libjpeg's memory into the returned
            // vector.
            Bytes out = DirectJpegEncode(Photo(), kPhotoW, kPhotoH, 75);
            benchmark::DoNotOptimize(out.data());
        }
        state.SetItemsProcessed(state.iterations() * kPhotoW * kPhotoH);
    }
    BENCHMARK(BM_JpegEncode_Ours)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_JpegEncode_Libjpeg)->Unit(benchmark::kMillisecond);

    // A power of two, so halving reaches 1 exactly and each level of the plain loop has an even
    // side to average.
    constexpr int kMipSize = 2048;

    void BM_CreateMipMaps(benchmark::State& state)
    {
        const TextureFormat format = state.range(0) == 0 ? kTexFormatRGBA32 : kTexFormatRGBAHalf;
        const int bpp = format == kTexFormatRGBA32 ? 4 : 8;
        Bytes pixels(GetFullMipChainSize(kMipSize, kMipSize, format));
        // One byte per channel of bpp channels makes exactly the size of level 0 in either format:
        // 16 MiB for RGBA32, 32 MiB for RGBAHalf.
        const Bytes level0 = Picture(kMipSize, kMipSize, bpp);
        memcpy(pixels.data(), level0.data(), level0.size());
        if (format == kTexFormatRGBAHalf)
        {
            // Raw picture bytes read as half floats would be arbitrary values, infinities and NaNs
            // among them, so level 0 is overwritten with values from 0 to 1. Each two-byte half
            // takes one byte from level0, which is a separate copy, so only its first half is
            // used.
            uint16_t* h = reinterpret_cast<uint16_t*>(pixels.data());
            for (size_t i = 0; i < (size_t)kMipSize * kMipSize * 4; ++i)
                h[i] = FloatToHalfRound((float)(level0[i]) / 255.0f);
        }
        for (auto _ : state)
        {
            CreateMipMaps(pixels.data(), kMipSize, kMipSize, 1, format);
            benchmark::DoNotOptimize(pixels.data());
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)kMipSize * kMipSize * bpp);
    }
    BENCHMARK(BM_CreateMipMaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

    // The plain loop: each level the 2 x 2 byte average of the one above.
    void BM_CreateMipMaps_PlainLoop(benchmark::State& state)
    {
        Bytes pixels(GetFullMipChainSize(kMipSize, kMipSize, kTexFormatRGBA32));
        const Bytes level0 = Picture(kMipSize, kMipSize, 4);
        memcpy(pixels.data(), level0.data(), level0.size());
        for (auto _ : state)
        {
            uint8_t* src = pixels.data();
            // Runs from 2048 down to 2 and so writes 11 levels, each packed directly after the one
            // it is made from.
            for (int w = kMipSize; w > 1; w /= 2)
            {
                const int nw = w / 2;
                uint8_t* dst = src + (size_t)w * w * 4;
                for (int y = 0; y < nw; ++y)
                {
                    const uint8_t* r0 = src + (size_t)(2 * y) * w * 4;
                    const uint8_t* r1 = r0 + (size_t)w * 4;
                    uint8_t* o = dst + (size_t)y * nw * 4;
                    for (int x = 0; x < nw * 4; ++x)
                    {
                        // x counts bytes, not pixels: c is the channel and p the offset of the
                        // left source pixel's channel. For x = 6, c is 2 and p is 10, so bytes 10
                        // and 14 of both rows are averaged.
                        const int c = x & 3, p = (x >> 2) * 8 + c;
                        // Adding 2 rounds to nearest: 10, 11, 11, 11 sum to 43, and 45 >> 2 gives
                        // 11 where plain truncation would give 10.
                        o[x] = (uint8_t)((r0[p] + r0[p + 4] + r1[p] + r1[p + 4] + 2) >> 2);
                    }
                }
                // The level just written becomes the source of the next one.
                src = dst;
            }
            benchmark::DoNotOptimize(pixels.data());
        }
        state.SetBytesProcessed(state.iterations() * (int64_t)kMipSize * kMipSize * 4);
    }
    BENCHMARK(BM_CreateMipMaps_PlainLoop)->Unit(benchmark::kMillisecond);
}
