// DistanceJoint2D and SpringJoint2D.

#include "Runtime/Physics2D/Joints/DistanceJoint2D.h"

#include <box2d/b2_body.h>
#include <box2d/b2_common.h>
#include <box2d/b2_distance_joint.h>

#include "Runtime/Objects/Serialize/TransferUtility.h"

// Builds two joints on the same library distance joint: one holds or caps a length, the other
// springs towards it. CreateJoint takes the anchors, measures the distance if asked and creates
// the joint; AwakeAfterLoad pushes animated fields into a joint that already exists. Both use
// MakeRigid for a fixed length, the spring only when its frequency is 0.
MORVA_ATTACH_CLASS(DistanceJoint2D, 232);
MORVA_ATTACH_CLASS(SpringJoint2D, 231);

namespace
{
    constexpr float kJointMinimumDistance = 0.005f;
    constexpr int kDistanceLastVersionWithoutAutoConfigure = 3;

    float ClampDistance(float distance)
    {
        return ClampJointValue(distance, kJointMinimumDistance, kJointMaximumValue);
    }

    // Rigid: the length is both limits. The library clamps each limit by the other: the
    // minimum goes down first.
    void MakeRigid(b2DistanceJoint& joint, float length)
    {
        joint.SetLength(length);
        // Going from 5 to 2 without this step, the maximum would be held up at 5 by the old
        // minimum, and the joint would end with limits 2 and 5 instead of a fixed length.
        joint.SetMinLength(0.0f);
        joint.SetMaxLength(length);
        joint.SetMinLength(length);
        joint.SetStiffness(0.0f);
        joint.SetDamping(0.0f);
    }
}

// [SECTION] DistanceJoint2D
DistanceJoint2D::DistanceJoint2D(MemLabelIdentifier label, CreationMode mode)
    : AnchoredJoint2D(label, mode), m_AutoConfigureDistance(true), m_Distance(1.0f), m_MaxDistanceOnly(false),
      m_CreatedAsRope(false)
{
}

// The connected anchor flag is set after the base reset so that the base cannot overwrite it.
// m_CreatedAsRope is left alone, because it describes the live joint and is not a setting.
void DistanceJoint2D::Reset()
{
    Super::Reset();
    m_AutoConfigureConnectedAnchor = false;
    m_AutoConfigureDistance = true;
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampDistance(m_Distance);
}

void DistanceJoint2D::CreateJoint()
{
    if (!CanCreateJoint())
        return;
    b2Vec2 a, b;
    ComputeAnchors(a, b);
    // The measured length overwrites m_Distance, so the getter and later saves show it. Anchors on
    // the same spot measure 0 and become 0.005, the smallest length allowed.
    if (m_AutoConfigureDistance)
        m_Distance = ClampDistance(GetAnchorDistance(a, b));
    b2DistanceJointDef def;
    def.localAnchorA = a;
    def.localAnchorB = b;
    def.length = m_Distance;
    def.maxLength = m_Distance;
    def.minLength = m_MaxDistanceOnly ? 0.0f : m_Distance;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    m_CreatedAsRope = m_MaxDistanceOnly;
    CreateFromDefinition(def);
}

void DistanceJoint2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsAnimated(mode))
        return;
    m_Distance = ClampDistance(m_Distance);
    if (GetJoint() == nullptr)
        return;
    b2DistanceJoint& joint = *static_cast<b2DistanceJoint*>(GetJoint());
    // Tests the form the joint was created with, not m_MaxDistanceOnly, which may have changed
    // since. A rope's minimum is already at the bottom, so its maximum can shrink directly.
    if (m_CreatedAsRope)
    {
        joint.SetLength(m_Distance);
        joint.SetMaxLength(m_Distance);
    }
    else
        MakeRigid(joint, m_Distance);
}

template<class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AutoConfigureDistance, "m_AutoConfigureDistance");
    transfer.Align();
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Runs after the fields are read so that it wins over them: data of version 3 or lower
        // keeps its stored distance instead of having it measured again at creation.
        if (transfer.IsStoredVersionAtMost(kDistanceLastVersionWithoutAutoConfigure))
            m_AutoConfigureDistance = false;
    }
}
MORVA_IMPLEMENT_TRANSFERS(DistanceJoint2D)

// [SECTION] SpringJoint2D
SpringJoint2D::SpringJoint2D(MemLabelIdentifier label, CreationMode mode)
    : AnchoredJoint2D(label, mode), m_AutoConfigureDistance(true), m_Distance(1.0f), m_DampingRatio(0.0f), m_Frequency(1.0f)
{
}

void SpringJoint2D::Reset()
{
    Super::Reset();
    m_AutoConfigureConnectedAnchor = false;
    m_AutoConfigureDistance = true;
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
}

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampDistance(m_Distance);
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = ClampJointValue(m_Frequency, 0.0f, kJointMaximumValue);
}

void SpringJoint2D::ApplySpring(b2DistanceJoint& joint) const
{
    // A frequency of 0 would give zero stiffness, and with the wide limits below nothing would
    // hold the anchors together.
    if (m_Frequency <= 0.0f)
    {
        MakeRigid(joint, m_Distance);
        return;
    }
    float stiffness = 0.0f, damping = 0.0f;
    // Uses the reduced mass of both bodies, so the frequency holds whatever they weigh. Two bodies
    // of mass 1 count as 0.5; at frequency 1 the stiffness is 0.5 * (2 * pi)^2, about 19.7, and
    // damping ratio 0 gives no damping.
    b2LinearStiffness(stiffness, damping, m_Frequency, m_DampingRatio, joint.GetBodyA(), joint.GetBodyB());
    joint.SetLength(m_Distance);
    joint.SetMinLength(0.0f);
    // The limits must differ for the spring to act; the library solves equal limits as a rigid
    // length.
    joint.SetMaxLength(b2_maxFloat);
    joint.SetStiffness(stiffness);
    joint.SetDamping(damping);
}

void SpringJoint2D::CreateJoint()
{
    if (!CanCreateJoint())
        return;
    b2Vec2 a, b;
    ComputeAnchors(a, b);
    if (m_AutoConfigureDistance)
        m_Distance = ClampDistance(GetAnchorDistance(a, b));
    b2DistanceJointDef def;
    def.localAnchorA = a;
    def.localAnchorB = b;
    // A rigid start that only lasts until ApplySpring sets the final limits and stiffness a few
    // lines below.
    def.length = def.minLength = def.maxLength = m_Distance;
    def.stiffness = def.damping = 0.0f;
    CreateFromDefinition(def);
    // The stiffness needs the bodies' masses, known once the joint joins them.
    if (GetJoint() != nullptr)
        ApplySpring(*static_cast<b2DistanceJoint*>(GetJoint()));
}

void SpringJoint2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsAnimated(mode))
        return;
    // Clamped before use, because ApplySpring takes the fields as they are.
    m_Distance = ClampDistance(m_Distance);
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = ClampJointValue(m_Frequency, 0.0f, kJointMaximumValue);
    if (GetJoint() != nullptr)
        ApplySpring(*static_cast<b2DistanceJoint*>(GetJoint()));
}

template<class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AutoConfigureDistance, "m_AutoConfigureDistance");
    transfer.Align();
    transfer.Transfer(m_Distance, "m_Distance");
    transfer.Transfer(m_DampingRatio, "m_DampingRatio");
    transfer.Transfer(m_Frequency, "m_Frequency");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(kDistanceLastVersionWithoutAutoConfigure))
            m_AutoConfigureDistance = false;
    }
}
MORVA_IMPLEMENT_TRANSFERS(SpringJoint2D)
