// The capability record's life and the injectable support check.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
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
            DestroyGfxDevice();
        }
    };
}

TEST_F(GraphicsCapsTest, InitializeDescribesTheCurrentDeviceAndReleaseForgetsIt)
{
    ASSERT_NE(CreateGfxDevice(), nullptr);
    EXPECT_FALSE(IsGraphicsCapsInitialized());
    InitializeGraphicsCaps();
    EXPECT_TRUE(IsGraphicsCapsInitialized());
    EXPECT_EQ(GetGraphicsCaps().rendererCode, 4);

    ReleaseGraphicsCaps();
    EXPECT_FALSE(IsGraphicsCapsInitialized());
    EXPECT_EQ(GetGraphicsCaps().rendererCode, 0);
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
