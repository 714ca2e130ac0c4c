#pragma once
// [SECTION] The built-in value names of the evaluation library: 103 names (positions,
// weights, state machine and foot values) that the controller constants and the binding code
// find by ID. Each ID is the CRC-32 (IEEE 802.3) of the name's bytes, computed at compile
// time, so the table needs no start-up work. Index kBuiltinGravityWeight is the one the clip
// binding set looks up.

#include <stdint.h>

namespace kinetra
{
    enum BuiltinValue : int32_t
    {
        kBuiltinGravityWeight = 43,
        kBuiltinValueCount = 103,
    };

    // Null and 0 for an index outside the table.
    const char* GetBuiltinValueName(int32_t index);
    uint32_t GetBuiltinValueID(int32_t index);
}
