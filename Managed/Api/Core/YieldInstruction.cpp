#include "Managed/Api/Core/YieldInstruction.h"

QUORAX_REGISTER(MorvaEngine::YieldInstruction, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::ConditionalYieldInstruction, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_isWaiting);
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(MoveNext);
    QUORAX_METHOD(Reset);
}
