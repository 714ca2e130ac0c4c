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

namespace gfx_back_end_tests
{

namespace
{
    class GfxBackEndTest : public ::testing::Test
    {
    protected:
        void SetUp() override { GfxBackEndRecordClear(); }
        void TearDown() override
        {
            GfxBackEndRecordClear();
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

// Without an OpenGL ES device the surface forwards reach nothing; the index calls and the
// Metal forward are recorded.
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
        "GlesBackEndSurfaceCall(3, -7)",
        "MetalBackEndRecreateSurfaceExtraBuffers(" + secondText + ")",
    };
    EXPECT_EQ(Record(), expected);
    EXPECT_EQ(GfxBackEndRecordAt(-1), nullptr);
    EXPECT_EQ(GfxBackEndRecordAt(GfxBackEndRecordCount()), nullptr);

    GfxBackEndRecordClear();
    EXPECT_EQ(GfxBackEndRecordCount(), 0);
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

}  // namespace gfx_back_end_tests
