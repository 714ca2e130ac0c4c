// The Metal texture cache: a BGRA 8-bit texture of a pixel buffer's size holding its bytes,
// the arguments it refuses, the statuses tests make it answer, and what it releases.
#include <gtest/gtest.h>

#include <string.h>

#include "Platform/Graphics/TextureCache.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Platform/Metal/MetalTextureCache.h"

namespace metal_texture_cache_tests
{

// Walks one cache through its life: refused and failed creations first, then a real texture whose
// bytes are compared with the buffer, then the releases. The failures share the out pointers with
// the later successes, so the null checks show that a failed call leaves nothing behind.
TEST(MetalTextureCache, TexturesHoldTheBuffersBytesAsBGRAAndFailOnDemand)
{
    // Both counts are compared with their values at the start and not with 0, so objects that
    // other tests keep alive do not matter.
    const int liveObjects = objc::GetLiveObjectCount();
    const int liveCaches = mtl::GetLiveMetalTextureCacheObjectCount();
    mtl::Device* device = mtl::NewStandInDevice(mtl::DeviceProfile());
    mtl::TextureCache* cache = nullptr;
    EXPECT_EQ(mtl::TextureCacheCreate(nullptr, &cache), mtl::kTextureCacheInvalidArgument);
    mtl::StandInMetalTextureCacheCreateStatus(-6660);
    EXPECT_EQ(mtl::TextureCacheCreate(device, &cache), -6660);
    EXPECT_EQ(cache, nullptr);
    // The statuses are global to the process, so they must go back to 0 or later creations, in
    // other tests too, would fail.
    mtl::StandInMetalTextureCacheCreateStatus(0);
    ASSERT_EQ(mtl::TextureCacheCreate(device, &cache), 0);

    const host::PixelBufferAttributes attributes = {host::kPixelFormatBGRA, 3, 2, false, true, true};
    host::PixelBuffer* buffer = host::CreatePixelBuffer(3, 2, host::kPixelFormatBGRA, attributes);
    ASSERT_NE(buffer, nullptr);
    uint8_t* pixels = host::GetPixelBufferBaseAddress(buffer);
    for (int i = 0; i < 3 * 2 * 4; ++i)
        pixels[i] = (uint8_t)(i * 7);

    mtl::CacheTexture* texture = nullptr;
    // One wrong argument in each row: the channel order, the width, then the plane. The rest of
    // the row is valid.
    const struct
    {
        uint64_t format;
        int32_t width, height, plane;
    } refused[] = {{mtl::kPixelFormatRGBA8Unorm, 3, 2, 0}, {mtl::kPixelFormatBGRA8Unorm, 4, 2, 0}, {mtl::kPixelFormatBGRA8Unorm, 3, 2, 1}};
    for (const auto& r : refused)
        EXPECT_EQ(mtl::TextureCacheCreateTextureFromImage(cache, buffer, r.format, r.width, r.height, r.plane, &texture),
                  mtl::kTextureCacheInvalidArgument);
    mtl::StandInMetalTextureCacheTextureStatus(-6683);
    EXPECT_EQ(mtl::TextureCacheCreateTextureFromImage(cache, buffer, mtl::kPixelFormatBGRA8Unorm, 3, 2, 0, &texture), -6683);
    EXPECT_EQ(texture, nullptr);
    mtl::StandInMetalTextureCacheTextureStatus(0);
    ASSERT_EQ(mtl::TextureCacheCreateTextureFromImage(cache, buffer, mtl::kPixelFormatBGRA8Unorm, 3, 2, 0, &texture), 0);
    mtl::Texture* metal = mtl::CacheTextureGetTexture(texture);
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->GetPixelFormat(), (uint64_t)mtl::kPixelFormatBGRA8Unorm);
    EXPECT_EQ(metal->GetWidth(), 3u);
    EXPECT_EQ(metal->GetHeight(), 2u);
    uint8_t read[3 * 2 * 4] = {};
    // The pitch is 3 pixels of 4 bytes, the same packing as in the buffer, so the two can be
    // compared in one go.
    metal->GetBytes(read, 3 * 4, mtl::MakeRegion(0, 0, 3, 2), 0, 0);
    EXPECT_EQ(memcmp(read, pixels, sizeof(read)), 0);
    mtl::TextureCacheFlush(cache);
    EXPECT_EQ(mtl::TextureCacheFlushCount(cache), 1);

    mtl::CacheTextureRelease(texture);
    mtl::TextureCacheRelease(cache);
    host::ReleasePixelBuffer(buffer);
    // The device goes last, after the cache has given back its own reference, so the final count
    // shows any reference left over.
    device->WaitForIdle();
    device->Release();
    EXPECT_EQ(mtl::GetLiveMetalTextureCacheObjectCount(), liveCaches);
    EXPECT_EQ(objc::GetLiveObjectCount(), liveObjects) << "the texture and the device were let go";
}

}  // namespace metal_texture_cache_tests
