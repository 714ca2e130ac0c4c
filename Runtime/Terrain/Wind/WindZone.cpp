/*
 * Computes the wind that one zone applies to a bounding box, and keeps the zone linked in the
 * WindManager's list between AddToManager and RemoveFromManager. Both force queries first settle a
 * direction: a directional zone takes its object's forward axis, while the other modes go through
 * SphericalFalloff, which also decides whether the box is reached. ComputeWindForce then applies a
 * time-based pulse, whereas ComputeSpeedTreeWind reports the plain main strength. The queries
 * change nothing in the zone, so the same box, time, transform and settings give the same answer.
 */
#include "Runtime/Terrain/Wind/WindZone.h"

#include <math.h>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Terrain/Wind/WindManager.h"

MORVA_ATTACH_CLASS(WindZone, 182);

namespace wind_zone
{
    constexpr float kPi = 3.1415927f;
    // The pulse averages three cosines with this factor (not exactly a third).
    constexpr float kPulseAverage = 0.333f;

    void SetDefaults(WindZoneSettings& settings)
    {
        settings.m_Mode = kWindZoneDirectional;
        settings.m_Radius = 20.0f;
        settings.m_WindMain = 1.0f;
        settings.m_WindTurbulence = 1.0f;
        settings.m_WindPulseMagnitude = 0.5f;
        settings.m_WindPulseFrequency = 0.01f;
    }
}

WindZone::WindZone(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode), m_Node(this)
{
    wind_zone::SetDefaults(m_Settings);
}

void WindZone::Reset()
{
    Super::Reset();
    wind_zone::SetDefaults(m_Settings);
}

template<class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Settings.m_Mode, "m_Mode");
    transfer.Transfer(m_Settings.m_Radius, "m_Radius");
    transfer.Transfer(m_Settings.m_WindMain, "m_WindMain");
    transfer.Transfer(m_Settings.m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_Settings.m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_Settings.m_WindPulseFrequency, "m_WindPulseFrequency");
}

MORVA_IMPLEMENT_TRANSFERS(WindZone)

void WindZone::AddToManager()
{
    WindManager& manager = WindManager::GetInstance();
    // Unlinking first lets a repeated call move the zone to the end of the list instead of linking
    // a node that is already in it.
    m_Node.RemoveFromList();
    manager.GetWindZones().push_back(m_Node);
    manager.ForgetWalk();
}

void WindZone::RemoveFromManager()
{
    m_Node.RemoveFromList();
    // The manager may already be gone, in which case unlinking the node is all there is to do.
    if (WindManager* manager = WindManager::GetInstanceIfExists())
        manager->ForgetWalk();
}

WindZone::~WindZone()
{
    // A zone deleted while listed must not stay the particles' cached cursor.
    if (m_Node.IsInList())
        RemoveFromManager();
}

const Transform* WindZone::GetTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

// The result is 1 minus squared distance over squared radius: with radius 20, a box 10 away gets 1
// - 100 / 400 = 0.75. It turns negative beyond the radius and is not clamped, so callers have to
// test it. The direction is written even when the box is out of reach.
float WindZone::SphericalFalloff(const AABB& bounds, Vector3f& direction) const
{
    const Transform* transform = GetTransform();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const float distance = SqrDistancePointAABB(position, bounds);
    // Radius 0 gives minus infinity outside and 0 / 0 inside: neither passes "above 0".
    const float falloff = 1.0f - distance / (m_Settings.m_Radius * m_Settings.m_Radius);
    const Vector3f& c = bounds.GetCenter();
    const Vector3f aim(c.x, c.y + 0.5f * bounds.GetExtent().y, c.z);
    // A zone standing exactly at the aim point blows nowhere rather than along NaN.
    const Vector3f away = aim - position;
    const float length = Magnitude(away);
    direction = length > 0.0f ? away / length : Vector3f(0, 0, 0);
    return falloff;
}

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const Vector3f& c = bounds.GetCenter();
    // The box centre shifts the phase by 0.1 per unit along x and z, so neighbouring boxes do not
    // swell in step.
    const float phase = time * wind_zone::kPi * m_Settings.m_WindPulseFrequency + c.x * 0.1f + c.z * 0.1f;
    // The pulse swings around 1: with magnitude 0.5 and phase 0 it is 0.5 * (3 * 0.333) + 1 =
    // 1.4995.
    float pulse = m_Settings.m_WindPulseMagnitude *
                      ((cosf(phase) + cosf(0.375f * phase) + cosf(0.05f * phase)) * wind_zone::kPulseAverage) +
                  1.0f;
    Vector3f direction;
    if (m_Settings.m_Mode != kWindZoneDirectional)
    {
        const float falloff = SphericalFalloff(bounds, direction);
        // Written as a negated "above 0" so that a NaN falloff also ends here; a "<= 0" test would
        // let it through.
        if (!(falloff > 0.0f))
            return Vector4f(0, 0, 0, 0);
        // The falloff goes into the pulse, so it weakens the turbulence in w along with the
        // directional force.
        pulse *= falloff;
    }
    else
    {
        const Transform* transform = GetTransform();
        // Normalised so that the strength comes from the settings alone; without a transform the
        // zone blows along +z.
        direction = transform != nullptr ? Normalize(transform->TransformDirection(Vector3f(0, 0, 1)))
                                         : Vector3f(0, 0, 1);
    }
    const Vector3f force = direction * (pulse * m_Settings.m_WindMain);
    return Vector4f(force.x, force.y, force.z, pulse * m_Settings.m_WindTurbulence);
}

bool WindZone::ComputeSpeedTreeWind(const AABB& bounds, Vector3f& direction, float& strength) const
{
    if (m_Settings.m_Mode != kWindZoneDirectional)
    {
        // On false the strength is left as the caller had it, but the direction has already been
        // overwritten. The falloff only gates the result here and does not weaken the strength set
        // below.
        if (!(SphericalFalloff(bounds, direction) > 0.0f))
            return false;
    }
    else
    {
        const Transform* transform = GetTransform();
        direction = transform != nullptr ? Normalize(transform->TransformDirection(Vector3f(0, 0, 1)))
                                         : Vector3f(0, 0, 1);
    }
    strength = m_Settings.m_WindMain;
    return true;
}
