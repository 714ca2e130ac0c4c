/*
 * Holds one count of pool growths still to fail, which tests set and GrowPool uses up through
 * TakePoolGrowthFailure, one for each growth refused.
 */
#include "Runtime/NavMesh/Store/NavMeshTestControls.h"

#include <atomic>

#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/NavMesh/Store/NavMeshStoreInternal.h"

namespace
{
std::atomic<int32_t> s_FailingPoolGrowths{0};
}  // namespace

bool navmesh_store::TakePoolGrowthFailure()
{
    // A failed exchange reloads left, so the loop tests the current count and never takes it below
    // zero.
    int32_t left = s_FailingPoolGrowths.load(std::memory_order_relaxed);
    while (left > 0)
        if (s_FailingPoolGrowths.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return true;
    return false;
}

void NavMeshFailPoolGrowths(int32_t count)
{
    s_FailingPoolGrowths.store(count > 0 ? count : 0, std::memory_order_relaxed);
}

void NavMeshTestSetOffMeshVersion(NavMesh& store, uint32_t version)
{
    store.m_OffMeshVersion = version;
}

void NavMeshResetTestControls()
{
    NavMeshFailPoolGrowths(0);
}
