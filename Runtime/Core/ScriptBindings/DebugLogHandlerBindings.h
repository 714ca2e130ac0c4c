#pragma once
// Internal calls of MorvaEngine.DebugLogHandler: managed log entries.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace DebugLogHandlerBindings
{
    // The log mode bits for a managed LogType; unknown types log as asserts.
    int32_t LogModeForManagedLogType(int32_t logType);
    // Where managed log entries say they come from.
    constexpr const char* kManagedLogFile = "artifacts/generated/common/runtime/DebugBindings.gen";
    constexpr int32_t kManagedLogLine = 51;

    // Any thread; the context object only names the entry on the main thread.
    void Internal_Log(int32_t level, ScriptingStringPtr message, ScriptingObjectPtr context);
    void Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context);
}
