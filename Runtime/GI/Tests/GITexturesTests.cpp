/*
 * Builds GI system textures of different types on a test device and checks their names, formats,
 * sampling settings and log output, then checks how a GPU texture and its updater are released.
 * The device tests get their textures through one fixture helper and change the device caps before
 * building, since the format depends on them. The updater test needs no device: it works on a
 * plain byte array and covers both orders of release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GI/Enlighten/GITextures.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace gi_textures_tests
{
    class GITextureTest : public texturetest::DeviceFixture
    {
    protected:
        Texture2D* Build(int w, int h, GITextureType type) { return Keep(BuildSystemTexture(w, h, type)); }
    };

    TEST_F(GITextureTest, AnAlbedoTextureIsNamedZeroedClampedAndPoint)
    {
        gi_test::LogCapture log;
        Texture2D* texture = Build(64, 32, kGITextureAlbedo);
        EXPECT_EQ("Morva GI (64x32) Albedo", std::string(texture->GetName()));
        EXPECT_EQ(64, texture->GetDataWidth());
        EXPECT_EQ(32, texture->GetDataHeight());
        EXPECT_EQ(kTexFormatRGBA32, texture->GetTextureFormat());
        EXPECT_EQ(1, texture->GetWrapMode());
        EXPECT_EQ(0, texture->GetFilterMode());
        EXPECT_EQ(1, texture->GetStoredColorSpace());
        EXPECT_EQ(61, texture->GetHideFlags());
        const SharedTextureData* data = texture->GetPixelData();
        ASSERT_NE(nullptr, data);
        // Checked before the loop so that its reads stay inside the data; 64 * 32 texels of 4
        // bytes are 8192 bytes, and more storage than that is allowed.
        ASSERT_GE(data->GetDataSize(), size_t(64 * 32 * 4));
        for (size_t i = 0; i < size_t(64 * 32 * 4); ++i)
            ASSERT_EQ(0, data->GetData()[i]);
        EXPECT_TRUE(log.Messages().empty());
    }

    TEST_F(GITextureTest, IrradianceFollowsTheDeviceRGB9e5Support)
    {
        struct Case { bool rgb9e5; const char* name; int format; int lightmapFormat; };
        const Case cases[] = {
            {true, "Morva GI (8x8) Irradiance RGB9e5", kTexFormatRGB9e5Float, 0},
            {false, "Morva GI (8x8) Irradiance RGBM", kTexFormatRGBA32, 2},
        };
        for (const Case& c : cases)
        {
            // Set before the build, because the format, the name and the usage mode are all picked
            // from this flag when the texture is made.
            Caps().supportsTextureFormat[kTexFormatRGB9e5Float] = c.rgb9e5;
            Texture2D* texture = Build(8, 8, kGITextureIrradiance);
            EXPECT_EQ(c.name, std::string(texture->GetName()));
            EXPECT_EQ(c.format, texture->GetTextureFormat()) << c.name;
            EXPECT_EQ(c.lightmapFormat, texture->GetUsageMode()) << c.name;
            EXPECT_EQ(0, texture->GetStoredColorSpace()) << c.name;
            EXPECT_EQ(1, texture->GetFilterMode()) << "irradiance keeps the default filter";
        }
    }

    TEST_F(GITextureTest, AnUnhandledTypeKeepsTheBareNameAndReportsIt)
    {
        // Started before the build so that the report is caught. The type is not fatal: an RGBA32
        // texture still comes back, its name just lacks a type suffix.
        gi_test::LogCapture log;
        Texture2D* texture = Build(4, 2, kGITextureUnhandled);
        EXPECT_EQ("Morva GI (4x2)", std::string(texture->GetName()));
        EXPECT_EQ(kTexFormatRGBA32, texture->GetTextureFormat());
        EXPECT_EQ(std::vector<std::string>{"Explicitly handle all the GI texture types in BuildSystemTexture."}, log.Messages());
    }

    TEST(GIGPUTexture, AnUpdaterAnswersTheKitAndTheTextureReleasesIt)
    {
        uint8_t image[4 * 4 * 4] = {};
        // The row pitch of 16 bytes is four texels of 4 bytes, so image + 20 is one row and one
        // texel in. A target off the start of the array shows that the pointer is kept as given.
        MorvaGPUTextureUpdater* updater =
            MorvaGPUTextureUpdater::Create(gikit::kOutputFormatRGB9E5, 16, 2, 2, image + 20, 1, kGIOutputIrradiance);
        ASSERT_NE(nullptr, updater);
        EXPECT_EQ(image + 20, updater->GetTarget());
        EXPECT_EQ(16, updater->GetRowPitch());
        EXPECT_TRUE(updater->IsOutputFormat(gikit::kOutputFormatRGB9E5));
        EXPECT_FALSE(updater->IsOutputFormat(gikit::kOutputFormatRGBM));
        MorvaGPUTexture* texture = MorvaGPUTexture::Create(updater);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(updater, texture->GetTextureUpdater());
        // The texture still holds its updater here, so this one call releases both; releasing the
        // updater as well would free it twice.
        texture->Release();

        // An updater released on its own: the texture frees only itself.
        MorvaGPUTextureUpdater* alone = MorvaGPUTextureUpdater::Create(gikit::kOutputFormatRGBM, 16, 2, 2, image, 0, kGIOutputDirectionality);
        MorvaGPUTexture* other = MorvaGPUTexture::Create(alone);
        alone->Release();
        // The updater is already gone, so the texture has to drop its pointer before its own
        // release, which would otherwise release the updater a second time.
        other->ForgetUpdater();
        EXPECT_EQ(nullptr, other->GetTextureUpdater());
        other->Release();
    }
}
