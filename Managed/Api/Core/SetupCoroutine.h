#pragma once
// [SECTION] MorvaEngine.SetupCoroutine: the two entry points the engine calls by name to step
// a coroutine's enumerator and to call a script method by its name.

#include "Managed/Api/ApiCommon.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace MorvaEngine
{
    class SetupCoroutine final : public System::Object
    {
        QUORAX_CLASS(SetupCoroutine, "MorvaEngine", "SetupCoroutine", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // Steps enumerator once and writes 1 (a next value) or 0 (finished) to the byte at
        // returnValueAddress; a zero address raises ArgumentException before the enumerator
        // is touched. The enumerator's own exception goes to the engine unchanged.
        static void InvokeMoveNext(Ref<System::Collections::IEnumerator> enumerator, System::IntPtr returnValueAddress);
        // The named instance method of target's run-time class, public or not (binding flags
        // 308): without arguments when argument is null, else with it. MissingMethodException
        // for an unknown name.
        static Ref<System::Object> InvokeMember(Ref<System::Object> target, Ref<System::String> method, Ref<System::Object> argument);
    };
}
