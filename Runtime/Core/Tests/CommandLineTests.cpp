/*
 * Tests how the program arguments are stored and queried, and the settings derived from them:
 * batch mode, stack-trace detail and whether a session is interactive. All of this is process-wide
 * state, so the fixture saves it before a test and puts it back after. SetupArgv keeps the
 * caller's pointer, not a copy, so the argument vector has to stay alive while it is installed.
 * The copy buffer test at the end stands apart and uses no fixture.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace command_line_tests
{

namespace
{
    // Runs each test on its own command line and gives the process its own back after:
    // the arguments, batch mode and the logger's stack-trace settings.
    class CommandLineTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_SavedArgc = GetArgc();
            m_SavedArgv = GetArgv();
            m_SavedBatchMode = IsBatchMode();
            for (int i = 0; i < kLogTypeCount; ++i)
                m_SavedStackTrace[i] = GetStackTraceLogType(i);
        }
        void TearDown() override
        {
            // Comes first because SetupArgv itself sets batch mode and may change the stack-trace
            // settings from the switches; run last, it could overwrite the values restored below.
            SetupArgv(m_SavedArgc, m_SavedArgv);
            SetBatchMode(m_SavedBatchMode);
            for (int i = 0; i < kLogTypeCount; ++i)
                SetStackTraceLogType(i, m_SavedStackTrace[i]);
        }

        // The program path, then the given arguments.
        void Setup(std::initializer_list<const char*> arguments)
        {
            m_Arguments.assign({ "/data/app/orlavo" });
            m_Arguments.insert(m_Arguments.end(), arguments);
            // Called last, since the insert above may move the vector's storage and SetupArgv
            // keeps the pointer it is given.
            SetupArgv((int)m_Arguments.size(), m_Arguments.data());
        }

        static std::vector<std::string> Values(const char* name)
        {
            std::vector<std::string> out;
            for (const core::string& v : GetValuesForCommandLineArgument(name))
                out.emplace_back(v.c_str());
            return out;
        }

        // A member, not a local, because the installed pointer must stay valid until TearDown has
        // put the old arguments back.
        std::vector<const char*> m_Arguments;

    private:
        int m_SavedArgc = 0;
        const char* const* m_SavedArgv = nullptr;
        bool m_SavedBatchMode = false;
        int m_SavedStackTrace[kLogTypeCount] = {};
    };

    typedef std::vector<std::string> Strings;
}

TEST_F(CommandLineTest, StoresTheArgumentsAsGiven)
{
    Setup({ "-x", "a" });
    EXPECT_EQ(3, GetArgc());
    EXPECT_EQ(m_Arguments.data(), GetArgv());
}

TEST_F(CommandLineTest, SwitchNamesIgnoreASCIICase)
{
    struct Case
    {
        const char* argument;
        bool batchMode;
    };
    const Case cases[] = {
        { "-BATCHMODE", true }, { "-batchmode", true }, { "-BatchMode", true },  { "--batchmode", false },
        { "batchmode", false }, { "-batchmod", false }, { "-batchmodes", false }, { "-", false },
    };
    // Just one leading dash is taken off and the whole rest must match, so "--batchmode" fails. It
    // follows three cases that turned batch mode on, which shows that SetupArgv sets the flag
    // anew.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.argument);
        Setup({ c.argument });
        EXPECT_EQ(c.batchMode, IsBatchMode());
        EXPECT_EQ(c.batchMode, HasCommandLineArgument("batchMode"));
    }
    Setup({});
    EXPECT_FALSE(IsBatchMode());
}

TEST_F(CommandLineTest, TheProgramPathCountsAsAnArgument)
{
    m_Arguments = { "-automated", "-x" };
    SetupArgv(2, m_Arguments.data());
    EXPECT_TRUE(HasCommandLineArgument("automated"));
    EXPECT_FALSE(IsInteractiveSession());
}

TEST_F(CommandLineTest, StackTraceLogTypeTakesExactValues)
{
    struct Case
    {
        std::vector<const char*> arguments;
        int expected;  // -1: the settings stay as they were
    };
    // The switch name ignores case but its value doesn't, and only the first value counts. With
    // "-batchmode" in between, "Full" no longer belongs to the stack-trace switch, so the settings
    // stay.
    const Case cases[] = {
        { { "-stackTraceLogType", "Full" }, kStackTraceFull },
        { { "-stackTraceLogType", "None" }, kStackTraceNone },
        { { "-stackTraceLogType", "ScriptOnly" }, kStackTraceScriptOnly },
        { { "-STACKTRACELOGTYPE", "Full" }, kStackTraceFull },
        { { "-stackTraceLogType", "Full", "None" }, kStackTraceFull },
        { { "-stackTraceLogType", "full" }, -1 },
        { { "-stackTraceLogType", "NONE" }, -1 },
        { { "-stackTraceLogType", "Fully" }, -1 },
        { { "-stackTraceLogType" }, -1 },
        { { "-stackTraceLogType", "-batchmode", "Full" }, -1 },
        { { "Full" }, -1 },
    };
    const int before[kLogTypeCount] = { 1, 2, 0, 1, 2, 0 };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceLogType(i, before[i]);
        m_Arguments.assign({ "/data/app/orlavo" });
        m_Arguments.insert(m_Arguments.end(), c.arguments.begin(), c.arguments.end());
        SetupArgv((int)m_Arguments.size(), m_Arguments.data());
        for (int i = 0; i < kLogTypeCount; ++i)
            EXPECT_EQ(c.expected < 0 ? before[i] : c.expected, GetStackTraceLogType(i)) << "log type " << i;
    }
}

TEST_F(CommandLineTest, ValuesRunUpToTheNextSwitch)
{
    Setup({ "-x", "a", "b", "-y", "c" });
    EXPECT_EQ((Strings{ "a", "b" }), Values("x"));
    EXPECT_EQ((Strings{ "c" }), Values("y"));
    EXPECT_EQ("a", std::string(GetFirstValueForCommandLineArgument("X").c_str()));
    EXPECT_EQ("c", std::string(GetFirstValueForCommandLineArgument("y").c_str()));

    // A lone dash has no name after it and counts as a value, not a switch.
    Setup({ "-x", "-", "b" });
    EXPECT_EQ((Strings{ "-", "b" }), Values("x"));

    // A repeated switch: the first occurrence wins and the later values are not added.
    Setup({ "-x", "a", "-y", "b", "-x", "c", "d" });
    EXPECT_EQ((Strings{ "a" }), Values("x"));

    // A switch without values and an absent one both give an empty list and an empty string;
    // HasCommandLineArgument tells them apart.
    Setup({ "-x", "-y", "b", "-z" });
    EXPECT_TRUE(Values("x").empty());
    EXPECT_EQ("", std::string(GetFirstValueForCommandLineArgument("x").c_str()));
    EXPECT_TRUE(Values("z").empty());
    EXPECT_EQ("", std::string(GetFirstValueForCommandLineArgument("z").c_str()));
    EXPECT_TRUE(Values("absent").empty());
    EXPECT_FALSE(HasCommandLineArgument("absent"));
    EXPECT_EQ("", std::string(GetFirstValueForCommandLineArgument("absent").c_str()));
}

TEST_F(CommandLineTest, ValuesAreCopiesThatOutliveTheArguments)
{
    const std::string longValue(40, 'v');
    std::vector<core::string> values;
    {
        std::string argument = longValue;
        m_Arguments = { "/data/app/orlavo", "-x", argument.c_str() };
        SetupArgv(3, m_Arguments.data());
        values = GetValuesForCommandLineArgument("x");
        // Overwrites the text the argument pointer refers to, and the end of the block then
        // destroys the string; a value that only pointed there could not be relied on to read as
        // 40 v's.
        argument.assign(40, '?');
    }
    ASSERT_EQ(1u, values.size());
    EXPECT_EQ(longValue, values[0].c_str());
    // The installed vector still points at the destroyed string, so a live one replaces it.
    Setup({});
}

TEST_F(CommandLineTest, InteractiveSessionOnlyWithoutBatchTestOrAutomatedRuns)
{
    struct Case
    {
        const char* argument;  // null: no switch
        bool interactive;
    };
    // The null case comes right after batch mode and must be interactive again. "-runTest" and
    // "-automatedx" miss a switch name by one letter and have no effect.
    const Case cases[] = {
        { "-batchmode", false }, { nullptr, true },       { "-runTests", false }, { "-RUNEDITORTESTS", false },
        { "-automated", false }, { "-runTest", true },    { "-automatedx", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.argument != nullptr ? c.argument : "(none)");
        if (c.argument != nullptr)
            Setup({ c.argument });
        else
            Setup({});
        EXPECT_EQ(c.interactive, IsInteractiveSession());
    }

    // Batch mode can be changed afterwards; the other two cannot.
    Setup({ "-batchmode" });
    SetBatchMode(false);
    EXPECT_TRUE(IsInteractiveSession());
    SetBatchMode(true);
    EXPECT_FALSE(IsInteractiveSession());
    Setup({ "-runTests" });
    SetBatchMode(false);
    EXPECT_FALSE(IsInteractiveSession());
}

TEST_F(CommandLineTest, MissingArgumentVectorReadsAsNoArguments)
{
    SetupArgv(3, nullptr);
    // The count of 3 is dropped when the vector is null, so the queries below find nothing.
    EXPECT_EQ(0, GetArgc());
    EXPECT_FALSE(HasCommandLineArgument("x"));
    EXPECT_TRUE(Values("x").empty());
    EXPECT_TRUE(IsInteractiveSession());
}

TEST(SystemCopyBuffer, HoldsACopyOfTheText)
{
    EXPECT_EQ("", std::string(GetSystemCopyBuffer().c_str()));
    const core::string text("copied from a text field, longer than inline storage");
    SetSystemCopyBuffer(text);
    core::string read = GetSystemCopyBuffer();
    EXPECT_EQ(text, read);
    read = "changed";
    EXPECT_EQ(text, GetSystemCopyBuffer());
    // Leaves the buffer empty again, as the first check expects to find it, for instance when
    // tests are repeated in one process.
    SetSystemCopyBuffer(core::string());
    EXPECT_EQ("", std::string(GetSystemCopyBuffer().c_str()));
}

}  // namespace command_line_tests
