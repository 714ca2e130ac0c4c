#pragma once
// [SECTION] The engine's one log call.
// Every engine message (errors, asserts, warnings, logs, managed exceptions) goes through
// LogMessage. The mode bits choose the log type, the stack-trace setting and the console
// form. Engine code never throws for a reported problem: it logs, then skips the
// operation, returns false or clamps.

#include <stdarg.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreStringFwd.h"

// Mode bits that callers use.
enum LogMessageMode : int
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,              // with 0x1: allocation and registration failures
    kLogModeAssetImportError = 0x40,
    kLogModeAssetImportWarning = 0x80,
    kLogModeScriptingError = 0x100,    // printed with file and line
    kLogModeScriptingWarning = 0x200,  // warning printed with file and line
    kLogModeScriptingLog = 0x400,
    kLogModeScriptCompileError = 0x800,
    kLogModeScriptCompileWarning = 0x1000,
    kLogModeStickyError = 0x2000,
    kLogModeMayIgnoreLineNumber = 0x4000,
    kLogModeOutOfMemory = 0x8000,
    kLogModeScriptingException = 0x20000,
    kLogModeDontExtractStacktrace = 0x40000,
    kLogModeGraphicsCompileError = 0x100000,
    kLogModeScriptingAssertion = 0x200000,
};

// The managed API's LogType values.
enum LogType : int
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypeCount = 6,  // the stack-trace table has one spare entry
};

enum StackTraceLogType : int
{
    kStackTraceNone = 0,
    kStackTraceScriptOnly = 1,
    kStackTraceFull = 2,
};

struct LogEntry
{
    const char* message;
    const char* postprocessedStackTrace;
    const char* stackTrace;
    int32_t errorNumber;
    const char* file;
    int32_t line;
    int32_t mode;
    int32_t instanceID;
    int32_t identifier;
    void* userPointer;
};

// provider(message, postprocessedStackTrace, stackTrace, errorNumber, file, line, mode, instanceID)
using ScriptStackTraceProvider = void (*)(const core::string& message, core::string& postprocessedStackTrace,
                                          core::string& stackTrace, int errorNumber, core::string& file,
                                          int* line, int mode, int instanceID);
// hook(console kind, format, arguments): false stops the write to standard output.
using PrintfConsoleHook = bool (*)(int kind, const char* format, va_list args);
// A log callback: (message, postprocessed stack trace, log type, is main thread).
using LogCallback = void (*)(const core::string& message, const core::string& stackTrace, int logType, bool isMainThread);
using LogCallbackWithUserData = void (*)(void* userData, const core::string& message, const core::string& stackTrace,
                                         int logType, bool isMainThread);

void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode,
                int instanceID = 0, int identifier = 0, void* userPointer = nullptr);
void PostLogEntry(const LogEntry& entry);

void PrintfConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintfConsoleLines(const char* text, int maxLineLength = -1);

int LogTypeForMode(int mode);
int ConsoleKindForMode(int mode);

void SetStackTraceLogType(int logType, int setting);
void SetAllStackTraceLogTypes(int setting);
int GetStackTraceLogType(int logType);
void SetScriptStackTraceProvider(ScriptStackTraceProvider provider);
ScriptStackTraceProvider GetScriptStackTraceProvider();
void SetPrintfConsoleHook(PrintfConsoleHook hook);

// Call sites pass an empty file and line 0: the file-and-line form names the place only
// where the mode asks for it.
#define ErrorString(msg) LogMessage((msg), 0, "", 0, kLogModeError)
#define ErrorStringObject(msg, instanceID) LogMessage((msg), 0, "", 0, kLogModeError, (instanceID))
#define AssertString(msg) LogMessage((msg), 0, "", 0, kLogModeAssert)
#define WarningString(msg) LogMessage((msg), 0, "", 0, kLogModeScriptingWarning)
#define WarningStringObject(msg, instanceID) LogMessage((msg), 0, "", 0, kLogModeScriptingWarning, (instanceID))
#define LogString(msg) LogMessage((msg), 0, "", 0, kLogModeLog)

// Fail soft, loudly: check, log, return a usable value.
#define FAIL_IF_RET(cond, ret, msg) do { if (cond) { ErrorString(msg); return ret; } } while (0)
