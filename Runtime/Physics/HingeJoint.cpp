/*
 * Turns hinge settings in degrees into a kit joint in radians. Each setter stores its value and
 * goes through Rebuild to CreateKitJoint, which picks the joint kind, replaces the old kit joint,
 * carries its frames over, writes limits and drive, and hands over to FinishKitJoint in the base.
 * CheckConsistency brings the stored values into range, while KitLimits clamps and negates copies
 * for the kit and leaves the stored limits alone.
 */
#include "Runtime/Physics/HingeJoint.h"

#include <math.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/Rigidbody.h"

MORVA_ATTACH_CLASS(Morva::HingeJoint, 59);

namespace Morva
{
namespace
{
    const float kLargestForce = 3.4028235e38f;
    const float kLimitCut = 177.0f;
    const float kContactFloor = 0.2f;
    const float kBouncyContact = 1e-5f;
    const float kAutoContactShare = 0.49f;
    const float kAutoContactCeiling = 0.1f;
    const float kHalfTurn = 180.0f;
}  // namespace

HingeJoint::HingeJoint(MemLabelIdentifier label, CreationMode mode)
    : Joint(label, mode), m_UseLimits(false), m_UseMotor(false), m_UseSpring(false), m_SpringDriveInUse(false)
{
}

// Upper bounds stop just below the largest float, so an infinite motor force, for example, is
// stored as 3.4028233e38 and stays finite.
void HingeJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor.targetVelocity = JointClamp(m_Motor.targetVelocity, -kJointBelowLargest, kJointBelowLargest);
    m_Motor.force = JointClamp(m_Motor.force, 0.0f, kJointBelowLargest);
    m_Limits.min = JointClamp(m_Limits.min, -kJointBelowLargest, kJointBelowLargest);
    m_Limits.max = JointClamp(m_Limits.max, -kJointBelowLargest, kJointBelowLargest);
    // An ordered pair gives KitLimits a range that is not negative. Min 60 and max 20 become 20
    // and 60.
    if (m_Limits.max < m_Limits.min)
    {
        const float low = m_Limits.max;
        m_Limits.max = m_Limits.min;
        m_Limits.min = low;
    }
    m_Limits.bounciness = JointClamp(m_Limits.bounciness, 0.0f, kJointBelowLargest);
    m_Limits.bounceMinVelocity = JointClamp(m_Limits.bounceMinVelocity, 0.0f, kJointBelowLargest);
    m_Limits.contactDistance = JointClamp(m_Limits.contactDistance, 0.0f, kJointBelowLargest);
    m_Spring.spring = JointClamp(m_Spring.spring, 0.0f, kJointBelowLargest);
    m_Spring.damper = JointClamp(m_Spring.damper, 0.0f, kJointBelowLargest);
    m_Spring.targetPosition = JointClamp(m_Spring.targetPosition, -kHalfTurn, kHalfTurn);
}

// Negation swaps the roles of the two ends: the stored min gives the kit's upper limit and the
// stored max its lower one. Min -30 and max 90 come out as upper 0.524 and lower -1.571. The clamp
// to 177 degrees either way happens before the conversion to radians.
physicskit::JointAngularLimitPair HingeJoint::KitLimits() const
{
    const float upper = JointRadians(-JointClamp(m_Limits.min, -kLimitCut, kLimitCut));
    const float lower = JointRadians(-JointClamp(m_Limits.max, -kLimitCut, kLimitCut));
    const float range = upper - lower;
    float d = m_Limits.contactDistance > 0.0f ? JointClamp(JointRadians(m_Limits.contactDistance), 0.0f, range)
                                              : fminf(kAutoContactShare * range, kAutoContactCeiling);
    d = fmaxf(d, kContactFloor);
    // Any bounciness overrides the contact distance worked out above, including one set
    // explicitly.
    if (m_Limits.bounciness > 0.0f)
        d = kBouncyContact;
    physicskit::JointAngularLimitPair pair(lower, upper, d);
    pair.restitution = m_Limits.bounciness;
    pair.bounceThreshold = m_Limits.bounceMinVelocity;
    pair.stiffness = 0.0f;
    pair.damping = 0.0f;
    return pair;
}

void HingeJoint::CreateKitJoint()
{
    // This comes first because it drops a broken kit joint, so the frames below are carried over
    // only from an intact one.
    if (!PrepareKitJoint())
        return;
    physicskit::Physics& physics = *GetPhysicsKitState().physics;
    // The motor wins when both are switched on: the spring is then ignored and a revolute joint is
    // built.
    m_SpringDriveInUse = m_UseSpring && !m_UseMotor;

    // The frames and actors outlive the swap of kit joint kinds.
    physicskit::Pose frames[2] = {physicskit::Pose::Identity(), physicskit::Pose::Identity()};
    physicskit::RigidActor* previous[2] = {nullptr, nullptr};
    const bool existed = m_KitJoint != nullptr;
    if (existed)
    {
        frames[0] = m_KitJoint->getLocalPose(0);
        frames[1] = m_KitJoint->getLocalPose(1);
        m_KitJoint->getActors(previous[0], previous[1]);
        // The kit joint is released directly and not through ReleaseKitJoint, which would mark the
        // frames out of date. FinishKitJoint would then compute them from the present pose, and
        // the hinge's zero angle would move with every changed setting. Poses and actors have to
        // be read before this call.
        m_KitJoint->release();
        m_KitJoint = nullptr;
    }
    physicskit::RigidActor* own = OwnKitActor();
    physicskit::RigidActor* connected = ConnectedKitActor();
    physicskit::D6Joint* d6 = nullptr;
    physicskit::RevoluteJoint* revolute = nullptr;
    if (m_SpringDriveInUse)
    {
        d6 = physicskit::D6JointCreate(physics, own, physicskit::Pose::Identity(), connected, physicskit::Pose::Identity());
        m_KitJoint = d6;
        if (d6 != nullptr)
        {
            d6->setMotion(physicskit::kD6X, physicskit::kD6Locked);
            d6->setMotion(physicskit::kD6Y, physicskit::kD6Locked);
            d6->setMotion(physicskit::kD6Z, physicskit::kD6Locked);
            d6->setMotion(physicskit::kD6Twist, m_UseLimits ? physicskit::kD6Limited : physicskit::kD6Free);
            d6->setMotion(physicskit::kD6Swing1, physicskit::kD6Locked);
            d6->setMotion(physicskit::kD6Swing2, physicskit::kD6Locked);
        }
    }
    else
    {
        revolute = physicskit::RevoluteJointCreate(physics, own, physicskit::Pose::Identity(), connected,
                                                   physicskit::Pose::Identity());
        m_KitJoint = revolute;
    }
    if (m_KitJoint == nullptr)
        return;
    // The saved frames are relative to the actors they were read from, so a different actor on
    // either side makes them useless. The new joint was created with the new actors, so
    // FinishKitJoint would not notice the change by comparing them; the flag tells it.
    if (existed && (own != previous[0] || connected != previous[1]))
        m_FramesOutOfDate = true;
    WakeBodies();

    const physicskit::JointAngularLimitPair limits = KitLimits();
    // Equal ends leave no room to turn, so the twist is locked. This includes ends made equal by
    // the clamp: 178 and 180 degrees both become 177.
    const physicskit::D6Motion limitedTwist = limits.upper != limits.lower ? physicskit::kD6Limited : physicskit::kD6Locked;
    if (revolute != nullptr)
        revolute->setRevoluteJointFlag(physicskit::kRevoluteLimitEnabled, m_UseLimits);
    else
        d6->setMotion(physicskit::kD6Twist, m_UseLimits ? limitedTwist : physicskit::kD6Free);
    if (m_UseLimits)
    {
        if (d6 != nullptr)
        {
            d6->setMotion(physicskit::kD6Twist, limitedTwist);
            d6->setTwistLimit(limits);
        }
        else
            revolute->setLimit(limits);
    }
    if (m_SpringDriveInUse)
    {
        d6->setDrive(physicskit::kD6DriveTwist,
                     physicskit::D6JointDrive(m_Spring.spring, m_Spring.damper, kLargestForce, 0));
        // The target is a rotation about x, the twist axis, built from half its angle and negated
        // like the limits. A target of 90 degrees gives half = -0.785 and the quaternion (-0.707,
        // 0, 0, 0.707).
        const float half = -JointRadians(m_Spring.targetPosition) * 0.5f;
        d6->setDrivePosition(physicskit::Pose(Vector3f(0, 0, 0), Quaternionf(sinf(half), 0, 0, cosf(half))));
    }
    if (revolute != nullptr)
    {
        // The revolute joint is new in each call, so the drive flag is only ever turned on. Speed
        // and force limit are written even with the motor off; 90 degrees per second becomes
        // -1.571 radians per second.
        if (m_UseMotor)
            revolute->setRevoluteJointFlag(physicskit::kRevoluteDriveEnabled, true);
        revolute->setDriveVelocity(-JointRadians(m_Motor.targetVelocity));
        revolute->setDriveForceLimit(m_Motor.force);
        revolute->setRevoluteJointFlag(physicskit::kRevoluteDriveFreeSpin, m_Motor.freeSpin != 0);
    }
    // On a first creation these are identity poses, which FinishKitJoint replaces because
    // m_FramesOutOfDate is set from construction.
    m_KitJoint->setLocalPose(0, frames[0]);
    m_KitJoint->setLocalPose(1, frames[1]);
    WakeBodies();
    FinishKitJoint(0);
}

// For an inactive object only the stored value changes; AwakeAfterLoad builds the joint from it
// when it next runs with the object active.
void HingeJoint::Rebuild()
{
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
        CreateKitJoint();
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    Rebuild();
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    Rebuild();
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    Rebuild();
}

void HingeJoint::SetUseLimits(bool value)
{
    m_UseLimits = value;
    Rebuild();
}

void HingeJoint::SetUseMotor(bool value)
{
    m_UseMotor = value;
    Rebuild();
}

void HingeJoint::SetUseSpring(bool value)
{
    m_UseSpring = value;
    Rebuild();
}

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    // The order and names here form the stored layout: the hinge's own fields sit between the two
    // shared halves, and each bool is followed by Align before the next record.
    Super::Transfer(transfer);
    TransferFirstHalf(transfer, kJointFirstHalfAll);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferSecondHalf(transfer);
}
MORVA_IMPLEMENT_TRANSFERS(HingeJoint)
}  // namespace Morva
