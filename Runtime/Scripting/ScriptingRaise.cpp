/*
 * Turns a class and a printf-style message into a managed exception and throws it into the managed
 * code that called the engine. The public functions format their text into a stack buffer, settle
 * on a class and end in Raise, which creates the object, runs its one-string constructor through
 * ScriptingInvocation and hands it to the runtime. Control does not come back from Raise, so the
 * variadic functions call va_end before they reach it. ScriptingNullCheck alone can return, when
 * its object is not null.
 */
#include "Runtime/Scripting/ScriptingRaise.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingCasts.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

using namespace scripting_detail;

namespace
{
    struct RaiseMessage
    {
        // With the 5120-byte limit a message keeps at most 5119 bytes, the last one being the
        // terminator that vsnprintf writes.
        char text[kScriptingRaiseMessageMaxBytes];
    };

    void FormatMessage(RaiseMessage& message, const char* format, va_list arguments)
    {
        // A null format gives an empty message, since vsnprintf must not be called with one.
        vsnprintf(message.text, sizeof(message.text), format != nullptr ? format : "", arguments);
    }

    // The constructor taking one string (the message, or a parameter name).
    ScriptingMethod StringConstructor(ScriptingClassPtr klass)
    {
        ScriptingClassPtr stringClass = ScriptingClassFromImage(ScriptingGetCorlibImage(), "System", "String");
        dynamic_array<ScriptingMethod> methods(kMemTempAlloc);
        ScriptingClassGetMethods(klass, methods);
        for (ScriptingMethod method : methods)
        {
            // The parameter's class is compared as well as the count, so a one-argument
            // constructor taking something else is passed over. When none fits, the null method
            // makes the later Invoke call nothing, and the exception is raised without its text.
            if (strcmp(ScriptingMethodGetName(method), ".ctor") == 0 && ScriptingMethodGetParameterCount(method) == 1 &&
                ScriptingTypeGetClassOrElementClass(ScriptingMethodGetParameterType(method, 0)) == stringClass)
                return method;
        }
        return ScriptingMethod();
    }

    [[noreturn]] void Raise(ScriptingClassPtr klass, const char* text)
    {
        // A failed class lookup arrives here as null; System.Exception stands in so that the
        // caller still gets an exception carrying the text.
        if (klass == nullptr)
            klass = ScriptingClassFromImage(ScriptingGetCorlibImage(), "System", "Exception");
        ScriptingObjectPtr exception = ScriptingObjectNew(klass);
        ScriptingInvocation construct(exception, StringConstructor(klass));
        construct.AddString(text);
        // The managed caller receives whatever is raised below, so a throwing constructor is not
        // also written to the log.
        construct.logExceptions = false;
        ScriptingExceptionPtr thrown = nullptr;
        construct.Invoke(thrown);
        // A constructor that throws raises its own exception instead.
        QuoraxRaiseException(Q(thrown != nullptr ? thrown : exception));
    }

    [[noreturn]] void RaiseCorlib(const char* nameSpace, const char* className, const char* text)
    {
        Raise(ScriptingClassFromImage(ScriptingGetCorlibImage(), nameSpace, className), text);
    }
}

void RaiseManagedException(const char* nameSpace, const char* className, const char* format, ...)
{
    RaiseMessage message;
    va_list arguments;
    va_start(arguments, format);
    FormatMessage(message, format, arguments);
    va_end(arguments);
    RaiseCorlib(nameSpace, className, message.text);
}

#define MORVA_DEFINE_RAISE(Function, NameSpace, ClassName) \
    void Function(const char* format, ...)                 \
    {                                                      \
        RaiseMessage message;                              \
        va_list arguments;                                 \
        va_start(arguments, format);                       \
        FormatMessage(message, format, arguments);         \
        va_end(arguments);                                 \
        RaiseCorlib(NameSpace, ClassName, message.text);   \
    }
MORVA_DEFINE_RAISE(RaiseNullReferenceException, "System", "NullReferenceException")
MORVA_DEFINE_RAISE(RaiseArgumentException, "System", "ArgumentException")
MORVA_DEFINE_RAISE(RaiseInvalidOperationException, "System", "InvalidOperationException")
MORVA_DEFINE_RAISE(RaiseArgumentNullException, "System", "ArgumentNullException")
#undef MORVA_DEFINE_RAISE

void RaiseMorvaException(const char* format, ...)
{
    RaiseMessage message;
    va_list arguments;
    va_start(arguments, format);
    FormatMessage(message, format, arguments);
    va_end(arguments);
    // The core lookup's row once the tables exist; before, the engine class by name (the
    // assembly list's first entry need not be the engine's).
    const CoreManagedClassLookup* core = GetCoreManagedClassLookupIfBuilt();
    ScriptingClassPtr klass = core != nullptr ? core->morvaException : nullptr;
    // Reached both when no lookup is built and when its row is empty; if the name search fails
    // too, Raise falls back once more.
    if (klass == nullptr)
        klass = FindEngineClassByName("MorvaException");
    Raise(klass, message.text);
}

void RaiseNullExceptionForObject()
{
    RaiseCorlib("System", "NullReferenceException", "");
}

ScriptingObjectPtr ScriptingNullCheck(ScriptingObjectPtr object)
{
    if (object == nullptr)
        RaiseCorlib("System", "NullReferenceException", "(null)");
    return object;
}
