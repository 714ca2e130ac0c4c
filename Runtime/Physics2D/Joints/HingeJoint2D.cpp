// HingeJoint2D, SliderJoint2D and WheelJoint2D.

#include "Runtime/Physics2D/Joints/HingeJoint2D.h"

#include <math.h>

#include <algorithm>

#include <box2d/b2_body.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_wheel_joint.h>

#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

// Builds three motorised joint components on Box2D's revolute, prismatic and wheel joints.
// CreateJoint computes the anchors, fills a library definition from the member fields and passes
// it to CreateFromDefinition. SetMotor and SetLimits store their value, raise the matching use
// flag and update a live joint in place. AwakeAfterLoad reuses those setters for animated values
// and then has to put the use flags back, because the setters always raise them. Hinge and slider
// also save their reference angle when destroyed, so a re-created joint keeps its zero position.
MORVA_ATTACH_CLASS(HingeJoint2D, 233);
MORVA_ATTACH_CLASS(SliderJoint2D, 234);
MORVA_ATTACH_CLASS(WheelJoint2D, 235);

namespace
{
    constexpr int kSliderLastVersionWithUprightAngle = 1;
    constexpr int kSliderLastVersionWithRadianSpeed = 3;
    // Subtracted when old slider data is converted: a stored 90 becomes 0, and a stored 0 becomes
    // -90.
    constexpr float kSliderUprightAngle = 90.0f;

    float ClampSigned(float value)
    {
        // Symmetric range for values whose sign gives a direction, such as speeds, angles and
        // translations.
        return ClampJointValue(value, -kJointMaximumValue, kJointMaximumValue);
    }

    // Handed to SaveReferenceAngle as a function pointer, since the accessor exists on the
    // concrete joint types and not on b2Joint.
    float RevoluteReferenceAngle(b2Joint& joint)
    {
        return static_cast<b2RevoluteJoint&>(joint).GetReferenceAngle();
    }

    float PrismaticReferenceAngle(b2Joint& joint)
    {
        return static_cast<b2PrismaticJoint&>(joint).GetReferenceAngle();
    }

    void ClampTranslationLimits(JointTranslationLimits2D& limits)
    {
        limits.m_LowerTranslation = ClampSigned(limits.m_LowerTranslation);
        limits.m_UpperTranslation = ClampSigned(limits.m_UpperTranslation);
        // Tested after both ends are clamped, so the result is always ordered. Lower 5 with upper
        // 1 becomes 5 to 5, which holds the slider at one place.
        if (limits.m_UpperTranslation < limits.m_LowerTranslation)
            limits.m_UpperTranslation = limits.m_LowerTranslation;
    }
}

void JointMotor2D::Clamp()
{
    m_MotorSpeed = ClampSigned(m_MotorSpeed);
    // The motor's direction comes from the sign of its speed, so the force is a magnitude and
    // cannot go below 0.
    m_MaximumMotorForce = ClampJointValue(m_MaximumMotorForce, 0.0f, kJointMaximumValue);
}

// [SECTION] HingeJoint2D
HingeJoint2D::HingeJoint2D(MemLabelIdentifier label, CreationMode mode)
    : AnchoredJoint2D(label, mode), m_UseMotor(false), m_UseLimits(false)
{
}

void HingeJoint2D::Reset()
{
    Super::Reset();
    m_UseMotor = m_UseLimits = false;
    m_Motor = JointMotor2D();
    m_AngleLimits = JointAngleLimits2D();
}

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor.Clamp();
    // The two angles are clamped one by one and may stay in reverse order; they are sorted only on
    // the way to the library.
    m_AngleLimits.m_LowerAngle = ClampSigned(m_AngleLimits.m_LowerAngle);
    m_AngleLimits.m_UpperAngle = ClampSigned(m_AngleLimits.m_UpperAngle);
}

void HingeJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    m_Motor.Clamp();
    // Giving a motor also switches it on. A caller that wants only the values changed has to save
    // and restore the flag, as AwakeAfterLoad does.
    m_UseMotor = true;
    if (b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(GetJoint()))
    {
        joint->EnableMotor(true);
        // The field is in degrees per second: 180 reaches the library as 3.14 radians per second.
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kJointDegreesToRadians);
        joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
    }
}

void HingeJoint2D::SetLimits(const JointAngleLimits2D& limits)
{
    m_AngleLimits.m_LowerAngle = ClampSigned(limits.m_LowerAngle);
    m_AngleLimits.m_UpperAngle = ClampSigned(limits.m_UpperAngle);
    m_UseLimits = true;
    if (b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(GetJoint()))
    {
        joint->EnableLimit(true);
        // Box2D requires lower <= upper, so the ends are sorted here while the fields keep the
        // order given. Lower 90 and upper -45 go in as -0.785 and 1.571 radians.
        joint->SetLimits(std::min(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJointDegreesToRadians,
                         std::max(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJointDegreesToRadians);
    }
}

void HingeJoint2D::CreateJoint()
{
    if (!CanCreateJoint())
        return;
    b2Body* own = GetOwnBody();
    b2Body* other = GetConnectedBody();
    if (own == nullptr || other == nullptr)
        return;
    b2RevoluteJointDef def;
    ComputeAnchors(def.localAnchorA, def.localAnchorB);
    // Limits are measured from this angle. Taking it fresh at each re-creation would move the zero
    // point, and the limits with it, to the bodies' present pose.
    def.referenceAngle = ReferenceAngle(m_SavedAngle, *own, *other);
    def.enableLimit = m_UseLimits;
    // Sorted as in SetLimits, because the fields may hold the angles in reverse order.
    def.lowerAngle = std::min(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJointDegreesToRadians;
    def.upperAngle = std::max(m_AngleLimits.m_LowerAngle, m_AngleLimits.m_UpperAngle) * kJointDegreesToRadians;
    def.enableMotor = m_UseMotor;
    def.motorSpeed = m_Motor.m_MotorSpeed * kJointDegreesToRadians;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    CreateFromDefinition(def);
}

void HingeJoint2D::DestroyJoint(bool permanent)
{
    // Reads the live joint, so it must run before the base destroys it.
    SaveReferenceAngle(m_SavedAngle, permanent, &RevoluteReferenceAngle);
    Super::DestroyJoint(permanent);
}

void HingeJoint2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsAnimated(mode))
        return;
    // Both flags are copied first, since the two setters below overwrite them with true.
    const bool useMotor = m_UseMotor, useLimits = m_UseLimits;
    SetMotor(m_Motor);
    SetLimits(m_AngleLimits);
    m_UseMotor = useMotor;
    m_UseLimits = useLimits;
    if (b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(GetJoint()))
    {
        // The setters have switched motor and limits on in the live joint too, so restoring the
        // fields alone is not enough. With a stored m_UseMotor of false, the motor would otherwise
        // start running.
        joint->EnableMotor(useMotor);
        joint->EnableLimit(useLimits);
    }
}

template<class TransferFunction>
void HingeJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the order of the stored data, and each bool is followed by Align
    // so that the next value starts aligned. Moving a line changes the format.
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_AngleLimits, "m_AngleLimits");
}
MORVA_IMPLEMENT_TRANSFERS(HingeJoint2D)

// [SECTION] SliderJoint2D
SliderJoint2D::SliderJoint2D(MemLabelIdentifier label, CreationMode mode)
    : AnchoredJoint2D(label, mode), m_AutoConfigureAngle(true), m_Angle(0.0f), m_UseMotor(false), m_UseLimits(false)
{
}

void SliderJoint2D::Reset()
{
    Super::Reset();
    // Comes after the base call so that this value stands whatever the base set.
    m_AutoConfigureConnectedAnchor = false;
    m_AutoConfigureAngle = true;
    m_Angle = 0.0f;
    m_UseMotor = m_UseLimits = false;
    m_Motor = JointMotor2D();
    m_TranslationLimits = JointTranslationLimits2D();
}

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Angle = ClampSigned(m_Angle);
    m_Motor.Clamp();
    ClampTranslationLimits(m_TranslationLimits);
}

void SliderJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    m_Motor.Clamp();
    m_UseMotor = true;
    if (b2PrismaticJoint* joint = static_cast<b2PrismaticJoint*>(GetJoint()))
    {
        joint->EnableMotor(true);
        // Passed on without conversion: a slider's speed is a length per second, not an angle.
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed);
        joint->SetMaxMotorForce(m_Motor.m_MaximumMotorForce);
    }
}

void SliderJoint2D::SetLimits(const JointTranslationLimits2D& limits)
{
    m_TranslationLimits = limits;
    // Clamping the stored copy also orders it, so the live joint can take both values as they are.
    ClampTranslationLimits(m_TranslationLimits);
    m_UseLimits = true;
    if (b2PrismaticJoint* joint = static_cast<b2PrismaticJoint*>(GetJoint()))
    {
        joint->EnableLimit(true);
        joint->SetLimits(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    }
}

void SliderJoint2D::CreateJoint()
{
    if (!CanCreateJoint())
        return;
    b2Body* own = GetOwnBody();
    b2Body* other = GetConnectedBody();
    if (own == nullptr || other == nullptr)
        return;
    b2PrismaticJointDef def;
    ComputeAnchors(def.localAnchorA, def.localAnchorB);
    // The angle is derived again at each creation and written over m_Angle, so a hand-set angle
    // lasts only with auto-configuration off.
    if (m_AutoConfigureAngle)
    {
        const b2Vec2 d = b2Mul(other->GetTransform(), def.localAnchorB) - b2Mul(own->GetTransform(), def.localAnchorA);
        // atan2f covers all four quadrants: a separation of (3, 3) gives 45 degrees and (-3, 0)
        // gives 180. Anchors at the same point give 0, so the axis is then x.
        m_Angle = ClampSigned(atan2f(d.y, d.x) * kJointRadiansToDegrees);
    }
    const float axis = m_Angle * kJointDegreesToRadians;
    // Cosine and sine give a unit vector, so the translation limits and the motor speed keep their
    // length units along the axis.
    def.localAxisA = b2Vec2(cosf(axis), sinf(axis));
    // The prismatic joint blocks relative rotation, so this is the angle it holds the bodies at.
    def.referenceAngle = ReferenceAngle(m_SavedAngle, *own, *other);
    def.enableLimit = m_UseLimits;
    // Box2D needs lower <= upper here as well, and sorting covers limits that have not passed
    // through ClampTranslationLimits. Lower 5 and upper 1 would give a range from 1 to 5.
    def.lowerTranslation = std::min(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.upperTranslation = std::max(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    def.enableMotor = m_UseMotor;
    def.maxMotorForce = m_Motor.m_MaximumMotorForce;
    def.motorSpeed = m_Motor.m_MotorSpeed;
    CreateFromDefinition(def);
}

void SliderJoint2D::DestroyJoint(bool permanent)
{
    // The angle has to be taken while the joint still exists, hence before the base call.
    SaveReferenceAngle(m_SavedAngle, permanent, &PrismaticReferenceAngle);
    Super::DestroyJoint(permanent);
}

void SliderJoint2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsAnimated(mode))
        return;
    // Saved because SetMotor and SetLimits both turn their flag on.
    const bool useMotor = m_UseMotor, useLimits = m_UseLimits;
    SetMotor(m_Motor);
    SetLimits(m_TranslationLimits);
    m_UseMotor = useMotor;
    m_UseLimits = useLimits;
    if (b2PrismaticJoint* joint = static_cast<b2PrismaticJoint*>(GetJoint()))
    {
        // Undoes the switching on in the live joint, so an unused motor or limit stays off after
        // an animated change.
        joint->EnableMotor(useMotor);
        joint->EnableLimit(useLimits);
    }
}

template<class TransferFunction>
void SliderJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AutoConfigureAngle, "m_AutoConfigureAngle");
    transfer.Align();
    transfer.Transfer(m_Angle, "m_Angle");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // The first data measured the angle from the vertical; later ones had radian speeds
        // and no auto-configured angle.
        if (transfer.IsStoredVersionAtMost(kSliderLastVersionWithUprightAngle))
            m_Angle -= kSliderUprightAngle;
        else if (transfer.IsStoredVersionAtMost(kSliderLastVersionWithRadianSpeed))
        {
            // Set explicitly because data of this age has no such field, and the member would
            // otherwise stay at its default of true and replace the stored angle at creation.
            m_AutoConfigureAngle = false;
            m_Motor.m_MotorSpeed *= kJointDegreesToRadians;
        }
    }
}
MORVA_IMPLEMENT_TRANSFERS(SliderJoint2D)

// [SECTION] WheelJoint2D
WheelJoint2D::WheelJoint2D(MemLabelIdentifier label, CreationMode mode)
    : AnchoredJoint2D(label, mode), m_UseMotor(false)
{
}

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // A ratio of 1 is critical damping, where the spring returns without swinging; 0 leaves it
    // undamped.
    m_Suspension.m_DampingRatio = ClampJointValue(m_Suspension.m_DampingRatio, 0.0f, 1.0f);
    m_Suspension.m_Frequency = ClampJointValue(m_Suspension.m_Frequency, 0.0f, kJointMaximumValue);
    m_Suspension.m_Angle = ClampSigned(m_Suspension.m_Angle);
    m_Motor.Clamp();
}

void WheelJoint2D::SetMotor(const JointMotor2D& motor)
{
    m_Motor = motor;
    m_UseMotor = true;
    // A live wheel joint takes the values at once; without one they wait in the fields for
    // CreateJoint.
    if (b2WheelJoint* joint = static_cast<b2WheelJoint*>(GetJoint()))
    {
        joint->EnableMotor(true);
        joint->SetMotorSpeed(m_Motor.m_MotorSpeed * kJointDegreesToRadians);
        joint->SetMaxMotorTorque(m_Motor.m_MaximumMotorForce);
    }
}

void WheelJoint2D::CreateJoint()
{
    // Never to the ground.
    const Rigidbody2D* connected = GetConnectedRigidbody();
    // The connected rigidbody is tested apart from the library body, so a missing one ends
    // creation here.
    if (!CanCreateJoint() || connected == nullptr)
        return;
    b2Body* own = GetOwnBody();
    b2Body* other = GetConnectedBody();
    if (own == nullptr || other == nullptr)
        return;
    b2WheelJointDef def;
    const Vector2f s = OwnScale();
    const Vector2f c = ConnectedScale();
    // The anchors are in each object's unscaled space while Box2D bodies have no scale, so each is
    // multiplied by its own side's scale. Anchor (0.5, -1) with scale (2, 2) becomes (1, -2).
    def.localAnchorA = b2Vec2(m_Anchor.x * s.x, m_Anchor.y * s.y);
    def.localAnchorB = b2Vec2(m_ConnectedAnchor.x * c.x, m_ConnectedAnchor.y * c.y);
    // Degrees to radians: the default 90 gives 0.25 * 2 * pi = 1.571, so the axis is (0, 1) and
    // the suspension works along the own body's y.
    const float axis = m_Suspension.m_Angle / 360.0f * 2.0f * b2_pi;
    def.localAxisA = b2Vec2(cosf(axis), sinf(axis));
    def.enableMotor = m_UseMotor;
    def.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    def.motorSpeed = m_Motor.m_MotorSpeed * kJointDegreesToRadians;
    // Uses the combined mass of both bodies. Masses 4 and 1 combine to 0.8; at the default
    // frequency 2 and ratio 0.7 the stiffness is about 126 and the damping about 14.
    b2LinearStiffness(def.stiffness, def.damping, m_Suspension.m_Frequency, m_Suspension.m_DampingRatio, own, other);
    CreateFromDefinition(def);
}

void WheelJoint2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsAnimated(mode))
        return;
    // SetMotor raises the flag in the field and in the live joint, so the stored choice is kept
    // here and put back in both places.
    const bool useMotor = m_UseMotor;
    SetMotor(m_Motor);
    m_UseMotor = useMotor;
    if (b2WheelJoint* joint = static_cast<b2WheelJoint*>(GetJoint()))
        joint->EnableMotor(useMotor);
}

template<class TransferFunction>
void WheelJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Suspension, "m_Suspension");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
}
MORVA_IMPLEMENT_TRANSFERS(WheelJoint2D)
