#pragma once
// Internal calls of MorvaEngine.UnhandledExceptionHandler: the hand-over of a managed
// exception that nothing caught to the crash report.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace UnhandledExceptionHandlerBindings
{
    // On the main thread: records the three texts (null as "") in the crash report and ends
    // the process at once (HostCrashNow); it does not return. On any other thread: nothing.
    void NativeUnhandledExceptionHandler(ScriptingStringPtr managedExceptionType, ScriptingStringPtr managedExceptionMessage,
                                         ScriptingStringPtr managedExceptionStack);
}
