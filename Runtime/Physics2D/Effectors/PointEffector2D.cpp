// PointEffector2D.

#include "Runtime/Physics2D/Effectors/PointEffector2D.h"

#include <float.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Joints/Joint2D.h"

// Turns recorded contacts into one averaged force and one round of drag per dynamic body in each
// fixed step. FixedUpdateEffector draws the magnitude, has the base class group its records by
// body, then walks the list one run of equal bodies at a time. The setters store raw values;
// CheckConsistency is where the fields are brought into range.
MORVA_ATTACH_CLASS(PointEffector2D, 250);

namespace
{
    constexpr float kPointLargestValue = 1000000.0f;
    constexpr float kPointSmallestDistanceScale = 0.0001f;
    constexpr float kPointDefaultMagnitude = -10.0f;
}

PointEffector2D::PointEffector2D(MemLabelIdentifier label, CreationMode mode)
    : Effector2D(label, mode), m_ForceMagnitude(kPointDefaultMagnitude), m_ForceVariation(0.0f), m_DistanceScale(1.0f),
      m_Drag(0.0f), m_AngularDrag(0.0f), m_ForceSource(kPointSourceRigidbody), m_ForceTarget(kPointTargetCenterOfMass),
      m_ForceMode(kPointModeConstant)
{
}

void PointEffector2D::Reset()
{
    Super::Reset();
    m_ForceMagnitude = kPointDefaultMagnitude;
    m_ForceVariation = m_Drag = m_AngularDrag = 0.0f;
    m_DistanceScale = 1.0f;
    m_ForceSource = kPointSourceRigidbody;
    m_ForceTarget = kPointTargetCenterOfMass;
    m_ForceMode = kPointModeConstant;
}

void PointEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_ForceMagnitude = ClampJointValue(m_ForceMagnitude, -kPointLargestValue, kPointLargestValue);
    m_ForceVariation = ClampJointValue(m_ForceVariation, -kPointLargestValue, kPointLargestValue);
    m_DistanceScale = ClampJointValue(m_DistanceScale, kPointSmallestDistanceScale, kPointLargestValue);
    m_Drag = ClampJointValue(m_Drag, 0.0f, kPointLargestValue);
    m_AngularDrag = ClampJointValue(m_AngularDrag, 0.0f, kPointLargestValue);
    // An unknown source or target falls back to the first value, while a mode above the range
    // becomes the last: a stored 7 gives source 0 but mode 2.
    if (m_ForceSource >= kPointSourceCount)
        m_ForceSource = kPointSourceRigidbody;
    if (m_ForceTarget >= kPointTargetCount)
        m_ForceTarget = kPointTargetCenterOfMass;
    if (m_ForceMode > kPointModeInverseSquared)
        m_ForceMode = kPointModeInverseSquared;
}

// Tries three places in turn: the origin of the effector body (not its centre of mass) if that
// body has user data, the x and y of the collider's transform, and the world origin when no
// transform can be found.
b2Vec2 PointEffector2D::RigidbodySource(const EffectorContact& record)
{
    if (record.effectorBody != nullptr && record.effectorBody->GetUserData().pointer != 0)
        return record.effectorBody->GetPosition();
    const GameObject* gameObject = record.effectorCollider != nullptr ? record.effectorCollider->GetGameObjectPtr() : nullptr;
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return b2Vec2(0.0f, 0.0f);
    const Vector3f position = transform->GetPosition();
    return b2Vec2(position.x, position.y);
}

void PointEffector2D::FixedUpdateEffector(float deltaTime)
{
    // Drawn once and shared by all bodies of the step. It stands before the empty check, so a step
    // without contacts draws as well.
    const float magnitude = Vary(m_Random, m_ForceMagnitude, m_ForceVariation);
    // Must come before the walk: the loop joins only neighbouring records, and a body split over
    // two runs would get two forces and drag twice.
    GroupRecordsByBody();
    const dynamic_array<EffectorContact>& records = GetContactRecords();
    if (records.empty())
        return;
    b2Vec2 source = m_ForceSource != kPointSourceFixtureBounds ? RigidbodySource(records[0]) : b2Vec2(0.0f, 0.0f);
    for (size_t start = 0; start < records.size();)
    {
        b2Body* body = records[start].targetBody;
        size_t end = start + 1;
        while (end < records.size() && records[end].targetBody == body)
            ++end;
        if (body == nullptr || body->GetType() != b2_dynamicBody)
        {
            start = end;
            continue;
        }
        b2Vec2 forceSum(0.0f, 0.0f), pointSum(0.0f, 0.0f);
        for (size_t i = start; i < end; ++i)
        {
            const EffectorContact& record = records[i];
            if (m_ForceSource == kPointSourceFixtureBounds)
            {
                b2AABB bounds;
                record.effectorFixture->GetShape()->ComputeAABB(&bounds, record.effectorFixture->GetBody()->GetTransform(),
                                                                record.effectorChildIndex);
                source = bounds.GetCenter();
            }
            // With the centre of mass as target the mean point is that same centre, so the force
            // adds no spin; bounds centres can lie off it and turn the body.
            const b2Vec2 target = m_ForceTarget == kPointTargetFixtureBounds ? TargetBounds(record).GetCenter() : body->GetWorldCenter();
            pointSum += target;
            const b2Vec2 d = target - source;
            float distance = d.Length();
            b2Vec2 direction = d;
            // Coinciding points give no direction, and dividing by their distance could blow up.
            // The tiny d stays as it is, so the force comes out near zero.
            if (distance < FLT_EPSILON)
                distance = 0.0f;
            else
                direction = (1.0f / distance) * d;
            // The floor of 1 keeps the force from growing past the magnitude near the source. With
            // magnitude -10 and scale 0.5, distance 4 scales to 2 and gives -5 linear or -2.5
            // squared; distance 1 scales to 0.5, is raised to 1 and gives -10.
            const float scaled = b2Max(distance * m_DistanceScale, 1.0f);
            float factor = magnitude;
            if (m_ForceMode == kPointModeInverseLinear)
                factor = magnitude / scaled;
            else if (m_ForceMode == kPointModeInverseSquared)
                factor = magnitude / (scaled * scaled);
            forceSum += factor * direction;
        }
        // Two fixtures pulled with (-10, 0) and (0, -10) give (-5, -5), so extra fixtures do not
        // strengthen the pull. The count is at least 1, since end starts past start.
        const float inverseCount = 1.0f / (float)(end - start);
        ApplyForceAtPoint(*body, inverseCount * forceSum, inverseCount * pointSum);
        ApplyLinearDrag(*body, m_Drag, deltaTime);
        ApplyAngularDrag(*body, m_AngularDrag, deltaTime);
        start = end;
    }
}

template<class TransferFunction>
void PointEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_DistanceScale, "m_DistanceScale");
    transfer.Transfer(m_ForceSource, "m_ForceSource");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Transfer(m_ForceMode, "m_ForceMode");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
}
MORVA_IMPLEMENT_TRANSFERS(PointEffector2D)
