#pragma once
// [SECTION] Coroutine waits: MorvaEngine.YieldInstruction, the base of the waits the engine
// knows (end of frame, fixed update, seconds of game time), and
// MorvaEngine.ConditionalYieldInstruction, a wait whose script decides: the coroutine stays
// while get_isWaiting answers true (WaitForRealtimeSeconds is one). The engine finds these
// classes by name and reads WaitForSeconds.seconds as the first field.

#include "Managed/Api/ApiCommon.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"

namespace MorvaEngine
{
    class YieldInstruction : public System::Object
    {
        QUORAX_CLASS(YieldInstruction, "MorvaEngine", "YieldInstruction", System::Object)
    };

    class WaitForEndOfFrame final : public YieldInstruction
    {
        QUORAX_CLASS(WaitForEndOfFrame, "MorvaEngine", "WaitForEndOfFrame", YieldInstruction)
    };

    class WaitForFixedUpdate final : public YieldInstruction
    {
        QUORAX_CLASS(WaitForFixedUpdate, "MorvaEngine", "WaitForFixedUpdate", YieldInstruction)
    };

    // Resumes after seconds of game time. Stored unchecked: the engine logs NaN when it is
    // yielded.
    class WaitForSeconds final : public YieldInstruction
    {
        QUORAX_CLASS(WaitForSeconds, "MorvaEngine", "WaitForSeconds", YieldInstruction)

    public:
        explicit WaitForSeconds(float seconds_);
        float seconds;  // 16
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

    // Ends time real seconds after it was made, whatever the time scale or pauses.
    class WaitForRealtimeSeconds final : public ConditionalYieldInstruction
    {
        QUORAX_CLASS(WaitForRealtimeSeconds, "MorvaEngine", "WaitForRealtimeSeconds", ConditionalYieldInstruction)

    public:
        explicit WaitForRealtimeSeconds(float time);
        bool get_isWaiting() override;  // the real time read afresh, below waitTime

        float waitTime;  // seconds since start-up at which the wait ends
    };
}
