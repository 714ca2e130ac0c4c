#pragma once
// Internal calls of MorvaEngine.Object.
#include <stdint.h>

namespace ObjectBindings
{
    // The managed side reads instance IDs straight from native objects at this offset.
    int32_t GetOffsetOfInstanceIDInCPlusPlusObject();
}
