// Loading PNG and JPEG bytes into a Texture2D: the format by the first byte, the error image for
// anything else, reusing or re-initialising the texture's storage, the row order, the
// compression request and giving up readability.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Textures/Image/ImageDecoder.h"
#include "Runtime/Textures/Image/ImageEncoders.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Tests/Texture2DTestFixture.h"

namespace image_loading_tests
{

namespace
{
    using ImageLoadingTest = Texture2DFixture<>;

    // A w x h RGBA32 picture whose pixel (x, y) in storage order is (x, y, 7, 200 + y).
    std::vector<uint8_t> Picture(int w, int h)
    {
        // The pixel count is computed in size_t because of the leading cast, so wide pictures do
        // not overflow int. Values stored per channel are cut to a byte: in the 16385 pixel wide
        // picture the red channel starts again at 0 at x = 256.
        std::vector<uint8_t> pixels((size_t)w * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                uint8_t* p = &pixels[((size_t)y * w + x) * 4];
                p[0] = (uint8_t)x;
                p[1] = (uint8_t)y;
                p[2] = 7;
                p[3] = (uint8_t)(200 + y);
            }
        return pixels;
    }

    // Encodes Picture with tightly packed rows of w * 4 bytes. EXPECT is used because gtest's
    // ASSERT macros need a function returning void; after a failed encode the caller still gets
    // whatever bytes were written.
    std::vector<uint8_t> Png(int w, int h)
    {
        std::vector<uint8_t> pixels = Picture(w, h);
        dynamic_array<uint8_t> file(kMemDefault);
        EXPECT_TRUE(EncodeImageToPNG(ImageView(w, h, w * 4, kTexFormatRGBA32, pixels.data()), file));
        return std::vector<uint8_t>(file.begin(), file.end());
    }

    // The bottom half of the stored image black, the top half white.
    std::vector<uint8_t> Jpeg(int w, int h)
    {
        std::vector<uint8_t> pixels((size_t)w * h * 3, 0);
        // Splits the buffer by bytes, so h has to be even for the edge to fall between two rows.
        // For 16 x 16 the buffer has 768 bytes, and bytes 384 to 767, rows 8 to 15, become white.
        memset(pixels.data() + pixels.size() / 2, 255, pixels.size() / 2);
        dynamic_array<uint8_t> file(kMemDefault);
        EXPECT_TRUE(EncodeImageToJPG(ImageView(w, h, w * 3, kTexFormatRGB24, pixels.data()), file, 95));
        return std::vector<uint8_t>(file.begin(), file.end());
    }

    bool Load(Texture2D& t, const std::vector<uint8_t>& bytes, uint32_t options = 0, bool markNonReadable = false)
    {
        return LoadImage(t, bytes.data(), bytes.size(), options, markNonReadable);
    }

    // The ASSERT on the pixel data leaves this helper alone, not the calling test, and keeps the
    // memcmp from reading through null. The comparison length is the size of the reference array
    // itself.
    void ExpectErrorImage(Texture2D& t)
    {
        EXPECT_EQ(t.GetDataWidth(), 8);
        EXPECT_EQ(t.GetDataHeight(), 8);
        EXPECT_EQ(t.GetActiveFormat(), kTexFormatRGB24);
        EXPECT_EQ(t.GetMipmapCount(), 1);
        ASSERT_NE(t.GetPixelData(), nullptr);
        EXPECT_EQ(memcmp(t.GetPixelData()->GetData(), kErrorImageRGB24, sizeof(kErrorImageRGB24)), 0);
    }

    // The texture starts as 2 x 2 RGBA32, so both its size and its format have to change.
    // GetPixels32 hands back RGBA whatever the stored channel order, which is why the ARGB32
    // result can be compared directly with Picture's bytes.
    TEST_F(ImageLoadingTest, APngLoadsAsARGB32InTheFilesRowOrder)
    {
        Texture2D* t = Made(2, 2, kTexFormatRGBA32, false);
        ASSERT_TRUE(Load(*t, Png(5, 3)));
        EXPECT_EQ(t->GetDataWidth(), 5);
        EXPECT_EQ(t->GetDataHeight(), 3);
        EXPECT_EQ(t->GetActiveFormat(), kTexFormatARGB32);
        std::vector<ColorRGBA32> pixels(15);
        ASSERT_TRUE(t->GetPixels32(0, pixels.data(), 15));
        const std::vector<uint8_t> expected = Picture(5, 3);
        EXPECT_EQ(memcmp(pixels.data(), expected.data(), expected.size()), 0) << "the encoder's last row first, read back flipped";
        EXPECT_TRUE(t->IsUploaded());
    }

    TEST_F(ImageLoadingTest, AJpegLoadsAsRGB24WithTheFilesFirstRowLast)
    {
        Texture2D* t = Made(2, 2, kTexFormatRGBA32, false);
        ASSERT_TRUE(Load(*t, Jpeg(16, 16)));
        EXPECT_EQ(t->GetActiveFormat(), kTexFormatRGB24);
        // Row 15 begins at byte 16 * 15 * 3 = 720. JPEG is lossy, so the checks allow a margin
        // around 0 and 255.
        const uint8_t* bytes = t->GetPixelData()->GetData();
        EXPECT_LT(bytes[0], 16) << "stored first row: dark";
        EXPECT_GT(bytes[16 * 15 * 3], 240) << "stored last row: the file's first, white";
    }

    // One input for the parameterised error test. The name becomes the test's suffix, so it must
    // be unique within the list and made of characters gtest accepts in test names.
    struct Unloadable
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };

    // The fixture already derives from the gtest test class, so just the parameter interface is
    // added here.
    class ImageLoadingErrorTest : public ImageLoadingTest, public ::testing::WithParamInterface<Unloadable>
    {
    };

    TEST(ImageLoadingErrorImage, IsARedQuestionMarkOnWhite)
    {
        // Rows as stored, bottom first: R red, W white.
        const char* rows[8] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW",
                               "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const uint8_t* p = kErrorImageRGB24 + (y * 8 + x) * 3;
                const bool red = rows[y][x] == 'R';
                ASSERT_EQ(p[0], 255) << x << "," << y;
                ASSERT_EQ(p[1], red ? 0 : 255) << x << "," << y;
                ASSERT_EQ(p[2], red ? 0 : 255) << x << "," << y;
            }
    }

    // The texture is created with mips, yet ExpectErrorImage demands a single level: the error
    // image does not keep the mip choice. An empty input is passed as a null pointer with size 0,
    // and the load must still return true.
    TEST_P(ImageLoadingErrorTest, AnythingElseGivesTheErrorImageAndStillLoads)
    {
        Texture2D* t = Made(4, 4, kTexFormatRGBA32, true);
        const std::vector<uint8_t>& bytes = GetParam().bytes;
        threads_test::LogCapture log;
        EXPECT_TRUE(LoadImage(*t, bytes.empty() ? nullptr : bytes.data(), bytes.size(), 0, false));
        ExpectErrorImage(*t);
    }

    // Takes its argument by value and shortens that copy. The first byte survives, so the data
    // still looks like a PNG and the failure comes from decoding.
    std::vector<uint8_t> CutInHalf(std::vector<uint8_t> bytes)
    {
        bytes.resize(bytes.size() / 2);
        return bytes;
    }

    // The cases fail at different points: Gif and Empty have no known first byte, the next three
    // start correctly but cannot be decoded, and the last is a complete PNG.
    INSTANTIATE_TEST_SUITE_P(Cases, ImageLoadingErrorTest, ::testing::Values(
        Unloadable{"Gif", {'G', 'I', 'F'}},
        Unloadable{"Empty", {}},
        Unloadable{"PngSignatureOnly", {0x89, 'P', 'N', 'G'}},
        Unloadable{"JpegMarkerOnly", {0xFF, 0xD8}},
        Unloadable{"TruncatedPng", CutInHalf(Png(8, 8))},
        // Past the largest texture side: refused by the texture, so the error image.
        Unloadable{"TooWide", Png(16385, 1)}),
        [](const ::testing::TestParamInfo<Unloadable>& info) { return std::string(info.param.name); });

    TEST_F(ImageLoadingTest, StorageOfTheRightSizeAndFormatIsReused)
    {
        Texture2D* same = Made(4, 4, kTexFormatARGB32, false);
        // An unchanged pointer shows that the load wrote into the existing storage.
        const SharedTextureData* before = same->GetPixelData();
        ASSERT_TRUE(Load(*same, Png(4, 4)));
        EXPECT_EQ(same->GetPixelData(), before);

        // Storage that is merely big enough must not keep its old size: the 8 x 8 texture ends up
        // 4 x 4.
        Texture2D* larger = Made(8, 8, kTexFormatARGB32, false);
        ASSERT_TRUE(Load(*larger, Png(4, 4)));
        EXPECT_EQ(larger->GetDataWidth(), 4);
        EXPECT_EQ(larger->GetDataHeight(), 4);

        Texture2D* otherFormat = Made(4, 4, kTexFormatRGBA32, false);
        ASSERT_TRUE(Load(*otherFormat, Png(4, 4)));
        EXPECT_EQ(otherFormat->GetActiveFormat(), kTexFormatARGB32);
    }

    TEST_F(ImageLoadingTest, TheTexturesMipChoiceIsKept)
    {
        Texture2D* mips = Made(4, 4, kTexFormatRGBA32, true);
        // 16 x 8 goes through 8 x 4, 4 x 2 and 2 x 1 to 1 x 1, which makes five levels.
        ASSERT_TRUE(Load(*mips, Png(16, 8)));
        EXPECT_EQ(mips->GetMipmapCount(), 5);
        Texture2D* flat = Made(4, 4, kTexFormatRGBA32, false);
        ASSERT_TRUE(Load(*flat, Png(16, 8)));
        EXPECT_EQ(flat->GetMipmapCount(), 1);
    }

    TEST_F(ImageLoadingTest, ACompressionRequestStillDecodesUncompressed)
    {
        // Set before the texture is made, so that DXT5 is reported as supported by then.
        GetGraphicsCaps().supportsTextureFormat[kTexFormatDXT5] = true;
        Texture2D* t = Made(4, 4, kTexFormatDXT5, false);
        EXPECT_TRUE(Load(*t, Png(4, 4), kLoadImageCompress));
        EXPECT_EQ(t->GetActiveFormat(), kTexFormatARGB32);
    }

    TEST_F(ImageLoadingTest, MarkNonReadableRefusesLaterPixelReads)
    {
        Texture2D* t = Made(4, 4, kTexFormatRGBA32, false);
        ASSERT_TRUE(Load(*t, Png(4, 4), 0, true));
        EXPECT_FALSE(t->IsReadable());
        EXPECT_TRUE(t->IsUnreloadable());
        ColorRGBAf out[16];
        threads_test::LogCapture log;
        EXPECT_FALSE(t->GetPixels(0, 0, 4, 4, 0, 0, out));

        Texture2D* broken = Made(4, 4, kTexFormatRGBA32, false);
        // Three bytes with an unknown first byte take the error image path. The call still
        // succeeds, and the request to give up readability is honoured there as well.
        const uint8_t garbage[] = {'G', 0, 0};
        EXPECT_TRUE(LoadImage(*broken, garbage, sizeof(garbage), 0, true));
        EXPECT_FALSE(broken->IsReadable()) << "the error image too";
    }
}

}  // namespace image_loading_tests
