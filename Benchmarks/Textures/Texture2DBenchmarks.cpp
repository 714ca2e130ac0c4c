// A downloaded avatar's way into a Texture2D: a 512 x 512 RGBA32 texture whose level the
// decoder overwrites whole, so it is made unfilled (InitTexture with kNoFill, as image
// loading makes it), the decoded pixels written straight into the level (GetWritableImage),
// then Apply; beside the direct way: the same decode into the caller's own buffer and one
// upload of it. The decode is a copy of the downloaded pixels, the cheapest a decoder can
// be, so the texture path's own cost shows. The device keeps a copy of every upload,
// standing for the driver's copy, so both runs pay the upload itself. The script-made
// variant fills the new pixels with 0xCD first, as Texture2D's constructor for scripts
// does, and BM_UploadOnly is the upload of pixels already in hand.
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    constexpr int kSide = 512;
    constexpr size_t kBytes = (size_t)kSide * kSide * 4;

    class CopyingDevice : public GfxDeviceNull
    {
    public:
        void UploadTexture2D(TextureID, const uint8_t* data, size_t size, int, int, int, int, uint32_t, int) override
        {
            if (m_Storage.size() < size)
                m_Storage.resize(size);
            memcpy(m_Storage.data(), data, size);
            benchmark::DoNotOptimize(m_Storage.data());
        }

    private:
        std::vector<uint8_t> m_Storage;
    };

    const std::vector<uint8_t>& Avatar()
    {
        static const std::vector<uint8_t> bytes = [] {
            std::vector<uint8_t> b(kBytes);
            for (size_t i = 0; i < b.size(); ++i)
                b[i] = (uint8_t)(i * 37 + (i >> 11));
            return b;
        }();
        return bytes;
    }

    struct DeviceScope
    {
        CopyingDevice device;
        DeviceScope()
        {
            GetGraphicsCaps().npotSupport = 2;
            GetGraphicsCaps().maxTextureSize = 16384;
            SetGfxDevice(&device);
        }
        ~DeviceScope() { SetGfxDevice(nullptr); }
    };

    void BM_UploadOnly(benchmark::State& state)
    {
        DeviceScope scope;
        const std::vector<uint8_t>& avatar = Avatar();
        for (auto _ : state)
            scope.device.UploadTexture2D(1, avatar.data(), avatar.size(), kSide, kSide, kTexFormatRGBA32, 1, 3, 0);
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBytes);
    }
    BENCHMARK(BM_UploadOnly);

    void BM_DirectUpload(benchmark::State& state)
    {
        DeviceScope scope;
        const std::vector<uint8_t>& avatar = Avatar();
        std::vector<uint8_t> decoded(kBytes);
        for (auto _ : state)
        {
            memcpy(decoded.data(), avatar.data(), kBytes);
            scope.device.UploadTexture2D(1, decoded.data(), decoded.size(), kSide, kSide, kTexFormatRGBA32, 1, 3, 0);
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBytes);
    }
    BENCHMARK(BM_DirectUpload);

    void AvatarThroughTexture(benchmark::State& state, uint32_t options)
    {
        DeviceScope scope;
        const std::vector<uint8_t>& avatar = Avatar();
        Texture2D* texture = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
        texture->AssignNewInstanceID();
        for (auto _ : state)
        {
            texture->InitTexture(kSide, kSide, kTexFormatRGBA32, options, 1, -1, 0);
            ImageView level;
            texture->GetWritableImage(level, 0, 0);
            memcpy(level.GetImageData(), avatar.data(), kBytes);
            texture->Apply(false, false);
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBytes);
        DeleteObjectInternal(texture);
    }

    void BM_Texture2DAvatar(benchmark::State& state) { AvatarThroughTexture(state, Texture2D::kNoFill); }
    BENCHMARK(BM_Texture2DAvatar);

    void BM_Texture2DAvatarScriptMade(benchmark::State& state) { AvatarThroughTexture(state, 0); }
    BENCHMARK(BM_Texture2DAvatarScriptMade);
}
