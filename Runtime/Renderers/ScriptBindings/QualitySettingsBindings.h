#pragma once
// Internal calls of MorvaEngine.QualitySettings.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace QualitySettingsBindings
{
    // The player settings' colour space: 0 gamma, 1 linear, -1 while there are none.
    int32_t get_activeColorSpace();
}
