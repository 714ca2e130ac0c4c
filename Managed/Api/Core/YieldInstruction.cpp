#include "Managed/Api/Core/YieldInstruction.h"

#include <stddef.h>

#include "Managed/Api/Core/Time.h"

namespace MorvaEngine
{
    WaitForSeconds::WaitForSeconds(float seconds_)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(WaitForSeconds, seconds) == 16, "the engine reads the wait right after the object header");
#pragma GCC diagnostic pop
        seconds = seconds_;
    }

    WaitForRealtimeSeconds::WaitForRealtimeSeconds(float time) { waitTime = Time::get_realtimeSinceStartup() + time; }

    bool WaitForRealtimeSeconds::get_isWaiting() { return Time::get_realtimeSinceStartup() < waitTime; }
}

QUORAX_REGISTER(MorvaEngine::YieldInstruction, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::WaitForEndOfFrame, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::WaitForFixedUpdate, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::WaitForSeconds, MorvaEngine::kImage)
{
    QUORAX_FIELD(seconds);
    QUORAX_CONSTRUCTOR(float);
}

QUORAX_REGISTER(MorvaEngine::ConditionalYieldInstruction, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_isWaiting);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(Reset);
}

QUORAX_REGISTER(MorvaEngine::WaitForRealtimeSeconds, MorvaEngine::kImage)
{
    QUORAX_FIELD(waitTime);
    QUORAX_CONSTRUCTOR(float);
    QUORAX_METHOD(get_isWaiting);
}
