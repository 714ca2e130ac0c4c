// SurfaceEffector2D.

#include "Runtime/Physics2D/Effectors/SurfaceEffector2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics2D/Joints/Joint2D.h"

// Drives dynamic bodies along the surface they touch by nudging their velocity, one recorded
// contact at a time. OnContactBegin strips friction or bounce from a new contact, and
// FixedUpdateEffector applies the impulses. These ignore the step length, so a higher step rate
// closes the speed gap sooner.
MORVA_ATTACH_CLASS(SurfaceEffector2D, 252);

namespace
{
    constexpr float kSurfaceLargestValue = 1000000.0f;
    constexpr float kSurfaceDefaultForceScale = 0.1f;
}

SurfaceEffector2D::SurfaceEffector2D(MemLabelIdentifier label, CreationMode mode)
    : Effector2D(label, mode), m_Speed(1.0f), m_SpeedVariation(0.0f), m_ForceScale(kSurfaceDefaultForceScale),
      m_UseContactForce(false), m_UseFriction(true), m_UseBounce(true)
{
}

void SurfaceEffector2D::Reset()
{
    Super::Reset();
    m_Speed = 1.0f;
    m_SpeedVariation = 0.0f;
    m_ForceScale = kSurfaceDefaultForceScale;
    m_UseContactForce = false;
    m_UseFriction = m_UseBounce = true;
}

void SurfaceEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Speed = ClampJointValue(m_Speed, -kSurfaceLargestValue, kSurfaceLargestValue);
    m_SpeedVariation = ClampJointValue(m_SpeedVariation, -kSurfaceLargestValue, kSurfaceLargestValue);
    m_ForceScale = ClampJointValue(m_ForceScale, 0.0f, 1.0f);
}

// The values are set on the contact itself when it begins, so changing either flag later does not
// alter it here.
void SurfaceEffector2D::OnContactBegin(EffectorContact& record)
{
    if (!m_UseFriction)
        record.contact->SetFriction(0.0f);
    if (!m_UseBounce)
        record.contact->SetRestitution(0.0f);
}

void SurfaceEffector2D::FixedUpdateEffector(float)
{
    for (const EffectorContact& record : GetContactRecords())
    {
        b2Contact& contact = *record.contact;
        const b2Fixture* fixtureA = contact.GetFixtureA();
        const b2Fixture* fixtureB = contact.GetFixtureB();
        b2WorldManifold world;
        world.Initialize(contact.GetManifold(), fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
                         fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
        // Drawn for every record, driven or not.
        const float speed = Vary(m_Random, m_Speed, m_SpeedVariation);
        b2Body* body = record.targetBody;
        if (body == nullptr || body->GetType() != b2_dynamicBody)
            continue;
        // The library's normal points from fixture A to B; the flip makes it point from effector
        // to target. An upward normal (0, 1) gives the tangent (1, 0), so positive speed drives to
        // the right.
        const b2Vec2 n = record.effectorIsFixtureA ? world.normal : -world.normal;
        const b2Vec2 tangent(n.y, -n.x);
        // Also restarts the sleep timer, which the impulse's own wake flag does not do for a body
        // already awake.
        body->SetAwake(true);
        const b2Vec2 point = m_UseContactForce ? world.points[0] : body->GetWorldCenter();
        // Mass 2, scale 0.1 and speed 1 on a resting body give j = 0.2, a velocity change of 0.1.
        // A body already moving at 3 gets -0.4 and is slowed. A second record of the same body
        // sees the velocity the first one left.
        const float j = body->GetMass() * m_ForceScale * (speed - b2Dot(body->GetLinearVelocity(), tangent));
        body->ApplyLinearImpulse(j * tangent, point, true);
    }
}

template<class TransferFunction>
void SurfaceEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_SpeedVariation, "m_SpeedVariation");
    transfer.Transfer(m_ForceScale, "m_ForceScale");
    transfer.Transfer(m_UseContactForce, "m_UseContactForce");
    transfer.Transfer(m_UseFriction, "m_UseFriction");
    transfer.Transfer(m_UseBounce, "m_UseBounce");
    transfer.Align();
}
MORVA_IMPLEMENT_TRANSFERS(SurfaceEffector2D)
