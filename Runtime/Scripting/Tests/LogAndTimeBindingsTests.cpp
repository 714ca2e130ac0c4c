// The internal calls of MorvaEngine.DebugLogHandler, Debug, UnhandledExceptionHandler and Time.
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <thread>

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Logging/CrashReportRecord.h"

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/ScriptBindings/DebugBindings.h"
#include "Runtime/Core/ScriptBindings/DebugLogHandlerBindings.h"
#include "Runtime/Core/ScriptBindings/TimeBindings.h"
#include "Runtime/Core/ScriptBindings/UnhandledExceptionHandlerBindings.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Tests/EngineServiceTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace log_and_time_bindings_tests
{

using namespace scripting_test;

namespace
{
    namespace DL = DebugLogHandlerBindings;

    // Pairs a managed log type with the exact mode bits expected in the entry.
    struct LogTypeCase
    {
        int32_t logType;
        int mode;
    };

    class ManagedLogTypes : public ::testing::TestWithParam<LogTypeCase> {};

    TEST_P(ManagedLogTypes, LogWithTheirModeBitsFileAndLine)
    {
        // Created before the call, because it can only report entries logged while it exists.
        LogEntryRecorder recorder;
        DL::Internal_Log(GetParam().logType, SStr("hello"), nullptr);
        const auto entries = recorder.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "hello");
        EXPECT_EQ(entries[0].mode, GetParam().mode);
        // The file and line are the same for all log types: they name a fixed place and not the
        // caller of the binding.
        EXPECT_EQ(entries[0].file, "artifacts/generated/common/runtime/DebugBindings.gen");
        EXPECT_EQ(entries[0].line, 51);
        EXPECT_EQ(entries[0].instanceID, 0);
    }

    // All cases share the bit 0x4000 and differ in the other one. Types 7 and -1 give the same
    // mode as type 1, so a value outside the handled range still logs instead of failing.
    INSTANTIATE_TEST_SUITE_P(Table, ManagedLogTypes,
                             ::testing::Values(LogTypeCase{0, 0x100 | 0x4000}, LogTypeCase{1, 0x200000 | 0x4000},
                                               LogTypeCase{2, 0x200 | 0x4000}, LogTypeCase{3, 0x400 | 0x4000},
                                               LogTypeCase{4, 0x20000 | 0x4000}, LogTypeCase{7, 0x200000 | 0x4000},
                                               LogTypeCase{-1, 0x200000 | 0x4000}));

    // A live transform as the context.
    class LogContextTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            GameObject* gameObject = CreateGameObjectWithHideFlags("Context", true, 0, "Transform", nullptr);
            m_GameObjects.push_back(gameObject->GetInstanceID());
            m_Object = gameObject->QueryTransform();
            // Taken while the transform is alive. One test destroys the object later and passes
            // this wrapper on, which is how it gets a context without a live object behind it.
            m_Wrapper = GetOrCreateManagedWrapper(m_Object);
        }
        Transform* m_Object = nullptr;
        ScriptingObjectPtr m_Wrapper = nullptr;
    };

    TEST_F(LogContextTest, ALiveContextNamesTheEntryOnTheMainThreadOnly)
    {
        ASSERT_NE(m_Wrapper, nullptr);
        LogEntryRecorder recorder;
        DL::Internal_Log(3, SStr("main"), m_Wrapper);
        // The managed string is made on the main thread before the worker starts, so the worker
        // does nothing but log.
        ScriptingStringPtr text = SStr("worker");
        std::thread worker([&] { DL::Internal_Log(3, text, m_Wrapper); });
        // Joined before the entries are read, which also fixes their order: "main" is entry 0 and
        // "worker" is entry 1.
        worker.join();
        const auto entries = recorder.Entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].instanceID, m_Object->GetInstanceID());
        EXPECT_NE(entries[0].instanceID, 0);
        EXPECT_EQ(entries[1].message, "worker");
        // The context is the same live transform as in the first call, so the 0 comes from the
        // calling thread alone.
        EXPECT_EQ(entries[1].instanceID, 0);
    }

    TEST_F(LogContextTest, ADestroyedContextAndANullMessageLoseNothingButTheID)
    {
        // The transform goes with its game object, so m_Object must not be used from here on. The
        // wrapper can still be passed, but it no longer leads to an instance ID.
        Destroy(m_Object->GetGameObjectPtr());
        LogEntryRecorder recorder;
        // A null message is logged as an empty one, so the entry itself is not lost.
        DL::Internal_Log(2, nullptr, m_Wrapper);
        const auto entries = recorder.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "");
        EXPECT_EQ(entries[0].instanceID, 0);
    }

    TEST_F(LogContextTest, AnExceptionIsLoggedAsAnException)
    {
        LogCapture log;
        DL::Internal_LogException(Obj(quorax::New<System::InvalidOperationException>(Str("gone wrong"))), m_Wrapper);
        ASSERT_EQ(log.entries.size(), 1u);
        // The text is the full type name, a colon and the exception's message.
        EXPECT_EQ(log.entries[0].message, "System.InvalidOperationException: gone wrong");
        EXPECT_EQ(log.entries[0].logType, kLogTypeException);
    }

    TEST(DeveloperConsole, ClearingReachesTheGUIModuleWhenThereIsOne)
    {
        // A precondition: the first call must run with no GUI module installed, and the last part
        // of the test sets the pointer back to null.
        ASSERT_EQ(GetIIMGUI(), nullptr);
        DebugBindings::ClearDeveloperConsole();  // nothing to ask
        managertest::FakeIMGUI imgui;
        SetIIMGUI(&imgui);
        DebugBindings::ClearDeveloperConsole();
        // Cleared before the check and before the fake goes out of scope, because the global
        // pointer would otherwise outlive the local object it points to.
        SetIIMGUI(nullptr);
        EXPECT_EQ(imgui.consoleClears, 1);
    }

    // [SECTION] The crash hand-over of an unhandled managed exception
    namespace UH = UnhandledExceptionHandlerBindings;

    // The crash handler of these tests: it shows the record (the process ends right after).
    void ShowCrashRecord()
    {
        const CrashReportRecord& r = GetCrashReportRecord();
        // A semicolon follows each field, so an empty text stays visible: a record without any
        // texts prints as "crash record: 1; ; ; ;".
        fprintf(stderr, "crash record: %d; %s; %s; %s;\n", r.managedExceptionPending ? 1 : 0, r.managedExceptionType,
                r.managedExceptionMessage, r.managedExceptionStack);
        fflush(stderr);
    }

    struct CrashCase
    {
        const char* type;
        const char* message;
        const char* stack;
        const char* shown;  // what the record holds when the process ends
    };

    class CrashHandOver : public ::testing::TestWithParam<CrashCase> {};

    // Ending the process is its own: a fresh process, not a fork of this threaded one.
    TEST_P(CrashHandOver, OnTheMainThreadRecordsTheTextsAndEndsTheProcess)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        const CrashCase& c = GetParam();
        // The block runs in a child process, so the handlers installed there do not affect the
        // other tests. If the call came back, the child would print "returned" and exit with 0,
        // which fails the check for SIGABRT. The shown text is matched against what the child
        // wrote to stderr.
        EXPECT_EXIT(
            {
                HostShellHandlers handlers = {};
                handlers.crashNow = ShowCrashRecord;
                HostInstallShellHandlers(&handlers);
                UH::NativeUnhandledExceptionHandler(c.type != nullptr ? SStr(c.type) : nullptr,
                                                    c.message != nullptr ? SStr(c.message) : nullptr,
                                                    c.stack != nullptr ? SStr(c.stack) : nullptr);
                fprintf(stderr, "returned\n");
                _exit(0);
            },
            ::testing::KilledBySignal(SIGABRT), c.shown);
    }

    // Null and empty texts give the same record, as the second and third cases show, and the
    // pending flag is set even when all three texts are null.
    INSTANTIATE_TEST_SUITE_P(Table, CrashHandOver,
                             ::testing::Values(CrashCase{"System.InvalidOperationException", "dealt twice", "at Table.Deal",
                                                         "crash record: 1; System.InvalidOperationException; dealt twice; at Table.Deal;"},
                                               CrashCase{nullptr, nullptr, nullptr, "crash record: 1; ; ; ;"},
                                               CrashCase{"Game.SeatError", "", nullptr, "crash record: 1; Game.SeatError; ; ;"}));

    TEST(CrashHandOverOffTheMainThread, ReturnsAndRecordsNothing)
    {
        // Both strings are created on the main thread, so only the call under test runs on the
        // worker.
        ScriptingStringPtr type = SStr("System.InvalidOperationException");
        ScriptingStringPtr message = SStr("worker failed");
        std::thread worker([&] { UH::NativeUnhandledExceptionHandler(type, message, nullptr); });
        worker.join();
        // Read in this process, where the record must still be untouched. The crash cases above
        // don't disturb it, since they fill the record of their child process.
        const CrashReportRecord& record = GetCrashReportRecord();
        EXPECT_FALSE(record.managedExceptionPending);
        EXPECT_STREQ(record.managedExceptionType, "");
        EXPECT_STREQ(record.managedExceptionMessage, "");
    }

    // [SECTION] Time
    double s_Clock = 0;
    double TestClock() { return s_Clock; }

    class TimeBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The clock is set and installed before the manager resets, so its clocks start from
            // 50.0. Three updates of 0.05 then bring it to about 50.15, which gives the tests a
            // nonzero frame time to work with.
            s_Clock = 50.0;
            TimeManager::SetRealTimeFunction(&TestClock);
            m_Time->Reset();
            m_Time->ResetClocks(true);
            for (int i = 0; i < 3; ++i)
            {
                s_Clock += 0.05;
                m_Time->Update();
            }
        }
        // Gives up the test clock before the member manager is destroyed, so later tests don't
        // read s_Clock.
        void TearDown() override { TimeManager::SetRealTimeFunction(nullptr); }

        ScopedGlobalManager<TimeManager> m_Time{kTimeManagerSlot};
    };

    TEST_F(TimeBindingsTest, TheFixedLoopReadsTheFixedClockAndFramesTheFrameClock)
    {
        // Remembered before any fixed step, because get_time switches to the fixed clock during
        // the loop and must return to exactly this value afterwards.
        const float frameTime = (float)m_Time->GetDynamicState().time;
        EXPECT_EQ(TimeBindings::get_time(), frameTime);
        EXPECT_EQ(TimeBindings::get_deltaTime(), m_Time->GetDynamicState().deltaTime);
        // An assertion and not an expectation: without a successful step the comparison with the
        // fixed clock below would mean nothing.
        ASSERT_TRUE(m_Time->AdvanceFixedClock());
        EXPECT_EQ(TimeBindings::get_time(), (float)m_Time->GetFixedState().time);
        EXPECT_EQ(TimeBindings::get_deltaTime(), m_Time->GetFixedState().deltaTime);
        // Runs the remaining steps until the manager reports none left. Only that final false puts
        // the bindings back on the frame clock.
        while (m_Time->AdvanceFixedClock())
        {
        }
        EXPECT_EQ(TimeBindings::get_time(), frameTime);
        EXPECT_EQ(TimeBindings::get_unscaledTime(), (float)m_Time->GetUnscaledTime());
        EXPECT_EQ(TimeBindings::get_unscaledDeltaTime(), m_Time->GetUnscaledDeltaTime());
    }

    TEST_F(TimeBindingsTest, RealTimeFollowsTheClock)
    {
        // Measured as a difference, so the starting point doesn't matter. No update runs in
        // between, so the binding has to ask the clock itself: moving it by 2.5 must show at once.
        const float before = TimeBindings::get_realtimeSinceStartup();
        s_Clock += 2.5;
        EXPECT_FLOAT_EQ(TimeBindings::get_realtimeSinceStartup() - before, 2.5f);
    }

    TEST_F(TimeBindingsTest, TimeScaleBounds)
    {
        const char* kOutOfRange = "Time.timeScale is out of range. Needs to be between 0 and 100.";
        struct Case
        {
            float value;
            bool accepted;
        };
        // Both limits are accepted and values just past them are refused. NaN is refused too,
        // although it is neither below 0 nor above 100, so a test for those two conditions alone
        // would let it through.
        const Case cases[] = {{100.0f, true}, {0.0f, true}, {100.5f, false}, {-0.1f, false},
                              {std::numeric_limits<float>::quiet_NaN(), false}, {2.0f, true}};
        for (const Case& c : cases)
        {
            // Set again for each case, so a refused value must leave 0.5 in place and an accepted
            // one must replace it. The log capture starts afterwards and counts only what the
            // binding reports.
            m_Time->SetTimeScale(0.5f);
            LogCapture log;
            TimeBindings::set_timeScale(c.value);
            EXPECT_EQ(m_Time->GetTimeScale(), c.accepted ? c.value : 0.5f) << c.value;
            EXPECT_EQ(log.Count(kOutOfRange), c.accepted ? 0 : 1) << c.value;
        }
    }
}

}  // namespace log_and_time_bindings_tests
