// The surfaces over the shell's Metal textures: the references they keep, replace and give
// back, and the storageless form.
#include <gtest/gtest.h>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/GfxDevice/GfxBackEndRecord.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace metal_surface_records_tests
{

namespace
{
    // The caller owns one reference to the texture and has to release it.
    mtl::Texture* NewTexture(mtl::Device* device, uint64_t format)
    {
        mtl::TextureDescriptor desc;
        desc.pixelFormat = format;
        desc.width = 8;
        desc.height = 4;
        return device->NewTexture(desc);
    }
}

TEST(MetalSurfaceRecords, KeepTheirTexturesUntilReplacedOrDestroyed)
{
    // Both counts are taken before the device exists and compared as differences, so objects left
    // by other code do not matter.
    const int live = objc::GetLiveObjectCount();
    const int surfaces = MetalLiveSurfaceCount();
    mtl::Device* device = mtl::NewStandInDevice(mtl::DeviceProfile());
    mtl::Texture* color = NewTexture(device, mtl::kPixelFormatBGRA8Unorm_sRGB);
    mtl::Texture* resolve = NewTexture(device, mtl::kPixelFormatBGRA8Unorm_sRGB);
    // Emptied so that the count of 1 below comes from this surface's creation alone.
    GfxBackEndRecordClear();

    // A null first argument asks for a new surface; passing an existing one updates it and returns
    // the same pointer.
    RenderSurfaceBase* surface = MetalCreateRenderSurface(nullptr, true, color, resolve, 8, 4, 4);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(MetalLiveSurfaceCount(), surfaces + 1);
    // One reference is the test's, the other the surface's.
    EXPECT_EQ(color->GetRetainCount(), 2);
    EXPECT_EQ(resolve->GetRetainCount(), 2);
    EXPECT_EQ(MetalSurfacePixelFormat(surface), (uint64_t)mtl::kPixelFormatBGRA8Unorm_sRGB) << "taken from the texture";
    EXPECT_EQ(surface->samples, 4);
    EXPECT_EQ(surface->colorSurface, 1);
    EXPECT_EQ(GfxBackEndRecordCount(), 1);

    // Updated in place: the new texture is kept, the old ones go.
    mtl::Texture* next = NewTexture(device, mtl::kPixelFormatBGRA8Unorm);
    EXPECT_EQ(MetalCreateRenderSurface(surface, true, next, nullptr, 8, 4, 1), surface);
    EXPECT_EQ(MetalLiveSurfaceCount(), surfaces + 1);
    EXPECT_EQ(color->GetRetainCount(), 1);
    EXPECT_EQ(resolve->GetRetainCount(), 1);
    EXPECT_EQ(MetalSurfaceTexture(surface), next);
    EXPECT_EQ(MetalSurfaceSecondTexture(surface), nullptr);

    // Storageless: no texture kept.
    EXPECT_EQ(MetalCreateStoragelessSurface(surface, true, 8, 4, 1), surface);
    // Only the test's own reference is left, so the surface gave its back on becoming storageless.
    EXPECT_EQ(next->GetRetainCount(), 1);
    EXPECT_EQ(MetalSurfaceTexture(surface), nullptr);

    // Fills both texture slots again, so that destroying the surface has two references to give
    // back: next and color each go from 2 to 1.
    MetalCreateRenderSurface(surface, false, next, color, 8, 4, 1);
    MetalDestroyRenderSurface(surface);
    EXPECT_EQ(MetalLiveSurfaceCount(), surfaces);
    EXPECT_EQ(next->GetRetainCount(), 1);
    EXPECT_EQ(color->GetRetainCount(), 1);
    EXPECT_EQ(GetCurrentRenderCommandBuffer(), nullptr) << "no Metal device runs";

    // The surface is gone, so these are the last references; the live count must then return to
    // its starting value.
    color->Release();
    resolve->Release();
    next->Release();
    device->Release();
    EXPECT_EQ(objc::GetLiveObjectCount(), live);
}

}  // namespace metal_surface_records_tests
