#include "Runtime/Core/ScriptBindings/SystemInfoBindings.h"

#include "Runtime/Core/Managers/PlatformFacts.h"

namespace SystemInfoBindings
{
    int32_t get_operatingSystemFamily() { return GetOperatingSystemFamily(); }
}
