/*
 * Owns the list of wind zones and sums their effect over a box, in one form for general wind force
 * and in another for trees. The particle system reads the same list by index through the
 * WindZoneSource interface, where a cached position makes in-order access cheap. That cache points
 * into the list, so a zone that links or unlinks itself has to call ForgetWalk.
 */
#include "Runtime/Terrain/Wind/WindManager.h"

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Terrain/Wind/WindZone.h"

namespace wind_manager
{
    WindManager* s_Instance = nullptr;
    InitializeAndCleanupRegistrar s_WindManagerRegistrar(&WindManager::StaticInitialize, &WindManager::StaticDestroy, 0);
}

void WindManager::StaticInitialize(void*)
{
    wind_manager::s_Instance = MORVA_NEW(WindManager, kMemPhysics)();
    SetWindZoneSource(wind_manager::s_Instance);
}

void WindManager::StaticDestroy(void*)
{
    // The source is cleared before the delete so that particles cannot reach a dead list, and only
    // if it is still this manager.
    if (GetWindZoneSource() == wind_manager::s_Instance)
        SetWindZoneSource(nullptr);
    MORVA_DELETE(wind_manager::s_Instance, kMemPhysics);
    wind_manager::s_Instance = nullptr;
}

WindManager& WindManager::GetInstance()
{
    return *wind_manager::s_Instance;
}

WindManager* WindManager::GetInstanceIfExists()
{
    return wind_manager::s_Instance;
}

WindManager::~WindManager()
{
    m_Zones.clear();
}

Vector4f WindManager::ComputeWindForce(const AABB& bounds) const
{
    const TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager the zones are evaluated at time 0.
    const float now = time != nullptr ? (float)(time->GetTime() + time->GetLevelLoadOffset()) : 0.0f;
    Vector4f sum(0, 0, 0, 0);
    for (const ListNode<WindZone>* node = m_Zones.front(); node != nullptr; node = m_Zones.next(*node))
    {
        const Vector4f force = node->GetData()->ComputeWindForce(bounds, now);
        sum.x += force.x, sum.y += force.y, sum.z += force.z, sum.w += force.w;
    }
    return sum;
}

// [SECTION] The particles' view of the list
size_t WindManager::GetWindZoneCount() const
{
    size_t count = 0;
    for (const ListNode<WindZone>* node = m_Zones.front(); node != nullptr; node = m_Zones.next(*node))
        ++count;
    return count;
}

const WindZone* WindManager::ZoneAt(size_t i) const
{
    // Only a smaller index or a lost position restarts at the front. Asking for 0, 1, 2 takes one
    // step per call after the first, while asking for 1 after 2 walks again from the start.
    if (m_CachedNode == nullptr || i < m_CachedIndex)
        m_CachedNode = m_Zones.front(), m_CachedIndex = 0;
    // An index past the end leaves the cached node null, so the next call starts over.
    while (m_CachedNode != nullptr && m_CachedIndex < i)
        m_CachedNode = m_Zones.next(*m_CachedNode), ++m_CachedIndex;
    return m_CachedNode != nullptr ? m_CachedNode->GetData() : nullptr;
}

const Transform* WindManager::GetWindZoneTransform(size_t i) const
{
    const WindZone* zone = ZoneAt(i);
    return zone != nullptr ? zone->GetTransform() : nullptr;
}

const WindZoneSettings& WindManager::GetWindZoneSettings(size_t i) const
{
    // The index must be below GetWindZoneCount, because a reference has no way to answer "no
    // zone".
    return ZoneAt(i)->GetSettings();
}

Vector3f ComputeSpeedTreeWindZoneForce(const AABB& bounds, int mode)
{
    Vector3f sum(0, 0, 0);
    WindManager::ZoneList& zones = WindManager::GetInstance().GetWindZones();
    for (const ListNode<WindZone>* node = zones.front(); node != nullptr; node = zones.next(*node))
    {
        const WindZone& zone = *node->GetData();
        if (zone.GetSettings().m_Mode != mode)
            continue;
        Vector3f direction;
        float strength;
        // Direction and strength are read only when the zone reports a contribution.
        if (zone.ComputeSpeedTreeWind(bounds, direction, strength))
            sum = sum + direction * strength;
    }
    return sum;
}
