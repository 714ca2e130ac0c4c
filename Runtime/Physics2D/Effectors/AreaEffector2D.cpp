// AreaEffector2D.

#include "Runtime/Physics2D/Effectors/AreaEffector2D.h"

#include <math.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics2D/Joints/Joint2D.h"

// Pushes the dynamic bodies that touch the effector's colliders with one force per physics step,
// then slows them with linear and angular drag. The base class supplies the contact records;
// FixedUpdateEffector groups them by body so that a body with several touching shapes is pushed
// once. CheckConsistency bounds the settings that the step reads, and Transfer stores them and
// converts older data.
MORVA_ATTACH_CLASS(AreaEffector2D, 249);

namespace
{
    constexpr float kAreaLargestAngle = 359.9999f;
    constexpr float kAreaLargestValue = 1000000.0f;
    constexpr float kAreaDefaultMagnitude = 10.0f;
    constexpr int kAreaLastVersionWithWorldAngle = 1;
}

AreaEffector2D::AreaEffector2D(MemLabelIdentifier label, CreationMode mode)
    : Effector2D(label, mode), m_ForceAngle(0.0f), m_ForceMagnitude(kAreaDefaultMagnitude), m_ForceVariation(0.0f),
      m_Drag(0.0f), m_AngularDrag(0.0f), m_ForceTarget(kEffectorForceTargetCenterOfMass), m_UseGlobalAngle(false)
{
}

// Repeats the constructor's defaults, so a changed default has to be changed in both.
void AreaEffector2D::Reset()
{
    Super::Reset();
    m_ForceAngle = 0.0f;
    m_ForceMagnitude = kAreaDefaultMagnitude;
    m_ForceVariation = m_Drag = m_AngularDrag = 0.0f;
    m_ForceTarget = kEffectorForceTargetCenterOfMass;
    m_UseGlobalAngle = false;
}

void AreaEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Limited, not wrapped: 400 becomes 359.9999, not 40.
    m_ForceAngle = ClampJointValue(m_ForceAngle, -kAreaLargestAngle, kAreaLargestAngle);
    // A negative magnitude is kept and pushes against the angle; the drags below start at zero.
    m_ForceMagnitude = ClampJointValue(m_ForceMagnitude, -kAreaLargestValue, kAreaLargestValue);
    m_ForceVariation = ClampJointValue(m_ForceVariation, -kAreaLargestValue, kAreaLargestValue);
    m_Drag = ClampJointValue(m_Drag, 0.0f, kAreaLargestValue);
    m_AngularDrag = ClampJointValue(m_AngularDrag, 0.0f, kAreaLargestValue);
    if (m_ForceTarget >= kEffectorForceTargetCount)
        m_ForceTarget = kEffectorForceTargetCenterOfMass;
}

void AreaEffector2D::FixedUpdateEffector(float deltaTime)
{
    // Taken once per step, before the loop, so all bodies share the same varied force.
    const float magnitude = Vary(m_Random, m_ForceMagnitude, m_ForceVariation);
    float angle = m_ForceAngle * kJointDegreesToRadians;
    // A local angle turns with the effector: 30 degrees on an effector rotated by 60 gives 90, and
    // magnitude 10 then pushes by about (0, 10).
    if (!m_UseGlobalAngle)
        angle += TransformAngle();
    const b2Vec2 force(magnitude * cosf(angle), magnitude * sinf(angle));

    // The loop below takes adjacent records of one body as a run: A, A, B gives [0, 2) and [2, 3).
    // Ungrouped records would push a body once per run.
    GroupRecordsByBody();
    const dynamic_array<EffectorContact>& records = GetContactRecords();
    for (size_t start = 0; start < records.size();)
    {
        b2Body* body = records[start].targetBody;
        size_t end = start + 1;
        while (end < records.size() && records[end].targetBody == body)
            ++end;
        // Runs without a body, and static or kinematic bodies, are passed over.
        if (body != nullptr && body->GetType() == b2_dynamicBody)
        {
            b2Vec2 point = body->GetWorldCenter();
            if (m_ForceTarget != kEffectorForceTargetCenterOfMass)
            {
                // The centre of the box around all the run's shapes: x ranges 0..2 and 4..6 give x
                // = 3. Away from the centre of mass, the force also turns the body.
                b2AABB bounds = TargetBounds(records[start]);
                for (size_t i = start + 1; i < end; ++i)
                    bounds.Combine(TargetBounds(records[i]));
                point = bounds.GetCenter();
            }
            ApplyForceAtPoint(*body, force, point);
            ApplyLinearDrag(*body, m_Drag, deltaTime);
            ApplyAngularDrag(*body, m_AngularDrag, deltaTime);
        }
        start = end;
    }
}

template<class TransferFunction>
void AreaEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAreaEffectorVersion);
    transfer.Transfer(m_UseGlobalAngle, "m_UseGlobalAngle");
    transfer.Align();
    transfer.Transfer(m_ForceAngle, "m_ForceAngle");
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Older data had its angle in world space.
        if (transfer.IsStoredVersionAtMost(kAreaLastVersionWithWorldAngle))
            m_UseGlobalAngle = true;
    }
}
MORVA_IMPLEMENT_TRANSFERS(AreaEffector2D)
