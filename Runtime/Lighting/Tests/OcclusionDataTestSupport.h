#pragma once
// The stored form of an OcclusionCullingData around a tome the kit's builder wrote: an
// empty name, the tome as its "m_PVSData" block (aligned) and no scenes. Reading it loads
// the tome into the occlusion module.
#include <stdint.h>

#include <vector>

#include "Runtime/Core/Utilities/DynamicArray.h"

namespace lightingtest
{
    inline dynamic_array<uint8_t> StoredOcclusionData(const std::vector<uint8_t>& tome)
    {
        dynamic_array<uint8_t> bytes(kMemDefault);
        const auto put32 = [&bytes](int32_t value) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back((uint8_t)((uint32_t)value >> (8 * i)));
        };
        put32(0);
        put32((int32_t)tome.size());
        for (uint8_t byte : tome)
            bytes.push_back(byte);
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        put32(0);
        return bytes;
    }
}
