/*
 * Starts a test device from a made-up profile, runs InitMetalCaps on it and compares the resulting
 * GraphicsCaps with expected values. Feature set bits, system version, sample count support and
 * device name are varied separately, so a wrong flag points to its input. The tests share a Start
 * helper that refills one caps member, and those that need several profiles stop the device before
 * starting the next. The video memory estimate is checked on its own, without a device.
 */
#include "Runtime/GfxDevice/metal/MetalCaps.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestSupport.h"

namespace metal_caps_tests
{

namespace
{
    struct CapsCase
    {
        const char* what;
        uint32_t featureSets;
        const char* systemVersion;
        bool storeAndResolve;
        bool clearMSAAFlagsOnRebind;
        bool depthResolveAndIndirect;
        int maxMRTs;
        bool astc;
    };

    const uint32_t kFamily1 = 1u << mtl::kFeatureSetFamily1v1;
    // The masks are cumulative: each family keeps the bits of the lower ones, so a check for a
    // lower family still succeeds.
    const uint32_t kFamily2 = kFamily1 | (1u << mtl::kFeatureSetFamily2v1);
    const uint32_t kFamily3 = kFamily2 | (1u << mtl::kFeatureSetFamily3v1);
    const uint32_t kFamily3v2 = kFamily3 | (1u << mtl::kFeatureSetFamily3v2);

    class MetalCapsTest : public metal_test::MetalFixture, public ::testing::WithParamInterface<CapsCase>
    {
    protected:
        // Left empty on purpose of order: the device can't start here, because each test first has
        // to fill in its profile and pass it to Start.
        void SetUp() override {}
        GraphicsCaps& Start(const mtl::DeviceProfile& profile)
        {
            StartDevice(profile);
            // Reset first, so that nothing set for an earlier profile survives. The returned
            // reference is to this one member, so another Start also changes what earlier
            // references show.
            m_Caps = GraphicsCaps();
            InitMetalCaps(m_Caps, m_Device);
            return m_Caps;
        }
        GraphicsCaps m_Caps;
    };

    TEST_P(MetalCapsTest, FeatureSetsDecideTheMetalFlags)
    {
        const CapsCase& c = GetParam();
        mtl::DeviceProfile profile;
        profile.featureSets = c.featureSets;
        profile.systemVersion = c.systemVersion;
        const GraphicsCaps& caps = Start(profile);
        EXPECT_EQ(caps.hasStoreAndMultisampleResolve, c.storeAndResolve);
        EXPECT_EQ(caps.clearMSAAFlagsOnRebind, c.clearMSAAFlagsOnRebind);
        EXPECT_EQ(caps.hasMultisampleDepthResolve, c.depthResolveAndIndirect);
        EXPECT_EQ(caps.hasIndirectDraw, c.depthResolveAndIndirect);
        EXPECT_EQ(caps.maxMRTs, c.maxMRTs);
        // These twelve consecutive formats are switched on or off together.
        for (int format = 48; format <= 59; ++format)
            EXPECT_EQ(caps.supportsTextureFormat[format], c.astc) << format;
        // Cube faces render as attachment slices, and four targets carry the G-buffer.
        EXPECT_TRUE(caps.hasRenderToCubemap);
        EXPECT_TRUE(caps.hasDeferredRenderLoop);
        EXPECT_TRUE(caps.hasDeferredPasses);
        EXPECT_TRUE(caps.hasPrePassRenderLoop);
    }

    // The system version is the same throughout, so the differences come from the feature bits.
    // Family 2 raises the targets from 4 to 8, family 3 adds depth resolve and indirect draw, and
    // its second version adds store and resolve. Tests are named by index because the labels
    // contain spaces, which GoogleTest doesn't accept in names.
    INSTANTIATE_TEST_SUITE_P(
        Families, MetalCapsTest,
        ::testing::Values(CapsCase{"family 1", kFamily1, "9.0", false, true, false, 4, false},
                          CapsCase{"family 2", kFamily2, "9.0", false, true, false, 8, true},
                          CapsCase{"family 3 on 9", kFamily3, "9.0", false, false, true, 8, true},
                          CapsCase{"family 3 second version", kFamily3v2, "9.0", true, false, true, 8, true}),
        [](const ::testing::TestParamInfo<CapsCase>& info) { return std::to_string(info.index); });

    struct VersionCase
    {
        const char* version;
        bool bufferOffsetUpdate, swapStencilFaces, system8, viewRanges, system10;
    };
    // GoogleTest doesn't allow TEST_F and TEST_P in one suite, so the tests without a parameter
    // get their own class. They must not call GetParam.
    class MetalCapsVersionTest : public MetalCapsTest
    {
    };

    TEST_F(MetalCapsVersionTest, SystemVersionsSetTheirFlags)
    {
        // The rows sit around the thresholds: the stencil swap ends at 8.1, and buffer offset
        // updates are there at 8.3 but not at 8.1. "10.0" also shows that versions compare as
        // numbers, since as text it would sort before "8.0".
        const VersionCase cases[] = {
            {"8.0", false, true, true, false, false},
            {"8.1", false, false, true, false, false},
            {"8.3", true, false, true, false, false},
            {"9.3", true, false, true, true, false},
            {"10.0", true, false, true, true, true},
        };
        for (const VersionCase& c : cases)
        {
            mtl::DeviceProfile profile;
            profile.systemVersion = c.version;
            const GraphicsCaps& caps = Start(profile);
            EXPECT_EQ(caps.hasBufferOffsetUpdate, c.bufferOffsetUpdate) << c.version;
            EXPECT_EQ(caps.swapStencilFacesOnFlip, c.swapStencilFaces) << c.version;
            EXPECT_EQ(caps.hasSystem8, c.system8) << c.version;
            EXPECT_EQ(caps.hasTextureViewRanges, c.viewRanges) << c.version;
            EXPECT_EQ(caps.hasSystem10, c.system10) << c.version;
            // The next round starts a device with another profile, so this one has to be stopped
            // first.
            StopDevice();
        }
    }

    TEST_F(MetalCapsVersionTest, SampleCountMaskFollowsTheQueryOrIsFullWithoutIt)
    {
        mtl::DeviceProfile profile;
        // Bit n stands for n samples. The single-sample bit is set here but not expected in the
        // caps: 2 + 4 + 16 = 22 goes in and 4 + 16 = 20 comes out.
        profile.supportedSampleCounts = (1u << 1) | (1u << 2) | (1u << 4);
        GraphicsCaps& caps = Start(profile);
        EXPECT_EQ(caps.renderTextureSampleCounts[0], (1 << 2) | (1 << 4));
        EXPECT_EQ(caps.renderTextureSampleCounts2[25], (1 << 2) | (1 << 4));
        EXPECT_EQ(caps.depthSampleCounts[2], (1 << 2) | (1 << 4));
        StopDevice();

        // The profile's mask still lacks 8 samples, yet 8 is expected below: without the query the
        // mask is not consulted, and 2, 4 and 8 are assumed for every format.
        profile.respondsToSampleCountQuery = false;
        GraphicsCaps& without = Start(profile);
        for (int i = 0; i < kGraphicsCapsRenderTextureFormatCount; ++i)
        {
            EXPECT_EQ(without.renderTextureSampleCounts[i], (1 << 2) | (1 << 4) | (1 << 8));
            EXPECT_EQ(without.renderTextureSampleCounts2[i], (1 << 2) | (1 << 4) | (1 << 8));
        }
        for (int i = 0; i < kGraphicsCapsDepthSampleCountKinds; ++i)
            EXPECT_EQ(without.depthSampleCounts[i], (1 << 2) | (1 << 4) | (1 << 8));
    }

    TEST_F(MetalCapsVersionTest, IdentityLimitsAndTheConsoleLine)
    {
        mtl::DeviceProfile profile;
        profile.name = "Apple A9 GPU";
        profile.textureDescriptorHasUsage = false;
        // The capture has to exist before Start, because the line is printed while the caps are
        // initialised.
        metal_test::ConsoleCapture console;
        const GraphicsCaps& caps = Start(profile);
        EXPECT_EQ(console.Text(), "Initializing Metal device caps: Apple A9 GPU\n");
        EXPECT_STREQ(caps.rendererString.c_str(), "Apple A9 GPU");
        EXPECT_STREQ(caps.vendorString.c_str(), "Apple");
        EXPECT_STREQ(caps.versionString.c_str(), "Metal");
        EXPECT_STREQ(caps.fullVersionString.c_str(), "Metal");
        EXPECT_TRUE(caps.isApple);
        EXPECT_FALSE(caps.gl.isNVIDIA);
        EXPECT_FALSE(caps.hasTextureUsage);
        EXPECT_TRUE(caps.usesReverseZ);
        EXPECT_EQ(caps.shaderLevel, 50);
        EXPECT_EQ(caps.activeTier, 1);
        EXPECT_EQ(caps.vertexChannelMask, 134);
        EXPECT_EQ(caps.maxTextureSize, 4096);
        EXPECT_EQ(caps.copyTextureSupport, 31);
        EXPECT_GT(caps.videoMemoryMB, 0.0f);
        // A selection from both sides, with neighbours such as 9 and 10 or 22 and 23 that differ.
        const int supported[] = {1, 9, 13, 22, 30, 33, 41, 47, 62, 63};
        const int unsupported[] = {0, 10, 12, 23, 24, 27, 28, 34, 40, 60};
        for (int f : supported)
            EXPECT_TRUE(caps.supportsTextureFormat[f]) << f;
        for (int f : unsupported)
            EXPECT_FALSE(caps.supportsTextureFormat[f]) << f;
        const int renderSupported[] = {0, 6, 8, 10, 19, 22, 25};
        const int renderUnsupported[] = {7, 9, 20, 21};
        for (int f : renderSupported)
            EXPECT_TRUE(caps.supportsRenderTextureFormat[f]) << f;
        for (int f : renderUnsupported)
            EXPECT_FALSE(caps.supportsRenderTextureFormat[f]) << f;
        StopDevice();

        // The vendor flags follow the device name, so changing it flips both of them.
        profile.name = "NVIDIA Tegra";
        profile.textureDescriptorHasUsage = true;
        const GraphicsCaps& other = Start(profile);
        EXPECT_TRUE(other.gl.isNVIDIA);
        EXPECT_FALSE(other.isApple);
        EXPECT_TRUE(other.hasTextureUsage);
    }

    TEST(MetalVideoMemoryTest, AQuarterRoundedUpToAPowerOfTwo)
    {
        // The 64-bit type matters: 3000 * MB is 3145728000, too large for a 32-bit int.
        const uint64_t MB = 1024 * 1024;
        EXPECT_EQ(EstimateVideoMemoryMB(2048 * MB), 512);
        // A quarter of 3000 is 750, which rounds up to 1024. The other two quarters, 512 and 256,
        // are already powers of two and stay as they are.
        EXPECT_EQ(EstimateVideoMemoryMB(3000 * MB), 1024);
        EXPECT_EQ(EstimateVideoMemoryMB(1024 * MB), 256);
    }
}

}  // namespace metal_caps_tests
