// A downloaded 512 x 512 JPEG avatar (quality 75, a smooth picture with some noise) into a
// Texture2D with LoadImage, upload to the null device included, beside JpegDecoder alone
// into an ImageView of the same size: LoadImage's own cost is the difference. The texture
// is the same one each time (its storage is kept, as for an avatar loaded again); the
// first load into a fresh texture and a texture with a mip chain (levels rebuilt on every
// load) are timed apart.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Image/ImageDecoder.h"
#include "Runtime/Textures/Image/ImageEncoders.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    constexpr int kSide = 512;

    const dynamic_array<uint8_t>& AvatarJpeg()
    {
        static const dynamic_array<uint8_t> file = [] {
            std::vector<uint8_t> rgb((size_t)kSide * kSide * 3);
            std::mt19937 rng(83);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    for (int c = 0; c < 3; ++c)
                        rgb[((size_t)y * kSide + x) * 3 + c] = (uint8_t)((x * (c + 1) + y * (3 - c)) / 8 + (rng() & 15));
            ImageView view(kSide, kSide, kSide * 3, kTexFormatRGB24, rgb.data());
            dynamic_array<uint8_t> out(kMemDefault);
            EncodeImageToJPG(view, out, 75);
            return out;
        }();
        return file;
    }

    struct DeviceScope
    {
        GfxDeviceNull device;
        DeviceScope()
        {
            GetGraphicsCaps().npotSupport = 2;
            GetGraphicsCaps().maxTextureSize = 16384;
            SetGfxDevice(&device);
        }
        ~DeviceScope() { SetGfxDevice(nullptr); }
    };

    Texture2D* MakeTexture(bool mips)
    {
        Texture2D* texture = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
        texture->AssignNewInstanceID();
        texture->InitTexture(2, 2, kTexFormatRGBA32, mips ? (uint32_t)Texture2D::kMipChain : 0u, 1, -1, 0);
        return texture;
    }

    void BM_JpegDecoderAvatar(benchmark::State& state)
    {
        const dynamic_array<uint8_t>& file = AvatarJpeg();
        std::vector<uint8_t> pixels((size_t)kSide * kSide * 3);
        ImageView view(kSide, kSide, kSide * 3, kTexFormatRGB24, pixels.data());
        for (auto _ : state)
        {
            JpegDecoder decoder;
            MemoryImageSource source{file.data(), file.size()};
            decoder.SetSource(&source, &MemoryImageSource::Read);
            decoder.Decode((uint8_t*)view.GetImageData(), view.GetRowBytes(), true, kTexFormatRGB24);
            benchmark::DoNotOptimize(pixels.data());
        }
        state.SetItemsProcessed(state.iterations() * kSide * kSide);
    }
    BENCHMARK(BM_JpegDecoderAvatar)->Unit(benchmark::kMicrosecond);

    void LoadAvatar(benchmark::State& state, bool mips)
    {
        DeviceScope scope;
        const dynamic_array<uint8_t>& file = AvatarJpeg();
        Texture2D* texture = MakeTexture(mips);
        LoadImage(*texture, file.data(), file.size(), 0, false);
        for (auto _ : state)
            benchmark::DoNotOptimize(LoadImage(*texture, file.data(), file.size(), 0, false));
        state.SetItemsProcessed(state.iterations() * kSide * kSide);
        DeleteObjectInternal(texture);
    }

    void BM_LoadImageAvatar(benchmark::State& state) { LoadAvatar(state, false); }
    BENCHMARK(BM_LoadImageAvatar)->Unit(benchmark::kMicrosecond);

    void BM_LoadImageAvatarWithMips(benchmark::State& state) { LoadAvatar(state, true); }
    BENCHMARK(BM_LoadImageAvatarWithMips)->Unit(benchmark::kMicrosecond);

    // A fresh texture every time: storage made anew for the picture.
    void BM_LoadImageAvatarFreshTexture(benchmark::State& state)
    {
        DeviceScope scope;
        const dynamic_array<uint8_t>& file = AvatarJpeg();
        for (auto _ : state)
        {
            Texture2D* texture = MakeTexture(false);
            benchmark::DoNotOptimize(LoadImage(*texture, file.data(), file.size(), 0, false));
            DeleteObjectInternal(texture);
        }
        state.SetItemsProcessed(state.iterations() * kSide * kSide);
    }
    BENCHMARK(BM_LoadImageAvatarFreshTexture)->Unit(benchmark::kMicrosecond);
}
