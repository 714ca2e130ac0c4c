/*
 * Drives a kit distance joint from five stored settings. Creation, loading and the setters lead to
 * CreateKitJoint, which makes the kit joint if none is held and then writes every setting to it
 * again. The shared joint steps frame that work: preparation may refuse it, and finishing closes
 * it.
 */
#include "Runtime/Physics/SpringJoint.h"

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics/PhysicsKitBridge.h"

MORVA_ATTACH_CLASS(Morva::SpringJoint, 145);

namespace Morva
{
namespace
{
    const float kLargestDistance = 3.4028236e36f;
    // A positive floor, so a tolerance of 0 becomes 1e-20 and never reaches the kit as zero after
    // a consistency check.
    const float kSmallestTolerance = 1e-20f;
    const uint16_t kSpringJointFlags =
        physicskit::kDistanceMaxEnabled | physicskit::kDistanceMinEnabled | physicskit::kDistanceSpringEnabled;  // 14
}  // namespace

// The five settings are left to Reset or loading.
SpringJoint::SpringJoint(MemLabelIdentifier label, CreationMode mode)
    : Joint(label, mode), m_MinDistance(0.0f), m_MaxDistance(0.0f), m_Spring(0.0f), m_Damper(0.0f), m_Tolerance(0.0f)
{
}

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.0f;
    m_Spring = 10.0f;
    m_Damper = 0.2f;
    m_Tolerance = 0.025f;
}

// Pulls each setting into its range: a spring of -5 becomes 0, and a distance is capped lower than
// the spring and damper are.
void SpringJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_Spring = JointClamp(m_Spring, 0.0f, kJointBelowLargest);
    m_Damper = JointClamp(m_Damper, 0.0f, kJointBelowLargest);
    m_MinDistance = JointClamp(m_MinDistance, 0.0f, kLargestDistance);
    m_MaxDistance = JointClamp(m_MaxDistance, 0.0f, kLargestDistance);
    m_Tolerance = JointClamp(m_Tolerance, kSmallestTolerance, kJointBelowLargest);
}

void SpringJoint::CreateKitJoint()
{
    if (!PrepareKitJoint())
        return;
    // Runs after the preparation, whose outcome decides whether a joint is still held. A held one
    // is updated in place, so changing a setting does not build a second joint.
    if (m_KitJoint == nullptr)
        m_KitJoint = physicskit::DistanceJointCreate(*GetPhysicsKitState().physics, OwnKitActor(),
                                                     physicskit::Pose::Identity(), ConnectedKitActor(),
                                                     physicskit::Pose::Identity());
    if (m_KitJoint == nullptr)
        return;
    // The cast holds because this class fills m_KitJoint from DistanceJointCreate.
    physicskit::DistanceJoint& kit = *static_cast<physicskit::DistanceJoint*>(m_KitJoint);
    kit.setStiffness(m_Spring);
    kit.setDamping(m_Damper);
    kit.setTolerance(m_Tolerance);
    // The order keeps the kit's minimum from passing its maximum on the way.
    if (kit.getMinDistance() < m_MaxDistance)
    {
        kit.setMinDistance(m_MinDistance);
        kit.setMaxDistance(m_MaxDistance);
    }
    else
    {
        kit.setMaxDistance(m_MaxDistance);
        kit.setMinDistance(m_MinDistance);
    }
    // Adds the three bits to the flags already set, so other flags of the kit joint survive.
    kit.setDistanceJointFlags((uint16_t)(kit.getDistanceJointFlags() | kSpringJointFlags));
    FinishKitJoint(0);
}

// On an inactive object a setter only stores its value; the kit joint receives it at the next
// CreateKitJoint.
void SpringJoint::Reapply()
{
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
        CreateKitJoint();
}

void SpringJoint::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    Reapply();
}

void SpringJoint::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    Reapply();
}

void SpringJoint::SetSpring(float spring)
{
    m_Spring = spring;
    Reapply();
}

void SpringJoint::SetDamper(float damper)
{
    m_Damper = damper;
    Reapply();
}

void SpringJoint::SetTolerance(float tolerance)
{
    m_Tolerance = tolerance;
    Reapply();
}

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The shared joint fields are split around the spring's own, so the order of these calls is
    // the order of the stored fields. Moving one changes the serialized layout.
    TransferFirstHalf(transfer, kJointFirstHalfWithoutAxis);
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_Damper, "m_Damper");
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_Tolerance, "m_Tolerance");
    TransferSecondHalf(transfer);
}
MORVA_IMPLEMENT_TRANSFERS(SpringJoint)
}  // namespace Morva
