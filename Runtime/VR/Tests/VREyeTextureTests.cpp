// Eye textures on the recording device: sizes, layouts, descriptions, depth formats and
// names; the sets through the device's frames, the copy into a provider's per-eye set, a
// failed set; the mirror's rectangles, the distortion grid and the occlusion mesh.
#include "Runtime/VR/Tests/VRTestSupport.h"

#include <math.h>

#include <algorithm>

#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Shaders/Tests/ParsedShaderTestSupport.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/VR/VREyeTextures.h"

namespace vr_eye_texture_tests
{

using namespace vrtest;

namespace
{
    // Takes the place of the function that applies a shader pass and does nothing, so draws reach
    // the recording device without real shader programs.
    int SkipProgramsPass(Shader&, int, int, uint32_t, const ShaderPropertySheet*, ShaderPassContext&, int)
    {
        return 0;
    }

    // What the provider reports of its eye textures.
    struct EyeSetup
    {
        // The defaults describe one set of separate 100 by 80 textures; a test changes just what
        // it is about.
        uint32_t supported = kVRLayoutPerEye;
        uint32_t width = 100;
        uint32_t height = 80;
        uint32_t sets = 1;
        uint32_t depthKey = 0;
        uint32_t flags = 0;
    };

    // Builds the state a provider with this description would report.
    VRDeviceState StateOf(const EyeSetup& e)
    {
        VRDeviceState state;
        // Zeroes the whole structure first, so fields that are not set below read as 0 or null.
        memset(&state, 0, sizeof(state));
        state.supportedLayouts = e.supported;
        state.eyeWidth = e.width;
        state.eyeHeight = e.height;
        state.setCount = e.sets;
        state.depthKey = e.depthKey;
        state.eyeTextureFlags = e.flags;
        return state;
    }

    // Adds what eye textures need to the VR fixture: a script mapper for shaders, quality and
    // graphics settings, and a pass function that skips programs.
    class VREyeTextureTest : public VRFixture
    {
    protected:
        void SetUp() override
        {
            VRFixture::SetUp();
            // Comes after the base set-up so that shaders are looked up in this fixture's mapper,
            // the one MakeShader fills.
            SetGameManager(kScriptMapperSlot, m_Mapper.operator->());
            SetShaderPassApplyFunction(&SkipProgramsPass);
            // Blit materials are cached across tests, and a cached one could still refer to a
            // shader that an earlier test deleted.
            Camera::ForgetBlitCopyMaterials();
        }
        void TearDown() override
        {
            // The device and its textures go first, while the shaders and managers still exist.
            GetVRDeviceManager()->UnloadDevice();
            // Tests write the instancing and single-pass fields directly, so both return to their
            // defaults here.
            GetVRStereoSupport() = VRStereoSupport();
            SetShaderPassApplyFunction(nullptr);
            for (Shader* shader : m_Shaders)
                DeleteObjectInternal(shader);
            Camera::ForgetBlitCopyMaterials();
            VRFixture::TearDown();
        }
        // The fixture keeps the shader and deletes it in TearDown; the name has to be the one the
        // drawing code looks up.
        void MakeShader(const char* name, int passes)
        {
            m_Shaders.push_back(ParsedShaderTest::MakeShaderWithPasses(*m_Mapper, name, passes));
        }
        // The fake device with the provider's eye description, rendering.
        VRDevice& Start(const EyeSetup& e, int mirrorMode = 0)
        {
            Register("fake");
            Manager().LoadDevice({core::string("fake")}, true);
            VRDevice& device = *GetVRDevice();
            VRDeviceState& state = device.GetState();
            const VRDeviceState wanted = StateOf(e);
            // Copies eight consecutive 32-bit fields beginning at supportedLayouts, so it depends
            // on the order of the fields in VRDeviceState. The device is already loaded but not
            // yet rendering: StartRendering reads this description when it makes the textures.
            memcpy(&state.supportedLayouts, &wanted.supportedLayouts, sizeof(uint32_t) * 8);
            state.mirrorMode = mirrorMode;
            device.StartRendering();
            TakeLog();
            return device;
        }
        // Picks the recorded calls that begin with the given text. Callers pass "Clear(" with the
        // bracket where a longer name with the same beginning must not match.
        std::vector<std::string> DeviceLines(const char* name)
        {
            std::vector<std::string> lines;
            for (const std::string& line : m_Device.GetLog())
                if (line.compare(0, strlen(name), name) == 0)
                    lines.push_back(line);
            return lines;
        }

        // Each of these holds its manager slot for the lifetime of one test.
        cameratest::ScopedGameManager<ScriptMapper> m_Mapper{kScriptMapperSlot};
        cameratest::ScopedGameManager<QualitySettings> m_Quality{kQualitySettingsSlot};
        cameratest::ScopedGameManager<GraphicsSettings> m_Graphics{kGraphicsSettingsSlot};
        std::vector<Shader*> m_Shaders;
    };

    // [SECTION] Sizes, layouts, descriptions
    TEST_F(VREyeTextureTest, DoubleWideWidthRoundsUpTo128UnlessTheProviderAsksForTheExactWidth)
    {
        for (const bool exact : {false, true})
        {
            EyeSetup e;
            e.supported = kVRLayoutDoubleWide;
            e.width = 1000;
            // Bit 8 asks for the exact width.
            e.flags = exact ? 8u : 0u;
            VREyeTextureManager manager;
            manager.Configure(kVRLayoutDoubleWide, false, 1);
            manager.CopyDescription(StateOf(e));
            ASSERT_TRUE(manager.Create(1.0f));
            // 1000 rounds up to 8 * 128 = 1024, but only for the double-wide layout; separate
            // textures keep 1000.
            EXPECT_EQ(manager.EyeWidth(kVRLayoutDoubleWide), exact ? 1000 : 1024);
            EXPECT_EQ(manager.EyeWidth(kVRLayoutPerEye), 1000);
            // One texture holds both eyes side by side, so it is twice the eye width: 2048, or
            // 2000 when exact.
            EXPECT_EQ(manager.GetSet(0).m_Texture[0]->GetWidth(), exact ? 2000 : 2048);
            EXPECT_EQ(manager.GetDesc().width, exact ? 2000 : 2048);
            // The textures are released explicitly before the manager goes out of scope at the end
            // of the pass.
            manager.DestroyTextures();
        }
    }

    TEST_F(VREyeTextureTest, RenderScaleIsClampedIntoOneHundredthToTen)
    {
        EyeSetup e;
        e.width = e.height = 10;
        VREyeTextureManager manager;
        manager.CopyDescription(StateOf(e));
        const std::pair<float, float> cases[] = {{0.001f, 0.01f}, {25.0f, 10.0f}, {2.0f, 2.0f}};
        for (const auto& c : cases)
        {
            // The result is ignored on purpose: at the clamped scale 0.01 the size is 10 * 0.01 =
            // 0.1 pixels, which cannot be created, yet the clamped scale must still be stored.
            manager.Create(c.first);
            EXPECT_FLOAT_EQ(manager.GetRenderScale(), c.second) << c.first;
            manager.DestroyTextures();
        }
    }

    TEST_F(VREyeTextureTest, AScaleThatTruncatesToNothingFailsCreation)
    {
        EyeSetup e;
        e.width = e.height = 50;
        VREyeTextureManager manager;
        manager.CopyDescription(StateOf(e));
        EXPECT_FALSE(manager.Create(0.01f));  // 0.5 pixels
        EXPECT_EQ(manager.GetSet(0).m_Texture[0], nullptr);
        // The size is rejected before the graphics device is asked for a surface.
        EXPECT_EQ(m_Device.CountCalls("CreateRenderColorSurface"), 0);
    }

    // Player setting, stereo support and provider flags on one side, the layout that must be
    // requested on the other.
    struct StereoMethodCase
    {
        int path;
        bool instancing;
        int singlePass;
        uint32_t flags;
        int layout;
    };

    TEST_F(VREyeTextureTest, StereoMethodChoosesTheRequestedLayout)
    {
        // Path 0 gives separate textures whatever is supported. Path 1 follows the single-pass
        // method: 1 gives double-wide, 3 gives an array when the provider sets flag 4, otherwise
        // separate textures. Path 2 gives an array if instancing is supported.
        const StereoMethodCase cases[] = {
            {0, true, 1, 0, kVRLayoutPerEye},     {1, false, 1, 0, kVRLayoutDoubleWide},
            {2, true, 0, 0, kVRLayoutArray},      {2, false, 0, 0, kVRLayoutPerEye},
            {1, false, 3, 4, kVRLayoutArray},     {1, false, 3, 0, kVRLayoutPerEye},
            {1, false, 0, 0, kVRLayoutPerEye},
        };
        // The array cases need a device that reports array textures.
        GetGraphicsCaps().has2DArrayTextures = true;
        for (const StereoMethodCase& c : cases)
        {
            m_Player->m_StereoRenderingPath = c.path;
            GetVRStereoSupport().instancing = c.instancing;
            GetVRStereoSupport().singlePassMethod = c.singlePass;
            EyeSetup e;
            // Sets the bits of all the layouts, so the provider's support does not restrict the
            // choice.
            e.supported = 7;
            e.flags = c.flags;
            VRDevice& device = Start(e);
            ASSERT_NE(device.GetEyeTextureManager(), nullptr);
            EXPECT_EQ(device.GetEyeTextureManager()->GetRequestedLayout(), c.layout) << c.path << " " << c.singlePass;
            Manager().UnloadDevice();
        }
    }

    TEST_F(VREyeTextureTest, LayoutInUseFollowsTheSupportedMask)
    {
        // Each row is the supported mask, the requested layout and the layout in use. A requested
        // bit found in the mask wins, as in 7 and 4. Otherwise 1 is used when the mask has it, so
        // 5 and 2 give 1; without it the mask itself is the answer, so 6 and 1 give 6.
        const int cases[][3] = {{0, 2, 0}, {3, 2, 2}, {7, 4, 4}, {5, 2, 1}, {4, 2, 4}, {6, 1, 6}};
        for (const auto& c : cases)
        {
            EyeSetup e;
            e.supported = (uint32_t)c[0];
            VREyeTextureManager manager;
            manager.Configure(c[1], false, 1);
            manager.CopyDescription(StateOf(e));
            EXPECT_EQ(manager.GetLayoutInUse(), c[2]) << c[0] << " " << c[1];
        }
    }

    TEST_F(VREyeTextureTest, DescriptionByLayoutWithFlipAndSRGBFlags)
    {
        struct Case
        {
            int layout;
            bool srgb;
            uint32_t flags;
            int width, volumeDepth, dimension, vrUsage;
            uint32_t descFlags;
        };
        // Compared with the first row, sRGB adds 0x04 to the flags (0x88 becomes 0x8C) and
        // provider flag 2 removes 0x80 (0x88 becomes 0x08). The double-wide row sets flag 8 to
        // keep the exact width, 2 * 100 = 200; without it 100 would round up to 128 and the
        // texture would be 256 wide. The array row keeps the width of one eye and has two slices.
        const Case cases[] = {
            {kVRLayoutPerEye, false, 0, 100, 1, 2, 1, 0x88},
            {kVRLayoutPerEye, true, 0, 100, 1, 2, 1, 0x8C},
            {kVRLayoutPerEye, false, 2, 100, 1, 2, 1, 0x08},
            {kVRLayoutDoubleWide, false, 8, 200, 1, 2, 2, 0x88},
            {kVRLayoutArray, false, 0, 100, 2, 5, 2, 0x88},
        };
        for (const Case& c : cases)
        {
            EyeSetup e;
            e.flags = c.flags;
            VREyeTextureManager manager;
            manager.Configure(c.layout, c.srgb, 4);
            manager.CopyDescription(StateOf(e));
            const RenderTextureDesc desc = manager.GetDesc();
            EXPECT_EQ(desc.width, c.width) << c.layout;
            EXPECT_EQ(desc.height, 80);
            // Four samples were configured, but the description handed out reports 1.
            EXPECT_EQ(desc.antiAliasing, 1);
            EXPECT_EQ(desc.volumeDepth, c.volumeDepth);
            EXPECT_EQ(desc.dimension, c.dimension);
            EXPECT_EQ(desc.vrUsage, c.vrUsage);
            EXPECT_EQ(desc.flags, c.descFlags) << c.layout << " " << c.srgb << " " << c.flags;
        }
    }

    TEST_F(VREyeTextureTest, DepthKeysMapToDepthFormatsAndAnUnknownKeyTo24Bits)
    {
        // Each row is a depth key and the depth format it must give; the unknown key 7 ends at the
        // same format as keys 0 and 1.
        const int cases[][2] = {{0, 2}, {1, 2}, {2, 1}, {3, 0}, {7, 2}};
        for (const auto& c : cases)
        {
            // Emptied for each key, so a message can only come from the current one.
            m_Console.lines.clear();
            EyeSetup e;
            e.depthKey = (uint32_t)c[0];
            VREyeTextureManager manager;
            manager.CopyDescription(StateOf(e));
            EXPECT_EQ(manager.GetDepthFormat(), c[1]) << c[0];
            ASSERT_TRUE(manager.Create(1.0f));
            EXPECT_EQ(manager.GetSet(0).m_Texture[0]->GetDepthFormat(), c[1]);
            const bool logged = std::any_of(m_Console.lines.begin(), m_Console.lines.end(), [](const std::string& l) {
                return l.find("The assigned VR depth buffer format is invalid.  Defaulting to a 24 bit depth buffer.") !=
                       std::string::npos;
            });
            // Key 7 gets its format by falling back, so it alone must be reported.
            EXPECT_EQ(logged, c[0] == 7);
            manager.DestroyTextures();
        }
    }

    TEST_F(VREyeTextureTest, TexturesAreNamedByLayoutEyeAndSetIndex)
    {
        GetGraphicsCaps().has2DArrayTextures = true;
        // The names are listed in the order the loop below collects them: set by set, and within a
        // set the left eye before the right.
        const std::pair<int, std::vector<std::string>> cases[] = {
            {kVRLayoutPerEye, {"RTEyeTextureLeft0", "RTEyeTextureRight0", "RTEyeTextureLeft1", "RTEyeTextureRight1",
                               "RTEyeTextureLeft2", "RTEyeTextureRight2"}},
            {kVRLayoutDoubleWide, {"RTEyeTextureDoubleWide0", "RTEyeTextureDoubleWide1", "RTEyeTextureDoubleWide2"}},
            {kVRLayoutArray, {"RTEyeTextureArray0", "RTEyeTextureArray1", "RTEyeTextureArray2"}},
        };
        for (const auto& c : cases)
        {
            EyeSetup e;
            // Supporting just the requested layout makes sure that it is also the one in use.
            e.supported = (uint32_t)c.first;
            e.sets = 3;
            VREyeTextureManager manager;
            manager.Configure(c.first, false, 1);
            manager.CopyDescription(StateOf(e));
            ASSERT_TRUE(manager.Create(1.0f));
            std::vector<std::string> names;
            for (int i = 0; i < manager.GetSetCount(); ++i)
            {
                EXPECT_EQ(manager.GetSet(i).m_Layout, c.first);
                // Double-wide and array sets leave the second entry null, so it is skipped.
                for (RenderTexture* texture : manager.GetSet(i).m_Texture)
                    if (texture != nullptr)
                    {
                        names.push_back(texture->GetName());
                        EXPECT_EQ(texture->GetHideFlags(), 61);
                        EXPECT_NE(texture->GetFlags() & RenderTexture::kFlagEyeTexture, 0u);
                    }
            }
            EXPECT_EQ(names, c.second);
            if (c.first == kVRLayoutArray)
            {
                EXPECT_EQ(manager.GetSet(0).m_Texture[0]->GetDimension(), 5);
                EXPECT_EQ(manager.GetSet(0).m_Texture[0]->GetVolumeDepth(), 2);
            }
            manager.DestroyTextures();
        }
    }

    // [SECTION] Sets through the device
    TEST_F(VREyeTextureTest, FramesCycleThroughTheSetsAndAProviderFrameCountPicksTheSet)
    {
        EyeSetup e;
        e.sets = 3;
        VRDevice& device = Start(e);
        const VREyeTextureManager& manager = *device.GetEyeTextureManager();
        ASSERT_EQ(manager.GetSetCount(), 3);
        // Four frames over three sets use 0, 1, 2 and then 0 again; AfterPresent moves the count
        // on.
        for (int frame = 0; frame < 4; ++frame)
        {
            device.FrameBegin();
            EXPECT_EQ(device.GetEyeTexture(0), manager.GetSet(frame % 3).m_Texture[0]) << frame;
            EXPECT_EQ(device.GetEyeTexture(1), manager.GetSet(frame % 3).m_Texture[1]) << frame;
            device.BeforePresent();
            device.AfterPresent();
        }
        // A count given by the provider overrides the device's own: after four frames that would
        // select set 4 % 3 = 1, but set 2 must be used.
        device.GetState().frameCount = 2;
        device.FrameBegin();
        EXPECT_EQ(device.GetEyeTexture(0), manager.GetSet(2).m_Texture[0]);
    }

    TEST_F(VREyeTextureTest, EveryCreatedTextureIsClearedToTransparentBlack)
    {
        // The textures are made and cleared inside Start, so the log is emptied before it.
        m_Device.ClearLog();
        EyeSetup e;
        e.sets = 2;
        Start(e);
        // Two sets with two eyes each make four clears.
        EXPECT_EQ(DeviceLines("Clear(").size(), 4u);
        for (const std::string& line : DeviceLines("Clear("))
            EXPECT_EQ(line, "Clear(7, (0,0,0,0), 1, 0)");
    }

    TEST_F(VREyeTextureTest, PerEyeProviderWithDoubleWideRequestedGetsTheHalvesDrawnEachFrame)
    {
        MakeShader("Hidden/BlitCopy", 1);
        // These two settings request double-wide while the provider supports only separate
        // textures, so the engine draws into a set of its own and copies from it.
        m_Player->m_StereoRenderingPath = 1;
        GetVRStereoSupport().singlePassMethod = 1;
        GetGraphicsCaps().hasMultiSampleRenderTargets = true;
        // Asks for four samples, which must end up on the engine's set; the provider's textures
        // receive the finished image and stay at one.
        m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()].antiAliasing = 4;
        EyeSetup e;
        e.sets = 2;
        VRDevice& device = Start(e);
        const VREyeTextureManager& manager = *device.GetEyeTextureManager();
        ASSERT_TRUE(device.GetActive());
        EXPECT_TRUE(manager.IsCopyingToProvider());
        EXPECT_EQ(manager.GetSet(0).m_Layout, kVRLayoutPerEye);
        EXPECT_EQ(manager.GetSet(0).m_Texture[0]->GetAntiAliasing(), 1);
        EXPECT_EQ(manager.GetSet(0).m_Texture[0]->GetDepthFormat(), 0);  // the engine set has the depth
        EXPECT_EQ(manager.GetEngineSet().m_Layout, kVRLayoutDoubleWide);
        EXPECT_EQ(manager.GetEngineSet().m_Texture[0]->GetAntiAliasing(), 4);
        EXPECT_EQ(manager.GetEngineSet().m_Texture[0]->GetName(), std::string("RTEyeTextureDoubleWide0"));
        for (int frame = 0; frame < 2; ++frame)
        {
            device.FrameBegin();
            // Cameras draw into the same engine texture in every frame, whichever provider set is
            // next.
            EXPECT_EQ(device.GetEyeTexture(0), manager.GetEngineSet().m_Texture[0]);
            EXPECT_TRUE(device.UsesSinglePassLayout());
            // Only the calls of the copy made by BeforePresent are to be counted.
            m_Device.ClearLog();
            device.BeforePresent();
            // Two quads: the left half (u 0..0.5) into eye 0, the right half into eye 1.
            EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), 2);
            const std::vector<std::string> coords = DeviceLines("ImmediateTexCoordAll");
            // Four coordinates per quad; entries 0 and 2 are opposite corners of the first quad, 4
            // and 6 those of the second.
            ASSERT_EQ(coords.size(), 8u);
            EXPECT_EQ(coords[0], "ImmediateTexCoordAll(0, 0, 0)");
            EXPECT_EQ(coords[2], "ImmediateTexCoordAll(0.5, 1, 0)");
            EXPECT_EQ(coords[4], "ImmediateTexCoordAll(0.5, 0, 0)");
            EXPECT_EQ(coords[6], "ImmediateTexCoordAll(1, 1, 0)");
            const RenderTexture* active = RenderTexture::GetActive();
            // The right eye is copied last, so its texture remains active, and it belongs to set 0
            // in the first frame and set 1 in the second.
            EXPECT_EQ(active, manager.GetSet(frame).m_Texture[1]);
            device.AfterPresent();
        }
    }

    // After a number of colour surfaces the device makes no more.
    class LimitedSurfaceDevice : public RecordingGfxDevice
    {
    public:
        RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                    int dimension, int format, uint32_t flags) override
        {
            // Counted before the limit is checked, so a refused request is included.
            ++attempts;
            // With left at 2 the first two calls succeed and the third returns null.
            if (left-- <= 0)
                return nullptr;
            return RecordingGfxDevice::CreateRenderColorSurface(texture, width, height, samples, depth, dimension,
                                                                format, flags);
        }
        int left = 0;
        int attempts = 0;
    };

    TEST_F(VREyeTextureTest, AFailingSecondSetLeavesTheRestEmptyAndStopsRendering)
    {
        LimitedSurfaceDevice limited;
        limited.left = 2;  // set 0's two eyes
        // Installed before Start, because the textures are created there.
        SetGfxDevice(&limited);
        EyeSetup e;
        e.sets = 3;
        VRDevice& device = Start(e);
        EXPECT_FALSE(device.GetActive());
        EXPECT_EQ(device.GetEyeTextureManager(), nullptr);  // released with the stop
        EXPECT_EQ(limited.attempts, 3);  // set 1 eye 0 failed, no more tried
        // The device is unloaded while the limited graphics device is still installed and alive;
        // after that the fixture's own device takes over again.
        Manager().UnloadDevice();
        SetGfxDevice(&m_Device);
    }

    TEST_F(VREyeTextureTest, ASetCountOfZeroMakesNoTextures)
    {
        EyeSetup e;
        e.sets = 0;
        VRDevice& device = Start(e);
        // Having no sets is not a failure: the device renders without eye textures, unlike one
        // whose creation failed.
        EXPECT_TRUE(device.GetActive());
        EXPECT_EQ(device.GetEyeTextureManager(), nullptr);
        EXPECT_EQ(device.GetEyeTexture(0), nullptr);
    }

    TEST_F(VREyeTextureTest, ARenderScaleWhoseTexturesWouldBeEmptyIsRefused)
    {
        EyeSetup e;
        e.width = e.height = 50;
        VRDevice& device = Start(e);
        device.FrameBegin();
        // 50 * 0.01 is half a pixel, which truncates to nothing, so the request is refused and the
        // earlier scale 1.0 returns.
        device.SetRenderScale(0.01f);
        EXPECT_FLOAT_EQ(device.GetRenderScale(), 1.0f);
        EXPECT_TRUE(std::any_of(m_Console.lines.begin(), m_Console.lines.end(), [](const std::string& l) {
            return l.find("The Requested Render Scale: 0.010000, is too large. Not enough memory to allocate Eye "
                          "Textures. VRSettings.renderScale reverted to 1.000000.") != std::string::npos;
        }));
        device.SetRenderScale(0.5f);
        EXPECT_FLOAT_EQ(device.GetRenderScale(), 0.5f);
        // 0.5 gives 25 pixels and is accepted, but the textures are not replaced at once; the
        // recreation stays pending.
        EXPECT_TRUE(device.IsEyeTextureRecreationPending());
    }

    // [SECTION] Mirror
    struct FitCase
    {
        bool letterbox;
        VRFittedRects expected;
    };

    // Reads both structures as eight floats in a row from sourceMin.x, so it depends on the four
    // corner points lying next to each other without gaps.
    void ExpectRects(const VRFittedRects& got, const VRFittedRects& want)
    {
        const float* g = &got.sourceMin.x;
        const float* w = &want.sourceMin.x;
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(g[i], w[i], 1e-5f) << i;
    }

    TEST(VRFitRects, SquareTextureOnA16By9Screen)
    {
        // Half the share of the screen's width that a square of full height covers: 900 / 1600 / 2
        // = 0.28125.
        const float side = 9.0f / 32.0f;
        // With letterboxing the target narrows to x 0.21875 to 0.78125 and the whole source shows;
        // without it the target is filled and the source's height is cropped to that same range.
        const FitCase cases[] = {
            {true, {{0, 0}, {1, 1}, {0.5f - side, 0}, {0.5f + side, 1}}},
            {false, {{0, 0.5f - side}, {1, 0.5f + side}, {0, 0}, {1, 1}}},
        };
        for (const FitCase& c : cases)
        {
            VRFittedRects out;
            ASSERT_TRUE(FitRects(1000, 1000, Rectf(0, 0, 1, 1), 1600, 900, Rectf(0, 0, 1, 1), c.letterbox, out));
            ExpectRects(out, c.expected);
        }
    }

    TEST(VRFitRects, AWideSourceInANarrowTargetShrinksHeightOrCropsWidth)
    {
        // Source aspect 2 into a square half of the screen: m = 2.
        VRFittedRects out;
        // The target is the right half of a 200 by 100 screen, 100 by 100 pixels. A source twice
        // as wide as high then fills half its height, 0.25 to 0.75.
        ASSERT_TRUE(FitRects(2000, 1000, Rectf(0, 0, 1, 1), 200, 100, Rectf(0.5f, 0, 0.5f, 1), true, out));
        ExpectRects(out, {{0, 0}, {1, 1}, {0.5f, 0.25f}, {1, 0.75f}});
        // Without letterboxing the half is filled and the middle half of the source's width is
        // used.
        ASSERT_TRUE(FitRects(2000, 1000, Rectf(0, 0, 1, 1), 200, 100, Rectf(0.5f, 0, 0.5f, 1), false, out));
        ExpectRects(out, {{0.25f, 0}, {0.75f, 1}, {0.5f, 0}, {1, 1}});
    }

    TEST(VRFitRects, ZeroSizesDrawNothing)
    {
        // Each call has a single zero, in a size or in a rectangle, on the source side and then on
        // the target side. The function returns false instead of working out an aspect from it.
        VRFittedRects out;
        EXPECT_FALSE(FitRects(100, 0, Rectf(0, 0, 1, 1), 100, 100, Rectf(0, 0, 1, 1), true, out));
        EXPECT_FALSE(FitRects(0, 100, Rectf(0, 0, 1, 1), 100, 100, Rectf(0, 0, 1, 1), true, out));
        EXPECT_FALSE(FitRects(100, 100, Rectf(0, 0, 1, 0), 100, 100, Rectf(0, 0, 1, 1), true, out));
        EXPECT_FALSE(FitRects(100, 100, Rectf(0, 0, 1, 1), 0, 100, Rectf(0, 0, 1, 1), true, out));
        EXPECT_FALSE(FitRects(100, 100, Rectf(0, 0, 1, 1), 100, 0, Rectf(0, 0, 1, 1), true, out));
        EXPECT_FALSE(FitRects(100, 100, Rectf(0, 0, 1, 1), 100, 100, Rectf(0, 0, 0, 1), true, out));
    }

    TEST_F(VREyeTextureTest, MirrorModeOneLetterboxesTheLeftEyeIntoTheScreen)
    {
        MakeShader("Hidden/BlitCopy", 1);
        SetScreenSize(1600, 900);
        EyeSetup e;
        e.width = e.height = 100;
        VRDevice& device = Start(e, 1);
        device.GetState().mirrorLetterbox = 1;
        device.FrameBegin();
        // Removes the calls of the frame begin, so the vertices below are the mirror's.
        m_Device.ClearLog();
        device.RenderMirror();
        const float side = 9.0f / 32.0f;
        const std::vector<std::string> vertices = DeviceLines("ImmediateVertex");
        ASSERT_EQ(vertices.size(), 4u);
        char expected[128];
        // Nine significant digits are enough to tell any two floats apart, so the text matches
        // only the exact value; 0.100000001 is how 0.1f prints.
        snprintf(expected, sizeof(expected), "ImmediateVertex(%.9g, 0, 0.100000001)", 0.5f - side);
        EXPECT_EQ(vertices[0], expected);
        snprintf(expected, sizeof(expected), "ImmediateVertex(%.9g, 1, 0.100000001)", 0.5f + side);
        EXPECT_EQ(vertices[2], expected);
        EXPECT_EQ(RenderTexture::GetActive(), nullptr);  // the back buffer
    }

    TEST_F(VREyeTextureTest, MirrorModeThreeWithADoubleWideSetDrawsTextureZeroIntoBothHalves)
    {
        MakeShader("Hidden/BlitCopy", 1);
        m_Player->m_StereoRenderingPath = 1;
        GetVRStereoSupport().singlePassMethod = 1;
        SetScreenSize(256, 256);  // each half has the eyes' aspect of 0.5
        EyeSetup e;
        e.supported = kVRLayoutDoubleWide;
        e.width = 64;
        e.height = 128;
        // Keeps the eye width at 64; rounded up to 128 the eyes would be square and no longer fit
        // the halves exactly.
        e.flags = 8;
        VRDevice& device = Start(e, 3);
        device.FrameBegin();
        m_Device.ClearLog();
        device.RenderMirror();
        // Texture 1 of a double-wide set is null and draws nothing: two quads means texture 0 twice.
        EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), 2);
        const std::vector<std::string> coords = DeviceLines("ImmediateTexCoordAll");
        ASSERT_EQ(coords.size(), 8u);
        // The first quad shows u from 0 to 0.5, the left eye, and the second u from 0.5 to 1, the
        // right eye. Nothing is cropped because the aspects agree.
        EXPECT_EQ(coords[0], "ImmediateTexCoordAll(0, 0, 0)");
        EXPECT_EQ(coords[2], "ImmediateTexCoordAll(0.5, 1, 0)");
        EXPECT_EQ(coords[4], "ImmediateTexCoordAll(0.5, 0, 0)");
        EXPECT_EQ(coords[6], "ImmediateTexCoordAll(1, 1, 0)");
    }

    TEST_F(VREyeTextureTest, NoMirrorInModeZeroOrBeforeTheLastCameraOfAStack)
    {
        MakeShader("Hidden/BlitCopy", 1);
        // Everything a mirror needs is ready, so mode 0 alone must keep it from drawing.
        VRDevice& device = Start(EyeSetup(), 0);
        device.FrameBegin();
        m_Device.ClearLog();
        device.RenderMirror();
        EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), 0);

        device.GetState().mirrorMode = 1;
        CameraStackRenderingState stack;
        stack.SetCurrentCamera(MakeCamera());
        // Tells the render manager that a stack is being rendered whose last camera has not been
        // reached; the mirror has to wait.
        GetRenderManager().SetCurrentCamera(nullptr, &stack);
        device.RenderMirror();
        EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), 0);
        GetRenderManager().SetCurrentCamera(nullptr, nullptr);
        // Same device and mode, but with no stack in progress the mirror draws its single quad.
        device.RenderMirror();
        EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), 1);
    }

    // [SECTION] Distortion and occlusion
    struct DistortionScript
    {
        bool changed = false;
        int grids = 0;
    };
    // The provider's entries are plain function pointers and cannot capture, so what they read and
    // count lives at file scope.
    DistortionScript s_Distortion;

    // Fills a grid whose positions equal its texture coordinates, running from 0 to 1 both ways,
    // so a vertex position shows directly what the engine did to it. It needs at least two columns
    // and two rows, since it divides by one less than each.
    void IdentityGrid(int, int columns, int rows, float* positions, float* uvs, uint16_t* indices)
    {
        ++s_Distortion.grids;
        for (int i = 0; i < rows; ++i)
            for (int k = 0; k < columns; ++k)
            {
                // Vertices are numbered row by row; with 40 columns, row 1 starts at 40.
                const int n = i * columns + k;
                positions[n * 2] = uvs[n * 2] = (float)k / (float)(columns - 1);
                positions[n * 2 + 1] = uvs[n * 2 + 1] = (float)i / (float)(rows - 1);
            }
        int out = 0;
        for (int i = 1; i < rows; ++i)
            for (int k = 1; k < columns; ++k)
            {
                // The vertex closing a cell, with its neighbours one row back and one column back,
                // gives two triangles, six indices per cell.
                const int n = i * columns + k;
                const uint16_t quad[6] = {(uint16_t)n, (uint16_t)(n - columns), (uint16_t)(n - columns - 1),
                                          (uint16_t)(n - columns - 1), (uint16_t)(n - 1), (uint16_t)n};
                for (uint16_t index : quad)
                    indices[out++] = index;
            }
    }

    TEST_F(VREyeTextureTest, DistortionMeshesAreBuiltOnceAndRebuiltWhenTheProviderSaysSo)
    {
        MakeShader("Hidden/VR/Internal-VRDistortion", 1);
        // Clears the count and the change flag that an earlier run may have left behind.
        s_Distortion = DistortionScript();
        VRDevice& device = Start(EyeSetup(), 4);
        // Set after Start but before the first mirror, which is when the meshes are built.
        device.GetState().getDistortionGrid = &IdentityGrid;
        // Reports a change once and clears it, so one change leads to one rebuild and not to one
        // in every frame.
        device.GetState().distortionChanged = [] {
            const bool changed = s_Distortion.changed;
            s_Distortion.changed = false;
            return changed;
        };
        device.FrameBegin();
        device.RenderMirror();
        VREyeTextureManager& manager = *device.GetEyeTextureManager();
        Mesh* left = manager.GetDistortionMesh(0);
        Mesh* right = manager.GetDistortionMesh(1);
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        // One grid call for each eye.
        EXPECT_EQ(s_Distortion.grids, 2);
        EXPECT_STREQ(left->GetName(), "DistortMesh");
        // 40 by 40 vertices make 1600, and 39 * 39 cells with six indices each make 9126.
        EXPECT_EQ(left->GetVertexCount(), 1600u);
        EXPECT_EQ(left->GetSubMesh(0).indexCount, 9126u);
        std::vector<Vector3f> positions(1600);
        right->GetPositions(positions.data());
        // The identity grid ran from 0 to 1, so these values show the right eye's mesh squeezed
        // into x 0.5 to 1; the left one ends at 0.5 with its height unchanged.
        EXPECT_FLOAT_EQ(positions[0].x, 0.5f);
        EXPECT_FLOAT_EQ(positions[1599].x, 1.0f);
        left->GetPositions(positions.data());
        EXPECT_FLOAT_EQ(positions[1599].x, 0.5f);
        EXPECT_FLOAT_EQ(positions[1599].y, 1.0f);
        // Mode 4 clears the back buffer and draws each eye's mesh.
        EXPECT_EQ(DeviceLines("Clear(").back(), "Clear(7, (0,0,0,0), 1, 0)");

        // Compares identifiers, so the check does not have to touch the old mesh after the
        // rebuild, and a new mesh at the same address would still be told apart.
        const InstanceID leftID = left->GetInstanceID();
        s_Distortion.changed = true;
        device.RenderMirror();
        // The rebuild asks for both eyes again, 2 + 2 = 4.
        EXPECT_EQ(s_Distortion.grids, 4);
        EXPECT_NE(manager.GetDistortionMesh(0)->GetInstanceID(), leftID);
        const InstanceID rebuilt = manager.GetDistortionMesh(0)->GetInstanceID();
        // The change flag was used up, so this call must reuse both the grids and the mesh.
        device.RenderMirror();
        EXPECT_EQ(s_Distortion.grids, 4);
        EXPECT_EQ(manager.GetDistortionMesh(0)->GetInstanceID(), rebuilt);
    }

    // A single triangle. The provider entry hands out pointers to these arrays, so they have
    // static storage.
    const float kOcclusionVertices[] = {0, 0, 1, 0, 0, 1};
    const uint16_t kOcclusionIndices[] = {0, 1, 2};

    TEST_F(VREyeTextureTest, OcclusionMeshOnlyForTheEyesFullViewport)
    {
        MakeShader("Hidden/InternalClear", 8);
        VRDevice& device = Start(EyeSetup());
        // Logs the eye, which shows whether the drawing went past its checks and for which eye.
        device.GetState().beforeOcclusionMesh = [](int eye) { Log("before occlusion " + std::to_string(eye)); };
        device.GetState().getOcclusionMesh = [](int, const float** vertices, const uint16_t** indices, int* count) {
            *vertices = kOcclusionVertices;
            *indices = kOcclusionIndices;
            *count = 3;
        };
        device.FrameBegin();
        TakeLog();
        device.DrawOcclusionMesh(Rectf(0, 0, 1, 1));  // no eye is current
        EXPECT_EQ(TakeLog(), std::vector<std::string>{});
        // Makes eye 1 current, as a camera about to draw would; the events this logs are dropped
        // below.
        device.SetupEye(nullptr, 1, 0);
        TakeLog();
        m_Device.ClearLog();
        // The width is about 0.000002 over the full viewport, which is already too far off, so
        // neither the provider nor the device may be called.
        device.DrawOcclusionMesh(Rectf(0, 0, 1.000002f, 1));
        EXPECT_EQ(TakeLog(), std::vector<std::string>{});
        EXPECT_EQ(m_Device.CountCalls("ImmediateBegin"), 0);

        // About 0.0000005 over is within the tolerance and counts as the full viewport.
        device.DrawOcclusionMesh(Rectf(0, 0, 1.0000005f, 1));
        EXPECT_EQ(TakeLog(), std::vector<std::string>{"before occlusion 1"});
        EXPECT_EQ(DeviceLines("ImmediateBegin"), std::vector<std::string>{"ImmediateBegin(0, 0)"});
        EXPECT_EQ(DeviceLines("ImmediateColor"), std::vector<std::string>{"ImmediateColor(0, 0, 0, 0)"});
        // The three indices give three vertices, one triangle.
        EXPECT_EQ(DeviceLines("ImmediateVertex").size(), 3u);
    }
}

}  // namespace vr_eye_texture_tests
