// RenderTexture on the recording device: refusals once created, Create's checks in order,
// size halving, sample choice, memory, the active target, and the stereo pair.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/ScreenManagerHeadless.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/StereoRenderTexture.h"

namespace render_texture_tests
{

namespace
{
    // Keeps the last setup bound, load and store actions included.
    class SetupRecordingDevice : public RecordingGfxDevice
    {
    public:
        // The setup is kept before the call goes on to the base, so the base device still does its
        // own work and a test can look at the load and store actions afterwards. Each bind
        // overwrites the one before it.
        void SetRenderTargetsImpl(const RenderTargetSetup& setup) override
        {
            lastSetup = setup;
            RecordingGfxDevice::SetRenderTargetsImpl(setup);
        }
        RenderTargetSetup lastSetup = {};
    };

    // The fixture owns three things for the length of one test: the current graphics device, an
    // editable copy of the global capabilities, and the textures handed out by Make. Tests change
    // the live capabilities freely because TearDown writes the saved copy back.
    class RenderTextureTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // This must be a copy taken before the first edit. The next line takes a reference to
            // the live capabilities, so the edits that follow would otherwise end up in the saved
            // state too.
            m_Saved = GetGraphicsCaps();
            GraphicsCaps& caps = GetGraphicsCaps();
            AllowRenderTexturesForTests(caps);
            caps.hasMultiSampleRenderTargets = true;
            SetGfxDevice(&m_Device);
            InitializeRenderBufferManager();
        }
        void TearDown() override
        {
            // The textures go first, while m_Device is still the current device. Since each
            // pointer from Make is deleted here, a test may Release a texture but must not delete
            // it.
            for (RenderTexture* t : m_Textures)
                DeleteObjectInternal(t);
            CleanupRenderBufferManager();
            // m_Device is a member and dies with the fixture, so the global device pointer has to
            // be cleared before that.
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_Saved;
        }
        // Returns a texture that is set up but not created, so a test can still change its format,
        // samples or dimension before it calls Create or SetActive. The size is set here because
        // the size setters refuse once the texture is created. The fixture keeps ownership.
        RenderTexture* Make(int w = 256, int h = 256)
        {
            RenderTexture* t = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
            t->AssignNewInstanceID();
            t->AwakeAfterLoad(0);
            t->SetWidth(w);
            t->SetHeight(h);
            m_Textures.push_back(t);
            return t;
        }

        // Looks for a whole line, not a part of one, in what the device has logged. Tests call
        // ClearLog first so that a line from earlier set-up cannot satisfy the check.
        bool Logged(const std::string& line) const
        {
            for (const std::string& l : m_Device.GetLog())
                if (l == line)
                    return true;
            return false;
        }

        GraphicsCaps m_Saved;
        SetupRecordingDevice m_Device;
        // Holds the owning pointers that TearDown deletes.
        std::vector<RenderTexture*> m_Textures;
    };

    struct RefusalCase
    {
        const char* message;
        std::function<void(RenderTexture&)> set;
        // Runs before Create. The default does nothing, so a row may leave it out; the sRGB row is
        // the one that needs it.
        std::function<void(RenderTexture&)> prepare = [](RenderTexture&) {};
    };

    // Each row creates its own texture, calls one setter and expects exactly one message and an
    // unchanged descriptor.
    TEST_F(RenderTextureTest, SettersRefuseOnceCreated)
    {
        // The width and height rows pass 256, the size the texture already has, so the refusal
        // does not depend on the value being a new one. The sRGB row first turns the flag on, so
        // that passing false would be a real change if it got through.
        const std::vector<RefusalCase> cases = {
            {"Setting width of already created render texture is not supported!", [](RenderTexture& t) { t.SetWidth(256); }},
            {"Setting height of already created render texture is not supported!", [](RenderTexture& t) { t.SetHeight(256); }},
            {"Setting anti-aliasing of already created render texture is not supported!", [](RenderTexture& t) { t.SetAntiAliasing(4); }},
            {"Setting volume depth of already created render texture is not supported!", [](RenderTexture& t) { t.SetVolumeDepth(3); }},
            {"Setting color format of already created render texture is not supported!", [](RenderTexture& t) { t.SetColorFormat(0); }},
            {"Setting depth format of already created render texture is not supported!", [](RenderTexture& t) { t.SetDepthFormat(0); }},
            {"Setting dimension of already created render texture is not supported!", [](RenderTexture& t) { t.SetDimension(5); }},
            {"Setting mipmap mode of already created render texture is not supported!", [](RenderTexture& t) { t.SetMipMap(false); }},
            {"Setting mipmap generation of already created render texture is not supported!", [](RenderTexture& t) { t.SetGenerateMips(false); }},
            {"Setting sRGB mode of already created render texture is not supported!", [](RenderTexture& t) { t.SetSRGBReadWrite(false); },
             [](RenderTexture& t) { t.SetFlags(t.GetFlags() | RenderTexture::kFlagSRGB); }},
            {"Setting VR usage of already created render texture is not supported!", [](RenderTexture& t) { t.SetVRUsage(1); }},
            {"Setting eye texture of already created render texture is not supported!", [](RenderTexture& t) { t.SetEyeTexture(true); }},
            {"Setting allocate with VR device of already created render texture is not supported!", [](RenderTexture& t) { t.SetAllocateWithVRDevice(true); }},
            {"Setting render texture desc of already created render texture is not supported!", [](RenderTexture& t) { t.SetRenderTextureDesc(t.GetRenderTextureDesc()); }},
        };
        for (const RefusalCase& c : cases)
        {
            RenderTexture* t = Make();
            c.prepare(*t);
            ASSERT_TRUE(t->Create());
            // The descriptor is read after Create, since Create itself may adjust settings such as
            // the size or the depth format.
            const RenderTextureDesc before = t->GetRenderTextureDesc();
            // Capturing starts after Create, so the list compared below holds just what the setter
            // logged.
            threads_test::LogCapture log;
            c.set(*t);
            // Comparing the whole list also fails when a setter logs a second message or none.
            EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message});
            const RenderTextureDesc after = t->GetRenderTextureDesc();
            // The message is streamed into these checks because the cases share one loop; it tells
            // which setter changed the field.
            EXPECT_EQ(after.antiAliasing, before.antiAliasing) << c.message;
            EXPECT_EQ(after.volumeDepth, before.volumeDepth) << c.message;
            EXPECT_EQ(after.dimension, before.dimension) << c.message;
            EXPECT_EQ(after.flags, before.flags) << c.message;
            EXPECT_EQ(after.vrUsage, before.vrUsage) << c.message;
        }
    }

    // The texture is never created here, so these messages come from the check of the value itself
    // and not from the refusals tested above.
    TEST_F(RenderTextureTest, ValidationMessagesComeBeforeTheCreationTest)
    {
        RenderTexture* t = Make();
        threads_test::LogCapture log;
        t->SetAntiAliasing(3);
        EXPECT_TRUE(log.Contains("Invalid antiAliasing value (must be 1, 2, 4 or 8)"));
        t->SetColorFormat(26);
        EXPECT_TRUE(log.Contains("Invalid RenderTextureFormat!"));
        t->SetDepthFormat(3);
        EXPECT_TRUE(log.Contains("Invalid DepthBufferFormat!"));
        t->SetDimension(1);
        EXPECT_TRUE(log.Contains("Setting unsupported RenderTexture dimension 1 (only 2D, Cube, 3D, 2DArray, CubeArray are supported)"));
        // The rejected 3 leaves the sample count at 1, so an invalid value is dropped and not
        // rounded to a neighbour.
        EXPECT_EQ(t->GetAntiAliasing(), 1);
        // Depth formats are small indices, not bit counts: 24 bits is format 2, 16 bits is format
        // 1 and no depth is format 0. The other tests use these indices with SetDepthFormat and
        // depthSampleCounts.
        EXPECT_EQ(DepthBitsToDepthFormat(24), 2);
        EXPECT_EQ(DepthBitsToDepthFormat(16), 1);
        EXPECT_EQ(DepthBitsToDepthFormat(0), 0);
    }

    struct CreateCase
    {
        const char* message;
        // Gets the live capabilities as well as the texture, because some failures come from the
        // device's limits and not from the texture's settings.
        std::function<void(RenderTexture&, GraphicsCaps&)> setup;
    };

    // Each row spoils a 256 x 256 texture that could otherwise be created and expects the first
    // failing check to be the one reported, with nothing else logged.
    TEST_F(RenderTextureTest, CreateChecksInOrder)
    {
        // Some rows break two rules to show the order. The 256 x 128 cube fails on its shape,
        // although the later row with a 256 x 256 cube shows that cube maps are not supported here
        // either. The 3000 x 3000 row uses a size that is not a power of two, because a power of
        // two would be halved until it fits, as the next test shows.
        const std::vector<CreateCase> cases = {
            {"RenderTexture.Create failed: width & height must be larger than 0", [](RenderTexture& t, GraphicsCaps&) { t.SetWidth(0); }},
            {"RenderTexture.Create failed: cube maps must be power of two and width must match height", [](RenderTexture& t, GraphicsCaps&) { t.SetDimension(4); t.SetHeight(128); }},
            {"RenderTexture.Create failed: requested size is too large.", [](RenderTexture& t, GraphicsCaps&) { t.SetWidth(3000); t.SetHeight(3000); }},
            {"RenderTexture.Create failed: maxRenderTextureSize(2) is too small", [](RenderTexture&, GraphicsCaps& c) { c.maxRenderbufferSize = 2; }},
            {"RenderTexture.Create failed: format unsupported - 4.", [](RenderTexture& t, GraphicsCaps& c) { c.supportsRenderTextureFormat[4] = false; t.SetColorFormat(4); }},
            {"RenderTexture.Create failed: format unsupported for random writes - 0.", [](RenderTexture& t, GraphicsCaps&) { t.SetFlags(t.GetFlags() | 0x10); }},
            {"RenderTexture.Create failed: non-power-of-two sizes not supported.", [](RenderTexture& t, GraphicsCaps& c) { c.npotRenderTextureSupport = 0; t.SetWidth(100); }},
            {"RenderTexture.Create failed: cubemap not supported.", [](RenderTexture& t, GraphicsCaps&) { t.SetDimension(4); }},
            {"RenderTexture.Create failed: volume texture not supported.", [](RenderTexture& t, GraphicsCaps&) { t.SetDimension(3); }},
            {"RenderTexture.Create failed: 2DArray textures are not supported.", [](RenderTexture& t, GraphicsCaps&) { t.SetDimension(5); }},
            {"RenderTexture.Create failed: CubeArray textures are not supported.", [](RenderTexture& t, GraphicsCaps&) { t.SetDimension(6); }},
        };
        for (const CreateCase& c : cases)
        {
            GraphicsCaps& caps = GetGraphicsCaps();
            // A row may edit the live capabilities, so they are copied before its setup runs.
            const GraphicsCaps saved = caps;
            RenderTexture* t = Make();
            c.setup(*t, caps);
            threads_test::LogCapture log;
            EXPECT_FALSE(t->Create()) << c.message;
            EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message});
            // A failed Create must leave the texture in the not-created state, where the setters
            // still work.
            EXPECT_FALSE(t->IsCreated());
            // Without this, a limit such as maxRenderbufferSize = 2 would carry over and later
            // rows could stop at the wrong message.
            caps = saved;
        }
    }

    // 4096 is halved once to 2048, which the device accepts. The texture's own width and height
    // change too, so callers must read the size again after Create.
    TEST_F(RenderTextureTest, OversizedPowerOfTwoIsHalvedUntilAccepted)
    {
        RenderTexture* t = Make(4096, 4096);
        EXPECT_TRUE(t->Create());
        EXPECT_EQ(t->GetWidth(), 2048);
        EXPECT_EQ(t->GetHeight(), 2048);
        EXPECT_EQ(t->GetColorSurface()->width, 2048);
    }

    // The sizes tried go 64, 32, 16, 8, 4 and then stop, so a device that accepts nothing cannot
    // drive the size down to zero or keep the loop going.
    TEST_F(RenderTextureTest, DeviceRefusingEveryTinySizeEndsTheHalving)
    {
        RenderTexture* t = Make(64, 64);
        // A device whose limit check refuses 4 x 4 too.
        struct Refusing : RecordingGfxDevice
        {
            bool IsRenderTextureSizeSupported(int, int, int, int) const override { return false; }
        } refusing;
        // The replacement is a local object, so m_Device has to be current again before this test
        // returns; TearDown still needs a live device to delete the texture.
        SetGfxDevice(&refusing);
        threads_test::LogCapture log;
        // This and the checks below are EXPECT, not ASSERT, so a failure still reaches the line
        // that puts m_Device back.
        EXPECT_FALSE(t->Create());
        EXPECT_TRUE(log.Contains("RenderTexture.Create failed: requested size is too large."));
        // The failed Create does not restore the size: the texture keeps the last one tried.
        EXPECT_EQ(t->GetWidth(), 4);
        SetGfxDevice(&m_Device);
    }

    TEST_F(RenderTextureTest, SamplesFollowTheFormatAndDepthMasks)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        // Bit n of a mask stands for n samples, so this allows 2 and 4. The colour mask is indexed
        // by colour format and the depth mask by depth format, and both must allow the count.
        caps.renderTextureSampleCounts[0] = (1 << 2) | (1 << 4);
        caps.depthSampleCounts[2] = (1 << 2) | (1 << 4);
        RenderTexture* t = Make();
        t->SetAntiAliasing(8);
        ASSERT_TRUE(t->Create());
        // 8 was asked for but bit 8 is not set in the masks, so the choice falls to 4.
        EXPECT_EQ(t->GetColorSurface()->samples, 4);
        EXPECT_NE(t->GetResolveSurface(), nullptr);  // multisampled textures cannot be sampled here
        // Only bit 5 is left. Although 5 is below the 8 asked for, it is not picked, and the
        // texture falls back to a single sample.
        caps.renderTextureSampleCounts[0] = 1 << 5;
        RenderTexture* none = Make();
        none->SetAntiAliasing(8);
        ASSERT_TRUE(none->Create());
        EXPECT_EQ(none->GetColorSurface()->samples, 1);
    }

    // Colour format 1 is a depth format, and depth format 0 means no depth buffer. Create does not
    // fail on this pair: it logs a message, raises the depth format to 1 and goes on.
    TEST_F(RenderTextureTest, DepthFormatWithoutDepthBufferGetsSixteenBits)
    {
        RenderTexture* t = Make();
        t->SetColorFormat(1);
        t->SetDepthFormat(0);
        threads_test::LogCapture log;
        ASSERT_TRUE(t->Create());
        EXPECT_TRUE(log.Contains("RenderTexture.Create: Depth RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer."));
        EXPECT_EQ(t->GetDepthFormat(), 1);
        // For a depth format, the texture's main ID names the depth surface, so sampling the
        // texture reads depth.
        EXPECT_EQ(t->GetDepthSurface()->textureID, t->GetTextureID());
    }

    TEST_F(RenderTextureTest, MemoryIsCountedWhileCreated)
    {
        RenderTexture* t = Make();
        // The size is known before Create, from the settings: 256 * 256 pixels * 8 bytes for
        // colour and depth together = 524288.
        EXPECT_EQ(t->GetRuntimeMemorySize(), 524288);
        // The total is shared by the whole process and may not start at zero, so the test compares
        // differences.
        const uint64_t before = RenderTexture::GetRenderTextureMemoryTotal();
        ASSERT_TRUE(t->Create());
        EXPECT_EQ(RenderTexture::GetRenderTextureMemoryTotal(), before + 524288);
        t->Release();
        EXPECT_EQ(RenderTexture::GetRenderTextureMemoryTotal(), before);
        EXPECT_FALSE(t->IsCreated());
    }

    TEST_F(RenderTextureTest, ActiveTargetSetsViewportAndInvertsY)
    {
        RenderTexture* t = Make(128, 64);
        // Cleared before the activation, so the viewport and projection lines found below come
        // from SetActive.
        m_Device.ClearLog();
        RenderTexture::SetActive(t);
        const std::vector<std::string> log = m_Device.GetLog();
        auto has = [&](const std::string& line) {
            for (const std::string& l : log)
                if (l == line)
                    return true;
            return false;
        };
        EXPECT_TRUE(t->IsCreated());  // made on activation
        EXPECT_TRUE(has("SetViewport((0,0,128,64))"));
        EXPECT_TRUE(has("SetInvertProjectionMatrix(true)"));
        EXPECT_EQ(RenderTexture::GetActive(0), t);
        EXPECT_EQ(RenderTexture::FindBySurface(t->GetColorSurface()), t);

        // With this capability on, the projection is no longer inverted for a render texture.
        GetGraphicsCaps().renderTexturesNeedNoFlip = true;
        m_Device.ClearLog();
        RenderTexture::SetActive(t, 0, -1, 0, RenderTexture::kKeepViewport);
        EXPECT_EQ(m_Device.CountCalls("SetViewport"), 0);
        // A call with false would be fine here, so the loop looks for the true form and does not
        // count calls.
        bool inverted = false;
        for (const std::string& l : m_Device.GetLog())
            inverted |= l == "SetInvertProjectionMatrix(true)";
        EXPECT_FALSE(inverted);

        threads_test::LogCapture messages;
        // Releasing the active texture logs a message, clears the active slot and binds the back
        // buffer again, so the device is not left drawing into a surface that is gone.
        t->Release();
        EXPECT_TRUE(messages.Contains("Releasing render texture that is set to be RenderTexture.active!"));
        EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
        EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), m_Device.GetBackBufferColorSurface());
    }

    TEST_F(RenderTextureTest, PendingSurfaceActionsGoIntoTheSetupOnce)
    {
        RenderTexture* t = Make();
        ASSERT_TRUE(t->Create());
        RenderSurfaceBase* color = t->GetColorSurface();
        // Despite their names, storeState carries the pending load action and keepState the
        // pending store action, as the setup checked below shows.
        color->storeState = kRenderTargetDontCareLoad;  // as a discard leaves it
        color->keepState = kRenderTargetDontCareStore;
        RenderTexture::SetActive(t);
        EXPECT_EQ(m_Device.lastSetup.colorLoadAction[0], kRenderTargetDontCareLoad);
        EXPECT_EQ(m_Device.lastSetup.colorStoreAction[0], kRenderTargetDontCareStore);
        // The bind uses up both pending actions and sets them back to 0. If they stayed, each
        // later bind would throw away the contents again.
        EXPECT_EQ(color->storeState, 0);
        EXPECT_EQ(color->keepState, 0);
        RenderTexture::SetActive(t);
        // The second bind has no pending action left and gets a plain load.
        EXPECT_EQ(m_Device.lastSetup.colorLoadAction[0], kRenderTargetLoad);

        // The flags ask for the same thing for a single bind, without touching the surface's
        // pending state first.
        RenderTexture::SetActive(t, 0, -1, 0, RenderTexture::kDontCareColorLoad | RenderTexture::kDontCareDepthLoad);
        EXPECT_EQ(m_Device.lastSetup.colorLoadAction[0], kRenderTargetDontCareLoad);
        EXPECT_EQ(m_Device.lastSetup.depthLoadAction, kRenderTargetDontCareLoad);
    }

    TEST_F(RenderTextureTest, ActiveTargetsBindGivenSurfacesForTheirOwner)
    {
        GetGraphicsCaps().hasMipmappedRenderTextures = true;
        RenderTexture* a = Make(128, 64);
        a->SetMipMap(true);
        RenderTexture* b = Make(128, 64);
        ASSERT_TRUE(a->Create());
        ASSERT_TRUE(b->Create());
        // A 128 x 64 texture has the levels 128, 64, 32, 16, 8, 4, 2 and 1 wide, so 8 in all and 7
        // is the last index.
        ASSERT_EQ(a->GetMipmapCount(), 8);
        RenderSurfaceBase* colors[2] = {a->GetColorSurface(), b->GetColorSurface()};
        m_Device.ClearLog();
        // Level 12 is past the end and is clamped to 7. There 128 >> 7 is 1 and 64 >> 7 is 0,
        // which is raised to 1, hence the 1 x 1 viewport. The first colour and the depth surface
        // belong to a, so its level count applies, not that of b, which has no mipmaps.
        RenderTexture::SetActiveTargets(2, colors, a->GetDepthSurface(), 12, -1, 0, 0);
        EXPECT_EQ(m_Device.lastSetup.colorCount, 2);
        EXPECT_EQ(m_Device.lastSetup.color[1], b->GetColorSurface());
        EXPECT_EQ(m_Device.lastSetup.mipLevel, 7);  // the owner's last level
        EXPECT_TRUE(Logged("SetViewport((0,0,1,1))"));
        EXPECT_EQ(RenderTexture::GetActive(1), b);

        m_Device.ClearLog();
        // Level 1 is in range and passes unchanged. kKeepViewport holds back the viewport but not
        // the projection flip, which is still sent.
        RenderTexture::SetActiveTargets(1, colors, a->GetDepthSurface(), 1, -1, 0, RenderTexture::kKeepViewport);
        EXPECT_EQ(m_Device.CountCalls("SetViewport"), 0);
        EXPECT_EQ(m_Device.lastSetup.mipLevel, 1);
        EXPECT_TRUE(Logged("SetInvertProjectionMatrix(true)"));
    }

    TEST_F(RenderTextureTest, LeavingAMultisampledTargetResolvesIt)
    {
        // Both masks allow 4 samples, so the request for 4 is met and the texture gets a resolve
        // surface.
        GetGraphicsCaps().renderTextureSampleCounts[0] = 1 << 4;
        GetGraphicsCaps().depthSampleCounts[2] = 1 << 4;
        RenderTexture* msaa = Make();
        msaa->SetAntiAliasing(4);
        RenderTexture* plain = Make();
        RenderTexture::SetActive(msaa);
        ASSERT_NE(msaa->GetResolveSurface(), nullptr);

        // The log is not cleared again in this test, so the resolve counts below add up: 0, 1, 1,
        // 2.
        m_Device.ClearLog();
        RenderTexture::SetActive(msaa);  // bound again: nothing to resolve
        EXPECT_EQ(m_Device.CountCalls("ResolveColorSurface"), 0);
        RenderSurfaceBase* color = msaa->GetColorSurface();
        // The target stays the same, yet kResolveAllPrevious forces the resolve that the plain
        // rebind above left out.
        RenderTexture::SetActiveTargets(1, &color, msaa->GetDepthSurface(), 0, -1, 0, RenderTexture::kResolveAllPrevious);
        EXPECT_EQ(m_Device.CountCalls("ResolveColorSurface"), 1);
        // This does leave the multisampled target, but kNoResolve suppresses the resolve and the
        // count stays at 1.
        RenderTexture::SetActive(plain, 0, -1, 0, RenderTexture::kNoResolve);
        EXPECT_EQ(m_Device.CountCalls("ResolveColorSurface"), 1);
        RenderTexture::SetActive(msaa);
        // Leaving it without flags resolves it, which brings the count to 2.
        RenderTexture::SetActive(plain);
        EXPECT_EQ(m_Device.CountCalls("ResolveColorSurface"), 2);
    }

    struct EyeViewport
    {
        static bool Replace(const RenderTexture* target, int rect[4])
        {
            seen.push_back(target);
            // The offset must be taken before the width is halved: a width of 128 gives x = 64 and
            // width = 64, while the other order would give x = 32.
            rect[0] = rect[2] / 2;  // the right eye's half
            rect[2] = rect[2] / 2;
            return true;
        }
        // Static because the hook is a plain function pointer with no object behind it. The test
        // clears it before use.
        static std::vector<const RenderTexture*> seen;
    };
    std::vector<const RenderTexture*> EyeViewport::seen;

    TEST_F(RenderTextureTest, EyeModesReplaceTheViewport)
    {
        RenderTexture* t = Make(128, 64);
        RenderTexture::CameraHooks hooks;
        hooks.eyeViewport = &EyeViewport::Replace;
        RenderTexture::SetCameraHooks(hooks);
        EyeViewport::seen.clear();
        m_Device.ClearLog();
        RenderTexture::SetActive(t);
        RenderTexture::SetActive(nullptr);
        // The hooks are static state, so they are removed before the checks and cannot reach later
        // tests.
        RenderTexture::SetCameraHooks(RenderTexture::CameraHooks());
        EXPECT_TRUE(Logged("SetViewport((64,0,64,64))"));
        // With a null target the hook is still asked, and the rectangle it halves is the back
        // buffer's.
        const RenderSurfaceBase* back = m_Device.GetBackBufferColorSurface();
        EXPECT_TRUE(Logged("SetViewport((" + std::to_string(back->width / 2) + ",0," + std::to_string(back->width / 2) +
                           "," + std::to_string(back->height) + "))"));
        EXPECT_EQ(EyeViewport::seen, (std::vector<const RenderTexture*>{t, nullptr}));
    }

    TEST_F(RenderTextureTest, SharedSurfacesAreWrappedNotMade)
    {
        GetGraphicsCaps().hasSampledDepth = true;
        RenderTexture* first = Make();
        ASSERT_TRUE(first->Create());
        RenderTexture* second = Make();
        m_Device.ClearLog();
        // A null colour means the texture makes its own colour surface, while the given depth
        // surface is aliased. That accounts for the counts 0, 1 and 1 below.
        ASSERT_TRUE(second->CreateWithSharedSurfaces(nullptr, first->GetDepthSurface()));
        EXPECT_EQ(m_Device.CountCalls("CreateRenderDepthSurface"), 0);
        EXPECT_EQ(m_Device.CountCalls("CreateRenderColorSurface"), 1);
        EXPECT_EQ(m_Device.CountCalls("AliasRenderSurface"), 1);
        RenderSurfaceBase* wrapped = second->GetDepthSurface();
        ASSERT_NE(wrapped, nullptr);
        EXPECT_NE(wrapped, first->GetDepthSurface());
        EXPECT_EQ(wrapped->textureID, second->GetSecondaryTextureID());  // the texture's own depth ID
        // The wrapper is a separate surface object, so looking up either one finds its own texture
        // and the two never get mixed up.
        EXPECT_EQ(RenderTexture::FindBySurface(wrapped), second);
        EXPECT_EQ(RenderTexture::FindBySurface(first->GetDepthSurface()), first);

        second->Release();
        ASSERT_NE(first->GetDepthSurface(), nullptr);  // the wrapped surface stays its owner's
        EXPECT_EQ(RenderTexture::FindBySurface(first->GetDepthSurface()), first);
        // With both surfaces given, the texture takes its size from surfaces it did not make, but
        // its IDs are still its own.
        RenderTexture* both = Make();
        ASSERT_TRUE(both->CreateWithSharedSurfaces(first->GetColorSurface(), first->GetDepthSurface()));
        EXPECT_EQ(both->GetColorSurface()->textureID, both->GetTextureID());
        EXPECT_EQ(both->GetColorSurface()->width, first->GetColorSurface()->width);
    }

    TEST_F(RenderTextureTest, FormatFamilies)
    {
        for (int f : {1, 2, 3, 11, 12, 13, 14, 15, 22})
            EXPECT_TRUE(IsHDRRTFormat(f)) << f;
        for (int f : {0, 9, 7, 16})
            EXPECT_FALSE(IsHDRRTFormat(f)) << f;
        // The families overlap: format 3 is in the HDR list above and is also a depth format,
        // while 2 is HDR but not depth.
        EXPECT_TRUE(IsDepthRTFormat(3));
        EXPECT_FALSE(IsDepthRTFormat(2));
    }

    TEST_F(RenderTextureTest, FilteringFollowsTheDeviceCapabilities)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasHalfFloatFiltering = true;
        caps.hasDepthFiltering = false;
        caps.hasFloatFiltering = false;
        struct Case { int format; int filter; };
        // Each texture asks for filter mode 1. Formats 1 and 11 drop to 0 because depth and float
        // filtering are off, while 2, 13 and 22 keep 1.
        for (const Case c : {Case{1, 0}, Case{2, 1}, Case{13, 1}, Case{11, 0}, Case{22, 1}})
        {
            RenderTexture* t = Make();
            t->SetColorFormat(c.format);
            // The setting is written straight into the loading settings, so it has no effect on
            // the filter mode read below until ApplySettings runs.
            t->GetSettingsForLoading().m_FilterMode = 1;
            t->ApplySettings();
            EXPECT_EQ(t->GetFilterMode(), c.filter) << c.format;
        }
    }

    // [SECTION] Stereo pair
    TEST_F(RenderTextureTest, StereoPairTakesOneOrTwoTextures)
    {
        RenderTextureDesc desc;
        // Usage 1 gives each eye a texture of its own; usage 0, tried at the end, makes both eyes
        // share one.
        desc.vrUsage = 1;
        StereoRenderTexture pair;
        pair.Allocate(desc);
        ASSERT_NE(pair.GetEye(0), nullptr);
        EXPECT_NE(pair.GetEye(1), pair.GetEye(0));
        threads_test::LogCapture log;
        RenderTexture* first = pair.GetEye(0);
        // Allocating twice is refused with a message and keeps the first textures, so pointers
        // already handed out stay valid.
        pair.Allocate(desc);
        EXPECT_TRUE(log.Contains("StereoRenderTexture already allocated."));
        EXPECT_EQ(pair.GetEye(0), first);
        pair.Release();
        EXPECT_TRUE(pair.IsEmpty());
        // The pair is already empty, so this logs a message and does nothing else that the test
        // can see.
        pair.Release();
        EXPECT_TRUE(log.Contains("Can't release a temp StereoRenderTexture that is not allocated."));

        desc.vrUsage = 0;
        pair.Allocate(desc);
        EXPECT_EQ(pair.GetEye(1), pair.GetEye(0));
        EXPECT_EQ(pair.GetEye(0)->GetRenderTextureDesc().width, 256);
    }
}

namespace
{
    // The screen manager makes the texture on request, returns the same one the next time and
    // destroys it along with itself.
    TEST(ScreenLowResBlitTextureTest, MadeOnceHiddenAndOwned)
    {
        ScreenManagerHeadless* screen = MORVA_NEW(ScreenManagerHeadless, kMemNewDelete)();
        Object* texture = screen->GetLowResBlitTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->IsDerivedFrom(*::TypeOf<LowerResBlitTexture>()));
        EXPECT_EQ(texture->GetHideFlags(), 61);
        EXPECT_EQ(screen->GetLowResBlitTexture(), texture);
        // The ID is read while the texture is alive. After the delete the pointer may not be
        // touched, but looking up the ID shows whether the object is gone.
        const InstanceID id = texture->GetInstanceID();
        MORVA_DELETE(screen, kMemNewDelete);
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    }
}

}  // namespace render_texture_tests
