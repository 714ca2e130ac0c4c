#pragma once
// [SECTION] WindZone (class 182): a source of wind for trees, grass and particles.
// A directional zone blows everywhere along its object's forward axis; a spherical zone
// (any mode but 0) blows outwards from its position within m_Radius. Stored after the
// Behaviour fields, no version: m_Mode, m_Radius, m_WindMain, m_WindTurbulence,
// m_WindPulseMagnitude, m_WindPulseFrequency (4 bytes each, nothing aligned after them).
// While enabled and active the zone is linked at the end of the WindManager list.

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/ParticleSystem/Modules/WindZoneSource.h"

class Transform;

class WindZone : public Behaviour
{
    MORVA_OBJECT_CLASS(WindZone, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 182 };
    WindZone(MemLabelIdentifier label, CreationMode mode);

    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The legacy wind at a box: direction x main strength x pulse, turbulence x pulse in w.
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;
    // The tree wind at a box: false when a spherical zone does not reach it.
    bool ComputeSpeedTreeWind(const AABB& bounds, Vector3f& direction, float& strength) const;

    const WindZoneSettings& GetSettings() const { return m_Settings; }
    WindZoneSettings& GetSettingsForWriting() { return m_Settings; }
    const Transform* GetTransform() const;
    ListNode<WindZone>& GetNode() { return m_Node; }

protected:
    ~WindZone() override;

private:
    // A spherical zone's attenuation at a box and the direction to half its height.
    float SphericalFalloff(const AABB& bounds, Vector3f& direction) const;

    WindZoneSettings m_Settings;
    ListNode<WindZone> m_Node;
};
