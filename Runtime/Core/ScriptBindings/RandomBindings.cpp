/*
 * Forwards both range calls to the core random functions; the leading :: keeps RandomRangeInt from
 * calling itself.
 */
#include "Runtime/Core/ScriptBindings/RandomBindings.h"

#include "Runtime/Core/Math/Random.h"

namespace RandomBindings
{
    float Range(float min, float max) { return RandomRange(min, max); }
    int32_t RandomRangeInt(int32_t min, int32_t max) { return ::RandomRangeInt(min, max); }
}
