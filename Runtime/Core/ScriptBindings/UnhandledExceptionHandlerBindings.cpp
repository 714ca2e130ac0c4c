/*
 * Records a managed exception that went uncaught on the main thread, then crashes the process
 * through the host. The record must come first, since nothing here runs after the crash call.
 */
#include "Runtime/Core/ScriptBindings/UnhandledExceptionHandlerBindings.h"

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Logging/CrashReportRecord.h"
#include "Runtime/Core/Threads/Thread.h"

namespace UnhandledExceptionHandlerBindings
{
    void NativeUnhandledExceptionHandler(ScriptingStringPtr managedExceptionType, ScriptingStringPtr managedExceptionMessage,
                                         ScriptingStringPtr managedExceptionStack)
    {
        // Another thread's exception is left to the managed runtime's own handling.
        if (!CurrentThreadIsMainThread())
            return;
        {
            // The inner scope destroys these conversions before HostCrashNow, which does not
            // return and so would leave their destructors unrun.
            ScriptingStringArgument type(managedExceptionType);
            ScriptingStringArgument message(managedExceptionMessage);
            ScriptingStringArgument stack(managedExceptionStack);
            RecordUnhandledManagedException(type.c_str(), message.c_str(), stack.c_str());
        }
        HostCrashNow();
    }
}
