#pragma once
// Internal calls of MorvaEngine.SystemInfo.
#include <stdint.h>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace SystemInfoBindings
{
    int32_t get_operatingSystemFamily();
    // The shell's device identifier as a new managed string ("" when it has none).
    ScriptingStringPtr get_deviceUniqueIdentifier();
}
