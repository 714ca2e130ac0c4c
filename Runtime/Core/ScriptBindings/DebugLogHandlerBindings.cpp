#include "Runtime/Core/ScriptBindings/DebugLogHandlerBindings.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    // Other threads may not touch engine objects: their entries carry no context.
    int32_t ContextInstanceID(ScriptingObjectPtr context)
    {
        return CurrentThreadIsMainThread() ? ScriptingWrapperGetInstanceID(context) : 0;
    }
}

namespace DebugLogHandlerBindings
{
    int32_t LogModeForManagedLogType(int32_t logType)
    {
        int32_t mode;
        switch (logType)
        {
            case kLogTypeError: mode = kLogModeScriptingError; break;
            case kLogTypeWarning: mode = kLogModeScriptingWarning; break;
            case kLogTypeLog: mode = kLogModeScriptingLog; break;
            case kLogTypeException: mode = kLogModeScriptingException; break;
            default: mode = kLogModeScriptingAssertion; break;
        }
        return mode | kLogModeMayIgnoreLineNumber;
    }

    void Internal_Log(int32_t level, ScriptingStringPtr message, ScriptingObjectPtr context)
    {
        const core::string text = ScriptingStringToCore(message);
        LogMessage(text.c_str(), 0, kManagedLogFile, kManagedLogLine, LogModeForManagedLogType(level), ContextInstanceID(context));
    }

    void Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
    {
        LogManagedException(exception, ContextInstanceID(context));
    }
}
