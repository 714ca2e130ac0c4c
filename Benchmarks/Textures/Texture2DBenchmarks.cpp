// A downloaded avatar's way into a Texture2D: a 512 x 512 RGBA32 texture made by
// InitTexture (as scripts make it, pixels filled with 0xCD), its level written through
// GetWritableImage with the decoded bytes, then Apply; beside one direct upload of the same
// bytes. The device keeps a copy of every upload, standing for the driver's copy, so both
// runs pay the upload itself. Both report bytes per second; the ratio of their times is
// the overhead of the texture path.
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

    void BM_DirectUpload(benchmark::State& state)
    {
        DeviceScope scope;
        const std::vector<uint8_t>& avatar = Avatar();
        for (auto _ : state)
            scope.device.UploadTexture2D(1, avatar.data(), avatar.size(), kSide, kSide, kTexFormatRGBA32, 1, 3, 0);
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBytes);
    }
    BENCHMARK(BM_DirectUpload);

    void BM_Texture2DAvatar(benchmark::State& state)
    {
        DeviceScope scope;
        const std::vector<uint8_t>& avatar = Avatar();
        Texture2D* texture = MORVA_NEW(Texture2D, kMemTexture)(kMemTexture, kCreateObjectDefault);
        texture->AssignNewInstanceID();
        for (auto _ : state)
        {
            texture->InitTexture(kSide, kSide, kTexFormatRGBA32, 0, 1, -1, 0);
            ImageView level;
            texture->GetWritableImage(level, 0, 0);
            memcpy(level.GetImageData(), avatar.data(), kBytes);
            texture->Apply(false, false);
        }
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBytes);
        DeleteObjectInternal(texture);
    }
    BENCHMARK(BM_Texture2DAvatar);
}
