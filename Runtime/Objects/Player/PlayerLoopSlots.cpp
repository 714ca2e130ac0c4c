#include "Runtime/Objects/Player/PlayerLoopSlots.h"

namespace
{
    // Zero in static storage: every slot empty until a module registers.
    constinit PlayerLoopSlots s_Slots{};
}

PlayerLoopSlots& GetPlayerLoopSlots()
{
    return s_Slots;
}
