/*
 * Checks the PNG and JPEG decoders and the PNG, JPEG and EXR encoders against libpng, libjpeg and
 * tinyexr called directly. Decoder tests build a file from seeded data, decode it both with the
 * library and through DecodeWith, and compare bytes once FlippedExpectation has put the library's
 * top-down pixels into the wanted row and channel order. Encoder tests run the other way: the
 * encoder's output is read back by the library and compared with the source pixels. Random data
 * comes from std::mt19937 with fixed seeds, so a test can draw the same numbers again to learn
 * what a helper put into a file.
 */
#include <gtest/gtest.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tinyexr.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Textures/Image/ImageDecoder.h"
#include "Runtime/Textures/Image/ImageEncoders.h"
#include "Runtime/Textures/Image/ImageView.h"

namespace image_codecs_tests
{

namespace
{
    using Bytes = std::vector<uint8_t>;

    // Uses the low 8 bits of one generator step per byte, so a seed always gives the same sequence
    // and a shorter request is a prefix of a longer one. Tests call it again with a helper's seed
    // to recover the raw samples.
    Bytes Noise(size_t n, uint32_t seed)
    {
        std::mt19937 rng(seed);
        Bytes v(n);
        for (uint8_t& b : v)
            b = (uint8_t)rng();
        return v;
    }

    // [SECTION] test files made with libpng and libjpeg directly

    struct PngSpec
    {
        // Becomes the test name suffix in the parameterised suite, where googletest needs it
        // unique and made of letters, digits or underscores. Specs used outside the suite leave it
        // empty.
        const char* name;
        int colorType, depth;
        bool interlace, trns, gama;
    };

    // libpng write callback. The io pointer is the Bytes given to png_set_write_fn, so that vector
    // must outlive the write calls.
    void AppendPng(png_structp png, png_bytep data, size_t n)
    {
        Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
        out->insert(out->end(), data, data + n);
    }

    // Returns the encoded file, or an empty vector if libpng reports an error. The seed drives the
    // palette and seed + 1 the pixel bytes; PaletteAlphaAndWideGrey repeats both streams, so a
    // change in the number or order of draws here breaks that test.
    Bytes MakePng(const PngSpec& s, int w, int h, uint32_t seed)
    {
        Bytes out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports errors by longjmp, so a failure in one of the calls below lands here a
        // second time with a nonzero result. The write struct is released on this path as well as
        // at the normal end.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            return {};
        }
        png_set_write_fn(png, &out, AppendPng, nullptr);
        png_set_IHDR(png, info, w, h, s.depth, s.colorType, s.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        std::mt19937 rng(seed);
        png_color palette[256];
        png_byte alphas[256];
        if (s.colorType == PNG_COLOR_TYPE_PALETTE)
        {
            // Four draws per entry in the order R, G, B, alpha. The alpha is drawn even when no
            // tRNS chunk is written, so the colours for a seed don't depend on the trns flag. With
            // 1 << depth entries (2, 16 or 256 for the depths used), each possible index in the
            // noise pixels has a colour.
            for (int i = 0; i < (1 << s.depth); ++i)
                palette[i] = {(png_byte)rng(), (png_byte)rng(), (png_byte)rng()}, alphas[i] = (png_byte)rng();
            png_set_PLTE(png, info, palette, 1 << s.depth);
        }
        if (s.trns)
        {
            // For grey and RGB files tRNS holds one colour key instead of a table: pixels equal to
            // it are transparent. A palette file takes one alpha per entry, and its PLTE chunk has
            // to be set first.
            png_color_16 key = {};
            key.gray = 1, key.red = 3, key.green = 5, key.blue = 7;
            if (s.colorType == PNG_COLOR_TYPE_PALETTE)
                png_set_tRNS(png, info, alphas, 1 << s.depth, nullptr);
            else
                png_set_tRNS(png, info, nullptr, 0, &key);
        }
        if (s.gama)
            png_set_gAMA(png, info, 0.45455);
        png_write_info(png, info);
        const int channels = s.colorType == PNG_COLOR_TYPE_RGB ? 3 : s.colorType == PNG_COLOR_TYPE_RGBA ? 4
                             : s.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
        // Rounds each row up to whole bytes, as PNG packs samples below 8 bits. For 13 pixels of
        // 1-bit grey: (13 * 1 * 1 + 7) / 8 = 2 bytes; of 4-bit grey: (52 + 7) / 8 = 7.
        const size_t rowBytes = ((size_t)w * channels * s.depth + 7) / 8;
        Bytes pixels = Noise(rowBytes * h, seed + 1);
        // Random pixels would rarely equal the key, and without a match the transparent path would
        // go untested. The values written here and for RGB must stay equal to the key set above.
        if (s.trns && s.colorType == PNG_COLOR_TYPE_GRAY && s.depth == 8)
            pixels[0] = 1;  // one pixel hits the key
        if (s.trns && s.colorType == PNG_COLOR_TYPE_RGB && s.depth == 8)
            pixels[0] = 3, pixels[1] = 5, pixels[2] = 7;
        std::vector<png_bytep> rows(h);
        for (int y = 0; y < h; ++y)
            rows[y] = pixels.data() + rowBytes * y;
        // Takes complete rows even for Adam7 files; libpng picks the pixels of each pass out of
        // them itself.
        png_write_image(png, rows.data());
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return out;
    }

    // Cursor over a file in memory. It borrows the vector, and at is the offset of the next unread
    // byte.
    struct ReadState
    {
        const Bytes* bytes;
        size_t at;
    };
    void ReadPng(png_structp png, png_bytep data, size_t n)
    {
        ReadState* s = static_cast<ReadState*>(png_get_io_ptr(png));
        // A request past the end fails as a whole rather than returning a partial read. png_error
        // doesn't return; it jumps to the reader's setjmp, so the memcpy below stays within the
        // file.
        if (s->at + n > s->bytes->size())
            png_error(png, "short");
        memcpy(data, s->bytes->data() + s->at, n);
        s->at += n;
    }

    // libpng's own decode to 8-bit RGBA through its expand transforms, rows top-down.
    Bytes ReferencePngRGBA(const Bytes& file, int& w, int& h)
    {
        Bytes out;
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        std::vector<png_bytep> rows;
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_read_struct(&png, &info, nullptr);
            return {};
        }
        ReadState state{&file, 0};
        png_set_read_fn(png, &state, ReadPng);
        png_read_info(png, info);
        w = (int)png_get_image_width(png, info);
        h = (int)png_get_image_height(png, info);
        // These transforms bring every colour type to four 8-bit channels, which the w * h * 4
        // buffer below relies on. Expand turns palettes into RGB, widens 1, 2 and 4-bit grey to 8
        // bits and turns tRNS into alpha; the 0xFF filler applies only where there is still no
        // alpha channel.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        double gamma;
        // Applied only when the file has a gAMA chunk. With the 0.45455 that MakePng writes, 2.0 *
        // 0.45455 is about 0.91 rather than 1, so sample values do change, and a decoder matches
        // this reference only if it corrects for the same screen gamma.
        if (png_get_gAMA(png, info, &gamma))
            png_set_gamma(png, 2.0, gamma);
        // Must follow the transform calls, because it fixes the output row layout that
        // png_read_image writes.
        png_read_update_info(png, info);
        out.resize((size_t)w * h * 4);
        rows.resize(h);
        for (int y = 0; y < h; ++y)
            rows[y] = out.data() + (size_t)w * 4 * y;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return out;
    }

    // Runs the whole decode sequence: set the source, check for an error, size the buffer from the
    // decoder's dimensions, decode, check again. Empty means that either stage failed. The source
    // lives only for this call, so callers afterwards ask the decoder just for its error state and
    // width.
    Bytes DecodeWith(ImageDecoder& decoder, const Bytes& file, TextureFormat format, int bytesPerPixel, bool flip = true)
    {
        MemoryImageSource source{file.data(), file.size()};
        decoder.SetSource(&source, MemoryImageSource::Read);
        if (decoder.HasError())
            return {};
        // The 0xCD fill makes pixels the decoder never wrote show up as differences; a zero fill
        // could pass for black or transparent.
        Bytes pixels((size_t)decoder.GetWidth() * decoder.GetHeight() * bytesPerPixel, 0xCD);
        decoder.Decode(pixels.data(), (int)decoder.GetWidth() * bytesPerPixel, flip, format);
        if (decoder.HasError())
            return {};
        return pixels;
    }

    // Reorders a reference RGBA (or RGB) pixel into format's byte order.
    void Reorder(const uint8_t* rgba, TextureFormat format, uint8_t* out)
    {
        switch (format)
        {
            case kTexFormatARGB32: out[0] = rgba[3], out[1] = rgba[0], out[2] = rgba[1], out[3] = rgba[2]; break;
            case kTexFormatBGRA32: out[0] = rgba[2], out[1] = rgba[1], out[2] = rgba[0], out[3] = rgba[3]; break;
            case kTexFormatBGR24: out[0] = rgba[2], out[1] = rgba[1], out[2] = rgba[0]; break;
            case kTexFormatRGB24: out[0] = rgba[0], out[1] = rgba[1], out[2] = rgba[2]; break;
            // Covers RGBA32, already in reference order. It writes four bytes, so a 3-byte format
            // needs a case of its own or it would run over the next pixel.
            default: memcpy(out, rgba, 4); out[3] = rgba[3]; break;
        }
    }

    // Expected pixels of `format` with rows flipped, from top-down reference pixels of
    // `channels` bytes (3 or 4; a 3-byte reference gets opaque alpha).
    Bytes FlippedExpectation(const Bytes& reference, int w, int h, int channels, TextureFormat format, int bytesPerPixel)
    {
        Bytes out((size_t)w * h * bytesPerPixel);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint8_t* r = reference.data() + ((size_t)y * w + x) * channels;
                const uint8_t rgba[4] = {r[0], r[1], r[2], channels == 4 ? r[3] : (uint8_t)255};
                // Reference row y lands in output row h - 1 - y: with h = 7, row 0 goes to row 6
                // and row 3 stays in place.
                Reorder(rgba, format, out.data() + ((size_t)(h - 1 - y) * w + x) * bytesPerPixel);
            }
        return out;
    }

    class PngDecoding : public ::testing::TestWithParam<PngSpec> {};

    TEST_P(PngDecoding, EqualsLibpngsOwnDecodeFlipped)
    {
        const PngSpec& s = GetParam();
        // 13 pixels is not a multiple of 8, so 1, 2 and 4-bit rows end in a partly used byte, and
        // the odd size gives uneven Adam7 passes.
        const Bytes file = MakePng(s, 13, 7, 11);
        ASSERT_FALSE(file.empty());
        int w = 0, h = 0;
        const Bytes reference = ReferencePngRGBA(file, w, h);
        ASSERT_EQ(reference.size(), (size_t)13 * 7 * 4);
        for (TextureFormat format : {kTexFormatARGB32, kTexFormatRGBA32, kTexFormatBGRA32})
        {
            // A new decoder for each format, so no state carries over from the previous decode.
            PngDecoder decoder;
            const Bytes decoded = DecodeWith(decoder, file, format, 4);
            ASSERT_EQ(decoder.GetWidth(), 13u);
            ASSERT_EQ(decoded, FlippedExpectation(reference, w, h, 4, format, 4)) << format;
        }
    }

    INSTANTIATE_TEST_SUITE_P(
        ColorTypesAndDepths, PngDecoding,
        ::testing::Values(PngSpec{"Grey1", PNG_COLOR_TYPE_GRAY, 1, false, false, false},
                          PngSpec{"Grey2", PNG_COLOR_TYPE_GRAY, 2, false, false, false},
                          PngSpec{"Grey4Interlaced", PNG_COLOR_TYPE_GRAY, 4, true, false, false},
                          PngSpec{"Grey8Key", PNG_COLOR_TYPE_GRAY, 8, false, true, false},
                          PngSpec{"Grey16", PNG_COLOR_TYPE_GRAY, 16, false, false, false},
                          PngSpec{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, false},
                          PngSpec{"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false, false},
                          PngSpec{"RGB8KeyGamma", PNG_COLOR_TYPE_RGB, 8, false, true, true},
                          PngSpec{"RGB16Interlaced", PNG_COLOR_TYPE_RGB, 16, true, false, false},
                          PngSpec{"RGBA8", PNG_COLOR_TYPE_RGBA, 8, false, false, false},
                          PngSpec{"RGBA16Gamma", PNG_COLOR_TYPE_RGBA, 16, false, false, true},
                          PngSpec{"Palette1", PNG_COLOR_TYPE_PALETTE, 1, false, true, false},
                          PngSpec{"Palette4", PNG_COLOR_TYPE_PALETTE, 4, true, false, false},
                          PngSpec{"Palette8Alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true, false}),
        [](const ::testing::TestParamInfo<PngSpec>& info) { return std::string(info.param.name); });

    TEST(PngDecoder, PaletteAlphaAndWideGrey)
    {
        // A palette with a transparency chunk takes its alpha from the chunk.
        const PngSpec palette{"", PNG_COLOR_TYPE_PALETTE, 8, false, true, false};
        // Seed 3 means the palette came from mt19937(3) and the 4 * 2 one-byte indices from
        // Noise(8, 4). Both are redrawn below, so the expected colours come from the input data
        // and not from another decoder.
        const Bytes file = MakePng(palette, 4, 2, 3);
        PngDecoder decoder;
        const Bytes argb = DecodeWith(decoder, file, kTexFormatARGB32, 4, false);
        ASSERT_EQ(argb.size(), 32u);
        std::mt19937 rng(3);
        uint8_t table[256][4];
        // Repeats MakePng's draw order, R, G, B, then alpha, for all 256 entries.
        for (auto& entry : table)
            entry[0] = (uint8_t)rng(), entry[1] = (uint8_t)rng(), entry[2] = (uint8_t)rng(), entry[3] = (uint8_t)rng();
        const Bytes indices = Noise(8, 4);
        for (int i = 0; i < 8; ++i)
        {
            const uint8_t* e = table[indices[i]];
            // ARGB32 stores alpha first, so byte 0 of a pixel is the entry's alpha (e[3]) and byte
            // 1 its red (e[0]).
            EXPECT_EQ(argb[i * 4 + 0], e[3]) << i;
            EXPECT_EQ(argb[i * 4 + 1], e[0]) << i;
        }
        // 16-bit grey: the high byte in R, G and B, opaque.
        const Bytes grey = MakePng(PngSpec{"", PNG_COLOR_TYPE_GRAY, 16, false, false, false}, 2, 1, 9);
        PngDecoder wide;
        const Bytes out = DecodeWith(wide, grey, kTexFormatARGB32, 4, false);
        // The two 16-bit pixels of the file made with seed 9, hence seed 10 here. PNG stores the
        // high byte first, so samples[0] and samples[2] are the high bytes of pixels 0 and 1;
        // out[5] is the red of pixel 1.
        const Bytes samples = Noise(4, 10);
        ASSERT_EQ(out.size(), 8u);
        EXPECT_EQ(out[0], 255);
        EXPECT_EQ(out[1], samples[0]);
        EXPECT_EQ(out[3], samples[0]);
        EXPECT_EQ(out[5], samples[2]);
    }

    TEST(PngDecoder, ShortFilesAndOtherFormatsFail)
    {
        const Bytes file = MakePng(PngSpec{"", PNG_COLOR_TYPE_RGB, 8, false, false, false}, 32, 32, 5);
        // Noise hardly compresses, so the cut falls inside the pixel data and the header is still
        // whole. The failure has to come from running out of data.
        const Bytes half(file.begin(), file.begin() + (long)file.size() / 2);
        // googletest allows one stderr capture at a time, so each CaptureStderr needs its
        // GetCapturedStderr before the next one starts.
        testing::internal::CaptureStderr();
        PngDecoder decoder;
        EXPECT_TRUE(DecodeWith(decoder, half, kTexFormatRGBA32, 4).empty());
        EXPECT_TRUE(decoder.HasError());
        // The width of 32 was readable from the intact header, yet a failed decoder is expected to
        // report 0, so callers can't size a buffer from a broken file.
        EXPECT_EQ(decoder.GetWidth(), 0u);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Read Error"), std::string::npos);

        // The file itself is valid here; only the 3-byte output format makes the PNG decoder fail.
        // JpegDecoder, in contrast, is expected to accept RGB24.
        PngDecoder refused;
        EXPECT_TRUE(DecodeWith(refused, file, kTexFormatRGB24, 3).empty());
        EXPECT_TRUE(refused.HasError());

        PngDecoder empty;
        const Bytes none;
        EXPECT_TRUE(DecodeWith(empty, none, kTexFormatRGBA32, 4).empty());
    }

    // Compresses top-down RGB rows to memory; rgb must hold w * h * 3 bytes. The standard libjpeg
    // error handler ends the process on a fatal error, so this is only for valid sizes and has no
    // failure result.
    Bytes MakeJpeg(const Bytes& rgb, int w, int h, int quality)
    {
        jpeg_compress_struct c;
        jpeg_error_mgr errors;
        c.err = jpeg_std_error(&errors);
        jpeg_create_compress(&c);
        unsigned char* memory = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &memory, &size);
        // The colour space must be set before jpeg_set_defaults, which derives the file's settings
        // from it. Quality comes after, since the defaults set a quality of their own.
        c.image_width = w, c.image_height = h, c.input_components = 3, c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, quality, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height)
        {
            JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + (size_t)c.next_scanline * w * 3;
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        // With a null buffer and size 0, jpeg_mem_dest allocates the memory itself, and the
        // pointer and size are final only after jpeg_finish_compress. The bytes are copied out and
        // the buffer is released with free, as it belongs to the caller.
        Bytes out(memory, memory + size);
        free(memory);
        return out;
    }

    // Drops libjpeg's message text. Warnings are still counted in num_warnings, which
    // ReferenceJpegRGB can hand back.
    void QuietOutput(j_common_ptr) {}

    // libjpeg's own decode through its memory source, RGB rows top-down.
    Bytes ReferenceJpegRGB(const Bytes& file, int& w, int& h, long* warnings = nullptr)
    {
        jpeg_decompress_struct d;
        jpeg_error_mgr errors;
        d.err = jpeg_std_error(&errors);
        errors.output_message = QuietOutput;
        jpeg_create_decompress(&d);
        // When the data runs out, libjpeg's memory source supplies an end-of-image marker and
        // raises a warning, so a cut file still yields all its rows. A fatal error, such as a
        // broken header, ends the process; callers pass only files with a whole header.
        jpeg_mem_src(&d, file.data(), file.size());
        jpeg_read_header(&d, TRUE);
        // Has to sit between these two calls: reading the header resets the output colour space to
        // its default, and starting the decompressor fixes it. The output dimensions are valid
        // only after the start.
        d.out_color_space = JCS_RGB;
        jpeg_start_decompress(&d);
        w = (int)d.output_width, h = (int)d.output_height;
        Bytes out((size_t)w * h * 3);
        while (d.output_scanline < d.output_height)
        {
            JSAMPROW row = out.data() + (size_t)d.output_scanline * w * 3;
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        if (warnings != nullptr)
            *warnings = errors.num_warnings;
        jpeg_destroy_decompress(&d);
        return out;
    }

    // Red grows with x, green with y and blue along the diagonal, so a flipped image or swapped
    // channels change the result. Red stops short of 255: for w = 37 the last column is 36 * 255 /
    // 37 = 248.
    Bytes SmoothRGB(int w, int h)
    {
        Bytes rgb((size_t)w * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                uint8_t* p = rgb.data() + ((size_t)y * w + x) * 3;
                p[0] = (uint8_t)(x * 255 / w), p[1] = (uint8_t)(y * 255 / h), p[2] = (uint8_t)((x + y) & 255);
            }
        return rgb;
    }

    TEST(JpegDecoder, EveryFormatEqualsLibjpegsOwnDecodeFlipped)
    {
        // 37 x 21 is no multiple of the 8-pixel JPEG block, so the right and bottom blocks are
        // only partly visible and must be cropped.
        const Bytes file = MakeJpeg(SmoothRGB(37, 21), 37, 21, 80);
        int w, h;
        const Bytes reference = ReferenceJpegRGB(file, w, h);
        const struct
        {
            TextureFormat format;
            int bytes;
        } formats[] = {{kTexFormatRGB24, 3}, {kTexFormatRGBA32, 4}, {kTexFormatARGB32, 4}, {kTexFormatBGR24, 3}, {kTexFormatBGRA32, 4}};
        for (const auto& f : formats)
        {
            JpegDecoder decoder;
            const Bytes decoded = DecodeWith(decoder, file, f.format, f.bytes);
            EXPECT_FALSE(decoder.HasError());
            ASSERT_EQ(decoded, FlippedExpectation(reference, w, h, 3, f.format, f.bytes)) << f.format;
        }
        JpegDecoder refused;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(DecodeWith(refused, file, kTexFormatAlpha8, 1).empty());
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(refused.HasError());
    }

    // Unlike a short PNG, a cut JPEG is expected to decode without an error. The decoder has to
    // fill the missing part exactly as libjpeg's memory source does, as the whole image is
    // compared byte for byte.
    TEST(JpegDecoder, CutFilesEndAtTheAppendedMarker)
    {
        const Bytes file = MakeJpeg(Noise(64 * 64 * 3, 12), 64, 64, 90);
        const Bytes half(file.begin(), file.begin() + (long)file.size() / 2);
        int w, h;
        const Bytes reference = ReferenceJpegRGB(half, w, h);
        testing::internal::CaptureStderr();
        JpegDecoder decoder;
        const Bytes decoded = DecodeWith(decoder, half, kTexFormatRGB24, 3, false);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(decoder.HasError());
        EXPECT_EQ(decoded, reference);

        // Garbage that is no JPEG at all fails in the header.
        const Bytes garbage = {0xFF, 0xD8, 0x00, 0x11};
        testing::internal::CaptureStderr();
        JpegDecoder bad;
        EXPECT_TRUE(DecodeWith(bad, garbage, kTexFormatRGB24, 3).empty());
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(bad.HasError());
    }

    TEST(JpegDecoder, FileOfOneByteLessThanTheBufferDecodes)
    {
        // 65,535 bytes: the first fill comes back one short and the end marker is appended
        // past the 65,536th byte (the buffer has room for it).
        Bytes file = MakeJpeg(Noise(120 * 120 * 3, 13), 120, 120, 95);
        // Keeps the resize below a pure extension. A file already longer than 65,535 bytes would
        // be cut by it and lose image data.
        ASSERT_LT(file.size(), 65535u);
        int w, h;
        const Bytes reference = ReferenceJpegRGB(file, w, h);
        file.resize(65535, 0);  // trailing bytes after the end marker are not read as image
        JpegDecoder decoder;
        const Bytes decoded = DecodeWith(decoder, file, kTexFormatRGB24, 3, false);
        EXPECT_FALSE(decoder.HasError());
        EXPECT_EQ(decoded, reference);
    }

    // Pixel values aren't checked: a round passes if the decoder returns, either with an error or
    // with some image. The fixed seed makes a failing round repeatable.
    TEST(ImageDecoders, SeededMutationsDecodeOrFailCleanly)
    {
        const Bytes png = MakePng(PngSpec{"", PNG_COLOR_TYPE_RGBA, 8, true, false, true}, 24, 16, 20);
        const Bytes jpeg = MakeJpeg(SmoothRGB(40, 24), 40, 24, 75);
        std::mt19937 rng(78);
        testing::internal::CaptureStderr();
        for (int round = 0; round < 300; ++round)
        {
            // Even rounds change the PNG and odd ones the JPEG, 150 each, starting from a new copy
            // of the valid file. Each gets 1 to 8 byte edits, and about one in four is then cut to
            // a random length that may be 0.
            const bool isPng = (round & 1) == 0;
            Bytes file = isPng ? png : jpeg;
            const int edits = 1 + (int)(rng() % 8);
            for (int e = 0; e < edits; ++e)
                file[rng() % file.size()] = (uint8_t)rng();
            if (rng() % 4 == 0)
                file.resize(rng() % file.size());
            MemoryImageSource source{file.data(), file.size()};
            PngDecoder pngDecoder;
            JpegDecoder jpegDecoder;
            ImageDecoder& decoder = isPng ? static_cast<ImageDecoder&>(pngDecoder) : jpegDecoder;
            decoder.SetSource(&source, MemoryImageSource::Read);
            if (decoder.HasError())
            {
                // Holds for both decoders: after an error in the header stage the reported width
                // is 0.
                EXPECT_EQ(decoder.GetWidth(), 0u);
                continue;
            }
            // A mutated header may claim a huge image: only decode what fits a test.
            const uint64_t pixels = (uint64_t)decoder.GetWidth() * decoder.GetHeight();
            // 1 << 22 is 4,194,304 pixels, which limits the output buffer to about 16 MiB. The
            // product is taken in 64 bits so that two large sides can't wrap around to a small
            // number.
            if (pixels > (1u << 22))
                continue;
            // The extra byte keeps the vector from being empty, so the decoder gets a real pointer
            // even for zero pixels.
            Bytes out(pixels * 4 + 1);
            decoder.Decode(out.data(), (int)decoder.GetWidth() * 4, true, kTexFormatRGBA32);
        }
        testing::internal::GetCapturedStderr();
    }

    TEST(ImageDecoders, ErrorImageIsARedQuestionMark)
    {
        // Tells the colours apart by the green byte: 0 counts as part of the mark, other values as
        // background. The red byte must be 255 in both. Pixel (3, 0) has its green at (0 * 8 + 3)
        // * 3 + 1 = 10.
        const auto red = [](int x, int y) { return kErrorImageRGB24[(y * 8 + x) * 3 + 1] == 0; };
        const char* rows[8] = {"...##...", "...##...", "........", "...##...", "....##..", ".##..##.", ".##..##.", "..####.."};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                EXPECT_EQ(red(x, y), rows[y][x] == '#') << x << "," << y;
                EXPECT_EQ(kErrorImageRGB24[(y * 8 + x) * 3], 255);
            }
    }

    // [SECTION] encoders

    Bytes ReadPngSimplified(const dynamic_array<uint8_t>& file, uint32_t format, int& w, int& h)
    {
        // libpng's simplified reader needs the struct zeroed and its version set before the first
        // call. The wanted format goes in between begin and finish, because PNG_IMAGE_SIZE and the
        // conversion depend on it. On failure the result is empty and w and h are left alone.
        png_image image;
        memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
            return {};
        image.format = format;
        Bytes out(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr))
            return {};
        w = (int)image.width, h = (int)image.height;
        return out;
    }

    TEST(EncodeImageToPNG, LastRowFirstAndAlphaByFormat)
    {
        // Row 0 (the bottom) red, row 1 blue.
        uint8_t rgb[12] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
        dynamic_array<uint8_t> png;
        ASSERT_TRUE(EncodeImageToPNG(ImageView(2, 2, 6, kTexFormatRGB24, rgb), png));
        // Byte 25 is the colour type in IHDR: 8 bytes of signature, 4 of length, 4 of chunk type,
        // 4 of width, 4 of height and 1 of bit depth come before it.
        EXPECT_EQ(png[25], PNG_COLOR_TYPE_RGB);
        int w, h;
        const Bytes read = ReadPngSimplified(png, PNG_FORMAT_RGB, w, h);
        ASSERT_EQ(read.size(), 12u);
        // The blue row 1 comes first, because a PNG runs top-down while row 0 of the image is its
        // bottom.
        const uint8_t expected[12] = {0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0};
        EXPECT_EQ(memcmp(read.data(), expected, 12), 0);

        // Bytes are A, R, G, B, so the first pixel (128, 10, 20, 30) must read back as R, G, B, A
        // = 10, 20, 30, 128. Being one row high, it tests channel order apart from the flip.
        uint8_t argb[8] = {128, 10, 20, 30, 255, 40, 50, 60};
        dynamic_array<uint8_t> rgba;
        ASSERT_TRUE(EncodeImageToPNG(ImageView(2, 1, 8, kTexFormatARGB32, argb), rgba));
        EXPECT_EQ(rgba[25], PNG_COLOR_TYPE_RGB_ALPHA);
        const Bytes pixels = ReadPngSimplified(rgba, PNG_FORMAT_RGBA, w, h);
        const uint8_t expectedRGBA[8] = {10, 20, 30, 128, 40, 50, 60, 255};
        ASSERT_EQ(pixels.size(), 8u);
        EXPECT_EQ(memcmp(pixels.data(), expectedRGBA, 8), 0);

        // A packed 16-bit format, pure red and pure blue. It has no alpha, so the file is expected
        // to be RGB.
        uint16_t rgb565[2] = {0xF800, 0x001F};
        dynamic_array<uint8_t> fromPacked;
        ASSERT_TRUE(EncodeImageToPNG(ImageView(2, 1, 4, kTexFormatRGB565, rgb565), fromPacked));
        EXPECT_EQ(fromPacked[25], PNG_COLOR_TYPE_RGB);

        // Appends to what the output holds.
        dynamic_array<uint8_t> appended;
        appended.push_back(7);
        ASSERT_TRUE(EncodeImageToPNG(ImageView(2, 2, 6, kTexFormatRGB24, rgb), appended));
        EXPECT_EQ(appended[0], 7);
        EXPECT_EQ(appended.size(), png.size() + 1);
        EXPECT_EQ(memcmp(appended.data() + 1, png.data(), png.size()), 0);
    }

    TEST(EncodeImageToJPG, LargeOutputArrivesWholeAndErrorsReturnFalse)
    {
        const int w = 320, h = 320;
        Bytes rgb = Noise((size_t)w * h * 3, 21);
        dynamic_array<uint8_t> jpeg;
        ASSERT_TRUE(EncodeImageToJPG(ImageView(w, h, w * 3, kTexFormatRGB24, rgb.data()), jpeg, 100));
        // Noise at quality 100 makes the file longer than 131,070 bytes, so an encoder that passes
        // its output on in pieces of up to 64 KB has to join several of them in order.
        ASSERT_GT(jpeg.size(), 65535u * 2);
        const Bytes file(jpeg.begin(), jpeg.end());
        int dw, dh;
        // Starts at -1 so that a 0 afterwards must have come from the decoder. Lost or damaged
        // stretches of the file would normally raise libjpeg warnings.
        long warnings = -1;
        const Bytes decoded = ReferenceJpegRGB(file, dw, dh, &warnings);
        EXPECT_EQ(dw, w);
        EXPECT_EQ(dh, h);
        EXPECT_EQ(warnings, 0);
        // The same pixels compressed by the library directly, rows last first, decode alike.
        Bytes flipped(rgb.size());
        for (int y = 0; y < h; ++y)
            memcpy(flipped.data() + (size_t)y * w * 3, rgb.data() + (size_t)(h - 1 - y) * w * 3, (size_t)w * 3);
        int rw, rh;
        EXPECT_EQ(decoded, ReferenceJpegRGB(MakeJpeg(flipped, w, h, 100), rw, rh));

        // Wider than the library allows: the library's error comes back as false.
        const int wide = 70000;
        Bytes row((size_t)wide * 3, 50);
        dynamic_array<uint8_t> output;
        // Two bytes already in the output show that a failed encode leaves earlier content in
        // place and adds nothing of its own.
        output.push_back(1);
        output.push_back(2);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(EncodeImageToJPG(ImageView(wide, 1, wide * 3, kTexFormatRGB24, row.data()), output, 75));
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(output.size(), 2u);
        EXPECT_EQ(output[1], 2);
    }

    // Result of ReadExr. Compression stays -1 if the header can't be parsed, and planes stays
    // empty if only the pixels fail to load. Entry i of names, types and planes describes the same
    // channel.
    struct ExrRead
    {
        int compression = -1;
        std::vector<std::string> names;
        std::vector<int> types;
        std::vector<std::vector<float>> planes;
    };

    ExrRead ReadExr(const dynamic_array<uint8_t>& file)
    {
        ExrRead r;
        EXRVersion version;
        if (ParseEXRVersionFromMemory(&version, file.data(), file.size()) != TINYEXR_SUCCESS)
            return r;
        EXRHeader header;
        InitEXRHeader(&header);
        const char* error = nullptr;
        if (ParseEXRHeaderFromMemory(&header, &version, file.data(), file.size(), &error) != TINYEXR_SUCCESS)
            return r;
        r.compression = header.compression_type;
        for (int i = 0; i < header.num_channels; ++i)
        {
            r.names.push_back(header.channels[i].name);
            r.types.push_back(header.pixel_types[i]);
            // Asks tinyexr to convert to float on load, so half and float files give planes of one
            // type. The type stored in the file was recorded just above and isn't affected.
            header.requested_pixel_types[i] = TINYEXR_PIXELTYPE_FLOAT;
        }
        EXRImage image;
        InitEXRImage(&image);
        if (LoadEXRImageFromMemory(&image, &header, file.data(), file.size(), &error) == TINYEXR_SUCCESS)
        {
            for (int i = 0; i < image.num_channels; ++i)
            {
                // tinyexr returns one separate plane per channel as raw byte pointers. Each holds
                // width * height floats and is copied before FreeEXRImage releases it.
                const float* p = reinterpret_cast<const float*>(image.images[i]);
                r.planes.emplace_back(p, p + (size_t)image.width * image.height);
            }
            FreeEXRImage(&image);
        }
        FreeEXRHeader(&header);
        return r;
    }

    TEST(EncodeImageToEXR, FlagsPickCompressionAndPixelType)
    {
        // RGBAHalf 2x2; the image's last row becomes the file's first.
        uint16_t halves[16];
        // Multiples of 0.25 from 0.25 to 4.0 are exact in half precision, so the comparisons below
        // can use equality instead of a tolerance.
        for (int i = 0; i < 16; ++i)
            halves[i] = FloatToHalfRound(0.25f * (float)(i + 1));
        // The cases show that flag 1 selects float samples and that its absence gives half. 4 is
        // set in both compressed cases; paired with 2 it gives ZIP, paired with 8 RLE.
        const struct
        {
            int flags, compression, type;
        } cases[] = {{2 | 4, TINYEXR_COMPRESSIONTYPE_ZIP, TINYEXR_PIXELTYPE_HALF},
                     {0, TINYEXR_COMPRESSIONTYPE_NONE, TINYEXR_PIXELTYPE_HALF},
                     {1, TINYEXR_COMPRESSIONTYPE_NONE, TINYEXR_PIXELTYPE_FLOAT},
                     {4 | 8, TINYEXR_COMPRESSIONTYPE_RLE, TINYEXR_PIXELTYPE_HALF}};
        for (const auto& c : cases)
        {
            dynamic_array<uint8_t> exr;
            ASSERT_TRUE(EncodeImageToEXR(ImageView(2, 2, 16, kTexFormatRGBAHalf, halves), exr, c.flags)) << c.flags;
            const ExrRead read = ReadExr(exr);
            EXPECT_EQ(read.compression, c.compression) << c.flags;
            // EXR keeps channels sorted by name, so plane 0 is A and plane 3 is R, the reverse of
            // the order in memory apart from alpha.
            ASSERT_EQ(read.names, (std::vector<std::string>{"A", "B", "G", "R"}));
            for (int t : read.types)
                EXPECT_EQ(t, c.type);
            ASSERT_EQ(read.planes.size(), 4u);
            // File pixel (0, 0) is image pixel (0, 1): halves 8..11 are its R, G, B, A.
            EXPECT_EQ(read.planes[3][0], 0.25f * 9);   // R
            EXPECT_EQ(read.planes[2][0], 0.25f * 10);  // G
            EXPECT_EQ(read.planes[0][0], 0.25f * 12);  // A
            // A plane is two pixels wide, so index 2 is the first pixel of file row 1.
            EXPECT_EQ(read.planes[3][2], 0.25f * 1);   // file row 1 = image row 0
        }
        // No alpha: three channels.
        float rgb[3] = {1.0f, 2.0f, 3.0f};
        dynamic_array<uint8_t> exr;
        ASSERT_TRUE(EncodeImageToEXR(ImageView(1, 1, 12, kTexFormatRGBFloat, rgb), exr, 1));
        EXPECT_EQ(ReadExr(exr).names, (std::vector<std::string>{"B", "G", "R"}));
    }

    TEST(WriteImageToPNGFile, WritesTheEncodedBytes)
    {
        uint8_t rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        const ImageView image(2, 2, 6, kTexFormatRGB24, rgb);
        // The process id keeps test runs going on at the same time from writing to the same file.
        const std::string path = testing::TempDir() + "morva_image_write_" + std::to_string(getpid()) + ".png";
        ASSERT_TRUE(WriteImageToPNGFile(image, path.c_str()));
        FILE* f = fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        Bytes bytes;
        // An int, so that EOF stays distinct from a data byte of 0xFF, which a PNG may well
        // contain.
        int ch;
        while ((ch = fgetc(f)) != EOF)
            bytes.push_back((uint8_t)ch);
        fclose(f);
        // Removed before the contents are compared, so a mismatch leaves no file behind.
        remove(path.c_str());
        dynamic_array<uint8_t> encoded;
        ASSERT_TRUE(EncodeImageToPNG(image, encoded));
        EXPECT_EQ(bytes, Bytes(encoded.begin(), encoded.end()));
        // A path that can't be opened has to come back as false.
        EXPECT_FALSE(WriteImageToPNGFile(image, "/nonexistent-folder/x.png"));
    }
}

}  // namespace image_codecs_tests
