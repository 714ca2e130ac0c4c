#pragma once
// [SECTION] Coroutine waits: MorvaEngine.YieldInstruction, the base of the waits the engine
// knows, and MorvaEngine.ConditionalYieldInstruction, a wait whose script decides: the
// coroutine stays while get_isWaiting answers true.

#include "Managed/Api/ApiCommon.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace MorvaEngine
{
    class YieldInstruction : public System::Object
    {
        QUORAX_CLASS(YieldInstruction, "MorvaEngine", "YieldInstruction", System::Object)
    };

    class ConditionalYieldInstruction : public System::Object
    {
        QUORAX_CLASS(ConditionalYieldInstruction, "MorvaEngine", "ConditionalYieldInstruction", System::Object,
                     System::Collections::IEnumerator)

    public:
        virtual bool get_isWaiting() = 0;
        Ref<System::Object> get_Current() { return nullptr; }
        bool MoveNext() { return get_isWaiting(); }
        void Reset() {}
    };
}
