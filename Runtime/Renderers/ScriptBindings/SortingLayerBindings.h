#pragma once
// Internal calls of MorvaEngine.SortingLayer.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace SortingLayerBindings
{
    // The layer's order value (its index less the default layer's); 0 for ID 0, for an ID
    // no layer has, and while there is no tag manager.
    int32_t GetLayerValueFromID(int32_t id);
}
