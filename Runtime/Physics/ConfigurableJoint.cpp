/*
 * Holds the settings of a six-axis joint and turns them into a kit D6 joint. Values arrive through
 * Reset, Transfer or direct writes to the public fields, CheckConsistency brings them into range,
 * and CreateKitJoint pushes them to the kit. CreateKitJoint sets the motions first and then lets
 * zero or collapsed limits turn limited axes into locked ones, so the motion calls must come
 * before the limit blocks. The body frames are written last by FinishKitJoint, and exchanged
 * bodies get their frames swapped after that. Angles are stored in degrees and converted to
 * radians on the way to the kit.
 */
#include "Runtime/Physics/ConfigurableJoint.h"

#include <math.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsKitBridge.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Morva::ConfigurableJoint, 153, &Morva::ConfigurableJoint::InitializeClass, nullptr,
                              &Morva::ConfigurableJoint::CleanupClass);

namespace
{
    // Smallest nonzero linear limit; exactly 0 is kept apart because CreateKitJoint reads it as a
    // lock.
    const float kSmallestLinearLimit = 0.001f;
    const float kLinearContactDefault = 0.01f;
    const float kLinearContactFloor = 0.2f;
    const float kConeBounceThreshold = 0.5f;
    // A quarter turn in radians, given to the cone for a swing axis whose limit is 0.
    const float kOpenSwing = 1.5707964f;
    // A share below one half, so an automatic contact distance stays under half of the angle or
    // range it is taken from.
    const float kConfigurableAutoShare = 0.49f;
    const float kConfigurableAutoCeiling = 0.1f;
    const float kConfigurableLimitFloor = 0.2f;
    // Contact distance of a limit with any bounciness, in place of the stored or automatic one.
    const float kConfigurableBouncing = 1e-5f;
    // In degrees; both the default projection angle and its upper bound.
    const float kFullProjection = 180.0f;

    float ClampFinite(float v) { return Morva::JointClamp(v, -Morva::kJointBelowLargest, Morva::kJointBelowLargest); }
    Vector3f ClampFinite(const Vector3f& v) { return Vector3f(ClampFinite(v.x), ClampFinite(v.y), ClampFinite(v.z)); }

    // Negative springs, dampers and forces become 0. The upper bound also applies to the default
    // maximumForce, which is the largest finite float.
    JointDrive ClampDrive(const JointDrive& d)
    {
        JointDrive out;
        out.positionSpring = Morva::JointClamp(d.positionSpring, 0.0f, Morva::kJointBelowLargest);
        out.positionDamper = Morva::JointClamp(d.positionDamper, 0.0f, Morva::kJointBelowLargest);
        out.maximumForce = Morva::JointClamp(d.maximumForce, 0.0f, Morva::kJointBelowLargest);
        return out;
    }

    // Passes the values on unchecked; their ranges come from ClampDrive, which CheckConsistency
    // runs.
    physicskit::D6JointDrive KitDrive(const JointDrive& d)
    {
        return physicskit::D6JointDrive(d.positionSpring, d.positionDamper, d.maximumForce, 0);
    }
}  // namespace

// Negative limits count as too small, not as zero: -3 and 0.0005 both become 0.001, while 0 stays
// 0 and keeps its locking meaning. A NaN limit fails the comparison and fminf then returns the
// upper bound.
SoftJointLimit ClampLinearLimit(const SoftJointLimit& limit)
{
    SoftJointLimit out = limit;
    if (out.limit != 0.0f)
        out.limit = out.limit < kSmallestLinearLimit ? kSmallestLinearLimit : fminf(out.limit, Morva::kJointBelowLargest);
    out.bounciness = Morva::JointClamp(out.bounciness, 0.0f, 1.0f);
    out.contactDistance = Morva::JointClamp(out.contactDistance, 0.0f, Morva::kJointBelowLargest);
    return out;
}

namespace Morva
{
// The constructor sets the limits, springs and drives; the rest comes from Reset or loading.
ConfigurableJoint::ConfigurableJoint(MemLabelIdentifier label, CreationMode mode)
    : Joint(label, mode), m_XMotion(kConfigurableFree), m_YMotion(kConfigurableFree), m_ZMotion(kConfigurableFree),
      m_AngularXMotion(kConfigurableFree), m_AngularYMotion(kConfigurableFree), m_AngularZMotion(kConfigurableFree),
      m_ProjectionMode(0), m_ProjectionDistance(0.1f), m_ProjectionAngle(kFullProjection), m_RotationDriveMode(0),
      m_ConfiguredInWorldSpace(false), m_SwapBodies(false), m_TargetPosition(0, 0, 0), m_TargetRotation(0, 0, 0, 1),
      m_TargetVelocity(0, 0, 0), m_TargetAngularVelocity(0, 0, 0), m_SecondaryAxis(0, 1, 0)
{
}

// Default-constructed drives have no spring and no damper, so a reset joint is free on each axis
// and pulls toward no target.
void ConfigurableJoint::Reset()
{
    Super::Reset();
    m_XMotion = m_YMotion = m_ZMotion = kConfigurableFree;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = kConfigurableFree;
    m_LinearLimitSpring = m_AngularXLimitSpring = m_AngularYZLimitSpring = SoftJointLimitSpring();
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = kFullProjection;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0, 0, 0);
    m_TargetRotation = Quaternionf(0, 0, 0, 1);
    m_SecondaryAxis = Vector3f(0, 1, 0);
}

// Works on the stored fields in place and does not touch the kit joint; changed values reach the
// kit when CreateKitJoint runs.
void ConfigurableJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_LinearLimit = ClampLinearLimit(m_LinearLimit);
    // Both twist sides from the stored pair, as the character joint does.
    const SoftJointLimit low = ClampTwistLimit(m_LowAngularXLimit, m_HighAngularXLimit, kJointLowSide);
    m_HighAngularXLimit = ClampTwistLimit(m_LowAngularXLimit, m_HighAngularXLimit, kJointHighSide);
    // Stored only after the high side is computed; assigning it earlier would clamp the high side
    // against an already changed low side.
    m_LowAngularXLimit = low;
    m_AngularYLimit = ClampSwingLimit(m_AngularYLimit);
    m_AngularZLimit = ClampSwingLimit(m_AngularZLimit);
    m_LinearLimitSpring = ClampLimitSpring(m_LinearLimitSpring);
    m_AngularXLimitSpring = ClampLimitSpring(m_AngularXLimitSpring);
    m_AngularYZLimitSpring = ClampLimitSpring(m_AngularYZLimitSpring);
    for (JointDrive* d : {&m_XDrive, &m_YDrive, &m_ZDrive, &m_AngularYZDrive, &m_AngularXDrive, &m_SlerpDrive})
        *d = ClampDrive(*d);
    m_ProjectionDistance = JointClamp(m_ProjectionDistance, 0.0f, kJointBelowLargest);
    m_ProjectionAngle = JointClamp(m_ProjectionAngle, 0.0f, kFullProjection);
    m_TargetPosition = ClampFinite(m_TargetPosition);
    m_TargetVelocity = ClampFinite(m_TargetVelocity);
    m_TargetAngularVelocity = ClampFinite(m_TargetAngularVelocity);
    // One NaN or infinite component discards the whole rotation for identity. A finite quaternion
    // is kept as it is, without being normalized.
    const Quaternionf& q = m_TargetRotation;
    if (!__builtin_isfinite(q.x) || !__builtin_isfinite(q.y) || !__builtin_isfinite(q.z) || !__builtin_isfinite(q.w))
        m_TargetRotation = Quaternionf(0, 0, 0, 1);
}

// Fills the three output vectors through the shared computation, adding this joint's second axis
// and its choice of world or local space.
void ConfigurableJoint::ComputeWorldJointSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    ComputeJointSpaceWithNormal(m_SecondaryAxis, m_ConfiguredInWorldSpace, anchor, axis, normal);
}

// Serves for both creation and update: an existing kit joint is kept and gets the settings again.
// Nothing is applied when PrepareKitJoint declines or the kit returns no joint.
void ConfigurableJoint::CreateKitJoint()
{
    if (!PrepareKitJoint())
        return;
    // Identity frames are placeholders here, since FinishKitJoint writes the real ones at the end.
    if (m_KitJoint == nullptr)
        m_KitJoint = physicskit::D6JointCreate(*GetPhysicsKitState().physics, OwnKitActor(), physicskit::Pose::Identity(),
                                               ConnectedKitActor(), physicskit::Pose::Identity());
    if (m_KitJoint == nullptr)
        return;
    physicskit::D6Joint& kit = *static_cast<physicskit::D6Joint*>(m_KitJoint);
    // Kept in field order, so index 3 is angular X (the kit's twist), 4 is angular Y (swing 1) and
    // 5 is angular Z (swing 2). The casts rely on the kit numbering locked, limited and free as 0,
    // 1 and 2.
    const physicskit::D6Motion motions[6] = {(physicskit::D6Motion)m_XMotion, (physicskit::D6Motion)m_YMotion,
                                             (physicskit::D6Motion)m_ZMotion, (physicskit::D6Motion)m_AngularXMotion,
                                             (physicskit::D6Motion)m_AngularYMotion, (physicskit::D6Motion)m_AngularZMotion};
    kit.setMotion(physicskit::kD6X, motions[0]);
    kit.setMotion(physicskit::kD6Y, motions[1]);
    kit.setMotion(physicskit::kD6Z, motions[2]);
    kit.setMotion(physicskit::kD6Swing1, motions[4]);
    kit.setMotion(physicskit::kD6Swing2, motions[5]);
    kit.setMotion(physicskit::kD6Twist, motions[3]);

    // Linear limit: 0 locks the limited axes instead.
    if (m_LinearLimit.limit == 0.0f)
    {
        // Indexing motions by the kit axis needs kD6X to kD6Z to be 0 to 2. Free axes stay free,
        // and no linear limit is sent because no linear axis remains limited.
        for (int axis = physicskit::kD6X; axis <= physicskit::kD6Z; ++axis)
            if (motions[axis] == physicskit::kD6Limited)
                kit.setMotion((physicskit::D6Axis)axis, physicskit::kD6Locked);
    }
    else
    {
        physicskit::JointLinearLimit limit;
        limit.restitution = m_LinearLimit.bounciness;
        limit.bounceThreshold = 0.0f;
        limit.stiffness = m_LinearLimitSpring.spring;
        limit.damping = m_LinearLimitSpring.damper;
        limit.value = m_LinearLimit.limit;
        float d = m_LinearLimit.contactDistance > 0.0f ? m_LinearLimit.contactDistance : kLinearContactDefault;
        d = fmaxf(d, kLinearContactFloor);
        // With no bounciness a stored distance of 0.5 stays 0.5 and 0.05 rises to 0.2; with
        // bounciness 0.3 both become 0.00001.
        limit.contactDistance = m_LinearLimit.bounciness > 0.0f ? kConfigurableBouncing : d;
        kit.setLinearLimit(limit);
    }

    // Swing cone.
    physicskit::JointLimitCone cone;
    // A zero limit opens its side of the cone instead of closing it; the lock further down holds
    // that axis if it is limited. With Y at 0 and Z at 30 degrees the cone gets about 1.571 and
    // 0.524.
    cone.yAngle = m_AngularYLimit.limit == 0.0f ? kOpenSwing : JointRadians(m_AngularYLimit.limit);
    cone.zAngle = m_AngularZLimit.limit == 0.0f ? kOpenSwing : JointRadians(m_AngularZLimit.limit);
    // The cone has a single restitution and contact distance, so both follow the Y limit; the Z
    // limit supplies only its angle.
    cone.restitution = m_AngularYLimit.bounciness;
    cone.bounceThreshold = kConeBounceThreshold;
    cone.stiffness = m_AngularYZLimitSpring.spring;
    cone.damping = m_AngularYZLimitSpring.damper;
    // The automatic candidate follows the narrower side: 30 degrees gives 0.49 * 0.524 = 0.257,
    // capped to 0.1, while 10 degrees gives 0.49 * 0.175 = 0.086.
    cone.contactDistance = JointContactDistance(
        m_AngularYLimit.contactDistance, fminf(kConfigurableAutoShare * fminf(cone.yAngle, cone.zAngle), kConfigurableAutoCeiling),
        m_AngularYLimit.bounciness);
    kit.setSwingLimit(cone);
    // Tests the requested motion, so a zero limit locks a limited swing but leaves a free one
    // free.
    if (m_AngularYLimit.limit == 0.0f && motions[4] == physicskit::kD6Limited)
        kit.setMotion(physicskit::kD6Swing1, physicskit::kD6Locked);
    if (m_AngularZLimit.limit == 0.0f && motions[5] == physicskit::kD6Limited)
        kit.setMotion(physicskit::kD6Swing2, physicskit::kD6Locked);

    // Twist pair.
    physicskit::JointAngularLimitPair twist;
    twist.lower = JointRadians(m_LowAngularXLimit.limit);
    twist.upper = JointRadians(m_HighAngularXLimit.limit);
    if (twist.lower > twist.upper)
        twist.upper = twist.lower;  // unvalidated data: the kit takes no reversed pair
    // Taken after the reversed pair is corrected, so it is not negative for finite limits.
    const float range = twist.upper - twist.lower;
    // As with the cone, one side speaks for both: restitution and contact distance come from the
    // low limit.
    twist.restitution = m_LowAngularXLimit.bounciness;
    twist.bounceThreshold = kConeBounceThreshold;
    twist.stiffness = m_AngularXLimitSpring.spring;
    twist.damping = m_AngularXLimitSpring.damper;
    // The stored distance is in degrees and may not exceed the range. For -20 to 70 degrees the
    // range is about 1.571; a distance of 30 gives 0.524 and is kept, while 5 gives 0.087 and is
    // raised to 0.2 below.
    float d = m_LowAngularXLimit.contactDistance > 0.0f
                  ? JointClamp(JointRadians(m_LowAngularXLimit.contactDistance), 0.0f, range)
                  : fminf(kConfigurableAutoShare * range, kConfigurableAutoCeiling);
    d = fmaxf(d, kConfigurableLimitFloor);
    twist.contactDistance = m_LowAngularXLimit.bounciness > 0.0f ? kConfigurableBouncing : d;
    kit.setTwistLimit(twist);
    // Equal sides leave no room to twist, so a limited twist is locked, for example with both at
    // 15 degrees. The stored degrees are compared, exactly.
    if (m_LowAngularXLimit.limit == m_HighAngularXLimit.limit && motions[3] == physicskit::kD6Limited)
        kit.setMotion(physicskit::kD6Twist, physicskit::kD6Locked);

    // Drives, targets and projection.
    kit.setDrive(physicskit::kD6DriveX, KitDrive(m_XDrive));
    kit.setDrive(physicskit::kD6DriveY, KitDrive(m_YDrive));
    kit.setDrive(physicskit::kD6DriveZ, KitDrive(m_ZDrive));
    // Any nonzero mode selects the single slerp drive. Otherwise angular X drives the twist and
    // angular YZ the swing, matching the motion mapping above.
    if (m_RotationDriveMode != 0)
        kit.setDrive(physicskit::kD6DriveSlerp, KitDrive(m_SlerpDrive));
    else
    {
        kit.setDrive(physicskit::kD6DriveTwist, KitDrive(m_AngularXDrive));
        kit.setDrive(physicskit::kD6DriveSwing, KitDrive(m_AngularYZDrive));
    }
    // The kit takes both position targets as one pose, and both velocity targets in one call.
    kit.setDrivePosition(physicskit::Pose(m_TargetPosition, m_TargetRotation));
    kit.setDriveVelocity(m_TargetVelocity, m_TargetAngularVelocity);
    kit.setProjectionLinearTolerance(m_ProjectionDistance);
    kit.setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    // Only the value 1 turns projection on. The flag is written either way, so a reused kit joint
    // also loses it when the mode is switched off.
    kit.setConstraintFlag(physicskit::kConstraintProjection, m_ProjectionMode == kProjectionOn);

    // Exchanged bodies: the frames move with their bodies, only after they were written.
    const bool wrote = FinishKitJoint(m_SwapBodies ? 1 : 0);
    // Swapping without freshly written frames would exchange those an earlier call had already
    // exchanged and so undo its work.
    if (m_SwapBodies && wrote && m_KitJoint != nullptr)
    {
        // Held as a copy, because the next call overwrites frame 0 before its old value goes to
        // frame 1.
        const physicskit::Pose first = m_KitJoint->getLocalPose(0);
        m_KitJoint->setLocalPose(0, m_KitJoint->getLocalPose(1));
        m_KitJoint->setLocalPose(1, first);
    }
}

// The order and names of these calls define the stored layout, for writing as well as reading, so
// reordering or renaming a field breaks existing data.
template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // The shared joint fields are split around this class's own; TransferSecondHalf handles the
    // rest at the end.
    TransferFirstHalf(transfer, kJointFirstHalfAll);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    // Only a converting read can meet version 1 data; other transfers leave this false and take
    // the current layout.
    bool older = false;
    if constexpr (TransferFunction::IsConvertingRead())
        older = transfer.IsStoredVersionAtMost(1);
    if (older)
    {
        // The older records carry spring and damper inside each limit under the same field names,
        // so they are read into temporaries and then split into separate spring and limit fields.
        SoftJointLimit_Morva4 linear, lowX, highX, y, z;
        transfer.Transfer(linear, "m_LinearLimit");
        transfer.Transfer(lowX, "m_LowAngularXLimit");
        transfer.Transfer(highX, "m_HighAngularXLimit");
        transfer.Transfer(y, "m_AngularYLimit");
        transfer.Transfer(z, "m_AngularZLimit");
        m_LinearLimitSpring.spring = linear.spring;
        m_LinearLimitSpring.damper = linear.damper;
        m_LinearLimit.limit = linear.limit;
        m_LinearLimit.bounciness = linear.bounciness;
        // Zero means no stored distance, so CreateKitJoint picks its own.
        m_LinearLimit.contactDistance = 0.0f;
        // The low and high twist limits now share one spring, as do the Y and Z swing limits, so
        // each pair is converted together.
        ConvertOlderLimits(lowX, highX, m_AngularXLimitSpring, m_LowAngularXLimit, m_HighAngularXLimit);
        ConvertOlderLimits(y, z, m_AngularYZLimitSpring, m_AngularYLimit, m_AngularZLimit);
    }
    else
    {
        transfer.Transfer(m_LinearLimitSpring, "m_LinearLimitSpring");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
        transfer.Transfer(m_AngularXLimitSpring, "m_AngularXLimitSpring");
        transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
        transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
        transfer.Transfer(m_AngularYZLimitSpring, "m_AngularYZLimitSpring");
        transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
        transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    }
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // Restores alignment after the two bools, before the remaining shared fields follow.
    transfer.Align();
    TransferSecondHalf(transfer);
}
MORVA_IMPLEMENT_TRANSFERS(ConfigurableJoint)
}  // namespace Morva
