#include <gtest/gtest.h>

#include <string>

#include "MemoryTestSupport.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/LogMessageOnce.h"

namespace log_message_once_tests
{

namespace
{
    // The registrar's record of the log-once set. Tests stand in for its clean-up and
    // initialisation through it; each test starts with a fresh, empty set and leaves one.
    class LogMessageOnceTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Holder = const_cast<RegisteredStaticData*>(GetInitializeAndCleanupTable().FindRegisteredStatic("LogMessages"));
            ASSERT_NE(m_Holder, nullptr);
            m_Holder->Destroy();
            m_Holder->Get();
        }
        void TearDown() override
        {
            if (m_Holder != nullptr)
            {
                m_Holder->Destroy();
                m_Holder->Get();
            }
        }

        int Logged(const char* message) const
        {
            int n = 0;
            for (const memory_test::LogRecord& r : m_Capture.logs)
                n += r.message == message;
            return n;
        }

        RegisteredStaticData* m_Holder = nullptr;
        memory_test::OutputCapture m_Capture;
    };
}

// Start-up (the test main runs the registrar's initialisers) created the set.
TEST(LogMessageOnceRegistration, TheSetIsARegisteredStaticCreatedAtStartup)
{
    const RegisteredStaticData* holder = GetInitializeAndCleanupTable().FindRegisteredStatic("LogMessages");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->label, kMemUtility);
    EXPECT_EQ(holder->alignment, 16u);
    EXPECT_STREQ(holder->areaName, "Core");
    EXPECT_NE(holder->object, nullptr);
}

TEST_F(LogMessageOnceTest, LogsEachKeyOnce)
{
    LogMessageOnce("texture not readable", kLogModeLog, 7);
    LogMessageOnce("texture not readable", kLogModeLog, 7);
    EXPECT_EQ(Logged("texture not readable"), 1);

    // Another instance ID, another mode or another text is another key.
    LogMessageOnce("texture not readable", kLogModeLog, 8);
    LogMessageOnce("texture not readable", kLogModeScriptingWarning, 7);
    LogMessageOnce("texture not readable!", kLogModeLog, 7);
    EXPECT_EQ(Logged("texture not readable"), 3);
    EXPECT_EQ(Logged("texture not readable!"), 1);

    // A prefix is a key of its own, in either order of first use.
    LogMessageOnce("texture", kLogModeLog, 7);
    LogMessageOnce("texture not", kLogModeLog, 7);
    LogMessageOnce("texture", kLogModeLog, 7);
    EXPECT_EQ(Logged("texture"), 1);
    EXPECT_EQ(Logged("texture not"), 1);
}

TEST_F(LogMessageOnceTest, ClearLetsEveryMessageShowAgain)
{
    const std::string longText(200, 'm');
    LogMessageOnce(longText.c_str(), kLogModeLog, 0);
    LogMessageOnce("short", kLogModeLog, 0);
    ClearLogMessageOnce();
    LogMessageOnce(longText.c_str(), kLogModeLog, 0);
    LogMessageOnce("short", kLogModeLog, 0);
    LogMessageOnce("short", kLogModeLog, 0);
    EXPECT_EQ(Logged(longText.c_str()), 2);
    EXPECT_EQ(Logged("short"), 2);
}

TEST_F(LogMessageOnceTest, LogsEveryTimeWithoutTheSet)
{
    LogMessageOnce("seen", kLogModeLog, 1);
    m_Holder->Destroy();  // as the registrar's clean-up does
    EXPECT_EQ(m_Holder->object, nullptr);
    LogMessageOnce("seen", kLogModeLog, 1);
    LogMessageOnce("seen", kLogModeLog, 1);
    ClearLogMessageOnce();
    EXPECT_EQ(Logged("seen"), 3);

    // A new set remembers nothing of the old one.
    m_Holder->Get();
    LogMessageOnce("seen", kLogModeLog, 1);
    LogMessageOnce("seen", kLogModeLog, 1);
    EXPECT_EQ(Logged("seen"), 4);
}

}  // namespace log_message_once_tests
