#pragma once
// [SECTION] MorvaEngine.StackTraceUtility: the texts of managed call stacks and exceptions
// for the engine's log. The engine calls SetProjectFolder, ExtractStackTrace,
// ExtractStringFromExceptionInternal and PostprocessStacktrace by name; FormatStackTrace
// writes one line per frame, PostprocessStacktrace drops and shortens lines and rewrites
// locations. Every separator and marker is one text of ApiTexts (the Trace… group).

#include "Managed/Api/Core/Object.h"

namespace System::Diagnostics
{
    class StackTrace;
}

namespace MorvaEngine
{
    class StackTraceUtility final : public System::Object
    {
        QUORAX_CLASS(StackTraceUtility, "MorvaEngine", "StackTraceUtility", System::Object)
        QUORAX_CCTOR(StackTraceUtility)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void SetProjectFolder(Ref<System::String> folder);  // stored with every BS made FS
        static Ref<System::String> ExtractStackTrace();            // the caller's stack, formatted
        static Ref<System::String> FormatStackTrace(Ref<System::Diagnostics::StackTrace> trace);
        // InvalidCastException for an argument that is not text.
        static bool IsMarkedFrameLine(Ref<System::Object> name);
        static Ref<System::String> PostprocessStacktrace(Ref<System::String> oldString, bool stripFrames);
        // message: the innermost exception's head; stackTrace: the innermost stack first, each
        // outer exception as IN + head and its stack, then the current stack. ArgumentException
        // for null or an object that is not an exception.
        static void ExtractStringFromExceptionInternal(Ref<System::Object> exception, Ref<System::String>& message,
                                                       Ref<System::String>& stackTrace);

    private:
        static inline Ref<System::String> s_ProjectRoot;
    };
}
