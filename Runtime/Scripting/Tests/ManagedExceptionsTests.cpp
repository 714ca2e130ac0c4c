// Managed exceptions in the log: the entry's fields, the texts from the engine's helper and
// what happens when the helper itself fails; the log's stack-trace provider.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace managed_exceptions_tests
{

using namespace scripting_test;
using namespace quorax;

namespace
{
    // Wraps the message in a managed InvalidOperationException, so the log texts below start with
    // that class's full name, a colon and the message.
    ScriptingExceptionPtr NewException(const char* message)
    {
        return Obj(New<System::InvalidOperationException>(Str(message)));
    }

    // Stand-ins for two of the engine's helpers, installed in the core lookup by the fixture:
    // the managed runtime records no frames, so the real ExtractStackTrace answers "" and the
    // real helpers never throw on text.
    class ScriptedTraces final : public System::Object
    {
        QUORAX_CLASS(ScriptedTraces, "Game", "ScriptedTraces", System::Object)

    public:
        // Abstract and sealed together are how the runtime marks a static class: no instance can
        // be made, and the two methods are reached through the class alone.
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract | kQuoraxClassSealed)
        static Ref<System::String> ExtractStackTrace()
        {
            // Counted before the failure branch, so a call that throws counts too. Tests compare
            // this number before and after a step to show that the helper was not reached at all.
            ++s_Calls;
            // s_FailNext is a countdown: with 1 the next call throws and the one after it answers
            // s_Trace again.
            if (s_FailNext > 0)
            {
                --s_FailNext;
                Throw(New<System::InvalidOperationException>(Str("ExtractStackTrace failed")));
            }
            return s_Trace != nullptr ? Str(s_Trace) : Str("");
        }
        // Throws whatever it is given. Unlike ExtractStackTrace it has no countdown, so once
        // installed it fails until TearDown puts the real helper back.
        static Ref<System::String> PostprocessStacktrace(Ref<System::String>, bool)
        {
            Throw(New<System::InvalidOperationException>(Str("PostprocessStacktrace failed")));
        }
        // Holds the caller's pointer without copying the text, so the text must outlive the calls;
        // the tests pass string literals. Null makes the helper answer an empty string.
        static inline const char* s_Trace = nullptr;
        static inline int s_FailNext = 0;
        static inline int s_Calls = 0;
    };

    std::string ProjectFolder()
    {
        // Reads the managed helper's private static field by reflection: NonPublic and Static are
        // both needed to find it, and GetValue takes null because a static field has no instance.
        Ref<System::Type> type = System::Type::GetType(Str("MorvaEngine.StackTraceUtility, MorvaEngine.dll"));
        using System::Reflection::BindingFlags;
        return Utf8(Cast<System::String>(type->GetField(Str("s_ProjectRoot"), BindingFlags::Static | BindingFlags::NonPublic)->GetValue(nullptr)));
    }

    // The engine's helpers found through a started scripting manager.
    class ManagedExceptions : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The manager starts first because the lookup's real helpers, saved below, are found
            // through it.
            m_Manager.Start();
            // These are statics and would carry over from the test before.
            ScriptedTraces::s_Trace = nullptr;
            ScriptedTraces::s_FailNext = 0;
            ScriptedTraces::s_Calls = 0;
            CoreManagedClassLookup* core = GetCoreManagedClassLookup();
            m_RealExtract = core->stackTraceUtility_ExtractStackTrace;
            m_RealPostprocess = core->stackTraceUtility_PostprocessStacktrace;
        }
        // GoogleTest runs this even after a failed ASSERT has left the test early, so the replaced
        // helpers don't stay in the lookup.
        void TearDown() override
        {
            CoreManagedClassLookup* core = GetCoreManagedClassLookup();
            core->stackTraceUtility_ExtractStackTrace = m_RealExtract;
            core->stackTraceUtility_PostprocessStacktrace = m_RealPostprocess;
        }
        // ExtractStackTrace answers trace (null: "") from now on.
        void ScriptExtractedStackTrace(const char* trace)
        {
            ScriptedTraces::s_Trace = trace;
            GetCoreManagedClassLookup()->stackTraceUtility_ExtractStackTrace =
                FindManagedMethod("Game.dll", "Game", "ScriptedTraces", "ExtractStackTrace");
        }
        void FailPostprocessing()
        {
            GetCoreManagedClassLookup()->stackTraceUtility_PostprocessStacktrace =
                FindManagedMethod("Game.dll", "Game", "ScriptedTraces", "PostprocessStacktrace");
        }

        // A member of the fixture, so it is destroyed after TearDown has run, and the lookup is
        // restored while the manager still exists.
        ManagedManagerScope m_Manager;
        ScriptingMethod m_RealExtract;
        ScriptingMethod m_RealPostprocess;
    };
}

QUORAX_REGISTER(ScriptedTraces, "Game.dll")
{
    QUORAX_METHOD(ExtractStackTrace);
    QUORAX_METHOD(PostprocessStacktrace);
}

TEST_F(ManagedExceptions, TheEntryIsOfTheExceptionKindWithTheFixedFileAndLine)
{
    ManagedExceptionText text;
    ASSERT_TRUE(ExtractManagedExceptionText(NewException("gone wrong"), text));
    EXPECT_EQ(text.message, core::string("System.InvalidOperationException: gone wrong"));
    EXPECT_STREQ(text.file, "currently not available on quorax");
    EXPECT_EQ(text.line, -1);
    EXPECT_EQ(text.errorNumber, 0);

    const LogEntry entry = MakeManagedExceptionLogEntry(text, 4242);
    // The mode is compared with the number itself, so a changed value of a flag constant fails
    // here as well.
    EXPECT_EQ(entry.mode, 0x20100);
    EXPECT_STREQ(entry.message, "System.InvalidOperationException: gone wrong");
    EXPECT_STREQ(entry.file, "currently not available on quorax");
    EXPECT_EQ(entry.line, -1);
    EXPECT_EQ(entry.errorNumber, 0);
    EXPECT_EQ(entry.instanceID, 4242);
    // The names cross over: the entry's stackTrace is the text's raw trace, and the text's
    // stackTrace becomes the entry's postprocessed one.
    EXPECT_EQ(entry.stackTrace, text.rawStackTrace.c_str());
    EXPECT_EQ(entry.postprocessedStackTrace, text.stackTrace.c_str());

    LogCapture log;
    LogManagedException(NewException("gone wrong"), 4242, "Prefix: ");
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "Prefix: System.InvalidOperationException: gone wrong");
    EXPECT_EQ(log.entries[0].logType, kLogTypeException);
    ASSERT_FALSE(log.console.empty());
    EXPECT_NE(log.console.back().find("(Filename: currently not available on quorax Line: -1)"), std::string::npos)
        << "always the form with file and line";

    LogCapture none;
    // A null exception is accepted and logs nothing, not even an error.
    LogManagedException(nullptr, 1);
    EXPECT_TRUE(none.entries.empty());
}

TEST_F(ManagedExceptions, AThrowingHelperIsReportedAndTheExceptionIsNotLogged)
{
    LogCapture log;
    // The helper refuses an object that is no exception: ArgumentException.
    LogManagedException(ScriptingObjectNew(ManagedClassOf<Game::Echo>()), 7);
    ASSERT_EQ(log.entries.size(), 1u);
    // Here the class is named without its namespace, unlike the exception texts above. The single
    // entry is an error about the helper, not an entry of the exception kind.
    EXPECT_EQ(log.entries[0].message,
              "Couldn't extract exception string from exception (another exception of class 'ArgumentException' was thrown "
              "while processing the stack trace)");
    EXPECT_EQ(log.entries[0].logType, kLogTypeError);
}

TEST_F(ManagedExceptions, TheProjectFolderIsSetOnceByTheFirstPostprocessing)
{
    PostprocessStackTrace(core::string("at A\n"));
    EXPECT_EQ(ProjectFolder(), "QUORAXTOBEIMPLEMENTED");
    // Calls the managed setter directly to put a recognisable value over the fixed one. If the
    // next postprocessing set the folder again, "elsewhere" would be gone.
    ScriptingInvocation setFolder(GetCoreManagedClassLookup()->stackTraceUtility_SetProjectFolder);
    setFolder.AddString("elsewhere");
    setFolder.Invoke();
    PostprocessStackTrace(core::string("at B\n"));
    EXPECT_EQ(ProjectFolder(), "elsewhere") << "not set a second time";
}

TEST_F(ManagedExceptions, PostprocessingUsesTheHelperAndKeepsTheTextWhenItThrows)
{
    // One call shows all the clean-up: indentation and "at " are cut, the backslash becomes a
    // slash and the blank line is dropped, giving "A.B () /x.cs" and "C".
    EXPECT_EQ(PostprocessStackTrace(core::string("  at A.B () \\x.cs\n\n at C\n")), core::string("A.B () /x.cs\nC\n"));

    FailPostprocessing();
    LogCapture log;
    EXPECT_EQ(PostprocessStackTrace(core::string("  raw\n")), core::string("  raw\n"));
    // The failure is printed to the console and makes no log entry.
    EXPECT_EQ(log.ConsoleCount("Failed to postprocess stacktrace\n"), 1);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(ManagedExceptions, WithoutTheHelperTheClassAndMessageStandIn)
{
    CoreManagedClassLookup* core = GetCoreManagedClassLookup();
    const ScriptingMethod helper = core->stackTraceUtility_ExtractStringFromExceptionInternal;
    // An empty method stands for a helper that was not found. The class name and message are then
    // put together without it, and there is no trace.
    core->stackTraceUtility_ExtractStringFromExceptionInternal = ScriptingMethod();
    ManagedExceptionText text;
    EXPECT_TRUE(ExtractManagedExceptionText(NewException("boom"), text));
    // Restored here because TearDown puts back just the other two helpers. The check before it is
    // an EXPECT, which lets the test go on to this line.
    core->stackTraceUtility_ExtractStringFromExceptionInternal = helper;
    EXPECT_EQ(text.message, core::string("System.InvalidOperationException: boom"));
    EXPECT_TRUE(text.rawStackTrace.empty());
}

// [SECTION] The stack-trace provider
namespace
{
    struct ProviderResult
    {
        core::string postprocessed;
        core::string raw;
    };

    ProviderResult Provide(int mode)
    {
        ProviderResult result;
        core::string file("Engine.cpp");
        int line = 17;
        LogStackTraceProvider(core::string("message"), result.postprocessed, result.raw, 0, file, &line, mode, 0);
        return result;
    }
}

TEST_F(ManagedExceptions, TheProviderAddsTheManagedStackWithFileAndLine)
{
    ScriptExtractedStackTrace("Game.Player:Update ()");
    const ProviderResult plain = Provide(kLogModeError);
    EXPECT_EQ(plain.raw, core::string("Game.Player:Update ()\n[Engine.cpp line 17]"));
    // The postprocessed form ends its last line with a newline; the raw form doesn't.
    EXPECT_EQ(plain.postprocessed, core::string("Game.Player:Update ()\n[Engine.cpp line 17]\n"));

    const ProviderResult noLocation = Provide(kLogModeError | kLogModeMayIgnoreLineNumber);
    EXPECT_EQ(noLocation.raw, core::string("Game.Player:Update ()"));

    // An empty result alone could mean a trace fetched and thrown away; the unchanged count shows
    // that the flag stops the provider before the helper is called.
    const int before = ScriptedTraces::s_Calls;
    const ProviderResult none = Provide(kLogModeError | kLogModeDontExtractStacktrace);
    EXPECT_TRUE(none.raw.empty());
    EXPECT_TRUE(none.postprocessed.empty());
    EXPECT_EQ(ScriptedTraces::s_Calls, before);

    ScriptExtractedStackTrace(nullptr);
    EXPECT_TRUE(Provide(kLogModeError).raw.empty()) << "an empty managed stack adds nothing";
}

TEST_F(ManagedExceptions, TheProviderDoesNothingOnAThreadNotAttached)
{
    ScriptExtractedStackTrace("Game.Player:Update ()");
    const int before = ScriptedTraces::s_Calls;
    ProviderResult result;
    // A new std::thread is not attached to the scripting runtime. The join comes before the
    // checks, so reading the result and the counter here cannot race with the worker.
    std::thread worker([&] { result = Provide(kLogModeError); });
    worker.join();
    EXPECT_TRUE(result.raw.empty());
    EXPECT_EQ(ScriptedTraces::s_Calls, before);
}

TEST_F(ManagedExceptions, AThrowingExtractionPrintsItsLineAndAddsNothing)
{
    ScriptExtractedStackTrace("Game.Player:Update ()");
    // A trace is scripted as well, so an empty result can come from the throw alone.
    ScriptedTraces::s_FailNext = 1;
    LogCapture log;
    const ProviderResult result = Provide(kLogModeError);
    EXPECT_TRUE(result.raw.empty());
    EXPECT_EQ(log.ConsoleCount("Failed to extract quorax stacktrace from Log message\n"), 1);
}

TEST_F(ManagedExceptions, LogEntriesCarryTheManagedStackOnceTheProviderIsInstalled)
{
    ScriptExtractedStackTrace("Game.Player:Update ()");
    LogCapture log;
    // Goes through the log itself and not through Provide; the captured entry holds the
    // postprocessed form with its closing newline.
    LogMessage("with a managed stack", 0, "Player.cpp", 3, kLogModeScriptingError);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].stackTrace, "Game.Player:Update ()\n[Player.cpp line 3]\n");
}

}  // namespace managed_exceptions_tests
