#pragma once
// [SECTION] Raising managed exceptions from internal calls.
// Unlike engine code, which only logs, an internal call raises a managed exception for
// misuse. These do not return: the exception unwinds the binding's frames (release engine
// strings and locks through RAII before or around the call) to the managed caller.
// Messages are printf-formatted into kScriptingRaiseMessageMaxBytes (5120) bytes; longer
// text is cut. Only for frames called from managed code: engine code never raises.

#include "Runtime/Scripting/ScriptingTypes.h"

#define MORVA_RAISE_FORMAT(formatIndex) __attribute__((noreturn, format(printf, formatIndex, formatIndex + 1)))

// A class-library exception by namespace and class name, with the message.
void RaiseManagedException(const char* nameSpace, const char* className, const char* format, ...) MORVA_RAISE_FORMAT(3);
void RaiseNullReferenceException(const char* format, ...) MORVA_RAISE_FORMAT(1);
void RaiseArgumentException(const char* format, ...) MORVA_RAISE_FORMAT(1);
void RaiseInvalidOperationException(const char* format, ...) MORVA_RAISE_FORMAT(1);
// MorvaEngine.MorvaException: the core lookup's class, or before the lookup exists the
// engine class of that name; System.Exception when there is none.
void RaiseMorvaException(const char* format, ...) MORVA_RAISE_FORMAT(1);
// System.ArgumentNullException whose parameter name is the formatted text (its message
// stays the class's own).
void RaiseArgumentNullException(const char* format, ...) MORVA_RAISE_FORMAT(1);
// System.NullReferenceException with an empty message.
[[noreturn]] void RaiseNullExceptionForObject();
// The object, or System.NullReferenceException "(null)" when it is null.
ScriptingObjectPtr ScriptingNullCheck(ScriptingObjectPtr object);

#undef MORVA_RAISE_FORMAT
