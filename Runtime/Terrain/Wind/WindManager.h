#pragma once
// [SECTION] WindManager: the enabled and active wind zones, in the order they were added.
// Made at engine start and destroyed at shut-down (every zone unlinked first). It is the
// list the particle system's external forces read: installed as its wind-zone source, the
// zones are walked in place.

#include <stddef.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/ParticleSystem/Modules/WindZoneSource.h"

class WindZone;

class WindManager : public WindZoneSource
{
public:
    typedef List<ListNode<WindZone>> ZoneList;

    static WindManager& GetInstance();
    // Null outside engine start-up and shut-down.
    static WindManager* GetInstanceIfExists();
    ZoneList& GetWindZones() { return m_Zones; }

    // The sum of every zone's wind force at the time since the last scene load.
    Vector4f ComputeWindForce(const AABB& bounds) const;

    size_t GetWindZoneCount() const override;
    const Transform* GetWindZoneTransform(size_t i) const override;
    const WindZoneSettings& GetWindZoneSettings(size_t i) const override;

    // Zones call this whenever they link or unlink themselves.
    void ForgetWalk() const { m_CachedNode = nullptr; }

    static void StaticInitialize(void*);
    static void StaticDestroy(void*);

    WindManager() {}
    ~WindManager();

private:
    // The particles walk zones by index in order; the walk is cached from the last answer.
    const WindZone* ZoneAt(size_t i) const;

    ZoneList m_Zones;
    mutable size_t m_CachedIndex = 0;
    mutable const ListNode<WindZone>* m_CachedNode = nullptr;
};

// The tree-wind sum at a box over the zones of that mode (0 directional, 1 spherical).
Vector3f ComputeSpeedTreeWindZoneForce(const AABB& bounds, int mode);
