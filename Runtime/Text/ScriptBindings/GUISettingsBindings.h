#pragma once
// Internal calls of MorvaEngine.GUISettings.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace GUISettingsBindings
{
    // The platform's cursor flash speed: 2.
    float Internal_GetCursorFlashSpeed();
}
