// Script logging through the shared logger and the default handler into the engine log (the
// fake engine's Internal_Log writes LogMessage as the engine does).
#include "Managed/Api/Tests/ApiTestSupport.h"

#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Format.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace debug_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::LogSink;

namespace
{
    // The tests change the logger that Debug shares, so the fixture remembers its handler before
    // each test and puts handler, filter and switch back afterwards. Without this, a filter left
    // at Error would silence the logs of later tests.
    class DebugTest : public ApiTest
    {
    protected:
        void TearDown() override
        {
            // The shared logger outlives the test: put it back as it starts.
            Ref<Logger> logger = Cast<Logger>(Debug::get_logger());
            // The switch and the filter go back to fixed values, the handler to the one saved in
            // SetUp. This happens before the base tear-down, while the managed side is still up.
            logger->set_logEnabled(true);
            logger->set_filterLogType(MorvaEngine::LogType::Log);
            logger->set_logHandler(handler);
            ApiTest::TearDown();
        }
        void SetUp() override
        {
            ApiTest::SetUp();
            // Read before the test body runs, since some tests replace the handler with a recorder
            // or with null.
            handler = Cast<Logger>(Debug::get_logger())->get_logHandler();
        }
        // Returns the instance Debug logs through, so settings made on it take effect in the
        // static Debug calls.
        Ref<Logger> SharedLogger() { return Cast<Logger>(Debug::get_logger()); }
        Ref<ILogHandler> handler;
    };

    // A handler that keeps what it is given.
    class RecordingHandler final : public System::Object
    {
        QUORAX_CLASS(RecordingHandler, "", "RecordingHandler", System::Object, ILogHandler)

    public:
        void LogFormat(MorvaEngine::LogType logType, Ref<MorvaEngine::Object> context, Ref<System::String> format, ObjectArrayRef args)
        {
            ++formats;
            lastType = logType;
            lastContext = context;
            lastFormat = format;
            lastArgs = args;
        }
        void LogException(Ref<System::Exception> exception, Ref<MorvaEngine::Object>)
        {
            ++exceptions;
            lastException = exception;
        }
        // Nothing in the class body sets the counters; the expected counts rest on both being zero
        // once New returns.
        int32_t formats, exceptions;
        MorvaEngine::LogType lastType;
        Ref<MorvaEngine::Object> lastContext;
        Ref<System::String> lastFormat;
        ObjectArrayRef lastArgs;
        Ref<System::Exception> lastException;
    };
}

// Each call must reach the engine with the mode of its own severity. The boxed 7 shows that a
// message need not be a string: its text form is logged.
TEST_F(DebugTest, LogWritesTheEngineLogWithItsType)
{
    LogSink sink;
    Debug::Log(QUORAX_STR("dealt"));
    Debug::LogWarning(Box(7));
    Debug::LogError(QUORAX_STR("lost"));
    ASSERT_EQ(3u, sink.entries.size());
    EXPECT_EQ("dealt", sink.entries[0].message);
    EXPECT_EQ(kLogModeScriptingLog, sink.entries[0].mode);
    EXPECT_EQ("7", sink.entries[1].message);
    EXPECT_EQ(kLogModeScriptingWarning, sink.entries[1].mode);
    EXPECT_EQ(kLogModeScriptingError, sink.entries[2].mode);
}

TEST_F(DebugTest, NullMessageLogsTheFixedNullText)
{
    LogSink sink;
    Debug::Log(nullptr);
    ASSERT_EQ(1u, sink.entries.size());
    EXPECT_EQ("Null", sink.entries[0].message);
}

// Steps through the filter and the switch on one sink, so the expected entry counts add up: one
// after the warning, two after the exception, and still two once logging is off.
TEST_F(DebugTest, FilterAndSwitch)
{
    LogSink sink;
    Ref<Logger> logger = SharedLogger();
    logger->set_filterLogType(MorvaEngine::LogType::Warning);
    Debug::Log(QUORAX_STR("dropped"));
    Debug::LogWarning(QUORAX_STR("kept"));
    ASSERT_EQ(1u, sink.entries.size());
    EXPECT_EQ("kept", sink.entries[0].message);

    logger->set_filterLogType(MorvaEngine::LogType::Error);
    Debug::LogException(New<System::InvalidOperationException>(QUORAX_STR("boom")));
    ASSERT_EQ(2u, sink.entries.size()) << "exceptions pass any filter";
    EXPECT_EQ("System.InvalidOperationException: boom", sink.entries[1].message);
    EXPECT_EQ(kLogModeScriptingException, sink.entries[1].mode);

    // The switch is stronger than the filter: with logging off, even exceptions are dropped.
    logger->set_logEnabled(false);
    Debug::LogException(New<System::InvalidOperationException>(QUORAX_STR("silent")));
    Debug::LogError(QUORAX_STR("silent"));
    EXPECT_EQ(2u, sink.entries.size());
}

// Uses a logger of its own, so nothing here touches the shared one. Apart from exceptions, a type
// passes when its number is not above the filter's, which is why 7 is refused from the start.
TEST_F(DebugTest, IsLogTypeAllowed)
{
    Ref<Logger> logger = New<Logger>(Ref<ILogHandler>(New<DebugLogHandler>()));
    for (int32_t type = 0; type <= 4; ++type)
        EXPECT_TRUE(logger->IsLogTypeAllowed((MorvaEngine::LogType)type)) << type;
    EXPECT_FALSE(logger->IsLogTypeAllowed((MorvaEngine::LogType)7));
    logger->set_filterLogType(MorvaEngine::LogType::Error);
    EXPECT_FALSE(logger->IsLogTypeAllowed(MorvaEngine::LogType::Assert));
    EXPECT_TRUE(logger->IsLogTypeAllowed(MorvaEngine::LogType::Exception));
    // Compared as signed numbers, every type from 0 up is above -1 and is refused. As an unsigned
    // number, -1 would be 4294967295 and would let Error through.
    logger->set_filterLogType((MorvaEngine::LogType)-1);
    EXPECT_FALSE(logger->IsLogTypeAllowed(MorvaEngine::LogType::Error)) << "a signed comparison";
    logger->set_logEnabled(false);
    EXPECT_FALSE(logger->IsLogTypeAllowed(MorvaEngine::LogType::Exception));
}

// Calls the handler directly because a logger with the default filter refuses type 7. The handler
// has no such check and still writes the entry.
TEST_F(DebugTest, TypeSevenIsWrittenAsAnAssert)
{
    LogSink sink;
    Ref<ILogHandler> direct = New<DebugLogHandler>();
    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(1);
    args->at(0) = QUORAX_STR("odd");
    direct->LogFormat((MorvaEngine::LogType)7, nullptr, QUORAX_STR("{0}!"), args);
    ASSERT_EQ(1u, sink.entries.size());
    EXPECT_EQ("odd!", sink.entries[0].message);
    EXPECT_EQ(kLogModeScriptingAssertion, sink.entries[0].mode);
}

// The logger turns the message into text before its handler sees it: the float arrives as the
// string "2.5" under the format "{0}". The format calls hand over the caller's format and array
// instead.
TEST_F(DebugTest, TheLoggerHandsOneFormattedArgumentToItsHandler)
{
    Ref<RecordingHandler> recorder = New<RecordingHandler>();
    SharedLogger()->set_logHandler(recorder);
    Ref<GameObject> context = Engine().CreateGameObject("Table");
    Debug::LogWarning(Box(2.5f), context);
    ASSERT_EQ(1, recorder->formats);
    EXPECT_EQ(MorvaEngine::LogType::Warning, recorder->lastType);
    EXPECT_TRUE(ReferenceEquals(context, recorder->lastContext));
    EXPECT_EQ("{0}", Utf8(recorder->lastFormat));
    ASSERT_EQ(1, recorder->lastArgs->get_Length());
    EXPECT_EQ("2.5", Utf8(Cast<System::String>(recorder->lastArgs->at(0))));

    // Both elements stay null, which does no harm here, as the recorder keeps the array and never
    // formats it.
    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
    Debug::LogErrorFormat(context, QUORAX_STR("{0} of {1}"), args);
    EXPECT_EQ(2, recorder->formats);
    EXPECT_EQ(MorvaEngine::LogType::Error, recorder->lastType);
    EXPECT_TRUE(ReferenceEquals(args, recorder->lastArgs)) << "the format call passes its array on";
    Ref<System::Exception> e = New<System::Exception>(QUORAX_STR("e"));
    Debug::LogException(e, context);
    EXPECT_EQ(1, recorder->exceptions);
    EXPECT_TRUE(ReferenceEquals(e, recorder->lastException));
}

// A null handler may be set and causes no error by itself. The filtered Log returns before the
// handler is needed; LogError passes the filter and raises.
TEST_F(DebugTest, ANullHandlerRaisesAfterTheFilter)
{
    SharedLogger()->set_logHandler(nullptr);
    SharedLogger()->set_filterLogType(MorvaEngine::LogType::Error);
    Debug::Log(QUORAX_STR("filtered first"));
    Raised<System::NullReferenceException>([] { Debug::LogError(QUORAX_STR("reaches the handler")); });
}

TEST_F(DebugTest, FormatErrorsReachTheCaller)
{
    // "{1}" asks for a second argument, but the array has length 1, so index 1 does not exist. The
    // exception must come out of the Debug call and not be swallowed by the logger.
    Raised<System::FormatException>([] { Debug::LogWarningFormat(nullptr, QUORAX_STR("{1}"), Array<Ref<System::Object>>::New(1)); });
}

TEST_F(DebugTest, TheContextIsAttachedOnTheMainThreadOnly)
{
    LogSink sink;
    Ref<GameObject> context = Engine().CreateGameObject("Table");
    const int32_t id = context->GetInstanceID();
    Debug::Log(QUORAX_STR("here"), context);
    // The handle keeps the object reachable and gives the other thread a way to fetch its own
    // reference. It may be freed only after RunAttached has returned.
    QuoraxGCHandle handle = QuoraxGCHandleNew(context.GetObject(), false);
    RunAttached([&] {
        Debug::Log(QUORAX_STR("there"), Ref<MorvaEngine::Object>::FromObject(QuoraxGCHandleGetTarget(handle)));
    });
    QuoraxGCHandleFree(handle);
    ASSERT_EQ(2u, sink.entries.size());
    EXPECT_EQ(id, sink.entries[0].instanceID);
    // The entry from the other thread has no instance id although the context was passed, so it is
    // the engine side that leaves it out.
    EXPECT_EQ(0, sink.entries[1].instanceID);
    ASSERT_EQ(2u, Engine().logCalls.size());
    EXPECT_TRUE(Engine().logCalls[1].hadContext) << "the managed side passes the context from any thread";
    // The id is also 0 for a destroyed context on the main thread, and logging with such a context
    // must not raise.
    Engine().Destroy(context);
    Debug::Log(QUORAX_STR("gone"), context);
    EXPECT_EQ(0, sink.entries[2].instanceID);
}

TEST_F(DebugTest, AFilteredLogAllocatesNothing)
{
    SharedLogger()->set_filterLogType(MorvaEngine::LogType::Error);
    Ref<System::String> message = QUORAX_STR("filtered");
    // One call before measuring, so that allocations made only once do not fall into the counted
    // range.
    Debug::Log(message);  // the class set up, the literal made
    // Many calls make even a small allocation per call plain: 16 bytes each would add 320000.
    constexpr int kCalls = 20000;
    const uint64_t before = QuoraxGCGetAllocatedBytes();
    for (int i = 0; i < kCalls; ++i)
        Debug::Log(message);
    EXPECT_EQ(before, QuoraxGCGetAllocatedBytes());
    // The measure can see the work of a call that is not filtered (its argument array).
    Ref<RecordingHandler> recorder = New<RecordingHandler>();
    // The recorder is made before the next reading, so its own allocation is not counted, and it
    // keeps the 20000 errors out of the engine log.
    SharedLogger()->set_logHandler(recorder);
    const uint64_t unfiltered = QuoraxGCGetAllocatedBytes();
    for (int i = 0; i < kCalls; ++i)
        Debug::LogError(message);
    EXPECT_GT(QuoraxGCGetAllocatedBytes(), unfiltered);
}

TEST_F(DebugTest, ClearDeveloperConsoleReachesTheEngine)
{
    Debug::ClearDeveloperConsole();
    EXPECT_EQ(1, Engine().clearDeveloperConsoleCalls);
}

}  // namespace debug_tests
