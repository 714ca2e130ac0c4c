// The capability record's life, its defaults, the requirement check and the derived flags.
#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <string>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/ColorSpaceScope.h"

namespace graphics_caps_tests
{

namespace
{
    class GraphicsCapsTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            SetGraphicsCapsError(nullptr);
            ReleaseGraphicsCaps();
            SetGfxDevice(nullptr);
        }
    };
}

TEST_F(GraphicsCapsTest, InitializeKeepsWhatTheBackEndFilledAndReleaseForgetsIt)
{
    GfxDeviceNull device;
    SetGfxDevice(&device);
    // What a back end fills at creation, before the player's graphics start.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.shaderLevel = 30;
    caps.rendererString = "Test Renderer";
    caps.gl.contextLevel = 2;
    caps.supportsTextureFormat[13] = true;

    EXPECT_FALSE(IsGraphicsCapsInitialized());
    InitializeGraphicsCaps();
    EXPECT_TRUE(IsGraphicsCapsInitialized());
    EXPECT_EQ(caps.rendererCode, 4);
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_STREQ(caps.rendererString.c_str(), "Test Renderer");

    ReleaseGraphicsCaps();
    EXPECT_FALSE(IsGraphicsCapsInitialized());
    EXPECT_EQ(&GetGraphicsCaps(), &caps) << "the one record stays";
    EXPECT_EQ(caps.rendererCode, 0);
    EXPECT_EQ(caps.shaderLevel, 20);
    EXPECT_TRUE(caps.rendererString.empty());
    EXPECT_EQ(caps.gl.contextLevel, 0);
    EXPECT_FALSE(caps.supportsTextureFormat[13]);
}

namespace
{
    int s_Computed = 0;
    void CountComputed() { ++s_Computed; }
}

TEST_F(GraphicsCapsTest, FinishSetupRunsTheComputedCapabilityCallbacksOnce)
{
    s_Computed = 0;
    GetEngineCallbacks().graphicsCapsComputed.Register(CountComputed);
    GetGraphicsCaps().FinishSetup();
    EXPECT_EQ(s_Computed, 1);
    GetGraphicsCaps().FinishSetup(512);
    GetEngineCallbacks().graphicsCapsComputed.Unregister(CountComputed);
    EXPECT_EQ(s_Computed, 2);
}

namespace
{
    struct PathCase
    {
        int shaderLevel;
        bool cameraFeature;
        int memoryMB;
        bool path2;
    };
    const PathCase kPathCases[] = {
        {30, true, 450, true},   {30, true, 0, true},     {50, true, 4096, true}, {30, true, 449, false},
        {30, true, 256, false},  {20, true, 1024, false}, {30, false, 1024, false},
    };
}

class GraphicsCapsPath : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(GraphicsCapsPath, RenderingPath2NeedsLevelCameraFeatureAndMemory)
{
    const PathCase& c = GetParam();
    GraphicsCaps caps;
    caps.shaderLevel = c.shaderLevel;
    caps.hasCameraFeature = c.cameraFeature;
    caps.allowRenderingPath3 = true;
    caps.FinishSetup(c.memoryMB);
    EXPECT_EQ(caps.allowRenderingPath2, c.path2) << c.shaderLevel << " " << c.cameraFeature << " " << c.memoryMB;
    EXPECT_FALSE(caps.allowRenderingPath3);
}

INSTANTIATE_TEST_SUITE_P(Paths, GraphicsCapsPath, ::testing::ValuesIn(kPathCases));

TEST_F(GraphicsCapsTest, ANewRecordHasItsDefaults)
{
    const GraphicsCaps caps;
    EXPECT_EQ(caps.shaderLevel, 20);
    EXPECT_EQ(caps.activeTier, 2);
    EXPECT_EQ(caps.maxTexParameters, 8);
    EXPECT_EQ(caps.maxRandomWriteTargets, 0);
    EXPECT_FALSE(caps.hasLinearRendering);
    EXPECT_FALSE(caps.hasComputeShaders);
    EXPECT_FALSE(caps.hasCameraFeature);
    EXPECT_FALSE(caps.allowRenderingPath2);
    EXPECT_FALSE(caps.allowRenderingPath3);
    EXPECT_FALSE(caps.glStyleClipDepth);
    EXPECT_FALSE(caps.usesReverseZ);
    EXPECT_FALSE(caps.isApple);
    EXPECT_EQ(caps.videoMemoryMB, 0.0f);
    // The GL section's fields lie back to back up to its last flag.
    const unsigned char* gl = reinterpret_cast<const unsigned char*>(&caps.gl);
    for (size_t i = 0; i <= offsetof(GraphicsCapsGL, enableProgramPointSize); ++i)
        EXPECT_EQ(gl[i], 0) << "GL section byte " << i;
    for (int i = 0; i < kGraphicsCapsRenderTextureFormatCount; ++i)
        EXPECT_EQ(caps.renderTextureSampleCounts[i], 0);
}

TEST_F(GraphicsCapsTest, TheRecordIsMadeOnceAndDestroyedByItsPair)
{
    GraphicsCaps* made = GetGraphicsCapsIfExists();
    ASSERT_NE(made, nullptr) << "the test process ran the start-up walk";
    CreateGraphicsCaps();
    EXPECT_EQ(GetGraphicsCapsIfExists(), made);
    DestroyGraphicsCaps();
    EXPECT_EQ(GetGraphicsCapsIfExists(), nullptr);
    CreateGraphicsCaps();
    CreateGraphicsCaps();
    ASSERT_NE(GetGraphicsCapsIfExists(), nullptr);
    EXPECT_EQ(GetGraphicsCapsIfExists()->shaderLevel, 20);
    EXPECT_EQ(&GetGraphicsCaps(), GetGraphicsCapsIfExists());
}

TEST_F(GraphicsCapsTest, ClearDescriptionStringsEmptiesAllFive)
{
    GraphicsCaps caps;
    caps.rendererString = "A renderer name long enough to need its own buffer";
    caps.vendorString = "vendor";
    caps.versionString = "3.0";
    caps.fullVersionString = "OpenGL ES 3.0";
    caps.driverVersionString = "1.2";
    caps.shaderLevel = 40;
    caps.ClearDescriptionStrings();
    EXPECT_TRUE(caps.rendererString.empty() && caps.vendorString.empty() && caps.versionString.empty() &&
                caps.fullVersionString.empty() && caps.driverVersionString.empty());
    EXPECT_EQ(caps.shaderLevel, 40) << "nothing else changes";
}

namespace
{
    struct RequirementCase
    {
        int renderer;
        int level;
        int major, minor;
        const char* message;  // empty: passes
    };
    const RequirementCase kRequirementCases[] = {
        {11, 2, 3, 0, ""},
        {11, 2, 0, 0, "Your GPU (Test GPU) or driver doesn't support OpenGL ES 3"},
        {11, 2, 2, 9, "OpenGL ES 3.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 2.9"},
        {11, 3, 3, 0, "OpenGL ES 3.1 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {11, 4, 3, 1, ""},
        {8, 1, 1, 9, "OpenGL ES 2.0 is required. Your GPU (Test GPU) or OpenGL ES drivers only supports OpenGL 1.9"},
        {8, 1, 2, 0, ""},
        {8, 7, 0, 0, ""},
        {17, 5, 3, 1, ""},
        {17, 5, 3, 0, "OpenGL 3.2 is required. Your GPU (Test GPU) or OpenGL drivers only supports OpenGL 3.0"},
        {16, 0, 0, 0, ""},
        {4, 0, 0, 0, ""},
    };
}

class GraphicsCapsRequirement : public ::testing::TestWithParam<RequirementCase>
{
};

TEST_P(GraphicsCapsRequirement, OpenGLVersionsBelowTheLevelAreRefused)
{
    const RequirementCase& c = GetParam();
    ColorSpaceScope gamma(0);
    GraphicsCaps caps;
    caps.rendererString = "Test GPU";
    caps.rendererCode = c.renderer;
    caps.gl.contextLevel = c.level;
    caps.gl.majorVersion = c.major;
    caps.gl.minorVersion = c.minor;
    EXPECT_STREQ(CheckGraphicsRequirements(caps).c_str(), c.message)
        << c.renderer << " level " << c.level << " " << c.major << "." << c.minor;
}

INSTANTIATE_TEST_SUITE_P(Renderers, GraphicsCapsRequirement, ::testing::ValuesIn(kRequirementCases));

TEST_F(GraphicsCapsTest, LinearProjectsNeedLinearSupportExceptOnTheNullDevice)
{
    GraphicsCaps caps;
    caps.rendererString = "Test GPU";
    caps.rendererCode = 16;
    {
        ColorSpaceScope linear(1);
        EXPECT_STREQ(CheckGraphicsRequirements(caps).c_str(),
                     "Your GPU (Test GPU) or driver doesn't support linear rendering");
        caps.hasLinearRendering = true;
        EXPECT_STREQ(CheckGraphicsRequirements(caps).c_str(), "");
        caps.hasLinearRendering = false;
        caps.rendererCode = 4;
        EXPECT_STREQ(CheckGraphicsRequirements(caps).c_str(), "");
        caps.rendererCode = 16;
    }
    for (int space : {0, -1})
    {
        ColorSpaceScope other(space);
        EXPECT_STREQ(CheckGraphicsRequirements(caps).c_str(), "") << "colour space " << space;
    }
}

TEST_F(GraphicsCapsTest, WithoutADeviceNoRendererIsDescribed)
{
    InitializeGraphicsCaps();
    EXPECT_TRUE(IsGraphicsCapsInitialized());
    EXPECT_EQ(GetGraphicsCaps().rendererCode, 0);
}

TEST_F(GraphicsCapsTest, SupportCheckAnswersTheInjectedReason)
{
    InitializeGraphicsCaps();
    EXPECT_EQ(GetGraphicsCapsError(), nullptr);

    char reason[] = "no depth textures";
    SetGraphicsCapsError(reason);
    reason[0] = 'X';  // the text was copied
    ASSERT_NE(GetGraphicsCapsError(), nullptr);
    EXPECT_STREQ(GetGraphicsCapsError(), "no depth textures");

    SetGraphicsCapsError(GetGraphicsCapsError());  // its own text back in
    EXPECT_STREQ(GetGraphicsCapsError(), "no depth textures");

    SetGraphicsCapsError("");
    ASSERT_NE(GetGraphicsCapsError(), nullptr) << "an empty reason still means unsupported";
    EXPECT_STREQ(GetGraphicsCapsError(), "");

    SetGraphicsCapsError(nullptr);
    EXPECT_EQ(GetGraphicsCapsError(), nullptr);
}

TEST_F(GraphicsCapsTest, ALongReasonIsCutAt255Bytes)
{
    const std::string longReason(400, 'r');
    SetGraphicsCapsError(longReason.c_str());
    ASSERT_NE(GetGraphicsCapsError(), nullptr);
    EXPECT_EQ(strlen(GetGraphicsCapsError()), 255u);
}

}  // namespace graphics_caps_tests
