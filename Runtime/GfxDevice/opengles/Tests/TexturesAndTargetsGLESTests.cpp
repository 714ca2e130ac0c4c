// The GLES device's sparse textures, array uploads, mips made again after rendering, debug
// labels and the invalidation of discarded contents, on the recording GL.
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesTestSupport.h"
#include "Runtime/Textures/TextureFormat.h"

namespace textures_and_targets_gles_tests
{

namespace
{
    // Runs each test on a device started on the recording GL, whose script offers sparse textures
    // and debug labels. The tests drive the device and then read the recorded calls or the
    // captured log, so most of them clear the calls just before the step they examine. The device
    // pointer is borrowed from the holder and stays null if the start fails; a fatal failure in
    // SetUp skips the test body, but TearDown still runs.
    class TexturesGLESRecorded : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // An extension needs both halves of its script: its name in the GL_EXTENSIONS answer,
            // and each entry point made available, since extension names otherwise resolve null.
            ASSERT_TRUE(holder.Start(kGLContextLevelES30, false, [] {
                RecordingGLES::SetExtensions("GL_EXT_sparse_texture GL_EXT_debug_label");
                RecordingGLES::SetAvailable("glTexPageCommitmentEXT");
                RecordingGLES::SetAvailable("glLabelObjectEXT");
                RecordingGLES::SetAvailable("glGetObjectLabelEXT");
                // Integers are answered by parameter name alone, so every format reports 128 x 128
                // tiles. A 512 x 512 texture then has 4 x 4 tiles at level 0 and a single tile at
                // level 2, while level 3 is 64 x 64 and smaller than a tile.
                RecordingGLES::SetInteger(GL_VIRTUAL_PAGE_SIZE_X_EXT, 128);
                RecordingGLES::SetInteger(GL_VIRTUAL_PAGE_SIZE_Y_EXT, 128);
                RecordingGLES::SetInteger(GL_NUM_SPARSE_LEVELS_EXT, 3);  // levels 0..2 are tiled
            }));
            device = holder.device;
        }
        void TearDown() override { holder.Stop(); }

        // Declared before the holder, so it is constructed first and destroyed last and can catch
        // messages from the device's start and stop too.
        gles_test::LogCapture log;
        gles_test::DeviceHolder holder;
        GfxDeviceGLES* device = nullptr;
    };

    // [SECTION] Sparse textures
    TEST_F(TexturesGLESRecorded, ATileCoversItsTexelsAndIsClippedToItsLevel)
    {
        // Fails here, with a clear cause, if the scripted extension did not reach the caps; the
        // tile expectations below mean nothing without it.
        ASSERT_TRUE(GetGraphicsCaps().hasSparseTextures);
        // Ten levels are the full chain of 512: 512, 256, 128 and so on down to 1.
        const SparseTextureInfo tiles = device->CreateSparseTexture(5, 512, 512, kTexFormatRGBA32, 10, 0);
        EXPECT_EQ(tiles.tileWidth, 128);
        EXPECT_EQ(tiles.tileHeight, 128);
        // One full tile at 4 bytes a texel: 128 * 128 * 4 = 65536 bytes in rows of 512 bytes. The
        // clipped 64 x 64 case passes the same buffer and row pitch.
        std::vector<uint8_t> pixels(128 * 128 * 4, 0x7F);
        struct Case
        {
            // Tile coordinates count tiles within the level, not texels: tile (3, 1) starts at
            // texel 3 * 128 = 384, 1 * 128 = 128.
            int tileX, tileY, mip;
            bool data;
            const char* commitment;  // null: none
            // Only the start of the call, up to the size; the commitment above is compared as a
            // whole call.
            const char* upload;      // null: none
        };
        // The last argument of the commitment is 1 when the tile gets data and 0 when it is given
        // up. The last case passes no data, so tile (1, 2) is released at texel (128, 256) and
        // nothing is uploaded.
        const Case cases[] = {
            {0, 0, 0, true, "glTexPageCommitmentEXT(0xDE1, 0, 0, 0, 0, 128, 128, 1, 1)",
             "glTexSubImage2D(0xDE1, 0, 0, 0, 128, 128, "},
            {3, 1, 0, true, "glTexPageCommitmentEXT(0xDE1, 0, 384, 128, 0, 128, 128, 1, 1)",
             "glTexSubImage2D(0xDE1, 0, 384, 128, 128, 128, "},
            {0, 0, 2, true, "glTexPageCommitmentEXT(0xDE1, 2, 0, 0, 0, 128, 128, 1, 1)",
             "glTexSubImage2D(0xDE1, 2, 0, 0, 128, 128, "},
            // From the tail on the level is committed whole: only the sub-image, clipped to 64 x 64.
            {0, 0, 3, true, nullptr, "glTexSubImage2D(0xDE1, 3, 0, 0, 64, 64, "},
            {1, 2, 0, false, "glTexPageCommitmentEXT(0xDE1, 0, 128, 256, 0, 128, 128, 1, 0)", nullptr},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << c.tileX << "," << c.tileY << " mip " << c.mip);
            RecordingGLES::ClearCalls();
            // Without data the pointer is null but the size is still that of a full tile, so it is
            // the pointer that selects the release.
            device->UploadSparseTextureTile(5, c.tileX, c.tileY, c.mip, c.data ? pixels.data() : nullptr,
                                            (int)pixels.size(), 128 * 4);
            const std::vector<std::string> commits = RecordingGLES::CallsStartingWith("glTexPageCommitmentEXT(");
            // Comparing the whole list also rules out a second commitment for the same tile.
            EXPECT_EQ(commits, c.commitment != nullptr ? std::vector<std::string>{c.commitment} : std::vector<std::string>{});
            // Where no upload is expected the search falls back to the bare function name, so an
            // upload to any level or place fails the case.
            EXPECT_EQ(RecordingGLES::Find(c.upload != nullptr ? c.upload : "glTexSubImage2D(") != -1, c.upload != nullptr)
                << ::testing::PrintToString(RecordingGLES::Calls());
        }
        // Data shorter than the tile's rows is refused.
        RecordingGLES::ClearCalls();
        // 128 rows of 512 bytes need 65536 bytes. With 1000 the upload has to be dropped before GL
        // would read past the end of the caller's data.
        device->UploadSparseTextureTile(5, 0, 0, 0, pixels.data(), 1000, 128 * 4);
        EXPECT_EQ(RecordingGLES::Find("glTexSubImage2D("), -1);
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(log.messages.empty());
        EXPECT_EQ(log.messages.back(), "Sparse texture 5: tile data holds 1000 bytes, 65536 are needed");
        // A deleted texture forgets its tiles.
        device->DeleteTexture(5);
        // Cleared after the deletion so that its own GL calls do not count. The upload that
        // follows must make no call at all, not even a bind.
        RecordingGLES::ClearCalls();
        device->UploadSparseTextureTile(5, 0, 0, 0, pixels.data(), (int)pixels.size(), 128 * 4);
        EXPECT_TRUE(RecordingGLES::Calls().empty());
    }

    // The height of 512 fits the 128 texel tile but the width of 500 does not (3 * 128 = 384, 4 *
    // 128 = 512), so one bad side is enough. Creation still returns a usable answer, tiles of 1 x
    // 1, and logs the reason.
    TEST_F(TexturesGLESRecorded, ASizeThatIsNoMultipleOfTheTileHasTilesOfOne)
    {
        holder.Owns({6});
        const SparseTextureInfo tiles = device->CreateSparseTexture(6, 500, 512, kTexFormatRGBA32, 1, 0);
        EXPECT_EQ(tiles.tileWidth, 1);
        EXPECT_EQ(tiles.tileHeight, 1);
        ASSERT_FALSE(log.messages.empty());
        EXPECT_NE(log.messages.back().find("must be multiple of tile size"), std::string::npos);
        RecordingGLES::ClearCalls();
        const uint8_t pixel[4] = {};
        device->UploadSparseTextureTile(6, 0, 0, 0, pixel, 4, 4);
        // The pixel is a valid 1 x 1 tile of 4 bytes, yet it must go nowhere. The short prefix
        // covers storage, sub-image, parameter and page commitment calls alike.
        EXPECT_EQ(RecordingGLES::Find("glTex"), -1);
    }

    // [SECTION] Array uploads
    TEST_F(TexturesGLESRecorded, ArraysTakeEveryLayerAndEveryLevel)
    {
        // The number of layers is separate from the number of elements because a cube array counts
        // faces: 2 cubes * 6 faces = 12 layers, while 3 plain elements are 3 layers.
        struct Case
        {
            bool cubes;
            int elements;
            const char* storage;
            int layers;
        };
        for (const Case& c : {Case{false, 3, "glTexStorage3D(0x8C1A, 2, 0x8058, 16, 16, 3)", 3},
                              Case{true, 2, "glTexStorage3D(0x9009, 2, 0x8058, 16, 16, 12)", 12}})
        {
            SCOPED_TRACE(c.cubes ? "cube array" : "2D array");
            // The stride from one layer to the next holds both levels: 16 * 16 * 4 + 8 * 8 * 4 =
            // 1024 + 256 = 1280 bytes. For cubes it is the stride of one face, so the data holds
            // 12 of them.
            const size_t element = 16 * 16 * 4 + 8 * 8 * 4;
            std::vector<uint8_t> data(element * (size_t)c.layers, 1);
            RecordingGLES::ClearCalls();
            if (c.cubes)
                device->UploadTextureCubeArray(8, data.data(), element, 16, c.elements, kTexFormatRGBA32, 2, 0, 0);
            else
                device->UploadTexture2DArray(8, data.data(), element, 16, 16, c.elements, kTexFormatRGBA32, 2, 0, 0);
            EXPECT_NE(RecordingGLES::Find(c.storage), -1) << ::testing::PrintToString(RecordingGLES::Calls());
            const std::vector<std::string> uploads = RecordingGLES::CallsStartingWith("glTexSubImage3D(");
            // One upload for each layer and level: 6 calls for the 2D array and 24 for the cube
            // array. Fatal, since back() is used next.
            ASSERT_EQ(uploads.size(), (size_t)c.layers * 2);
            const std::string target = c.cubes ? "0x9009" : "0x8C1A";
            // The last call must be level 1 (8 x 8) of the last layer, 2 or 11, which shows that
            // neither loop stops early. rfind with position 0 tests for a prefix.
            EXPECT_EQ(uploads.back().rfind("glTexSubImage3D(" + target + ", 1, 0, 0, " + std::to_string(c.layers - 1) +
                                               ", 8, 8, 1, ",
                                           0),
                      0u)
                << uploads.back();
            // The next case uses id 8 again with another target, so the texture has to be gone by
            // then.
            device->DeleteTexture(8);
        }
    }

    // [SECTION] Mips made again after rendering
    TEST_F(TexturesGLESRecorded, ATextureWithAutomaticMipsGetsThemWhenRenderingIntoItEnds)
    {
        // The flags differ only in bit 0x80. Both values allocate the six levels of 32 x 32 (32,
        // 16, 8, 4, 2, 1), but the mips are filled after rendering only with that bit set.
        struct Case
        {
            uint32_t flags;
            bool destroyFirst;
            int generated;
        };
        // The third case destroys the surface while it is still the render target; leaving it
        // afterwards must not generate mips for a texture that is gone.
        for (const Case& c : {Case{0x82, false, 1}, Case{0x02, false, 0}, Case{0x82, true, 0}})
        {
            SCOPED_TRACE(::testing::Message() << "flags " << c.flags << (c.destroyFirst ? ", destroyed" : ""));
            RenderSurfaceBase* target = device->CreateRenderColorSurface(device->CreateTextureID(), 32, 32, 1, 1, 2,
                                                                        0, c.flags);
            EXPECT_NE(RecordingGLES::Find("glTexStorage2D(0xDE1, 6, "), -1) << "the whole chain of 32 x 32";
            SetRenderTargets(*device, MakeRenderTargetSetup(1, &target, nullptr));
            // Makes the target current before the calls are cleared, so the count below covers
            // only what happens when it is left.
            device->BeforeDrawCall();
            RecordingGLES::ClearCalls();
            if (c.destroyFirst)
                device->DestroyRenderSurface(target);
            // Changing to the back buffer is what ends rendering into the target.
            RenderSurfaceBase* back = device->GetBackBufferColorSurface();
            SetRenderTargets(*device, MakeRenderTargetSetup(1, &back, device->GetBackBufferDepthSurface()));
            device->BeforeDrawCall();
            EXPECT_EQ((int)RecordingGLES::CallsStartingWith("glGenerateMipmap(0xDE1)").size(), c.generated);
            RecordingGLES::ClearCalls();
            // A second draw without a change of target shows that the request was used up by the
            // first.
            device->BeforeDrawCall();
            EXPECT_EQ(RecordingGLES::Find("glGenerateMipmap"), -1) << "once";
            // The destroyed case has already freed its surface above.
            if (!c.destroyFirst)
                device->DestroyRenderSurface(target);
        }
    }

    // [SECTION] Labels
    TEST_F(TexturesGLESRecorded, LabelsNameTheGLObjectOfEachKind)
    {
        ASSERT_TRUE(GetGraphicsCaps().gl.hasDebugLabel);
        const TextureID id = device->CreateTextureID();
        RenderSurfaceBase* withTexture = device->CreateRenderColorSurface(id, 8, 8, 1, 1, 2, 0, 0);
        // Texture id 0 means there is no texture to label, so the label has to go to the
        // renderbuffer behind the surface, under another object type.
        RenderSurfaceBase* renderbuffer = device->CreateRenderDepthSurface(0, 8, 8, 1, 1, 2, 2, 0);
        // The flag marks a surface that failed to be created, so it has no GL object that a label
        // could go to.
        RenderSurfaceBase* placeholder = device->CreateRenderColorSurface(0, 8, 8, 1, 1, 2, 0, kSurfaceCreationFailed);
        GfxBufferDesc desc = {64, kGfxBufferTargetVertex, 0, 0, 0};
        GfxBuffer* buffer = device->CreateBuffer(desc, nullptr, 0);
        // The temporary vector lives until the end of this statement, so its bytes are valid only
        // for the call.
        device->UpdateBuffer(buffer, std::vector<uint8_t>(64).data(), 0);
        struct Case
        {
            const char* what;
            // Captures the locals by reference; the functions run in the loop below while those
            // are still alive.
            std::function<void()> name;
            const char* label;  // the start of the expected call; null: none
        };
        const Case cases[] = {
            {"texture", [&] { device->SetTextureName(id, "t"); }, "glLabelObjectEXT(0x1702, "},
            {"surface with texture", [&] { device->SetRenderSurfaceName(withTexture, "s"); }, "glLabelObjectEXT(0x1702, "},
            {"surface without texture", [&] { device->SetRenderSurfaceName(renderbuffer, "r"); },
             "glLabelObjectEXT(0x8D41, "},
            {"placeholder", [&] { device->SetRenderSurfaceName(placeholder, "p"); }, nullptr},
            {"buffer", [&] { device->SetBufferName(buffer, "b"); }, "glLabelObjectEXT(0x9151, "},
            {"unknown texture", [&] { device->SetTextureName(4242, "u"); }, nullptr},
            {"no program", [&] { device->SetGpuProgramName(nullptr, "g"); }, nullptr},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            RecordingGLES::ClearCalls();
            c.name();
            const std::vector<std::string> labels = RecordingGLES::CallsStartingWith("glLabelObjectEXT(");
            // Also asserts that placeholders, unknown ids and a null program make no label call.
            // Fatal, because labels[0] is read next.
            ASSERT_EQ(labels.size(), c.label != nullptr ? 1u : 0u) << ::testing::PrintToString(RecordingGLES::Calls());
            if (c.label != nullptr)
            {
                // The prefix ends before the object's name, so this checks the type given to GL
                // and not which object was labelled.
                EXPECT_EQ(labels[0].rfind(c.label, 0), 0u) << labels[0];
            }
        }
        device->DeleteBuffer(buffer);
        device->DestroyRenderSurface(withTexture);
        device->DestroyRenderSurface(renderbuffer);
        device->DestroyRenderSurface(placeholder);
    }

    // [SECTION] Invalidation
    TEST_F(TexturesGLESRecorded, DiscardedContentsAreInvalidatedAsTheirTargetIsLeft)
    {
        // The shell's back buffer: a framebuffer of its own.
        RenderSurfaceBase* shellColor = GLESCreateRenderSurface(nullptr, true, 2, 0, 1, GL_RGBA8, 16, 16, 1);
        RenderSurfaceBase* shellDepth = GLESCreateRenderSurface(nullptr, false, 2, 0, 2, GL_DEPTH24_STENCIL8, 16, 16, 1);
        // Gives both surfaces framebuffer 7 before the device takes them as its back buffer.
        GLESAttachFramebuffer(shellColor, shellDepth, 7);
        device->SetBackBufferSurfaces(shellColor, shellDepth);
        RenderSurfaceBase* color = device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 1, 1, 2, 0, 0);
        RenderSurfaceBase* other = device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 1, 1, 2, 0, 0);
        RenderSurfaceBase* back = device->GetBackBufferColorSurface();
        // The first round discards the surface being rendered to, the second one that is not
        // attached. The second also leaves color again without a new discard, so a mark that
        // outlived the first round would show up as an unwanted invalidation.
        for (bool bound : {true, false})
        {
            SCOPED_TRACE(bound ? "bound" : "not bound");
            SetRenderTargets(*device, MakeRenderTargetSetup(1, &color, nullptr));
            device->BeforeDrawCall();
            RenderSurfaceBase* discarded = bound ? color : other;
            device->DiscardContents(discarded);
            // The discard is remembered in the surface's store state; the invalidation is looked
            // for only when the target is left.
            EXPECT_EQ(discarded->storeState, kRenderTargetDontCareLoad);
            RecordingGLES::ClearCalls();
            SetRenderTargets(*device, MakeRenderTargetSetup(1, &back, device->GetBackBufferDepthSurface()));
            device->BeforeDrawCall();
            // The 1 is the number of attachments: the setup has a single colour surface and no
            // depth.
            const int invalidate = RecordingGLES::Find("glInvalidateFramebuffer(0x8D40, 1, ");
            EXPECT_EQ(invalidate != -1, bound);
            if (bound)
            {
                // glInvalidateFramebuffer acts on the framebuffer bound at the time of the call,
                // so after the bind it would drop the contents of the new target.
                EXPECT_LT(invalidate, RecordingGLES::Find("glBindFramebuffer(")) << "while its framebuffer is bound";
            }
        }
        // The frame's end drops the back buffer's depth and stencil when it is bound.
        RecordingGLES::ClearCalls();
        // The back buffer is still bound from the loop's last round. Depth and stencil go in a
        // single call with two attachments, and the colour is not part of it.
        device->EndFrame();
        EXPECT_EQ(RecordingGLES::CallsStartingWith("glInvalidateFramebuffer(").size(), 1u);
        EXPECT_NE(RecordingGLES::Find("glInvalidateFramebuffer(0x8D40, 2, "), -1);
        SetRenderTargets(*device, MakeRenderTargetSetup(1, &color, nullptr));
        device->BeforeDrawCall();
        RecordingGLES::ClearCalls();
        // With an off-screen target bound the same call would hit that target's framebuffer, so
        // none may be made.
        device->EndFrame();
        EXPECT_EQ(RecordingGLES::Find("glInvalidateFramebuffer("), -1);
        device->DestroyRenderSurface(color);
        device->DestroyRenderSurface(other);
        GLESDestroyRenderSurface(shellColor);
        GLESDestroyRenderSurface(shellDepth);
    }

    // [SECTION] The shell's surfaces
    TEST_F(TexturesGLESRecorded, TheShellsGLObjectsAreWrappedByTheDevice)
    {
        // The shell's functions take no device argument. The global is set back to null at the
        // end, before TearDown stops the holder's device.
        SetGfxDevice(device);
        // Wraps GL texture 33 and asks for 8 samples; the surface reports 4.
        RenderSurfaceBase* color = GLESCreateRenderSurface(nullptr, true, 2, 33, 0, GL_RGBA8, 40, 20, 8);
        ASSERT_NE(color->textureID, 0);
        EXPECT_EQ(color->samples, 4) << "limited to the caps' samples";
        // The native pointer is the GL name itself stored as a pointer value, not an address.
        EXPECT_EQ(device->GetNativeTexturePointer(color->textureID), reinterpret_cast<void*>(33));
        const TextureGLES* record = static_cast<const TextureGLES*>(TextureIdMap::Find(color->textureID));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_Width, 40u);
        EXPECT_EQ(record->m_Height, 20u);
        // The record keeps the row of the format table and not the GL enum, hence the conversion.
        EXPECT_EQ(record->m_Format, (uint32_t)RowFromInternalFormat(GL_RGBA8));

        RenderSurfaceBase* placeholder = GLESCreateStoragelessSurface(nullptr, false, 40, 20, 4);
        EXPECT_EQ(placeholder->flags, kSurfaceCreationFailed);
        // Four samples were asked for, but a surface without storage reports one.
        EXPECT_EQ(placeholder->samples, 1);
        EXPECT_EQ(placeholder->width, 40);

        // Asked directly without a record: one from the device, its texture's record 1 x 1.
        const TextureID id = device->CreateTextureID();
        const GfxDeviceGLES::ExternalSurfaceSize size = {16, 8, 1, 2, 0};
        // Here the caller supplies the texture id. The surface takes its 16 pixel width and 2
        // samples from the size passed in, while the texture's record stays 1 x 1.
        RenderSurfaceBase* direct = device->CreateExternalRenderSurface(nullptr, true, 2, id, 0, 3, 0, size);
        EXPECT_EQ(direct->width, 16);
        EXPECT_EQ(direct->samples, 2);
        const TextureGLES* directRecord = static_cast<const TextureGLES*>(TextureIdMap::Find(id));
        ASSERT_NE(directRecord, nullptr);
        EXPECT_EQ(directRecord->m_Width, 1u);
        RecordingGLES::ClearCalls();
        // Destroying takes two steps here, first the platform part and then the surface's memory,
        // so the calls can be checked in between.
        device->DestroyRenderSurfacePlatform(direct);
        EXPECT_EQ(RecordingGLES::Find("glDelete"), -1) << "the shell's objects stay";
        device->DeallocRenderSurface(direct);
        // Copied first, because the surface must not be read once it is destroyed.
        const TextureID colorID = color->textureID;
        GLESDestroyRenderSurface(color);
        GLESDestroyRenderSurface(placeholder);
        // Calls were last cleared before the direct surface was destroyed, so this covers all
        // three surfaces.
        EXPECT_EQ(RecordingGLES::Find("glDelete"), -1);
        EXPECT_EQ(TextureIdMap::Find(colorID), nullptr) << "the wrapper's texture record goes with it";
        EXPECT_NE(TextureIdMap::Find(id), nullptr) << "an id the caller made stays the caller's";
        device->UnregisterNativeTexture(id);
        SetGfxDevice(nullptr);
    }
}

}  // namespace textures_and_targets_gles_tests
