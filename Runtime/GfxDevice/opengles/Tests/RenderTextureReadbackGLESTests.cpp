// The screenshot road on Mesa: quads cleared into an active render texture, read back into a
// Texture2D and encoded as JPEG: the read pixels are the drawn ones and the decoded JPEG
// matches them within 35 dB luma PSNR.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/Textures/Image/ImageDecoder.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace render_texture_readback_gles_tests
{

namespace
{
    // Expected writes its pixels without a bounds check, so every quad below has to stay within
    // 0..63 on both axes.
    constexpr int kSide = 64;

    struct Quad
    {
        int x, y, w, h;
        uint8_t r, g, b;
    };
    // Order matters: the first quad covers the whole target, so no pixel keeps an undefined value,
    // and the later two are painted over it.
    const Quad kQuads[] = {{0, 0, 64, 64, 20, 40, 200}, {8, 8, 24, 16, 230, 30, 30}, {36, 28, 20, 30, 40, 220, 90}};

    // The drawn image, rows bottom-up as GL keeps them.
    std::vector<uint8_t> Expected()
    {
        std::vector<uint8_t> rgba((size_t)kSide * kSide * 4);
        for (const Quad& q : kQuads)
            for (int y = q.y; y < q.y + q.h; ++y)
                for (int x = q.x; x < q.x + q.w; ++x)
                {
                    // Row 0 is the bottom one: pixel (8, 8) starts at byte (8 * 64 + 8) * 4 =
                    // 2080.
                    uint8_t* p = &rgba[((size_t)y * kSide + x) * 4];
                    p[0] = q.r;
                    p[1] = q.g;
                    p[2] = q.b;
                    p[3] = 255;
                }
        return rgba;
    }

    TEST(RenderTextureReadbackGLES, DrawnQuadsSurviveReadPixelsAndJpeg)
    {
        gles_test::DeviceHolder holder;
        if (!holder.Start(kGLContextLevelES30, true))
            GTEST_SKIP() << "no OpenGL ES context on this machine";
        GfxDeviceGLES* device = holder.device;
        SetGfxDevice(device);
        {
            RenderTexture* rt = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
            rt->AssignNewInstanceID();
            rt->AwakeAfterLoad(0);
            rt->SetWidth(kSide);
            rt->SetHeight(kSide);
            rt->SetDepthFormat(0);
            ASSERT_TRUE(rt->Create());
            RenderTexture::SetActive(rt);
            ASSERT_EQ(RenderTexture::GetActive(0), rt);
            for (const Quad& q : kQuads)
            {
                // A clear is limited by the scissor rectangle, so each one fills just its quad
                // without any shader or vertex data. A byte v sent as v / 255 rounds back to v in
                // an 8-bit target, which the exact comparison below relies on.
                device->SetScissorRect(RectInt{q.x, q.y, q.w, q.h});
                device->Clear(kGfxClearColor, ColorRGBAf(q.r / 255.0f, q.g / 255.0f, q.b / 255.0f, 1.0f), 1.0f, 0);
            }
            // The last quad's rectangle would otherwise stay in force and clip later clears and
            // blits.
            device->DisableScissor();

            Texture2D* shot = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
            shot->AssignNewInstanceID();
            ASSERT_TRUE(shot->InitTexture(kSide, kSide, kTexFormatRGBA32, 0, 1, -1, 0));
            // The flip follows the device's capability, so the rows arrive bottom-up, as Expected
            // lays them out.
            const uint32_t flip = GetGraphicsCaps().readbackNeedsFlip ? (uint32_t)Texture2D::kReadPixelsFlip : 0u;
            shot->ReadPixels(0, 0, 0, kSide, kSide, 0, 0, flip);

            const std::vector<uint8_t> expected = Expected();
            std::vector<ColorRGBA32> read((size_t)kSide * kSide);
            ASSERT_TRUE(shot->GetPixels32(0, read.data(), kSide * kSide));
            // No tolerance here, alpha included: all 64 * 64 * 4 = 16384 bytes must be equal, in
            // r, g, b, a order.
            EXPECT_EQ(0, memcmp(read.data(), expected.data(), expected.size()));

            dynamic_array<uint8_t> jpg(kMemDefault);
            ASSERT_TRUE(shot->EncodeToJPG(jpg, 90));
            JpegDecoder decoder;
            MemoryImageSource source{jpg.data(), jpg.size()};
            decoder.SetSource(&source, &MemoryImageSource::Read);
            ASSERT_FALSE(decoder.HasError());
            std::vector<uint8_t> decoded((size_t)kSide * kSide * 4);
            // The encoder writes the last row first; flipping back restores the texture's order.
            decoder.Decode(decoded.data(), kSide * 4, true, kTexFormatRGBA32);
            ASSERT_FALSE(decoder.HasError());
            // Luma PSNR: 4:2:0 chroma subsampling blurs the colour of hard quad edges by design,
            // the brightness must survive.
            auto luma = [](const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; };
            double squared = 0.0;
            for (size_t i = 0; i < decoded.size(); i += 4)
            {
                const double d = luma(&decoded[i]) - luma(&expected[i]);
                squared += d * d;
            }
            const double mse = squared / ((double)kSide * kSide);
            // Equal images would divide by zero, so they count as 99 dB. The 35 dB limit means an
            // mse of about 65025 / 3162 = 20.6, a typical error of some 4.5 levels.
            const double psnr = mse == 0.0 ? 99.0 : 10.0 * log10(255.0 * 255.0 / mse);
            EXPECT_GE(psnr, 35.0);

            // Teardown runs backwards: the target is made inactive before it is deleted, and both
            // textures go while the device is still set.
            RenderTexture::SetActive(nullptr);
            DeleteObjectInternal(shot);
            DeleteObjectInternal(rt);
        }
        SetGfxDevice(nullptr);
        holder.Stop();
    }
}

}  // namespace render_texture_readback_gles_tests
