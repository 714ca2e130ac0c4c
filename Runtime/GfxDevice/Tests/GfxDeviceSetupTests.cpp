// Device creation and the threading switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
    // Stores a command line for one test and restores the process's afterwards.
    class CommandLineScope
    {
    public:
        // The previous count and pointer are read in the initialiser list, before the body
        // replaces them; read any later they would be this scope's own.
        explicit CommandLineScope(const std::vector<const char*>& switches)
            : m_PreviousArgc(GetArgc()), m_PreviousArgv(GetArgv())
        {
            // Entry 0 holds a program name, as in a real argv, so {"-force-gfx-st"} is stored as
            // two entries with the switch at index 1.
            m_Arguments.push_back("program");
            m_Arguments.insert(m_Arguments.end(), switches.begin(), switches.end());
            // The array is complete before its address is taken, because a later push_back could
            // move the vector's buffer.
            SetupArgv((int)m_Arguments.size(), m_Arguments.data());
        }
        ~CommandLineScope() { SetupArgv(m_PreviousArgc, m_PreviousArgv); }

    private:
        int m_PreviousArgc;
        const char* const* m_PreviousArgv;
        std::vector<const char*> m_Arguments;
    };

    // The name becomes the suffix of the generated test's name, so it must be unique within the
    // suite and made of letters, digits or underscores.
    struct SwitchCase
    {
        const char* name;
        std::vector<const char*> switches;
        GfxThreadingMode expected;
    };

    class GfxThreadingSwitchTest : public ::testing::TestWithParam<SwitchCase>
    {
    protected:
        // The mode outlives a test, so it goes back to direct for whichever test runs next.
        void TearDown() override { SetGfxThreadingMode(kGfxThreadingModeDirect); }
    };
}

TEST_P(GfxThreadingSwitchTest, FirstSwitchInTestOrderWins)
{
    const SwitchCase& c = GetParam();
    // With direct as the starting mode, the cases that expect direct would pass even if the
    // reading did nothing.
    SetGfxThreadingMode(kGfxThreadingModeThreaded);  // reading starts from direct again
    CommandLineScope commandLine(c.switches);
    ReadGfxThreadingSwitches();
    EXPECT_EQ(GetGfxThreadingMode(), c.expected);
}

// OtherSwitchesIgnored uses a switch that shares the -force-gfx- prefix, so matching on the prefix
// alone would not pass.
INSTANTIATE_TEST_SUITE_P(
    Switches, GfxThreadingSwitchTest,
    ::testing::Values(SwitchCase{"None", {}, kGfxThreadingModeDirect},
                      SwitchCase{"Direct", {"-force-gfx-direct"}, kGfxThreadingModeDirect},
                      SwitchCase{"SingleThreadedClient", {"-force-gfx-st"}, kGfxThreadingModeClientWorker},
                      SwitchCase{"MultiThreaded", {"-force-gfx-mt"}, kGfxThreadingModeThreaded},
                      // Tested in the order direct, st, mt, whatever their order on the line.
                      SwitchCase{"DirectBeatsLaterTested", {"-force-gfx-mt", "-force-gfx-direct"}, kGfxThreadingModeDirect},
                      SwitchCase{"SingleBeatsMulti", {"-force-gfx-mt", "-force-gfx-st"}, kGfxThreadingModeClientWorker},
                      SwitchCase{"OtherSwitchesIgnored", {"-force-gfx-jobs", "native", "-batchmode"}, kGfxThreadingModeDirect}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

namespace
{
    class GfxDeviceCreationTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // Runs after a failed ASSERT too, so neither a device nor a refusal leaks into the
            // next test.
            DestroyGfxDevice();
            SetGfxDeviceCreationRefused(false);
        }
    };
}

TEST_F(GfxDeviceCreationTest, CreateInstallsOneNullDeviceAndDestroyUninstallsIt)
{
    // A device left from elsewhere would be handed back by the creation below, and the test would
    // then show nothing about creating one.
    ASSERT_FALSE(IsGraphicsDeviceCreated());
    GfxDevice* device = CreateGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_NE(dynamic_cast<GfxDeviceNull*>(device), nullptr);
    ASSERT_TRUE(IsGraphicsDeviceCreated());
    EXPECT_EQ(&GetGraphicsDevice(), device);
    EXPECT_EQ(&GetRealGraphicsDevice(), device) << "direct rendering: the device is its own platform device";
    EXPECT_TRUE(device->IsValidState());

    EXPECT_EQ(CreateGfxDevice(), device) << "a second creation keeps the installed device";

    DestroyGfxDevice();
    EXPECT_FALSE(IsGraphicsDeviceCreated());
    DestroyGfxDevice();  // nothing left: does nothing

    // The new pointer is not compared with the first one: that device is gone, and the allocator
    // may reuse its address.
    GfxDevice* again = CreateGfxDevice();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(&GetGraphicsDevice(), again);
}

TEST_F(GfxDeviceCreationTest, RefusedCreationGivesNoDevice)
{
    SetGfxDeviceCreationRefused(true);
    EXPECT_EQ(CreateGfxDevice(), nullptr);
    EXPECT_FALSE(IsGraphicsDeviceCreated());
    // Lifting the refusal is enough for the next creation to succeed, so the refused attempt
    // leaves no lasting state.
    SetGfxDeviceCreationRefused(false);
    EXPECT_NE(CreateGfxDevice(), nullptr);
}

TEST(GfxRenderThreadTest, RenderingIsDirectInEveryMode)
{
    for (GfxThreadingMode mode : {kGfxThreadingModeDirect, kGfxThreadingModeThreaded, kGfxThreadingModeClientWorker})
    {
        SetGfxThreadingMode(mode);
        EXPECT_FALSE(IsRenderThreadPresent());
        EXPECT_FALSE(IsRenderThread());
    }
    // This test has no fixture to restore the mode. The EXPECT checks above do not return early,
    // so this line is reached even when they fail.
    SetGfxThreadingMode(kGfxThreadingModeDirect);
}
