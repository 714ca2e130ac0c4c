#pragma once
// Internal calls of MorvaEngine.SystemInfo.
#include <stdint.h>

namespace SystemInfoBindings
{
    int32_t get_operatingSystemFamily();
}
