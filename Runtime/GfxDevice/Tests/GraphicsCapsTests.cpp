// The capability record's life and the injectable support check.
#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <string>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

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
    EXPECT_EQ(caps.shaderLevel, 0);
    EXPECT_TRUE(caps.rendererString.empty());
    EXPECT_EQ(caps.gl.contextLevel, 0);
    EXPECT_FALSE(caps.supportsTextureFormat[13]);
}

namespace
{
    int s_Computed = 0;
    void CountComputed() { ++s_Computed; }
}

TEST_F(GraphicsCapsTest, FinishSetupRunsTheComputedCapabilityCallbacks)
{
    s_Computed = 0;
    GetEngineCallbacks().graphicsCapsComputed.Register(CountComputed);
    GetGraphicsCaps().FinishSetup();
    GetGraphicsCaps().FinishSetup();
    GetEngineCallbacks().graphicsCapsComputed.Unregister(CountComputed);
    EXPECT_EQ(s_Computed, 2);
}

TEST_F(GraphicsCapsTest, EveryFieldStartsZeroOrFalse)
{
    const GraphicsCaps caps;
    EXPECT_EQ(caps.shaderLevel, 0);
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

TEST_F(GraphicsCapsTest, WithoutADeviceNoRendererIsDescribed)
{
    InitializeGraphicsCaps();
    EXPECT_TRUE(IsGraphicsCapsInitialized());
    EXPECT_EQ(GetGraphicsCaps().rendererCode, 0);
}

TEST_F(GraphicsCapsTest, SupportCheckAnswersTheInjectedReason)
{
    InitializeGraphicsCaps();
    EXPECT_EQ(CheckGraphicsCapsSupported(), nullptr);

    char reason[] = "no depth textures";
    SetGraphicsCapsError(reason);
    reason[0] = 'X';  // the text was copied
    ASSERT_NE(CheckGraphicsCapsSupported(), nullptr);
    EXPECT_STREQ(CheckGraphicsCapsSupported(), "no depth textures");

    SetGraphicsCapsError(CheckGraphicsCapsSupported());  // its own text back in
    EXPECT_STREQ(CheckGraphicsCapsSupported(), "no depth textures");

    SetGraphicsCapsError("");
    ASSERT_NE(CheckGraphicsCapsSupported(), nullptr) << "an empty reason still means unsupported";
    EXPECT_STREQ(CheckGraphicsCapsSupported(), "");

    SetGraphicsCapsError(nullptr);
    EXPECT_EQ(CheckGraphicsCapsSupported(), nullptr);
}

TEST_F(GraphicsCapsTest, ALongReasonIsCutAt255Bytes)
{
    const std::string longReason(400, 'r');
    SetGraphicsCapsError(longReason.c_str());
    ASSERT_NE(CheckGraphicsCapsSupported(), nullptr);
    EXPECT_EQ(strlen(CheckGraphicsCapsSupported()), 255u);
}
