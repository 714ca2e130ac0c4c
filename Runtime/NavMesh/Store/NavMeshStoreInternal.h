#pragma once
// What the tile store's units share and nothing outside them includes: pool growth, the
// generation rule, float-to-integer conversions that stay defined for any float the tile
// bytes or a caller can hand in, and point transforms.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace navmesh_store
{
    // A removed slot's generation: the next 16-bit value, never 0.
    inline uint32_t NextGeneration(uint32_t generation)
    {
        const uint32_t next = (generation + 1) & 0xFFFFu;
        return next == 0 ? 1 : next;
    }

    // Truncation toward zero that saturates at the int32 range; NaN gives 0.
    inline int32_t TruncateSaturated(float value)
    {
        if (!(value == value))
            return 0;
        if (value >= 2147483648.0f)
            return INT32_MAX;
        if (value < -2147483648.0f)
            return INT32_MIN;
        return int32_t(value);
    }

    // value clamped into 0..1; NaN gives 0.
    inline float Clamp01(float value)
    {
        if (!(value > 0.0f))
            return 0.0f;
        return value > 1.0f ? 1.0f : value;
    }

    inline Vector3f TransformPoint(const Matrix4x4f& m, const Vector3f& p)
    {
        return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
    }

    // True when the test controls ask the next pool growth to fail (NavMeshTestControls.h).
    bool TakePoolGrowthFailure();

    // An empty pool grows by reallocation to 4 entries, else to twice its capacity (at most
    // maxCapacity); the new entries are chained in ascending order as the free list, each
    // set up by init first. A failed reallocation leaves the pool as it was.
    template<class Record, class Init>
    bool GrowPool(Record*& records, uint32_t& capacity, int32_t& freeHead, int32_t Record::*next, uint32_t maxCapacity, Init init)
    {
        if (capacity >= maxCapacity || TakePoolGrowthFailure())
            return false;
        uint64_t grown = capacity == 0 ? 4 : uint64_t(capacity) * 2;
        if (grown > maxCapacity)
            grown = maxCapacity;
        void* moved = ReallocateWithLabel(records, size_t(grown) * sizeof(Record), 16, kMemAI, kAllocateOptionNone, __FILE__, __LINE__);
        if (moved == nullptr)
            return false;
        records = static_cast<Record*>(moved);
        for (uint64_t i = capacity; i < grown; ++i)
        {
            init(records[i]);
            records[i].*next = i + 1 < grown ? int32_t(i + 1) : freeHead;
        }
        freeHead = int32_t(capacity);
        capacity = uint32_t(grown);
        return true;
    }

    // Pops the head of the free list, growing the pool when it is empty; -1 when no entry can
    // be had.
    template<class Record, class Init>
    int32_t TakePoolEntry(Record*& records, uint32_t& capacity, int32_t& freeHead, int32_t Record::*next, uint32_t maxCapacity, Init init)
    {
        if (freeHead < 0 && !GrowPool(records, capacity, freeHead, next, maxCapacity, init))
            return -1;
        const int32_t taken = freeHead;
        freeHead = records[taken].*next;
        return taken;
    }
}
