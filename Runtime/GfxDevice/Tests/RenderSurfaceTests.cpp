// Render surfaces: the base creation and destruction protocol, back-buffer descriptions,
// clones, and the checks SetRenderTargets makes before a back end binds a setup.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"

namespace render_surface_tests
{

namespace
{
    // Colour and depth surfaces made through the device, released with it.
    class RenderSurfaces : public ::testing::Test
    {
    protected:
        // The creation order fixes the names in the log: the eight colours are surface#1 to
        // surface#8 and the depth surface is surface#9. The first surface a test makes itself is
        // surface#10. Expected log lines rely on these numbers.
        void SetUp() override
        {
            for (RenderSurfaceBase*& color : m_Colors)
                color = m_Device.CreateRenderColorSurface(1, 64, 32, 1, 1, 2, 0, 0);
            m_Depth = m_Device.CreateRenderDepthSurface(1, 64, 32, 1, 1, 2, 0, 0);
            // Tests that compare the whole log must not see the creation lines.
            m_Device.ClearLog();
        }
        // DestroyRenderSurface takes the pointer by reference, sets it to null and accepts null. A
        // test may thus destroy one of these surfaces itself without a second release here.
        void TearDown() override
        {
            for (RenderSurfaceBase*& color : m_Colors)
                m_Device.DestroyRenderSurface(color);
            m_Device.DestroyRenderSurface(m_Depth);
        }

        RecordingGfxDevice m_Device;
        RenderSurfaceBase* m_Colors[kGfxMaxRenderTargets] = {};
        RenderSurfaceBase* m_Depth = nullptr;
    };

    // One way to spoil a setup that would otherwise be accepted. The fields say what the test
    // changes after building the setup, and a slot of -1 leaves the colours as they are.
    struct RefusedSetup
    {
        const char* what;
        int colorCount;
        int depthSurfaceInColorSlot;  // -1: none
        bool colorAsDepth;
        int nullColorSlot;            // -1: none
        const char* message;
    };

    // Each row breaks one rule only, so the expected message can come from no other check. The two
    // counts lie on either side of the valid range of 0 to 8.
    const RefusedSetup kRefused[] = {
        {"depth surface in colour slot 1", 2, 1, false, -1, "SetRenderTargets: Cannot set a depth surface as a color render target"},
        {"colour surface as depth", 1, -1, true, -1, "SetRenderTargets: Cannot set a color surface as a depth render target"},
        {"nine colours", 9, -1, false, -1, "SetRenderTargets: color count 9 is out of range"},
        {"negative count", -1, -1, false, -1, "SetRenderTargets: color count -1 is out of range"},
        {"null colour", 2, -1, false, 1, "SetRenderTargets: Cannot set a null surface as a color render target"},
    };
}

class RenderTargetRefusal : public RenderSurfaces, public ::testing::WithParamInterface<RefusedSetup>
{
};

TEST_P(RenderTargetRefusal, LogsAndBindsNothing)
{
    const RefusedSetup& c = GetParam();
    // A bound setup whose selectors must survive the refused one.
    RenderTargetSetup bound = MakeRenderTargetSetup(1, m_Colors, m_Depth);
    // These selectors differ from the refused setup's 5, 4 and 6 in every place, so a single one
    // that slipped through would be seen.
    bound.cubemapFace = 3;
    bound.mipLevel = 2;
    bound.depthSlice = 1;
    SetRenderTargets(m_Device, bound);
    // Removes the bind of the valid setup, so that the count of 0 below is about the refused one.
    m_Device.ClearLog();

    RenderTargetSetup setup = MakeRenderTargetSetup(c.colorCount, m_Colors, m_Depth);
    // Written again after the call, so that nine reaches SetRenderTargets whatever
    // MakeRenderTargetSetup does with a count above the maximum. The fixture has only eight
    // surfaces to pass in.
    if (c.colorCount > kGfxMaxRenderTargets)
        setup.colorCount = c.colorCount;
    if (c.depthSurfaceInColorSlot >= 0)
        setup.color[c.depthSurfaceInColorSlot] = m_Depth;
    if (c.colorAsDepth)
        setup.depth = m_Colors[0];
    if (c.nullColorSlot >= 0)
        setup.color[c.nullColorSlot] = nullptr;
    setup.cubemapFace = 5;
    setup.mipLevel = 4;
    setup.depthSlice = 6;

    threads_test::LogCapture log;
    SetRenderTargets(m_Device, setup);
    // Comparing the whole list also proves that a refusal logs one message and no more.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message}) << c.what;
    // The checks come before the back end is called, so it never has to deal with a broken setup.
    EXPECT_EQ(m_Device.CountCalls("SetRenderTargetsImpl"), 0) << c.what;
    // The active selectors are changed only once a setup has been accepted; they still describe
    // the one bound first.
    EXPECT_EQ(m_Device.GetActiveCubeFace(), 3);
    EXPECT_EQ(m_Device.GetActiveMipLevel(), 2);
    EXPECT_EQ(m_Device.GetActiveDepthSlice(), 1);
}

INSTANTIATE_TEST_SUITE_P(Setups, RenderTargetRefusal, ::testing::ValuesIn(kRefused));

TEST_F(RenderSurfaces, AnAcceptedSetupIsBoundWithItsSelectors)
{
    // No colour surface at all is a valid setup as long as the count is 0.
    RenderTargetSetup depthOnly = MakeRenderTargetSetup(0, m_Colors, m_Depth);
    depthOnly.cubemapFace = 2;
    depthOnly.mipLevel = 1;
    depthOnly.depthSlice = 7;
    threads_test::LogCapture log;
    SetRenderTargets(m_Device, depthOnly);
    EXPECT_TRUE(log.Messages().empty());
    // surface#9 is the fixture's depth surface. The colour list is empty although m_Colors was
    // passed in, because the count decides how many entries are read.
    EXPECT_EQ(m_Device.GetLog(), std::vector<std::string>{"SetRenderTargetsImpl({0 colors:, depth surface#9, mip 1, face 2, "
                                                           "slice 7, flags 0})"});
    EXPECT_EQ(m_Device.GetActiveCubeFace(), 2);
    EXPECT_EQ(m_Device.GetActiveMipLevel(), 1);
    EXPECT_EQ(m_Device.GetActiveDepthSlice(), 7);

    // The largest count that is accepted; one more is refused. This setup has no depth surface, so
    // the size checked below comes from the colours.
    SetRenderTargets(m_Device, MakeRenderTargetSetup(kGfxMaxRenderTargets, m_Colors, nullptr));
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(m_Device.GetActiveRenderTargetCount(), kGfxMaxRenderTargets);
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(7), m_Colors[7]);
    // The face 2 of the setup before is gone: a new setup replaces all selectors, and
    // MakeRenderTargetSetup gives -1 for no face.
    EXPECT_EQ(m_Device.GetActiveCubeFace(), -1);
    EXPECT_EQ(m_Device.GetActiveRenderTargetWidth(), 64);
    EXPECT_EQ(m_Device.GetActiveRenderTargetHeight(), 32);
    EXPECT_FALSE(m_Device.IsActiveRenderTargetBackBuffer());
}

TEST_F(RenderSurfaces, CreatedSurfacesCarryTheirDescription)
{
    // Nearly all arguments differ from each other, so two swapped fields would be noticed.
    RenderSurfaceBase* color = m_Device.CreateRenderColorSurface(17, 128, 64, 4, 6, 5, 3, 0x21);
    // The record is allocated before the platform call, which receives it ready to fill in. The
    // flags 0x21 are logged in decimal as 33, and the argument 3 is passed on to the platform
    // call.
    EXPECT_EQ(m_Device.GetLog(), (std::vector<std::string>{"CreateRenderColorSurface(17, 128, 64, 4, 6, 5, 3, 33)",
                                                           "GetRenderSurfaceSize(true)", "AllocRenderSurface(true) -> surface#10",
                                                           "CreateColorSurfacePlatform(surface#10, 3)"}));
    EXPECT_EQ(color->textureID, 17);
    EXPECT_EQ(color->width, 128);
    EXPECT_EQ(color->height, 64);
    EXPECT_EQ(color->samples, 4);
    EXPECT_EQ(color->depth, 6);
    EXPECT_EQ(color->dim, 5);
    EXPECT_EQ(color->flags, 0x21u);
    EXPECT_EQ(color->colorSurface, 1);
    EXPECT_EQ(color->backBuffer, 0);
    m_Device.DestroyRenderSurface(color);

    // From here on the platform step reports failure, while the record is still allocated and
    // returned.
    m_Device.SetSurfaceCreationSucceeds(false);
    RenderSurfaceBase* failedColor = m_Device.CreateRenderColorSurface(18, 8, 8, 1, 1, 2, 99, 0x1);
    RenderSurfaceBase* failedDepth = m_Device.CreateRenderDepthSurface(18, 8, 8, 1, 1, 2, 99, 0x2);
    ASSERT_NE(failedColor, nullptr) << "returned all the same";
    ASSERT_NE(failedDepth, nullptr);
    // Failure is marked by adding bit 0x40 to the flags asked for: 0x1 becomes 0x41 and, for
    // depth, 0x2 becomes 0x42. Callers must look at this bit, since the pointer is not null.
    EXPECT_EQ(failedColor->flags, 0x41u);
    EXPECT_EQ(failedDepth->flags, 0x42u);
    EXPECT_EQ(failedDepth->colorSurface, 0);
    // A surface that failed still owns its record and has to be destroyed like any other.
    m_Device.DestroyRenderSurface(failedColor);
    m_Device.DestroyRenderSurface(failedDepth);
}

TEST_F(RenderSurfaces, AllocatedRecordsAreZeroedWithOneSample)
{
    RenderSurfaceBase* record = m_Device.AllocRenderSurface(false);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
    // The bytes behind the common head belong to the back end's own, larger record. The loop
    // starts there because the head is not all zero: it has one sample.
    for (int i = (int)sizeof(RenderSurfaceBase); i < RecordingGfxDevice::kFakeSurfaceSize; ++i)
        ASSERT_EQ(bytes[i], 0) << "back-end byte " << i;
    EXPECT_EQ(record->samples, 1);
    EXPECT_EQ(record->colorSurface, 0);
    EXPECT_EQ(record->width, 0);
    // The record came straight from AllocRenderSurface and never went through platform creation,
    // so it goes back through the matching call and not through DestroyRenderSurface.
    m_Device.DeallocRenderSurface(record);
}

TEST_F(RenderSurfaces, DestroyLeavesNullAndBackBuffersAlone)
{
    RenderSurfaceBase* none = nullptr;
    m_Device.DestroyRenderSurface(none);
    RenderSurfaceBase* backBuffer = m_Device.GetBackBufferColorSurface();
    // A copy is passed because the call can set its argument to null. The check below then shows
    // that a back buffer's handle is left as it was.
    RenderSurfaceBase* handle = backBuffer;
    m_Device.DestroyRenderSurface(handle);
    EXPECT_EQ(handle, backBuffer);
    EXPECT_EQ(m_Device.CountCalls("DestroyRenderSurfacePlatform"), 0);
    EXPECT_EQ(m_Device.CountCalls("DeallocRenderSurface"), 0);

    m_Device.ClearLog();
    m_Device.DestroyRenderSurface(m_Colors[0]);
    EXPECT_EQ(m_Colors[0], nullptr);
    // The order matters: pending jobs are waited for before the platform objects go, and the
    // record is freed last because the platform step still reads it.
    EXPECT_EQ(m_Device.GetLog(),
              (std::vector<std::string>{"DestroyRenderSurface(surface#1)", "SyncPendingJobFences()",
                                        "DestroyRenderSurfacePlatform(surface#1)", "DeallocRenderSurface(surface#1)"}));
}

TEST_F(RenderSurfaces, DestroyingABoundSurfaceLeavesTheBackBufferBound)
{
    SetRenderTargets(m_Device, MakeRenderTargetSetup(2, m_Colors, m_Depth));
    // Only the second of two colours is destroyed, yet the whole setup is replaced. The other
    // colour and the depth surface are unbound too, which leaves no setup that mixes them with the
    // back buffer.
    m_Device.DestroyRenderSurface(m_Colors[1]);
    EXPECT_EQ(m_Device.GetActiveRenderTargetCount(), 1);
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), m_Device.GetBackBufferColorSurface());
    EXPECT_EQ(m_Device.GetActiveRenderDepthSurface(), m_Device.GetBackBufferDepthSurface());
    EXPECT_TRUE(m_Device.IsActiveRenderTargetBackBuffer());
}

TEST_F(RenderSurfaces, AClonePointsAtAnotherTexture)
{
    RenderSurfaceBase* source = m_Colors[0];
    // Values a fresh surface would not have, so that a clone built from defaults instead of copied
    // would fail the comparison.
    source->flags = 0x9;
    source->storeState = 2;
    source->keepState = 1;
    // Steps over the common head to the fields a back end would add. They are filled with a
    // counting pattern, so missing or shifted bytes are noticed.
    uint8_t* backEnd = reinterpret_cast<uint8_t*>(source) + sizeof(RenderSurfaceBase);
    for (int i = 0; i < RecordingGfxDevice::kFakeSurfaceSize - (int)sizeof(RenderSurfaceBase); ++i)
        backEnd[i] = (uint8_t)(i + 1);

    RenderSurfaceBase* clone = CloneRenderSurfaceWithTextureID(m_Device, 55, source);
    ASSERT_NE(clone, nullptr);
    // The back end's hook is the last logged call. It is given the id the clone was copied with,
    // 1, and the new id is in place once the function returns.
    EXPECT_EQ(m_Device.GetLog().back(), "AssignRenderSurfaceTextureID(surface#10, 1)") << "the old id";
    EXPECT_EQ(clone->textureID, 55);
    // The expected head is the source with one field changed, so fields added to the head later
    // are compared as well.
    RenderSurfaceBase expected = *source;
    expected.textureID = 55;
    EXPECT_EQ(memcmp(clone, &expected, sizeof(expected)), 0) << "every other head field";
    EXPECT_EQ(memcmp(reinterpret_cast<uint8_t*>(clone) + sizeof(RenderSurfaceBase), backEnd,
                     RecordingGfxDevice::kFakeSurfaceSize - sizeof(RenderSurfaceBase)),
              0)
        << "the back end's fields: the same API objects";
    EXPECT_EQ(source->textureID, 1);
    // The clone has a record of its own and must be destroyed separately; the source is left for
    // TearDown.
    m_Device.DestroyRenderSurface(clone);
    // Without a source there is nothing to copy, and the answer is null.
    EXPECT_EQ(CloneRenderSurfaceWithTextureID(m_Device, 3, nullptr), nullptr);
}

TEST_F(RenderSurfaces, BackBufferDescriptionsAreCopiedIntoTheDevicesRecords)
{
    // Taken before the call, to show that the device keeps its own two records and copies into
    // them. Pointers handed out earlier stay valid.
    RenderSurfaceBase* ownColor = m_Device.GetBackBufferColorSurface();
    RenderSurfaceBase* ownDepth = m_Device.GetBackBufferDepthSurface();
    // A width unlike the fixture's 64 shows where the value came from.
    m_Colors[0]->width = 1024;
    m_Device.SetBackBufferSurfaces(m_Colors[0], nullptr);
    EXPECT_EQ(m_Device.GetBackBufferColorSurface(), ownColor);
    EXPECT_EQ(ownColor->width, 1024);
    // The description was made as an ordinary surface with backBuffer 0, so the device must set
    // this mark itself after copying.
    EXPECT_EQ(ownColor->backBuffer, 1);
    EXPECT_EQ(ownDepth->width, 0) << "a null description leaves the record alone";
    EXPECT_EQ(m_Device.GetActiveRenderTargetWidth(), 1024) << "the back buffer is bound";
    EXPECT_TRUE(m_Device.IsActiveRenderTargetBackBuffer());
}

TEST(RenderTextureSize, BothSidesWithinTheMaximumRenderBufferSize)
{
    // The capabilities are shared by the whole process; the old limit is put back at the end for
    // the tests that follow.
    const int saved = GetGraphicsCaps().maxRenderbufferSize;
    GetGraphicsCaps().maxRenderbufferSize = 4096;
    RecordingGfxDevice device;
    // The limit itself is still allowed.
    EXPECT_TRUE(device.IsRenderTextureSizeSupported(4096, 4096, 0, 0));
    EXPECT_TRUE(device.IsRenderTextureSizeSupported(1, 4096, 0, 0));
    // Each side is pushed over the limit alone, as one side that is too large is enough to refuse
    // the size.
    EXPECT_FALSE(device.IsRenderTextureSizeSupported(4097, 16, 0, 0));
    EXPECT_FALSE(device.IsRenderTextureSizeSupported(16, 4097, 0, 0));
    GetGraphicsCaps().maxRenderbufferSize = saved;
}

TEST(RenderTargetSetupLayout, MakeGivesLoadAndStoreWithoutCubeFace)
{
    RenderSurfaceBase color = {};
    color.colorSurface = 1;
    // The array has a single entry, so MakeRenderTargetSetup must read no further than the count
    // and fill the other slots with null.
    RenderSurfaceBase* colors[] = {&color};
    const RenderTargetSetup setup = MakeRenderTargetSetup(1, colors, nullptr);
    EXPECT_EQ(setup.color[0], &color);
    EXPECT_EQ(setup.color[1], nullptr);
    EXPECT_EQ(setup.depth, nullptr);
    EXPECT_EQ(setup.colorCount, 1);
    EXPECT_EQ(setup.mipLevel, 0);
    // Face 0 is a real cube face, so "no face" needs a value of its own, while mip level and slice
    // can simply start at 0.
    EXPECT_EQ(setup.cubemapFace, -1);
    EXPECT_EQ(setup.depthSlice, 0);
    EXPECT_EQ(setup.flags, 0u);
    EXPECT_EQ(setup.colorLoadAction[0], kRenderTargetLoad);
    EXPECT_EQ(setup.colorStoreAction[0], kRenderTargetStore);
}

}  // namespace render_surface_tests
