// The system's configuration: the Metal device made through the device creation, behind
// the threaded recording client on the render thread, presenting through the stand-in
// shell; the same scripted frames direct and threaded give the same encoder calls and the
// same pixels.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/Creation/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceTestSupport.h"

namespace metal_threaded_tests
{

namespace
{
    // What one run leaves behind, held by value so that the threaded and the direct run can be
    // compared after both devices are gone.
    struct ScriptResult
    {
        std::vector<std::string> calls;  // pointers replaced
        std::vector<uint8_t> pixels;
        int startFrames = 0;
        int startsOnWorker = 0;
        int presents = 0;
        int wrappedPools = 0;
        bool threadedClient = false;
    };

    // The colour depends on the frame number alone, so two runs of equal length record equal
    // frames. Frame 13 clears with red 0.3, as 13 % 10 = 3.
    void ScriptFrame(GfxDevice& device, int frame)
    {
        device.BeginFrame();
        const float shade = (float)(frame % 10) / 10.0f;
        device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(shade, 0.25f, 0.5f, 1.0f), 1.0f, 0);
        device.SetViewport(RectInt{0, 10, 20, 30});
        device.SetScissorRect(RectInt{2, 2, 8, 8});
        device.DisableScissor();
        device.EndFrame();
        device.PresentFrame(-1);
    }

    ScriptResult RunScript(bool threaded, int frames)
    {
        ScriptResult result;
        // The pool count is read before anything is set up and subtracted at the end, so pools
        // wrapped by an earlier run don't count towards this one.
        const int pools = objc::GetWrappedPoolCount();
        objc::AutoreleasePool pool;
        metal_test::StandInShell shell;
        shell.device = mtl::NewStandInDevice(mtl::DeviceProfile());
        shell.queue = shell.device->NewCommandQueue();
        metal_test::StandInShell::Install(&shell);
        // The mode and the seam must be in place before InitializeGfxDevice, which picks the
        // device from them.
        g_ForceGfxMode = threaded ? kGfxForceThreaded : kGfxForceDirect;
        GfxDeviceCreationSeam seam;
        seam.renderingAPI = kRenderingAPIMetal;
        seam.processorCount = 4;
        seam.interactive = 1;
        SetGfxDeviceCreationSeam(seam);

        GfxDevice* device = InitializeGfxDevice(0);
        EXPECT_NE(device, nullptr);
        if (device == nullptr)
            return result;
        // In direct mode the returned device is the real one. A different address means that a
        // client stands in front of it.
        result.threadedClient = device != &GetRealGraphicsDevice();
        mtl::Texture* color = metal_test::NewTexture(shell.device, mtl::kPixelFormatBGRA8Unorm, 64, 100);
        mtl::Texture* depth = metal_test::NewTexture(shell.device, mtl::kPixelFormatDepth32Float, 64, 100);
        // The shell's surfaces: handles of the current device over records of the real one.
        shell.color = device->AllocRenderSurface(true);
        shell.depth = device->AllocRenderSurface(false);
        // The next two calls write to the real surface records from this thread, so the
        // allocations queued above have to be carried out first.
        device->Finish();
        MetalCreateRenderSurface(device->GetRealRenderSurface(shell.color), true, color, nullptr, 64, 100, 1);
        MetalCreateRenderSurface(device->GetRealRenderSurface(shell.depth), false, depth, nullptr, 64, 100, 1);

        // Logging starts after the surfaces are set up and stops once the device is idle, so the
        // log holds the scripted frames and no setup or teardown.
        shell.device->SetEncoderLog(true);
        for (int frame = 0; frame < frames; ++frame)
            ScriptFrame(*device, frame);
        device->Finish();
        shell.device->WaitForIdle();
        shell.device->SetEncoderLog(false);
        // Object addresses differ between runs. With each one replaced by P, the two logs can be
        // compared as text.
        const std::regex pointer("0x[0-9a-f]+");
        for (const core::string& call : shell.device->TakeEncoderLog())
            result.calls.push_back(std::regex_replace(std::string(call.c_str()), pointer, "P"));
        result.pixels.assign(color->LevelBytes(0, 0), color->LevelBytes(0, 0) + color->GetLevelByteSize(0));
        result.startFrames = shell.startFrames.load();
        result.startsOnWorker = shell.startsOnWorker.load();
        result.presents = shell.presents.load();

        // The records give up the color and depth textures before the surfaces are freed. This
        // function made those textures and releases them itself further down.
        MetalCreateStoragelessSurface(device->GetRealRenderSurface(shell.color), true, 64, 100, 1);
        MetalCreateStoragelessSurface(device->GetRealRenderSurface(shell.depth), false, 64, 100, 1);
        device->DeallocRenderSurface(shell.color);
        device->DeallocRenderSurface(shell.depth);
        DestroyGfxDevice();
        ResetGfxDeviceCreationSeam();
        g_ForceGfxMode = kGfxForceNone;
        metal_test::StandInShell::Install(nullptr);
        objc::Release(color);
        objc::Release(depth);
        objc::Release(shell.queue);
        shell.device->WaitForIdle();
        objc::Release(shell.device);
        // The capabilities are global, so they go back to their defaults and the next run starts
        // from the same state.
        GetGraphicsCaps() = GraphicsCaps();
        result.wrappedPools = objc::GetWrappedPoolCount() - pools;
        return result;
    }

    TEST(MetalThreaded, HundredFramesOnTheRenderThreadMatchTheDirectDevice)
    {
        // Taken before the first run and compared after both, so an object left over by either run
        // shows up in the count.
        const int live = objc::GetLiveObjectCount();
        const ScriptResult threaded = RunScript(true, 100);
        EXPECT_EQ(objc::GetLiveObjectCount(), live) << "nothing leaks";
        ASSERT_TRUE(threaded.threadedClient) << "the Metal device sits behind the client";
        EXPECT_EQ(threaded.startFrames, 100);
        EXPECT_EQ(threaded.startsOnWorker, 100) << "the device runs on the render thread";
        EXPECT_EQ(threaded.presents, 100);
        // ScriptFrame makes seven device calls per frame. The test asks for at least five pools
        // per frame, not an exact number.
        EXPECT_GE(threaded.wrappedPools, 100 * 5) << "one autorelease pool per command";

        const ScriptResult direct = RunScript(false, 100);
        EXPECT_EQ(objc::GetLiveObjectCount(), live);
        EXPECT_FALSE(direct.threadedClient);
        EXPECT_EQ(direct.wrappedPools, 0);
        EXPECT_EQ(direct.presents, 100);
        EXPECT_EQ(threaded.calls, direct.calls);
        // The target is 100 pixels high and the script's rectangle has y 10 and height 30, so the
        // flipped origin is 100 - 10 - 30 = 60.
        EXPECT_EQ(std::count(threaded.calls.begin(), threaded.calls.end(), std::string("setViewport 0 60 20 30 0 1")), 100)
            << "each frame's flipped viewport";
        EXPECT_EQ(threaded.pixels, direct.pixels);
        ASSERT_GE(direct.pixels.size(), 4u);
        // Frame 99 is the last one and 99 % 10 = 9 gives red 0.9. The cast cuts the product down
        // to 229, and byte 2 of a BGRA pixel is red.
        EXPECT_EQ(direct.pixels[2], (uint8_t)(0.9f * 255.0f)) << "the last frame's clear colour (0.9 red, BGRA)";
    }
}

}  // namespace metal_threaded_tests
