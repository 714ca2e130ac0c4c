/*
 * Keeps the twist and swing limits of a character joint in degrees and writes them, converted to
 * radians, to a six-axis kit joint. Values pass through the clamp functions on two paths, the
 * limit setters and CheckConsistency, and the Apply methods then read the stored records. A setter
 * updates a live kit joint at once; without one it just stores, and CreateKitJoint later writes
 * everything. The Apply methods read the kit's current limit, change their part and write it back,
 * so the limits must go in before the springs. Transfer also reads the older layout, where each
 * limit carried its own spring.
 */
#include "Runtime/Physics/CharacterJoint.h"

#include <math.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsKitBridge.h"

MORVA_ATTACH_CLASS(Morva::CharacterJoint, 144);

namespace
{
    const float kTwistCut = 177.0f;
    // Smallest nonzero swing in degrees; 0 is exempt because ApplySwing takes it as a locked axis.
    const float kSwingFloor = 3.0f;
    const float kSwingCut = 177.0f;
    // Radians, about 11.5 degrees. It applies to given and automatic distances alike.
    const float kLimitContactFloor = 0.2f;
    const float kBouncingContact = 1e-5f;
    const float kQuarterTurn = 1.5707964f;
    // Share of the free range, in radians, offered as automatic contact distance, before the
    // ceiling below cuts it.
    const float kAutoShare = 0.49f;
    const float kAutoCeiling = 0.1f;
    const float kWholeAngle = 180.0f;

    // Expects a limit that the caller has already clamped; bounciness and contact distance are
    // clamped here and stay with the record they came from.
    SoftJointLimit ClampedRecord(float limit, const SoftJointLimit& from)
    {
        SoftJointLimit out;
        out.limit = limit;
        out.bounciness = Morva::JointClamp(from.bounciness, 0.0f, 1.0f);
        out.contactDistance = Morva::JointClamp(from.contactDistance, 0.0f, Morva::kJointBelowLargest);
        return out;
    }
}  // namespace

// Sorts a reversed pair by value while bounciness and contact distance stay with their side. Low
// 50 and high -10 give -10 for the low side, with the low record's bounciness, and 50 for the high
// side.
SoftJointLimit ClampTwistLimit(const SoftJointLimit& low, const SoftJointLimit& high, JointLimitSide side)
{
    const float a = Morva::JointClamp(low.limit, -kTwistCut, kTwistCut);
    const float b = Morva::JointClamp(high.limit, -kTwistCut, kTwistCut);
    if (side == kJointLowSide)
        return ClampedRecord(a < b ? a : b, low);
    return ClampedRecord(a > b ? a : b, high);
}

// Negative limits are raised too: -5 becomes 3, 200 becomes 177, and exactly 0 passes through as
// the mark for a locked swing.
SoftJointLimit ClampSwingLimit(const SoftJointLimit& limit)
{
    float value = limit.limit;
    if (value != 0.0f)
        value = value < kSwingFloor ? kSwingFloor : (value > kSwingCut ? kSwingCut : value);
    return ClampedRecord(value, limit);
}

SoftJointLimitSpring ClampLimitSpring(const SoftJointLimitSpring& spring)
{
    SoftJointLimitSpring out;
    out.spring = Morva::JointClamp(spring.spring, 0.0f, Morva::kJointBelowLargest);
    out.damper = Morva::JointClamp(spring.damper, 0.0f, Morva::kJointBelowLargest);
    return out;
}

// The newer layout has one spring per pair, so the larger spring and the larger damper are taken
// separately and may come from different records: 10/1 and 5/4 give 10/4. Nothing is clamped here.
// The contact distance of 0 selects the automatic value in JointContactDistance.
void ConvertOlderLimits(const SoftJointLimit_Morva4& a, const SoftJointLimit_Morva4& b, SoftJointLimitSpring& spring,
                        SoftJointLimit& first, SoftJointLimit& second)
{
    spring.spring = a.spring > b.spring ? a.spring : b.spring;
    spring.damper = a.damper > b.damper ? a.damper : b.damper;
    first.limit = a.limit;
    first.bounciness = a.bounciness;
    first.contactDistance = 0.0f;
    second.limit = b.limit;
    second.bounciness = b.bounciness;
    second.contactDistance = 0.0f;
}

namespace Morva
{
// Takes degrees but returns radians; automatic is already in radians. Without bounce, 30 degrees
// give about 0.524, while 0 degrees with an automatic 0.1 give 0.2. Any positive restitution
// overrides both with 1e-5.
float JointContactDistance(float contactDegrees, float automatic, float restitution)
{
    float d = contactDegrees > 0.0f ? JointRadians(contactDegrees) : automatic;
    d = fmaxf(d, kLimitContactFloor);
    return restitution > 0.0f ? kBouncingContact : d;
}

CharacterJoint::CharacterJoint(MemLabelIdentifier label, CreationMode mode)
    : Joint(label, mode), m_SwingAxis(0, 1, 0), m_EnableProjection(false), m_ProjectionDistance(0.0f),
      m_ProjectionAngle(0.0f)
{
}

// The new limit records carry contact distance 0, which means automatic. The values already lie
// inside the ranges CheckConsistency enforces.
void CharacterJoint::Reset()
{
    Super::Reset();
    m_TwistLimitSpring = SoftJointLimitSpring();
    m_SwingLimitSpring = SoftJointLimitSpring();
    m_LowTwistLimit = SoftJointLimit();
    m_LowTwistLimit.limit = -20.0f;
    m_HighTwistLimit = SoftJointLimit();
    m_HighTwistLimit.limit = 70.0f;
    m_Swing1Limit = SoftJointLimit();
    m_Swing1Limit.limit = 40.0f;
    m_Swing2Limit = m_Swing1Limit;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // Both sides from the stored pair: the high side read after correcting the low one
    // would lose the larger limit of a reversed pair.
    const SoftJointLimit low = ClampTwistLimit(m_LowTwistLimit, m_HighTwistLimit, kJointLowSide);
    m_HighTwistLimit = ClampTwistLimit(m_LowTwistLimit, m_HighTwistLimit, kJointHighSide);
    // Stored limits of 50 and -10 end as -10 and 50. Had the low side been written first, both
    // would have become -10.
    m_LowTwistLimit = low;
    m_Swing1Limit = ClampSwingLimit(m_Swing1Limit);
    m_Swing2Limit = ClampSwingLimit(m_Swing2Limit);
    m_TwistLimitSpring = ClampLimitSpring(m_TwistLimitSpring);
    m_SwingLimitSpring = ClampLimitSpring(m_SwingLimitSpring);
    m_ProjectionDistance = JointClamp(m_ProjectionDistance, 0.0f, kJointBelowLargest);
    m_ProjectionAngle = JointClamp(m_ProjectionAngle, 0.0f, kWholeAngle);
}

void CharacterJoint::ComputeWorldJointSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    ComputeJointSpaceWithNormal(m_SwingAxis, false, anchor, axis, normal);
}

// The axis is stored as given, without normalising. The kit frames are rewritten just for an
// active object with an unbroken joint, and the null test has to come before the broken test.
void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy() && m_KitJoint != nullptr && !IsKitJointBroken())
        WriteLocalFrames(kJointFrameRotations);
}

// Null tells the setters to keep the stored value only. The cast holds because CreateKitJoint
// makes this joint as a D6Joint.
physicskit::D6Joint* CharacterJoint::LiveKitJoint() const
{
    return m_KitJoint != nullptr && !IsKitJointBroken() ? static_cast<physicskit::D6Joint*>(m_KitJoint) : nullptr;
}

// Starts from the kit's own pair so that the other side, stiffness and damping survive. The pair
// has a single restitution and contact distance, so each call replaces them with those of its
// side.
void CharacterJoint::ApplyTwist(physicskit::D6Joint& kit, JointLimitSide side)
{
    physicskit::JointAngularLimitPair pair = kit.getTwistLimit();
    const SoftJointLimit& record = side == kJointLowSide ? m_LowTwistLimit : m_HighTwistLimit;
    pair.restitution = record.bounciness;
    if (side == kJointLowSide)
        pair.lower = JointRadians(record.limit);
    else
        pair.upper = JointRadians(record.limit);
    // If the kit holds -20 to 70 and the records now say 80 to 100, the low call gives 80 to 80
    // and the high call then opens it to 100.
    if (pair.lower > pair.upper)
    {
        // Only while the other side is still to come: keep the pair ordered.
        if (side == kJointLowSide)
            pair.upper = pair.lower;
        else
            pair.lower = pair.upper;
    }
    // For -20 to 70 degrees the range is 1.571 radians; 0.49 of it is 0.77, cut to 0.1, and
    // JointContactDistance returns 0.2 if the limit neither bounces nor sets a distance.
    pair.contactDistance =
        JointContactDistance(record.contactDistance, fminf(kAutoShare * (pair.upper - pair.lower), kAutoCeiling), pair.restitution);
    // An earlier call may have left the twist locked, so it is set to limited before the new pair
    // is written.
    kit.setMotion(physicskit::kD6Twist, physicskit::kD6Limited);
    kit.setTwistLimit(pair);
    // Equal limits leave no free range, so the twist is locked. Exact comparison works because
    // equal degrees go through the same conversion, or one side was copied from the other above.
    if (pair.upper == pair.lower)
        kit.setMotion(physicskit::kD6Twist, physicskit::kD6Locked);
}

// Both swings share one cone, so restitution and contact distance follow the swing applied last,
// while the other swing's angle is kept.
void CharacterJoint::ApplySwing(physicskit::D6Joint& kit, int swing)
{
    physicskit::JointLimitCone cone = kit.getSwingLimit();
    const SoftJointLimit& record = swing == 1 ? m_Swing1Limit : m_Swing2Limit;
    cone.restitution = record.bounciness;
    // A locked swing gets a quarter turn in the cone instead of 0, which keeps it from deciding
    // the smaller angle below: with swing 1 at 0 and swing 2 at 40 degrees, the smaller is 0.698,
    // not 0.
    const float angle = record.limit == 0.0f ? kQuarterTurn : JointRadians(record.limit);
    if (swing == 1)
        cone.yAngle = angle;
    else
        cone.zAngle = angle;
    cone.contactDistance = JointContactDistance(record.contactDistance,
                                                fminf(kAutoShare * fminf(cone.yAngle, cone.zAngle), kAutoCeiling),
                                                cone.restitution);
    const physicskit::D6Axis axis = swing == 1 ? physicskit::kD6Swing1 : physicskit::kD6Swing2;
    kit.setMotion(axis, physicskit::kD6Limited);
    kit.setSwingLimit(cone);
    // Locked last, since the limited motion set above would otherwise undo it.
    if (record.limit == 0.0f)
        kit.setMotion(axis, physicskit::kD6Locked);
}

// Works from the range and restitution already in the kit, so both ApplyTwist calls must come
// first. The contact distance is computed again, this time from the low record.
void CharacterJoint::ApplyTwistSpring(physicskit::D6Joint& kit)
{
    physicskit::JointAngularLimitPair pair = kit.getTwistLimit();
    pair.stiffness = m_TwistLimitSpring.spring;
    pair.damping = m_TwistLimitSpring.damper;
    pair.contactDistance = JointContactDistance(m_LowTwistLimit.contactDistance,
                                                fminf(kAutoShare * (pair.upper - pair.lower), kAutoCeiling), pair.restitution);
    kit.setTwistLimit(pair);
}

// Angles, restitution and contact distance stay as ApplySwing left them.
void CharacterJoint::ApplySwingSpring(physicskit::D6Joint& kit)
{
    physicskit::JointLimitCone cone = kit.getSwingLimit();
    cone.stiffness = m_SwingLimitSpring.spring;
    cone.damping = m_SwingLimitSpring.damper;
    kit.setSwingLimit(cone);
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    // The stored high limit acts as a ceiling: with high at 70, a request for 90 is stored as 70,
    // and ApplyTwist then locks the twist.
    m_LowTwistLimit = ClampTwistLimit(limit, m_HighTwistLimit, kJointLowSide);
    if (physicskit::D6Joint* kit = LiveKitJoint())
        ApplyTwist(*kit, kJointLowSide);
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    // Mirror case: with low at -20, a request for -50 is stored as -20.
    m_HighTwistLimit = ClampTwistLimit(m_LowTwistLimit, limit, kJointHighSide);
    if (physicskit::D6Joint* kit = LiveKitJoint())
        ApplyTwist(*kit, kJointHighSide);
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = ClampSwingLimit(limit);
    if (physicskit::D6Joint* kit = LiveKitJoint())
        ApplySwing(*kit, 1);
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = ClampSwingLimit(limit);
    if (physicskit::D6Joint* kit = LiveKitJoint())
        ApplySwing(*kit, 2);
}

void CharacterJoint::SetTwistLimitSpring(const SoftJointLimitSpring& spring)
{
    m_TwistLimitSpring = ClampLimitSpring(spring);
    if (physicskit::D6Joint* kit = LiveKitJoint())
        ApplyTwistSpring(*kit);
}

void CharacterJoint::SetSwingLimitSpring(const SoftJointLimitSpring& spring)
{
    m_SwingLimitSpring = ClampLimitSpring(spring);
    if (physicskit::D6Joint* kit = LiveKitJoint())
        ApplySwingSpring(*kit);
}

// Serves both to create the joint and to write all settings again to an existing one; creation is
// skipped when m_KitJoint is already set.
void CharacterJoint::CreateKitJoint()
{
    if (!PrepareKitJoint())
        return;
    if (m_KitJoint == nullptr)
    {
        m_KitJoint = physicskit::D6JointCreate(*GetPhysicsKitState().physics, OwnKitActor(), physicskit::Pose::Identity(),
                                               ConnectedKitActor(), physicskit::Pose::Identity());
        // Creation can fail; the settings below dereference the joint.
        if (m_KitJoint == nullptr)
            return;
        m_KitJoint->setConstraintFlag(physicskit::kConstraintVisualization, true);
    }
    physicskit::D6Joint& kit = *static_cast<physicskit::D6Joint*>(m_KitJoint);
    kit.setMotion(physicskit::kD6X, physicskit::kD6Locked);
    kit.setMotion(physicskit::kD6Y, physicskit::kD6Locked);
    kit.setMotion(physicskit::kD6Z, physicskit::kD6Locked);
    // Starting values for the three angular axes; the Apply calls below lock those whose limits
    // leave no range.
    kit.setMotion(physicskit::kD6Twist, physicskit::kD6Limited);
    kit.setMotion(physicskit::kD6Swing1, physicskit::kD6Limited);
    kit.setMotion(physicskit::kD6Swing2, physicskit::kD6Limited);
    // The projection setters only store their values, so a change reaches the kit when this method
    // runs again.
    kit.setProjectionLinearTolerance(m_ProjectionDistance);
    kit.setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    kit.setConstraintFlag(physicskit::kConstraintProjection, m_EnableProjection);
    // Low before high, then swings, then springs: ApplyTwist may widen the other side for a
    // moment, and the spring calls read back the finished limits.
    ApplyTwist(kit, kJointLowSide);
    ApplyTwist(kit, kJointHighSide);
    ApplySwing(kit, 1);
    ApplySwing(kit, 2);
    ApplyTwistSpring(kit);
    ApplySwingSpring(kit);
    FinishKitJoint(0);
}

// The order of the calls is the stored layout, so fields must keep their places between the two
// halves of the base class.
template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TransferFirstHalf(transfer, kJointFirstHalfAll);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    bool older = false;
    // The version query is compiled just for converting reads; other transfers take the current
    // layout.
    if constexpr (TransferFunction::IsConvertingRead())
        older = transfer.IsStoredVersionAtMost(1);
    if (older)
    {
        // The older data uses the same field names with spring and damper inside each record, so
        // it is read into temporaries and then split.
        SoftJointLimit_Morva4 low, high, swing1, swing2;
        transfer.Transfer(low, "m_LowTwistLimit");
        transfer.Transfer(high, "m_HighTwistLimit");
        transfer.Transfer(swing1, "m_Swing1Limit");
        transfer.Transfer(swing2, "m_Swing2Limit");
        ConvertOlderLimits(low, high, m_TwistLimitSpring, m_LowTwistLimit, m_HighTwistLimit);
        ConvertOlderLimits(swing1, swing2, m_SwingLimitSpring, m_Swing1Limit, m_Swing2Limit);
    }
    else
    {
        transfer.Transfer(m_TwistLimitSpring, "m_TwistLimitSpring");
        transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
        transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
        transfer.Transfer(m_SwingLimitSpring, "m_SwingLimitSpring");
        transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
        transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    }
    transfer.Transfer(m_EnableProjection, "m_EnableProjection");
    // Pads after the bool so that the floats start at an aligned position; dropping it would shift
    // the fields that follow.
    transfer.Align();
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    TransferSecondHalf(transfer);
}
MORVA_IMPLEMENT_TRANSFERS(CharacterJoint)
}  // namespace Morva
