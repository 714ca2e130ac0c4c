#pragma once
// [SECTION] Managed exceptions and stack traces in the engine log.
// A managed exception that reaches the engine (ScriptingInvocation) is logged as one entry
// of the exception kind (mode 0x20100: always with its source-location form) carrying the
// exception's text, its processed and raw managed stack, error 0, the file text
// "currently not available on quorax", line -1 and the instance ID of the object concerned.
// The texts come from MorvaEngine.StackTraceUtility through the core managed class lookup.
//
// The log's stack-trace provider (installed by the scripting manager's start-up, removed by
// its destructor and at runtime shut-down) adds the managed stack of the logging thread to
// every entry: nothing for entries with mode 0x40000 or on threads not attached to the
// runtime; the trace is followed by "\n[file line n]" unless the entry has mode 0x4000.

#include <stdint.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

constexpr const char kManagedExceptionFileText[] = "currently not available on quorax";
enum : int32_t
{
    kManagedExceptionLogMode = kLogModeScriptingException | kLogModeScriptingError,  // 0x20100
};

struct ManagedExceptionText
{
    core::string message;
    core::string stackTrace;     // processed
    core::string rawStackTrace;
    int32_t errorNumber = 0;
    const char* file = kManagedExceptionFileText;
    int32_t line = -1;
};

// The texts of a managed exception. When the helper itself throws, logs "Couldn't extract
// exception string from exception (another exception of class '%s' was thrown while
// processing the stack trace)", leaves out empty and answers false. Without the engine's
// helper the message is the exception's class name and message.
bool ExtractManagedExceptionText(ScriptingExceptionPtr exception, ManagedExceptionText& out);

// The entry LogManagedException posts (pointing into text).
LogEntry MakeManagedExceptionLogEntry(const ManagedExceptionText& text, int32_t instanceID);
// Logs the exception (prefix, when given, goes before the message); a null exception, or
// one whose text could not be extracted (that failure is logged), logs nothing more.
void LogManagedException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix = nullptr);

// The managed post-processing of a stack trace (StackTraceUtility.PostprocessStacktrace).
// The first call in the process sets the helper's project folder to "QUORAXTOBEIMPLEMENTED".
// When the helper throws, prints "Failed to postprocess stacktrace\n" and answers the text
// unchanged; without the helper the text is answered as it is.
core::string PostprocessStackTrace(const core::string& text);

// The log's stack-trace provider (ScriptStackTraceProvider, LogAssert.h).
void LogStackTraceProvider(const core::string& message, core::string& postprocessedStackTrace, core::string& stackTrace,
                           int errorNumber, core::string& file, int* line, int mode, int instanceID);
