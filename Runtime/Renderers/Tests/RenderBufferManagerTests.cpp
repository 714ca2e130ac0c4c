// The render buffer manager: its life between start-up and shut-down, sizes relative to
// the current camera, refused requests, matching and reuse, collections and clean-up.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace render_buffer_manager_tests
{

namespace
{
    // [SECTION] Life
    class RenderBufferManagerLifeTest : public ::testing::Test
    {
    protected:
        // Runs after a failed assertion as well, so the next test starts without a manager.
        // Cleaning up when none exists is harmless, which the test below relies on too.
        void TearDown() override { CleanupRenderBufferManager(); }
    };

    TEST_F(RenderBufferManagerLifeTest, ExistsOnlyBetweenInitializeAndCleanup)
    {
        EXPECT_EQ(GetRenderBufferManagerPtr(), nullptr);
        CleanupRenderBufferManager();  // without one: nothing happens
        EXPECT_EQ(GetRenderBufferManagerPtr(), nullptr);

        InitializeRenderBufferManager();
        RenderBufferManager* manager = GetRenderBufferManagerPtr();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(&GetRenderBufferManager(), manager);

        // Leaves a mark on the manager. A second start-up that replaced it could end up at the
        // same address, but its call count would then be 0, not 1.
        manager->ReleaseTemporaryBuffers(15);
        InitializeRenderBufferManager();
        EXPECT_EQ(GetRenderBufferManagerPtr(), manager) << "a second start-up keeps the manager";
        EXPECT_EQ(manager->GetReleaseCallCount(), 1);

        CleanupRenderBufferManager();
        EXPECT_EQ(GetRenderBufferManagerPtr(), nullptr);

        InitializeRenderBufferManager();
        // The pointer is not compared with the old one, since a new manager may reuse that
        // address. The reset count, and the -1 from before a first collection, are what identify
        // it as new.
        ASSERT_NE(GetRenderBufferManagerPtr(), nullptr);
        EXPECT_EQ(GetRenderBufferManager().GetReleaseCallCount(), 0) << "a later start-up makes a fresh manager";
        EXPECT_EQ(GetRenderBufferManager().GetLastFramesUnused(), -1);
    }

    // [SECTION] The pool, with a current camera of 1280 x 720 unless a test drops it
    class RenderBufferPoolTest : public cameratest::CameraFixture
    {
    protected:
        // The base comes first because it provides the environment in which the camera and the
        // textures are made. The camera is made current so that sizes below 1 have something to be
        // relative to.
        void SetUp() override
        {
            CameraFixture::SetUp();
            InitializeRenderBufferManager();
            m_Camera = MakeCamera();
            GetRenderManager().SetCurrentCamera(m_Camera);
        }
        void TearDown() override
        {
            // The reverse of SetUp: the pool destroys its textures while what the base fixture set
            // up still stands.
            CleanupRenderBufferManager();
            CameraFixture::TearDown();
        }
        RenderBufferManager& Pool() { return GetRenderBufferManager(); }
        // Two calls with the same size describe equal buffers, so tests that want a mismatch
        // change one field of the result.
        static RenderTextureDesc Desc(int width = 256, int height = 256)
        {
            RenderTextureDesc desc;
            desc.width = width;
            desc.height = height;
            desc.colorFormat = 0;
            desc.depthFormat = 1;
            return desc;
        }
        // Takes the description by value because GetTempBufferFromDesc writes the resolved size
        // back into its argument. The copy lets callers pass a temporary such as Desc() and leaves
        // their own description unchanged.
        RenderTexture* Take(RenderTextureDesc desc) { return Pool().GetTempBufferFromDesc(desc); }
        // Goes through the ID because a pointer to a destroyed texture must not be used. Tests
        // therefore note the ID while the texture still exists.
        static bool Alive(InstanceID id) { return Object::IDToPointer(id) != nullptr; }

        Camera* m_Camera = nullptr;
    };

    TEST_F(RenderBufferPoolTest, RelativeSizesFollowTheCurrentCamera)
    {
        struct Case { int width, height, expectedWidth, expectedHeight; };
        // A side of 0 means the full camera side and -n means that side divided by n: 1280 / 2 =
        // 640 and 720 / 2 = 360. The division drops the remainder, so -3 gives 1280 / 3 = 426. In
        // the third row the 100 is discarded, though it is valid by itself.
        const Case cases[] = {
            {0, 0, 1280, 720},
            {-2, -2, 640, 360},
            {100, 0, 1280, 720},  // either side below 1 takes both from the camera
            {-3, 0, 426, 720},
        };
        for (const Case& c : cases)
        {
            RenderTextureDesc desc = Desc(c.width, c.height);
            // Calls the pool directly instead of Take, whose copy would hide the size written back
            // into desc.
            RenderTexture* texture = Pool().GetTempBufferFromDesc(desc);
            ASSERT_NE(texture, nullptr) << c.width << "x" << c.height;
            EXPECT_EQ(texture->GetWidth(), c.expectedWidth) << c.width << "x" << c.height;
            EXPECT_EQ(texture->GetHeight(), c.expectedHeight) << c.width << "x" << c.height;
            EXPECT_EQ(desc.width, c.expectedWidth) << "the description takes the resolved size";
            EXPECT_EQ(desc.height, c.expectedHeight);
        }
    }

    TEST_F(RenderBufferPoolTest, InvalidRequestsGiveNull)
    {
        struct Case { const char* what; int width, height, dimension, antiAliasing; bool camera; };
        // Each row has one flaw. A cube needs equal sides, a power of two and an absolute size:
        // 256 x 128 fails the first, 300 x 300 the second. INT_MIN is refused because its negation
        // does not fit in an int, so it cannot serve as a divisor like -2 does.
        const Case cases[] = {
            {"relative size without a current camera", 0, 0, 2, 1, false},
            {"cube 256 x 128", 256, 128, 4, 1, true},
            {"cube 300 x 300", 300, 300, 4, 1, true},
            {"cube of relative width", 0, 256, 4, 1, true},
            {"3 samples", 64, 64, 2, 3, true},
            {"0 samples", 64, 64, 2, 0, true},
            {"16 samples", 64, 64, 2, 16, true},
            {"width INT_MIN", INT_MIN, 64, 2, 1, true},
            {"height INT_MIN", 64, INT_MIN, 2, 1, true},
        };
        for (const Case& c : cases)
        {
            // Set for each row, so the camera dropped for the first one is back for the rest. With
            // a camera, 0 x 0 would be a valid request.
            GetRenderManager().SetCurrentCamera(c.camera ? m_Camera : nullptr);
            RenderTextureDesc desc = Desc(c.width, c.height);
            desc.dimension = c.dimension;
            desc.antiAliasing = c.antiAliasing;
            EXPECT_EQ(Take(desc), nullptr) << c.what;
        }
        // A refusal has to come before anything is created or recorded, so both counts are still 0
        // after nine requests.
        EXPECT_EQ(Pool().GetCreatedCount(), 0);
        EXPECT_EQ(Pool().GetTakenCount(), 0);

        RenderTextureDesc cube = Desc(256, 256);
        cube.dimension = 4;
        EXPECT_NE(Take(cube), nullptr) << "a square power-of-two cube map is fine";
    }

    TEST_F(RenderBufferPoolTest, TakesAreNumberedAndAReleasedBufferComesBackWithFreshSettings)
    {
        RenderTexture* first = Take(Desc(128, 64));
        // The first buffer is still taken, so an equal request has to create another one.
        RenderTexture* second = Take(Desc(128, 64));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        // The name is built from the running creation number and the resolved size.
        EXPECT_STREQ(first->GetName(), "TempBuffer 1 128x64");
        EXPECT_STREQ(second->GetName(), "TempBuffer 2 128x64");
        EXPECT_EQ(first->GetHideFlags(), 61);
        EXPECT_TRUE(first->IsCreated());

        // All three values differ from those checked after the next take, so a buffer handed out
        // with its previous user's settings would be noticed.
        first->SetAnisoLevel(9);
        first->SetWrapMode(0);
        first->SetFilterMode(2);
        Pool().ReleaseTempBuffer(first);
        EXPECT_EQ(Pool().GetFreeCount(), 1);
        RenderTexture* again = Take(Desc(128, 64));
        EXPECT_EQ(again, first);
        EXPECT_EQ(again->GetAnisoLevel(), 0);
        EXPECT_EQ(again->GetWrapMode(), 1);
        EXPECT_EQ(again->GetFilterMode(), 1);
        // Two textures for three takes: the third was served from the free list, which is empty
        // again.
        EXPECT_EQ(Pool().GetCreatedCount(), 2);
        EXPECT_EQ(Pool().GetFreeCount(), 0);
    }

    TEST_F(RenderBufferPoolTest, MatchingIgnoresSamplingModeAndLateCreationButNotTheRest)
    {
        // A lambda without captures converts to a plain function pointer, which lets every row
        // carry its own change to the description.
        struct Case { const char* what; void (*change)(RenderTextureDesc&); bool reused; };
        const Case cases[] = {
            {"shadow sampling mode", [](RenderTextureDesc& d) { d.samplingMode = 0; }, true},
            {"late creation 0x20", [](RenderTextureDesc& d) { d.flags |= 0x20; }, true},
            {"mip maps 0x01", [](RenderTextureDesc& d) { d.flags |= 0x01; }, true},
            {"random write 0x10", [](RenderTextureDesc& d) { d.flags |= 0x10; }, false},
            {"option 0x40", [](RenderTextureDesc& d) { d.flags |= 0x40; }, false},
            {"option 0x100", [](RenderTextureDesc& d) { d.flags |= 0x100; }, false},
            {"surface usage", [](RenderTextureDesc& d) { d.vrUsage = 1; }, false},
            {"volume depth", [](RenderTextureDesc& d) { d.volumeDepth = 2; }, false},
            {"colour format", [](RenderTextureDesc& d) { d.colorFormat = 2; }, false},
            {"depth format", [](RenderTextureDesc& d) { d.depthFormat = 0; }, false},
            {"samples", [](RenderTextureDesc& d) { d.antiAliasing = 2; }, false},
        };
        for (const Case& c : cases)
        {
            // Each row frees one plain buffer and then asks with a single change, so whether that
            // buffer comes back depends on the changed field alone.
            RenderTexture* original = Take(Desc());
            Pool().ReleaseTempBuffer(original);
            RenderTextureDesc desc = Desc();
            c.change(desc);
            RenderTexture* taken = Take(desc);
            EXPECT_EQ(taken == original, c.reused) << c.what;
            Pool().ReleaseTempBuffer(taken);
            Pool().ReleaseTemporaryBuffers(0);  // next case starts from an empty free list
        }
    }

    TEST_F(RenderBufferPoolTest, TheSRGBBitIsComparedAfterCorrection)
    {
        // The format comes from the device because what 9 resolves to depends on it.
        const int hdr = m_Device.GetDefaultHDRRenderTextureFormat();
        struct Case { int colorSpace; int format; bool shared; };
        const Case cases[] = {
            {0, 0, true},     // gamma: the bit is cleared for both
            {1, 0, false},    // linear: readWrite 0 asks for sRGB, 1 does not
            {1, 9, true},     // linear, the default HDR format: never sRGB
            {1, hdr, true},   // the format 9 resolves to, named directly
        };
        for (const Case& c : cases)
        {
            ColorSpaceScope colorSpace(c.colorSpace);
            // The two requests differ only in readWrite, 0 here and 1 below. In linear space with
            // format 0 the first buffer has the sRGB bit and the second request does not, so they
            // do not match. In the other rows the correction leaves both without the bit, and the
            // first buffer is reused.
            RenderTexture* srgb = Pool().GetTempBuffer(64, 64, 0, c.format, 0, 0, 0, 1);
            ASSERT_NE(srgb, nullptr);
            Pool().ReleaseTempBuffer(srgb);
            RenderTexture* linear = Pool().GetTempBuffer(64, 64, 0, c.format, 0, 1, 0, 1);
            EXPECT_EQ(linear == srgb, c.shared) << "colour space " << c.colorSpace << ", format " << c.format;
            Pool().ReleaseTempBuffer(linear);
            // Empties the free list before the next row, which would otherwise find buffers made
            // under another colour space.
            Pool().ReleaseTemporaryBuffers(0);
        }
    }

    TEST_F(RenderBufferPoolTest, TheDefaultFormatNeverSharesWithWhatItResolvesTo)
    {
        const int resolved = m_Device.GetDefaultRenderTextureFormat();
        RenderTextureDesc byDefault = Desc();
        byDefault.colorFormat = 7;
        RenderTextureDesc byName = Desc();
        byName.colorFormat = resolved;

        RenderTexture* a = Take(byDefault);
        Pool().ReleaseTempBuffer(a);
        // The free buffer already has the wanted format, but it was requested as format 7.
        // Matching goes by the requested value, so a new texture is made, and it stays taken.
        EXPECT_NE(Take(byName), a);
        // Because that texture was not released, this is a third one. After its release both a and
        // b are free, one for each way of asking.
        RenderTexture* b = Take(byName);
        Pool().ReleaseTempBuffer(b);
        EXPECT_EQ(Take(byDefault), a) << "the first still waits for a format-7 request";
        // Now a is taken and only b is free. A request by default does not accept it, so yet
        // another texture is made.
        EXPECT_NE(Take(byDefault), b);
    }

    TEST_F(RenderBufferPoolTest, CollectionsDestroyFreeBuffersAfterTheirAge)
    {
        RenderTexture* texture = Take(Desc());
        const InstanceID id = texture->GetInstanceID();
        Pool().ReleaseTempBuffer(texture);
        // The age counts calls to the collection, not elapsed time. The argument is the number of
        // collections a free buffer may survive, so with 15 it is gone at call 16.
        for (int i = 0; i < 15; ++i)
            Pool().ReleaseTemporaryBuffers(15);
        EXPECT_TRUE(Alive(id)) << "15 collections keep a free buffer";
        Pool().ReleaseTemporaryBuffers(15);
        EXPECT_FALSE(Alive(id)) << "the 16th destroys it";
        EXPECT_EQ(Pool().GetFreeCount(), 0);
    }

    TEST_F(RenderBufferPoolTest, CollectingWithZeroSparesTakenBuffers)
    {
        RenderTexture* taken = Take(Desc());
        RenderTexture* free = Take(Desc());
        const InstanceID takenID = taken->GetInstanceID(), freeID = free->GetInstanceID();
        Pool().ReleaseTempBuffer(free);
        // With 0 a free buffer goes at the first collection. Taken buffers do not age, whatever
        // the argument.
        Pool().ReleaseTemporaryBuffers(0);
        EXPECT_TRUE(Alive(takenID));
        EXPECT_FALSE(Alive(freeID));
        EXPECT_EQ(Pool().GetTakenCount(), 1);
    }

    TEST_F(RenderBufferPoolTest, ADestroyedFreeBufferIsNeverMatched)
    {
        RenderTexture* texture = Take(Desc());
        Pool().ReleaseTempBuffer(texture);
        // Destroyed without the pool being told, so its free list still has an entry for a texture
        // that no longer exists.
        DeleteObjectInternal(texture);
        RenderTexture* next = Take(Desc());
        ASSERT_NE(next, nullptr);
        // The count is checked, not the pointers, because the new texture could be placed at the
        // address of the destroyed one.
        EXPECT_EQ(Pool().GetCreatedCount(), 2);
        Pool().ReleaseTemporaryBuffers(0);
        EXPECT_EQ(Pool().GetFreeCount(), 0) << "the dead node goes with the next collection";
    }

    TEST_F(RenderBufferPoolTest, ReleasingWhatThePoolDidNotHandOutIsLogged)
    {
        threads_test::LogCapture log;
        // Releasing null is accepted silently, so callers need not test for it.
        Pool().ReleaseTempBuffer(nullptr);
        EXPECT_EQ(cameratest::CountMessages(log, "Attempting to release RenderTexture"), 0);

        RenderTexture* texture = Take(Desc());
        Pool().ReleaseTempBuffer(texture);
        EXPECT_EQ(cameratest::CountMessages(log, "Attempting to release RenderTexture"), 0);
        // The buffer is already on the free list and no longer counts as taken, so this is logged.
        // A second entry on the list could hand the same texture to two users at once.
        Pool().ReleaseTempBuffer(texture);
        EXPECT_EQ(cameratest::CountMessages(log, "Attempting to release RenderTexture that were not gotten as a temp buffer"), 1);
        EXPECT_EQ(Pool().GetFreeCount(), 1) << "the second release changes nothing";
    }

    TEST_F(RenderBufferPoolTest, CleanupDestroysTakenAndFreeBuffers)
    {
        RenderTexture* taken = Take(Desc());
        RenderTexture* free = Take(Desc());
        const InstanceID takenID = taken->GetInstanceID(), freeID = free->GetInstanceID();
        Pool().ReleaseTempBuffer(free);
        // Empties the pool but keeps the manager itself, which goes on serving requests below. A
        // caller still holding a taken buffer is left with a dangling pointer.
        Pool().Cleanup();
        EXPECT_FALSE(Alive(takenID));
        EXPECT_FALSE(Alive(freeID));
        EXPECT_EQ(Pool().GetTakenCount(), 0);
        EXPECT_EQ(Pool().GetFreeCount(), 0);
        EXPECT_EQ(Pool().GetCreatedCount(), 2) << "the count keeps numbering new buffers";
        EXPECT_STREQ(Take(Desc())->GetName(), "TempBuffer 3 256x256");
    }

    TEST_F(RenderBufferPoolTest, TheSteadyStateCreatesNoTexture)
    {
        // Three warm buffers cover the loop, which has at most two taken at a time, so every
        // request can be met from the free list.
        RenderTexture* warm[3];
        for (RenderTexture*& t : warm)
            t = Take(Desc());
        for (RenderTexture* t : warm)
            Pool().ReleaseTempBuffer(t);
        // Both baselines are read after the warm-up, so its own creations are not counted.
        const int created = Pool().GetCreatedCount();
        const uint64_t surfaces = RenderTexture::GetRenderTextureMemoryTotal();
        for (int i = 0; i < 1000; ++i)
        {
            RenderTexture* a = Take(Desc());
            RenderTexture* b = Take(Desc());
            // Released in the opposite order to the takes; reuse must not depend on buffers coming
            // back in sequence. No collection runs in the loop, so none of them is lost to age.
            Pool().ReleaseTempBuffer(b);
            Pool().ReleaseTempBuffer(a);
        }
        EXPECT_EQ(Pool().GetCreatedCount(), created);
        // Catches what the creation count cannot see: a reused texture whose surface memory grew
        // or shrank along the way.
        EXPECT_EQ(RenderTexture::GetRenderTextureMemoryTotal(), surfaces);
    }
}

}  // namespace render_buffer_manager_tests
