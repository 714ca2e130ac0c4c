/*
 * Keeps the two process-wide atomics that tests use to shift where OcclusionLoadTome places a tome
 * and to make OcclusionRunQueryPart fail a set number of times.
 */
#include "Platform/Occlusion/OcclusionKitTest.h"

#include <string.h>

#include "Platform/Occlusion/OcclusionKitInternal.h"

namespace occlusion_kit
{
std::atomic<uint32_t> g_TomeMisalignment{0};
std::atomic<int32_t> g_FailingQueries{0};

bool TakeQueryFailure()
{
    int32_t left = g_FailingQueries.load(std::memory_order_relaxed);
    // A failed exchange reloads left, so when two threads race for the last failure one gets true
    // and the count stops at 0.
    while (left > 0)
    {
        if (g_FailingQueries.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return true;
    }
    return false;
}
}  // namespace occlusion_kit

void OcclusionKitSetTomeMisalignment(size_t bytes)
{
    // The remainder stays below the spare bytes a load allocates: 23 becomes 7, then 4.
    occlusion_kit::g_TomeMisalignment.store(static_cast<uint32_t>(bytes % kOcclusionTomeAlignment) & ~3u);
}

void OcclusionKitFailQueries(int32_t count)
{
    occlusion_kit::g_FailingQueries.store(count > 0 ? count : 0);
}

void OcclusionKitMarkTomeDead(OcclusionTome* tome)
{
    if (tome == nullptr)
        return;
    uint32_t mark = kOcclusionDeadTomeMark;
    memcpy(tome, &mark, sizeof(mark));
}

void OcclusionKitResetTestControls()
{
    OcclusionKitSetTomeMisalignment(0);
    OcclusionKitFailQueries(0);
}
