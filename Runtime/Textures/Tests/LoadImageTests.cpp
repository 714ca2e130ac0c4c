// LoadImage on the recording device with PNG and JPEG files the system's libraries write:
// the formats it loads into, the storage it keeps or makes, the error image for anything
// else (and for a picture wider than a texture may be), non-readable loads and the ignored
// compression request.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Textures/Image/ImageDecoder.h"
#include "Runtime/Textures/LoadImage.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    // Writes small pictures into memory with libpng and libjpeg, hands the bytes to LoadImage and
    // compares the texture's size, format and stored bytes with what the writer put in. The PNG
    // writer turns a pixel's position into its colour, so a texel tells which source pixel it came
    // from. LoadImage is expected to return true throughout, even for data it cannot decode, so
    // the tests judge a load by the texture's content. The fixture sets the device limits first,
    // and its Make supplies a texture that already has storage for the load to keep or replace.
    typedef std::vector<uint8_t> Bytes;

    // libpng hands over the file in pieces, so this must append; the io pointer is the Bytes given
    // to png_set_write_fn.
    void AppendPng(png_structp png, png_bytep data, size_t n)
    {
        Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
        out->insert(out->end(), data, data + n);
    }

    // An RGBA PNG of w x h; pixel (x, y) of the file's top-down rows is (x, y, 7, 200).
    Bytes WritePng(int w, int h)
    {
        Bytes out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports an error by jumping back here, so the target is set before the writing
        // calls. A failure comes out as empty Bytes.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            return Bytes();
        }
        png_set_write_fn(png, &out, AppendPng, nullptr);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row((size_t)w * 4);
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                // The cast wraps at 256: column 300 is stored as 44. Positions are therefore
                // unique only in pictures up to 256 pixels a side.
                row[x * 4 + 0] = (uint8_t)x;
                row[x * 4 + 1] = (uint8_t)y;
                row[x * 4 + 2] = 7;
                row[x * 4 + 3] = 200;
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return out;
    }

    // A grey JPEG of w x h at quality 100.
    Bytes WriteJpeg(int w, int h, uint8_t grey)
    {
        jpeg_compress_struct c;
        jpeg_error_mgr error;
        // The error manager must be in place before jpeg_create_compress, which may already report
        // through it. The standard one exits the process on a fatal error, so unlike WritePng this
        // has no empty result for failure.
        c.err = jpeg_std_error(&error);
        jpeg_create_compress(&c);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // With a null buffer and size 0 libjpeg allocates the memory itself and leaves it to the
        // caller to free.
        jpeg_mem_dest(&c, &buffer, &size);
        c.image_width = (JDIMENSION)w;
        c.image_height = (JDIMENSION)h;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set before; they also set a quality,
        // so the 100 has to come after.
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 100, TRUE);
        jpeg_start_compress(&c, TRUE);
        std::vector<uint8_t> row((size_t)w * 3, grey);
        // jpeg_write_scanlines advances next_scanline, which is what ends the loop after h rows.
        while (c.next_scanline < c.image_height)
        {
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&c, rows, 1);
        }
        // Finishing flushes the last bytes and settles buffer and size, so the copy into out has
        // to wait for it.
        jpeg_finish_compress(&c);
        Bytes out(buffer, buffer + size);
        jpeg_destroy_compress(&c);
        free(buffer);
        return out;
    }

    class LoadImageTest : public texturetest::DeviceFixture
    {
    protected:
        void SetUp() override
        {
            DeviceFixture::SetUp();
            Caps().npotSupport = 2;
            // APictureWiderThanATextureMayBeGivesTheErrorImage relies on this limit: its 16385
            // pixels are one too many.
            Caps().maxTextureSize = 16384;
        }
        // The default 2 x 2 RGBA32 matches neither the size nor the format of any result expected
        // here, so a load that left the texture alone would fail the checks. The name hides the
        // fixture's template, hence the qualified call inside.
        Texture2D* Make(int w = 2, int h = 2, int format = kTexFormatRGBA32)
        {
            Texture2D* t = DeviceFixture::Make<Texture2D>("avatar");
            EXPECT_TRUE(t->InitTexture(w, h, format, 0, 1, -1, 0));
            return t;
        }
        // A failed ASSERT leaves just this helper; the calling test goes on. The memcmp covers 8 x
        // 8 x 3 = 192 bytes and so also requires rows without padding.
        static void ExpectErrorImage(Texture2D& t)
        {
            ASSERT_NE(t.GetPixelData(), nullptr);
            EXPECT_EQ(t.GetDataWidth(), 8);
            EXPECT_EQ(t.GetDataHeight(), 8);
            EXPECT_EQ(t.GetPixelData()->GetFormat(), kTexFormatRGB24);
            EXPECT_EQ(t.GetMipmapCount(), 1);
            EXPECT_EQ(0, memcmp(t.GetPixelData()->GetData(), kErrorImageRGB24, sizeof(kErrorImageRGB24)));
        }
    };

    TEST_F(LoadImageTest, DataOfNeitherKindGivesTheQuestionMarkAndTrue)
    {
        // Rows as stored, bottom first: R red, W white.
        const char* rows[8] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                               "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
        // Checks the table itself against the drawing, since ExpectErrorImage compares with that
        // table. Red and white share a first byte of 255 and differ in the other two: at x 3, y 0
        // the offset is 9 and the bytes are 255, 0, 0.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const uint8_t* p = kErrorImageRGB24 + (y * 8 + x) * 3;
                const bool red = rows[y][x] == 'R';
                ASSERT_EQ(p[0], 255);
                ASSERT_EQ(p[1], red ? 0 : 255) << x << "," << y;
                ASSERT_EQ(p[2], red ? 0 : 255) << x << "," << y;
            }

        const uint8_t gif[3] = {'G', 'I', 'F'};
        Texture2D* t = Make();
        EXPECT_TRUE(LoadImage(*t, gif, sizeof(gif), 0, false));
        ExpectErrorImage(*t);
        // Empty data and a PNG signature with nothing after it alike.
        const uint8_t truncated[2] = {0x89, 'P'};
        for (const auto& [data, size] : {std::pair<const uint8_t*, size_t>{nullptr, 0}, {truncated, 2}})
        {
            // A fresh texture for each input, so an error image left by an earlier load cannot
            // satisfy the check.
            Texture2D* other = Make();
            EXPECT_TRUE(LoadImage(*other, data, size, 0, false));
            ExpectErrorImage(*other);
        }
        // Three loads ended in an error image, and each has to reach the device.
        EXPECT_GE(m_Device.CountCalls("UploadTexture2D"), 3);
    }

    TEST_F(LoadImageTest, APngLoadsAsARGB32BottomRowFirst)
    {
        // Unequal sides would show up a swap of width and height.
        const Bytes png = WritePng(4, 3);
        Texture2D* t = Make();
        ASSERT_TRUE(LoadImage(*t, png.data(), png.size(), 0, false));
        ASSERT_EQ(t->GetPixelData()->GetFormat(), kTexFormatARGB32);
        ASSERT_EQ(t->GetDataWidth(), 4);
        ASSERT_EQ(t->GetDataHeight(), 3);
        const uint8_t* p = t->GetPixelData()->GetData();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
            {
                // Rows are tightly packed, 16 bytes each. Texel (3, 0) is at offset 12 and holds
                // 200, 3, 2, 7: the file's pixel (3, 2) with alpha moved to the front.
                const uint8_t* texel = p + (y * 4 + x) * 4;
                EXPECT_EQ(texel[0], 200);
                EXPECT_EQ(texel[1], x);
                EXPECT_EQ(texel[2], 2 - y);  // the file's top row is the texture's last
                EXPECT_EQ(texel[3], 7);
            }
    }

    TEST_F(LoadImageTest, AJpegLoadsAsRGB24)
    {
        const Bytes jpeg = WriteJpeg(16, 8, 90);
        Texture2D* t = Make();
        ASSERT_TRUE(LoadImage(*t, jpeg.data(), jpeg.size(), 0, false));
        EXPECT_EQ(t->GetPixelData()->GetFormat(), kTexFormatRGB24);
        EXPECT_EQ(t->GetDataWidth(), 16);
        EXPECT_EQ(t->GetDataHeight(), 8);
        const uint8_t* p = t->GetPixelData()->GetData();
        // JPEG is lossy even at quality 100, hence the tolerance. The first and last byte (offset
        // 383) show that the whole picture was filled; a uniform grey says nothing about row
        // order.
        EXPECT_NEAR(p[0], 90, 2);
        EXPECT_NEAR(p[16 * 8 * 3 - 1], 90, 2);
    }

    TEST_F(LoadImageTest, StorageOfTheSameSizeAndFormatIsKeptOtherwiseMadeAnew)
    {
        const Bytes png = WritePng(4, 4);
        Texture2D* same = Make(4, 4, kTexFormatARGB32);
        // An unchanged address after the load is the proof that the storage was kept.
        const SharedTextureData* before = same->GetPixelData();
        ASSERT_TRUE(LoadImage(*same, png.data(), png.size(), 0, false));
        EXPECT_EQ(same->GetPixelData(), before);
        EXPECT_EQ(same->GetPixelData()->GetData()[1], 0);  // written: x of texel 0

        // Same format, so the size alone forces new storage here.
        Texture2D* larger = Make(8, 8, kTexFormatARGB32);
        ASSERT_TRUE(LoadImage(*larger, png.data(), png.size(), 0, false));
        EXPECT_EQ(larger->GetDataWidth(), 4);
        EXPECT_EQ(larger->GetDataHeight(), 4);

        // Same size, other format: made anew in the decoder's format.
        Texture2D* rgba = Make(4, 4, kTexFormatRGBA32);
        ASSERT_TRUE(LoadImage(*rgba, png.data(), png.size(), 0, false));
        EXPECT_EQ(rgba->GetPixelData()->GetFormat(), kTexFormatARGB32);

        // A texture with mips keeps asking for them.
        Texture2D* mipped = DeviceFixture::Make<Texture2D>();
        ASSERT_TRUE(mipped->InitTexture(2, 2, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, 0));
        ASSERT_TRUE(LoadImage(*mipped, png.data(), png.size(), 0, false));
        // A 4 x 4 picture has levels of 4, 2 and 1, which makes three; the count follows the new
        // size, not the 2 x 2 the texture began with.
        EXPECT_EQ(mipped->GetMipmapCount(), 3);
    }

    TEST_F(LoadImageTest, NonReadableLoadsRefuseLaterReadsAndAreNeverReloaded)
    {
        const Bytes png = WritePng(4, 4);
        Texture2D* t = Make();
        ASSERT_TRUE(LoadImage(*t, png.data(), png.size(), 0, true));
        EXPECT_FALSE(t->IsReadable());
        EXPECT_TRUE(t->IsUnreloadable());
        threads_test::LogCapture log;
        ColorRGBA32 pixel;
        // One pixel at the origin lies well inside the 4 x 4 picture, so the refusal cannot come
        // from the bounds.
        EXPECT_FALSE(t->GetPixels(0, 0, 1, 1, 0, 0, &pixel));
        EXPECT_EQ(m_Device.CountCalls("UploadTexture2D"), 1);
    }

    TEST_F(LoadImageTest, ACompressionRequestStillDecodesUncompressed)
    {
        // Marks DXT5 as supported, so an uncompressed result cannot be put down to the device
        // lacking the format.
        GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT5] = true;
        const Bytes png = WritePng(4, 4);
        // Already DXT5 at the picture's size, so the format is all that the load has to change.
        Texture2D* t = Make(4, 4, kTexFormatDXT5);
        EXPECT_TRUE(LoadImage(*t, png.data(), png.size(), kLoadImageCompress, false));
        EXPECT_EQ(t->GetPixelData()->GetFormat(), kTexFormatARGB32);
        EXPECT_EQ(t->GetDataWidth(), 4);
    }

    TEST_F(LoadImageTest, APictureWiderThanATextureMayBeGivesTheErrorImage)
    {
        const Bytes png = WritePng(16385, 1);
        // An empty file would give the error image too, and the test would pass without trying the
        // width limit.
        ASSERT_FALSE(png.empty());
        Texture2D* t = Make();
        threads_test::LogCapture log;
        EXPECT_TRUE(LoadImage(*t, png.data(), png.size(), 0, false));
        // The error image looks the same for undecodable data; this message shows that the width
        // was the cause.
        EXPECT_TRUE(log.Contains("Texture has out of range width / height"));
        ExpectErrorImage(*t);
    }
}
