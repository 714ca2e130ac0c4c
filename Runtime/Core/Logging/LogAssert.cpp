#include "Runtime/Core/Logging/LogAssert.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
    // Plain values, written at start-up, shut-down and settings loads.
    // Set from the main thread while any thread may log: relaxed atomics, each setting on its own.
    constinit std::atomic<int> s_StackTraceLogTypes[kLogTypeCount] = { 1, 1, 1, 0, 1, 1 };
    // Hooks may be swapped while other threads log.
    constinit std::atomic<ScriptStackTraceProvider> s_ScriptStackTraceProvider = nullptr;
    constinit std::atomic<PrintfConsoleHook> s_PrintfConsoleHook = nullptr;
    constinit FILE* s_ConsoleStream = nullptr;

    // Set while this thread posts an entry: a log from a callback or the console hook is dropped.
    constinit thread_local bool t_InsideLog = false;

    const char kNoStackTraceSupport[] = "Stacktrace is not supported on this platform.";
    const int kConsoleKindPrintf = 5;

    void ConsoleWriteV(int kind, const char* format, va_list args)
    {
        if (const PrintfConsoleHook hook = s_PrintfConsoleHook.load(std::memory_order_acquire))
        {
            va_list hookArgs;
            va_copy(hookArgs, args);
            bool proceed = hook(kind, format, hookArgs);
            va_end(hookArgs);
            if (!proceed)
                return;
        }
        if (s_ConsoleStream == nullptr)
            s_ConsoleStream = stdout;
        vfprintf(s_ConsoleStream, format, args);
        fflush(s_ConsoleStream);
    }

    void ConsoleWrite(int kind, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        ConsoleWriteV(kind, format, args);
        va_end(args);
    }

    // Borrowed: no allocation, so the out-of-memory report can still be logged.
    core::string BorrowedString(const char* text)
    {
        core::string s;
        s.borrow(text, strlen(text));
        return s;
    }
}

int LogTypeForMode(int mode)
{
    if (mode & kLogModeScriptingException)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x200002)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

int ConsoleKindForMode(int mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x200002)
        return 1;
    return 0;
}

void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode,
                int instanceID, int identifier, void* userPointer)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    LogEntry entry = { message, "", "", errorNumber, file, line, mode, instanceID, identifier, userPointer };

    // The provider fills these; they must outlive PostLogEntry.
    core::string postprocessed, stackTrace, providerFile;
    if ((mode & kLogModeDontExtractStacktrace) == 0)
    {
        switch (s_StackTraceLogTypes[LogTypeForMode(mode)].load(std::memory_order_relaxed))
        {
            case kStackTraceFull:
                entry.postprocessedStackTrace = kNoStackTraceSupport;
                entry.stackTrace = kNoStackTraceSupport;
                break;
            case kStackTraceScriptOnly:
            {
                const ScriptStackTraceProvider provider = s_ScriptStackTraceProvider.load(std::memory_order_acquire);
                if (provider != nullptr && !t_InsideLog)
                {
                    core::string messageCopy(message);
                    providerFile = file;
                    provider(messageCopy, postprocessed, stackTrace, errorNumber, providerFile, &entry.line, mode,
                             instanceID);
                    entry.file = providerFile.c_str();
                    entry.postprocessedStackTrace = postprocessed.c_str();
                    entry.stackTrace = stackTrace.c_str();
                }
                break;
            }
            default:
                break;
        }
    }
    PostLogEntry(entry);
}

void PostLogEntry(const LogEntry& entry)
{
    if (t_InsideLog)
        return;
    t_InsideLog = true;

    const int logType = LogTypeForMode(entry.mode);
    const bool isMainThread = Thread::CurrentThreadIsMainThread();
    const core::string message = BorrowedString(entry.message);
    const core::string postprocessed = BorrowedString(entry.postprocessedStackTrace);
    GetEngineCallbacks().logCallbacks.Invoke(message, postprocessed, logType, isMainThread);

    const int kind = ConsoleKindForMode(entry.mode);
    const bool fileKnown = entry.file != nullptr && entry.file[0] != 0;
    const bool detailed = s_StackTraceLogTypes[logType].load(std::memory_order_relaxed) != kStackTraceNone ||
                          (entry.mode & (kLogModeScriptingError | kLogModeScriptingWarning));
    if (detailed && !fileKnown)
    {
        // No place to name: the message, and the stack trace when there is one.
        const char* trace = entry.stackTrace != nullptr ? entry.stackTrace : "";
        if (trace[strspn(trace, " \n")] != 0)
            ConsoleWrite(kind, "%s\n%s\n", entry.message, trace);
        else
            ConsoleWrite(kind, "%s\n", entry.message);
    }
    else if (detailed)
    {
        char errorText[32] = "";
        if (entry.errorNumber != 0)
            snprintf(errorText, sizeof(errorText), "Error: %i ", entry.errorNumber);
        // Reads: message, LF, stack trace, " \n(", error text, "Filename: file Line: n)", blank line.
        ConsoleWrite(kind, "%s\n%s %s(%sFilename: %s Line: %i)%s", entry.message, entry.stackTrace, "\n",
                     errorText, entry.file, entry.line, "\n\n");
    }
    else
    {
        ConsoleWrite(kind, "%s\n", entry.message);
    }

    t_InsideLog = false;
}

void PrintfConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleWriteV(kConsoleKindPrintf, format, args);
    va_end(args);
}

void PrintfConsoleLines(const char* text, int maxLineLength)
{
    if (text == nullptr)
        return;
    if (maxLineLength < 0)
        maxLineLength = 1023;
    if (maxLineLength == 0)
        maxLineLength = 1;

    const char* p = text;
    while (*p == '\r' || *p == '\n')
        ++p;
    while (*p != '\0')
    {
        const char* end = p;
        while (*end != '\0' && *end != '\n' && *end != '\r' && end - p < maxLineLength)
            ++end;
        PrintfConsole("%.*s\n", (int)(end - p), p);
        p = end;
        while (*p == '\r' || *p == '\n')
            ++p;
    }
}

void SetStackTraceLogType(int logType, int setting)
{
    if (logType >= 0 && logType < kLogTypeCount)
        s_StackTraceLogTypes[logType].store(setting, std::memory_order_relaxed);
}

void SetAllStackTraceLogTypes(int setting)
{
    for (int i = 0; i < kLogTypeCount; ++i)
        s_StackTraceLogTypes[i].store(setting, std::memory_order_relaxed);
}

int GetStackTraceLogType(int logType)
{
    return (logType >= 0 && logType < kLogTypeCount) ? s_StackTraceLogTypes[logType].load(std::memory_order_relaxed) : kStackTraceNone;
}

void SetScriptStackTraceProvider(ScriptStackTraceProvider provider) { s_ScriptStackTraceProvider.store(provider, std::memory_order_release); }
ScriptStackTraceProvider GetScriptStackTraceProvider() { return s_ScriptStackTraceProvider.load(std::memory_order_acquire); }
void SetPrintfConsoleHook(PrintfConsoleHook hook) { s_PrintfConsoleHook.store(hook, std::memory_order_release); }
