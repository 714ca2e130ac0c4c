/*
 * Declares the float and integer range calls, each taking its bounds by value.
 */
#pragma once
// Internal calls of MorvaEngine.Random.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace RandomBindings
{
    float Range(float min, float max);
    int32_t RandomRangeInt(int32_t min, int32_t max);
}
