#include <gtest/gtest.h>

#include <stdio.h>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace logging_tests
{

namespace
{
    struct ConsoleLine
    {
        int kind;
        std::string text;
    };

    std::vector<ConsoleLine>* g_Console = nullptr;
    bool g_HookPassesThrough = false;

    bool CapturingHook(int kind, const char* format, va_list args)
    {
        char buffer[8192];
        vsnprintf(buffer, sizeof(buffer), format, args);
        if (g_Console != nullptr)
            g_Console->push_back({ kind, buffer });
        return g_HookPassesThrough;
    }

    // Captures the console through the hook and restores every logger setting afterwards.
    class LoggingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            for (int i = 0; i < kLogTypeCount; ++i)
                m_SavedSettings[i] = GetStackTraceLogType(i);
            g_Console = &m_Console;
            g_HookPassesThrough = false;
            SetPrintfConsoleHook(CapturingHook);
        }
        void TearDown() override
        {
            SetPrintfConsoleHook(nullptr);
            SetScriptStackTraceProvider(nullptr);
            g_Console = nullptr;
            for (int i = 0; i < kLogTypeCount; ++i)
                SetStackTraceLogType(i, m_SavedSettings[i]);
        }
        std::string AllText() const
        {
            std::string all;
            for (const ConsoleLine& l : m_Console)
                all += l.text;
            return all;
        }
        std::vector<ConsoleLine> m_Console;
        int m_SavedSettings[kLogTypeCount];
    };

    struct ModeCase
    {
        int mode;
        int logType;
        int consoleKind;
    };

    const ModeCase kModeCases[] = {
        { 0x1, kLogTypeError, 0 },      { 0x11, kLogTypeError, 0 },   { 0x8011, kLogTypeError, 0 },
        { 0x2, kLogTypeAssert, 1 },     { 0x4, kLogTypeLog, 3 },      { 0x200, kLogTypeWarning, 2 },
        { 0x804, kLogTypeError, 3 },    { 0x1000, kLogTypeWarning, 0 }, { 0x20100, kLogTypeException, 0 },
        { 0x200000, kLogTypeAssert, 1 }, { 0x0, kLogTypeLog, 0 },
    };
}

TEST(LogModes, ModeSelectsLogTypeAndConsoleKind)
{
    for (const ModeCase& c : kModeCases)
    {
        EXPECT_EQ(LogTypeForMode(c.mode), c.logType) << "mode 0x" << std::hex << c.mode;
        EXPECT_EQ(ConsoleKindForMode(c.mode), c.consoleKind) << "mode 0x" << std::hex << c.mode;
    }
}

TEST_F(LoggingTest, DefaultStackTraceSettings)
{
    // Error, assert, warning, exception and the spare entry: script only; plain logs: none.
    const int expected[kLogTypeCount] = { 1, 1, 1, 0, 1, 1 };
    for (int i = 0; i < kLogTypeCount; ++i)
        EXPECT_EQ(m_SavedSettings[i], expected[i]) << "log type " << i;
}

TEST_F(LoggingTest, ConsoleForms)
{
    struct Case
    {
        const char* name;
        int errorNumber;
        int mode;
        int errorSetting;   // stack-trace setting applied to every log type; -1 keeps defaults
        const char* expected;
        int kind;
        const char* file = "a.cpp";
    };
    const Case cases[] = {
        { "error with file and line", 0, 1, -1, "boom\n \n(Filename: a.cpp Line: 12)\n\n", 0 },
        { "error number", 5, 1, -1, "boom\n \n(Error: 5 Filename: a.cpp Line: 12)\n\n", 0 },
        { "plain log", 0, 4, -1, "boom\n", 3 },
        { "warning keeps file form at setting 0", 0, 0x200, kStackTraceNone, "boom\n \n(Filename: a.cpp Line: 12)\n\n", 2 },
        { "error at setting 0 prints the message alone", 0, 1, kStackTraceNone, "boom\n", 0 },
        { "full stack trace", 0, 1, kStackTraceFull,
          "boom\nStacktrace is not supported on this platform. \n(Filename: a.cpp Line: 12)\n\n", 0 },
        { "no stack trace under full", 0, 0x40001, kStackTraceFull, "boom\n \n(Filename: a.cpp Line: 12)\n\n", 0 },
        { "no file: no place block", 0, 1, -1, "boom\n", 0, "" },
        { "no file, a null one", 5, 0x200, kStackTraceNone, "boom\n", 2, nullptr },
        { "no file keeps the stack trace", 0, 1, kStackTraceFull, "boom\nStacktrace is not supported on this platform.\n", 0, "" },
    };
    for (const Case& c : cases)
    {
        m_Console.clear();
        if (c.errorSetting >= 0)
            SetAllStackTraceLogTypes(c.errorSetting);
        LogMessage("boom", c.errorNumber, c.file, 12, c.mode);
        ASSERT_EQ(m_Console.size(), 1u) << c.name;
        EXPECT_EQ(m_Console[0].text, c.expected) << c.name;
        EXPECT_EQ(m_Console[0].kind, c.kind) << c.name;
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceLogType(i, m_SavedSettings[i]);
    }
}

namespace
{
    struct CallbackRecord
    {
        std::string message;
        std::string stackTrace;
        int logType;
        bool isMainThread;
    };
    std::vector<CallbackRecord>* g_Records = nullptr;

    void RecordingCallback(const core::string& message, const core::string& stackTrace, int logType, bool isMainThread)
    {
        g_Records->push_back({ message.c_str(), stackTrace.c_str(), logType, isMainThread });
    }

    void RecordingCallbackWithUserData(void* userData, const core::string& message, const core::string&, int, bool)
    {
        static_cast<std::vector<std::string>*>(userData)->push_back(message.c_str());
    }

    void LoggingCallback(const core::string&, const core::string&, int, bool)
    {
        g_Records->push_back({ "reentered", "", 0, false });
        LogMessage("from inside a callback", 0, "", 0, 1);
    }

    void LateCallback(const core::string& message, const core::string&, int, bool)
    {
        g_Records->push_back({ std::string("late:") + message.c_str(), "", 0, false });
    }

    void RegisteringCallback(const core::string&, const core::string&, int, bool)
    {
        GetEngineCallbacks().logCallbacks.Register(LateCallback);
    }

    bool LoggingHook(int kind, const char* format, va_list args)
    {
        CapturingHook(kind, format, args);
        LogMessage("from inside the hook", 0, "", 0, 1);
        return false;
    }

    // Registers for the duration of a test and always unregisters.
    struct ScopedLogCallback
    {
        using Array = decltype(EngineCallbacks::logCallbacks);
        explicit ScopedLogCallback(Array::FunctionType f) : function(f) { GetEngineCallbacks().logCallbacks.Register(f); }
        ~ScopedLogCallback() { GetEngineCallbacks().logCallbacks.Unregister(function); }
        Array::FunctionType function;
    };
}

TEST_F(LoggingTest, CallbacksReceiveEveryEntryWithItsLogType)
{
    std::vector<CallbackRecord> records;
    g_Records = &records;
    std::vector<std::string> withUserData;
    {
        ScopedLogCallback scoped(RecordingCallback);
        GetEngineCallbacks().logCallbacks.Register(nullptr, RecordingCallbackWithUserData, &withUserData);
        SetAllStackTraceLogTypes(kStackTraceFull);
        LogMessage("first", 0, "", 0, 0x200);
        SetAllStackTraceLogTypes(kStackTraceNone);
        LogMessage("second", 0, "", 0, 4);
        std::thread([] { LogMessage("from a worker", 0, "", 0, 1); }).join();
        GetEngineCallbacks().logCallbacks.Unregister(RecordingCallbackWithUserData, &withUserData);
    }
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].message, "first");
    EXPECT_EQ(records[0].stackTrace, "Stacktrace is not supported on this platform.");
    EXPECT_EQ(records[0].logType, kLogTypeWarning);
    EXPECT_TRUE(records[0].isMainThread);
    EXPECT_EQ(records[1].stackTrace, "");
    EXPECT_EQ(records[1].logType, kLogTypeLog);
    EXPECT_EQ(records[2].logType, kLogTypeError);
    EXPECT_FALSE(records[2].isMainThread);
    EXPECT_EQ(withUserData, (std::vector<std::string>{ "first", "second", "from a worker" }));
    g_Records = nullptr;
}

TEST_F(LoggingTest, LogsFromInsideCallbacksAndHooksAreDropped)
{
    std::vector<CallbackRecord> records;
    g_Records = &records;
    {
        ScopedLogCallback scoped(LoggingCallback);
        LogMessage("outer", 0, "", 0, 4);
    }
    ASSERT_EQ(records.size(), 1u);  // no second pass
    ASSERT_EQ(m_Console.size(), 1u);
    EXPECT_EQ(m_Console[0].text, "outer\n");

    m_Console.clear();
    SetPrintfConsoleHook(LoggingHook);
    LogMessage("outer", 0, "", 0, 4);
    ASSERT_EQ(m_Console.size(), 1u);
    EXPECT_EQ(m_Console[0].text, "outer\n");

    // The guard is released afterwards: the next entry goes through.
    SetPrintfConsoleHook(CapturingHook);
    m_Console.clear();
    LogMessage("after", 0, "", 0, 4);
    ASSERT_EQ(m_Console.size(), 1u);
    g_Records = nullptr;
}

TEST_F(LoggingTest, CallbackRegisteredDuringTheWalkRuns)
{
    std::vector<CallbackRecord> records;
    g_Records = &records;
    {
        ScopedLogCallback scoped(RegisteringCallback);
        LogMessage("x", 0, "", 0, 4);
        GetEngineCallbacks().logCallbacks.Unregister(LateCallback);
    }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "late:x");
    g_Records = nullptr;
}

TEST_F(LoggingTest, HookDecidesWhetherStandardOutputGetsTheText)
{
    g_HookPassesThrough = false;
    ::testing::internal::CaptureStdout();
    LogMessage("hidden", 0, "", 0, 4);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(AllText(), "hidden\n");

    g_HookPassesThrough = true;
    ::testing::internal::CaptureStdout();
    LogMessage("shown", 0, "", 0, 4);
    PrintfConsole("n=%d\n", 7);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "shown\nn=7\n");
    ASSERT_EQ(m_Console.size(), 3u);
    EXPECT_EQ(m_Console[2].kind, 5);
}

namespace
{
    void FakeProvider(const core::string& message, core::string& postprocessed, core::string& stackTrace, int,
                      core::string& file, int* line, int mode, int)
    {
        stackTrace = core::string("at Game.Update()");
        postprocessed = core::string("Game.Update() for ") + message.c_str();
        if ((mode & 0x4000) == 0)
        {
            file = core::string("Game.cs");
            *line = 42;
        }
    }
}

TEST_F(LoggingTest, ScriptOnlySettingAsksTheProvider)
{
    std::vector<CallbackRecord> records;
    g_Records = &records;
    ScopedLogCallback scoped(RecordingCallback);

    LogMessage("boom", 0, "a.cpp", 12, 1);  // no provider yet: empty traces
    SetScriptStackTraceProvider(FakeProvider);
    LogMessage("boom", 0, "a.cpp", 12, 1);
    ASSERT_EQ(m_Console.size(), 2u);
    EXPECT_EQ(m_Console[0].text, "boom\n \n(Filename: a.cpp Line: 12)\n\n");
    EXPECT_EQ(m_Console[1].text, "boom\nat Game.Update() \n(Filename: Game.cs Line: 42)\n\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].stackTrace, "Game.Update() for boom");

    // Plain logs have setting 0: the provider is not asked.
    LogMessage("quiet", 0, "a.cpp", 1, 4);
    EXPECT_EQ(m_Console.back().text, "quiet\n");
    EXPECT_EQ(records.back().stackTrace, "");
    g_Records = nullptr;
}

TEST_F(LoggingTest, PrintfConsoleLinesSplitsLinesAndLongText)
{
    PrintfConsoleLines("a\r\n\r\nb", -1);
    ASSERT_EQ(m_Console.size(), 2u);
    EXPECT_EQ(m_Console[0].text, "a\n");
    EXPECT_EQ(m_Console[1].text, "b\n");

    m_Console.clear();
    std::string longLine(3000, 'x');
    longLine[1023] = 'y';
    PrintfConsoleLines(("\n\r" + longLine + "\n").c_str(), -1);
    ASSERT_EQ(m_Console.size(), 3u);
    EXPECT_EQ(m_Console[0].text.size(), 1024u);
    EXPECT_EQ(m_Console[1].text.size(), 1024u);
    EXPECT_EQ(m_Console[1].text[0], 'y');  // a cut line continues where it was cut
    EXPECT_EQ(m_Console[2].text.size(), 955u);
    for (const ConsoleLine& l : m_Console)
        EXPECT_EQ(l.kind, 5);
}

}  // namespace logging_tests
