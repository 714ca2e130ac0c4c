/*
 * Turns managed exceptions into log entries and adds managed stack traces to other log entries.
 * LogManagedException extracts the texts, puts the prefix in front and posts an entry that borrows
 * them. LogStackTraceProvider fetches the logging thread's trace; both routes send their raw trace
 * through PostprocessStackTrace. The managed helpers come from the core class lookup, and every
 * step has a fallback or an early return when they are absent. Each invocation here has its own
 * exception logging turned off, so a failure while logging does not start another exception log.
 */
#include "Runtime/Scripting/ManagedExceptions.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    // Set by the first post-processing of the process.
    constinit bool s_ProjectFolderSet = false;
    // Set while this thread's provider runs managed code: a log made from there gets no
    // second managed stack.
    constinit thread_local bool t_InsideProvider = false;

    // The core table of a thread other than the main thread: only one that exists.
    const CoreManagedClassLookup* CoreLookupForThisThread()
    {
        if (Thread::CurrentThreadIsMainThread())
            return GetCoreManagedClassLookup();
        return GetCoreManagedClassLookupIfBuilt();
    }

    core::string ClassFullName(ScriptingClassPtr klass)
    {
        const char* nameSpace = ScriptingClassGetNamespace(klass);
        // A class in the global namespace gets no leading dot: Exception in System gives
        // "System.Exception", a class Foo without a namespace gives "Foo".
        if (nameSpace[0] == '\0')
            return core::string(ScriptingClassGetName(klass));
        return Format("%s.%s", nameSpace, ScriptingClassGetName(klass));
    }

    // Without the engine's helper: "Namespace.Class: message", read through the exception's
    // own get_Message.
    void DescribeWithoutHelper(ScriptingExceptionPtr exception, ManagedExceptionText& out)
    {
        ScriptingClassPtr klass = ScriptingObjectGetClass(exception);
        out.message = ClassFullName(klass);
        ScriptingInvocation getMessage(exception, FindMethodByName(klass, "get_Message", 0, kSearchInstanceOnly));
        getMessage.logExceptions = false;
        ScriptingExceptionPtr thrown = nullptr;
        const core::string text = ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(getMessage.Invoke(thrown)));
        // An empty message leaves the class name alone, without a trailing colon.
        if (!text.empty())
        {
            out.message += ": ";
            out.message += text;
        }
    }
}

bool ExtractManagedExceptionText(ScriptingExceptionPtr exception, ManagedExceptionText& out)
{
    // Reset before any return, so a caller that reuses the struct never sees texts of an earlier
    // exception; on false it holds empty texts and the default error number, file and line.
    out = ManagedExceptionText();
    if (exception == nullptr)
        return false;
    const CoreManagedClassLookup* core = CoreLookupForThisThread();
    if (core == nullptr || !core->stackTraceUtility_ExtractStringFromExceptionInternal)
    {
        DescribeWithoutHelper(exception, out);
        return true;
    }

    ScriptingStringPtr message = nullptr;
    ScriptingStringPtr stackTrace = nullptr;
    ScriptingInvocation extract(core->stackTraceUtility_ExtractStringFromExceptionInternal);
    extract.AddObject(exception);
    // The helper writes its two results straight into these locals, so they have to stay in scope
    // until Invoke has returned.
    extract.AddOutReference(&message);
    extract.AddOutReference(&stackTrace);
    extract.logExceptions = false;
    ScriptingExceptionPtr thrown = nullptr;
    extract.Invoke(thrown);
    if (thrown != nullptr)
    {
        ErrorString(Format("Couldn't extract exception string from exception (another exception of class '%s' was thrown "
                           "while processing the stack trace)",
                           ScriptingClassGetName(ScriptingObjectGetClass(thrown)))
                        .c_str());
        return false;
    }
    ScriptingStringToCoreString(message, out.message);
    ScriptingStringToCoreString(stackTrace, out.rawStackTrace);
    // The raw trace is kept beside the processed one because the log entry carries both.
    out.stackTrace = PostprocessStackTrace(out.rawStackTrace);
    return true;
}

LogEntry MakeManagedExceptionLogEntry(const ManagedExceptionText& text, int32_t instanceID)
{
    LogEntry entry = {};
    entry.message = text.message.c_str();
    entry.postprocessedStackTrace = text.stackTrace.c_str();
    entry.stackTrace = text.rawStackTrace.c_str();
    entry.errorNumber = text.errorNumber;
    entry.file = text.file;
    entry.line = text.line;
    entry.mode = kManagedExceptionLogMode;
    entry.instanceID = instanceID;
    return entry;
}

void LogManagedException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix)
{
    ManagedExceptionText text;
    if (!ExtractManagedExceptionText(exception, text))
        return;
    if (prefix != nullptr)
    {
        // The prefix has to be in text before the entry is made: the entry holds a pointer to the
        // message's characters, and replacing the string afterwards would leave that pointer
        // behind.
        core::string prefixed(prefix);
        prefixed += text.message;
        text.message = prefixed;
    }
    PostLogEntry(MakeManagedExceptionLogEntry(text, instanceID));
}

core::string PostprocessStackTrace(const core::string& text)
{
    const CoreManagedClassLookup* core = CoreLookupForThisThread();
    if (core == nullptr)
        return text;
    // The atomic exchange lets exactly one caller in, even when several threads log their first
    // trace at the same moment. It is evaluated before the row is tested, so the flag is set
    // whether or not the row exists.
    if (!__atomic_exchange_n(&s_ProjectFolderSet, true, __ATOMIC_ACQ_REL) && core->stackTraceUtility_SetProjectFolder)
    {
        ScriptingInvocation setFolder(core->stackTraceUtility_SetProjectFolder);
        setFolder.AddString("QUORAXTOBEIMPLEMENTED");
        setFolder.logExceptions = false;
        setFolder.Invoke();
    }
    if (!core->stackTraceUtility_PostprocessStacktrace)
        return text;

    ScriptingInvocation postprocess(core->stackTraceUtility_PostprocessStacktrace);
    postprocess.AddString(text.c_str());
    postprocess.AddBoolean(true);
    postprocess.logExceptions = false;
    ScriptingExceptionPtr thrown = nullptr;
    ScriptingObjectPtr result = postprocess.Invoke(thrown);
    if (thrown != nullptr)
    {
        PrintfConsole("Failed to postprocess stacktrace\n");
        return text;
    }
    return ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(result));
}

void LogStackTraceProvider(const core::string&, core::string& postprocessedStackTrace, core::string& stackTrace, int,
                           core::string& file, int* line, int mode, int)
{
    // The helpers called below run managed code, which may log and so enter this provider again on
    // the same thread. The thread-local flag ends that recursion at the first nested entry, while
    // other threads still get their traces.
    if ((mode & kLogModeDontExtractStacktrace) != 0 || t_InsideProvider || !ScriptingThreadIsAttached())
        return;
    const ManagedManager* manager = GetManagedManagerIfExists();
    if (manager == nullptr)
        return;
    // The helper the other stack-trace texts use too, from the engine's lookup of it.
    const CoreManagedClassLookup* core = CoreLookupForThisThread();
    if (core == nullptr || !core->stackTraceUtility_ExtractStackTrace)
        return;
    const ScriptingMethod extract = core->stackTraceUtility_ExtractStackTrace;

    // Set only after the early returns above; from here on every way out has to clear it, or this
    // thread's later entries would carry no managed stack.
    t_InsideProvider = true;
    ScriptingInvocation invocation(extract);
    invocation.logExceptions = false;
    ScriptingExceptionPtr thrown = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(thrown);
    if (thrown != nullptr)
    {
        PrintfConsole("Failed to extract quorax stacktrace from Log message\n");
        t_InsideProvider = false;
        return;
    }
    core::string trace = ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(result));
    if (!trace.empty())
    {
        if ((mode & kLogModeMayIgnoreLineNumber) == 0)
        {
            // "%s\n[%s line %d]", without the formatter's length limit.
            trace += "\n[";
            trace += file;
            trace += Format(" line %d]", line != nullptr ? *line : 0);
        }
        // Both outputs include the location suffix, since it is appended before the
        // post-processing. With an empty trace neither output is touched.
        stackTrace = trace;
        postprocessedStackTrace = PostprocessStackTrace(trace);
    }
    t_InsideProvider = false;
}
