// The back ends' recording stand-ins: what each forward records and what a later call
// reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxBackEndRecord.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{
    class GfxBackEndTest : public ::testing::Test
    {
    protected:
        void SetUp() override { GfxBackEndRecordClear(); }
        void TearDown() override
        {
            GfxBackEndRecordClear();
            GlesBackEndSetExtensions(nullptr, 0);
            GlesBackEndSetContextCallback(nullptr);
        }

        static std::vector<std::string> Record()
        {
            std::vector<std::string> entries;
            for (int i = 0; i < GfxBackEndRecordCount(); ++i)
                entries.push_back(GfxBackEndRecordAt(i));
            return entries;
        }
    };
}

TEST_F(GfxBackEndTest, ForwardsAreRecordedInCallOrderWithTheirArguments)
{
    int surface = 0;
    int second = 0;
    const std::string surfaceText = Format("0x%llx", (unsigned long long)(uintptr_t)&surface).c_str();
    const std::string secondText = Format("0x%llx", (unsigned long long)(uintptr_t)&second).c_str();

    GlesBackEndCreateSurfaceFramebuffers(&surface, nullptr, 2);
    GlesBackEndInstallSurface(&surface);
    GlesBackEndSurfaceCall(3, -7);
    MetalBackEndRecreateSurfaceExtraBuffers(&second);

    const std::vector<std::string> expected = {
        "GlesBackEndCreateSurfaceFramebuffers(" + surfaceText + ", 0x0, 2)",
        "GlesBackEndInstallSurface(" + surfaceText + ")",
        "GlesBackEndSurfaceCall(3, -7)",
        "MetalBackEndRecreateSurfaceExtraBuffers(" + secondText + ")",
    };
    EXPECT_EQ(Record(), expected);
    EXPECT_EQ(GfxBackEndRecordAt(-1), nullptr);
    EXPECT_EQ(GfxBackEndRecordAt(GfxBackEndRecordCount()), nullptr);

    GfxBackEndRecordClear();
    EXPECT_EQ(GfxBackEndRecordCount(), 0);
}

TEST_F(GfxBackEndTest, ExtensionTestAnswersFromTheFilledSet)
{
    EXPECT_FALSE(GlesBackEndHasExtension("GL_OES_depth24")) << "no extension before the set is filled";

    std::string transient = "GL_EXT_discard_framebuffer";
    const char* names[] = {"GL_OES_depth24", nullptr, transient.c_str(), "GL_OES_packed_depth_stencil"};
    GlesBackEndSetExtensions(names, 4);
    transient = "GL_EXT_something_else_entirely";  // the names were copied

    EXPECT_TRUE(GlesBackEndHasExtension("GL_OES_depth24"));
    EXPECT_TRUE(GlesBackEndHasExtension("GL_EXT_discard_framebuffer"));
    EXPECT_TRUE(GlesBackEndHasExtension("GL_OES_packed_depth_stencil"));
    EXPECT_FALSE(GlesBackEndHasExtension("GL_OES_depth"));  // a prefix is not the name
    EXPECT_FALSE(GlesBackEndHasExtension("gl_oes_depth24"));
    EXPECT_FALSE(GlesBackEndHasExtension(nullptr));

    const char* fewer[] = {"GL_OES_packed_depth_stencil"};
    GlesBackEndSetExtensions(fewer, 1);
    EXPECT_FALSE(GlesBackEndHasExtension("GL_OES_depth24")) << "a new set replaces the old";
    EXPECT_TRUE(GlesBackEndHasExtension("GL_OES_packed_depth_stencil"));

    GfxBackEndRecordClear();
    GlesBackEndHasExtension("GL_OES_depth24");
    ASSERT_EQ(GfxBackEndRecordCount(), 1);
    EXPECT_STREQ(GfxBackEndRecordAt(0), "GlesBackEndHasExtension(GL_OES_depth24)");
}

TEST_F(GfxBackEndTest, ContextCallbackSlotKeepsTheLastFunction)
{
    EXPECT_EQ(GlesBackEndGetContextCallback(), nullptr);
    int first = 0;
    int second = 0;
    GlesBackEndSetContextCallback(&first);
    EXPECT_EQ(GlesBackEndGetContextCallback(), &first);
    GlesBackEndSetContextCallback(&second);
    EXPECT_EQ(GlesBackEndGetContextCallback(), &second);
    EXPECT_EQ(GfxBackEndRecordCount(), 2);
}

TEST_F(GfxBackEndTest, ALongRunKeepsTheNewestEntries)
{
    for (int i = 0; i < 3000; ++i)
        GlesBackEndSurfaceCall(i, 0);
    const int count = GfxBackEndRecordCount();
    ASSERT_GT(count, 0);
    EXPECT_LE(count, 1024);
    EXPECT_STREQ(GfxBackEndRecordAt(count - 1), "GlesBackEndSurfaceCall(2999, 0)");
    // The kept entries are the newest, still in call order.
    EXPECT_EQ(std::string(GfxBackEndRecordAt(0)), Format("GlesBackEndSurfaceCall(%d, 0)", 3000 - count).c_str());
}
